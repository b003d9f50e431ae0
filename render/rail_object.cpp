/*
 * Lays the entries of a cabinet list out along an element's rails and draws them with pictures,
 * numbers, selection and row breaks. WorkDraw fills one RailLayoutState and walks the element's
 * items; where articles are laid out, a rail goes through RailLayout to RailLayoutRow, which
 * returns the entry index the next rail begins at, so the rails share one list in item order.
 * Drawing also writes: accessories placed beside their article are flagged in the list, and each
 * rail item receives its first index and count. Article pictures are kept between draws by symbol
 * id and version, under a mutex.
 */
#include "render/rail_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/data_buffer.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/number_text.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"
#include "platform/pdf.h"
#include "render/cabinet_lists.h"
#include "render/line_styles.h"
#include "render/placed_images.h"
#include "render/rail_articles.h"
#include "render/slot_symbols.h"
#include "render/text_drawing.h"
#include "texts/text_lookup.h"

namespace {

constexpr uint32_t kNoteRed = 0xFF0101;

// Gives 0 for a list number of 0 or below; callers take an offset of 0 as no list and leave early.
uint32_t ListOffset(int32_t list) {
    return list > 0 ? CabGetListOffset(uint32_t(list)) : 0;
}

// Returns the whole entry word, flag bits included, so callers mask it with kCabRefMask before
// using it as a reference. An index below 1 or an entry without a pointer reads as 0, just like an
// empty entry.
uint32_t RawEntry(uint32_t offset, int32_t j) {
    uint32_t* p = j >= 1 ? CabGetEntryPtr(offset, j) : nullptr;
    return p ? *p : 0;
}

// Only adds bits and keeps those already set. The write goes through the entry pointer into the
// list, so it outlasts the current draw.
void SetEntryBits(uint32_t offset, int32_t j, uint32_t bits) {
    if (uint32_t* p = j >= 1 ? CabGetEntryPtr(offset, j) : nullptr) *p |= bits;
}

void WhiteBox(GfxContext* ctx, const FloatRect& box) {
    if (!ctx || !(box.w > 0) || !(box.h > 0)) return;
    DrawSetFillColor(ctx, 0xFFFFFF);
    GfxFillRect(ctx, {box.x, box.y, box.w, box.h});
    GfxSetLineWidth(ctx, 0.5);
    DrawSetStrokeColor(ctx, Pen.lineColor);
    GfxStrokeRect(ctx, {box.x, box.y, box.w, box.h});
}

RailSymbolPreviewReader gSymbolPreviewReader = nullptr;
RailSymbolVersion gSymbolVersion = nullptr;

// The pictures of the articles' symbols as read, by symbol id: the PDF ready to draw (or the bytes of another kind
// of picture) and the version of the symbol they were read from. A cabinet redrawn draws them without reading or
// decoding them again.
struct KeptPicture {
    // 0 means nothing read yet. WorkDrawArticle keeps pictures only under versions other than 0,
    // so a freshly created map entry differs from the symbol's version and is read on first use.
    uint64_t version = 0;
    std::vector<uint8_t> bytes;
    PdfDoc* doc = nullptr;
};
struct KeptPictures {
    std::mutex lock;
    std::unordered_map<uint32_t, KeptPicture> byId;
    // Takes no lock itself; the caller must hold it. The PDFs are released by hand because
    // KeptPicture has no destructor that would do it.
    void Clear() {
        for (auto& [id, kept] : byId)
            if (kept.doc) PdfDocRelease(kept.doc);
        byId.clear();
    }
};
KeptPictures& Kept() {
    static KeptPictures kept;
    return kept;
}

// Draws the picture of those bytes; false when there are none.
bool DrawPictureBytes(GfxContext* ctx, const FloatRect& box, const std::vector<uint8_t>& bytes, PdfDoc* doc) {
    if (doc)
        DrawPDFInFrame(ctx, box, doc);
    else if (!bytes.empty())
        DrawDataInFrame(ctx, box, bytes.data(), bytes.size());
    return doc || !bytes.empty();
}

// An article drawn in its box, moved up by the offset: the picture of the library symbol its article names (field
// 19) when the open library has it, else a framed white box of its size.
void WorkDrawArticle(GfxContext* ctx, FloatRect box, uint32_t reference, float offset) {
    box.y -= offset;
    if (!ctx) return;
    uint32_t id = gSymbolPreviewReader ? SymRefGetArticleSymbolId(reference) : 0;
    // Version 0 means the picture cannot be kept: it is then read for this one draw and released
    // again. With id 0 there is no picture at all and the white box is drawn.
    uint64_t version = id && gSymbolVersion ? gSymbolVersion(id) : 0;
    if (version != 0) {
        KeptPictures& kept = Kept();
        // Held until the picture is drawn, so that RailSetSymbolPreviewReader on another thread
        // cannot release the PDF in use. The reader called below must not install a reader or draw
        // articles itself, as std::mutex is not recursive.
        std::lock_guard<std::mutex> hold(kept.lock);
        KeptPicture& picture = kept.byId[id];
        if (picture.version != version) {
            if (picture.doc) PdfDocRelease(picture.doc);
            // The version is stored before reading, so a symbol without a picture is remembered as
            // empty and not read again until its version changes; the old PDF has to be released
            // before this assignment drops its pointer.
            picture = KeptPicture{version, {}, nullptr};
            if (DataBuffer* preview = gSymbolPreviewReader(id)) {
                const uint8_t* data = DataBytes(preview);
                picture.bytes.assign(data, data + DataLength(preview));
                ReleaseRef(preview);
            }
            if (!picture.bytes.empty() && ImageDataType(picture.bytes.data(), picture.bytes.size()) == kExtPdf)
                picture.doc = PdfPictureOpen(picture.bytes.data(), picture.bytes.size());
        }
        if (DrawPictureBytes(ctx, box, picture.bytes, picture.doc)) return;
    } else if (DataBuffer* preview = id ? gSymbolPreviewReader(id) : nullptr) {
        bool drawn = DataLength(preview) > 0;
        if (drawn) DrawDataInFrame(ctx, box, DataBytes(preview), DataLength(preview));
        ReleaseRef(preview);
        if (drawn) return;
    }
    WhiteBox(ctx, box);
}

// Finds the accessories of the article at index by scanning the entries after it for the same tag,
// a kind without kSymOwnTag and a mounting code from 17 to 21. x is the article's left edge, y the
// row's centre line, cw and ch the article's size.
void WorkDrawAccessories(RailLayoutState& s, uint32_t offset, int32_t index, uint32_t ref, float x, float y, float cw,
                         float ch) {
    uint32_t tag = SymRefGetKen(ref);
    int32_t n = int32_t(CabGetWord(offset));
    for (int32_t k = index + 1; k <= n; ++k) {
        uint32_t other = RawEntry(offset, k) & kCabRefMask;
        if (!other || (SymRefGetKind(other) & kSymOwnTag) || SymRefGetKen(other) != tag) continue;
        uint32_t type = SymRefGetTyp(other);
        int32_t code = TypGetMountingCode(type);
        if (code < 17 || code > 21) continue;
        float aw = TypGetDimension(type, kArticleWidth, s.scale), ah = TypGetDimension(type, kArticleHeight, s.scale);
        FloatRect box{x, y - ah / 2, aw, ah};
        // Code 17 keeps the default box, flush left and centred on the row. With y 100, ch 40 and
        // ah 10, code 20 puts the top at 70, so the box ends at the article's upper edge 80; code
        // 21 starts at the lower edge 120.
        switch (code) {
        case 18:
            box.x = x + (cw - aw) / 2;
            break;
        case 19:
            box.x = x + cw - aw;
            break;
        case 20:
            box.y = y - ch / 2 - ah;
            break;
        case 21:
            box.y = y + ch / 2;
            break;
        default:
            break;
        }
        if (s.mode & kWorkArticles) WorkDrawArticle(s.ctx, box, other, 0);
        // From now on RailEntryWidth gives this entry a negative width, so RailLayoutRow, reaching
        // it later, neither draws it again nor moves on for it.
        SetEntryBits(offset, k, kCabAccessory);
    }
}

void WorkDrawEntryNumber(RailLayoutState& s, uint32_t ref, float x, float y, float w, float h) {
    if (s.numbering == 0) return;
    int32_t tag = int32_t(SymRefGetKen(ref));
    // Neighbouring entries with the same tag form one device and get a single number. The counter
    // advances before the checks for empty text and a missing context, so these do not shift later
    // numbers.
    if (tag == s.lastTag) return;
    s.lastTag = tag;
    s.counter += 1;
    ShortString text;
    if (s.numbering == 1)
        KenGetName(text, uint32_t(tag), pro.bmk);
    else
        FillNumberTemplateText(text, "#####", s.counter);
    if (text.length == 0 || !s.ctx) return;
    float size = s.labelSize;
    // The text stands upright, so its size is what must fit across the article. Text that does not
    // fit is reckoned at half the length: 4 characters at size 8 take 16 instead of 32.
    bool narrow = size > w;
    float length = float(text.length) * size * (narrow ? 0.5f : 1.0f);
    bool above = narrow && s.labelSide;
    // Narrow neighbours alternate sides so that their texts do not collide: starting from 0, the
    // first goes below, the second above, the third below. A wide article resets this, so the next
    // narrow one is below again.
    s.labelSide = narrow ? uint8_t(!s.labelSide) : 0;
    // Reading upward, a quarter turn anticlockwise at x + 1.
    float top = above ? y - h / 2 - size / 4 - length : y + h / 2 + size / 4;
    GfxSaveGState(s.ctx);
    GfxTranslateCTM(s.ctx, x + 1, top + length);
    GfxRotateCTM(s.ctx, -M_PI / 2);
    Pen.font = s.labelFont;
    Pen.face = s.labelFace;
    Pen.textSize = size;
    Pen.textColor = s.labelColor;
    // The length is only an estimate, so the text is set flush to the end nearest the article: its
    // start when above, its end when below.
    Pen.justification = above ? 0 : 2;
    DrawConcatTextFlip(s.ctx, 0, 0, 1, 1);
    TextDrawSingle(s.ctx, 0, 0, length, size, ShortStringView(text));
    GfxRestoreGState(s.ctx);
}

// Returns the half height that the selection fill uses around the centre line y. An empty entry
// gives half the rail height, so it can still be shown selected.
float WorkDrawEntry(RailLayoutState& s, uint32_t offset, int32_t index, float x, float y, float w, uint32_t ref) {
    if (!ref || !SymRefGetKind(ref)) return s.railHeight / 2;
    uint32_t type = SymRefGetTyp(ref);
    float h = TypGetDimension(type, kArticleHeight, s.scale);
    if ((s.mode & kWorkArticles) && h > 0) {
        WorkDrawArticle(s.ctx, {x, y - h / 2, w, h}, ref, 0);
        if ((SymRefGetKind(ref) & 0x1F00) == 0x1D00) WorkDrawAccessories(s, offset, index, ref, x, y, w, h);
    }
    if (s.mode & kWorkNumbers) WorkDrawEntryNumber(s, ref, x, y, w, h);
    return h / 2;
}

void SelectionFill(GfxContext* ctx) {
    if (DrawMode & kModeInverted)
        GfxSetFillColor(ctx, {0.4, 0.6, 1.0, 0.5});
    else
        GfxSetFillColor(ctx, {0.2, 0.4, 0.8, 0.5});
}

// Turns the rail's rect into a row start on its centre line and a free length, and returns the
// entry index for the next rail. A vertical rail is drawn as a horizontal row turned a quarter
// about its start: with x 10, w 20 and h 300 the row starts at x 20 and has 300 to fill.
int32_t RailLayout(RailItem& rail, RailLayoutState& s, int32_t first) {
    s.module = rail.module * s.scale;
    s.railHeight = rail.height * s.scale;
    bool horizontal = RectIsHorizontal(rail.rect);
    float x, y;
    GfxSaveGState(s.ctx);
    if (horizontal) {
        x = s.originX + rail.rect.x;
        y = s.originY + rail.rect.y + s.railHeight / 2;
        s.remaining = rail.rect.w;
    } else {
        x = s.originX + rail.rect.x + rail.rect.w / 2;
        y = s.originY + rail.rect.y;
        s.remaining = rail.rect.h;
        GfxTranslateCTM(s.ctx, x, y);
        GfxRotateCTM(s.ctx, M_PI / 2);
        GfxTranslateCTM(s.ctx, -x, -y);
    }
    int32_t next = RailLayoutRow(x, y, s, first);
    GfxRestoreGState(s.ctx);
    rail.first = first;
    rail.count = s.shown;
    return next;
}

} // namespace

