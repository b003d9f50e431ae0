// Typed info-bar values: the field over the bar, its key filter, and writing the value into the selected object.
#include "editing/info_typing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/geometry.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/number_text.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/shape_geometry.h"
#include "editing/bar_edit_field.h"
#include "editing/info_bar_hooks.h"
#include "editing/info_fields.h"
#include "editing/text_edit_hooks.h"
#include "editing/undo.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/text_field.h"

namespace {

// Carries a number from the keyboard into the selected object. A key or an insertion marks the
// open field as edited; a commit parses the text, closes the field, converts and checks the number
// in InfoStoreValue, and then has InfoApply write it. The record's infoValues array is the
// hand-over point: InfoStoreValue fills one slot, and InfoWriteObject reads that slot by field id.
// A value must therefore be stored before it is applied. A set of windows remembers which open
// field was really changed, so that leaving an untouched field writes nothing.
constexpr int16_t kFieldModeInfo = 3;
// Coordinates and lengths must stay within what the object index can hold (whole units in 16 bits).
constexpr double kCoordinateLimit = 32767.0;

// Windows whose open info field has been typed into since it opened.
std::unordered_set<const GraphicWindowRecord*>& Edited() {
    // Keyed by window address. InfoFieldOpen and InfoFieldClose both erase the window's entry, so
    // an edit in one field cannot make the next one count as edited.
    static std::unordered_set<const GraphicWindowRecord*> edited;
    return edited;
}

void MarkEdited(GraphicWindowRecord* w) {
    Edited().insert(w);
}

uint8_t KindOf(uint16_t code) {
    return uint8_t(code & 0xFF);
}

// The cosine and sine of an angle in degrees, exact for multiples of 90 degrees.
void CosSin(double degrees, double& c, double& s) {
    // Whole quarters come from the tables because the library functions leave a tiny remainder:
    // std::cos of half pi is not exactly 0, and a line set to 90 degrees would lean slightly.
    double quarter = degrees / 90.0;
    if (quarter == std::floor(quarter)) {
        int q = int(std::fmod(quarter, 4.0));
        // std::fmod keeps the sign of its first operand. For -90 degrees the quarter is -1, which
        // becomes 3 and gives cosine 0 and sine -1.
        if (q < 0) q += 4;
        static constexpr double kCos[4] = {1, 0, -1, 0};
        static constexpr double kSin[4] = {0, 1, 0, -1};
        c = kCos[q];
        s = kSin[q];
        return;
    }
    double r = degrees * std::numbers::pi / 180.0;
    c = std::cos(r);
    s = std::sin(r);
}

float Value(const GraphicRecord* g, InfoValue v) {
    return g->infoValues[v];
}

void SetFrameValue(uint8_t* item, size_t at, float v) {
    // Items may be too short to hold the value at this offset; the length test keeps the write
    // from running past the item's end.
    if (ItemHas(item, at, 4)) ItemSetF32(item, at, v);
}

// Point lists and paths: every coordinate of one axis moved or scaled about its minimum.
void WritePointList(GraphicRecord* g, uint8_t* item, int32_t id) {
    // Works on a copy of the points and writes it back at the end, so each early return leaves the
    // item untouched. That covers an empty list and the ids that have no meaning here, such as
    // angle or radius.
    std::vector<FloatPoint> points = ItemPoints(item);
    if (points.empty()) return;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const FloatPoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    switch (id) {
    case kInfoX:
        for (FloatPoint& p : points)
            p.x += Value(g, kInfoValueX) - minX;
        break;
    case kInfoY:
        for (FloatPoint& p : points)
            p.y += Value(g, kInfoValueY) - minY;
        break;
    case kInfoW:
        // Without an extent on the axis there is nothing to scale: the points stay as they are.
        if (maxX == minX) return;
        // The left edge stays fixed. With x from 10 to 30 and a typed width of 40 the factor is 2,
        // so a point at 20 moves to 30 and the right edge to 50. A width of 0 puts all points on
        // one x, after which the test above blocks further scaling.
        for (FloatPoint& p : points)
            p.x = minX + (p.x - minX) * (Value(g, kInfoValueW) / (maxX - minX));
        break;
    case kInfoH:
        if (maxY == minY) return;
        for (FloatPoint& p : points)
            p.y = minY + (p.y - minY) * (Value(g, kInfoValueH) / (maxY - minY));
        break;
    default:
        return;
    }
    ItemSetPoints(item, points.data(), int32_t(points.size()));
}

// A line's (or curve's) end point `end` set from the stored values.
void WriteVector(GraphicRecord* g, uint8_t* item, int32_t end, int32_t id) {
    // Index 0 is the start point and `end` the last one: 1 for a line, 2 for a curve, whose point
    // 1 is left alone. X and Y move the start point only, so the other end stays put and the
    // extent changes; W and H move the far end relative to the start.
    FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, end);
    switch (id) {
    case kInfoX:
        a.x = Value(g, kInfoValueX);
        break;
    case kInfoY:
        a.y = Value(g, kInfoValueY);
        break;
    case kInfoW:
        b.x = a.x + Value(g, kInfoValueW);
        break;
    case kInfoH:
        b.y = a.y + Value(g, kInfoValueH);
        break;
    case kInfoAngle: {
        // Angle and length are written for two-point lines only; a curve passes 2 and is left as
        // it is.
        if (end != 1) return;
        double length = GeoHypot(b.x - a.x, b.y - a.y), c = 1, s = 0;
        CosSin(Value(g, infoAngle), c, s);
        // The line turns about its start point and keeps its length. The sine is subtracted, so
        // positive angles lead to smaller y: from (100, 100) with length 50, an angle of 90 gives
        // (100, 50).
        b = {float(a.x + length * c), float(a.y - length * s)};
        break;
    }
    case kInfoLength: {
        if (end != 1) return;
        double dx = b.x - a.x, dy = b.y - a.y, length = GeoHypot(dx, dy), target = Value(g, infoLength);
        if (length > 0) {
            // Scales along the present direction: an offset of (3, 4) has length 5, and a typed
            // length of 10 makes it (6, 8).
            b = {float(a.x + dx * target / length), float(a.y + dy * target / length)};
        } else {
            // Coinciding end points have no direction and would divide by zero, so the stored
            // angle supplies one.
            double c = 1, s = 0;
            CosSin(Value(g, infoAngle), c, s);
            b = {float(a.x + target * c), float(a.y - target * s)};
        }
        break;
    }
    default:
        return;
    }
    ItemSetPointAt(item, 0, a);
    ItemSetPointAt(item, end, b);
}

