// Text fields over the platform's text views: creation styled from the pen, text and selection in UTF-16 units,
// typing under a length limit with the m2/m3 rule, fitting to the text, and the find and replace texts.
#include "ui/text_field.h"

#include "core/current_context.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/pen_state.h"
#include "core/pen_text_defaults.h"
#include "core/preferences_record.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "platform/locale.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/line_styles.h"
#include "render/text_drawing.h"
#include "render/text_lines.h"
#include "ui/widget_drawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

Win* EditorWindow = nullptr;
uint32_t SearchOptions = 0;

namespace {

// What the program keeps with a text field lives in its view's tag: the option word in bits 0 to 31, the font
// number in bits 32 to 47, the style attribute (face word) in bits 48 to 60 and the justification code in bits 61 to
// 63 (code << 29 of the high word).
constexpr int kOptionsShift = 0, kOptionsBits = 32;
constexpr int kFontShift = 32, kFontBits = 16;
constexpr int kStyleShift = 48, kStyleBits = 13;
constexpr int kJustShift = 61, kJustBits = 3;

// What a change in a text field asks for; installed by the shell.
TextFieldChangedHandler gTextChanged;

void SetBits(View* view, int shift, int bits, uint64_t value) {
    uint64_t mask = ((uint64_t(1) << bits) - 1) << shift;
    uint64_t tag = uint64_t(ViewGetTag(view));
    ViewSetTag(view, int64_t((tag & ~mask) | ((value << shift) & mask)));
}

uint64_t GetBits(const View* view, int shift, int bits) {
    return (uint64_t(ViewGetTag(view)) >> shift) & ((uint64_t(1) << bits) - 1);
}

void TextSetControls(View* view, uint32_t options) {
    SetBits(view, kOptionsShift, kOptionsBits, options);
}

int32_t FontNumberOf(const View* view) {
    return int16_t(uint16_t(GetBits(view, kFontShift, kFontBits)));
}

// The size attribute read back; 12 when there is none.
float CurrentSize(const View* view) {
    double size = 0;
    if (!TextViewGetFont(view, nullptr, &size, nullptr, nullptr, nullptr) || !(size > 0)) return 12;
    return float(size);
}

// Bold (1) and italic (2) of the font in use.
int32_t FontFaceOf(const View* view) {
    bool bold = false, italic = false;
    TextViewGetFont(view, nullptr, nullptr, &bold, &italic, nullptr);
    return (bold ? 1 : 0) | (italic ? 2 : 0);
}

// The height of the first line: the line height set, else the font's own.
float Line0Height(const View* view) {
    return float(TextViewGetLineHeight(view));
}

// The font of the number with bold and italic from the face, underlined by the style attribute's bit 4.
void ApplyFont(View* view, int32_t fontNumber, int32_t face, int32_t style, float size) {
    TextFont* font = FontCreateCTFont(fontNumber, face & 3, size);
    std::string family = font ? TextFontGetFamilyName(font) : std::string("Helvetica");
    TextFontRelease(font);
    TextViewSetFont(view, family, size, face & 1, face & 2, style & 4);
    SetBits(view, kFontShift, kFontBits, uint16_t(fontNumber));
    SetBits(view, kStyleShift, kStyleBits, uint16_t(style));
}

// A new size with the font, face and line height given.
void ApplySize(View* view, float size, float lineHeight) {
    std::string family;
    bool bold = false, italic = false, underline = false;
    if (!TextViewGetFont(view, &family, nullptr, &bold, &italic, &underline)) return;
    TextViewSetFont(view, family, size, bold, italic, underline);
    TextViewSetLineHeight(view, lineHeight);
}

std::u16string Utf16Of(const View* view) {
    std::u16string out;
    LocaleUTF8ToUTF16(TextViewGetText(view), out);
    return out;
}

std::string Utf8Of(std::u16string_view text) {
    std::string out;
    LocaleUTF16ToUTF8(text, out);
    return out;
}

// The platform's alignment codes: 0 left, 1 right, 2 centre.
int PlatformAlignment(int32_t just) {
    return just == 1 ? 2 : just == 2 ? 1 : 0;
}

// Typing into the field follows the superscript rule as TextFieldInsertUniChar does.
void InstallTypingRule(View* view) {
    TextViewSetTypingFilter(view, [view](int caret, const std::string& typed) {
        if (typed != "2" && typed != "3") return typed;
        char16_t c = TextSuperscriptDigit(Utf16Of(view), caret, char16_t(typed[0]), TextFieldGetOptions(view));
        return Utf8Of(std::u16string_view(&c, 1));
    });
}

// The line height the text is set in; none given keeps the font's own.
void TextSetLineMetrics(View* view, float lineHeight) {
    if (lineHeight > 0) TextViewSetLineHeight(view, lineHeight);
}

// The whole text in the pen's font, face and colour with the size and line height given.
void TextSetStyle(View* view, float size, float lineHeight) {
    ApplyFont(view, Pen.font, Pen.face, Pen.face, size > 0 ? size : 12);
    TextSetLineMetrics(view, lineHeight);
    TextFieldSetColor(view, Pen.textColor & 0xFFFFFF);
}

bool InsertUnits(View* view, std::u16string_view units, int32_t maxLength) {
    if (TextFieldLengthWithoutSelection(view) >= maxLength) {
        WinBeep();
        return false;
    }
    TextViewInsert(view, Utf8Of(units));
    TextFieldUpdateEditMenu(view);
    return true;
}

struct TextSlot {
    bool made = false;
    std::string text;
};
TextSlot gFind, gReplace, gListFind;

// Texts keep at most 255 UTF-16 units.
std::string Capped(const View* view) {
    if (view == nullptr) return {};
    std::u16string units = Utf16Of(view);
    if (units.size() > 255) units.resize(255);
    return Utf8Of(units);
}

const std::string kEmpty;

} // namespace

