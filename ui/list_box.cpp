/*
 * Draws a table of rows and columns in a scroll view and turns clicks, keys and drags into
 * selection, marks, edits or a dialog result. The caller creates the list, sets its columns and
 * rows, builds the views, then adds the edit field and the handlers, since each step uses what the
 * one before left in the list. Columns and rows are packed 32-bit words; cell text is not stored
 * but asked for through ListBoxCellText and handed back through ListBoxCellCommit. Rows count from
 * 1, and 0 stands for no row. A drag between two lists ends in the shared table FieldAssign.
 */
#include "ui/list_box.h"

#include <algorithm>
#include <cmath>

#include "core/current_context.h"
#include "core/data_buffer.h"
#include "core/number_text.h"
#include "core/overlay_menu_items.h"
#include "core/status.h"
#include "core/system_helpers.h"
#include "core/text_measure.h"
#include "core/window_parts.h"
#include "platform/dialog.h"
#include "platform/sys.h"
#include "platform/text.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/text_lines.h"
#include "ui/dialog_toolkit.h"
#include "ui/icons.h"
#include "ui/widget_drawing.h"

ListBoxCellTextHook ListBoxCellText;
ListBoxCellCommitHook ListBoxCellCommit;
// Indexed by the row of the list dropped on; the value is the row that was dragged there, 0 for
// none. One table serves all lists.
int32_t FieldAssign[kFieldAssignSize];
// Shared by all lists, while the characters typed so far are kept in each list.
uint32_t LastTypeTick = 0;

namespace {

constexpr int32_t kFontHelveticaNeue = 4684;
constexpr uint32_t kTypeAheadPause = 46; // ticks
// Toggled in the flags of ListBoxDraw after each row shown, so that the tint alternates.
constexpr uint32_t kStripePhase = 0x10000;

// These codes all lie below 32, the lowest character ListBoxTypeAhead accepts, so a control key is
// never taken for typed text.
constexpr uint32_t KeyEnter = 3, KeyTab = 9, KeyBacktab = 25, KeyReturn = 13, KeyEscape = 27;
constexpr uint32_t KeyUp = 30, KeyDown = 31, KeyHome = 1, KeyEnd = 4, KeyPageUp = 11, KeyPageDown = 12;
constexpr int kCommitLimit = 250; // bytes of the commit buffer, the length byte included

// The lists whose views exist, to find the list of a view under the pointer.
std::vector<ListBox*>& LiveLists() {
    static std::vector<ListBox*> lists;
    return lists;
}

// A list keeps only the view of its drop target, not the list itself. Looking it up here means
// that a disposed list is simply not found, because ListBoxDispose takes it out of the live lists.
// A null view finds nothing.
ListBox* ListOfView(const View* view) {
    for (ListBox* list : LiveLists())
        if (view && list->listView == view) return list;
    return nullptr;
}

// A list with this tag has its assignments in FieldAssign; the toggle column clears the entry
// there instead of flipping a mark in the row's word.
bool IsTargetList(const ListBox* list) {
    return list->tag == FourCC("LPro");
}

int32_t Assigned(int32_t row) {
    return row >= 0 && row < kFieldAssignSize ? FieldAssign[row] : 0;
}

// A column word has the width in its low 16 bits and the kind in its high 16 bits: 0x10010050 is
// kind 0x1001, 80 points wide. A column out of range gives 0, which is no width and a kind that
// draws nothing and answers no click.
uint32_t ColumnWord(const ListBox* list, int32_t column) {
    return list->columns && column >= 0 && column < list->columnCount ? uint32_t(WordListGet(list->columns, column * 4))
                                                                      : 0;
}

uint32_t ColumnKind(const ListBox* list, int32_t column) {
    return ColumnWord(list, column) >> 16;
}

GfxRect ToGfx(const FloatRect& r) {
    return GfxRect{r.x, r.y, r.w, r.h};
}

double ListWidth(const ListBox* list) {
    return list->listView ? ViewGetFrame(list->listView).w : 0;
}

// Row 0 asks for the column's title. False, also when no hook is set, means that there is nothing
// to draw or edit.
bool CellText(ListBox* list, int32_t row, int32_t column, std::string& text) {
    text.clear();
    return ListBoxCellText && ListBoxCellText(list, row, column, text);
}

// The flush is the share of the spare width left of the text: 0 left, 0.5 centred, 1 right.
void ListBoxDrawText(ListBox* list, const FloatRect& cell, int32_t row, int32_t column, float flush, bool white) {
    std::string text;
    if (!CellText(list, row, column, text)) return;
    FloatRect r{cell.x + 5, cell.y + 2, cell.w - 10, cell.h - 4};
    TextFont* font = FontCreateCTFont(kFontHelveticaNeue, 0, 13);
    if (!font) return;
    // The row's text colour: white on a selected row.
    TextColor rowTextColor = ColorCreateFromPacked(white ? 0x00FFFFFF : 0x00000000);
    // The baseline depends on the height inside the cell's margins: a row of 24 points leaves 20
    // and puts it 12 below the inner top, a row of 25 leaves 21 and puts it 16 below.
    TextDrawLine(r.x, r.y + (r.h > 20 ? 16 : 12), r.w, r.h, text, font, &rowTextColor, flush, TextTruncation::End);
    TextFontRelease(font);
}

void CheckBoxDraw(GfxContext* ctx, float x, float y, float h, bool marked) {
    // Rounding keeps the middle on a whole point, so with whole coordinates the box edges fall on
    // half points, where a 1-point line covers exactly one point. A row 24 high at 0 has its
    // middle at 12 and the box from 5.5 to 18.5.
    float left = x + 2.5f, middle = y + std::rint(h * 0.5f);
    GfxSaveGState(ctx);
    WidgetAddRoundRectPath(ctx, left, middle - 6.5f, 13, 13, 2);
    GfxSetGrayStrokeColor(ctx, 0.7, 1);
    GfxSetLineWidth(ctx, 1);
    GfxStrokePath(ctx);
    if (marked) {
        GfxSetGrayStrokeColor(ctx, 0.2, 1);
        GfxSetLineWidth(ctx, 2);
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, left + 3, middle - 1);
        GfxAddLineToPoint(ctx, left + 7, middle + 3);
        // The tick deliberately ends outside the box, one point past its right edge and 1.5 above
        // its top.
        GfxAddLineToPoint(ctx, left + 14, middle - 8);
        GfxStrokePath(ctx);
    }
    GfxRestoreGState(ctx);
}

