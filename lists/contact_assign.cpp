// Contact-slot assignment: contacts and PLC points linked to the contact slots of their contactor or module.
#include "lists/contact_assign.h"

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/symbol_refs.h"

namespace {

// Links a contact or PLC point to a slot of a contactor or module. QueAssignByDesignation finds
// the contactor by its tag and hands it to QueAssignToDevice, which picks a search by contact
// kind; QueAssignModuleIO finds the slot by its address text instead. The pairing is stored on
// both sides, as partner and link in the reference and as contact in the slot. Pin labels and
// texts follow once a slot is found, and a failed search returns its message number with nothing
// linked.
int KindOf(int16_t word) {
    return word & 0x1F;
}

bool Exists(uint32_t i) {
    return i >= 1 && i <= SymRefCount() && SymRefGetKind(i) != 0;
}

int Poles(int kind) {
    if (kind == kContactMain4Phase) return 4;
    if (kind == kContactMain3Phase) return 3;
    return 1;
}

bool IsMain(int kind) {
    return kind >= kContactMainFirst;
}

// Slot indexes owned by o in ascending order.
template <class Visit> void ForEachSlotOf(uint32_t o, Visit visit) {
    uint32_t n = QueCount();
    for (uint32_t q = 1; q <= n; ++q)
        if (QueGetOwner(q) == o && !visit(q)) return;
}

// A slot whose ansRef is 0 brings no pin labels, so r keeps its own.
void TakeSlotPinsIfAny(uint32_t r, uint32_t q) {
    QueRecord slot;
    if (QueGetRecord(q, slot) && slot.ansRef) SymRefTakeSlotPins(r, slot.ansRef);
}

// Takes the first free slot in ascending order that is of kind k or general, so a general slot
// ahead of a matching one wins. On failure the message tells how far the search got: no slots,
// taken slots alone, or free ones of another kind.
int32_t AssignAuxiliary(uint32_t r, uint32_t o, int k) {
    int32_t result = kMessageNoContactMissing;
    ForEachSlotOf(o, [&](uint32_t q) {
        QueRecord slot;
        QueGetRecord(q, slot);
        int kind = KindOf(slot.kind);
        if (slot.symVer != 0) {
            if (result == kMessageNoContactMissing) result = kMessageNoFreeContact;
            return true;
        }
        if (kind == k) {
            QueLinkContact(r, o, q);
            if (slot.ansRef)
                SymRefTakeSlotPins(r, slot.ansRef);
            else
                SymRefNumberPins(r, slot.kind, PinNumbering::Auxiliary);
            result = 0;
            return false;
        }
        if (kind == kContactGeneral) {
            // A general slot takes any contact and stays free for further ones.
            SymRefLinkToOwner(r, o);
            // QueLinkContact is not used here, because its QueSetContact would enter r as the
            // slot's contact.
            SymRefSetLink(r, q);
            result = 0;
            return false;
        }
        result = kMessageNoFreeSuchContact;
        return true;
    });
    return result;
}

// Links r to the first slot of o: it must be of kind k and free. Gives the linked slot (0 for none) and the result
// message in result (0 when linked).
uint32_t LinkFirstSlotOfKind(uint32_t r, uint32_t o, int k, int32_t& result) {
    result = kMessageNoContactMissing;
    uint32_t linked = 0;
    ForEachSlotOf(o, [&](uint32_t q) {
        QueRecord slot;
        QueGetRecord(q, slot);
        if (KindOf(slot.kind) != k) {
            result = kMessageNoSuchContact;
            return true;
        }
        if (slot.symVer != 0) {
            result = kMessageNoFreeSuchContact;
            return true;
        }
        QueLinkContact(r, o, q);
        linked = q;
        result = 0;
        return false;
    });
    return linked;
}

int32_t AssignSingleMain(uint32_t r, uint32_t o, int k) {
    int32_t result;
    LinkFirstSlotOfKind(r, o, k, result);
    return result;
}

// Works in two passes so that no slot changes unless there are enough poles. For three phases need
// starts at 3: three free single-pole slots bring it to 0, and so does one three-phase slot.
int32_t AssignMultiPoleMain(uint32_t r, uint32_t o, int k) {
    int need = Poles(k);
    // Count the free main poles from the last slot down; a taken main slot ends the count.
    int32_t result = -1;
    for (uint32_t q = QueCount(); q >= 1 && result < 0; --q) {
        QueRecord slot;
        if (!QueGetRecord(q, slot) || slot.symRef != o || !IsMain(KindOf(slot.kind))) continue;
        if (slot.symVer != 0)
            result = need > 0 ? kMessageMainContactsTaken : 0;
        else
            need -= Poles(KindOf(slot.kind));
    }
    if (result < 0) result = need > 0 ? kMessageNoMainContacts : 0;
    if (result != 0) return result;
    need = Poles(k);
    // The second pass goes upwards and takes free main slots until need is 0 or less; a four-pole
    // slot taken for a three-phase contact leaves -1.
    ForEachSlotOf(o, [&](uint32_t q) {
        QueRecord slot;
        QueGetRecord(q, slot);
        if (slot.symVer != 0 || !IsMain(KindOf(slot.kind))) return true;
        QueSetContact(q, r, kQueChanged);
        need -= Poles(KindOf(slot.kind));
        return need > 0;
    });
    SymRefLinkToOwner(r, o);
    return 0;
}

int32_t AssignPlcPoint(uint32_t r, uint32_t o, int k) {
    int32_t result;
    if (uint32_t q = LinkFirstSlotOfKind(r, o, k, result)) {
        QueRecord slot;
        QueGetRecord(q, slot);
        SymRefNumberPins(r, slot.kind, PinNumbering::Plc);
    }
    return result;
}

// Equal length and equal bytes after masking with 0x5F: letters compare without case.
bool SlotTextEquals(const ShortString& a, const ShortString& b) {
    if (a.length != b.length) return false;
    // The mask drops bits 5 and 7: 'a' (0x61) and 'A' (0x41) both give 0x41, while the digits 0x30
    // to 0x39 give 0x10 to 0x19 and stay distinct.
    for (int i = 0; i < a.length; ++i)
        if ((uint8_t(a.text[i]) & 0x5F) != (uint8_t(b.text[i]) & 0x5F)) return false;
    return true;
}

} // namespace