// The editor of a turned text: what the page draws in place of a text view, which cannot turn (the public part
// follows at the end of the file).

namespace {

// What the page needs to draw a turned text's editor: where the text stands and how it is turned, in document units.
struct TurnedEditor {
    FloatRect box{}; // the text's frame as the page draws it; turned about its corner (x, y)
    // A frame of negative width or height is mirrored about its corner, as the page mirrors the text in it (a text
    // turned by half a turn reads upright in a frame mirrored both ways).
    double MirrorX() const { return box.w < 0 ? -1 : 1; }
    double MirrorY() const { return box.h < 0 ? -1 : 1; }
    float angle = 0;           // degrees, as the text's rotation
    bool wraps = true;         // lines broken at the frame's width; else as wide as the widest line
    bool lineFromSize = false; // the text has no line spacing of its own: lines lie a size apart, as on the page
    GfxRect shown{};           // the page-view area it took when last drawn
};

std::map<const View*, TurnedEditor> gTurned;

TurnedEditor* TurnedOf(const GraphicRecord* g) {
    if (g == nullptr || g->textField == nullptr || !TextViewIsDrawnByOwner(g->textField)) return nullptr;
    auto it = gTurned.find(g->textField);
    return it == gTurned.end() ? nullptr : &it->second;
}

// One line of the turned text: the bytes from start to end (its line break left out), set at x in the box.
struct TurnedLine {
    size_t start = 0, end = 0;
    double x = 0;
    TextLine* line = nullptr; // none for an empty line
};

// The editor's text laid out as the page lays out a text: the pen's attributed string broken by the page's
// typesetter, each line placed by the justification, the baselines a line height apart. Document units, in the
// text's own unturned frame with the origin at the turning corner.
struct TurnedLayout {
    std::string text;
    std::vector<TurnedLine> lines;
    double left = 0, width = 0, height = 0; // the box
    double lineHeight = 0, baseline = 0;    // the first baseline below the top
    double size = 0;
    TurnedLayout() = default;
    TurnedLayout(const TurnedLayout&) = delete;
    TurnedLayout& operator=(const TurnedLayout&) = delete;
    ~TurnedLayout() {
        for (TurnedLine& l : lines)
            if (l.line) TextLineRelease(l.line);
    }
    // The line that holds a byte offset: a caret at a line's end stays on it unless the next line starts there.
    size_t LineOf(size_t offset) const {
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (offset < lines[i + 1].start) return i;
        return lines.empty() ? 0 : lines.size() - 1;
    }
    double CaretX(size_t offset) const {
        if (lines.empty()) return 0;
        const TurnedLine& l = lines[LineOf(offset)];
        offset = std::clamp(offset, l.start, l.end);
        return l.x + (l.line ? TextLineGetOffsetForIndex(l.line, offset - l.start) : 0);
    }
    // The byte offset of the caret nearest to a point of the box's line.
    size_t OffsetAt(size_t index, double x) const {
        const TurnedLine& l = lines[std::min(index, lines.size() - 1)];
        if (!l.line) return l.start;
        return std::clamp(l.start + TextLineGetIndexForOffset(l.line, x - l.x), l.start, l.end);
    }
};

double PageScale(const GraphicRecord* g) {
    return g->page.h != 0 && g->view.h != 0 ? std::fabs(double(g->view.h) / g->page.h) : 1.0;
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

void TurnedLayoutBuild(const GraphicRecord* g, const View* view, const TurnedEditor& t, TurnedLayout& out) {
    double scale = PageScale(g);
    out.text = TextViewGetText(view);
    out.size = CurrentSize(view) / scale;
    out.lineHeight = t.lineFromSize ? out.size : Line0Height(view) / scale;
    if (!(out.lineHeight > 0)) out.lineHeight = out.size;
    out.baseline = TextBaselineOffset(float(out.size), float(out.lineHeight));
    double frameWidth = std::fabs(t.box.w);
    double flush = TextFieldGetJust(view) * 0.5;
    PenState saved = Pen;
    Pen.font = FontNumberOf(view);
    Pen.face = (TextFieldGetFace(view) & ~3) | FontFaceOf(view);
    Pen.textColor = TextFieldGetColor(view);
    Pen.opacity = 1;
    // A text whose pen names no font is drawn in the default text style, on the page as here.
    PenTextStyleDefaults();
    TextAttrString* string = TextCreatePenAttributed(out.text, float(out.size), Pen.textColor);
    Pen = saved;
    TextTypesetter* typesetter = string ? TextTypesetterCreate(string) : nullptr;
    double breakWidth = t.wraps ? frameWidth : 1e6;
    size_t start = 0;
    if (typesetter) {
        for (size_t n = TextTypesetterSuggestLineBreak(typesetter, start, breakWidth); n > 0;
             n = TextTypesetterSuggestLineBreak(typesetter, start, breakWidth)) {
            TurnedLine l;
            l.start = start;
            l.end = start + n;
            while (l.end > l.start && IsLineBreak(out.text[l.end - 1]))
                --l.end;
            l.line = TextTypesetterCreateLine(typesetter, start, n);
            out.lines.push_back(l);
            start += n;
        }
        TextTypesetterRelease(typesetter);
    }
    if (string) TextAttrStringRelease(string);
    // An empty text, or one ending with a line break, has an empty line at its end where the caret can go.
    if (out.lines.empty() || IsLineBreak(out.text.back()))
        out.lines.push_back(TurnedLine{out.text.size(), out.text.size()});
    out.width = frameWidth;
    if (!t.wraps) {
        double widest = 0;
        for (const TurnedLine& l : out.lines)
            if (l.line) widest = std::max(widest, TextLineGetTypographicBounds(l.line, nullptr, nullptr, nullptr));
        // As the text view fits a single-line label: the widest line and a line height of room, the growth going
        // to the side the justification leaves free.
        out.width = std::trunc(widest + out.lineHeight);
        out.left = -(out.width - frameWidth) * flush;
    }
    for (TurnedLine& l : out.lines)
        l.x = l.line ? TextLineGetPenOffsetForFlush(l.line, flush, out.width) : out.width * flush;
    out.height = double(out.lines.size()) * out.lineHeight;
}

// A point of the text's unturned frame (from its corner) on the page view, and back.
GfxPoint TurnedToView(const GraphicRecord* g, const TurnedEditor& t, double x, double y) {
    double a = t.angle * 3.14159265358979323846 / 180.0;
    double k = std::cos(a), q = std::sin(a);
    x *= t.MirrorX();
    y *= t.MirrorY();
    double dx = t.box.x + k * x - q * y, dy = t.box.y + q * x + k * y;
    const AffineMatrix& m = g->matrix;
    return {m.a * dx + m.c * dy + m.tx, m.b * dx + m.d * dy + m.ty};
}

bool TurnedFromView(const GraphicRecord* g, const TurnedEditor& t, double vx, double vy, double& x, double& y) {
    const AffineMatrix& m = g->matrix;
    double det = double(m.a) * m.d - double(m.b) * m.c;
    if (det == 0) return false;
    double px = vx - m.tx, py = vy - m.ty;
    double dx = (m.d * px - m.c * py) / det - t.box.x, dy = (-m.b * px + m.a * py) / det - t.box.y;
    double a = t.angle * 3.14159265358979323846 / 180.0;
    double k = std::cos(a), q = std::sin(a);
    x = (k * dx + q * dy) * t.MirrorX();
    y = (-q * dx + k * dy) * t.MirrorY();
    return true;
}

// The page-view area the turned box takes, grown by `margin` view points on every side.
GfxRect TurnedArea(const GraphicRecord* g, const TurnedEditor& t, const TurnedLayout& layout, double margin) {
    double grow = margin / PageScale(g);
    double x0 = layout.left - grow, y0 = -grow, x1 = layout.left + layout.width + grow, y1 = layout.height + grow;
    double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
    for (GfxPoint p : {TurnedToView(g, t, x0, y0), TurnedToView(g, t, x1, y0), TurnedToView(g, t, x0, y1),
                       TurnedToView(g, t, x1, y1)}) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    return {std::floor(left), std::floor(top), std::ceil(right) - std::floor(left),
            std::ceil(bottom) - std::floor(top)};
}

// UTF-16 offsets of the text view and byte offsets of its UTF-8 text.
size_t BytesOfUnits(const std::string& text, int32_t units) {
    size_t i = 0;
    for (int32_t seen = 0; i < text.size() && seen < units;) {
        uint8_t b = uint8_t(text[i]);
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        seen += n == 4 ? 2 : 1;
        i = std::min(text.size(), i + n);
    }
    return i;
}

int32_t UnitsOfBytes(const std::string& text, size_t bytes) {
    int32_t units = 0;
    for (size_t i = 0; i < std::min(bytes, text.size()); ++i) {
        uint8_t b = uint8_t(text[i]);
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

void TurnedInvalidate(GraphicRecord* g, TurnedEditor& t) {
    View* parent = ViewGetParent(g->textField);
    if (parent == nullptr) return;
    TurnedLayout layout;
    TurnedLayoutBuild(g, g->textField, t, layout);
    // The focus ring reaches 4 points beyond the box.
    GfxRect now = TurnedArea(g, t, layout, 6);
    if (t.shown.w > 0) ViewInvalRect(parent, t.shown);
    ViewInvalRect(parent, now);
    t.shown = now;
}

// The caret placed at a point of the page view (extending the selection from its anchor when asked).
void TurnedPlaceCaret(GraphicRecord* g, const TurnedEditor& t, double vx, double vy, bool extend) {
    double x = 0, y = 0;
    if (!TurnedFromView(g, t, vx, vy, x, y)) return;
    TurnedLayout layout;
    TurnedLayoutBuild(g, g->textField, t, layout);
    double row = std::floor(y / layout.lineHeight);
    size_t index = size_t(std::clamp(row, 0.0, double(layout.lines.size() - 1)));
    int32_t caret = UnitsOfBytes(layout.text, layout.OffsetAt(index, x - layout.left));
    int32_t anchor = caret;
    if (extend) TextViewGetSelectionEnds(g->textField, &anchor, nullptr);
    TextViewSetSelectionEnds(g->textField, anchor, caret);
}

} // namespace

// ---- Creation ----

View* TextFieldCreate(View* parent, const FloatRect& rect, float size, float lineHeight, uint32_t options) {
    View* view = TextViewCreatePlain(parent, GfxRect{rect.x, rect.y, rect.w, rect.h}, !(options & kTextFieldAutoWidth));
    if (view == nullptr) return nullptr;
    TextSetControls(view, options);
    InstallTypingRule(view);
    TextSetStyle(view, size, lineHeight);
    TextFieldSetJust(view, Pen.justification);
    if (options & kTextFieldSpelling) TextFieldSetSpellCheck(view);
    return view;
}

View* TextFieldCreateCell(View* parent, const FloatRect& rect, uint32_t options) {
    View* view = TextViewCreatePlain(parent, GfxRect{rect.x, rect.y, rect.w, rect.h}, true);
    if (view == nullptr) return nullptr;
    TextSetControls(view, options);
    InstallTypingRule(view);
    float size = Pen.textSize > 0 ? Pen.textSize : 12;
    ApplyFont(view, Pen.font, Pen.face, Pen.face, size);
    TextViewSetLineHeight(view, size + 3);
    TextFieldSetColor(view, 0);
    TextFieldSetJust(view, Pen.justification);
    return view;
}

View* TextFieldCreateBarField(View* parent, const FloatRect& rect, const ShortString& text) {
    View* view = TextViewCreate(parent, GfxRect{rect.x, rect.y, rect.w, rect.h}, false);
    if (view == nullptr) return nullptr;
    TextSetControls(view, kTextFieldSuperscript);
    InstallTypingRule(view);
    ApplyFont(view, Pen.font, Pen.face, Pen.face, Pen.textSize > 0 ? Pen.textSize : 12);
    TextFieldSetColor(view, 0);
    TextFieldSetJust(view, Pen.justification);
    TextFieldSetPString(view, &text);
    // A bar's cell is lower than the usual field: the field keeps within it, never over the ruler below the bar.
    TextViewFitFrameHeight(view);
    ViewSetVisible(view, true);
    return view;
}

View* EditorOpenTextField(GraphicRecord* g, const FloatRect& rect, std::string_view utf8, uint32_t options) {
    GraphicWindowRecord* w = g ? GraphicWindowRecordOf(g->window) : nullptr;
    if (w == nullptr || w->pageView == nullptr) return nullptr;
    FloatRect r = rect;
    // A text view cannot turn: for a turned text it stands unturned at the text's corner, holding the text, the
    // caret and the selection, invisible, and the page draws the editor turned with the text (EditorDraw).
    float rotation = Pen.rotation;
    bool turned = std::fmod(rotation, 360.0f) != 0;
    if (turned) Pen.rotation = 0;
    float z = RectToView(g, r);
    Pen.rotation = rotation;
    float size = z * Pen.textSize;
    float lineHeight = TextScale256(size, float(std::abs(int16_t(Pen.lineSpacing))));
    View* view = TextFieldCreate(w->pageView, r, size, lineHeight, options);
    g->textField = view;
    if (view == nullptr) return nullptr;
    gTurned.erase(view);
    if (turned) {
        TurnedEditor& t = gTurned[view];
        t.box = rect;
        t.angle = rotation;
        t.wraps = !(options & kTextFieldAutoWidth);
        t.lineFromSize = int16_t(Pen.lineSpacing) == 0;
        TextViewSetDrawnByOwner(view, true);
    }
    EditorSetTextUTF8(g, utf8);
    EditorWindow = g->window;
    return view;
}

View* EditorOpenCellField(GraphicRecord* g, float anchorX, float anchorY, const FloatRect& rect, std::string_view utf8,
                          uint32_t options) {
    GraphicWindowRecord* w = g ? GraphicWindowRecordOf(g->window) : nullptr;
    if (w == nullptr || w->pageView == nullptr) return nullptr;
    FloatRect r = rect;
    // The cell of a turned table is edited where it stands, as a turned text is: the text view stands unturned at the
    // turned corner of the cell's lines, invisible, and the page draws the editor turned with the table.
    float rotation = Pen.rotation;
    bool turned = std::fmod(rotation, 360.0f) != 0;
    FloatRect box = rect;
    if (turned) {
        // The pen's line value counts the cell's lines, in document units here.
        static_cast<void>(TextLinesBox(box, Pen.textSize, Pen.lineSpacing));
        double a = double(rotation) * 3.14159265358979323846 / 180.0;
        double k = std::cos(a), q = std::sin(a), dx = box.x - anchorX, dy = box.y - anchorY;
        box.x = float(anchorX + k * dx - q * dy);
        box.y = float(anchorY + q * dx + k * dy);
        r = box;
        Pen.rotation = 0;
    }
    float z = RectToViewAt(g, anchorX, anchorY, r);
    Pen.rotation = rotation;
    float size = z * Pen.textSize;
    // The pen's line value counts the cell's lines here; the turned box has them already.
    float lineHeight = turned ? z * (Pen.textSize + 2) : TextLinesBox(r, size, Pen.lineSpacing);
    View* view = TextFieldCreate(w->pageView, r, size, lineHeight, options);
    g->textField = view;
    if (view == nullptr) return nullptr;
    gTurned.erase(view);
    if (turned) {
        TurnedEditor& t = gTurned[view];
        t.box = box;
        t.angle = rotation;
        t.wraps = !(options & kTextFieldAutoWidth);
        TextViewSetDrawnByOwner(view, true);
    }
    EditorSetTextUTF8(g, utf8);
    EditorWindow = g->window;
    return view;
}

uint32_t TextFieldGetOptions(const View* view) {
    return view ? uint32_t(GetBits(view, kOptionsShift, kOptionsBits)) : 0;
}

void TextFieldSetJust(View* view, int32_t just) {
    if (view == nullptr) return;
    SetBits(view, kJustShift, kJustBits, uint64_t(just & 7));
    TextViewSetAlignment(view, PlatformAlignment(just));
}

int32_t TextFieldGetJust(const View* view) {
    return view ? int32_t(GetBits(view, kJustShift, kJustBits)) : 0;
}

// ---- Text and selection ----

void TextFieldSetText(View* view, std::string_view utf8) {
    if (view == nullptr) return;
    TextViewSetText(view, std::string(utf8));
    ViewSetFocus(view);
}

void TextFieldSetPString(View* view, const ShortString* text) {
    if (text != nullptr) TextFieldSetText(view, ShortStringView(*text));
}

void EditorSetTextUTF8(GraphicRecord* g, std::string_view utf8) {
    if (g == nullptr || g->textField == nullptr) return;
    TextFieldSetText(g->textField, utf8);
    TextFieldFitToText(g->textField);
    ViewSetVisible(g->textField, true);
}

int32_t TextFieldGetPString(const View* view, ShortString& out) {
    out = ShortStringFrom(view ? TextViewGetText(view) : std::string(), 254);
    return out.length;
}

std::string TextFieldCopyUTF8(const View* view) {
    return view ? TextViewGetText(view) : std::string();
}

int32_t TextFieldGetLength(const View* view) {
    return view ? int32_t(Utf16Of(view).size()) : 0;
}

int32_t TextFieldLengthWithoutSelection(const View* view) {
    uint64_t selection = TextFieldGetSelection(view);
    return TextFieldGetLength(view) - int32_t(selection >> 32);
}

void TextFieldSelectAll(View* view) {
    TextFieldSetSelection(view, 0, TextFieldGetLength(view));
}

void TextFieldSetSelection(View* view, int32_t start, int32_t length) {
    if (view == nullptr) return;
    TextViewSetSelection(view, start, start + length);
    TextFieldUpdateEditMenu(view);
}

uint64_t TextFieldGetSelection(const View* view) {
    if (view == nullptr) return 0;
    int start = 0, end = 0;
    TextViewGetSelection(view, &start, &end);
    if (end < start) std::swap(start, end);
    return uint64_t(uint32_t(start)) | (uint64_t(uint32_t(end - start)) << 32);
}

void TextFieldMoveToStart(View* view) {
    TextFieldSetSelection(view, 0, 0);
}

int32_t TextFieldMoveCaretHomeEnd(View* view, int32_t keyCode) {
    if (keyCode == 1) {
        TextFieldSetSelection(view, 0, 0);
        return 0;
    }
    if (keyCode == 4) {
        TextFieldSetSelection(view, TextFieldGetLength(view), 0);
        return 0;
    }
    return -9874;
}

int32_t TextFieldReplaceSelection(View* view, std::string_view utf8) {
    if (view == nullptr) return 0;
    int32_t start = int32_t(TextFieldGetSelection(view) & 0xFFFFFFFF);
    TextViewInsert(view, std::string(utf8));
    std::u16string inserted;
    LocaleUTF8ToUTF16(utf8, inserted);
    TextFieldUpdateEditMenu(view);
    return start + int32_t(inserted.size());
}

int32_t TextFieldReplaceSelectionUTF8(View* view, const char* bytes, int32_t length) {
    if (bytes == nullptr || length < 0) length = 0;
    TextFieldReplaceSelection(view, std::string_view(bytes ? bytes : "", size_t(length)));
    return length;
}

// ---- Editing ----

bool TextFieldUndo(View* view) {
    TextViewPerform(view, EditAction::Undo);
    TextFieldUpdateEditMenu(view);
    return true;
}

bool TextFieldCut(View* view) {
    bool done = TextViewPerform(view, EditAction::Cut);
    TextFieldUpdateEditMenu(view);
    return done;
}

bool TextFieldCopy(View* view) {
    bool done = TextViewPerform(view, EditAction::Copy);
    TextFieldUpdateEditMenu(view);
    return done;
}

bool TextFieldClear(View* view) {
    bool done = TextViewPerform(view, EditAction::Delete);
    TextFieldUpdateEditMenu(view);
    return done;
}

bool TextFieldPaste(View* view, int32_t maxLength) {
    if (view == nullptr) return false;
    int32_t room = maxLength - TextFieldLengthWithoutSelection(view);
    if (room <= 0) return false;
    std::string utf8;
    std::u16string units;
    if (!ClipboardGetText(utf8) || !LocaleUTF8ToUTF16(utf8, units)) return false;
    // Only as much of the clipboard goes in as the field has room for; a character written as two units goes in
    // whole or not at all.
    if (units.size() > size_t(room)) {
        size_t keep = size_t(room);
        if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
        units.resize(keep);
    }
    if (units.empty()) return false;
    TextViewInsert(view, Utf8Of(units));
    TextFieldUpdateEditMenu(view);
    return true;
}

char16_t TextSuperscriptDigit(std::u16string_view text, int32_t caret, char16_t c, uint32_t options) {
    if (!(options & kTextFieldSuperscript) || caret < 1 || caret > int32_t(text.size()) || (c != u'2' && c != u'3'))
        return c;
    char16_t p1 = text[caret - 1];
    if (p1 != u'm') return c;
    char16_t raised = c == u'2' ? u'\u00B2' : u'\u00B3';
    if (caret == 1) return raised;
    char16_t p2 = text[caret - 2];
    if (p2 == u' ') return raised;
    if (p2 == u'c' || p2 == u'd' || p2 == u'm' || p2 == u'[') {
        if (caret == 2) return raised;
        char16_t p3 = text[caret - 3];
        if (p3 == u' ' || p3 == u'[') return raised;
    }
    return c;
}

bool TextFieldInsertUniChar(View* view, char16_t c, int32_t maxLength) {
    if (view == nullptr) return false;
    int32_t start = int32_t(TextFieldGetSelection(view) & 0xFFFFFFFF);
    char16_t unit = TextSuperscriptDigit(Utf16Of(view), start, c, TextFieldGetOptions(view));
    return InsertUnits(view, std::u16string_view(&unit, 1), maxLength);
}

bool TextFieldInsertChar(View* view, uint8_t c, int32_t maxLength) {
    std::string utf8;
    std::u16string units;
    char byte = char(c);
    if (!LocaleDecodeToUTF8(std::string_view(&byte, 1), kTextEncodingMacRoman, utf8) ||
        !LocaleUTF8ToUTF16(utf8, units) || units.size() != 1)
        return false;
    return TextFieldInsertUniChar(view, units[0], maxLength);
}

bool EditorInsertUniChar(GraphicRecord* g, char16_t c, int32_t maxLength) {
    if (g == nullptr || !TextFieldInsertUniChar(g->textField, c, maxLength)) return false;
    TextFieldFitToText(g->textField);
    return true;
}

void TextFieldUpdateEditMenu(View* view) {
    (void)view;
    if (gTextChanged) gTextChanged();
}

TextFieldChangedHandler TextFieldSetChangedHandler(TextFieldChangedHandler handler) {
    std::swap(gTextChanged, handler);
    return handler;
}

// ---- View handling ----

void TextFieldSetFocus(View* view, bool focus) {
    if (view == nullptr) return;
    if (focus)
        ViewSetFocus(view);
    else
        ViewResignFocus(view);
}

void TextFieldInvalidate(View* view) {
    View* parent = view ? ViewGetParent(view) : nullptr;
    if (parent == nullptr) return;
    GfxRect f = ViewGetFrame(view);
    ViewInvalRect(parent, GfxRect{f.x - 6, f.y - 6, f.w + 12, f.h + 12});
}

void EditorInvalidate(GraphicRecord* g) {
    if (g == nullptr) return;
    if (TurnedEditor* t = TurnedOf(g))
        TurnedInvalidate(g, *t);
    else
        TextFieldInvalidate(g->textField);
}

void TextFieldDrawFocus(View* view, uint32_t state) {
    if (view == nullptr || CurrentContext == nullptr || !(state & 0x1)) return;
    GfxRect f = ViewGetFrame(view);
    WidgetDrawFocusRing(CurrentContext, float(f.x), float(f.y), float(f.w), float(f.h), 2);
}

void TextFieldSetVisible(View* view, bool visible) {
    if (view != nullptr) ViewSetVisible(view, visible);
}

void ViewMoveBy(View* view, float dx, float dy) {
    if (view == nullptr) return;
    GfxRect f = ViewGetFrame(view);
    ViewSetFrame(view, GfxRect{f.x + dx, f.y + dy, f.w, f.h});
}

void TextFieldFitToText(View* view) {
    if (view == nullptr) return;
    GfxRect old = ViewGetFrame(view);
    std::string text = TextViewGetText(view);
    TextFont* font = FontCreateCTFont(FontNumberOf(view), FontFaceOf(view), CurrentSize(view));
    double lineHeight = Line0Height(view);
    if (!(lineHeight > 0)) return;
    size_t lines = 0;
    double widest = 0;
    for (size_t start = 0;;) {
        size_t end = text.find_first_of("\r\n", start);
        std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && font) widest = std::max<double>(widest, TextMeasureWithFont(line, font));
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    TextFontRelease(font);
    GfxRect f = old;
    if (TextFieldGetOptions(view) & kTextFieldAutoWidth) {
        double width = std::trunc(widest + lineHeight);
        double growth = width - f.w;
        int32_t just = TextFieldGetJust(view);
        if (just == 1) f.x -= growth / 2;
        if (just == 2) f.x -= growth;
        f.w = width;
        f.h = double(lines) * lineHeight;
    } else {
        f.h = double(std::max<size_t>(lines, 1)) * lineHeight;
    }
    if (f.x != old.x || f.w != old.w || f.h != old.h) {
        TextFieldInvalidate(view);
        ViewSetFrame(view, f);
    }
    TextFieldInvalidate(view);
}

// ---- Attributes ----

int32_t TextFieldGetFontSize(const View* view) {
    return int32_t(CurrentSize(view));
}

void TextFieldSetSizeScaled(View* view, float size, float factor) {
    if (view == nullptr) return;
    float newSize = size * factor;
    ApplySize(view, newSize, Line0Height(view) * newSize / CurrentSize(view));
}

void TextFieldSetLineHeight(View* view, float value, float factor) {
    if (view != nullptr) TextViewSetLineHeight(view, value * factor);
}

void TextFieldSetLineFactor(View* view, float factor) {
    if (view != nullptr) TextViewSetLineHeight(view, factor * CurrentSize(view));
}

int32_t TextFieldGetLineFactor256(const View* view) {
    return view ? int32_t(std::trunc(Line0Height(view) * 256 / CurrentSize(view))) : 0;
}

void TextFieldScaleBy(View* view, float factor) {
    if (view == nullptr) return;
    ApplySize(view, CurrentSize(view) * factor, Line0Height(view) * factor);
}

void TextFieldSetFont(View* view, int32_t fontNumber, int32_t face) {
    if (view != nullptr) ApplyFont(view, fontNumber, face, face, CurrentSize(view));
}

void TextFieldSetFontKeepFace(View* view, int32_t fontNumber) {
    if (view != nullptr) ApplyFont(view, fontNumber, FontFaceOf(view), TextFieldGetFace(view), CurrentSize(view));
}

void TextFieldGetFontAndFace(const View* view, int32_t& fontNumber, int32_t& face) {
    fontNumber = view ? FontNumberOf(view) : 0;
    face = view ? FontFaceOf(view) : 0;
}

int32_t TextFieldGetFace(const View* view) {
    return view ? int32_t(int16_t(uint16_t(GetBits(view, kStyleShift, kStyleBits)))) : 0;
}

void TextFieldSetColor(View* view, uint32_t rgb) {
    if (view == nullptr) return;
    uint16_t c[3];
    TextFieldColor(c, rgb);
    TextViewSetTextColor(view, GfxColor{c[0] / 65535.0, c[1] / 65535.0, c[2] / 65535.0, 1});
}

void TextFieldSetColor(View* view, const uint16_t rgb[3], int32_t start, int32_t end) {
    if (view == nullptr) return;
    GfxColor color{rgb[0] / 65535.0, rgb[1] / 65535.0, rgb[2] / 65535.0, 1};
    if (start <= 0 && end >= TextFieldGetLength(view))
        TextViewSetTextColor(view, color);
    else
        TextViewSetRangeColor(view, color, start, end);
}

uint32_t TextFieldGetColor(const View* view) {
    if (view == nullptr) return 0;
    GfxColor c = TextViewGetTextColor(view);
    auto high = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535)) >> 8; };
    return (high(c.r) << 16) | (high(c.g) << 8) | high(c.b);
}