// The badge shows the row's place among the marked rows, so marking or unmarking a row renumbers
// the ones below it.
void ListBoxDrawBadge(ListBox* list, GfxContext* ctx, const FloatRect& cell, int32_t row) {
    if (!ListBoxMarkRow(list, row, 1)) return;
    FloatRect r{cell.x + 4, cell.y + 4, cell.w - 8, cell.h - 8};
    DrawCountPill(ctx, r);
    ShortString number = ShortStringFrom("##");
    FillNumberTemplate(number, ListBoxMarkOrdinal(list, row));
    TextFont* font = FontCreateCTFont(kFontHelveticaNeue, 1, 13);
    if (!font) return;
    TextColor white = ColorCreateFromPacked(0x00FFFFFF);
    TextDrawLineAt(r.x, r.y + 13, r.w, r.h, ShortStringToStd(number), font, &white, 0.5f);
    TextFontRelease(font);
}

// A light grey line under the row.
void ListBoxDrawRule(GfxContext* ctx, const FloatRect& rect) {
    GfxSaveGState(ctx);
    GfxSetGrayStrokeColor(ctx, 0.8, 1);
    GfxSetLineWidth(ctx, 1);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, rect.x, rect.y + rect.h + 0.5);
    GfxAddLineToPoint(ctx, rect.x + rect.w, rect.y + rect.h + 0.5);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

// The first state that applies wins: dragged, current, striped, ruled. `white` goes back to the
// caller because the text must contrast with the two dark fills; in the other cases it is left
// false.
void ListBoxPaintRow(ListBox* list, GfxContext* ctx, const FloatRect& rect, int32_t row, uint32_t flags, bool& white) {
    white = false;
    if (row == list->dragRow) {
        ListRowFillDragged(ctx, rect);
        white = true;
    } else if (row == list->currentRow) {
        ListRowFillSelection(ctx, rect, 1);
        white = true;
    } else if (list->flags & ListStripes) {
        if (flags & kStripePhase) {
            GfxSetFillColor(ctx, GfxColor{0.95, 0.96, 0.98, 1});
            GfxFillRect(ctx, ToGfx(rect));
        }
    } else if (list->flags & ListRules) {
        ListBoxDrawRule(ctx, rect);
    }
}

// The cell being edited shows the focus ring round the edit field instead of its text.
void ListBoxEditFocus(GfxContext* ctx, const FloatRect& cell) {
    WidgetDrawFocusRing(ctx, cell.x + 4, cell.y + 5, cell.w - 8, cell.h - 8, 2);
}

void ListBoxDrawCheck(ListBox* list, GfxContext* ctx, float x, const FloatRect& rect, int32_t row) {
    CheckBoxDraw(ctx, x + 4, rect.y, rect.h, ListBoxMarkRow(list, row, 1) != 0);
}

// The context must already be the current one: the text calls are not given it. The flipped text
// matrix is set for the whole row and put back to identity at the end, so nothing may return from
// the middle of the loop.
void ListBoxDrawRow(ListBox* list, GfxContext* ctx, const FloatRect& rect, int32_t row, bool white) {
    TextSetMatrixFlipped(ctx);
    float x = rect.x;
    for (int32_t c = 0; c < list->columnCount; ++c) {
        uint32_t word = ColumnWord(list, c);
        float w = float(word & 0xFFFF);
        uint32_t kind = word >> 16;
        FloatRect cell{x, rect.y, w, rect.h};
        // The low five bits of the kind choose what is drawn; the higher bits carry the flush and
        // the column's behaviour, and must be masked off here.
        switch (kind & 31) {
        case 1:
            // The top four bits of the kind hold the flush in halves: kind 0x1001 gives 1 * 0.5,
            // centred, and 0x2001 gives 1, right.
            ListBoxDrawText(list, cell, row, c, float(kind >> 12) * 0.5f, white);
            break;
        case 8:
            if (row == list->editRow && list->editField && ViewIsVisible(list->editField))
                ListBoxEditFocus(ctx, cell);
            else
                ListBoxDrawText(list, cell, row, c, 0, white);
            break;
        case 16:
            ListBoxDrawCheck(list, ctx, x, rect, row);
            break;
        case 17:
            ListBoxDrawBadge(list, ctx, cell, row);
            break;
        case 18:
            DrawGripLines(ctx, cell);
            break;
        case 19:
            if (Assigned(row) != 0) DrawRemoveMark(ctx, cell, 1);
            break;
        case 20:
            IconDrawPrevious(ctx, cell, 1);
            break;
        default:
            break;
        }
        x += w;
    }
    TextSetMatrixIdentity(ctx);
}

// Scrolls by the least amount that shows the strip from y to y + h, and not at all when it is in
// view. With 100 to 300 visible, a row at 290 of height 20 scrolls to 290 + 20 - 200 = 110.
void ScrollVisible(ListBox* list, double y, double h) {
    if (!list->scrollView) return;
    GfxRect visible = ScrollViewGetVisibleRect(list->scrollView);
    // A dialog scrolls its current row into view before its window is first laid out, while the scroller reports
    // a visible height of a point at most: the frame inside its border gives the height it will have.
    if (visible.h <= 1) visible.h = std::max(0.0, ViewGetFrame(list->scrollView).h - 2);
    if (y < visible.y)
        ScrollViewScrollTo(list->scrollView, GfxPoint{visible.x, y});
    else if (y + h > visible.y + visible.h)
        ScrollViewScrollTo(list->scrollView, GfxPoint{visible.x, y + h - visible.h});
}

void Redraw(ListBox* list) {
    if (list->listView) ViewInvalidate(list->listView);
}

// The code becomes the dialog's result: a row number for a choice, 0 for Escape. Without a view or
// window nothing happens.
void EndDialog(ListBox* list, int code) {
    Win* window = list->listView ? ViewGetWindow(list->listView) : nullptr;
    if (window) DialogEnd(window, code);
}

// A word list holding n zero words.
WordList* ZeroWords(int32_t n) {
    WordList* list = WordListCreate(n);
    if (list) DataSetLength(list, size_t(n) * 4);
    return list;
}

// The column whose span strictly contains x (columns laid from 0); -1 for none.
int32_t ColumnAt(const ListBox* list, double x) {
    double left = 0;
    for (int32_t c = 0; c < list->columnCount; ++c) {
        double w = ListBoxGetColumnWidth(list, c);
        if (x > left && x < left + w) return c;
        left += w;
    }
    return -1;
}

