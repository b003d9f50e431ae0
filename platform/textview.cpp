// Text views: GtkEntry (or GtkSearchEntry) for single lines, GtkTextView in a scroller for several. GTK keeps no
// undo of its own here, so the layer remembers the text before each run of typing: one level of undo that a
// second undo takes back.
#include "platform/textview.h"

#include "platform/win_internal.h"

#include <gspell/gspell.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The state behind one text view, held in View::controlData and handed to the GTK signal handlers
// as their data. TextViewCreateAny makes it and the view's onDispose deletes it. Either entry or
// text is set, not both, and the functions below choose their GTK calls by which one it is.
struct TextState {
    View* view = nullptr;
    bool multiline = false;
    GtkWidget* entry = nullptr; // single line
    GtkWidget* text = nullptr;  // multi-line GtkTextView
    TextViewHandlers handlers;
    bool programmatic = false; // the program sets the text: no undo, no change notice
    bool hasUndo = false;
    // The text an undo brings back. An undo stores the text it replaces here, so the same field
    // then serves the redo.
    std::string undoText;
    // In characters, as GTK counts them, not in the UTF-16 units that the public functions take
    // and return.
    int undoCursor = 0;
    bool underline = false; // the whole text is underlined (multi-line text keeps it with a tag)
    std::string family;     // the font attributes as last set, for reading back
    double size = 0;
    bool bold = false;
    bool italic = false;
    double lineHeight = 0; // 0: the font's own
    GfxColor color{0, 0, 0, 1};
    bool spelling = false;
    bool drawnByOwner = false; // invisible and passing the pointer through: its owner draws the text
    TextViewTypingFilter filter;
    // Set around the nested insertion of the filter's result, so that the insert handler it enters
    // again does not filter a second time.
    bool filtering = false; // the filtered text goes in
    bool undone = false;    // the last change was an undo: a redo takes it back
    bool inRun = false;     // typing continues at runEnd
    // The character offset at which the next edit has to happen to belong to the same run: behind
    // the last inserted text, or where the last deletion began.
    int runEnd = -1;
};

// Null for a null view and for a view of another kind. The kind is checked before the cast because
// controlData is untyped, and the public functions rely on the null to turn such calls into no-ops
// or default results.
TextState* StateOf(const View* view) {
    return view && view->kind == ViewKind::TextView ? static_cast<TextState*>(view->controlData) : nullptr;
}

// ---- UTF-16 offsets at the edge ----

int CharsFromUtf16(const std::string& text, int units) {
    // Walks the text and stops once enough units have been counted; a character above U+FFFF
    // counts as two. In a text of "a", an emoji and "b", 3 units give 2 characters. An offset of 2
    // falls inside the emoji's pair and also gives 2, the place behind it. An offset past the end
    // gives the text's character count.
    int chars = 0, seen = 0;
    for (const char* p = text.c_str(); *p && seen < units; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        seen += c > 0xFFFF ? 2 : 1;
        ++chars;
    }
    return chars;
}

// The reverse of CharsFromUtf16: with "a", an emoji and "b", 2 characters give 1 + 2 = 3 units. A
// count past the end stops at the end, so passing the number of characters yields the text's
// length in units.
int Utf16FromChars(const std::string& text, int chars) {
    int units = 0, n = 0;
    for (const char* p = text.c_str(); *p && n < chars; p = g_utf8_next_char(p), ++n)
        units += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
    return units;
}

// Returns a copy, so the result stays usable when the widget's text changes afterwards.
std::string CurrentText(const TextState* s) {
    if (s->entry) return gtk_entry_get_text(GTK_ENTRY(s->entry));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    // TRUE includes invisible text, so that offsets counted in this string agree with the buffer's
    // own. The returned string belongs to the caller, hence the g_free once it is copied.
    gchar* t = gtk_text_buffer_get_text(buffer, &a, &b, TRUE);
    std::string out = t;
    g_free(t);
    return out;
}

// The caret as a character offset. With a selection it is the end that moves, which can be the
// lower one.
int CursorChars(const TextState* s) {
    if (s->entry) return gtk_editable_get_position(GTK_EDITABLE(s->entry));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_mark(buffer, &it, gtk_text_buffer_get_insert(buffer));
    return gtk_text_iter_get_offset(&it);
}

// Replaces the whole text. GTK emits its delete, insert and change signals during the call, so the
// flag has to be up before it: BeforeEdit then leaves the undo text alone, the typing filter is
// passed over and Changed does not call the changed handler. The selection handler is still
// called.
void SetTextRaw(TextState* s, const std::string& text) {
    s->programmatic = true;
    if (s->entry)
        gtk_entry_set_text(GTK_ENTRY(s->entry), text.c_str());
    else
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text)), text.c_str(), -1);
    s->programmatic = false;
}

// Selects from start to end with the caret at end; equal offsets just place the caret. Both are
// characters, so callers holding UTF-16 offsets convert them first.
void SelectChars(TextState* s, int start, int end) {
    if (s->entry) {
        gtk_editable_select_region(GTK_EDITABLE(s->entry), start, end);
        return;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer, &a, start);
    gtk_text_buffer_get_iter_at_offset(buffer, &b, end);
    // The first iterator is where the caret goes, the second the fixed end, which is why b comes
    // before a.
    gtk_text_buffer_select_range(buffer, &b, &a);
}

// An edit at `at` (characters): a new run of typing remembers the text before it.
void BeforeEdit(TextState* s, int at) {
    // The insert and delete handlers call this before GTK changes the text, so CurrentText still
    // gives the old text. Typing "a" and then "b" into an empty field: the first insertion, at 0,
    // stores the empty text and leaves runEnd at 1; the second, at 1, matches runEnd and stores
    // nothing. One undo then removes both letters.
    if (s->programmatic) return;
    // A fresh edit ends the chance to redo, as the stored text is no longer what an undo had
    // replaced.
    s->undone = false;
    if (!(s->inRun && at == s->runEnd)) {
        s->undoText = CurrentText(s);
        s->undoCursor = CursorChars(s);
        s->hasUndo = true;
    }
    s->inRun = true;
}

// The typing filter's text in place of the typed one; false when it keeps the text as typed.
bool FilterTyped(TextState* s, int positionChars, const gchar* text, gint length, std::string& out) {
    // Text set by the program is not filtered, nor is the filter's own result on its way in. On
    // this early return out is left as it was.
    if (s->programmatic || s->filtering || !s->filter) return false;
    // GTK gives the length in bytes, and a negative one means that the text ends at its null byte.
    std::string typed(text, length < 0 ? std::strlen(text) : size_t(length));
    // The filter sees the insertion point in UTF-16 units, like the rest of the public interface,
    // so the character position is converted against the text before the insertion.
    out = s->filter(Utf16FromChars(CurrentText(s), positionChars), typed);
    return out != typed;
}