void RailSetSymbolPreviewReader(RailSymbolPreviewReader reader, RailSymbolVersion version) {
    KeptPictures& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    // Pictures read by the former reader must go before the new one is used, since its ids and
    // versions may coincide with theirs.
    kept.Clear();
    gSymbolPreviewReader = reader;
    gSymbolVersion = version;
}

// The sign carries meaning: above 0 the entry takes room, below 0 it is an accessory drawn with
// its article. A row break without an article has width 0, and any other entry without one is an
// empty place one module wide.
float RailEntryWidth(uint32_t entry, const RailLayoutState& s) {
    uint32_t ref = entry & kCabRefMask;
    if (ref) {
        float w = TypGetDimension(SymRefGetTyp(ref), kArticleWidth, s.scale);
        return (entry & kCabAccessory) ? -w : w;
    }
    if (entry & kCabRowBreak) return 0;
    return s.module;
}

// A row break drawn as a gap that the row goes on after: with articles shown the gap mark stands at the next
// module boundary but one; otherwise the gap is two modules wide. Returns the x the row goes on at.
static float WorkDrawBreakGap(RailLayoutState& s, float x, float y) {
    float m = s.module;
    if (s.mode & kWorkArticles) {
        // With originX 0, m 10 and x 34, 5.3 is cut to 5: the mark stands at 50 and the row goes
        // on at 60. Subtracting 1 keeps an x on a boundary, or a rounding error past it, from
        // counting as the next module: x 30 gives 40.
        float xb = s.originX + m * std::trunc((x - s.originX - 1) / m + 2);
        if (s.ctx) WorkDrawBreakMark(s.ctx, xb, std::rint(y), s.railHeight / 2, m / 2);
        s.remaining -= (xb + m) - x;
        return xb + m;
    }
    s.remaining -= 2 * m;
    return x + 2 * m;
}