// The cell of the first editable column on the row, one point down; false when there is none.
bool ListBoxEditRect(const ListBox* list, int32_t row, GfxRect& rect) {
    double left = 0;
    for (int32_t c = 0; c < list->columnCount; ++c) {
        double w = ListBoxGetColumnWidth(list, c);
        if ((ColumnKind(list, c) & 31) == 8) {
            rect = GfxRect{left, double(row - 1) * list->rowHeight + 1, w, double(list->rowHeight)};
            return true;
        }
        left += w;
    }
    return false;
}

int32_t EditColumn(const ListBox* list) {
    for (int32_t c = 0; c < list->columnCount; ++c)
        if ((ColumnKind(list, c) & 31) == 8) return c;
    return -1;
}

// Tells the mouse-down handler to leave a click to the edit field. Without this test a click into
// the text being edited would end the edit.
bool ListBoxInEditCell(const ListBox* list, GfxPoint point) {
    GfxRect cell;
    if (list->editRow < 1 || !ListBoxEditRect(list, list->editRow, cell)) return false;
    return point.x >= cell.x && point.x < cell.x + cell.w && point.y >= cell.y && point.y < cell.y + cell.h;
}

void ListBoxToggleMark(ListBox* list, int32_t row) {
    if (IsTargetList(list)) {
        if (row >= 0 && row < kFieldAssignSize) FieldAssign[row] = 0;
    } else {
        ListBoxMarkRow(list, row, 3);
    }
    Redraw(list);
}

// The column under the point decides by its first matching bit: tick, drag or edit.
void ListBoxCellClick(ListBox* list, GfxPoint point, int32_t row) {
    // A click exactly on a border between columns belongs to neither: with widths 30 and 100, x =
    // 30 gives -1 and is ignored, x = 31 gives column 1.
    int32_t column = ColumnAt(list, point.x);
    if (column < 0) return;
    uint32_t kind = ColumnKind(list, column);
    if (kind & kListColumnToggles)
        ListBoxToggleMark(list, row);
    else if (kind & kListColumnDrags) {
        // A list with ListDrop reorders its own rows, and the drag goes on through the view's
        // mouse handlers. Other lists drag towards another list, which ListBoxTrackDrag can follow
        // in a loop of its own.
        if (list->flags & ListDrop)
            ListBoxBeginDrag(list, point, row);
        else
            ListBoxTrackDrag(list, point, row);
    } else if (kind & kListColumnEdits)
        ListBoxBeginEdit(list, row);
}

// The dragged row's word moves to the place of `to`; the rows between shift by one.
void MoveRow(ListBox* list, int32_t from, int32_t to) {
    // A drop outside the rows arrives as 0 and leaves the order as it was.
    if (to < 1 || from < 1 || to == from) return;
    // The moved word is saved first, because the shift overwrites its place. With words 0, 1, 2,
    // 3, moving row 1 to row 3 gives 1, 2, 0, 3.
    int32_t word = ListBoxGetRow(list, from);
    if (from < to)
        for (int32_t r = from; r < to; ++r)
            ListBoxSetRow(list, r, ListBoxGetRow(list, r + 1));
    else
        for (int32_t r = from; r > to; --r)
            ListBoxSetRow(list, r, ListBoxGetRow(list, r - 1));
    ListBoxSetRow(list, to, word);
}

// Points between the list view (scrolled) and the dialog's content view.
GfxPoint ToContent(const ListBox* list, GfxPoint point) {
    // The scroll position is taken off and the scroll view's origin added: with the view at (20,
    // 50) and scrolled down by 100, the list point (10, 130) becomes (30, 80). The list must have
    // its scroll view; FromContent is the exact inverse.
    GfxRect frame = ViewGetFrame(list->scrollView);
    GfxRect visible = ScrollViewGetVisibleRect(list->scrollView);
    return GfxPoint{frame.x + point.x - visible.x, frame.y + point.y - visible.y};
}

GfxPoint FromContent(const ListBox* list, GfxPoint point) {
    GfxRect frame = ViewGetFrame(list->scrollView);
    GfxRect visible = ScrollViewGetVisibleRect(list->scrollView);
    return GfxPoint{point.x - frame.x + visible.x, point.y - frame.y + visible.y};
}

bool InsideScrollView(const ListBox* list, GfxPoint contentPoint) {
    if (!list->scrollView) return false;
    GfxRect frame = ViewGetFrame(list->scrollView);
    return contentPoint.x >= frame.x && contentPoint.x < frame.x + frame.w && contentPoint.y >= frame.y &&
           contentPoint.y < frame.y + frame.h;
}

// The row of the list under a point of the window's content, 0 outside its rows (also outside its visible part).
int32_t RowUnder(const ListBox* list, GfxPoint contentPoint) {
    // The test against the visible part must come first. Converted on its own, a point above or
    // below the scroll view could hit a row that is scrolled out of sight.
    if (!list->listView || !InsideScrollView(list, contentPoint)) return 0;
    return ListBoxRowAt(list, FromContent(list, contentPoint));
}

// The list whose scroll view lies under a point of the window's content.
ListBox* ListBoxAt(const Win* window, GfxPoint contentPoint) {
    for (ListBox* list : LiveLists())
        if (list->listView && ViewGetWindow(list->listView) == window && InsideScrollView(list, contentPoint))
            return list;
    return nullptr;
}

// A set dragWindow is what tells the mouse handlers that a drag is going on, so it is cleared
// together with the window. Calling this again does nothing.
void CloseDragWindow(ListBox* list) {
    if (list->dragWindow) OverlayClose(list->dragWindow);
    list->dragWindow = nullptr;
}

} // namespace

// The caller owns the list and gives it back with ListBoxDispose. The row height is fixed from
// here on as the unit of all vertical positions.
ListBox* ListBoxCreate(uint32_t tag, uint32_t flags, int32_t rowHeight) {
    auto* list = new ListBox{};
    list->tag = tag;
    list->flags = flags;
    list->rowHeight = rowHeight;
    return list;
}

// The list leaves the live lists before it is deleted, so no later lookup by view or point can
// return it. The view handlers hold the bare pointer, so none of them may run after this.
void ListBoxDispose(ListBox* list) {
    if (!list) return;
    auto& live = LiveLists();
    live.erase(std::remove(live.begin(), live.end(), list), live.end());
    if (list->dragWindow) OverlayClose(list->dragWindow);
    list->columns = ReleaseRef(list->columns);
    list->rows = ReleaseRef(list->rows);
    delete list;
}

// All widths and kinds start again at 0, so ListBoxSetColumn must follow for each column. A
// negative count is taken as 0, and if no word list can be made the count stays 0, which keeps the
// column loops empty.
void ListBoxSetColumnCount(ListBox* list, int32_t n) {
    list->columns = ReleaseRef(list->columns);
    list->columns = ZeroWords(std::max(n, 0));
    list->columnCount = list->columns ? std::max(n, 0) : 0;
}