// Every coordinate the main item holds after a write lies within the drawing's range.
bool MainItemInRange(const uint8_t* item) {
    auto ok = [](double v) { return std::isfinite(v) && std::fabs(v) <= kCoordinateLimit; };
    uint8_t kind = KindOf(ItemCode(item));
    bool points = kind == kKindPnt || kind == kKindLine || kind == kKindCrve || kind == kKindPoly ||
                  kind == kKindPath || kind == kKindFree;
    // Kinds made of points are checked point by point; other kinds are judged by the rectangle at
    // offset 4, and an item too short to hold one passes.
    int32_t n = ItemPointCount(item);
    if (points) {
        for (int32_t k = 0; k < n; ++k) {
            FloatPoint p = ItemPointAt(item, k);
            if (!ok(p.x) || !ok(p.y)) return false;
        }
        return true;
    }
    if (!ItemHas(item, 4, 16)) return true;
    FloatRect r = ItemRect(item);
    // The far edges are checked too: x 32000 with width 1000 ends at 33000 and fails, although
    // each number alone is within the limit. The sum is taken in double so that float rounding
    // cannot hide an overshoot.
    return ok(r.x) && ok(r.y) && ok(double(r.x) + r.w) && ok(double(r.y) + r.h);
}

uint8_t* MainItem(GraphicRecord* g, ObjectEntry* e) {
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
        if (ItemIsMain(ItemCode(item))) return item;
    return nullptr;
}

