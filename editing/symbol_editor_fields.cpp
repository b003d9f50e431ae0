// The symbol editor's label fields: kind change, Insert pop-up, rails and conduits, double-click dialogs.
#include "editing/symbol_editor_fields.h"

#include <algorithm>
#include <cstring>

#include "core/edition.h"
#include "core/geometry.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "core/text_metrics.h"
#include "editing/info_bar_hooks.h"
#include "editing/symbol_fields.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "render/sub_item_kinds.h"
#include "texts/text_lookup.h"
#include "ui/designation_dialogs.h"
#include "ui/symbol_kind_menu.h"
#include "ui/value_dialogs.h"

namespace {

// The low four bits of each code are its index into fieldSlots, so 0xC5 uses slot 5. Texts 1 to 4
// run from 0xC9 to 0xCC and are reached by adding 0 to 3 to kText1; the codes must stay
// consecutive.
constexpr uint8_t kDesignation = 0xC1, kLocation = 0xC3, kPosition = 0xC4, kLabel = 0xC5, kCrossRef = 0xC6,
                  kArticle = 0xC7, kDenotation = 0xC8, kText1 = 0xC9, kRemark = 0xCD, kPin = 0xCE,
                  kDescription = 0xCF;
// Rails and conduits can be inserted only while this bit is set in symKind.
constexpr uint32_t kLayoutSymbol = 0x4000;
// Tells that the canvas holds a designation. It is state kept beside the kind, so comparisons of
// kinds must mask it out.
constexpr uint32_t kHasDesignation = 0x1000;
// Offset of the field's argument word: the article field number, a cross-reference's contact kind,
// or the index of a pin or description.
constexpr size_t kArgument = offsetof(FieldItemHead, argument);

// Article field numbers of submenu 105's items.
constexpr int32_t kArticleFields[] = {0, 8, 9, 10, 12, 11, 2, 6, 3, 4, 7};
// Each value serves both as the type stored in the item and as the rail's width in millimetres.
constexpr int32_t kRailCodes[] = {35, 32};
constexpr int32_t kConduitWidths[] = {30, 40, 60, 80, 100};

// Every public function that changes the canvas relies on this test, which refuses null as well as
// ordinary pages.
bool IsCanvas(const GraphicRecord* g) {
    return g && !(g->kind & kGraphicPage);
}

bool IsLabelField(uint8_t kind) {
    return kind >= 0xC0 && kind <= 0xCF;
}

// A null entry gives 0, which matches no label field, so callers may pass the result of a failed
// lookup.
uint8_t KindOf(const ObjectEntry* e) {
    return e ? ObjStatusKind(e->status) : 0;
}

uint8_t* MainItem(GraphicRecord* g, const ObjectEntry* e) {
    return e ? ObjFindMainItem(g, e->offset) : nullptr;
}

// Whether the connection label carries a text (a labelled connection) rather than being a bare point.
bool IsLabelledConnection(GraphicRecord* g, const ObjectEntry* e) {
    // The size test makes sure that a whole field head is there before anyone reads beyond the
    // code.
    uint8_t* item = MainItem(g, e);
    return item && ItemCode(item) == (0x80 | kLabel) && ItemSize(item) >= sizeof(FieldItemHead);
}

// The label field's allowance slot; none (-1) for slot 0, the connection points, which is never counted.
int32_t CountedSlot(uint8_t kind) {
    // For example 0xC5 gives 5, while 0xC0 and any code outside the label range give -1.
    if (!IsLabelField(kind)) return -1;
    int32_t slot = kind & 15;
    return slot == 0 ? -1 : slot;
}

// The pen of a new field: the default attributes of its kind.
void FieldPen(float size, uint16_t justification, int32_t face) {
    // This overwrites the global pen and does not restore it. Each insert starts from the window's
    // pen again through BeginInsert.
    Pen.rotation = 0;
    Pen.font = -25408; // the narrow face the label fields are set in
    Pen.face = face;
    Pen.textColor = 0;
    Pen.textSize = size;
    Pen.justification = justification;
}

// A field's frame: `chars` average characters wide, one text size high, placed so that the point is its left end,
// its centre or its right end by the justification; its top at y.
FloatRect FieldFrame(FloatPoint at, float y, float size, uint16_t justification, float width) {
    // With at.x 100 and a width of 50 the frame starts at 100, 75 or 50 for justification 0, 1 or
    // 2.
    float x = justification == 0 ? at.x : justification == 1 ? at.x - width / 2 : at.x - width;
    return FloatRect{x, y, width, size};
}

// A new selected field of the code; the allowance is the caller's.
ObjectEntry* NewField(GraphicRecord* g, uint8_t code, FloatPoint at, float y, float size, uint16_t justification,
                      int32_t face, int32_t chars, uint32_t word, uint32_t reference = 0,
                      const ShortString& text = {}) {
    // The pen is set first because the constructor is given no text attributes. The new object is
    // then picked up as the last index entry, so nothing else may be added in between. The result
    // can be null, and callers that need the entry must test it.
    FieldPen(size, justification, face);
    FieldItemHead head{code, 0, FieldFrame(at, y, size, justification, TextLineHeight(size, chars)), word, reference};
    const ItemKindInfo* info = ItemKindOf(uint16_t(0x80 | code));
    ObjNewField(g, head, text, info ? info->tag : 0, kStatusSelected);
    ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g));
    if (e) ObjNormalize(g, e);
    return e;
}