void TextFieldSetSpellCheck(View* view) {
    TextViewSetSpellCheck(view, prf.PrfAppOption & kPrfAppSpelling);
}

void EditorRescale(GraphicRecord* g, const FloatRect& oldView) {
    if (g == nullptr || g->textField == nullptr || oldView.w == 0 || oldView.h == 0) return;
    const FloatRect& now = g->view;
    double sx = double(now.w) / oldView.w, sy = double(now.h) / oldView.h;
    double tx = now.x - oldView.x * sx, ty = now.y - oldView.y * sy;
    if (sx <= 1) {
        tx += 0.5;
        ty += 0.5;
    }
    GfxRect f = ViewGetFrame(g->textField);
    ViewSetFrame(g->textField, GfxRect{f.x * sx + tx, f.y * sy + ty, f.w * sx, f.h * sy});
    TextFieldScaleBy(g->textField, float(sy));
}

// ---- Find, replace and list search texts ----

void FindTextCreate() {
    gFind = {true, {}};
    // The fullest edition searches all pages from the start; the smaller editions have no such option.
    SearchOptions = EditionCurrent() == Edition::Zarvo ? 0x10000 : 0;
}
void FindTextRelease() {
    gFind = {};
}
void ReplaceTextCreate() {
    gReplace = {true, {}};
}
void ReplaceTextRelease() {
    gReplace = {};
}
void ListFindTextCreate() {
    gListFind = {true, {}};
}
void ListFindTextRelease() {
    gListFind = {};
}
bool FindTextIsSet() {
    return gFind.made && !gFind.text.empty();
}
void FindSetText(View* view) {
    gFind = {true, Capped(view)};
}
void ReplaceSetText(View* view) {
    gReplace = {true, Capped(view)};
}
void FindSetTextUTF8(std::string_view utf8) {
    gFind = {true, std::string(utf8)};
}
void ReplaceSetTextUTF8(std::string_view utf8) {
    gReplace = {true, std::string(utf8)};
}
void ListFindSetTextUTF8(std::string_view utf8) {
    gListFind = {true, std::string(utf8)};
}
void ListFindSetText(View* view) {
    gListFind = {true, Capped(view)};
}
const std::string& FindTextGet() {
    return gFind.made ? gFind.text : kEmpty;
}
const std::string& ReplaceTextGet() {
    return gReplace.made ? gReplace.text : kEmpty;
}
const std::string& ListFindTextGet() {
    return gListFind.made ? gListFind.text : kEmpty;
}