// Runs ahead of the entry's own insertion. If the filter changes the text, the result is inserted
// by a nested call that enters this handler again, and that inner pass does the undo and run
// bookkeeping for the text that really goes in.
void EntryInsert(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer data) {
    auto* s = static_cast<TextState*>(data);
    std::string filtered;
    if (FilterTyped(s, *position, text, length, filtered)) {
        s->filtering = true;
        // Advances *position behind the inserted text, which the outer insertion's caller then
        // sees as its result.
        gtk_editable_insert_text(editable, filtered.c_str(), -1, position);
        s->filtering = false;
        // Keeps the typed text out: the entry's default handler for the outer emission would
        // otherwise insert it as well.
        g_signal_stop_emission_by_name(editable, "insert-text");
        return;
    }
    BeforeEdit(s, *position);
    // Counted in characters, since length is in bytes: an "é" of two bytes typed at 4 moves the
    // run's end to 5.
    if (!s->programmatic) s->runEnd = *position + int(g_utf8_strlen(text, length));
}

// After "ab" is typed the run ends at 2. A backspace deletes 1 to 2, so its end matches and the
// run goes on with runEnd at 1. Typing over a selection also stays one run: the deletion stores
// the old text and leaves runEnd at its start, which is where the insertion follows.
void EntryDelete(GtkEditable*, gint start, gint end, gpointer data) {
    auto* s = static_cast<TextState*>(data);
    BeforeEdit(s, end); // a backspace at the end of the run goes on with it
    if (!s->programmatic) s->runEnd = start;
}

// The buffer's counterpart of EntryInsert, with the place given as an iterator. Its offset is read
// first, because an insertion makes iterators into the buffer invalid.
void BufferInsert(GtkTextBuffer* buffer, GtkTextIter* at, gchar* text, gint length, gpointer data) {
    auto* s = static_cast<TextState*>(data);
    int position = gtk_text_iter_get_offset(at);
    std::string filtered;
    if (FilterTyped(s, position, text, length, filtered)) {
        s->filtering = true;
        gtk_text_buffer_insert(buffer, at, filtered.c_str(), -1); // revalidates the iterator behind the text
        s->filtering = false;
        // Stops the outer emission before the buffer's default handler, which would add the typed
        // text beside the filtered one.
        g_signal_stop_emission_by_name(buffer, "insert-text");
        return;
    }
    BeforeEdit(s, position);
    if (!s->programmatic) s->runEnd = position + int(g_utf8_strlen(text, length));
}

// Works as EntryDelete does: the deletion's end decides whether it continues the run, and its
// start becomes the run's new end.
void BufferDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer data) {
    auto* s = static_cast<TextState*>(data);
    BeforeEdit(s, gtk_text_iter_get_offset(end));
    if (!s->programmatic) s->runEnd = gtk_text_iter_get_offset(start);
}

// Puts the underline tag on the whole buffer or takes it off. A tag covers a range of existing
// text, so Changed calls this again after each change while the underline is on. A single-line
// entry has no tags; TextViewSetFont underlines it with Pango attributes.
void ApplyUnderline(TextState* s) {
    if (!s->text) return;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
    GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
    // Looked up by name first, because a tag table does not take two tags with the same name.
    GtkTextTag* tag = gtk_text_tag_table_lookup(table, "orvanta-underline");
    if (!tag)
        tag = gtk_text_buffer_create_tag(buffer, "orvanta-underline", "underline", PANGO_UNDERLINE_SINGLE, nullptr);
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    if (s->underline)
        gtk_text_buffer_apply_tag(buffer, tag, &a, &b);
    else
        gtk_text_buffer_remove_tag(buffer, tag, &a, &b);
}

void SelectionChanged(TextState* s) {
    if (s->handlers.selectionChanged) {
        // A copy: the handler may close the text view, and the state with it.
        auto handler = s->handlers.selectionChanged;
        handler();
    }
}

// The signal comes for every mark in the buffer, so those other than the two ends of the selection
// are passed over. A selection that moves both ends can be reported twice.
void MarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, gpointer data) {
    if (mark == gtk_text_buffer_get_insert(buffer) || mark == gtk_text_buffer_get_selection_bound(buffer))
        SelectionChanged(static_cast<TextState*>(data));
}

// Connected to both the caret's and the selection bound's property, which together make up an
// entry's selection.
void EntrySelectionNotify(GObject*, GParamSpec*, gpointer data) {
    SelectionChanged(static_cast<TextState*>(data));
}

// Connected with g_signal_connect_swapped, so the state arrives as the first argument and the same
// function serves both the entry and the buffer.
void Changed(gpointer data) {
    auto* s = static_cast<TextState*>(data);
    if (s->underline) ApplyUnderline(s);
    // The caret moves with the text, without a mark being set.
    SelectionChanged(s);
    // Text set by the program ends here: the selection handler has heard of it, the changed
    // handler does not. TextViewUndo sets text the same way and therefore calls the changed
    // handler itself.
    if (s->programmatic) return;
    if (s->handlers.changed) s->handlers.changed();
}

// Return in a single-line field. It ends the run of typing, so what is typed afterwards gets an
// undo step of its own.
void EntryActivate(GtkEntry*, gpointer data) {
    auto* s = static_cast<TextState*>(data);
    s->inRun = false;
    if (s->handlers.returnKey) s->handlers.returnKey();
}

// Sees a key before GTK's widget does; returning TRUE keeps it from the widget. The order counts:
// the keyDown handler may take any key, then come undo and redo, then the handlers for single
// keys. What is left goes on to GTK as ordinary typing.
gboolean KeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* s = static_cast<TextState*>(data);
    if (s->handlers.keyDown) {
        // A copy: the handler may close the text view, and the state with it.
        auto handler = s->handlers.keyDown;
        if (handler(WinKeyEventFromGdk(event))) return TRUE;
    }
    // GTK's fields have no undo of their own: Command-Z and Command-Shift-Z reach the layer's.
    guint mods = event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
    // With Shift held the key arrives as a capital Z, so it is lowered for one comparison to serve
    // both shortcuts. The mask above drops Caps Lock and Num Lock from the state, while a further
    // Alt or Super makes the exact comparison fail.
    guint key = gdk_keyval_to_lower(event->keyval);
    if (key == GDK_KEY_z && mods == GDK_CONTROL_MASK) {
        // With nothing to undo the key is still taken, with a beep, so that it does not reach the
        // widget.
        if (!TextViewUndo(s->view)) WinBeep();
        return TRUE;
    }
    if (key == GDK_KEY_z && mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) {
        if (!TextViewRedo(s->view)) WinBeep();
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Escape && s->handlers.escapeKey) return s->handlers.escapeKey();
    // Only single-line fields hand Tab to the handler; in multi-line text it stays a character to
    // type. Shift-Tab can arrive as a key symbol of its own, ISO_Left_Tab, so either that or the
    // Shift bit makes the argument true.
    if (!s->multiline && (event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab) && s->handlers.tabKey)
        return s->handlers.tabKey(event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK));
    // Multi-line text has no activate signal, so its Return is caught here. The handler's result
    // decides whether the line break is still typed: FALSE lets it through.
    if (s->multiline && (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) && s->handlers.returnKey)
        return s->handlers.returnKey();
    return FALSE;
}