// The width must lie in 0 to 0xFFFF: it is added to the shifted kind, so a larger or negative one
// would change the kind. A column out of range is ignored.
void ListBoxSetColumn(ListBox* list, int32_t column, int32_t width, uint32_t kind) {
    if (list->columns && column >= 0 && column < list->columnCount)
        WordListPut(list->columns, column * 4, int32_t((kind << 16) + uint32_t(width)));
}

int32_t ListBoxGetColumnWidth(const ListBox* list, int32_t column) {
    return int32_t(ColumnWord(list, column) & 0xFFFF);
}

// Drops every row word, marks and hidden states included. One more word than rows is kept because
// row r sits at byte r * 4 and word 0 is not used.
void ListBoxSetRowCount(ListBox* list, int32_t n) {
    list->rows = ReleaseRef(list->rows);
    list->rows = ZeroWords(std::max(n, 0) + 1);
    list->rowCount = list->rows ? std::max(n, 0) : 0;
    // A selection past the new end is dropped; one that still fits is kept, though its row now has
    // an empty word.
    if (list->currentRow > list->rowCount) list->currentRow = 0;
}

void ListBoxSetRow(ListBox* list, int32_t row, int32_t word) {
    if (list->rows && row >= 1 && row <= list->rowCount) WordListPut(list->rows, row * 4, word);
}

int32_t ListBoxGetRow(const ListBox* list, int32_t row) {
    return list->rows && row >= 1 && row <= list->rowCount ? WordListGet(list->rows, row * 4) : 0;
}

// Gives each row its 0-based index, overwriting marks. The words travel with their rows in a drag,
// so the new order can be read from them afterwards.
void ListBoxNumberRows(ListBox* list) {
    for (int32_t r = 1; r <= list->rowCount; ++r)
        ListBoxSetRow(list, r, r - 1);
}

int32_t ListBoxShowRow(ListBox* list, int32_t row) {
    return list->rows && row >= 1 && row <= list->rowCount ? WordListMakePositive(list->rows, row * 4) : 0;
}

// Operation 1 reads the mark, 2 sets, 3 flips and 4 clears it; the other bits of the word are
// kept. The result is the mark as worked out, not proof that it was stored: a row out of range is
// never written.
int32_t ListBoxMarkRow(ListBox* list, int32_t row, int operation) {
    int32_t word = ListBoxGetRow(list, row);
    switch (operation) {
    case 1:
        return word & kListRowMark;
    case 2:
        word |= kListRowMark;
        break;
    case 3:
        word ^= kListRowMark;
        break;
    case 4:
        word &= ~kListRowMark;
        break;
    default:
        return 0;
    }
    ListBoxSetRow(list, row, word);
    return word & kListRowMark;
}

// Counts the marks from row 1 to this row, itself included: with rows 2 and 5 marked, row 5 gives
// 2. For an unmarked row it is the number of marks above it.
int32_t ListBoxMarkOrdinal(const ListBox* list, int32_t row) {
    int32_t n = 0;
    for (int32_t r = 1; r <= row && r <= list->rowCount; ++r)
        n += (ListBoxGetRow(list, r) & kListRowMark) != 0;
    return n;
}

static void ListBoxOnDraw(ListBox* list, GfxContext* ctx, const GfxRect& dirty) {
    ListBoxDraw(list, ctx, dirty);
}

// The row count must be set before, as it gives the document its height; ListBoxSetHeight corrects
// that later. The handlers keep the list pointer, so the list must live as long as these views.
// Null is returned, and the list is not registered as live, when no scroll view can be made.
View* ListBoxBuildViews(View* container, GfxRect frame, ListBox* list) {
    if (!container || !list) return nullptr;
    ViewHandlers handlers;
    handlers.draw = [list](GfxContext* ctx, const GfxRect& dirty) { ListBoxOnDraw(list, ctx, dirty); };
    handlers.mouseDown = [list](const WinMouseEvent& e) {
        ListBoxOnMouseDown(list, e.where, e.clickCount);
        return true;
    };
    // Only a list with ListDrag follows the mouse after the press; without these two handlers a
    // drag begun with ListBoxBeginDrag would not move or drop.
    if (list->flags & ListDrag) {
        handlers.mouseDragged = [list](const WinMouseEvent& e) {
            ListBoxOnMouseDragged(list, e.where);
            return true;
        };
        handlers.mouseUp = [list](const WinMouseEvent& e) {
            ListBoxOnMouseUp(list, e.where);
            return true;
        };
    }
    // The title row takes the top of the frame, one row high, and follows the width; the rows scroll below it.
    bool titled = (list->flags & kListTitles) && list->rowHeight > 0 && frame.h > list->rowHeight;
    GfxRect scrollFrame = frame;
    if (titled) {
        scrollFrame.y += list->rowHeight;
        scrollFrame.h -= list->rowHeight;
    }
    list->scrollView = ScrollViewCreate(container, scrollFrame, false, handlers);
    if (!list->scrollView) return nullptr;
    LiveLists().push_back(list);
    ViewSetAutoresizing(list->scrollView, 18);
    if (titled) {
        ViewHandlers title;
        title.draw = [list](GfxContext* ctx, const GfxRect&) {
            if (!list->titleView || !list->listView) return;
            // The cells start where the rows start inside the scroll view's border.
            double x = ViewConvertPoint(list->listView, GfxPoint{0, 0}, nullptr).x -
                       ViewConvertPoint(list->titleView, GfxPoint{0, 0}, nullptr).x;
            ListBoxDrawTitles(list, ctx, x, ViewGetFrame(list->titleView).w);
        };
        list->titleView = ViewCreate(container, GfxRect{frame.x, frame.y, frame.w, double(list->rowHeight)}, title);
        if (list->titleView) ViewSetAutoresizing(list->titleView, 2);
    }
    list->listView = ScrollViewGetDocument(list->scrollView);
    ViewSetTag(list->listView, int64_t(list->tag));
    // The vertical scroll bar always takes its width beside the rows: the rows get what is left of the frame.
    ScrollViewSetDocumentSize(list->scrollView,
                              GfxSize{scrollFrame.w - 2 - kScrollBarWidth, double(list->rowCount) * list->rowHeight});
    ScrollViewScrollTo(list->scrollView, GfxPoint{0, 0});
    return list->listView;
}

