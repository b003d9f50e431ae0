// Drawing the bars of drawing windows and their owner-drawn cells.
#include "shell/bar_cells.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/current_context.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/number_text.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/text_measure.h"
#include "editing/info_fields.h"
#include "editing/page_number_field.h"
#include "platform/gfx.h"
#include "platform/text.h"
#include "platform/win.h"
#include "render/fills.h"
#include "render/line_styles.h"
#include "render/text_lines.h"
#include "shell/graphic_window_bars.h"
#include "texts/text_lookup.h"
#include "ui/icons.h"
#include "ui/item_bar.h"
#include "ui/item_bar_drawing.h"
#include "ui/symbol_kind_menu.h"
#include "ui/text_field.h"
#include "ui/widget_drawing.h"

namespace {

// Combined by OR with a colour, this lifts each channel to at least 0x88 and so pales it: 0x000000
// becomes 0x888888 and 0xFF0000 becomes 0xFF8888.
constexpr uint32_t kInactiveGrey = 0x888888;

bool Active(uint32_t state) {
    return (state & kDrawActive) != 0;
}

// Splits 0xRRGGBB into channels from 0 to 1; 0xFF8000 gives 1.0, about 0.5 and 0.
GfxColor ColorOf(uint32_t rgb, double alpha) {
    return GfxColor{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Draws text in a TextFont made for it, released afterwards.
void DrawLineInFont(TextFont* font, float x, float baseline, float w, const std::string& text, uint32_t state) {
    if (font == nullptr) return;
    TextColor color = ItemBarCreateTextColor(state);
    TextDrawLine(x, baseline, w, 0, text, font, &color, 0.0f, TextTruncation::End);
    TextFontRelease(font);
}

// The alpha of a simple fill pattern 1 to 8: patterns 2 to 7 are tints of the fill colour.
double PatternTint(int32_t pattern) {
    static constexpr uint8_t kTints[] = {0xFF, 0xFF, 0x1F, 0x3F, 0x7F, 0xBF, 0xDF, 0xEF};
    // Patterns count from 1, so the argument must lie between 1 and 8. Pattern 3 gives 0x1F / 255,
    // about 0.12, and being an alpha it lets the background show through.
    return kTints[pattern - 1] / 255.0;
}

// The fill colour of a simple pattern after its tint; pattern 8 is white.
void FillColorSet(GfxContext* ctx, uint32_t rgb, int32_t pattern) {
    GfxSetFillColor(ctx, pattern == 8 ? GfxColor{1, 1, 1, 1} : ColorOf(rgb, PatternTint(pattern)));
}

void GradientDraw(GfxContext* ctx, const FloatRect& rect, uint32_t colors, uint16_t kind) {
    DrawGradient(ctx, rect, colors, kind);
}

void HatchDraw(GfxContext* ctx, const FloatRect& rect, int32_t number) {
    DrawPatternTableHatch(ctx, rect, number, 1.0f);
}

// The dash pattern with its phase fitted to the line's length: the pattern is centred on the line so that both ends
// look alike.
void DashSetFitted(GfxContext* ctx, const DashPattern& dash, float length) {
    // An empty pattern or a period that is not positive leaves the line solid and keeps the fmod
    // below from dividing by zero.
    if (dash.count <= 0 || !(dash.period > 0)) return;
    // Room for ten lengths, so dash.count must not exceed ten.
    double lengths[10];
    for (int32_t k = 0; k < dash.count; ++k)
        lengths[k] = dash.lengths[k];
    // With period 12 and length 100 the remainder is 4, half of it 2, and the phase 10. The line
    // then starts 2 before a period boundary and ends 2 after one. The outer fmod turns a phase
    // equal to the period, as for length 96, into 0.
    double phase =
        std::fmod(double(dash.period) - std::fmod(double(length), double(dash.period)) / 2.0, double(dash.period));
    GfxSetLineDash(ctx, phase, std::span<const double>(lengths, size_t(dash.count)));
}

// The dashes of a two-coloured wire's second colour: 16 on, 16 off, phase 16.
void WireDashSet(GfxContext* ctx) {
    const double dashes[] = {16, 16};
    // A phase of 16 skips the first dash, so the line opens with a gap in which the colour
    // underneath shows.
    GfxSetLineDash(ctx, 16, dashes);
}

ShortString SymbolKindText(uint32_t kind) {
    return SymbolKindTitle(kind);
}

} // namespace

// ---- Texts ----

// A fixed-point number with exactly `decimals` digits after the point and at least one before it.
static std::string FixedText(int64_t value, int decimals) {
    // Knows one or two decimals only, and value must not be negative, since the remainder would
    // then bring its own minus sign.
    int64_t scale = decimals == 2 ? 100 : 10;
    // The remainder loses its leading zeros, so it is padded: 105 with two decimals leaves "5",
    // which becomes "05" and gives "1.05".
    std::string frac = std::to_string(value % scale);
    while (int(frac.size()) < decimals)
        frac = "0" + frac;
    return std::to_string(value / scale) + "." + frac;
}

// Tries the named sizes first, then the two sizes that have a field label, and computes a number
// only for the rest.
void CellLineWidthText(ShortString& out, float size, uint16_t unit) {
    struct Named {
        float size;
        const char* text;
    };
    // These texts apply in either unit and take the place of the computed ones: size 6 reads
    // "1.4", where the formula for unit 1 would give "1.5".
    static constexpr Named kNamed[] = {{8.0f, "2.0"},  {6.0f, "1.4"},  {4.0f, "1.0"},   {3.0f, "0.7"},  {2.0f, "0.5"},
                                       {1.5f, "0.35"}, {1.0f, "0.25"}, {0.75f, "0.18"}, {0.5f, "0.5pt"}};
    // Sizes are compared as 16.16 fixed-point numbers, so 0.75 becomes 49152 and fractions below
    // 1/65536 do not count.
    int64_t fixed = int64_t(65536.0 * double(size));
    for (const Named& n : kNamed)
        if (fixed == int64_t(65536.0 * double(n.size))) {
            out = ShortStringFrom(n.text);
            return;
        }
    // 4096 / 65536 is a size of 1/16.
    if (fixed == 4096) {
        GetFieldLabel(out, 34, 4096);
        return;
    }
    if (fixed == 0) {
        GetFieldLabel(out, 34, 0);
        return;
    }
    std::string text;
    // Unit 1 shows a quarter of the size: 1.25 gives 31 hundredths, "0.31", and 5 gives 12 tenths,
    // "1.2". In the other unit 2.5 gives "2.50pt" and 12 gives "12.0pt". Further decimals are cut
    // off, not rounded.
    if (unit == 1)
        text = size < 2.0f ? FixedText(int64_t(size * 25.0f), 2) : FixedText(int64_t(size * 2.5f), 1);
    else
        text = (size < 10.0f ? FixedText(int64_t(size * 100.0f), 2) : FixedText(int64_t(size * 10.0f), 1)) + "pt";
    out = ShortStringFrom(text);
}

void CellTextSampleText(ShortString& out, const ShortString& family, float size) {
    std::string text = ShortStringToStd(family) + " " + std::to_string(int64_t(std::rint(size)));
    // The unrounded size decides: 9.6 reads "10pt", while 12 reads "12".
    if (size < 10.0f) text += "pt";
    out = ShortStringFrom(text);
}

void CellLayerText(ShortString& out, GraphicRecord* g) {
    // The all-layers option is tested before the layer's own name, because it overrides the
    // current layer.
    if (g == nullptr)
        GetMenuText(out, 80, 0);
    else if (g->layerOptions & kLayerAllLayers)
        GetMenuText(out, 80, 3);
    else
        LayerGetName(g, g->layer, out);
}

void CountTextFormat(ShortString& out, int32_t windowKind, int32_t n) {
    // The count selects the text. The number is filled in from 2 up, so the texts for 0 and 1 are
    // shown as they stand.
    GetListText(out, windowKind, 9, n);
    if (n >= 2) FillNumberTemplate(out, n);
}

void HeaderCellDraw(float x, float y, float w, const ShortString& text, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    WidgetDrawHeaderCell(ctx, x, y, w, 15);
    ItemBarDrawText(x, y, w, 15, text, 10, 1, 1, state);
}

// ---- Samples ----

void CellDrawFillPattern(float x, float y, float w, float h, uint32_t color, int32_t pattern, uint32_t state) {
    // Pattern 0 draws the no-fill sign, 1 to 8 a plain tinted rectangle, and higher numbers go
    // through the pattern drawing. The pattern must not be negative, since it would reach the tint
    // table.
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    if (pattern == 0) {
        // Two overlapping empty frames stand for no fill.
        double grey = (state & kDrawPressed) ? 0.0 : Active(state) ? 0.0 : 0.5;
        GfxSetGrayStrokeColor(ctx, grey, 1.0);
        GfxSetLineWidth(ctx, 1.0);
        // The half units centre a stroke of width 1 inside whole units, which keeps the frames
        // sharp. Their size is fixed and does not follow w and h.
        GfxStrokeRect(ctx, GfxRect{x + 3.5, y + 1.5, 11, 8});
        GfxStrokeRect(ctx, GfxRect{x + 8.5, y + 5.5, 11, 8});
        return;
    }
    uint32_t rgb = Active(state) ? color : (color | kInactiveGrey);
    if (pattern <= 8) {
        FillColorSet(ctx, rgb, pattern);
        GfxFillRect(ctx, GfxRect{x, y, w, h});
        return;
    }
    // The rectangle is added as the current path before the pattern call, and the saved state
    // keeps clipping or colours set there from reaching the next cell.
    GfxSaveGState(ctx);
    GfxBeginPath(ctx);
    GfxAddRect(ctx, GfxRect{x, y, w, h});
    DrawFillPatternPrint(ctx, rgb, pattern);
    GfxRestoreGState(ctx);
}

void CellDrawFill(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr || r == nullptr) return;
    // DrawMode is global, so the sample sets colour mode and restores the old value at the end.
    // The switch must not return early, or both the mode and the saved graphics state would stay
    // changed.
    uint32_t savedMode = DrawMode;
    DrawMode = kModeColor;
    GfxSaveGState(ctx);
    y += 1;
    uint32_t kind = r->fillKind;
    FloatRect rect{x, y, w, h};
    // The top four bits of the 16-bit kind give the class, the low byte the pattern or hatch
    // number. An unknown class leaves the cell with its background.
    switch (kind & 0xF000) {
    case kFillClassGradient:
        // Gradient and hatch are clipped because their drawing need not stop at the sample's edge
        // by itself.
        GfxClipToRect(ctx, GfxRect{x, y, w, h});
        GradientDraw(ctx, rect, Active(state) ? r->gradColors : (r->gradColors | kInactiveGrey), uint16_t(kind));
        break;
    case kFillClassHatch:
        GfxClipToRect(ctx, GfxRect{x, y, w, h});
        GfxSetLineWidth(ctx, 0.5);
        SetDrawRGBStrokeForState(r->fillColor, state);
        HatchDraw(ctx, FloatRect{x + 0.5f, y + 0.5f, w, h}, int32_t(kind & 0xFF));
        break;
    case kFillClassSimple:
        CellDrawFillPattern(x, y, w, h, r->fillColor, int32_t(kind & 0xFF), state);
        break;
    default:
        break;
    }
    GfxRestoreGState(ctx);
    DrawMode = savedMode;
}

static float LineSampleY(float y, float h) {
    // A whole coordinate lets a line of width 2 cover whole units; y 0 and h 15 give 8. Both line
    // samples use it and so sit at the same height.
    return float(std::rint(h / 2 + y + 0.5f));
}

void CellDrawLine(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr || r == nullptr) return;
    float ly = LineSampleY(y, h);
    // Leaves 40 units at the right for the width text, which starts 36 before the edge.
    float length = w - 40;
    GfxSaveGState(ctx);
    // Cap values above 2 are drawn as cap 2.
    GfxSetLineCap(ctx, GfxLineCap(std::min<uint16_t>(r->lineCaps, 2)));
    // The sample has a fixed width, whatever the record's line size, and the dash is built for
    // that same width. The real size appears as text beside it.
    GfxSetLineWidth(ctx, 2.0);
    SetDrawRGBStrokeForState(r->lineColor, state);
    if (r->lineDash > 0) {
        DashPattern dash{};
        DashForKind(dash, 2.0f, r->lineDash);
        // Takes the length actually drawn, so that the fitted ends match this line.
        DashSetFitted(ctx, dash, length);
    }
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x, ly);
    GfxAddLineToPoint(ctx, x + length, ly);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void CellDrawWireLine(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr || r == nullptr) return;
    float ly = LineSampleY(y, h);
    float length = w - 40;
    // One value holds two colours: the high half of each byte belongs to the first, the low half
    // to the second. 0x12AB34 gives 0x10A030 and 0x20B040.
    uint32_t first = r->lineColor & 0xF0F0F0;
    uint32_t second = (r->lineColor << 4) & 0xF0F0F0;
    double alpha = Active(state) ? 1.0 : 0.4;
    // Strokes the same segment again with another colour and width, so the order of the calls
    // decides what lies on top.
    auto stroke = [&](GfxColor color, double width) {
        GfxSetStrokeColor(ctx, color);
        GfxSetLineWidth(ctx, width);
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, x, ly);
        GfxAddLineToPoint(ctx, x + length, ly);
        GfxStrokePath(ctx);
    };
    GfxSaveGState(ctx);
    // Butt caps add nothing to the ends, so the 16-unit dashes keep their length.
    GfxSetLineCap(ctx, GfxLineCap::Butt);
    // A second colour of 0 means there is none, so black cannot be a second colour. The rim shows
    // 0.4 on either side, half of 4.0 less 3.2.
    if (second == 0 || second == first) {
        // One colour: a dark rim round the wire's colour.
        stroke(Active(state) ? GfxColor{0, 0, 0, 1} : GfxColor{0.5, 0.5, 0.5, 1}, 4.0);
        stroke(ColorOf(first, alpha), 3.2);
    } else {
        stroke(ColorOf(first, alpha), 4.0);
        // With any of the low five bits set, the second colour is dashed over the first; otherwise
        // it runs as a solid core of 1.6, leaving 1.2 of the first colour on either side.
        if (prf.PrfWireDash & 31) {
            WireDashSet(ctx);
            stroke(ColorOf(second, alpha), 3.2);
        } else {
            stroke(ColorOf(second, alpha), 1.6);
        }
    }
    GfxRestoreGState(ctx);
}