// Leaving the field ends the run of typing. The result is FALSE so that GTK still does its own
// work on losing the focus.
gboolean FocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* s = static_cast<TextState*>(data);
    s->inRun = false;
    if (s->handlers.focusLost) s->handlers.focusLost();
    return FALSE;
}

} // namespace

namespace {

// How multi-line text is placed: in a bordered scroller, or plain over the surface (wrapped at the frame or not).
enum class MultiLook { Scroller, PlainWrapped, PlainUnwrapped };

// Builds the widget, connects the signals and hands the outer widget to ViewAdopt. With a
// scroller, the outer widget and the one that takes the keys differ: the frame applies to the
// scroller, while keys and focus belong to the text inside. The look matters only for multi-line
// text, and search only for a single line.
View* TextViewCreateAny(View* parent, const GfxRect& frame, bool multiline, bool search, MultiLook look,
                        const TextViewHandlers& handlers) {
    if (!parent || !parent->container) return nullptr;
    auto* s = new TextState;
    s->multiline = multiline;
    s->handlers = handlers;
    GtkWidget* outer = nullptr;
    GtkWidget* focusWidget = nullptr;
    if (multiline) {
        s->text = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(s->text),
                                    look == MultiLook::PlainUnwrapped ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
        if (look == MultiLook::Scroller) {
            outer = gtk_scrolled_window_new(nullptr, nullptr);
            // No scrolling sideways, as the text wraps in this look; the vertical bar is
            // permanently there and, with overlay scrolling off, takes up its own width.
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(outer), GTK_SHADOW_IN);
            gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(outer), FALSE);
            gtk_container_add(GTK_CONTAINER(outer), s->text);
            // The scroller is what goes on to ViewAdopt, so the text inside it is shown here.
            gtk_widget_show(s->text);
        } else {
            outer = s->text;
        }
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
        // The buffer, not the text view, emits the text's signals. That is why the disposal below
        // has two objects to disconnect from.
        g_signal_connect(buffer, "insert-text", G_CALLBACK(BufferInsert), s);
        g_signal_connect(buffer, "delete-range", G_CALLBACK(BufferDelete), s);
        g_signal_connect_swapped(buffer, "changed", G_CALLBACK(Changed), s);
        g_signal_connect(buffer, "mark-set", G_CALLBACK(MarkSet), s);
        focusWidget = s->text;
    } else {
        s->entry = search ? gtk_search_entry_new() : gtk_entry_new();
        // An entry asks by default for room for many characters, which would be wider than a
        // narrow frame; one character keeps that request small.
        gtk_entry_set_width_chars(GTK_ENTRY(s->entry), 1);
        outer = s->entry;
        g_signal_connect(s->entry, "insert-text", G_CALLBACK(EntryInsert), s);
        g_signal_connect(s->entry, "delete-text", G_CALLBACK(EntryDelete), s);
        g_signal_connect_swapped(s->entry, "changed", G_CALLBACK(Changed), s);
        g_signal_connect(s->entry, "activate", G_CALLBACK(EntryActivate), s);
        g_signal_connect(s->entry, "notify::cursor-position", G_CALLBACK(EntrySelectionNotify), s);
        g_signal_connect(s->entry, "notify::selection-bound", G_CALLBACK(EntrySelectionNotify), s);
        focusWidget = s->entry;
    }
    g_signal_connect(focusWidget, "key-press-event", G_CALLBACK(KeyPress), s);
    g_signal_connect(focusWidget, "focus-out-event", G_CALLBACK(FocusOut), s);
    View* view = ViewAdopt(parent, outer, frame, ViewKind::TextView);
    if (!view) {
        // The widget goes first, since its signal handlers still carry the state as their data.
        gtk_widget_destroy(outer);
        delete s;
        return nullptr;
    }
    s->view = view;
    // From here on StateOf finds the state, and with it the public functions work on this view.
    view->controlData = s;
    view->acceptsFocus = true;
    // Bound to the widget that takes the keys. WinPerformEditAction starts from the window's focus
    // widget, which in a scroller is the inner text and not the view's outer widget.
    ViewBindWidget(focusWidget, view);
    view->focusWidget = focusWidget;
    // The widget and the buffer may still emit signals while they are taken down, so every handler
    // that carries the state goes before the state does. Matching by data also covers the realize
    // handler that TextViewSetDrawnByOwner connects.
    view->onDispose = [s, focusWidget] {
        g_signal_handlers_disconnect_by_data(focusWidget, s);
        if (s->text) g_signal_handlers_disconnect_by_data(gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text)), s);
        delete s;
    };
    return view;
}

} // namespace

View* TextViewCreateField(View* parent, const GfxRect& frame, bool multiline, bool search,
                          const TextViewHandlers& handlers) {
    return TextViewCreateAny(parent, frame, multiline, search, MultiLook::Scroller, handlers);
}

View* TextViewCreate(View* parent, const GfxRect& frame, bool multiline, const TextViewHandlers& handlers) {
    return TextViewCreateField(parent, frame, multiline, false, handlers);
}

// Multi-line text without scroller or border: the text widget itself becomes the view's widget.
View* TextViewCreatePlain(View* parent, const GfxRect& frame, bool wrap, const TextViewHandlers& handlers) {
    return TextViewCreateAny(parent, frame, true, false, wrap ? MultiLook::PlainWrapped : MultiLook::PlainUnwrapped,
                             handlers);
}

// Replaces the whole set, so a handler left empty in the new one is no longer called.
void TextViewSetHandlers(View* textView, const TextViewHandlers& handlers) {
    if (TextState* s = StateOf(textView)) s->handlers = handlers;
}

// An empty filter turns filtering off. Pasted text and TextViewInsert pass through it too, as they
// raise the same insert signal; TextViewSetText does not.
void TextViewSetTypingFilter(View* textView, TextViewTypingFilter filter) {
    if (TextState* s = StateOf(textView)) s->filter = std::move(filter);
}

std::string TextViewGetText(const View* textView) {
    TextState* s = StateOf(textView);
    return s ? CurrentText(s) : std::string();
}

// Discards the undo text and ends the run, so an undo cannot bring back what was there before the
// program set the text. The changed handler is not called.
void TextViewSetText(View* textView, const std::string& text) {
    TextState* s = StateOf(textView);
    if (!s) return;
    SetTextRaw(s, text);
    s->hasUndo = false;
    s->inRun = false;
}