// Counts the field's allowance down, or for an article field clears its number in the article-field mask.
void CountDown(GraphicRecord* g, uint8_t code, uint32_t word) {
    // Article fields are booked by number: word 3 clears bit 3 of symFields. A number of 16 or
    // more has no bit in the 16-bit mask. The slot count of article fields is not touched here;
    // SymbolInsertArticleField lowers it itself.
    if (code == kArticle) {
        if (word < 16) g->symFields = uint16_t(g->symFields & ~(1u << word));
        return;
    }
    int32_t slot = CountedSlot(code);
    // The test for more than zero keeps the unsigned count from wrapping round to 255.
    if (slot >= 0 && g->fieldSlots[slot] > 0) --g->fieldSlots[slot];
}

bool Allowed(const GraphicRecord* g, uint8_t code) {
    return g->fieldSlots[code & 15] > 0;
}

// Ends an insert: the selection and its menus follow, the canvas is modified.
void SymbolAfterInsert(GraphicRecord* g) {
    // The selection is recounted first, so that the menus and the info bar are refreshed from the
    // new state.
    GraphicRecountSelection(g);
    GraphicUpdateSelection(g);
    GraphicMarkModified(g);
    GraphicInvalFrame(g);
    GraphicWindowUpdateMenus(g);
    GraphicRefreshInfo(g);
}

// Prepares an insert: the window's pen, no selection, the insert point.
FloatPoint BeginInsert(GraphicRecord* g) {
    // Deselecting here leaves the objects made next, which are created selected, as the whole
    // selection.
    PenLoadFromWindow(g);
    GraphicDeselectAll(g);
    FloatPoint at{};
    GraphicGetInsertPoint(g, at);
    return at;
}

// True for the classes 0x800 to 0xF00, so 0xC00 passes and 0x500 does not.
bool IsMainKind(uint32_t kind) {
    return (kind & 0x800) != 0;
}

bool InsertDesignation(GraphicRecord* g, FloatPoint at) {
    // The designation ends at the insert point, above it. Its frame hangs from its bottom edge, so laying it out
    // grows it upwards to a second line when "=" stands on its own line.
    const float size = 18;
    // The top is put one text size above the point, so an 18-high frame ends exactly at at.y, and
    // justification 2 puts its right end at at.x.
    NewField(g, kDesignation, at, at.y - size, size, 2, 0, 5, 0);
    CountDown(g, kDesignation, 0);
    g->symKind |= kHasDesignation;
    // The companion field hangs below the point, with its top at at.y. When its allowance is used
    // up it is left out and the insert still succeeds.
    uint8_t second = IsMainKind(g->symKind) ? kLocation : kPosition;
    if (Allowed(g, second)) {
        NewField(g, second, at, at.y, 15, 2, 0, 5, 0);
        CountDown(g, second, 0);
    }
    return true;
}

bool InsertConnectionWithText(GraphicRecord* g, FloatPoint at) {
    NameDialogRecord record{31, {}};
    // The dialog runs before any object is made, so a cancelled one leaves no field and no
    // allowance to take back.
    if (DialogRunConnectionText(record, 8620) != 1) return false;
    const float size = 12;
    FieldPen(size, 0, 0);
    // The mask ignores bit 0x800, so 0x20C and 0xA0C both get the wider minimum of four
    // characters.
    int32_t least = (g->symKind & 0x71F) == 0x20C ? 4 : 2;
    // A short text still gets a frame that can be clicked: one character is given the width of
    // two. The frame starts 2 units right of the connection point and is centred on its height,
    // from 6 above to 6 below.
    float width = std::max(TextLineHeight(size, int32_t(record.name.length)), TextLineHeight(size, least));
    FieldItemHead head{kLabel, 0, FloatRect{at.x + 2, at.y - size / 2, width, size}, 0, 0};
    ObjNewAns(g, head, at, record.name, kStatusSelected);
    if (ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g))) ObjNormalize(g, e);
    CountDown(g, kLabel, 0);
    return true;
}