// ---- The editor of a turned text ----

bool EditorIsTurned(const GraphicRecord* g) {
    return TurnedOf(g) != nullptr;
}

void EditorDraw(GfxContext* ctx, GraphicRecord* g, uint32_t state) {
    if (ctx == nullptr || g == nullptr || g->textField == nullptr) return;
    TurnedEditor* t = TurnedOf(g);
    if (t == nullptr) {
        TextFieldDrawFocus(g->textField, state);
        return;
    }
    View* view = g->textField;
    TurnedLayout layout;
    TurnedLayoutBuild(g, view, *t, layout);
    int32_t anchor = 0, caret = 0;
    TextViewGetSelectionEnds(view, &anchor, &caret);
    size_t from = BytesOfUnits(layout.text, std::min(anchor, caret));
    size_t to = BytesOfUnits(layout.text, std::max(anchor, caret));
    double pixel = 1 / PageScale(g);
    float penScale = Pen.drawingScale;
    GfxSaveGState(ctx);
    DrawConcatView(ctx, g);
    DrawConcatRotation(ctx, t->box.x, t->box.y, t->angle);
    GfxConcatCTM(
        ctx, GfxMatrix{t->MirrorX(), 0, 0, t->MirrorY(), t->box.x * (1 - t->MirrorX()), t->box.y * (1 - t->MirrorY())});
    GfxTranslateCTM(ctx, t->box.x + layout.left, t->box.y);
    // The box in white, as the text view's background; the selection over it.
    GfxSetGrayFillColor(ctx, 1, 1);
    GfxFillRect(ctx, GfxRect{0, 0, layout.width, layout.height});
    GfxSetFillColor(ctx, GfxColor{0.71, 0.84, 1.0, 1});
    for (size_t i = 0; i < layout.lines.size() && from < to; ++i) {
        const TurnedLine& l = layout.lines[i];
        size_t next = i + 1 < layout.lines.size() ? layout.lines[i + 1].start : layout.text.size() + 1;
        if (to <= l.start || from >= next) continue;
        double x0 = layout.CaretX(std::max(from, l.start));
        double x1 = to > l.end ? layout.CaretX(l.end) + layout.size / 4 : layout.CaretX(to);
        if (from <= l.start && l.start == l.end && to > l.end) x0 = l.x;
        GfxFillRect(ctx, GfxRect{x0, double(i) * layout.lineHeight, x1 - x0, layout.lineHeight});
    }
    // The text as the page draws a text: upright glyphs in a y-up space with the baselines below the box's top.
    GfxSaveGState(ctx);
    DrawConcatTextFlip(ctx, 0, 0, 1, 1);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const TurnedLine& l = layout.lines[i];
        if (!l.line) continue;
        TextSetPosition(ctx, l.x, -(layout.baseline + double(i) * layout.lineHeight));
        TextLineDraw(l.line, ctx);
    }
    GfxRestoreGState(ctx);
    // Words the spelling checker marks, underlined in red below the baseline.
    if (TextViewGetSpellCheck(view)) {
        GfxSetFillColor(ctx, GfxColor{0.9, 0.1, 0.1, 1});
        for (const auto& [start, end] : TextViewMisspelledRanges(view)) {
            size_t a = BytesOfUnits(layout.text, start), b = BytesOfUnits(layout.text, end);
            for (size_t i = 0; i < layout.lines.size(); ++i) {
                const TurnedLine& l = layout.lines[i];
                if (b <= l.start || a >= l.end) continue;
                double x0 = layout.CaretX(std::max(a, l.start)), x1 = layout.CaretX(std::min(b, l.end));
                double y = layout.baseline + double(i) * layout.lineHeight + 1.5 * pixel;
                GfxFillRect(ctx, GfxRect{x0, y, x1 - x0, pixel});
            }
        }
    }
    if (from == to) {
        size_t line = layout.LineOf(from);
        GfxColor c = TextViewGetTextColor(view);
        GfxSetFillColor(ctx, GfxColor{c.r, c.g, c.b, 1});
        GfxFillRect(
            ctx, GfxRect{layout.CaretX(from) - pixel / 2, double(line) * layout.lineHeight, pixel, layout.lineHeight});
    }
    GfxRestoreGState(ctx);
    Pen.drawingScale = penScale;
    if (state & 0x1) {
        // The focus ring in view points, turned with the box.
        double scale = PageScale(g);
        GfxPoint corner = TurnedToView(g, *t, layout.left, 0);
        GfxSaveGState(ctx);
        GfxTranslateCTM(ctx, corner.x, corner.y);
        GfxRotateCTM(ctx, t->angle * 3.14159265358979323846 / 180.0);
        GfxConcatCTM(ctx, GfxMatrix{t->MirrorX(), 0, 0, t->MirrorY(), 0, 0});
        WidgetDrawFocusRing(ctx, 0, 0, float(layout.width * scale), float(layout.height * scale), 2);
        GfxRestoreGState(ctx);
    }
    t->shown = TurnedArea(g, *t, layout, 6);
}