void SymRefLinkToOwner(uint32_t r, uint32_t o) {
    if (!Exists(r)) return;
    uint32_t old = SymRefSetMain(r, o, 0xFFF);
    if (old != 0 && old != o) QueReleaseContact(r, old);
    SymRefSetKen(r, SymRefGetKen(o));
}

// The owner comes first: linking to it may release r from the old owner's slots, and the new slot
// is entered after that.
void QueLinkContact(uint32_t r, uint32_t o, uint32_t q) {
    SymRefLinkToOwner(r, o);
    SymRefSetLink(r, q);
    QueSetContact(q, r, kQueChanged);
}

// r keeps its own number of pins: with 3 pins against the slot's 2, the third label is emptied,
// and surplus slot labels are ignored.
void SymRefTakeSlotPins(uint32_t r, uint32_t slotPins) {
    uint32_t pins = SymRefGetPins(r);
    if (pins && slotPins) {
        int16_t own = PinGetCount(pins), theirs = PinGetCount(slotPins);
        for (int i = 0; i < own; ++i) {
            ShortString label;
            label.length = 0;
            if (i < theirs) PinGetLabel(label, slotPins, i);
            PinSetLabel(label, pins, i);
        }
    }
    SymRefSetFlags(r, kSymMarkPins);
}

// Texts 1 to 3 go to whichever side is empty, and r's own text wins when both have one. Text 0 is
// left out, as QueAssignModuleIO hands it back through address.
void SymRefTakeSlotTexts(uint32_t r, uint32_t q) {
    for (int n = 1; n <= 3; ++n) {
        ShortString own;
        SymRefGetText(own, r, n);
        if (own.length == 0) {
            ShortString slot;
            QueGetText(slot, q, n);
            SymRefSetText(slot, r, n);
            SymRefMarkText(r, n);
        } else {
            QueSetText(own, q, n);
        }
    }
}

// The contact word holds the kind in bits 0 to 4, the step in bits 5 to 7 and the start number in
// bits 8 to 15. A word of 0x0D25 gives kind 5, step 1 and start 13; the mode matters when the step
// is 0.
void SymRefNumberPins(uint32_t r, int16_t word, PinNumbering mode) {
    uint32_t pins = SymRefGetPins(r);
    if (!pins) return;
    int step = (word >> 5) & 7, start = (uint16_t(word) >> 8) & 0xFF;
    if (step != 0)
        PinNumberStep(pins, start, step);
    else if (mode == PinNumbering::Auxiliary)
        PinNumberOrdinal(pins, start);
    else
        PinNumberPrefix(pins, start);
    SymRefSetFlags(r, kSymMarkPins);
}