// Makes the cross-reference, then its pins, then its descriptions, and this order matters.
// SymbolEditCrossReference looks for the pins directly behind the cross-reference, and
// SymbolEditCrossReferenceOf finds the cross-reference by looking back from a description.
bool InsertCrossReference(GraphicRecord* g, FloatPoint at) {
    // Bit 0x800 is left out of the mask, so both 0x500 and 0xD00 count as contactors.
    bool contactor = (g->symKind & 0x700) == 0x500;
    CrossRefRecord record{};
    record.code = uint16_t(contactor ? 0x501 : 0x610);
    // Pin numbers travel to the dialog as counted strings: "13" is stored as the byte 2 followed
    // by the two characters.
    auto setPin = [&](int n, const char* text) {
        record.numbers[n][0] = uint8_t(std::strlen(text));
        std::memcpy(record.numbers[n] + 1, text, record.numbers[n][0]);
    };
    if (contactor) {
        setPin(0, "13");
        setPin(1, "14");
    } else {
        setPin(0, "1");
    }
    if (DialogRunCrossRef(record, 8630) != 1) return false;
    // The dialog hands back the contact kind alone; the slot number comes above it on PLC modules.
    uint32_t kind = record.code & 31;
    const float size = 15;
    ObjectEntry* ref = NewField(g, kCrossRef, at, at.y, size, 2, 0, 5, kind);
    // The right edge is read back from the item, because normalising may have changed the frame
    // asked for. Without an entry the insert point stands in for it.
    float right = at.x;
    if (ref) {
        if (uint8_t* item = MainItem(g, ref)) {
            FieldItemHead head;
            std::memcpy(&head, item, sizeof head);
            right = head.frame.x + head.frame.w;
        }
    }
    float x = right + 5, y = at.y;
    // The pins form two columns 25 units apart with rows of 15: pins 0 and 1 share the first row,
    // 2 and 3 the second. An empty number makes no field but keeps its place, so pin 2 is on the
    // second row even if pin 1 is missing.
    for (int n = 0; n < 4; ++n) {
        ShortString pin;
        pin.length = std::min<uint8_t>(record.numbers[n][0], 15);
        std::memcpy(pin.text, record.numbers[n] + 1, pin.length);
        if (pin.length > 0) {
            int32_t chars = std::max<int32_t>(pin.length, 2);
            FieldPen(9, 2, 0);
            float width = TextLineHeight(9, chars);
            float px = (n % 2 == 0) ? x : x + 25;
            // The pin's index goes into the argument word, so it keeps its number when an earlier
            // pin was left empty.
            FieldItemHead head{kPin, 0, FloatRect{px, y, width, 9}, uint32_t(n), 0};
            ObjNewField(g, head, pin, FourCC("qPin"), kStatusSelected);
            if (ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g))) ObjNormalize(g, e);
            CountDown(g, kPin, 0);
        }
        if (n % 2 == 1) y += 15;
    }
    // The descriptions start 45 units right of the cross-reference, clear of both pin columns,
    // which start at 5 and 30.
    float dx = right + 45, dy = at.y;
    bool plc = (g->symKind & 0x600) == 0x600;
    if (plc) {
        // Centred, yet starting where the others start.
        FieldPen(size, 1, 0);
        // NewField centres the frame about its point, so half the width is added beforehand: with
        // a width of 40 the point is dx + 20 and the frame starts at dx again.
        float half = TextLineHeight(size, 7) / 2;
        NewField(g, kDescription, FloatPoint{dx + half, dy}, dy, size, 1, 0, 7, 0);
        CountDown(g, kDescription, 0);
        dy += 15;
    }
    // These carry the arguments 1 to 3; argument 0 belongs to the extra centred description above
    // them.
    for (uint32_t n = 1; n <= 3; ++n, dy += 15) {
        NewField(g, kDescription, FloatPoint{dx, dy}, dy, size, 0, 0, 10, n);
        CountDown(g, kDescription, 0);
    }
    SymbolRenumberSlots(g);
    CountDown(g, kCrossRef, 0);
    return true;
}

// The class decides size, width and argument: 0x100 gives size 18, 5 characters and word 0; 0x600
// gives size 15, 6 characters and word 0; 0xC00 to 0xE00 keep the defaults of size 15, 8
// characters and word 8. Any other class beeps and makes nothing.
bool InsertDenotation(GraphicRecord* g, FloatPoint at) {
    uint32_t cls = g->symKind & 0xF00;
    float size = 15;
    int32_t chars = 8;
    uint32_t word = 8;
    if (cls == 0x100) {
        size = 18;
        chars = 5;
        word = 0;
    } else if (cls == 0x600) {
        chars = 6;
        word = 0;
    } else if (cls < 0xC00 || cls > 0xE00) {
        WinBeep();
        return false;
    }
    NewField(g, kDenotation, at, at.y, size, 1, 0, chars, word);
    CountDown(g, kDenotation, 0);
    return true;
}

// A field's kind is held in three places: the item's code, the tag in its block and the kind bits
// of the entry's status. All three must change together, or lookups by status and by item would
// disagree. The entry is invalidated before and after, because normalising can change its bounds.
// Allowances are the caller's business.
void SetFieldCode(GraphicRecord* g, ObjectEntry* e, uint8_t code) {
    uint8_t* item = MainItem(g, e);
    if (!item) return;
    GraphicInvalEntry(g, e);
    ItemSetU16(item, 0, uint16_t(0x80 | code));
    if (uint8_t* block = ObjGetBlock(g, e->offset)) {
        const ItemKindInfo* info = ItemKindOf(uint16_t(0x80 | code));
        if (info) StoreU32(block + 4, info->tag);
    }
    e->status = (e->status & ~kStatusKindMask) | code;
    ObjNormalize(g, e);
    GraphicInvalEntry(g, e);
}