// Gives the selection as UTF-16 offsets, lower end first, and an empty one as the caret twice.
// Either pointer may be null; a view that is no text view gives 0 and 0. TextViewGetSelectionEnds
// tells which end the caret is at.
void TextViewGetSelection(const View* textView, int* start, int* end) {
    int a = 0, b = 0;
    if (TextState* s = StateOf(textView)) {
        if (s->entry) {
            // The call reports FALSE when nothing is selected, and the caret then stands for both
            // ends.
            if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(s->entry), &a, &b))
                a = b = gtk_editable_get_position(GTK_EDITABLE(s->entry));
        } else {
            GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
            GtkTextIter x, y;
            gtk_text_buffer_get_selection_bounds(buffer, &x, &y);
            a = gtk_text_iter_get_offset(&x);
            b = gtk_text_iter_get_offset(&y);
        }
        std::string text = CurrentText(s);
        int lo = std::min(a, b), hi = std::max(a, b);
        a = Utf16FromChars(text, lo);
        b = Utf16FromChars(text, hi);
    }
    if (start) *start = a;
    if (end) *end = b;
}

// Offsets outside the text are brought inside it, and an end before the start becomes the start:
// in a text of 5 units, 3 and 1 give the caret at 3, and 4 and 9 give 4 to 5.
void TextViewSetSelection(View* textView, int start, int end) {
    TextState* s = StateOf(textView);
    if (!s) return;
    std::string text = CurrentText(s);
    int length = Utf16FromChars(text, int(g_utf8_strlen(text.c_str(), -1)));
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    SelectChars(s, CharsFromUtf16(text, start), CharsFromUtf16(text, end));
    // The caret has been placed anew, so the next typing stores its own undo text even if it
    // happens to begin at the old run's end.
    s->inRun = false;
}

// Like TextViewGetSelection but without ordering the ends: after a selection dragged from 6 back
// to 2 the anchor is 6 and the caret 2.
void TextViewGetSelectionEnds(const View* textView, int* anchor, int* caret) {
    int a = 0, c = 0;
    if (TextState* s = StateOf(textView)) {
        if (s->entry) {
            c = gtk_editable_get_position(GTK_EDITABLE(s->entry));
            int bound = c;
            // GtkEditable's bounds come in ascending order, which loses the direction, so the
            // fixed end is read from the entry's property.
            g_object_get(s->entry, "selection-bound", &bound, nullptr);
            a = bound;
        } else {
            GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
            GtkTextIter x, y;
            gtk_text_buffer_get_iter_at_mark(buffer, &x, gtk_text_buffer_get_selection_bound(buffer));
            gtk_text_buffer_get_iter_at_mark(buffer, &y, gtk_text_buffer_get_insert(buffer));
            a = gtk_text_iter_get_offset(&x);
            c = gtk_text_iter_get_offset(&y);
        }
        std::string text = CurrentText(s);
        a = Utf16FromChars(text, a);
        c = Utf16FromChars(text, c);
    }
    if (anchor) *anchor = a;
    if (caret) *caret = c;
}

// The caret may lie before the anchor, so the two are clamped separately and not against each
// other. Clamping also matters for the entry, where GTK takes a negative end to mean the end of
// the text.
void TextViewSetSelectionEnds(View* textView, int anchor, int caret) {
    TextState* s = StateOf(textView);
    if (!s) return;
    std::string text = CurrentText(s);
    int length = Utf16FromChars(text, int(g_utf8_strlen(text.c_str(), -1)));
    int a = CharsFromUtf16(text, std::clamp(anchor, 0, length));
    int c = CharsFromUtf16(text, std::clamp(caret, 0, length));
    if (s->entry) {
        // The second offset is where the caret goes, so passing a greater than c keeps the
        // backward direction.
        gtk_editable_select_region(GTK_EDITABLE(s->entry), a, c);
    } else {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
        GtkTextIter x, y;
        gtk_text_buffer_get_iter_at_offset(buffer, &x, a);
        gtk_text_buffer_get_iter_at_offset(buffer, &y, c);
        gtk_text_buffer_select_range(buffer, &y, &x);
    }
    s->inRun = false;
}

namespace {

// No pointer event lands on the widget's windows (the view's own and the text's): they go to the view below.
void PassPointerThrough(GtkWidget* widget, TextState* s) {
    // An empty region as input shape lets no point of the window take the pointer; a null region
    // instead of it restores the normal shape.
    cairo_region_t* none = cairo_region_create();
    gtk_widget_input_shape_combine_region(widget, s->drawnByOwner ? none : nullptr);
    // The text view's windows exist only while it is realized. Before that just the widget's shape
    // is set, and RealizedDrawnByOwner comes back for the windows.
    if (s->text && gtk_widget_get_realized(s->text)) {
        for (GtkTextWindowType type : {GTK_TEXT_WINDOW_WIDGET, GTK_TEXT_WINDOW_TEXT})
            if (GdkWindow* window = gtk_text_view_get_window(GTK_TEXT_VIEW(s->text), type))
                gdk_window_input_shape_combine_region(window, s->drawnByOwner ? none : nullptr, 0, 0);
    }
    cairo_region_destroy(none);
}

// Reads the current flag rather than assuming it is set, so a view switched back before being
// realized gets its normal shape.
void RealizedDrawnByOwner(GtkWidget* widget, gpointer data) {
    PassPointerThrough(widget, static_cast<TextState*>(data));
}

} // namespace

void TextViewSetDrawnByOwner(View* textView, bool owner) {
    TextState* s = StateOf(textView);
    if (!s || s->drawnByOwner == owner) return;
    s->drawnByOwner = owner;
    GtkWidget* widget = s->entry ? s->entry : s->text;
    // Transparent and not hidden, because a hidden widget cannot hold the focus: the field still
    // takes keys and keeps the text and selection for its owner to draw.
    gtk_widget_set_opacity(textView->widget, owner ? 0.0 : 1.0);
    if (owner) g_signal_connect_after(widget, "realize", G_CALLBACK(RealizedDrawnByOwner), s);
    PassPointerThrough(widget, s);
}

bool TextViewIsDrawnByOwner(const View* textView) {
    TextState* s = StateOf(textView);
    return s && s->drawnByOwner;
}

// Puts text in place of the selection as typing would: the signals run as usual, so the filter,
// the undo text and the changed handler all take part, unlike in TextViewSetText.
void TextViewInsert(View* textView, const std::string& text) {
    TextState* s = StateOf(textView);
    if (!s) return;
    if (s->entry) {
        GtkEditable* e = GTK_EDITABLE(s->entry);
        gtk_editable_delete_selection(e);
        gint position = gtk_editable_get_position(e);
        gtk_editable_insert_text(e, text.c_str(), -1, &position);
        // The insertion moves position behind the new text but leaves placing the caret to the
        // caller.
        gtk_editable_set_position(e, position);
    } else {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
        // The first TRUE respects text tagged as not editable, the second says that untagged text
        // counts as editable.
        gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
        gtk_text_buffer_insert_at_cursor(buffer, text.c_str(), -1);
    }
}