// Shares the width left over, or lacking, equally among the flexible columns. Their present widths
// are part of the sum, so it can run after every resize without adding up errors.
void ListBoxFitColumns(ListBox* list) {
    if (!list->listView) return;
    // The rows follow the width of the scroll view, which follows the window.
    GfxRect frame = ViewGetFrame(list->scrollView);
    // This must come before ListWidth is read below, which takes the width of the document just
    // set.
    ScrollViewSetDocumentSize(list->scrollView, GfxSize{frame.w - 2 - kScrollBarWidth, ViewGetFrame(list->listView).h});
    double sum = 0;
    int32_t flexible = 0;
    for (int32_t c = 0; c < list->columnCount; ++c) {
        sum += ColumnWord(list, c) & 0xFFFF;
        flexible += (ColumnKind(list, c) & kListColumnFlexible) != 0;
    }
    if (list->titleView) ViewInvalidate(list->titleView);
    if (flexible == 0) return;
    // With 400 points and widths 100, 80 and 70, the last two flexible, the share is (400 - 250) /
    // 2 = 75 and they become 155 and 145. Narrowed to 380 it is -10 each. The cut-off fraction
    // leaves less than one point per flexible column unused.
    int32_t share = int32_t(std::trunc((ListWidth(list) - sum) / flexible));
    for (int32_t c = 0; c < list->columnCount; ++c) {
        uint32_t kind = ColumnKind(list, c);
        if (kind & kListColumnFlexible)
            ListBoxSetColumn(list, c, std::max(0, ListBoxGetColumnWidth(list, c) + share), kind);
    }
}

// For a list with hidden rows the caller passes the number shown, so that the scroll range ends
// with the last of them.
void ListBoxSetHeight(ListBox* list, int32_t rows) {
    if (list->scrollView)
        ScrollViewSetDocumentSize(list->scrollView, GfxSize{ListWidth(list), double(rows) * list->rowHeight});
}

void ListBoxSetWindowLimits(Win* window, ListBox* list, double minimumWidth, double maximumWidth) {
    if (!window || !list->scrollView) return;
    GfxRect content = ViewGetFrame(WinGetContentView(window));
    // Everything in the window that is not rows, plus 2 for the scroll view's border. With content
    // 300, scroll view 200 and rows of 20, extra is 102 and the least height, four rows, 182; 30
    // rows allow up to 702.
    double extra = content.h - ViewGetFrame(list->scrollView).h + 2;
    double minimumHeight = 4.0 * list->rowHeight + extra;
    // The window may grow until every row shows. It keeps the size its dialog gave it also when fewer rows fill
    // less: cutting it down to its rows would leave a dialog of a few rows a sliver, and the rows a search field
    // hides or shows later would not fit the window either way.
    double maximumHeight = std::max({double(list->rowCount) * list->rowHeight + extra, minimumHeight, content.h});
    DialogSetSizeLimits(window, minimumWidth, maximumWidth, minimumHeight, maximumHeight);
}

void ListBoxDraw(ListBox* list, GfxContext* ctx, const GfxRect& dirty) {
    if (!ctx) return;
    CurrentContextScope scope(ctx);
    GfxSaveGState(ctx);
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxFillRect(ctx, GfxRect{0, 0, ListWidth(list), double(list->rowCount) * list->rowHeight});
    FloatRect rect{0, 0, float(ListWidth(list)), float(list->rowHeight)};
    uint32_t flags = 1;
    for (int32_t r = 1; r <= list->rowCount && rect.y <= dirty.y + dirty.h; ++r) {
        // A negative word hides its row. It is skipped before the stripe and the position move on,
        // so the rows shown stay close together and their stripes keep alternating.
        if (ListBoxGetRow(list, r) < 0) continue;
        // Rows above the dirty part are not painted but must still be stepped over, as each
        // position comes from the rows before it.
        if (rect.y + rect.h >= dirty.y) {
            bool white = false;
            ListBoxPaintRow(list, ctx, rect, r, flags, white);
            ListBoxDrawRow(list, ctx, rect, r, white);
        }
        flags ^= kStripePhase;
        rect.y += float(list->rowHeight);
    }
    GfxRestoreGState(ctx);
}

void ListBoxDrawTitles(ListBox* list, GfxContext* ctx, double x, double width) {
    if (!ctx || list->rowHeight <= 0) return;
    CurrentContextScope scope(ctx);
    GfxSaveGState(ctx);
    double h = list->rowHeight;
    GfxSetFillColor(ctx, GfxColor{0.94, 0.94, 0.95, 1});
    GfxFillRect(ctx, GfxRect{0, 0, width, h});
    // A frame on three sides that the scroll view's border continues below, and a rule under the titles.
    GfxSetLineWidth(ctx, 1);
    GfxSetGrayStrokeColor(ctx, 0.72, 1);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, 0.5, h);
    GfxAddLineToPoint(ctx, 0.5, 0.5);
    GfxAddLineToPoint(ctx, width - 0.5, 0.5);
    GfxAddLineToPoint(ctx, width - 0.5, h);
    GfxMoveToPoint(ctx, 0, h - 0.5);
    GfxAddLineToPoint(ctx, width, h - 0.5);
    GfxStrokePath(ctx);
    TextFont* font = FontCreateCTFont(kFontHelveticaNeue, 1, 12);
    TextColor color = ColorCreateFromPacked(0x00333333);
    TextSetMatrixFlipped(ctx);
    double left = x;
    for (int32_t c = 0; c < list->columnCount; ++c) {
        // Titles use the widths of the row columns and begin at x, so they stay above their cells
        // after every fit.
        double w = ListBoxGetColumnWidth(list, c);
        std::string text;
        if (font && CellText(list, 0, c, text) && !text.empty()) {
            uint32_t kind = ColumnKind(list, c);
            float flush = (kind & 31) == 1 ? float(kind >> 12) * 0.5f : 0;
            FloatRect r{float(left + 5), 2, float(w - 10), float(h - 4)};
            TextDrawLine(r.x, r.y + (r.h > 20 ? 16 : 12), r.w, r.h, text, font, &color, flush, TextTruncation::End);
        }
        left += w;
        // A short divider between two columns.
        if (c + 1 < list->columnCount && left < width - 1) {
            GfxSetGrayStrokeColor(ctx, 0.8, 1);
            GfxBeginPath(ctx);
            GfxMoveToPoint(ctx, std::floor(left) + 0.5, 4);
            GfxAddLineToPoint(ctx, std::floor(left) + 0.5, h - 4);
            GfxStrokePath(ctx);
        }
    }
    TextSetMatrixIdentity(ctx);
    if (font) TextFontRelease(font);
    GfxRestoreGState(ctx);
}