bool EditorTurnedPress(GraphicRecord* g, float x, float y) {
    TurnedEditor* t = TurnedOf(g);
    if (t == nullptr) return false;
    double lx = 0, ly = 0;
    if (!TurnedFromView(g, *t, x, y, lx, ly)) return false;
    TurnedLayout layout;
    TurnedLayoutBuild(g, g->textField, *t, layout);
    double grow = 2 / PageScale(g);
    if (lx < layout.left - grow || lx > layout.left + layout.width + grow || ly < -grow || ly > layout.height + grow)
        return false;
    View* page = ViewGetParent(g->textField);
    TurnedPlaceCaret(g, *t, x, y, (WinGetModifiers() & WinModShift) != 0);
    // Dragging selects from where the press placed the caret.
    for (GfxPoint where{x, y}; page != nullptr;) {
        WinTrackResult r = WinTrackMouse(page, &where, 0);
        if (g->textField == nullptr || TurnedOf(g) == nullptr) break;
        // The release too: a drag handled after it ended is told where it ended.
        if (r == WinTrackMouseUp || r == WinTrackMouseDragged || r == WinTrackMouseMoved)
            TurnedPlaceCaret(g, *TurnedOf(g), where.x, where.y, true);
        if (r == WinTrackMouseUp) break;
    }
    // The press gave the page view the keyboard focus; the keys belong to the editor's text.
    if (g->textField != nullptr) ViewSetFocus(g->textField);
    return true;
}

void EditorTurnedMoveLine(GraphicRecord* g, int32_t lines, bool extend) {
    TurnedEditor* t = TurnedOf(g);
    if (t == nullptr) return;
    TurnedLayout layout;
    TurnedLayoutBuild(g, g->textField, *t, layout);
    int32_t anchor = 0, caret = 0;
    TextViewGetSelectionEnds(g->textField, &anchor, &caret);
    size_t offset = BytesOfUnits(layout.text, caret);
    int64_t line = int64_t(layout.LineOf(offset)) + lines;
    size_t to = 0;
    if (line < 0)
        to = 0;
    else if (line >= int64_t(layout.lines.size()))
        to = layout.text.size();
    else
        to = layout.OffsetAt(size_t(line), layout.CaretX(offset));
    caret = UnitsOfBytes(layout.text, to);
    TextViewSetSelectionEnds(g->textField, extend ? anchor : caret, caret);
}