// Fills one row from entry start and returns the index the next row begins at: after a break or an
// entry that does not fit, else n + 1 at the end of the list. Without a list, start comes back
// unchanged. x moves along the row while s.remaining shrinks by the same amount.
int32_t RailLayoutRow(float x, float y, RailLayoutState& s, int32_t start) {
    s.first = start;
    s.shown = 0;
    uint32_t offset = ListOffset(s.list);
    if (!offset) return start;
    int32_t n = int32_t(CabGetWord(offset));
    int32_t j = start;
    for (; j <= n; ++j) {
        uint32_t entry = RawEntry(offset, j);
        // Marked entries take no room and are not counted in s.shown, so the returned index less
        // start can exceed s.shown.
        if (entry & kCabMarked) continue;
        float w = RailEntryWidth(entry, s);
        if (w > s.remaining) {
            // The entry that does not fit shows on no rail; the next rail goes on after it.
            return j + 1;
        }
        s.shown += 1;
        float left = x, h;
        if (w > 0) {
            h = s.place ? s.place(s, offset, j, x, y, w, entry & kCabRefMask)
                        : WorkDrawEntry(s, offset, j, x, y, w, entry & kCabRefMask);
            x += w;
            s.remaining -= w;
        } else {
            h = s.halfBand;
        }
        if (s.ctx && (s.mode & kWorkSelection)) {
            // The selection may run backwards: selStart 5 with selCount -3 covers entries 2 to 4.
            // With selCount 0 there is only an insertion mark, at the left edge of entry selStart.
            int32_t a = std::min(s.selStart, s.selStart + s.selCount),
                    b = std::max(s.selStart, s.selStart + s.selCount);
            if (s.selCount != 0 && j >= a && j < b && w > 0) {
                SelectionFill(s.ctx);
                GfxFillRect(s.ctx, {left, y - h, w, 2 * h});
            } else if (s.selCount == 0 && j == s.selStart) {
                RailDrawInsertMark(s.ctx, left, y, s.halfBand);
            }
        }
        // Without kWorkBreakGaps the break ends this rail and the next one starts behind it; with
        // it, the row continues on the same rail after a gap.
        if (entry & kCabRowBreak) {
            if (!(s.mode & kWorkBreakGaps)) return j + 1;
            x = WorkDrawBreakGap(s, x, y);
        }
    }
    return j;
}