// Gives the line on screen, counted without regard to hidden rows: with rows of 20, y = 45 gives
// 45 / 20 + 1 = 3.25, so 3. In a filtered list the result must go through ListBoxVisibleRow to
// become a row.
int32_t ListBoxRowAt(const ListBox* list, GfxPoint point) {
    if (point.y < 0 || point.x < 0 || list->rowHeight <= 0) return 0;
    int32_t row = int32_t(std::trunc(point.y / list->rowHeight + 1));
    return row <= list->rowCount ? row : 0;
}

int32_t ListBoxVisibleRow(const ListBox* list, int32_t line) {
    if (line <= 0) return 0;
    int32_t seen = 0;
    for (int32_t r = 1; r <= list->rowCount; ++r)
        if (ListBoxGetRow(list, r) > 0 && ++seen == line) return r;
    return list->rowCount;
}

void ListBoxOnMouseDown(ListBox* list, GfxPoint point, int clickCount) {
    if (ListBoxInEditCell(list, point)) return; // the edit field takes the click
    // Ended before anything else, so the text is committed to its own row before the click
    // selects, drags or opens another edit.
    ListBoxEndEdit(list);
    int32_t row = ListBoxRowAt(list, point);
    if (list->flags & ListFilter) row = ListBoxVisibleRow(list, row);
    if (row > 0) {
        if (list->flags & ListSelect) {
            ListBoxSelectRow(list, row);
            if (clickCount >= 2) {
                // A double click ends the dialog with the row as its result; since rows start at 1
                // it cannot be mistaken for the 0 of Escape.
                EndDialog(list, row);
                return;
            }
        } else {
            ListBoxCellClick(list, point, row);
        }
    }
    if ((list->flags & ListFilter) && list->listView)
        ListBoxEnableOK(WinGetContentView(ViewGetWindow(list->listView)), list, 1);
}

// A filtered list is only redrawn. ListBoxScrollToRow works out the position from the row number,
// which is wrong as soon as a row above is hidden.
void ListBoxSelectRow(ListBox* list, int32_t row) {
    if (row == list->currentRow) return;
    list->currentRow = row;
    if (list->flags & ListFilter)
        Redraw(list);
    else
        ListBoxScrollToRow(list, row);
}

void ListBoxScrollToRow(ListBox* list, int32_t row) {
    if (row >= 1) ScrollVisible(list, double(row - 1) * list->rowHeight, list->rowHeight);
    Redraw(list);
}

// Collects typed characters into a number and selects the first row whose first column is at least
// that number, else the last row; this expects rising numbers. With rows 10, 15 and 20, typing 1
// selects 10, and 2 soon after makes it 12 and selects 15. A result of 0 means that the character
// was not used.
uint32_t ListBoxTypeAhead(ListBox* list, uint32_t character, uint32_t now) {
    character &= 0xFF;
    if (character < 32 || !(list->flags & ListSelect)) return 0;
    // The unsigned difference stays right when the tick counter wraps past its maximum.
    if (now - LastTypeTick >= kTypeAheadPause) list->typeAhead.length = 0;
    if (list->typeAhead.length < 15) list->typeAhead.text[list->typeAhead.length++] = char(character);
    int32_t value = PStringToInt(list->typeAhead);
    int32_t r = 1;
    for (; r <= list->rowCount; ++r) {
        std::string text;
        if (!CellText(list, r, 0, text)) continue;
        if (PStringToInt(ShortStringFrom(text)) >= value) break;
    }
    if (r > list->rowCount) r = list->rowCount;
    list->currentRow = r;
    ListBoxScrollToRow(list, r);
    LastTypeTick = now;
    return character;
}

static void ListBoxMarkAll(ListBox* list) {
    for (int32_t r = 1; r <= list->rowCount; ++r)
        ListBoxMarkRow(list, r, 2);
    Redraw(list);
}

static void ListBoxUnmarkAll(ListBox* list) {
    for (int32_t r = 1; r <= list->rowCount; ++r)
        ListBoxMarkRow(list, r, 4);
    Redraw(list);
}

// Command keys: the edit field's select all, copy, paste and cut; else Command-A marks and Command-Shift-A unmarks
// every row of a list that marks its rows.
static uint32_t ListBoxCommandKey(ListBox* list, uint32_t c, uint32_t modifiers) {
    if (list->editField) {
        static constexpr struct {
            char letter;
            EditAction action;
        } kEdits[] = {
            {'a', EditAction::SelectAll}, {'c', EditAction::Copy}, {'v', EditAction::Paste}, {'x', EditAction::Cut}};
        for (const auto& e : kEdits)
            if (c == uint32_t(e.letter) || c == uint32_t(e.letter - 32)) {
                TextViewPerform(list->editField, e.action);
                return c;
            }
        return 0;
    }
    if (!(list->flags & ListMarkAll) || (c != 'a' && c != 'A')) return 0;
    // A capital A counts as shifted, whether or not the modifier is reported.
    if (c == 'A' || (modifiers & WinModShift))
        ListBoxUnmarkAll(list);
    else
        ListBoxMarkAll(list);
    return c;
}

// Enter ends an open edit in a list with edit fields, else the dialog with the current row (or 1).
static void ListBoxEnterKey(ListBox* list) {
    if (list->flags & ListEdit)
        ListBoxEndEdit(list);
    else
        EndDialog(list, (list->flags & ListSelect) ? list->currentRow : 1);
}

static uint32_t ListBoxKey(ListBox* list, uint32_t c) {
    bool select = list->flags & ListSelect;
    GfxRect visible = list->scrollView ? ScrollViewGetVisibleRect(list->scrollView) : GfxRect{};
    // The rows of one page less one: a visible height of 240 with rows of 24 gives 9. Page Down
    // then scrolls on by 240, Page Up back by 216. A list with a selection ignores both keys but
    // still consumes them.
    double h = list->rowHeight, n = std::rint((visible.h - h) / h);
    switch (c) {
    case KeyEnter:
        ListBoxEnterKey(list);
        return c;
    case KeyTab:
    case KeyBacktab:
        return c;
    case KeyReturn:
        // With no row selected the result is 0, the same as for Escape.
        EndDialog(list, list->currentRow);
        return c;
    case KeyEscape:
        EndDialog(list, 0);
        return c;
    case KeyUp:
        if (!select)
            ScrollVisible(list, visible.y - h, h);
        else if (list->currentRow >= 2)
            ListBoxSelectRow(list, list->currentRow - 1);
        return c;
    case KeyDown:
        if (!select)
            ScrollVisible(list, visible.y + visible.h, h);
        else if (list->currentRow < list->rowCount)
            ListBoxSelectRow(list, list->currentRow + 1);
        return c;
    case KeyHome:
        if (select) list->currentRow = 1;
        ListBoxScrollToRow(list, 1);
        return c;
    case KeyEnd:
        if (select) list->currentRow = list->rowCount;
        ListBoxScrollToRow(list, list->rowCount);
        return c;
    case KeyPageUp:
        if (!select) ScrollVisible(list, visible.y - n * h, h);
        return c;
    case KeyPageDown:
        if (!select) ScrollVisible(list, visible.y + visible.h + n * h, h);
        return c;
    default:
        if (list->editRow >= 1) return 0; // the character goes to the edit field
        return ListBoxTypeAhead(list, c, SysTicks());
    }
}