bool TextViewCanUndo(const View* textView) {
    TextState* s = StateOf(textView);
    return s && s->hasUndo;
}

// Swaps the current text and caret with the stored ones. After typing "abc" into an empty field,
// the first undo shows the empty text and stores "abc"; the second shows "abc" and stores the
// empty text. hasUndo stays set, so this can go on alternating. Returns false when nothing is
// stored.
bool TextViewUndo(View* textView) {
    TextState* s = StateOf(textView);
    if (!s || !s->hasUndo) return false;
    // Text and caret are read before SetTextRaw, which replaces the one and moves the other.
    std::string now = CurrentText(s);
    int cursor = CursorChars(s);
    std::string before = s->undoText;
    int beforeCursor = s->undoCursor;
    SetTextRaw(s, before);
    SelectChars(s, beforeCursor, beforeCursor);
    s->undoText = now;
    s->undoCursor = cursor;
    s->inRun = false;
    // Flips with each swap, which is how TextViewCanRedo knows whether the stored text is the
    // newer or the older one.
    s->undone = !s->undone;
    // SetTextRaw kept the change notice back, but for the program an undo is a change by the user.
    if (s->handlers.changed) s->handlers.changed();
    return true;
}

// True between an undo and the next edit or the next swap; BeforeEdit clears undone when the user
// types.
bool TextViewCanRedo(const View* textView) {
    TextState* s = StateOf(textView);
    return s && s->hasUndo && s->undone;
}

bool TextViewRedo(View* textView) {
    return TextViewCanRedo(textView) && TextViewUndo(textView);
}

// Governs what the user can type. TextViewSetText and TextViewInsert still change a text that is
// not editable.
void TextViewSetEditable(View* textView, bool editable) {
    TextState* s = StateOf(textView);
    if (!s) return;
    if (s->entry)
        gtk_editable_set_editable(GTK_EDITABLE(s->entry), editable);
    else
        gtk_text_view_set_editable(GTK_TEXT_VIEW(s->text), editable);
}

void TextViewSetFont(View* textView, const std::string& family, double size, bool bold, bool italic, bool underline) {
    TextState* s = StateOf(textView);
    if (!s) return;
    // The program's sizes are points of the screen at 100 %, one to a pixel.
    WidgetSetFont(s->entry ? s->entry : s->text, family, size, bold, italic, false, true);
    s->family = family;
    s->size = size;
    s->bold = bold;
    s->italic = italic;
    // Stored before ApplyUnderline, which reads it to decide between applying and removing the
    // tag.
    s->underline = underline;
    if (s->text) {
        ApplyUnderline(s);
    } else {
        // The new list replaces the entry's whole attribute list, so an empty one takes the
        // underline off. The entry holds its own reference, hence the unref.
        PangoAttrList* attrs = pango_attr_list_new();
        if (underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        gtk_entry_set_attributes(GTK_ENTRY(s->entry), attrs);
        pango_attr_list_unref(attrs);
    }
}

// Makes a single-line field fit a frame lower than the theme's entry: first by dropping the
// padding and minimum height, and if the font alone is still too tall, by moving the field up.
// Multi-line text and a field that fits already are left as they are.
void TextViewFitFrameHeight(View* textView) {
    TextState* s = StateOf(textView);
    if (!s || !s->entry || !textView->parent || !textView->parent->container) return;
    int frameHeight = int(std::lround(textView->frame.h));
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(s->entry, &minimum, &natural);
    if (minimum <= frameHeight) return;
    GtkStyleContext* style = gtk_widget_get_style_context(s->entry);
    GtkCssProvider* provider = gtk_css_provider_new();
    // Without a transition: the theme animates an entry's changes of style, and the field would shrink into its
    // cell over a fifth of a second, drawn over the ruler below the bar meanwhile.
    gtk_css_provider_load_from_data(
        provider, "entry { min-height: 0; padding-top: 0; padding-bottom: 0; transition: none; }", -1, nullptr);
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // Hands the reference from gtk_css_provider_new to the entry, which releases it with itself.
    g_object_set_data_full(G_OBJECT(s->entry), "orvanta-fit", provider, g_object_unref);
    // The toolkit works the new style out only at the next frame: the height without padding is the text's line
    // and the frame's border lines.
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(gtk_entry_get_layout(GTK_ENTRY(s->entry)), nullptr, &logical);
    GtkBorder border{};
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
    // With a text line of 17 pixels and a border of 1 above and below, this gives 19, to be held
    // against the frame's height.
    int fitted = logical.height + border.top + border.bottom;
    if (fitted <= frameHeight) return;
    // Still taller than the frame (the font's own height): centred on the frame, it stays within the cell around it.
    int y = int(std::lround(textView->frame.y)) - (fitted - frameHeight + 1) / 2;
    // With a frame 20 high and a fitted height of 23 the field moves up by (23 - 20 + 1) / 2 = 2
    // pixels and reaches 1 below the frame. The view's stored frame is not changed.
    gtk_layout_move(GTK_LAYOUT(textView->parent->container), textView->widget, int(std::lround(textView->frame.x)), y);
}

void TextViewSetLineHeight(View* textView, double lineHeight) {
    TextState* s = StateOf(textView);
    if (!s) return;
    // Also kept for a single-line field, where it does nothing to the widget but is what
    // TextViewGetLineHeight returns.
    s->lineHeight = std::max(0.0, lineHeight);
    if (!s->text) return;
    if (lineHeight <= 0) {
        gtk_text_view_set_pixels_below_lines(GTK_TEXT_VIEW(s->text), 0);
        gtk_text_view_set_pixels_inside_wrap(GTK_TEXT_VIEW(s->text), 0);
        return;
    }
    // The font's own line distance, and the rest as space below each line.
    PangoContext* pc = gtk_widget_get_pango_context(s->text);
    PangoFontMetrics* m = pango_context_get_metrics(pc, nullptr, nullptr);
    // Pango measures in units of 1/PANGO_SCALE pixel, so the sum is divided to get pixels.
    double natural = double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
    pango_font_metrics_unref(m);
    // A wanted height of 22 over a natural 17.4 leaves 4.6, rounded to 5 pixels of extra space. A
    // height below the font's own gives 0: lines can be moved apart this way, not closer together.
    int extra = std::max(0, int(std::lround(lineHeight - natural)));
    gtk_text_view_set_pixels_below_lines(GTK_TEXT_VIEW(s->text), extra);
    // The same space inside a wrapped paragraph, or its lines would stand closer than separate
    // paragraphs do.
    gtk_text_view_set_pixels_inside_wrap(GTK_TEXT_VIEW(s->text), extra);
}

// 1 is right, 2 centred, and every other value left. An entry takes this as a fraction of its free
// width, a text view as a justification.
void TextViewSetAlignment(View* textView, int alignment) {
    TextState* s = StateOf(textView);
    if (!s) return;
    if (s->entry) {
        gtk_entry_set_alignment(GTK_ENTRY(s->entry), alignment == 1 ? 1.0f : alignment == 2 ? 0.5f : 0.0f);
    } else {
        gtk_text_view_set_justification(GTK_TEXT_VIEW(s->text), alignment == 1   ? GTK_JUSTIFY_RIGHT
                                                                : alignment == 2 ? GTK_JUSTIFY_CENTER
                                                                                 : GTK_JUSTIFY_LEFT);
    }
}

void TextViewSetTextColor(View* textView, GfxColor color) {
    TextState* s = StateOf(textView);
    if (!s) return;
    s->color = color;
    GtkWidget* w = s->entry ? s->entry : s->text;
    char alpha[G_ASCII_DTOSTR_BUF_SIZE];
    // Formats with a point whatever the locale, since CSS would not read a decimal comma: 0.5
    // becomes 0.500.
    g_ascii_formatd(alpha, sizeof alpha, "%.3f", std::clamp(color.a, 0.0, 1.0));
    char css[160];
    // Channels run from 0 to 1 here and from 0 to 255 in CSS, so 0.5 becomes 127.5 and is rounded
    // to 128.
    g_snprintf(css, sizeof css, "* { color: rgba(%d,%d,%d,%s); }", int(std::lround(color.r * 255)),
               int(std::lround(color.g * 255)), int(std::lround(color.b * 255)), alpha);
    GtkStyleContext* style = gtk_widget_get_style_context(w);
    auto* old = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(w), "orvanta-color"));
    // Taken off the style before the new one goes in, so that repeated calls do not pile up
    // providers. The widget's data still holds a reference at this point; storing the new provider
    // under the same key below releases it.
    if (old) gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(old));
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(w), "orvanta-color", provider, g_object_unref);
}