// Writes the value into the current object on trial and puts the block back: whether the result stays in range.
bool ResultInRange(GraphicRecord* g, int32_t id) {
    // The value must already be in infoValues, since InfoWriteObject reads it from there. A
    // missing entry or block counts as in range, there being nothing to check.
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    uint8_t* block = e ? ObjGetBlock(g, e->offset) : nullptr;
    if (!block) return true;
    // The block's first four bytes give its size, so this copies the whole object with all its
    // items.
    std::vector<uint8_t> saved(block, block + LoadU32(block));
    uint32_t status = e->status;
    InfoWriteObject(g, g->selIndex, id);
    uint8_t* main = MainItem(g, e);
    bool inRange = !main || MainItemInRange(main);
    // The block and the status are what the trial write changes: a new width of a text also sets
    // kStatusRelayout. If InfoWriteObject ever gains another side effect, it has to be undone here
    // as well.
    std::memcpy(ObjGetBlock(g, e->offset), saved.data(), saved.size());
    e->status = status;
    return inRange;
}

int32_t Refuse() {
    // The message number doubles as the nonzero status that InfoStoreValue returns for a refusal.
    AlertMessageBeep(kInfoOutOfRangeMessage);
    return kInfoOutOfRangeMessage;
}

ItemBarItem* OpenItem(GraphicWindowRecord* w) {
    // The bar-field mode is tested because the same field slot of the window can serve other bars,
    // whose item index would mean nothing in the info bar.
    return w && w->infoBar && w->fieldMode == kFieldModeInfo ? ItemBarGetItem(w->infoBar, w->fieldItem) : nullptr;
}

} // namespace

uint32_t InfoFieldsEditable(GraphicRecord* g) {
    return g && g->selCount == 1 && !EditIsActive(g) ? kItemField : 0;
}

void InfoFieldTextById(GraphicWindowRecord* w, ShortString& out, int32_t item) {
    if (!w || !w->graphic || !w->infoBar) return;
    InfoFieldText(w->graphic, ItemBarGetItemId(w->infoBar, item), out);
}

void InfoBarReset(GraphicWindowRecord* w) {
    if (!w || !(w->head.partFlags & kWindowPartInfoBar)) return;
    if (w->graphic) {
        w->graphic->infoField = -1;
        w->graphic->infoFlags = 0;
    }
    InfoBarArrange(w->infoBar, InfoLayoutMask(kInfoLayoutNothing));
}

std::string InfoFieldFilterTyped(const std::string& current, const std::string& typed) {
    std::string out;
    for (char c : typed) {
        if ((c >= '0' && c <= '9') || c == '-')
            out += c;
        else if (c == ',' || c == '.')
            out += '.';
    }
    // The field holds plain ASCII, so bytes count characters.
    size_t room = current.size() < size_t(kInfoFieldMaxLength) ? size_t(kInfoFieldMaxLength) - current.size() : 0;
    // The limit applies to the filtered text: with 13 characters present, "1 234,5" becomes
    // "1234.5" and is cut to "12" with a beep. Characters dropped by the filter cause no beep.
    if (out.size() > room) {
        out.resize(room);
        WinBeep();
    }
    return out;
}

View* InfoFieldOpen(GraphicWindowRecord* w, int32_t item) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g || !w->infoBar || !InfoFieldsEditable(g) || !ItemBarIsEditField(w->infoBar, item)) return nullptr;
    if (w->barField) return nullptr; // another bar field is open: the caller commits it first
    ShortString text;
    InfoFieldTextById(w, text, item);
    TextViewHandlers handlers;
    // The handlers hold the bare window pointer, so the field must be closed before its window
    // record goes away.
    handlers.changed = [w] { MarkEdited(w); };
    handlers.returnKey = [w] {
        InfoFieldCommit(w);
        return true;
    };
    handlers.tabKey = [w](bool backward) {
        InfoFieldTab(w, backward);
        return true;
    };
    // Cleared before the field is created, so that it starts as unedited; the flag in partFlags is
    // set only once a view exists.
    Edited().erase(w);
    View* field = BarEditFieldOpen(w, w->infoBar, text, item, kFieldModeInfo, handlers, InfoFieldFilterTyped);
    if (!field) return nullptr;
    w->head.partFlags |= kWindowPartInfoFieldOpen;
    // Typing a value works on the selection: the window returns to the selection tool.
    if (w->tool != 0) {
        w->tool = 0;
        ItemBarSetActiveRedraw(w->toolColumn, 1);
    }
    GraphicWindowUpdateMenus(g);
    return field;
}