// Counts the articles from an index to the end of the list and adds up their widths. Accessories
// already flagged count as articles but add no width: 17.5 and 35 with one such accessory give
// count 3 and width 52.5.
void WorkOverflow(int32_t list, int32_t from, int32_t& count, float& widthMm) {
    count = 0;
    widthMm = 0;
    uint32_t offset = ListOffset(list);
    if (!offset) return;
    int32_t n = int32_t(CabGetWord(offset));
    RailLayoutState unit{};
    // Scale 1 gives the articles' own widths, whatever scale the element is drawn at. The module
    // can stay unset, since entries without an article are skipped.
    unit.scale = 1;
    for (int32_t j = std::max(from, 1); j <= n; ++j) {
        uint32_t entry = RawEntry(offset, j);
        if (!(entry & kCabRefMask)) continue;
        ++count;
        float w = RailEntryWidth(entry, unit);
        if (w > 0) widthMm += w;
    }
}

int32_t RailDrawEntries(float x, float y, RailLayoutState& s, int32_t start) {
    return RailLayoutRow(x, y, s, start);
}

void RailDrawCut(GfxContext* ctx, float x, float y, float halfHeight, float halfWidth) {
    WorkDrawBreakMark(ctx, x, y, halfHeight, halfWidth);
}

void RailDrawInsertMark(GfxContext* ctx, float x, float y, float halfHeight) {
    WorkDrawInsertionMark(ctx, x, y, halfHeight);
}