// This is no swap: where both have text n, b's is overwritten. QueAssignToDevice passes the device
// as a, so the device's texts win.
void SymRefExchangeTexts(uint32_t a, uint32_t b) {
    for (int n = 0; n <= 4; ++n) {
        ShortString text;
        SymRefGetText(text, a, n);
        if (text.length > 0) {
            SymRefSetText(text, b, n);
            SymRefMarkText(b, n);
        } else {
            SymRefGetText(text, b, n);
            SymRefSetText(text, a, n);
            SymRefMarkText(a, n);
        }
    }
}

void SymRefSetTextForTag(const ShortString& text, uint32_t t, int n) {
    if (t == 0) return;
    uint32_t count = SymRefCount();
    for (uint32_t i = 1; i <= count; ++i) {
        if (SymRefGetKind(i) == 0 || SymRefGetMain(i) == 0 || SymRefGetKen(i) != t) continue;
        SymRefSetText(text, i, n);
        SymRefMarkText(i, n);
    }
}

int32_t QueAssignToDevice(uint32_t r, uint32_t o, int k) {
    if (o < 1 || !Exists(o) || !Exists(r)) return kMessageNoDevice;
    int32_t result;
    // Kinds below 10 are auxiliary, 10 to 13 single main poles, 14 and 15 multi-pole mains, and 16
    // upwards PLC points.
    if (k < kContactMainFirst)
        result = AssignAuxiliary(r, o, k);
    else if (k < kContactMain3Phase)
        result = AssignSingleMain(r, o, k);
    else if (k < kContactDigitalInput)
        result = AssignMultiPoleMain(r, o, k);
    else
        result = AssignPlcPoint(r, o, k);
    if (result == 0) SymRefExchangeTexts(o, r);
    return result;
}

// Walks the references from last to first until an assignment succeeds; if none does, the message
// of the last attempt remains.
int32_t QueAssignByDesignation(const Designation& d, uint32_t r, uint32_t flags) {
    int k = int(SymRefGetKind(r) & 0x1F);
    if (k == 0) return kMessageNoDevice;
    int32_t result = kMessageNoDevice;
    for (uint32_t m = SymRefCount(); m >= 1 && result != 0; --m) {
        uint32_t kind = SymRefGetKind(m);
        if ((kind & kSymClassMask) != kSymContactor || !KenMatches(SymRefGetKen(m), d, flags)) continue;
        uint32_t head = SymRefGetMain(m);
        // The contactor's partner is tried first, then the contactor itself. A head of 0 fails
        // with kMessageNoDevice and so leads on to m.
        result = QueAssignToDevice(r, head, k);
        if (result != 0 && head != m) result = QueAssignToDevice(r, m, k);
    }
    return result;
}

int32_t QueAssignModuleIO(ShortString& address, uint32_t r, int k) {
    uint32_t n = QueCount();
    for (uint32_t q = 1; q <= n; ++q) {
        ShortString text;
        QueGetText(text, q, 0);
        if (!SlotTextEquals(text, address)) continue;
        QueRecord slot;
        QueGetRecord(q, slot);
        int kind = KindOf(slot.kind);
        // The first slot with this address decides. On a mismatch the message names the kind
        // found: a digital input point on a slot of kind 17 gives kMessageModuleIODigitalOutput.
        if (kind != k) {
            switch (kind) {
            case kContactDigitalInput:
                return kMessageModuleIODigitalInput;
            case kContactDigitalOutput:
                return kMessageModuleIODigitalOutput;
            case kContactAnalogInput:
                return kMessageModuleIOAnalogInput;
            case kContactAnalogOutput:
                return kMessageModuleIOAnalogOutput;
            default:
                return kMessageModuleIONotFound;
            }
        }
        if (slot.symVer != 0) return kMessageModuleIOTaken;
        address = text;
        QueLinkContact(r, slot.symRef, q);
        TakeSlotPinsIfAny(r, q);
        SymRefTakeSlotTexts(r, q);
        return 0;
    }
    return kMessageModuleIONotFound;
}