void CellDrawLineWidth(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state) {
    if (r == nullptr) return;
    ShortString text;
    CellLineWidthText(text, r->lineSize, r->sizeMetric);
    // Starts 4 units after the line sample ends, at w - 36 against w - 40.
    ItemBarDrawSmallText(x + w - 36, y, 40, h, text, 1, state);
}

void CellDrawLineSample(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state) {
    if (r == nullptr) return;
    // This bit marks a wire and has to be tested first, because CellDrawLine would take the value
    // for a dash kind.
    if (r->lineDash & 0x20)
        CellDrawWireLine(x, y, w, h, r, state);
    else
        CellDrawLine(x, y, w, h, r, state);
    CellDrawLineWidth(x, y, w, h, r, state);
}

void CellDrawTextSample(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state) {
    if (r == nullptr) return;
    ShortString family;
    // One call yields both the family name and a font. The sample is drawn at 11 points, while its
    // text names the record's real size.
    TextFont* font = FontGetFamilyName(family, r->textFont, r->textFace, 11.0f);
    if (font == nullptr) return;
    ShortString text;
    CellTextSampleText(text, family, r->textSize);
    // The baseline lies three quarters down the cell, at 12 for a height of 16. DrawLineInFont
    // also releases the font, so it must not be used afterwards.
    DrawLineInFont(font, x, y + 0.75f * h, w, ShortStringToStd(text), state);
}