// The selected object of the kind when exactly one is selected.
ObjectEntry* SingleSelected(GraphicRecord* g) {
    // Null stands for both no selection and more than one selected object; the walk stops at the
    // second one.
    ObjectEntry* found = nullptr;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || !(e->status & kStatusSelected)) continue;
        if (found) return nullptr;
        found = e;
    }
    return found;
}

// The rail or conduit item of the block.
uint8_t* ComponentItem(GraphicRecord* g, const ObjectEntry* e, uint16_t kind) {
    // The size test lets callers copy a whole RailItem out of the returned pointer.
    uint8_t* item = MainItem(g, e);
    return item && (ItemCode(item) & 0xFF) == kind && ItemSize(item) >= sizeof(RailItem) ? item : nullptr;
}

// A scale of zero or less counts as 1. At scale 1 a 35 mm rail is 140 units wide, at scale 2 it is
// 280.
float UnitsPerMillimetre(const GraphicRecord* g) {
    return 4.0f * (g->scale > 0 ? g->scale : 1.0f);
}

// Rails and conduits have no allowance; the layout bit alone decides whether they may be inserted.
bool InsertComponent(GraphicRecord* g, uint16_t kind, uint32_t code, float lengthMm, uint32_t color, float module) {
    if (!(g->symKind & kLayoutSymbol)) return false;
    FloatPoint at = BeginInsert(g);
    float unit = UnitsPerMillimetre(g);
    float width = float(code) * unit;
    RailItem item{};
    item.code = uint16_t(0x80 | kind);
    item.size = sizeof item;
    // The component is laid horizontally, with the insert point at the middle of its left end.
    // Code 35 at scale 1 gives a height of 140, starting 70 above the point.
    item.rect = FloatRect{at.x, at.y - width / 2, lengthMm * unit, width};
    item.color = color;
    item.first = 1;
    item.type = code;
    item.module = module;
    item.height = float(code);
    // The fill colour is only lent to the constructor; the saved pen is put back so that the
    // colour does not leak into later objects.
    PenState saved = Pen;
    Pen.fillColor = color;
    ObjNewComponent(g, reinterpret_cast<const uint8_t*>(&item), kStatusSelected);
    Pen = saved;
    if (ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g))) ObjNormalize(g, e);
    if (kind == kKindRail) SymbolRenumberRails(g);
    SymbolAfterInsert(g);
    return true;
}

// Sets the current rail's or conduit's short side to the width of the code about its centre line.
bool SetComponentCode(GraphicRecord* g, uint16_t kind, uint32_t code) {
    // Works on the entry at selIndex alone and returns false when that is another kind of object
    // or already has the code.
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    uint8_t* item = e ? ComponentItem(g, e, kind) : nullptr;
    if (!item) return false;
    RailItem r;
    std::memcpy(&r, item, sizeof r);
    if (r.type == code) return false;
    GraphicInvalEntry(g, e);
    float width = float(code) * UnitsPerMillimetre(g);
    // The longer side shows the direction, and a square counts as horizontal. An upright conduit
    // at scale 1 with x 100 and width 120 has its centre at 160; code 40 makes it 160 wide, so x
    // becomes 80 and the centre line stays.
    if (r.rect.h > r.rect.w) {
        float centre = r.rect.x + r.rect.w / 2;
        r.rect.x = centre - width / 2;
        r.rect.w = width;
    } else {
        float centre = r.rect.y + r.rect.h / 2;
        r.rect.y = centre - width / 2;
        r.rect.h = width;
    }
    r.type = code;
    r.height = float(code);
    std::memcpy(item, &r, sizeof r);
    ObjNormalize(g, e);
    GraphicInvalEntry(g, e);
    GraphicMarkModified(g);
    return true;
}

// An item that ends with its head gives an empty text. Otherwise the length byte is limited to
// what the item really holds: 10 bytes behind the head leave room for 9 characters after the
// length.
ShortString FieldText(const uint8_t* item) {
    ShortString s;
    if (ItemSize(item) <= sizeof(FieldItemHead)) return s;
    s.length = std::min<uint8_t>(item[sizeof(FieldItemHead)], uint8_t(ItemSize(item) - sizeof(FieldItemHead) - 1));
    std::memcpy(s.text, item + sizeof(FieldItemHead) + 1, s.length);
    return s;
}

} // namespace

// ---- Kind ----

bool SymbolSetKind(GraphicRecord* canvas, int32_t menu, int32_t item) {
    if (!IsCanvas(canvas)) return false;
    uint32_t kind = SymKindFromMenu(menu, item);
    // Kind 0 is a real choice only for item 1 of the main kind menu; from any other item it means
    // that no kind was found.
    if (kind == 0 && !(menu == kSymKindMenuId && item == 1)) return false;
    // The designation bit is masked out, so choosing the current kind again changes nothing. The
    // assignment below drops the bit, and SymbolDropExcessFields sets it again if a designation
    // remains.
    if (kind == (canvas->symKind & ~kHasDesignation)) return false;
    canvas->symKind = kind;
    SymbolKindChanged(canvas);
    return true;
}