bool InfoFieldClick(GraphicWindowRecord* w, int32_t item) {
    if (!w || !w->graphic || !InfoFieldsEditable(w->graphic)) return false;
    if (!ItemBarIsEditField(w->infoBar, item)) return false;
    return InfoFieldOpen(w, item) != nullptr;
}

int32_t InfoFieldKey(GraphicWindowRecord* w, uint32_t c) {
    if (!w || w->fieldMode != kFieldModeInfo || !w->barField) return kInfoKeyNotTaken;
    View* field = w->barField;
    switch (c) {
    case 1:
    case 4:
        return TextFieldMoveCaretHomeEnd(field, int32_t(c)) == 0 ? 0 : kInfoKeyNotTaken;
    case 3:
    case 13:
        InfoFieldCommit(w);
        return 0;
    case 9:
        InfoFieldTab(w, (WinGetModifiers() & WinModShift) != 0);
        return 0;
    case 8:
    case 127:
        // The key is reported as not taken so that the deletion itself happens further on; only
        // the edit is noted here, as otherwise a commit would ignore the shortened text.
        MarkEdited(w);
        return kInfoKeyNotTaken;
    default:
        break;
    }
    if ((c >= '0' && c <= '9') || c == '-' || c == ',' || c == '.') {
        // A comma is inserted as a point, matching what InfoFieldFilterTyped does with inserted
        // text.
        TextFieldInsertChar(field, uint8_t(c == ',' ? '.' : c), kInfoFieldMaxLength);
        MarkEdited(w);
        return 0;
    }
    return kInfoKeyNotTaken;
}

void InfoFieldTab(GraphicWindowRecord* w, bool backward) {
    if (!w || w->fieldMode != kFieldModeInfo) return;
    // Read before the commit, because closing the field resets fieldItem to 0.
    int32_t from = w->fieldItem;
    InfoFieldCommit(w);
    // The commit may have changed the bar's layout; the next field is sought among the fields shown now.
    if (!w->infoBar) return;
    int32_t next = ItemBarNextField(w->infoBar, from, backward);
    // If the search comes back to the same item, that field is opened again, provided it is still
    // an edit field.
    if (next != from || ItemBarIsEditField(w->infoBar, next)) InfoFieldOpen(w, next);
}

void InfoFieldCommit(GraphicWindowRecord* w) {
    ItemBarItem* item = OpenItem(w);
    if (!item) return;
    GraphicRecord* g = w->graphic;
    // Without the edited test, tabbing across the bar would write each shown text back as a value
    // and record an undo step for it.
    if (g && Edited().count(w) && w->barField) {
        ShortString text;
        // Text and id are taken while the field is still open, since InfoFieldClose disposes of
        // the view and clears the active item.
        TextFieldGetPString(w->barField, text);
        float value = PStringToFloat(text);
        int32_t id = item->id;
        // The field goes first: a refusal's alert must not find it still open and taking keys.
        InfoFieldClose(w);
        if (InfoStoreValue(g, value, id) == 0) {
            InfoApply(g, id);
            GraphicWindowRedrawInfoBar(w);
        } else {
            GraphicRefreshInfo(g);
        }
        return;
    }
    InfoFieldClose(w);
}

int32_t InfoFieldClose(GraphicWindowRecord* w) {
    if (w == nullptr || w->fieldMode != kFieldModeInfo) return 0;
    int32_t item = w->fieldItem;
    if (w->barField) {
        View* field = w->barField;
        // Detached before disposal, so code that runs during ViewDispose and looks at the window
        // finds no field and cannot dispose of it twice.
        w->barField = nullptr;
        ViewDispose(field);
    }
    if (EditorWindow == w->head.window) EditorWindow = nullptr;
    if (w->infoBar) ItemBarClearActive(w->infoBar);
    w->head.partFlags &= ~kWindowPartInfoFieldOpen;
    w->fieldMode = 0;
    w->fieldItem = 0;
    Edited().erase(w);
    return item;
}