void CellDrawLayer(GraphicRecord* g, const FloatRect& rect, uint32_t state) {
    ShortString text;
    CellLayerText(text, g);
    ItemBarDrawSmallText(rect.x, rect.y, rect.w, rect.h, text, 0, state);
}

void CellDrawUnit(const GraphicRecord* g, const FloatRect& rect, uint32_t state) {
    // Stands in when no drawing is shown.
    ShortString text = ShortStringFrom("pt");
    if (g != nullptr) GraphicGetUnitName(g, text);
    ItemBarDrawSmallText(rect.x, rect.y, rect.w, rect.h, text, 1, state);
}

void CellDrawScale(const GraphicRecord* g, const FloatRect& rect, uint32_t state) {
    ShortString text = ShortStringFrom("1:1");
    if (g != nullptr) GraphicGetScaleText(g, text);
    ItemBarDrawSmallText(rect.x, rect.y, rect.w, rect.h, text, 1, state);
}

// ---- Cells ----

void GraphicWindowDrawCell(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state) {
    ItemBarDrawCellBackground(item, frame.x, frame.y, frame.w, frame.h, state);
    // The background takes the whole frame; the contents go into a copy narrowed to the popup's
    // text area.
    FloatRect t = frame;
    ItemBarGetPopupTextRect(t);
    // May be null. The cell functions called below cope with a missing window or drawing, each
    // with its own empty state or default text.
    GraphicRecord* g = w ? w->graphic : nullptr;
    switch (item->id) {
    case 48:
        CellDrawFill(t.x, t.y, t.w, t.h, w, state);
        break;
    case 32:
        CellDrawLineSample(t.x, t.y, t.w, t.h, w, state);
        break;
    case 64:
        CellDrawTextSample(t.x, t.y, t.w, t.h, w, state);
        break;
    case 80:
        CellDrawLayer(g, t, state);
        break;
    // These cells show a fixed title, looked up under the item's own id.
    case 97:
    case 98:
    case 104: {
        ShortString title;
        GetMenuText(title, item->id, 0);
        ItemBarDrawSmallText(t.x, t.y, t.w, t.h, title, 1, state);
        break;
    }
    case 323:
        CellDrawUnit(g, t, state);
        break;
    case 324:
        CellDrawScale(g, t, state);
        break;
    case 532: {
        ShortString kind;
        // Without a drawing the text stays empty, but the label below is still drawn.
        if (g != nullptr) kind = SymbolKindText(g->symKind);
        ItemBarDrawSmallText(t.x, t.y, t.w, t.h, kind, 0, state);
        ItemBarDrawIconLabel(item, frame.x, 36, frame.w, 16, state);
        break;
    }
    default:
        break;
    }
}