// Expects symKind to be set already. The allowances must be renewed before the excess fields are
// dropped, since that step uses them up, and numbering comes last so that it sees only the objects
// that remain.
void SymbolKindChanged(GraphicRecord* canvas) {
    if (!IsCanvas(canvas)) return;
    SymbolFieldAllowances(canvas);
    SymbolDropExcessFields(canvas);
    SymbolRenumberSlots(canvas);
    SymbolRenumberRails(canvas);
    GraphicMarkModified(canvas);
    GraphicWindowUpdateMenus(canvas);
    GraphicRefreshInfo(canvas);
}

// Walks the index in order, so the earliest fields of a kind are kept and deleted ones come back
// while there is room. With an allowance of 2 and three positions of which the first is deleted,
// the first returns, the second stays and the third is deleted. Needs fresh allowances: a second
// run without renewing them would count the same fields twice.
void SymbolDropExcessFields(GraphicRecord* canvas) {
    if (!IsCanvas(canvas)) return;
    bool designation = false;
    for (int32_t i = 1; i <= ObjIndexCount(canvas); ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, i);
        uint8_t kind = KindOf(e);
        if (!IsLabelField(kind)) continue;
        // The object store counts a slot up on delete and down on undelete; here the walk does the counting.
        uint8_t& allowance = canvas->fieldSlots[kind & 15];
        if (allowance > 0) {
            // Worked out before ObjUndelete, which changes the slot itself; the value is written
            // back afterwards. Slot 0 is not counted, so it keeps its allowance.
            uint8_t left = uint8_t(CountedSlot(kind) >= 0 ? allowance - 1 : allowance);
            ObjUndelete(canvas, e);
            allowance = left;
            designation = designation || kind == kDesignation;
        } else if (!(e->status & kStatusDeleted)) {
            ObjDelete(canvas, e);
            // Deleting has counted the slot up, and without this reset the next field of the kind
            // would find room again.
            allowance = 0;
        }
    }
    // The bit follows what the walk kept, and a canvas of kind 0 never carries it.
    canvas->symKind = designation && canvas->symKind ? canvas->symKind | kHasDesignation
                                                     : canvas->symKind & ~kHasDesignation;
    // The mask drops the lowest digit and the flag bits, so 0x4805 is treated as 0x800. Only unit
    // 0 is replaced; another unit stays as it is.
    uint32_t scaled = canvas->symKind & 0xFF0;
    if ((scaled == 0x020 || scaled == 0x800) && canvas->unit == 0) GraphicSetUnit(canvas, 1);
    GraphicRecountSelection(canvas);
    GraphicInvalFrame(canvas);
}

// ---- Insert pop-up ----

int32_t SymbolArticleFieldOfItem(int32_t item) {
    // Items count from 1: item 1 gives field 0, item 5 gives field 12, and item 12 gives -1.
    return item >= 1 && item <= int32_t(std::size(kArticleFields)) ? kArticleFields[item - 1] : -1;
}

// With articleItem above 0 only selected article fields change and item is ignored; otherwise
// items 11 to 14 turn selected free texts into another text kind. A result of 0 tells the callers
// to insert a new field instead.
int32_t SymbolConvertFields(GraphicRecord* canvas, int32_t item, int32_t articleItem) {
    if (!IsCanvas(canvas) || canvas->selCount <= 0) return 0;
    int32_t changed = 0;
    for (int32_t i = 1; i <= ObjIndexCount(canvas); ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, i);
        if (!e || (e->status & kStatusDeleted) || !(e->status & kStatusSelected)) continue;
        uint8_t kind = KindOf(e);
        if (articleItem > 0) {
            if (kind != kArticle) continue;
            if (uint8_t* main = MainItem(canvas, e)) {
                // The number is stored unchecked, so articleItem must already be known to be
                // valid, as SymbolInsertArticleField makes sure.
                ItemSetU32(main, kArgument, uint32_t(SymbolArticleFieldOfItem(articleItem)));
                GraphicInvalEntry(canvas, e);
                ++changed;
            }
        } else if (kind >= kText1 && kind <= kText1 + 3 && item >= 11 && item <= 14) {
            uint8_t code = uint8_t(kText1 + item - 11);
            if (code == kind) continue;
            // The field gives its own slot back before asking for the new one. If text 3 has no
            // room, the slot is taken again and the field stays as it was, so the counts always
            // match the fields.
            ++canvas->fieldSlots[kind & 15];
            if (canvas->fieldSlots[code & 15] == 0) {
                --canvas->fieldSlots[kind & 15];
                continue;
            }
            --canvas->fieldSlots[code & 15];
            SetFieldCode(canvas, e, code);
            ++changed;
        }
    }
    if (changed) GraphicMarkModified(canvas);
    return changed;
}