// Colours part of a multi-line text through a tag, which goes before the widget's general text
// colour. The offsets are UTF-16 units, brought inside the text. Returns false for single-line
// fields, which have no tags.
bool TextViewSetRangeColor(View* textView, GfxColor color, int start, int end) {
    TextState* s = StateOf(textView);
    if (!s || !s->text) return false;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
    GdkRGBA rgba{std::clamp(color.r, 0.0, 1.0), std::clamp(color.g, 0.0, 1.0), std::clamp(color.b, 0.0, 1.0),
                 std::clamp(color.a, 0.0, 1.0)};
    gchar* rgbaText = gdk_rgba_to_string(&rgba);
    // The colour is part of the name, so ranges of the same colour share one tag and the table
    // grows by one tag a colour, not one a call.
    std::string name = std::string("orvanta-color-") + rgbaText;
    g_free(rgbaText);
    GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
    GtkTextTag* tag = gtk_text_tag_table_lookup(table, name.c_str());
    if (!tag) tag = gtk_text_buffer_create_tag(buffer, name.c_str(), "foreground-rgba", &rgba, nullptr);
    std::string text = CurrentText(s);
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer, &a, CharsFromUtf16(text, std::max(0, start)));
    // An end before the start is taken as the start, which makes the range empty.
    gtk_text_buffer_get_iter_at_offset(buffer, &b, CharsFromUtf16(text, std::max(start, end)));
    // One colour to a character: the range's other colours go.
    GSList* tags = nullptr;
    gtk_text_tag_table_foreach(
        table,
        [](GtkTextTag* t, gpointer data) {
            gchar* n = nullptr;
            g_object_get(t, "name", &n, nullptr);
            // The prefix picks out the tags made here, so the underline and the spelling marks
            // stay on the text.
            if (n && g_str_has_prefix(n, "orvanta-color-"))
                *static_cast<GSList**>(data) = g_slist_prepend(*static_cast<GSList**>(data), t);
            g_free(n);
        },
        &tags);
    // Removed after the walk over the table, and from this range alone: with 0 to 10 red,
    // colouring 3 to 5 blue leaves red on 0 to 3 and 5 to 10.
    for (GSList* t = tags; t; t = t->next)
        gtk_text_buffer_remove_tag(buffer, GTK_TEXT_TAG(t->data), &a, &b);
    g_slist_free(tags);
    // Comes after the removal, because the list of colour tags includes this one too.
    gtk_text_buffer_apply_tag(buffer, tag, &a, &b);
    return true;
}

// Gives back what TextViewSetFont was told, not what the widget uses: before the first call the
// family is empty and the size 0. Each pointer may be null.
bool TextViewGetFont(const View* textView, std::string* family, double* size, bool* bold, bool* italic,
                     bool* underline) {
    TextState* s = StateOf(textView);
    if (!s) return false;
    if (family) *family = s->family;
    if (size) *size = s->size;
    if (bold) *bold = s->bold;
    if (italic) *italic = s->italic;
    if (underline) *underline = s->underline;
    return true;
}

// The height set by TextViewSetLineHeight, or without one the ascent plus descent of the widget's
// font in pixels.
double TextViewGetLineHeight(const View* textView) {
    TextState* s = StateOf(textView);
    if (!s) return 0;
    if (s->lineHeight > 0) return s->lineHeight;
    PangoContext* pc = gtk_widget_get_pango_context(s->entry ? s->entry : s->text);
    PangoFontMetrics* m = pango_context_get_metrics(pc, nullptr, nullptr);
    double natural = double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
    pango_font_metrics_unref(m);
    return natural;
}