void ToolbarDrawPageCell(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state) {
    bool shown = w != nullptr && w->graphic != nullptr;
    // Without a drawing only the pressed bit survives, so the cell looks inactive but still
    // answers to a click.
    if (!shown) state &= kDrawPressed;
    ItemBarDrawIconCell(item, frame.x, frame.y, frame.w, frame.h, state);
    if (item->id != 139) return;
    ShortString text = ShortStringFrom("-");
    // The dash remains when the drawing has no owner, since the number is looked up through the
    // owner's page.
    if (shown && w->graphic->owner > 0) PgeNumberToText(text, PgeGetNumber(uint32_t(w->graphic->owner)));
    ItemBarDrawText(frame.x + 20, frame.y - 2, frame.w - 30, frame.h, text, 4, 1, 1, state);
}

void BarDrawEditField(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    if (w == nullptr || w->graphic == nullptr) {
        WidgetDrawEditFrame(ctx, frame, 0);
        return;
    }
    // Without an open text view nothing else would draw the text, so the current bit is dropped
    // before it can cause the early return below. The frame then also loses its current look.
    if (w->barField == nullptr) state &= ~kDrawCurrent;
    WidgetDrawEditFrame(ctx, frame, state);
    // The field being typed in is the open text view's, which draws itself.
    if (state & kDrawCurrent) return;
    // The replace text does not come from the drawing, so it is handled before the fields read
    // from the record.
    if (item->id == kReplaceFieldId) {
        ItemBarDrawCFText(frame.x + 2, frame.y, frame.w - 4, frame.h, ReplaceTextGet(), 4, 0, 1, state);
        return;
    }
    ShortString text;
    if (item->id == kPageNumberFieldId)
        PgeNumberToText(text, w->graphic->pageNumber); // a page document's page-number field
    else
        InfoFieldText(w->graphic, item->id, text);
    ItemBarDrawText(frame.x + 2, frame.y, frame.w - 4, frame.h, text, 4, 0, 1, state);
}