uint32_t ListBoxOnKeyDown(ListBox* list, const WinKeyEvent& key) {
    if (key.modifiers & WinModCommand) return ListBoxCommandKey(list, key.character, key.modifiers);
    return ListBoxKey(list, key.character);
}

// The button is enabled only when a row is selected and its word is above 0, so a selected row
// that the filter has since hidden disables it.
void ListBoxEnableOK(View* content, ListBox* list, int64_t tag) {
    View* ok = content ? ViewFindByTag(content, tag) : nullptr;
    if (ok) ViewSetEnabled(ok, list->currentRow > 0 && ListBoxGetRow(list, list->currentRow) > 0);
}

// The spare width is shared out again after every change of the window's size.
static void ListBoxOnResize(ListBox* list) {
    ListBoxFitColumns(list);
}

static void ListBoxOnMouseMoved(ListBox* list, GfxPoint contentPoint) {
    ListBoxSetCursor(list, contentPoint);
}

// Keys go to the list whatever part of the dialog is clicked; 0 from ListBoxOnKeyDown marks a key
// as not used. The content handlers return false, unlike those of the list view, since they only
// set the cursor and tidy up.
void ListBoxInstallHandlers(Win* dialog, ListBox* list) {
    if (!dialog || !list) return;
    WinHandlers handlers;
    handlers.keyDown = [list](const WinKeyEvent& key) { return ListBoxOnKeyDown(list, key) != 0; };
    handlers.resized = [list](double, double) { ListBoxOnResize(list); };
    WinSetHandlers(dialog, handlers);
    ViewHandlers content;
    content.mouseMoved = [list](const WinMouseEvent& e) {
        ListBoxOnMouseMoved(list, e.where);
        return false;
    };
    content.mouseDown = [list](const WinMouseEvent&) {
        ListBoxOnBackgroundDown(list);
        return false;
    };
    content.mouseUp = [list](const WinMouseEvent&) {
        ListBoxOnBackgroundUp(list);
        return false;
    };
    ViewSetHandlers(WinGetContentView(dialog), content);
}

// One field serves all rows: it starts hidden and is moved over the cell when an edit begins. It
// is a child of the list view, so it scrolls with the rows, and that view must exist. A second
// call does nothing.
void ListBoxCreateEditField(ListBox* list) {
    if (!(list->flags & ListEdit) || !list->listView || list->editField) return;
    TextViewHandlers handlers;
    handlers.returnKey = [list] {
        ListBoxOnEditEnd(list, 0);
        return true;
    };
    handlers.tabKey = [list](bool backward) {
        ListBoxOnEditEnd(list, backward ? 0x12 : 0x11);
        return true;
    };
    handlers.focusLost = [list] { ListBoxEndEdit(list); };
    list->editField = TextViewCreate(list->listView, GfxRect{0, 0, 80, 15}, false, handlers);
    if (!list->editField) return;
    TextViewSetFont(list->editField, "Helvetica Neue", 13, false, false);
    TextViewSetAlignment(list->editField, 0);
    TextViewSetEditable(list->editField, false);
    ViewSetVisible(list->editField, false);
}

// Loads the field from the cell's text and shows it over the cell. An edit already open is not
// committed here, so ListBoxEndEdit must have run before. Returns the row, or 0 when the row, an
// editable column or its text is lacking.
int32_t ListBoxBeginEdit(ListBox* list, int32_t row) {
    if (!list->editField || row < 1 || row > list->rowCount) return 0;
    ListBoxScrollToRow(list, row);
    GfxRect cell;
    if (!ListBoxEditRect(list, row, cell)) return 0;
    std::string text;
    if (!CellText(list, row, EditColumn(list), text)) return 0;
    list->editRow = row;
    // For row 3 with rows of 24 the cell starts at 2 * 24 + 1 = 49, so the field lies at 54 and is
    // 14 high.
    ViewSetFrame(list->editField, GfxRect{cell.x, cell.y + 5, cell.w, cell.h - 10});
    TextViewSetText(list->editField, text);
    ViewSetVisible(list->editField, true);
    TextViewSetEditable(list->editField, true);
    ViewSetFocus(list->editField);
    Redraw(list);
    return list->editRow;
}

void ListBoxEndEdit(ListBox* list) {
    if (!list->editField || list->editRow < 1) return;
    int32_t row = list->editRow;
    list->editRow = 0; // before the field is hidden: hiding it takes its focus, which ends the edit again
    std::string text = TextViewGetText(list->editField);
    // Text of 250 bytes or more is not committed, and the cell keeps its old value; 249 bytes and
    // the length byte just fill the buffer.
    if (text.size() < size_t(kCommitLimit) && ListBoxCellCommit) ListBoxCellCommit(list, row, 0, ShortStringFrom(text));
    TextViewSetEditable(list->editField, false);
    ViewSetVisible(list->editField, false);
    Redraw(list);
}

// Movement 0x11 goes on to the next row, 0x12 to the one before, and anything else just closes the
// edit. At the first or last row there is no wrap.
void ListBoxOnEditEnd(ListBox* list, int movement) {
    // Read before ListBoxEndEdit, which sets editRow to 0.
    int32_t row = list->editRow;
    ListBoxEndEdit(list);
    int32_t next = 0;
    if (movement == 0x12 && row >= 2)
        next = ListBoxBeginEdit(list, row - 1);
    else if (movement == 0x11 && row >= 1 && row < list->rowCount)
        next = ListBoxBeginEdit(list, row + 1);
    if (next > 0) TextViewSetSelection(list->editField, 0, int(TextViewGetText(list->editField).size()) * 2);
}