void RailDrawProfile(GfxContext* ctx, const FloatRect& rect, int32_t railType, uint32_t fillColor) {
    DrawRailMark(ctx, rect.x, rect.y, rect.w, rect.h, railType == 32 ? '#' : ' ', fillColor);
}

// The two arrowheads point inwards at the line's ends and reach 4 units beyond them, whatever h
// is: h 50 gives a mark 108 high.
void WorkDrawInsertionMark(GfxContext* ctx, float x, float y, float h) {
    GfxSaveGState(ctx);
    GfxColor blue = (DrawMode & kModeInverted) ? GfxColor{0, 1, 1, 1} : GfxColor{0, 0, 1, 1};
    GfxSetStrokeColor(ctx, blue);
    GfxSetFillColor(ctx, blue);
    GfxSetLineWidth(ctx, 1);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x, y - h);
    GfxAddLineToPoint(ctx, x, y + h);
    GfxStrokePath(ctx);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x, y - h);
    GfxAddLineToPoint(ctx, x - 4, y - h - 4);
    GfxAddLineToPoint(ctx, x + 4, y - h - 4);
    GfxClosePath(ctx);
    GfxMoveToPoint(ctx, x, y + h);
    GfxAddLineToPoint(ctx, x - 4, y + h + 4);
    GfxAddLineToPoint(ctx, x + 4, y + h + 4);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
    GfxRestoreGState(ctx);
}