void FindBarDrawSearchField(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    (void)item;
    // With no drawing shown, an empty frame is drawn in state 0, without glass, triangle or text.
    if (w == nullptr || w->graphic == nullptr) {
        WidgetDrawSearchFrame(ctx, frame, 0);
        return;
    }
    WidgetDrawSearchFrame(ctx, frame, state);
    DrawSearchGlass(ctx, frame, state);
    DrawPopupTriangle(ctx, frame.x + 17, frame.y + 9, 3, state);
    // While the field is typed in, its text view shows the text.
    bool typing = (state & kDrawCurrent) && w->barField != nullptr;
    if (!FindTextIsSet() || typing) return;
    // Insets the text by 24 on both sides, so a field 200 wide leaves 152; the glass and the
    // triangle stand in the left margin.
    ItemBarDrawCFText(frame.x + 24, frame.y, frame.w - 48, frame.h, FindTextGet(), 4, 0, 1, state);
}

void GraphicWindowDrawZoomBox(GraphicWindowRecord* w, float x, float y, float w_, float h, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    FloatRect box{x, y, w_, h};
    WidgetDrawBox(ctx, box, state);
    bool shown = w != nullptr && w->graphic != nullptr;
    // The triangle takes the rightmost 12 units, which the text below leaves free. It turns
    // inactive without a drawing, while the percentage is still shown.
    DrawSubmenuTriangle(ctx, FloatRect{x + w_ - 12, y, 12, h}, shown ? state : 0);
    ShortString text = ShortStringFrom("####%");
    // Without a window record the box reads 100%.
    FillNumberTemplate(text, w != nullptr ? w->zoomPercent : 100);
    ItemBarDrawText(x, y, w_ - 12, h, text, 10, 1, 1, state);
}