// The row's rectangle in the list view.
static GfxRect ListBoxRowRect(const ListBox* list, int32_t row) {
    return GfxRect{0, double(row - 1) * list->rowHeight, ViewGetFrame(list->listView).w, double(list->rowHeight)};
}

// The half-transparent window that shows the dragged row over the dialog (content coordinates).
static WinOverlay* ListBoxDragWindowCreate(Win* window, const GfxRect& frame) {
    return OverlayCreate(window, frame.x, frame.y, frame.w, frame.h, 0.8);
}

static void ListBoxDrawDragRow(ListBox* list, const GfxRect& rowRect, int32_t row) {
    if (GfxContext* ctx = OverlayBeginDraw(list->dragWindow)) {
        CurrentContextScope scope(ctx);
        // Drawn from the overlay's own origin and with dark text, because the selection fill is
        // not painted there.
        ListBoxDrawRow(list, ctx, FloatRect{0, 0, float(rowRect.w), float(rowRect.h)}, row, false);
        OverlayEndDraw(list->dragWindow, ctx);
    }
}

// The next mouse event of a drag, its point in the list view.
static WinTrackResult ListBoxNextDragEvent(ListBox* list, GfxPoint& where) {
    return WinTrackMouse(list->listView, &where, 0);
}

bool ListBoxBeginDrag(ListBox* list, GfxPoint point, int32_t row) {
    if (!list->listView || row < 1 || row > list->rowCount) return false;
    Win* window = ViewGetWindow(list->listView);
    GfxRect rowRect = ListBoxRowRect(list, row);
    // The offsets from the pointer to the row's corner keep the overlay where the row was grabbed:
    // a row at 40 pressed at 47 gives -7, which is added to each later pointer position.
    list->dragOffsetX = float(rowRect.x - point.x);
    list->dragOffsetY = float(rowRect.y - point.y);
    GfxPoint origin = ToContent(list, GfxPoint{rowRect.x, rowRect.y});
    // Reordering moves only up and down, so here the field holds the fixed left edge in content
    // coordinates instead of an offset.
    if (list->flags & ListDrop) list->dragOffsetX = float(origin.x);
    CloseDragWindow(list);
    list->dragWindow = ListBoxDragWindowCreate(window, GfxRect{origin.x, origin.y, rowRect.w, rowRect.h});
    if (!list->dragWindow) return false;
    list->dragRow = row;
    ListBoxDrawDragRow(list, rowRect, row);
    Redraw(list);
    return true;
}

void ListBoxOnMouseDragged(ListBox* list, GfxPoint point) {
    if (!list->dragWindow) return;
    GfxPoint p = ToContent(list, point);
    double x = p.x + list->dragOffsetX;
    if (list->flags & ListDrop) {
        int32_t row = ListBoxRowAt(list, point);
        // The selected row doubles as the drop place. Selecting it also scrolls it into view, so a
        // long list follows the drag.
        if (row > 0) ListBoxSelectRow(list, row);
        x = list->dragOffsetX;
    } else if (ListBox* drop = ListOfView(list->dropView); drop && (drop->flags & ListDrop)) {
        // The target's current row serves as a highlight during the drag and is 0 while the
        // pointer is off its rows.
        drop->currentRow = RowUnder(drop, p);
        Redraw(drop);
    }
    OverlayMoveTo(list->dragWindow, x, p.y + list->dragOffsetY);
}

void ListBoxOnMouseUp(ListBox* list, GfxPoint point) {
    if (!list->dragWindow) return;
    if (list->flags & ListDrop) {
        // The current row is read as the destination before the next line clears it.
        MoveRow(list, list->dragRow, list->currentRow);
        list->currentRow = 0;
    } else {
        ListBox* target = ListBoxAt(ViewGetWindow(list->listView), ToContent(list, point));
        if (target && (target->flags & ListDrop)) {
            if (target->currentRow >= 0 && target->currentRow < kFieldAssignSize)
                FieldAssign[target->currentRow] = list->dragRow;
            Redraw(target);
            target->currentRow = 0;
        }
    }
    Redraw(list);
    list->dragRow = 0;
    CloseDragWindow(list);
}

// Follows the drag in a loop until the button is released, when the drop target is a live list.
// dragRow must stay set until the assignment after the loop has used it.
void ListBoxTrackDrag(ListBox* list, GfxPoint point, int32_t row) {
    if (!ListBoxBeginDrag(list, point, row)) return;
    ListBox* drop = ListOfView(list->dropView);
    if (!drop) return; // the list view's mouse-up handler ends the drag
    GfxPoint where = point;
    for (;;) {
        WinTrackResult result = ListBoxNextDragEvent(list, where);
        GfxPoint p = ToContent(list, where);
        if (result == WinTrackMouseDragged && (drop->flags & ListDrop)) {
            drop->currentRow = RowUnder(drop, p);
            Redraw(drop);
        }
        if (result == WinTrackMouseDragged || result == WinTrackMouseUp)
            OverlayMoveTo(list->dragWindow, p.x + list->dragOffsetX, p.y + list->dragOffsetY);
        if (result == WinTrackMouseUp) break;
    }
    if (drop->currentRow >= 0 && drop->currentRow < kFieldAssignSize) FieldAssign[drop->currentRow] = list->dragRow;
    Redraw(drop);
    drop->currentRow = 0;
    Redraw(list);
    CloseDragWindow(list);
    list->dragRow = 0;
}

// A press outside the list view ends an edit, committing its text, and removes a drag window left
// open.
void ListBoxOnBackgroundDown(ListBox* list) {
    CloseDragWindow(list);
    ListBoxEndEdit(list);
}

void ListBoxOnBackgroundUp(ListBox* list) {
    CloseDragWindow(list);
}

int32_t ListBoxSetCursor(ListBox* list, GfxPoint contentPoint) {
    int32_t id = 0;
    if (InsideScrollView(list, contentPoint)) {
        // No scroll offset is added, so this holds for a list that does not scroll sideways.
        int32_t column = ColumnAt(list, contentPoint.x - ViewGetFrame(list->scrollView).x);
        uint32_t kind = column >= 0 ? ColumnKind(list, column) : 0;
        // Tested in the same order as in ListBoxCellClick, so the cursor matches what a click
        // would do. Outside the list, or over a column that does nothing, the id is 0.
        if (kind & kListColumnToggles)
            id = 10;
        else if (kind & kListColumnDrags)
            id = 9;
        else if (kind & kListColumnEdits)
            id = 4;
    }
    SetProgramCursor(id);
    return id;
}

ListBox* ListBoxOfView(const View* view) {
    return ListOfView(view);
}
