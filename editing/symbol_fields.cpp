// Label-field allowances by symbol kind.
#include "editing/symbol_fields.h"

#include <cstring>

#include "core/object_items.h"
#include "core/object_store.h"

namespace {

// Allowances in slot order: points, designation, 0xC2, location, position, connection label, cross-reference,
// article data, denotation, texts 1 to 4, remark, contact pin, contact description.
struct Allowances {
    // Indexed by the low four bits of a field's code, so 0xC1 reads slot 1 and 0xC4 slot 4.
    // SymbolFieldAllowances copies the array as it stands into the canvas's fieldSlots, so both
    // must keep the same order.
    uint8_t slots[16];
    uint16_t articleMask;
};

constexpr uint16_t kAllArticleFields = 0x7FFF;

constexpr Allowances Row(uint8_t points, uint8_t designation, uint8_t location, uint8_t position, uint8_t labels,
                         uint8_t crossRefs, uint8_t articles, uint8_t denotation, uint8_t texts, uint8_t remarks,
                         uint8_t pins, uint8_t descriptions, uint16_t mask) {
    // Slot 2 is 0 for every kind. The one texts figure fills slots 9 to 12, so a 1 there allows
    // one of each of the four texts, not one text in all.
    return Allowances{{points, designation, 0, location, position, labels, crossRefs, articles, denotation, texts,
                       texts, texts, texts, remarks, pins, descriptions},
                      mask};
}

//                                 pts des loc pos  lab  xref art den txt rem pin des  mask
constexpr Allowances kGraphic = Row(32, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0);
constexpr Allowances kSwitchboxPart = Row(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
constexpr Allowances kCabinet = Row(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
constexpr Allowances kManualPoint = Row(32, 0, 0, 1, 32, 0, 0, 1, 1, 16, 0, 0, 0);
constexpr Allowances kPagePoint = Row(32, 1, 0, 1, 32, 0, 0, 0, 1, 16, 0, 0, 0);
constexpr Allowances kPlcCrossPoint = Row(32, 1, 0, 1, 8, 0, 0, 0, 1, 16, 0, 0, 0);
constexpr Allowances kOtherPoint = Row(32, 0, 0, 0, 0, 0, 0, 0, 1, 16, 0, 0, 0);
constexpr Allowances kExternalPoint = Row(32, 1, 1, 0, 128, 0, 0, 0, 1, 16, 0, 0, 0);
// Differs from kCableOrTerminal only in having no designation and no location.
constexpr Allowances kWireNumber = Row(32, 0, 0, 0, 1, 0, 9, 0, 1, 16, 0, 0, kAllArticleFields);
constexpr Allowances kCableOrTerminal = Row(32, 1, 1, 0, 1, 0, 9, 0, 1, 16, 0, 0, kAllArticleFields);
constexpr Allowances kAlias = Row(32, 1, 1, 1, 128, 0, 9, 0, 1, 16, 0, 0, kAllArticleFields);
constexpr Allowances kDevice = Row(32, 1, 1, 0, 128, 0, 9, 1, 1, 16, 0, 0, kAllArticleFields);
constexpr Allowances kContact = Row(32, 1, 0, 1, 8, 0, 0, 0, 1, 16, 0, 0, 0);
constexpr Allowances kContactor = Row(32, 1, 1, 0, 128, 16, 9, 1, 1, 16, 64, 128, kAllArticleFields);
constexpr Allowances kPlcPoint = Row(32, 1, 0, 1, 4, 0, 0, 1, 1, 16, 0, 0, 0);
constexpr Allowances kPlcModule = Row(32, 1, 1, 0, 128, 32, 9, 1, 1, 16, 128, 128, kAllArticleFields);
constexpr Allowances kNone = Row(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

// Picks the row by the class in bits 8 to 11; inside some classes the lower bits decide further.
// Bits outside the tested ones, such as the designation bit 0x1000, do not change the result.
const Allowances& AllowancesOf(uint32_t kind) {
    uint32_t cls = kind & 0xF00;
    // Tested before the class, so bit 0x4000 wins over it: 0x4C00 gets the cabinet row although
    // its class 0xC00 alone would give kDevice.
    if ((kind & 0x4000) || cls == 0x800) return kCabinet;
    switch (cls) {
    case 0x000:
        return (kind & 0xFF0) == 0x020 ? kSwitchboxPart : kGraphic;
    case 0x100:
        switch (kind & 0xFFF) {
        case 0x100:
            return kManualPoint;
        case 0x101:
        case 0x102:
            return kPagePoint;
        case 0x111:
        case 0x112:
            return kPlcCrossPoint;
        default:
            return kOtherPoint;
        }
    case 0x900:
        return kExternalPoint;
    case 0x200:
    case 0x300:
    case 0xA00:
    case 0xB00:
        // Wire numbers are the kinds whose low five bits are 12 in classes 0x200 and 0xA00: 0x20C
        // gets kWireNumber, while 0x30C stays with kCableOrTerminal.
        return (cls == 0x200 || cls == 0xA00) && (kind & 0x1F) == 12 ? kWireNumber : kCableOrTerminal;
    case 0x400:
        return kAlias;
    case 0xC00:
        return kDevice;
    case 0x500:
        return kContact;
    case 0xD00:
        return kContactor;
    case 0x600:
        return kPlcPoint;
    case 0xE00:
        return kPlcModule;
    // Reached by classes 0x700 and 0xF00, which may carry no fields at all.
    default:
        return kNone;
    }
}

} // namespace

void CanvasFieldDefaults(GraphicRecord* canvas) {
    SymbolFieldAllowances(canvas);
}

void SymbolFieldAllowances(GraphicRecord* canvas) {
    if (!canvas) return;
    const Allowances& a = AllowancesOf(canvas->symKind);
    // Overwrites whatever is left of allowances that were counted down earlier, so fields already
    // on the canvas have to be counted again afterwards.
    std::memcpy(canvas->fieldSlots, a.slots, sizeof canvas->fieldSlots);
    canvas->symFields = a.articleMask;
}

int32_t SymbolCheckDesignationField(GraphicRecord* canvas) {
    if (!canvas) return 0;
    constexpr uint32_t kHasDesignation = 0x1000;
    constexpr uint8_t kDesignation = 0xC1, kPosition = 0xC4;
    bool designation = false, position = false;
    for (int32_t i = 1; i <= ObjIndexCount(canvas); ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, i);
        // Deleted entries stay in the index, so they must be passed over or a deleted designation
        // would still satisfy the check.
        if (!e || (e->status & kStatusDeleted)) continue;
        designation = designation || ObjStatusKind(e->status) == kDesignation;
        position = position || ObjStatusKind(e->status) == kPosition;
    }
    // The bit is cleared first, so a removed designation is noticed and the test for 0 sees the
    // bare kind: 0x1000 becomes 0 and stays 0 even with a designation field present.
    canvas->symKind &= ~kHasDesignation;
    if (canvas->symKind != 0 && designation) canvas->symKind |= kHasDesignation;
    // Bit 0x800 is set in classes 0x800 to 0xF00, so for example 0xC00 and 0xE00 pass whatever
    // fields they have.
    if (canvas->symKind & 0x800) return 0;
    const Allowances& a = AllowancesOf(canvas->symKind);
    bool needs = a.slots[kDesignation & 15] > 0 && a.slots[kPosition & 15] > 0;
    // One of the two is enough: a contact (0x500) with only a position field passes, with neither
    // it gives 8710. A manual point (0x100) passes without both, since its row allows no
    // designation.
    return needs && !designation && !position ? 8710 : 0;
}

void SymbolRenumberSlots(GraphicRecord* canvas) {
    if (!canvas || (canvas->symKind & 0xF00) != 0xE00) return;
    // word outlives the loop step: it holds the last cross-reference's value for the descriptions
    // that follow. A description ahead of the first cross-reference gets 0.
    uint32_t slot = 0, word = 0;
    for (int32_t i = 1; i <= ObjIndexCount(canvas); ++i) {
        ObjectEntry* e = ObjIndexEntry(canvas, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        uint8_t kind = ObjStatusKind(e->status);
        if (kind != 0xC6 && kind != 0xCF) continue;
        uint8_t* item = ObjFindMainItem(canvas, e->offset);
        if (!item || !ItemHas(item, 20, 8)) continue;
        if (kind == 0xC6) {
            // The slot number sits above the contact kind, which keeps only its low five bits.
            word = (slot++ & 0xFFFFFF) << 8 | (ItemU32(item, 20) & 31);
            // Masking with 31 also drops the slot number of an earlier run, so numbering again
            // after a reorder starts clean.
            ItemSetU32(item, 20, word);
        } else {
            // With contact kind 5 in slot 2, the word is 2 << 8 | 5 = 0x205, and each description
            // up to the next cross-reference stores it.
            ItemSetU32(item, 24, word);
        }
    }
}