bool SymbolInsertField(GraphicRecord* canvas, int32_t item) {
    if (!IsCanvas(canvas)) return false;
    // Selected texts are converted rather than joined by a new one. If all of them already have
    // the chosen kind, nothing is converted and the insert goes ahead.
    if (item >= 11 && item <= 14 && SymbolConvertFields(canvas, item, 0) > 0) {
        SymbolAfterInsert(canvas);
        return true;
    }
    static constexpr uint8_t kCodes[15] = {0, kRemark, 0, kDesignation, kLocation, kPosition, 0, kLabel,
                                           kCrossRef, 0, kDenotation, kText1, kText1 + 1, kText1 + 2, kText1 + 3};
    // Item 9 is refused because article fields come through SymbolInsertArticleField, which needs
    // the submenu's item.
    if (item < 1 || item > 14 || item == 2 || item == 9) return false;
    uint8_t code = item == 6 ? 0xC0 : kCodes[item];
    if (item == 6 ? canvas->fieldSlots[0] == 0 : !Allowed(canvas, code)) return false;
    FloatPoint at = BeginInsert(canvas);
    bool made = true;
    switch (item) {
    case 1:
        NewField(canvas, kRemark, at, at.y, 18, 1, 0, 6, 0);
        CountDown(canvas, kRemark, 0);
        break;
    case 3:
        made = InsertDesignation(canvas, at);
        break;
    case 4:
    case 5:
        NewField(canvas, code, at, at.y, 15, 2, 0, 5, 0);
        CountDown(canvas, code, 0);
        break;
    case 6:
        // The allowance was only tested for being above zero; points do not use it up, so there is
        // no CountDown here.
        ObjNewAnsPoint(canvas, at, kStatusSelected);
        if (ObjectEntry* e = ObjIndexEntry(canvas, ObjIndexCount(canvas))) ObjNormalize(canvas, e);
        break;
    case 7:
        made = InsertConnectionWithText(canvas, at);
        break;
    case 8:
        made = InsertCrossReference(canvas, at);
        break;
    case 10:
        made = InsertDenotation(canvas, at);
        break;
    default: // texts 1 to 4
        NewField(canvas, code, at, at.y, 18, 1, 0, 10, 0);
        CountDown(canvas, code, 0);
        break;
    }
    SymbolAfterInsert(canvas);
    return made;
}

bool SymbolInsertArticleField(GraphicRecord* canvas, int32_t item) {
    if (!IsCanvas(canvas)) return false;
    int32_t field = SymbolArticleFieldOfItem(item);
    if (field < 0) return false;
    // Selected article fields take the new number first; a field is inserted only when there were
    // none to change.
    if (SymbolConvertFields(canvas, 0, item) > 0) {
        SymbolAfterInsert(canvas);
        return true;
    }
    if (!Allowed(canvas, kArticle)) return false;
    FloatPoint at = BeginInsert(canvas);
    NewField(canvas, kArticle, at, at.y, 15, 2, 2, 6, uint32_t(field));
    // Two books are kept for article fields: CountDown clears the number's bit in symFields, and
    // the next line lowers the slot count. Allowed has shown the count to be above zero, so it
    // cannot wrap.
    CountDown(canvas, kArticle, uint32_t(field));
    --canvas->fieldSlots[kArticle & 15];
    SymbolAfterInsert(canvas);
    return true;
}

bool SymbolInsertRail(GraphicRecord* canvas, int32_t item) {
    if (!IsCanvas(canvas) || item < 1 || item > 2) return false;
    // The new rail is 24 times 18, that is 432 mm long, and records 18 as its module.
    return InsertComponent(canvas, kKindRail, uint32_t(kRailCodes[item - 1]), 24 * 18, 0xFFFFFF, 18.0f);
}

bool SymbolInsertConduit(GraphicRecord* canvas, int32_t item) {
    if (!IsCanvas(canvas) || item < 1 || item > 5) return false;
    return InsertComponent(canvas, kKindCond, uint32_t(kConduitWidths[item - 1]), 500, 0x919089, 0);
}

void SymbolInsertMenuUpdate(Menu* menu, const GraphicRecord* canvas) {
    if (!menu) return;
    GraphicRecord* g = const_cast<GraphicRecord*>(canvas);
    // Maps each item to its allowance slot: item 1 to 13 and item 10 to 8. It must agree with the
    // codes in SymbolInsertField.
    static constexpr uint8_t kSlots[15] = {0, 13, 0, 1, 3, 4, 0, 5, 6, 7, 8, 9, 10, 11, 12};
    // The smallest edition's pop-up ends with the free texts (item 14): it has no rails and no wire ducts.
    const int32_t last = EditionCurrent() == Edition::Fennik ? 14 : 17;
    for (int32_t item = 1; item <= last && item <= MenuCountItems(menu); ++item) {
        MenuItem* entry = MenuGetItem(menu, item);
        if (!entry || MenuItemIsSeparator(entry)) continue;
        bool enabled = false;
        if (g && item <= 14) enabled = g->fieldSlots[kSlots[item]] > 0;
        // An article field needs room in its slot and at least one number left in the mask.
        if (g && item == 9) enabled = enabled && g->symFields != 0;
        if (g && (item == 16 || item == 17)) enabled = (g->symKind & kLayoutSymbol) != 0;
        MenuItemSetEnabled(entry, enabled);
    }
    // Without a canvas every item visited above has been disabled, and there is no kind to take a
    // title from.
    if (!g) return;
    // Item 10 is titled by the kind.
    uint32_t cls = g->symKind & 0xF00, low = g->symKind & 0xFFF;
    uint32_t title = 10;
    if (low == 0x100)
        title = 256;
    else if (low == 0x111 || low == 0x112 || cls == 0x600)
        title = 1536;
    else if (cls >= 0xC00 && cls <= 0xE00)
        title = 3072;
    if (title != 10 && MenuCountItems(menu) >= 10) {
        ShortString text;
        GetMenuText(text, kInsertMenuId, title);
        MenuItemSetTitle(MenuGetItem(menu, 10), ShortStringToStd(text));
    }
    InsertPopupMarks(menu, g);
}