void StyleBarDrawGridText(GraphicWindowRecord* w, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr || w == nullptr || w->styleBar == nullptr || !(w->head.partFlags & 0x20)) return;
    // Starts empty: if the rectangle is not filled in, its width becomes -4 and the function
    // returns before drawing.
    FloatRect r{0, 0, 0, 0};
    ItemBarFindItemRect(w->styleBar, 1, r);
    r.w -= 4;
    if (r.w <= 0) return;
    // Painted before the snap test, so that switching the grid off wipes the old text.
    WidgetDrawBarBackground(ctx, r, state);
    // Twenty units or less are too narrow for the text, so just the background is drawn.
    if (!(w->option & kModeSnapGrid) || r.w <= 20 || w->graphic == nullptr) return;
    int32_t n = GraphicGridWidthItem(w->graphic);
    if (n < 1) return;
    ShortString text;
    // The grid width's item number selects the menu text, so the bar reads the same as the menu.
    GetMenuText(text, 322, uint32_t(n));
    ItemBarDrawText(r.x, r.y, r.w, r.h, text, 4, 2, 1, state);
}

// ---- Dispatch ----

void GraphicWindowDrawItem(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state) {
    float x = frame.x, y = frame.y, wd = frame.w, h = frame.h;
    bool shown = w != nullptr && w->graphic != nullptr;
    // The item's kind picks the drawing function. Window and drawing may be missing; the functions
    // that receive w check for that themselves.
    switch (ItemBarKindOf(item)) {
    case kItemKindIcon:
        IconDrawById(frame, item->id, state);
        break;
    case kItemKindTool:
        ItemBarDrawToolButton(item, x, y, wd, h, state);
        break;
    case kItemKindToggle:
        ItemBarDrawToggleIcon(item, x, y, wd, h, state);
        break;
    case kItemKindPopupCell:
        GraphicWindowDrawCell(w, item, frame, state);
        break;
    case kItemKindMark:
        // Marks get state 0 without a drawing, so not even a pressed look remains.
        ItemBarDrawMarkButton(item, x, y, wd, h, shown ? state : 0);
        break;
    case kItemKindIconButton:
        // "Insert Page" looks enabled in an active window even without a shown page.
        if (item->id == 538 && w != nullptr && WinIsActive(w->head.window)) state |= kDrawActive;
        ItemBarDrawIconButton(item, x, y, wd, h, state);
        break;
    case kItemKindIconCell:
        ToolbarDrawPageCell(w, item, frame, state);
        break;
    case kItemKindTextButton:
        ItemBarDrawTextButton(item, x, y, wd, h, state);
        break;
    case kItemKindCloseBox:
        ItemBarDrawPlainCell(item, x, y, wd, h, state);
        break;
    case kItemKindListText:
        ItemBarDrawListText(item, x, y, wd, h, state);
        break;
    case kItemKindEditField:
        BarDrawEditField(w, item, frame, state);
        break;
    case kItemKindSearchField:
        FindBarDrawSearchField(w, item, frame, state);
        break;
    default:
        break;
    }
}