float InfoValueToDocument(const GraphicRecord* g, float value) {
    if (!g || !g->unitRecord) return value;
    static constexpr float kFactors[] = {1, 4, 40, 400, 4000};
    int32_t unit = g->unit;
    if (unit <= kUnitPoints || unit > 4) return value;
    // For unit 4, scale 0.5 and a typed 2 this gives 2 * 0.5 * 4000 = 4000. Points, unit numbers
    // outside the table and a record without a unit record leave the value unconverted.
    return value * g->scale * kFactors[unit];
}

int32_t InfoStoreValue(GraphicRecord* g, float value, int32_t id) {
    if (!g) return -1;
    if (!std::isfinite(value)) return Refuse();
    float v = value;
    InfoValue slot;
    switch (id) {
    case kInfoX:
        // Positions are typed relative to the drawing's zero point but stored absolutely. With the
        // zero point at 50, the page edge at 0 and no unit conversion, -20 is stored as 30, while
        // -60 gives -10 and is refused.
        v = InfoValueToDocument(g, value) + g->null.x;
        if (v < g->page.x) return Refuse();
        slot = kInfoValueX;
        break;
    case kInfoY:
        v = InfoValueToDocument(g, value) + g->null.y;
        if (v < g->page.y) return Refuse();
        slot = kInfoValueY;
        break;
    case kInfoW:
        v = InfoValueToDocument(g, value);
        slot = kInfoValueW;
        break;
    case kInfoH:
        v = InfoValueToDocument(g, value);
        slot = kInfoValueH;
        break;
    case kInfoAngle:
        slot = infoAngle;
        break;
    case kInfoSweep:
        slot = infoSweep;
        break;
    case kInfoRotation:
        slot = infoRotation;
        break;
    case kInfoRadius:
        v = InfoValueToDocument(g, value);
        slot = infoRadius;
        break;
    case kInfoLength:
        v = InfoValueToDocument(g, value);
        slot = infoLength;
        break;
    default:
        return 0;
    }
    bool angle = id == kInfoAngle || id == kInfoSweep || id == kInfoRotation;
    // Finiteness is tested again because the conversion can overflow a float that was finite when
    // typed. Angles are exempt from the coordinate limit.
    if (!std::isfinite(v) || (!angle && std::fabs(double(v)) > kCoordinateLimit)) return Refuse();
    float kept = g->infoValues[slot];
    // Stored ahead of the trial write, which reads the slot; a refusal puts the former value back,
    // so infoValues never keeps a rejected number.
    g->infoValues[slot] = v;
    if (g->selCount == 1 && !ResultInRange(g, id)) {
        g->infoValues[slot] = kept;
        return Refuse();
    }
    return 0;
}