void InsertPopupMarks(Menu* menu, const GraphicRecord* canvas) {
    if (!menu || !canvas) return;
    GraphicRecord* g = const_cast<GraphicRecord*>(canvas);
    const int32_t last = EditionCurrent() == Edition::Fennik ? 14 : 17;
    // With none or several objects selected the kind is 0, so no item is marked.
    ObjectEntry* e = SingleSelected(g);
    uint8_t kind = KindOf(e);
    int32_t item = 0, sub = 0;
    switch (kind) {
    case kDesignation:
        item = 3;
        break;
    case kLocation:
        item = 4;
        break;
    case kPosition:
        item = 5;
        break;
    case kLabel:
        item = IsLabelledConnection(g, e) ? 7 : 6;
        break;
    case kCrossRef:
        item = 8;
        break;
    case kArticle:
        item = 9;
        if (uint8_t* main = MainItem(g, e)) {
            // Looks the stored number up in reverse: field 12 is the fifth in the table and marks
            // submenu item 5. An unknown number marks only the main item.
            uint32_t field = ItemU32(main, kArgument);
            for (int32_t k = 0; k < int32_t(std::size(kArticleFields)); ++k)
                if (uint32_t(kArticleFields[k]) == field) sub = k + 1;
        }
        break;
    case kDenotation:
        item = 10;
        break;
    case kRemark:
        item = 1;
        break;
    case kKindRail:
        item = 16;
        sub = SymbolRailKind(g, e);
        break;
    case kKindCond:
        item = 17;
        sub = SymbolConduitWidthItem(g, e);
        break;
    default:
        if (kind >= kText1 && kind <= kText1 + 3) item = 11 + kind - kText1;
        break;
    }
    if (item > 0 && item <= last && item <= MenuCountItems(menu)) {
        MenuSetItemState(menu, item, 1);
        if (Menu* submenu = MenuGetItemSubmenu(menu, item); submenu && sub > 0) MenuSetItemState(submenu, sub, 1);
    }
}

// ---- Rails and conduits ----

bool SymbolSetRailKind(GraphicRecord* canvas, int32_t item) {
    if (!IsCanvas(canvas) || item < 1 || item > 2) return false;
    return SetComponentCode(canvas, kKindRail, uint32_t(kRailCodes[item - 1]));
}

bool SymbolSetConduitWidth(GraphicRecord* canvas, int32_t item) {
    if (!IsCanvas(canvas) || item < 1 || item > 5) return false;
    return SetComponentCode(canvas, kKindCond, uint32_t(kConduitWidths[item - 1]));
}

void SymbolRenumberRails(GraphicRecord* canvas) {
    // Rails are numbered only in class 0x800. Numbers start at 1 in index order and skip deleted
    // rails, so they stay without gaps after an insert or a delete.
    if (!IsCanvas(canvas) || (canvas->symKind & 0xF00) != 0x800) return;
    int32_t number = 0;
    for (int32_t i = 1; i <= ObjIndexCount(canvas); ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        if (uint8_t* item = ComponentItem(canvas, e, kKindRail)) ItemSetU32(item, offsetof(RailItem, ort), uint32_t(++number));
    }
}

void SymbolFieldsPlaced(GraphicRecord* canvas) {
    if (!IsCanvas(canvas)) return;
    for (int32_t i = 1; i <= ObjIndexCount(canvas); ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, i);
        // Comparing both bits at once passes only objects that are selected and not deleted.
        if (!e || (e->status & (kStatusSelected | kStatusDeleted)) != kStatusSelected) continue;
        if (!IsLabelField(KindOf(e))) continue;
        // The bounds are brought up to date before the placement step handles the field, and
        // numbering follows once all fields are done.
        ObjUpdateBounds(canvas, e);
        SymbolFieldPlaced(canvas, e);
    }
    SymbolSyncFields(canvas);
}

void SymbolRenumberRailsIfCanvas(GraphicRecord* g) {
    if (IsCanvas(g)) SymbolRenumberRails(g);
}

void SymbolSyncFields(GraphicRecord* g) {
    if (!IsCanvas(g)) return;
    SymbolRenumberRailsIfCanvas(g);
    SymbolRenumberSlots(g);
}

// ---- Double-click dialogs ----