static bool Meets(const FloatRect& a, const FloatRect& b) {
    // Strict comparisons: rectangles that merely touch do not meet, so an item ending at x 10 is
    // not redrawn for a region starting at 10.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void GraphicWindowDrawBar(GraphicWindowRecord* w, const ItemBar* bar, const FloatRect* region, bool windowActive) {
    if (bar == nullptr || CurrentContext == nullptr) return;
    bool shown = w != nullptr && w->graphic != nullptr;
    // Items look active only when the window is active and shows a drawing.
    uint32_t base = (windowActive && shown) ? kDrawActive : 0;
    // In a window narrower than the bar's items, the items packed to the right run on past the bar's end; they are
    // cut at the bar's frame so that they never draw over the layer list or past the window.
    GfxSaveGState(CurrentContext);
    GfxClipToRect(CurrentContext, GfxRect{bar->x, bar->y, bar->w, bar->h});
    // Items count from 1, and the active index is compared on the same count.
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i) {
        const ItemBarItem* item = ItemBarGetItem(bar, i);
        if (!(item->flags & kItemVisible)) continue;
        FloatRect frame;
        ItemBarGetItemFrame(bar, item, frame);
        // A null region redraws the whole bar.
        if (region != nullptr && !Meets(frame, *region)) continue;
        uint32_t state = base | (i == ItemBarGetActive(bar) ? kDrawCurrent : 0);
        GraphicWindowDrawItem(w, item, frame, state);
    }
    // Comes after the items, because it paints its own background over item 1 of the style bar. It
    // is still inside the clip, and it gets the base state without the current bit.
    if (w != nullptr && bar == w->styleBar) StyleBarDrawGridText(w, base);
    GfxRestoreGState(CurrentContext);
}