void InfoWriteObject(GraphicRecord* g, int32_t entry, int32_t id) {
    ObjectEntry* e = g ? ObjIndexEntry(g, entry) : nullptr;
    if (!e) return;
    // Items are visited in order and the walk stops at the main item, so a separate radius or
    // rotation item is reached only when it precedes the main one.
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (!ItemIsMain(code)) {
            if (code == kItemRadius && id == kInfoRadius) SetFrameValue(item, 4, Value(g, infoRadius));
            if (code == kItemRotate && id == kInfoRotation) SetFrameValue(item, 4, Value(g, infoRotation));
            continue;
        }
        uint8_t kind = KindOf(code);
        FloatRect r{};
        bool frame = ItemGetRect(item, r);
        switch (kind) {
        case kKindPnt: {
            FloatPoint p = ItemPointAt(item, 0);
            if (id == kInfoX) p.x = Value(g, kInfoValueX);
            if (id == kInfoY) p.y = Value(g, kInfoValueY);
            ItemSetPointAt(item, 0, p);
            break;
        }
        case kKindLine:
            WriteVector(g, item, 1, id);
            break;
        case kKindCrve:
            WriteVector(g, item, 2, id);
            break;
        case kKindPoly:
        case kKindFree:
        case kKindPath:
            WritePointList(g, item, id);
            break;
        case kKindRect:
        case kKindRRct:
        case kKindOval:
        case kKindArc:
        case kKindForm:
        case kKindPict:
        case kKindList:
        case kKindLogo:
            if (!frame) break;
            if (id == kInfoX) r.x = Value(g, kInfoValueX);
            if (id == kInfoY) r.y = Value(g, kInfoValueY);
            if (id == kInfoW) r.w = Value(g, kInfoValueW);
            if (id == kInfoH) r.h = Value(g, kInfoValueH);
            ItemSetRect(item, r);
            // The rectangle fills bytes 4 to 19 of the item, so these kinds keep their extra
            // values right behind it: the radius or start angle at 20, an arc's sweep at 24.
            if (id == kInfoRadius && (kind == kKindRRct || kind == kKindList || kind == kKindLogo))
                SetFrameValue(item, 20, Value(g, infoRadius));
            if (kind == kKindArc && id == kInfoAngle) SetFrameValue(item, 20, Value(g, infoAngle));
            if (kind == kKindArc && id == kInfoSweep) SetFrameValue(item, 24, Value(g, infoSweep));
            break;
        case kKindText:
        case kKindFeld:
        case kKindMemo:
            if (!frame) break;
            if (id == kInfoX) r.x = Value(g, kInfoValueX);
            if (id == kInfoY) r.y = Value(g, kInfoValueY);
            if (id == kInfoW) {
                r.w = Value(g, kInfoValueW);
                // A new width can break the lines differently, so the text is flagged for a new
                // layout. A typed height is not written for these kinds.
                e->status |= kStatusRelayout;
            }
            ItemSetRect(item, r);
            break;
        case kKindRail:
        case kKindCond:
            if (!frame) break;
            // The inverse of what the bar shows: a mark wider than high by the middle of its left end, else by the
            // middle of its top end.
            if (r.w > r.h) {
                if (id == kInfoX) r.x = Value(g, kInfoValueX);
                if (id == kInfoY) r.y = Value(g, kInfoValueY) - r.h / 2;
            } else {
                if (id == kInfoX) r.x = Value(g, kInfoValueX) - r.w / 2;
                if (id == kInfoY) r.y = Value(g, kInfoValueY);
            }
            if (id == kInfoW) r.w = Value(g, kInfoValueW);
            ItemSetRect(item, r);
            break;
        default:
            if (KindIsLabelField(kind) && frame) {
                if (id == kInfoX) r.x = Value(g, kInfoValueX);
                if (id == kInfoY) r.y = Value(g, kInfoValueY);
                if (id == kInfoW) {
                    r.w = Value(g, kInfoValueW);
                    e->status |= kStatusRelayout;
                }
                ItemSetRect(item, r);
            }
            break;
        }
        return; // the main item ends what a typed value touches
    }
}

void InfoApplyToObject(GraphicRecord* g, int32_t id) {
    ObjectEntry* e = g ? ObjIndexEntry(g, g->selIndex) : nullptr;
    if (!e || (e->status & (kStatusLocked | kStatusDeleted))) return;
    // Invalidated before the write and again after the bounds are updated, so both the old place
    // and the new one are redrawn.
    GraphicInvalEntry(g, e);
    InfoWriteObject(g, g->selIndex, id);
    e = ObjIndexEntry(g, g->selIndex);
    ObjUpdateBounds(g, e);
    GraphicInvalEntry(g, e);
    ObjSelectOnly(g, g->selIndex);
    GraphicUpdateSelection(g);
    // Reads all values back from the object, because one write can change others: moving a line's
    // start by X also alters its width, length and angle.
    InfoFromObject(g, g->selIndex);
}

void InfoApply(GraphicRecord* g, int32_t id) {
    if (!g) return;
    if (g->selCount != 1) {
        GraphicUpdateSelection(g);
        GraphicRefreshInfo(g);
        return;
    }
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    // A locked object keeps its values: nothing to undo, nothing modified.
    if (!e || (e->status & (kStatusLocked | kStatusDeleted))) {
        GraphicRefreshInfo(g);
        return;
    }
    g->objPart = id;
    // Recorded before the write, so that the step holds the object's former state.
    // InfoApplyToObject repeats the lock test, but only the one above keeps an empty step from
    // being recorded.
    UndoRecordObject(g);
    InfoApplyToObject(g, id);
    GraphicRefreshInfo(g);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
}