bool SymbolEditConnectionText(GraphicRecord* canvas, ObjectEntry* entry) {
    // A bare connection point has no text to edit, so it is turned away before the dialog opens.
    if (!IsCanvas(canvas) || KindOf(entry) != kLabel || !IsLabelledConnection(canvas, entry)) return false;
    NameDialogRecord record{31, FieldText(MainItem(canvas, entry))};
    if (DialogRunConnectionText(record, 8620) != 1) return false;
    if (record.name.length > 30) record.name.length = 30;
    // Invalidated here with the old bounds and again below with the new ones, since a changed text
    // can change the frame.
    GraphicInvalEntry(canvas, entry);
    ObjSetItemString(canvas, entry->offset, record.name);
    ObjNormalize(canvas, entry);
    GraphicInvalEntry(canvas, entry);
    GraphicMarkModified(canvas);
    return true;
}

bool SymbolEditCrossReference(GraphicRecord* canvas, ObjectEntry* entry) {
    if (!IsCanvas(canvas) || KindOf(entry) != kCrossRef) return false;
    uint32_t cls = canvas->symKind & 0xF00;
    uint8_t* item = MainItem(canvas, entry);
    if (!item || (cls != 0xD00 && cls != 0xE00)) return false;
    uint32_t word = ItemU32(item, kArgument);
    // In class 0xD00 a word of 256 or more opens the contact reference dialog, and its code
    // replaces the whole word. Smaller words go the way of the pins below.
    if (cls == 0xD00 && word >= 256) {
        ContactRefRecord record{uint16_t(word)};
        if (DialogRunContactRef(record, 8640) != 1) return false;
        ItemSetU32(MainItem(canvas, entry), kArgument, record.code);
    } else {
        // The pins directly after the cross-reference, at most four.
        int32_t index = 0;
        for (int32_t i = 1; i <= ObjIndexCount(canvas); ++i)
            if (ObjIndexEntry(canvas, i) == entry) index = i;
        std::vector<ObjectEntry*> pins;
        // Deleted objects are passed over, but the first live object that is not a pin ends the
        // search, so pins must stay directly behind their cross-reference in the index.
        for (int32_t i = index + 1; i <= ObjIndexCount(canvas) && pins.size() < 4; ++i) {
            ObjectEntry* e = ObjIndexEntry(canvas, i);
            if (!e || (e->status & kStatusDeleted)) continue;
            if (KindOf(e) != kPin) break;
            pins.push_back(e);
        }
        CrossRefRecord record{};
        // Rebuilds the code as the dialog expects it: in class 0xE00 the word 0x110 gives 0x600
        // with 16 in the low bits, that is 0x610.
        record.code = uint16_t((cls == 0xE00 ? 0x600 : 0x500) | (word & 31));
        for (size_t k = 0; k < pins.size(); ++k) {
            ShortString s = FieldText(MainItem(canvas, pins[k]));
            record.numbers[k][0] = std::min<uint8_t>(s.length, 15);
            std::memcpy(record.numbers[k] + 1, s.text, record.numbers[k][0]);
        }
        if (DialogRunCrossRef(record, 8631) != 1) return false;
        // Only the low byte comes from the dialog and the slot number above it is kept: word 0x210
        // with code 0x603 becomes 0x203. The item is looked up anew after the dialog.
        ItemSetU32(MainItem(canvas, entry), kArgument, (word & ~0xFFu) | (record.code & 0xFF));
        // Only the pins found above are rewritten; no pin field is added or removed here.
        for (size_t k = 0; k < pins.size(); ++k) {
            ShortString s;
            s.length = std::min<uint8_t>(record.numbers[k][0], 15);
            std::memcpy(s.text, record.numbers[k] + 1, s.length);
            GraphicInvalEntry(canvas, pins[k]);
            ObjSetItemString(canvas, pins[k]->offset, s);
            ObjNormalize(canvas, pins[k]);
            GraphicInvalEntry(canvas, pins[k]);
        }
        SymbolRenumberSlots(canvas);
    }
    GraphicInvalEntry(canvas, entry);
    GraphicMarkModified(canvas);
    return true;
}

bool SymbolEditCrossReferenceOf(GraphicRecord* canvas, ObjectEntry* entry) {
    if (!IsCanvas(canvas) || KindOf(entry) != kDescription) return false;
    // A description belongs to the nearest live cross-reference before it in the index. If there
    // is none, nothing opens and the result is false.
    ObjectEntry* before = nullptr;
    for (int32_t i = 1; i <= ObjIndexCount(canvas); ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, i);
        if (e == entry) break;
        if (e && !(e->status & kStatusDeleted) && KindOf(e) == kCrossRef) before = e;
    }
    return before && SymbolEditCrossReference(canvas, before);
}

// False means either that the field has no dialog here or that its dialog was cancelled.
bool SymbolEditFieldDialog(GraphicRecord* canvas, ObjectEntry* entry) {
    switch (KindOf(entry)) {
    case kLabel:
        return SymbolEditConnectionText(canvas, entry);
    case kCrossRef:
        return SymbolEditCrossReference(canvas, entry);
    case kDescription:
        return SymbolEditCrossReferenceOf(canvas, entry);
    default:
        return false;
    }
}