namespace {

// The text laid out as the multi-line text view lays it out: its font, and wrapped at the width inside its margins
// unless it does not wrap. Built by hand from the attributes set, since the style that carries the font reaches the
// widget only at its next frame.
PangoLayout* TextLayout(const TextState* s, const View* view) {
    GtkTextView* tv = GTK_TEXT_VIEW(s->text);
    // The caller owns the layout and releases it with g_object_unref.
    PangoLayout* layout = pango_layout_new(gtk_widget_get_pango_context(s->text));
    PangoFontDescription* font =
        pango_font_description_copy(pango_context_get_font_description(gtk_widget_get_pango_context(s->text)));
    if (!s->family.empty()) pango_font_description_set_family(font, s->family.c_str());
    // An absolute size is in pixels and not scaled by the screen's resolution; with PANGO_SCALE at
    // 1024, 12 becomes 12288. With no size or family set, the copied description keeps the
    // widget's own.
    if (s->size > 0) pango_font_description_set_absolute_size(font, s->size * PANGO_SCALE);
    pango_font_description_set_weight(font, s->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, s->italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    std::string text = CurrentText(s);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    if (gtk_text_view_get_wrap_mode(tv) != GTK_WRAP_NONE) {
        GtkStyleContext* style = gtk_widget_get_style_context(s->text);
        GtkBorder padding{};
        gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
        double width = view->frame.w - gtk_text_view_get_left_margin(tv) - gtk_text_view_get_right_margin(tv) -
                       padding.left - padding.right;
        // A frame 200 wide with no margins and a padding of 4 on each side gives 192 pixels, times
        // PANGO_SCALE. The lower bound of 1 is needed in a very narrow frame, because Pango takes
        // a width of -1 as no wrapping.
        pango_layout_set_width(layout, int(std::max(1.0, width) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}

} // namespace

// Counts the lines after wrapping, so one long paragraph can give several. Empty text is one line,
// a single-line field is too, and a view of another kind gives 0.
int TextViewGetLineCount(const View* textView) {
    TextState* s = StateOf(textView);
    if (!s) return 0;
    if (!s->text) return 1;
    PangoLayout* layout = TextLayout(s, textView);
    int lines = pango_layout_get_line_count(layout);
    g_object_unref(layout);
    return std::max(1, lines);
}

double TextViewGetFirstLineHeight(const View* textView) {
    TextState* s = StateOf(textView);
    if (!s) return 0;
    if (!s->text) return TextViewGetLineHeight(textView);
    PangoLayout* layout = TextLayout(s, textView);
    PangoRectangle logical{};
    pango_layout_line_get_pixel_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
    // A line that wraps goes on after the space inside a wrap, a paragraph's last line after the space below it.
    PangoLayoutLine* next = pango_layout_get_line_readonly(layout, 1);
    // With a single line there is no next one, and the space below a paragraph applies. This has
    // to be read before the layout is released, since the line belongs to it.
    bool wraps = next != nullptr && !next->is_paragraph_start;
    g_object_unref(layout);
    GtkTextView* tv = GTK_TEXT_VIEW(s->text);
    int below = wraps ? gtk_text_view_get_pixels_inside_wrap(tv) : gtk_text_view_get_pixels_below_lines(tv);
    return double(logical.height + below + gtk_text_view_get_pixels_above_lines(tv));
}

GfxColor TextViewGetTextColor(const View* textView) {
    TextState* s = StateOf(textView);
    return s ? s->color : GfxColor{0, 0, 0, 1};
}

namespace {

// The key symbol of a key in the program's character conventions.
guint KeyvalForCharacter(uint32_t c) {
    switch (c) {
    case 1:
        return GDK_KEY_Home;
    case 3:
        return GDK_KEY_KP_Enter;
    case 4:
        return GDK_KEY_End;
    case 8:
        return GDK_KEY_BackSpace;
    case 9:
        return GDK_KEY_Tab;
    case 11:
        return GDK_KEY_Page_Up;
    case 12:
        return GDK_KEY_Page_Down;
    case 13:
        return GDK_KEY_Return;
    case 27:
        return GDK_KEY_Escape;
    case 28:
        return GDK_KEY_Left;
    case 29:
        return GDK_KEY_Right;
    case 30:
        return GDK_KEY_Up;
    case 31:
        return GDK_KEY_Down;
    case 127:
        return GDK_KEY_Delete;
    default:
        // No character gives the symbol that stands for no key; a character not listed above goes
        // by its Unicode value.
        return c ? gdk_unicode_to_keyval(c) : GDK_KEY_VoidSymbol;
    }
}

// Command becomes GTK's Control, matching KeyPress, where Control-Z is the undo; the program's
// Control becomes Super so that the two stay apart.
guint GdkStateForModifiers(uint32_t m) {
    guint state = 0;
    if (m & WinModShift) state |= GDK_SHIFT_MASK;
    if (m & WinModCommand) state |= GDK_CONTROL_MASK;
    if (m & WinModOption) state |= GDK_MOD1_MASK;
    if (m & WinModControl) state |= GDK_SUPER_MASK;
    return state;
}

} // namespace

// Makes a GDK key event from the program's own and sends it straight to the widget, where it
// passes KeyPress like a real one. Returns whether it was taken, and false for a widget not yet
// realized, which has no window to name in the event.
bool TextViewKeyPress(View* textView, const WinKeyEvent& key) {
    TextState* s = StateOf(textView);
    if (!s) return false;
    GtkWidget* w = s->entry ? s->entry : s->text;
    GdkWindow* window = gtk_widget_get_window(w);
    if (!window) return false;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // The event owns its window reference and its string, and gdk_event_free releases both; hence
    // the extra reference and the copy.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = KeyvalForCharacter(key.character);
    event->key.state = GdkStateForModifiers(key.modifiers);
    event->key.string = g_strdup(key.text.c_str());
    event->key.length = gint(key.text.size());
    GdkDisplay* display = gdk_window_get_display(window);
    GdkKeymapKey* entries = nullptr;
    gint count = 0;
    // Looks up a physical key that yields this symbol, as real events carry a keycode and group
    // too. If the layout has none, the fields stay 0 and the symbol alone describes the key.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), event->key.keyval, &entries, &count) &&
        count > 0) {
        event->key.hardware_keycode = guint16(entries[0].keycode);
        event->key.group = guint8(entries[0].group);
    }
    g_free(entries);
    // GTK expects a key event to name the device it came from, so the seat's keyboard is entered.
    if (GdkSeat* seat = gdk_display_get_default_seat(display))
        if (GdkDevice* keyboard = gdk_seat_get_keyboard(seat)) gdk_event_set_device(event, keyboard);
    // Runs the handlers at once, and one of them may close the text view, so the state is not used
    // after this line.
    gboolean taken = gtk_widget_event(w, event);
    gdk_event_free(event);
    return taken;
}

void TextViewSetSpellCheck(View* textView, bool on) {
    TextState* s = StateOf(textView);
    // An unchanged setting returns early, so repeated calls do not make a new checker each time.
    if (!s || s->spelling == on) return;
    s->spelling = on;
    if (on) {
        // The buffer keeps its own reference to the checker.
        GspellChecker* checker = gspell_checker_new(gspell_language_get_default());
        if (s->text)
            gspell_text_buffer_set_spell_checker(
                gspell_text_buffer_get_from_gtk_text_buffer(gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text))), checker);
        else
            gspell_entry_buffer_set_spell_checker(
                gspell_entry_buffer_get_from_gtk_entry_buffer(gtk_entry_get_buffer(GTK_ENTRY(s->entry))), checker);
        // Drops the reference from gspell_checker_new, leaving the buffer's.
        g_object_unref(checker);
    }
    // Switches the marking in the text. Turning it off leaves the checker with the buffer.
    if (s->text)
        gspell_text_view_set_inline_spell_checking(gspell_text_view_get_from_gtk_text_view(GTK_TEXT_VIEW(s->text)), on);
    else
        gspell_entry_set_inline_spell_checking(gspell_entry_get_from_gtk_entry(GTK_ENTRY(s->entry)), on);
}

bool TextViewGetSpellCheck(const View* textView) {
    TextState* s = StateOf(textView);
    return s && s->spelling;
}

// The default language is null when gspell finds no dictionary to use.
bool TextViewSpellingAvailable() {
    return gspell_language_get_default() != nullptr;
}

// Reads the marks the spell checker has put on the text instead of checking words itself, so words
// it has not marked yet are missing. The ranges are UTF-16 offsets with the end exclusive, in text
// order.
std::vector<std::pair<int, int>> TextViewMisspelledRanges(const View* textView) {
    std::vector<std::pair<int, int>> ranges;
    TextState* s = StateOf(textView);
    if (!s) return ranges;
    std::string text = CurrentText(s);
    // Character offsets of the marked runs, merged.
    std::vector<std::pair<int, int>> chars;
    // Joins a piece to the last range when they touch or overlap: 2 to 3 followed by 3 to 4
    // becomes 2 to 4. This needs the pieces in ascending order, which both branches below give.
    auto add = [&](int a, int b) {
        if (a >= b) return;
        if (!chars.empty() && chars.back().second >= a)
            chars.back().second = std::max(chars.back().second, b);
        else
            chars.push_back({a, b});
    };
    if (s->text) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
        int n = gtk_text_buffer_get_char_count(buffer);
        for (int i = 0; i < n; ++i) {
            GtkTextIter it;
            gtk_text_buffer_get_iter_at_offset(buffer, &it, i);
            GSList* tags = gtk_text_iter_get_tags(&it);
            bool marked = false;
            for (GSList* t = tags; t && !marked; t = t->next) {
                // The checker marks with a coloured underline; the program's own underline has no colour.
                PangoUnderline underline = PANGO_UNDERLINE_NONE;
                gboolean set = FALSE, coloured = FALSE;
                g_object_get(t->data, "underline", &underline, "underline-set", &set, "underline-rgba-set", &coloured,
                             nullptr);
                marked = set && coloured && underline != PANGO_UNDERLINE_NONE;
            }
            // Frees the list alone; the tags in it belong to the buffer's table.
            g_slist_free(tags);
            if (marked) add(i, i + 1);
        }
    } else if (PangoAttrList* list = gtk_entry_get_attributes(GTK_ENTRY(s->entry))) {
        PangoAttrIterator* it = pango_attr_list_get_iterator(list);
        do {
            auto* a = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE));
            // The underline set by TextViewSetFont is an attribute without a colour, so asking for
            // the colour as well keeps it out.
            if (a && a->value != PANGO_UNDERLINE_NONE && pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE_COLOR)) {
                gint rangeStart = 0, rangeEnd = 0;
                pango_attr_iterator_range(it, &rangeStart, &rangeEnd);
                // The attribute list's last range can reach far beyond the text, so both ends are
                // cut to its length in bytes.
                int start = int(std::min<size_t>(size_t(rangeStart), text.size()));
                int end = int(std::min<size_t>(size_t(rangeEnd), text.size()));
                // Pango counts bytes, add takes characters.
                add(int(g_utf8_pointer_to_offset(text.c_str(), text.c_str() + start)),
                    int(g_utf8_pointer_to_offset(text.c_str(), text.c_str() + end)));
            }
        } while (pango_attr_iterator_next(it));
        pango_attr_iterator_destroy(it);
    }
    // Back to UTF-16: for an emoji, a space and a marked "teh", characters 2 to 5 become units 3
    // to 6.
    for (auto [a, b] : chars)
        ranges.push_back({Utf16FromChars(text, a), Utf16FromChars(text, b)});
    return ranges;
}