// The white stroke must come first: it wipes out a band 2 * w wide, 1.5 beyond h at both ends, and
// the thin black edges are then drawn along its sides.
void WorkDrawBreakMark(GfxContext* ctx, float x, float y, float h, float w) {
    GfxSaveGState(ctx);
    GfxSetGrayStrokeColor(ctx, 1, 1);
    GfxSetLineWidth(ctx, 2 * w);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x, y - h - 1.5);
    GfxAddLineToPoint(ctx, x, y + h + 1.5);
    GfxStrokePath(ctx);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 0.5);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x - w, y - h);
    GfxAddLineToPoint(ctx, x - w, y + h);
    GfxMoveToPoint(ctx, x + w, y - h);
    GfxAddLineToPoint(ctx, x + w, y + h);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void WorkDraw(GfxContext* ctx, GraphicRecord* g, uint32_t blockStart, uint8_t* item, uint32_t mode) {
    // An element whose item is too short for its record draws nothing: its fields would be read from the next item.
    WorkItem w{};
    if (!ctx || !g || !ItemLoad(item, w)) return;
    GfxSaveGState(ctx);
    RailLayoutState s{};
    s.ctx = ctx;
    s.mode = mode;
    s.numbering = int16_t(w.label);
    s.scale = w.scale;
    s.module = 17.5f * w.scale;
    s.halfBand = 50 * w.scale;
    s.originX = w.frame.x;
    s.originY = w.frame.y;
    s.list = int32_t(SymRefGetLink(w.sym));
    // The text style is copied now because drawing numbers and the overflow note overwrites Pen.
    s.labelFont = uint16_t(Pen.font);
    s.labelFace = uint16_t(Pen.face);
    s.labelSize = Pen.textSize;
    s.labelFlush = float(Pen.justification) / 2;
    s.labelColor = Pen.textColor;
    s.selStart = g->editRangeLoc;
    s.selCount = g->editRangeLen;
    if (Pen.rotation != 0) DrawConcatRotation(ctx, s.originX, s.originY, Pen.rotation);
    // The middle edition has no articles on its rails: it draws the rails and ducts alone, lays out nothing and
    // leaves the items as they were read, so a page from the fullest edition is saved back unchanged.
    const bool articles = EditionCurrent() == Edition::Zarvo;
    // Carried from rail to rail, so the order of the items decides which rail shows which entries.
    // After the loop it is the first entry no rail reached; without rails it stays 1 and the whole
    // list counts as overflow.
    int32_t index = 1;
    for (uint8_t* p = blockStart ? ObjItemNext(g, blockStart, item) : nullptr; p; p = ObjItemNext(g, blockStart, p)) {
        uint16_t code = ItemCode(p);
        RailItem r{};
        if (!ItemLoad(p, r)) continue;
        FloatRect at{s.originX + r.rect.x, s.originY + r.rect.y, r.rect.w, r.rect.h};
        if (code == kKindCond) {
            if (mode & kWorkRails) DrawConductorMark(ctx, at.x, at.y, at.w, at.h, r.color);
        } else if (code == kKindRail) {
            // Drawn before the layout, so that the articles lie on top of the rail.
            if (mode & kWorkRails) DrawRailMark(ctx, at.x, at.y, at.w, at.h, r.type, r.color);
            if (!articles) continue;
            index = RailLayout(r, s, index);
            ItemSetU32(p, offsetof(RailItem, first), uint32_t(r.first));
            ItemSetU32(p, offsetof(RailItem, count), uint32_t(r.count));
        }
    }
    if (articles && (mode & kWorkArticles) && !(DrawMode & kModeOutput)) {
        int32_t count = 0;
        float width = 0;
        WorkOverflow(s.list, index, count, width);
        if (count >= 1) {
            ShortString line1, line2;
            GetListText(line1, 3, 17, count);
            GetListText(line2, 3, 5, 108);
            // Passed in whole tenths, the rest cut off: 52.56 becomes 525.
            FillNumberTemplate(line2, int64_t(width * 10));
            Pen.font = 21;
            Pen.face = 1;
            Pen.textSize = 12;
            Pen.justification = 1;
            Pen.textColor = kNoteRed;
            float bottom = w.frame.y + w.frame.h;
            for (auto [text, y] : {std::pair{line1, bottom - 36}, std::pair{line2, bottom - 24}}) {
                GfxSaveGState(ctx);
                DrawConcatTextFlip(ctx, w.frame.x, y, 1, 1);
                TextDrawSingle(ctx, 0, 0, w.frame.w, 12, ShortStringView(text));
                GfxRestoreGState(ctx);
            }
        }
    }
    GfxRestoreGState(ctx);
}