// Undo and redo report whether they did something. The other actions return true for every text
// view, even with nothing selected or an empty clipboard.
bool TextViewPerform(View* textView, EditAction action) {
    TextState* s = StateOf(textView);
    if (!s) return false;
    if (action == EditAction::Undo) return TextViewUndo(textView);
    if (action == EditAction::Redo) return TextViewRedo(textView);
    if (s->entry) {
        GtkEditable* e = GTK_EDITABLE(s->entry);
        switch (action) {
        case EditAction::Cut:
            gtk_editable_cut_clipboard(e);
            break;
        case EditAction::Copy:
            gtk_editable_copy_clipboard(e);
            break;
        case EditAction::Paste:
            gtk_editable_paste_clipboard(e);
            break;
        case EditAction::Delete:
            gtk_editable_delete_selection(e);
            break;
        case EditAction::SelectAll:
            // An end of -1 stands for the end of the text.
            gtk_editable_select_region(e, 0, -1);
            break;
        default:
            break;
        }
        return true;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(s->text));
    GtkClipboard* clipboard = gtk_widget_get_clipboard(s->text, GDK_SELECTION_CLIPBOARD);
    switch (action) {
    case EditAction::Cut:
        gtk_text_buffer_cut_clipboard(buffer, clipboard, TRUE);
        break;
    case EditAction::Copy:
        gtk_text_buffer_copy_clipboard(buffer, clipboard);
        break;
    case EditAction::Paste:
        // The null place means at the caret. The text arrives through the insert signal, so it is
        // filtered and can be undone like typing.
        gtk_text_buffer_paste_clipboard(buffer, clipboard, nullptr, TRUE);
        break;
    case EditAction::Delete:
        gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
        break;
    case EditAction::SelectAll: {
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(buffer, &a, &b);
        // The caret goes to the start of the text and the fixed end to its end.
        gtk_text_buffer_select_range(buffer, &a, &b);
        break;
    }
    default:
        break;
    }
    return true;
}

// Sends an edit command to whatever has the focus in the window. False means that nothing there
// could take it: no window, no focus, a widget that is not text, or undo and redo in a field
// outside this layer.
bool WinPerformEditAction(Win* win, EditAction action) {
    if (!win) return false;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(win->window));
    if (!focus) return false;
    View* view = ViewFromWidget(focus);
    if (view && view->kind == ViewKind::TextView) return TextViewPerform(view, action);
    // Text the layer did not make (a file chooser's name field): its own commands, without undo.
    if (GTK_IS_EDITABLE(focus)) {
        GtkEditable* e = GTK_EDITABLE(focus);
        switch (action) {
        case EditAction::Cut:
            gtk_editable_cut_clipboard(e);
            return true;
        case EditAction::Copy:
            gtk_editable_copy_clipboard(e);
            return true;
        case EditAction::Paste:
            gtk_editable_paste_clipboard(e);
            return true;
        case EditAction::Delete:
            gtk_editable_delete_selection(e);
            return true;
        case EditAction::SelectAll:
            gtk_editable_select_region(e, 0, -1);
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool ClipboardPutText(const std::string& utf8) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (clipboard == nullptr) return false;
    // The length is passed in bytes, so the text need not be measured up to a null byte.
    gtk_clipboard_set_text(clipboard, utf8.c_str(), int(utf8.size()));
    return true;
}

// Returns false and leaves utf8 as it was when the clipboard holds no text.
bool ClipboardGetText(std::string& utf8) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (clipboard == nullptr) return false;
    // Waits for the clipboard's owner to answer and runs the main loop meanwhile, so other events
    // and handlers can run before this returns.
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    if (text == nullptr) return false;
    utf8 = text;
    g_free(text);
    return true;
}
