// Applying edited texts of label fields to the project's tables.
#include "lists/apply_texts.h"

#include <cstring>

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/numbering.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/wire_aliases.h"
#include "core/xref_links.h"
#include "library/articles.h"
#include "lists/contact_assign.h"
#include "lists/list_window_refresh.h"
#include "lists/reference_sync.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/cabinet_lists.h"
#include "ui/alerts.h"

namespace {

// Reference numbers start at 1, so 0 stands for "none", and an entry of kind 0 counts as not
// there. Links read from the table go through this test before they are followed, because a main
// or link field may hold 0.
bool Exists(uint32_t i) {
    return i >= 1 && i <= SymRefCount() && SymRefGetKind(i) != 0;
}

// Keeps only the class bits of the kind. Callers that need the finer distinctions, such as 0x80 or
// the low 12 bits, read the whole kind themselves.
uint32_t ClassOf(uint32_t ref) {
    return SymRefGetKind(ref) & kSymClassMask;
}

// Appends the part behind its sign, or the part alone when sign is 0. Both steps stop at 255
// characters, so names that are too long together are cut and never written past that length.
void Append(ShortString& out, char sign, const ShortString& part) {
    if (out.length < 255 && sign) out.text[out.length++] = sign;
    for (int k = 0; k < part.length && out.length < 255; ++k)
        out.text[out.length++] = part.text[k];
}

// The last device tag that matches the designation under the flags.
uint32_t LastMatchingTag(const Designation& d, uint32_t flags) {
    // Counting down makes the highest-numbered tag win when several match. The unsigned counter
    // ends at 0 without wrapping, also when there are no tags.
    for (uint32_t t = KenCount(); t >= 1; --t)
        if (KenMatches(t, d, flags)) return t;
    return 0;
}

// The reference of a main class with its own tag whose tag matches.
uint32_t FindMainWithTag(const Designation& d, uint32_t flags, uint32_t cls) {
    for (uint32_t i = SymRefCount(); i >= 1; --i) {
        uint32_t kind = SymRefGetKind(i);
        // Both bits must be set: a main reference without a tag of its own is passed over, and so
        // is a tagged reference that is not a main one.
        if ((kind & (kSymMain | kSymOwnTag)) != (kSymMain | kSymOwnTag)) continue;
        // Only the bits 0x700 are compared, and a cls of 0 accepts every class. With cls 0x200, a
        // kind whose low bits are 0x20C passes and one with 0x400 does not.
        if (cls && (kind & 0x700) != (cls & 0x700)) continue;
        if (KenMatches(SymRefGetKen(i), d, flags)) return i;
    }
    return 0;
}

// The tag with the same "=", "+" and "-" names; a project without such names compares the "-" name alone.
uint32_t SameNamedTag(const Designation& d) {
    if (d.name.length == 0) return 0;
    for (uint32_t t = KenCount(); t >= 1; --t) {
        KenRecord k;
        // The "=" and "+" names are compared by their table numbers and only the "-" name as text,
        // so the designation must have been resolved to those numbers before the call.
        if (KenGetRecord(t, k) && k.kind != 0 && k.anlRef == d.anl && k.ortRef == d.ort &&
            KenNameEquals(d.name, k.offset))
            return t;
    }
    return 0;
}

// Makes texts 0 to 4 the same on both sides, with the main reference winning. If the main has
// "Pump" and the alias "Motor", both end with "Pump"; if the main's text is empty, it takes
// "Motor" from the alias. The side written to is marked.
void SymRefShareTexts(uint32_t main, uint32_t alias) {
    for (int n = 0; n <= 4; ++n) {
        ShortString t;
        SymRefGetText(t, main, n);
        if (t.length > 0) {
            SymRefSetText(t, alias, n);
            SymRefMarkText(alias, n);
        } else {
            SymRefGetText(t, alias, n);
            SymRefSetText(t, main, n);
            SymRefMarkText(main, n);
        }
    }
}

// The low 12 bits of the kind choose the behaviour. A manual point carries its own designation,
// which is changed or created here. Backward and forward points name a device that must already
// have a tag, and the text links them through that tag. Other kinds are refused, even for an empty
// text.
int32_t ApplyInterruption(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    uint32_t low = SymRefGetKind(ref) & 0xFFF;
    if (low == kRefManual) {
        Designation d;
        if (!KenParseDesignation(d, text, flags)) return kMessageDesignationInvalid;
        KenResolveForPage(d, page, flags);
        uint32_t tag = SymRefGetKen(ref);
        // An existing tag is changed in place. Only a reference without one gets a new tag, and
        // then also the own-tag bit that FindMainWithTag looks for.
        if (tag) {
            KenApplyDesignation(tag, d);
        } else {
            SymRefNewKen(ref, d);
            SymRefSetKind(ref, SymRefGetKind(ref) | kSymOwnTag);
        }
        SymRefSetFlags(ref, kSymMarkTag);
        return 0;
    }
    if (low != kRefBackward && low != kRefForward) return kMessageTextNotChangeable;
    if (text.length == 0) {
        // Each direction has its own way of being undone, so the kind decides which unlink runs
        // for an empty text.
        if (low == kRefBackward)
            SymRefUnlinkBackward(ref);
        else
            SymRefUnlinkForward(ref);
        return 0;
    }
    Designation d;
    if (!KenParseDesignation(d, text, flags)) return kMessageNoDevice;
    uint32_t tag =
        KenLookUpTyped(d, page, flags, 0u, [flags](const Designation& r) { return LastMatchingTag(r, flags); });
    if (tag == 0) return kMessageNoDevice;
    if (low == kRefBackward) {
        // The result is signed: a positive value is the number of the forward point, while zero or
        // a negative value is a reason that SymRefPositionMessage turns into a message.
        int32_t partner = SymRefFindForwardByTag(ref, tag);
        if (partner <= 0) return SymRefPositionMessage(partner);
        // A forward point that already has a partner is not taken over. The test comes before the
        // unlink below, so a refusal leaves the present pair as it was.
        if (SymRefGetMain(uint32_t(partner)) != 0) return kMessageTerminationPointTaken;
        SymRefUnlinkPair(ref);
        // The forward point comes first and the backward point second, as in EditApplyLgeField.
        SymRefLinkChained(uint32_t(partner), ref);
        return 0;
    }
    // A forward point takes the tag itself. An existing partner must then follow with the same tag
    // and pins before the change is passed on along the chain from that partner.
    SymRefSetKen(ref, tag);
    uint32_t partner = SymRefGetMain(ref);
    if (Exists(partner)) {
        SymRefSetKen(partner, tag);
        SymRefCopyPins(ref, partner);
        SymRefPropagateChain(partner);
    }
    return 0;
}

// Links an alias to the main reference whose tag the text names. An empty text and one that does
// not parse are treated alike: the link and the tag are removed and the call succeeds. After
// linking, the two sides also share their texts.
int32_t ApplyAlias(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    Designation d;
    if (text.length == 0 || !KenParseDesignation(d, text, flags)) {
        SymRefUnlinkClearTag(ref);
        return 0;
    }
    // The alias may only find a main of its own 0x700 group, so a cable alias cannot end up linked
    // to a terminal that happens to have the same name.
    uint32_t cls = SymRefGetKind(ref) & 0x700;
    uint32_t main =
        KenLookUpTyped(d, page, flags, 0u, [&](const Designation& r) { return FindMainWithTag(r, flags, cls); });
    if (main == 0) return kMessageNoDevice;
    // A device alias also needs a free contact slot of its main, which EditLinkAuxiliary finds;
    // that function copies the pins itself, so they are not copied here.
    if (ClassOf(ref) == kSymAliasDevice) {
        EditLinkAuxiliary(ref, main);
    } else {
        SymRefLinkMain(ref, main);
        // References with bit 0x80 keep their own pins; the others take over those of the main.
        if (!(SymRefGetKind(ref) & 0x80)) SymRefCopyPins(main, ref);
    }
    SymRefShareTexts(main, ref);
    return 0;
}

// Cables and terminals may share a tag. A name already in use therefore moves the reference to
// that tag and is not refused as in ApplyOwnTag; only an unknown name creates a new tag.
int32_t ApplySharedTag(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    if (text.length == 0) return kMessageDesignationNotDeletable;
    Designation d;
    if (!KenParseDesignation(d, text, flags) || d.name.length == 0) return kMessageDesignationInvalid;
    uint32_t own = SymRefGetKen(ref);
    KenResolveForTag(d, own, page, flags);
    // The "=" and "+" names are compared here even when the flags hide them, so the same short
    // name at another place still counts as a change. A real match ends without marking anything.
    if (own && KenMatches(own, d, flags | kBmkShowAnl | kBmkShowOrt)) return 0;
    uint32_t other = SameNamedTag(d);
    if (other)
        SymRefMoveKen(ref, other);
    else
        SymRefNewKen(ref, d);
    SymRefSetFlags(ref, kSymMarkTag);
    return 0;
}

// An external interruption point names itself. An empty text leaves its tag without a name at the page's place; a
// text that does not parse is ignored. A typed "+" name must be a new location; without one the designation must
// not name another device, and the point follows its tag into the cabinet list of its new location.
int32_t ApplyExternalPoint(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    uint32_t tag = SymRefGetKen(ref);
    // Cleared because the branch for an empty text resolves the designation without parsing into
    // it first.
    Designation d{};
    if (text.length == 0) {
        if (tag == 0) return 0;
        KenResolveForPage(d, page, flags);
        KenApplyDesignation(tag, d);
        SymRefSetFlags(ref, kSymMarkTag);
        return 0;
    }
    if (!KenParseDesignation(d, text, flags)) return 0;
    // Noted before the resolve, so the later tests depend on what was typed and not on a location
    // taken from the page.
    bool typedOrt = d.ortText.length > 0;
    KenResolveForPage(d, page, flags);
    if (typedOrt ? d.ort != 0 : KenFindOther(tag, d, flags) != 0) return kMessageDesignationUsed;
    if (tag == 0) {
        SymRefNewKen(ref, d);
    } else {
        // The old location must be read before the tag is changed, since the cabinet list has to
        // know where the device comes from.
        uint32_t oldOrt = KenGetOrt(tag);
        KenApplyDesignation(tag, d);
        if (!typedOrt && KenGetOrt(tag) != oldOrt) CabMoveDevice(ref, oldOrt, KenGetOrt(tag));
    }
    SymRefSetFlags(ref, kSymMarkTag);
    return 0;
}

// Gives a device, contactor or PLC module its own designation. The name must be free: one held by
// another device is refused before anything is changed. A reference without a tag gets a new one
// together with the own-tag bit, while an existing tag is renamed.
int32_t ApplyOwnTag(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    if (text.length == 0) return kMessageDesignationNotDeletable;
    Designation d;
    if (!KenParseDesignation(d, text, flags)) return kMessageDesignationInvalid;
    uint32_t tag = SymRefGetKen(ref);
    bool typedOrt = d.ortText.length > 0;
    KenResolveForRef(d, ref, page, flags);
    if (typedOrt) {
        // Typing the location and name the device already has is no change, so it ends here before
        // the search for other users.
        if (tag && d.ort == KenGetOrt(tag) && KenNameEquals(d.name, KenGetNameOffset(tag))) return 0;
        // With a typed location the search includes it: the same "-" name at another location is
        // then a different device and does not block this one.
        uint32_t other = KenFindOther(tag, d, flags | kBmkShowOrt);
        if (other) return kMessageDesignationUsed;
    } else if (KenFindOther(tag, d, flags) != 0) {
        return kMessageDesignationUsed;
    }
    if (tag == 0) {
        SymRefNewKen(ref, d);
        SymRefSetKind(ref, SymRefGetKind(ref) | kSymOwnTag);
    } else {
        uint32_t oldOrt = KenGetOrt(tag);
        SymRefApplyDesignation(ref, d);
        // A device now at another location leaves its old cabinet list for the new one.
        if (!typedOrt && KenGetOrt(tag) != oldOrt) CabMoveDevice(ref, oldOrt, KenGetOrt(tag));
    }
    SymRefSetFlags(ref, kSymMarkTag);
    return 0;
}

int32_t ApplyContact(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    Designation d;
    // Clearing the field or typing something that is no designation takes the contact off its
    // device and counts as success.
    if (text.length == 0 || !KenParseDesignation(d, text, flags)) {
        SymRefUnlink(ref);
        return 0;
    }
    // The name a renamed contactor shows names it, whichever way the rename took the typed name.
    return KenLookUpTyped(d, page, flags, kMessageNoDevice,
                          [&](const Designation& r) { return QueAssignContact(r, ref, flags); });
}

// Converts the text to a position number and writes that number back in the usual form. The text
// is changed in place, so a message shown afterwards contains the completed position.
void RetypeAsPosition(ShortString& text, uint32_t page, uint32_t flags) {
    LageText(text, KenNumberFromText(text, page), flags);
}

// The list-window columns that show what a label field of that kind applies.
uint32_t LabelFieldRefreshMask(uint8_t kind) {
    // The bits are the ones ListWindowsRefreshColumns tests. 0xF890 for a position is the 0x890 of
    // the denotation plus 0xF000, the four bits of the symbol texts, so a new position redraws all
    // of those columns.
    switch (kind) {
    case 0xC1:
        return 128;
    case 0xC3:
        return 64;
    case 0xC4:
        return 0xF890;
    case 0xC5:
        return 256;
    case 0xC6:
        return 512;
    case 0xC7:
        return 1024;
    case 0xC8:
    case 0xCF:
        return 0x890;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        // One bit per symbol text: kind 0xCB gives 0x1000 << 2 = 0x4000.
        return 0x1000u << (kind - 0xC9);
    default:
        return 0;
    }
}

// The field item of the entry's block.
uint8_t* FieldItem(GraphicRecord* g, ObjectEntry* entry) {
    // Null both when the block has no main item and when that item is not a label field. The
    // caller takes null as nothing to apply.
    uint8_t* item = ObjFindMainItem(g, entry->offset);
    return item && KindIsLabelField(ItemCode(item) & 0xFF) ? item : nullptr;
}

// The messages whose "^2" is a designation: one already used, and the contact assignment's (13570 to 13609).
bool NamesDesignation(int32_t status) {
    return status == kMessageDesignationUsed || (status >= kMessageNoDevice && status <= kMessageNoDevice + 39);
}

} // namespace

// Builds the designation for a message from the names as typed. With "=" names shown it can read
// "=A+B-Q1"; with no sign flag set it is just "Q1". A "+" name appears when either "=" or "+"
// names are shown, and empty "=" and "+" names are left out with their signs.
void EditDesignationMessageText(const Designation& d, ShortString& out, uint32_t flags) {
    out.length = 0;
    if ((flags & kBmkShowAnl) && d.anlText.length > 0) Append(out, '=', d.anlText);
    if ((flags & (kBmkShowAnl | kBmkShowOrt)) && d.ortText.length > 0) Append(out, '+', d.ortText);
    bool signs = (flags & (kBmkShowAnl | kBmkShowOrt)) || (flags & kBmkShowSigns);
    Append(out, signs ? '-' : 0, d.name);
}

// Sends the text to the handler for the reference's class; the result is 0 or a message number.
// Cables, terminals and their aliases are read with the compact flags, and a device alias always
// with the location shown, so the same text can be parsed differently from class to class.
int32_t EditApplyKenField(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    if (!Exists(ref)) return kMessageUnknownSymbolKind;
    switch (ClassOf(ref)) {
    case kSymInterruptIn:
        return ApplyInterruption(text, ref, page, flags);
    case kSymAliasCable:
    case kSymAliasTerminal:
        return ApplyAlias(text, ref, page, KenCompactFlags(flags));
    case kSymAliasDevice:
        return ApplyAlias(text, ref, page, flags | kBmkShowOrt);
    case kSymContact:
        return ApplyContact(text, ref, page, flags);
    // The designation of a PLC point is not changed through this field: the text is accepted and
    // the tables stay as they are. Its address goes through EditApplyPlcPoint.
    case kSymPlcPoint:
        return 0;
    case kSymInterruptOut:
        return ApplyExternalPoint(text, ref, page, flags);
    case kSymCable:
    case kSymTerminal:
        return ApplySharedTag(text, ref, page, KenCompactFlags(flags));
    case kSymDevice:
    case kSymContactor:
    case kSymPlcModule:
        return ApplyOwnTag(text, ref, page, flags);
    default:
        return kMessageUnknownSymbolKind;
    }
}

int32_t EditSetLocation(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    return EditApplyOrtField(text, ref, page, flags);
}

// Moves the device of a reference to another location. An empty text means the location of the
// page. References without a tag are ignored with 0, and a tag without a "-" name is refused. The
// location is stored in the tag, so every reference that shares it moves too.
int32_t EditApplyOrtField(const ShortString& typed, uint32_t ref, uint32_t page, uint32_t flags) {
    uint32_t tag = Exists(ref) ? SymRefGetKen(ref) : 0;
    if (tag == 0) return 0;
    KenRecord k;
    if (!KenGetRecord(tag, k)) return 0;
    ShortString name;
    KenGetNameAt(k.offset, name);
    if (name.length == 0) return kMessageLocationInName;
    // Worked on as a copy, because the cleaning changes the text and the typed one is const.
    ShortString text = typed;
    OrtCleanText(text, flags);
    // Both branches leave this function holding one use of the location. It must either be
    // released, as below when nothing changes, or pass to the tag record.
    uint32_t ort = text.length > 0 ? OrtFindOrAdd(text, 0) : OrtRetain(PgeGetOrt(page));
    if (ort == k.ortRef) {
        OrtRelease(ort);
        return 0;
    }
    // With two or more users the tag is also shown elsewhere, so the other references are marked
    // for their fields to be refreshed. The edited one is left to the caller.
    if (KenGetUsed(tag) >= 2) {
        for (uint32_t i = 1; i <= SymRefCount(); ++i)
            if (i != ref && SymRefGetKind(i) != 0 && SymRefGetKen(i) == tag) SymRefSetFlags(i, kSymMarkTagEdited);
    }
    uint32_t old = k.ortRef;
    CabMoveDevice(ref, old, ort);
    k.ortRef = ort;
    KenPut(tag, k);
    // Released last, once the record no longer refers to the old location; the use taken above now
    // belongs to the record.
    OrtRelease(old);
    return 0;
}

namespace {

constexpr uint32_t kDisplaySigns = kBmkShowSigns | kBmkShowAnl | kBmkShowOrt;
// Bit 32 lies outside every 32-bit flag word, so this value cannot be mistaken for real flags, not
// even for 0.
constexpr uint64_t kNoStoredFlags = uint64_t(1) << 32;
// The display flags of the page whose stored texts are being applied, while they differ from the project's.
uint64_t gStoredFlags = kNoStoredFlags;

// The flags a stored text is read with: the project's, with the signs the text was written with.
uint32_t StoredParseFlags(uint32_t flags) {
    if (gStoredFlags == kNoStoredFlags) return flags;
    // Only the three sign bits come from the page the text was written for; all other bits stay
    // those of the project.
    return (flags & ~kDisplaySigns) | (uint32_t(gStoredFlags) & kDisplaySigns);
}

// The stored designation of a label field applied again; devices need their tag.
int32_t ApplyStored(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags, bool device) {
    // A missing reference, a text that does not parse and an empty name are skipped with 0, so one
    // unusable stored text does not stop the others from being applied.
    if (!Exists(ref)) return 0;
    Designation d;
    const uint32_t parse = StoredParseFlags(flags);
    if (!KenParseDesignation(d, text, parse) || d.name.length == 0) return 0;
    // The stored text is the name the field showed. A name given as typed (a rename kept as typed) shows as it
    // was typed and reads back so; any other name is completed for its page, a short one ("-Q1", whose sign this
    // style does not show) included.
    const bool unshownSign = !(parse & kBmkShowSigns) && std::memchr(text.text, '-', text.length) != nullptr;
    // The name is parsed with the flags it was written under but resolved with the current ones,
    // because the tag found or added belongs to the project as it is now.
    if (unshownSign)
        KenResolveForPage(d, page, flags);
    else
        KenResolveTypedForPage(d, page, flags);
    uint32_t own = SymRefGetKen(ref);
    if (device && own == 0) return kMessageDesignationInvalid;
    KenFindOrAdd(ref, d, flags);
    // The tag is read again here, because KenFindOrAdd may have given the reference another one
    // than it had before.
    if (device) SymRefMarkSameKen(ref, SymRefGetKen(ref));
    SymRefSetFlags(ref, kSymMarkTag);
    return 0;
}

} // namespace

// Sets the flags stored texts are parsed with for as long as this object lives. The former value
// is kept, so nested objects work as long as they end in reverse order, as local variables do. The
// value is shared by the whole program and not tied to one page.
StoredDesignationFlags::StoredDesignationFlags(uint32_t written) : previous_(gStoredFlags) {
    gStoredFlags = written;
}

StoredDesignationFlags::~StoredDesignationFlags() {
    gStoredFlags = previous_;
}

int32_t EditApplyStoredPoint(const ShortString& text, uint32_t ref, uint32_t page) {
    return ApplyStored(text, ref, page, pro.bmk, false);
}

// Cables and terminals are read with the project's compact flags, matching the flags
// EditApplyKenField uses for them.
int32_t EditApplyStoredCableOrTerminal(const ShortString& text, uint32_t ref, uint32_t page) {
    return ApplyStored(text, ref, page, pro.bmkCompact, false);
}

int32_t EditApplyStoredDevice(const ShortString& text, uint32_t ref, uint32_t page) {
    return ApplyStored(text, ref, page, pro.bmk, true);
}

// Like EditApplyStoredDevice, but reads the text first with the project's own flags, ignoring any
// stored page flags. Only when the name cannot be resolved as typed does it fall back to
// ApplyStored, which parses the text again with the stored signs.
int32_t EditApplyShownDevice(const ShortString& text, uint32_t ref, uint32_t page) {
    if (!Exists(ref)) return 0;
    Designation d;
    if (!KenParseDesignation(d, text, pro.bmk) || d.name.length == 0) return 0;
    if (SymRefGetKen(ref) == 0) return kMessageDesignationInvalid;
    if (!KenResolveTypedForPage(d, page, pro.bmk)) return ApplyStored(text, ref, page, pro.bmk, true);
    KenFindOrAdd(ref, d, pro.bmk);
    SymRefMarkSameKen(ref, SymRefGetKen(ref));
    SymRefSetFlags(ref, kSymMarkTag);
    return 0;
}

// Links an interruption point by the position of its partner; an empty text removes the link. The
// text is also an output: on refusal it is rewritten as the completed position, which the caller
// then shows in its message.
int32_t EditApplyLgeField(ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    if (!Exists(ref)) return 0;
    uint32_t low = SymRefGetKind(ref) & 0xFFF;
    if (text.length == 0) {
        if (low == kRefBackward || low == kRefForward) {
            SymRefUnlinkClearTag(ref);
        } else if (low == kRefManual) {
            SymRefUnlinkManual(ref);
        } else {
            SymRefUnlinkPair(ref);
        }
        return 0;
    }
    int32_t code = KenNumberFromText(text, page), own = SymRefGetLage(ref);
    int32_t result = 0;
    if (low == kRefForward || low == kRefBackward) {
        // A forward point must lead to a later position and a backward point to an earlier one.
        // With its own position at 500, a forward point refuses 500 and 499 and accepts 501.
        if (low == kRefForward && code <= own) {
            result = kMessagePositionLarger;
        } else if (low == kRefBackward && code >= own) {
            result = kMessagePositionSmaller;
        } else {
            // The partner must be of the opposite direction; zero or a negative result becomes a
            // message through SymRefPositionMessage.
            int32_t found = SymRefFindAtPosition(ref, code, low == kRefForward ? kRefBackward : kRefForward);
            result = SymRefPositionMessage(found);
            if (result == 0) {
                uint32_t other = uint32_t(found);
                uint32_t fwd = low == kRefForward ? ref : other, back = low == kRefForward ? other : ref;
                // Both points leave their former partners before they are joined, otherwise an old
                // partner would still refer to one of them.
                SymRefUnlinkPair(ref);
                SymRefUnlinkPair(other);
                SymRefLinkChained(fwd, back);
                SymRefPropagateChain(back);
            }
        }
    } else if (low == kRefManual) {
        if (code < 1) {
            result = kMessageNoTerminationPoint;
        } else {
            int32_t found = SymRefFindAtPosition(ref, code, kRefManual);
            if (found > 0 && uint32_t(found) != ref) {
                // The partner's state is tested before this point gives up its own link, so a
                // refusal changes nothing.
                if (SymRefGetMain(uint32_t(found)) != 0) {
                    result = kMessageTerminationPointTaken;
                } else {
                    SymRefUnlinkManual(ref);
                    SymRefLinkPair(ref, uint32_t(found));
                    SymRefCopyPins(uint32_t(found), ref);
                }
            }
        }
    }
    if (result != 0) RetypeAsPosition(text, page, flags);
    return result;
}

int32_t EditSetWireNumber(const ShortString& text, uint32_t ref, int pin) {
    return EditApplyWireNumber(text, ref, pin);
}

// The whole kind is compared, not just its class. A wire number must be unique unless it is empty,
// and its aliases follow it. Kind 0x20C must name an existing wire and is linked to it. Any other
// kind just stores the label. Refusals come before anything is stored.
int32_t EditApplyWireNumber(const ShortString& text, uint32_t ref, int pin) {
    uint32_t kind = SymRefGetKind(ref);
    if (kind == kSymWireNumber) {
        uint32_t other = WireFindByLabel(text, ref);
        if (text.length > 0 && other != 0) return kMessageWireNumberUsed;
        SymRefSetPinLabelMark(ref, pin, text);
        SymRefSetAliasWireNumber(ref, text);
        return 0;
    }
    if (kind == 0x20C) {
        uint32_t wire = WireFindByLabel(text, ref);
        if (wire == 0) return kMessageNoSuchWire;
        SymRefSetMain(ref, wire, 0);
        SymRefSetPinLabelMark(ref, pin, text);
        return 0;
    }
    SymRefSetPinLabelMark(ref, pin, text);
    return 0;
}

// The low byte of the word is the pin and its bits 0x700 choose how far the label spreads: to a
// partner, to a main or to all linked references. A reference without pins is ignored.
int32_t EditApplyConnection(const ShortString& text, uint32_t ref, uint32_t kindWord) {
    if (!Exists(ref) || SymRefGetPins(ref) == 0) return 0;
    int pin = int(kindWord & 0xFF);
    uint32_t main = SymRefGetMain(ref), kind = SymRefGetKind(ref);
    switch (kindWord & 0x700) {
    case 0x100:
        SymRefSetPinLabelMark(ref, pin, text);
        // For a chained point the label decides what belongs together. The pair is undone, the
        // wired reference gets the same label, and then the links of all pages are built again.
        if ((kind & 0xFFF) == kRefBackward || (kind & 0xFFF) == kRefForward) {
            SymRefUnlinkPair(ref);
            uint32_t wired = SymRefGetLink(ref);
            if (Exists(wired)) SymRefSetPinLabelMark(wired, pin, text);
            SymRefRelinkAllPages();
        } else if (Exists(main)) {
            SymRefCopyPins(ref, main);
        }
        return 0;
    case 0x200:
        return EditApplyWireNumber(text, ref, pin);
    case 0x400:
        SymRefSetPinLabelMark(ref, pin, text);
        // This tests the field's own word, not the kind of the reference. The label of a main goes
        // to its linked references only if at least two references use the tag; the label of an
        // alias goes up to its main.
        if (kindWord & kSymMain) {
            if (KenGetUsed(SymRefGetKen(ref)) >= 2) SymRefCopyPinsToLinked(ref);
        } else if (!(kind & 0x80) && Exists(main)) {
            SymRefCopyPins(ref, main);
        }
        return 0;
    case 0x600:
        SymRefSetPinLabelMark(ref, pin, text);
        if (Exists(main)) SymRefCopyPins(ref, main);
        return 0;
    default:
        SymRefSetPinLabelMark(ref, pin, text);
        return 0;
    }
}

// Field 0 is the article key and replaces the reference's type; other fields are written into the
// type it already has.
void EditApplyArticleField(const ShortString& text, uint32_t ref, int field) {
    if (!Exists(ref)) return;
    if (field == 0) {
        // A text that starts with "<" counts as no article, just like an empty one.
        if (text.length == 0 || text.text[0] == '<') {
            // Setting type 0 returns the former type, whose use must be released here exactly
            // once.
            uint32_t old = SymRefSetTyp(ref, 0);
            if (old) TypRelease(old);
        } else {
            // The key is set first, so that the type read for the next call is the new one and the
            // master data do not land in the old type.
            SymRefSetArticleKey(text, ref);
            // The new type's fields come from the article master data when it knows the key.
            ArtApplyToType(text, SymRefGetTyp(ref));
        }
        return;
    }
    TypSetField(text, SymRefGetTyp(ref), field);
}

// Sets text 0 on the reference and on its main, if there is one, so that both show the same. It
// does not check the reference itself; the callers here do that first.
void EditApplyText0(const ShortString& text, uint32_t ref) {
    SymRefSetText(text, ref, 0);
    SymRefMarkText(ref, 0);
    uint32_t main = SymRefGetMain(ref);
    if (Exists(main)) {
        SymRefSetText(text, main, 0);
        SymRefMarkText(main, 0);
    }
}

int32_t EditApplyDenotation(const ShortString& text, uint32_t ref) {
    // An unchanged text ends here, so leaving the field without editing neither marks anything nor
    // assigns a PLC address again.
    if (!Exists(ref) || SymRefTextEquals(text, ref, 0)) return 0;
    uint32_t kind = SymRefGetKind(ref);
    switch (kind & kSymClassMask) {
    case kSymInterruptIn: {
        uint32_t low = kind & 0xFFF;
        // The low 12 bits split this class: 0x100 to 0x10F are manual points, 0x110 to 0x11F PLC
        // cross points, and 0x180 to 0x19F keep the text to themselves. The rest share it with
        // their main.
        if (low >= 0x100 && low <= 0x10F) return EditApplyManualPoint(text, ref);
        if (low >= 0x110 && low <= 0x11F) return EditApplyPlcCrossPoint(text, ref);
        if (low >= 0x180 && low <= 0x19F) {
            SymRefSetText(text, ref, 0);
            SymRefMarkText(ref, 0);
            return 0;
        }
        EditApplyText0(text, ref);
        return 0;
    }
    case kSymPlcPoint:
        return EditApplyPlcPoint(text, ref);
    case kSymDevice:
    case kSymContactor:
        // The denotation of a device belongs to all references with its tag, so it is set through
        // the tag and then on the edited reference.
        SymRefSetTextForTag(text, SymRefGetKen(ref), 0);
        SymRefSetText(text, ref, 0);
        SymRefMarkText(ref, 0);
        return 0;
    default:
        EditApplyText0(text, ref);
        return 0;
    }
}

void EditApplySymbolText(const ShortString& text, uint32_t ref, int n) {
    // Text 0 has rules of its own in EditApplyDenotation, so only 1 to 4 are accepted here.
    if (!Exists(ref) || n < 1 || n > 4) return;
    uint32_t kind = SymRefGetKind(ref), main = SymRefGetMain(ref);
    switch (kind & kSymClassMask) {
    case kSymInterruptIn:
    case kSymAliasCable:
    case kSymAliasTerminal:
    case kSymAliasDevice:
    case kSymContact:
        if (Exists(main)) {
            SymRefSetText(text, main, n);
            SymRefMarkText(main, n);
            // Bit 0x10 marks the cross points of the range 0x110 to 0x11F. Their text goes to the
            // linked point but not to everything else with that point's tag.
            bool crossPoint = (kind & kSymClassMask) == kSymInterruptIn && (kind & 0x10);
            if (!crossPoint) SymRefSetTextForTag(text, SymRefGetKen(main), n);
        }
        break;
    case kSymPlcPoint:
        if (Exists(main)) {
            if (kind & kSymOwnTag) {
                // For a PLC point with its own tag the link is a slot number, not a reference, so
                // the text is stored in the slot and the slot is marked.
                uint32_t slot = SymRefGetLink(ref);
                QueSetText(text, slot, n);
                QueSetFlags(slot, kQueChanged);
            } else {
                SymRefSetText(text, main, n);
                SymRefMarkText(main, n);
            }
        }
        break;
    case kSymDevice:
    case kSymContactor:
        SymRefSetTextForTag(text, SymRefGetKen(ref), n);
        break;
    default:
        break;
    }
    // Done for every class, so the edited reference keeps its text even when there is no main to
    // pass it to.
    SymRefSetText(text, ref, n);
    SymRefMarkText(ref, n);
}

// A pin label of a slot is kept in up to two further places: the pin record behind ansRef and the
// symbol placed for the slot. Each is updated only if it is there.
void EditApplySlotPin(const ShortString& text, uint32_t slot, int pin) {
    QueRecord q;
    if (!QueGetRecord(slot, q)) return;
    if (q.ansRef) PinSetLabel(text, q.ansRef, pin);
    if (Exists(q.symVer)) SymRefSetPinLabelMark(q.symVer, pin, text);
    QueSetFlags(slot, 0x40);
}

void EditApplySlotText(const ShortString& text, uint32_t slot, int n) {
    QueRecord q;
    if (!QueGetRecord(slot, q) || n < 0 || n > 3) return;
    if (n == 0 && q.kind < 256) {
        // Text 0 of an ordinary slot numbers it and the slots after it that belong to the same owner.
        ShortString templ = text;
        // The template is limited to 31 characters before its number is read, so the numbers
        // filled in belong to the shortened text.
        if (templ.length > 31) templ.length = 31;
        int32_t first = ParseNumberTemplateRadix(templ);
        // With 13 typed at slot 5, slots 5, 6 and 7 get 13, 14 and 15. The run ends at the first
        // slot of another owner, so slots before the edited one and other devices keep their
        // numbers.
        for (uint32_t k = slot; k <= QueCount() && QueGetOwner(k) == q.symRef; ++k) {
            // A fresh copy for each slot, because filling in the number overwrites the template.
            ShortString numbered = templ;
            FillNumberTemplateRadix(numbered, first + int32_t(k - slot), '0');
            QueSetText(numbered, k, 0);
            QueSetFlags(k, kQueChanged);
            uint32_t contact = QueGetContact(k);
            if (Exists(contact)) {
                SymRefSetText(numbered, contact, 0);
                SymRefSetFlags(contact, kSymMarkText0);
            }
        }
        return;
    }
    QueSetText(text, slot, n);
    QueSetFlags(slot, kQueChanged);
    if (Exists(q.symVer)) {
        SymRefSetText(text, q.symVer, n);
        SymRefMarkText(q.symVer, n);
    }
}

// Links a contact symbol to its main and gives it the first free slot of the matching kind among
// all slots whose owner carries the main's tag. If none is free, the link to the main stays and
// the symbol has no slot.
void EditLinkAuxiliary(uint32_t ref, uint32_t main) {
    if (!Exists(ref) || !Exists(main)) return;
    // A slot the symbol held before is given back first.
    QueFreeContact(ref, 0);
    SymRefLinkMain(ref, main);
    bool auxiliary = SymRefGetKind(ref) & 0x80;
    // The low five bits of a slot's kind must be 31 for a reference with bit 0x80 and 30 for one
    // without.
    int want = auxiliary ? 31 : 30;
    uint32_t tag = SymRefGetKen(main);
    for (uint32_t q = 1; tag && q <= QueCount(); ++q) {
        uint32_t owner = QueGetOwner(q);
        if (!Exists(owner) || SymRefGetKen(owner) != tag || (QueGetKind(q) & 0x1F) != want || QueGetContact(q) != 0)
            continue;
        // Slot and reference point at each other, so both sides are set together; QueFreeContact
        // above clears an earlier connection.
        QueSetContact(q, ref, kQueChanged);
        SymRefSetLink(ref, q);
        break;
    }
    if (!auxiliary) SymRefCopyPins(main, ref);
    SymRefSetFlags(ref, kSymMarkTag);
}

namespace {

// The cross point linked to a PLC point, if any.
uint32_t CrossPointOf(uint32_t point, uint32_t except) {
    for (uint32_t i = 1; i <= SymRefCount(); ++i) {
        uint32_t kind = SymRefGetKind(i);
        // Looks at cross points only, 0x110 to 0x11F. The reference given as except is skipped, so
        // a point being edited does not find itself.
        if (i != except && (kind & kSymClassMask) == kSymInterruptIn && (kind & 0xFF0) == 0x110 &&
            SymRefGetMain(i) == point)
            return i;
    }
    return 0;
}

} // namespace

// Pairs a manual point with another interruption point that has the same text. If no other has it,
// the text is simply stored and waits for a partner.
int32_t EditApplyManualPoint(const ShortString& text, uint32_t ref) {
    if (!Exists(ref)) return 0;
    if (text.length == 0) {
        SymRefUnlinkManual(ref);
        return 0;
    }
    uint32_t other = SymRefFindByText(ref, text, kSymInterruptIn);
    if (other == 0) {
        EditApplyText0(text, ref);
        return 0;
    }
    uint32_t taken = SymRefGetMain(other);
    // A partner already joined to this very point is accepted, so typing the same text again is
    // not refused.
    if (taken != 0 && taken != ref) return kMessageTerminationPointTaken;
    SymRefUnlinkManual(ref);
    SymRefLinkPair(ref, other);
    SymRefCopyPins(other, ref);
    SymRefMarkText(ref, 0);
    return 0;
}

int32_t EditApplyPlcCrossPoint(const ShortString& text, uint32_t ref) {
    if (!Exists(ref)) return 0;
    if (text.length == 0) {
        SymRefUnlinkPlcPoint(ref);
        return 0;
    }
    uint32_t point = SymRefFindByText(ref, text, kSymPlcPoint);
    if (point == 0) return kMessageModuleIONotFound;
    SymRefUnlinkPlcPoint(ref);
    // A PLC point takes one cross point at most.
    if (CrossPointOf(point, ref) != 0) return kMessageModuleIOTaken;
    SymRefLinkPlcPoint(ref, point);
    SymRefCopyPins(point, ref);
    return 0;
}

// There are three cases. A point with its own tag is assigned to a module's address through the
// slots. A single point, or one without a module, just takes the text. A point group with low byte
// 0 numbers all points of its module.
int32_t EditApplyPlcPoint(const ShortString& text, uint32_t ref) {
    if (!Exists(ref)) return 0;
    uint32_t kind = SymRefGetKind(ref);
    if (text.length == 0) {
        if (kind & kSymOwnTag) SymRefUnlink(ref);
        SymRefEmptyText(ref, 0);
        SymRefMarkText(ref, 0);
        return 0;
    }
    if (kind & kSymOwnTag) {
        // A copy, because the assignment may change the address; what it leaves there is what gets
        // stored as text 0.
        ShortString address = text;
        int32_t result = QueAssignPlcPoint(address, ref, int(kind & 0x1F));
        if (result == 0) {
            SymRefSetText(address, ref, 0);
            SymRefMarkText(ref, 0);
        }
        return result;
    }
    if (SymRefFindByText(ref, text, kSymPlcPoint) != 0) return kMessagePlcDesignationUsed;
    // The points drawn with a module carry the module's tag.
    uint32_t module = SymRefGetKen(ref);
    if ((kind & 0xFF) != 0 || module == 0) {
        SymRefSetText(text, ref, 0);
        SymRefMarkText(ref, 0);
        return 0;
    }
    // A module's point group: its points take consecutive addresses from the typed one on, in table order.
    ShortString templ = text;
    int32_t next = ParseNumberTemplateRadix(templ);
    for (uint32_t i = 1; i <= SymRefCount(); ++i) {
        // Only points without their own tag and with this module's tag are counted, and the number
        // rises only for those. Typing an address with number 4 for a group of three gives 4, 5
        // and 6, even if other references lie between them in the table.
        if ((SymRefGetKind(i) & kSymClassMask) != kSymPlcPoint || (SymRefGetKind(i) & kSymOwnTag) ||
            SymRefGetKen(i) != module)
            continue;
        ShortString numbered = templ;
        FillNumberTemplateRadix(numbered, next++, '0');
        SymRefSetText(numbered, i, 0);
        SymRefMarkText(i, 0);
    }
    return 0;
}

void EditGetDesignationText(ShortString& out, uint32_t ref, uint32_t flags) {
    out.length = 0;
    if (!Exists(ref)) return;
    uint32_t shown = BmkFlagsForKind(flags, SymRefGetKind(ref));
    if (SymRefGetKen(ref) != 0) {
        SymRefGetDesignation(out, ref, shown);
        return;
    }
    // Without a tag the editor starts with the page's "=" name on a line of its own when "=" names are shown.
    if (shown & kBmkShowAnl) {
        PgeGetAnlText(out, SymRefGetPage(ref), shown);
        // The line break is added only behind a name that is there and only while there is room
        // for it.
        if (out.length > 0 && out.length < 255) out.text[out.length++] = '\r';
    }
}

void ListWindowsRefreshColumns(uint32_t mask) {
    for (Win* w : WinList()) {
        uint32_t kind = GetWindowKind(w);
        if (kind == kWindowDeviceList) ListWindowRedrawItems(w, mask);
        // 0x400 is the article column, the only one that concerns the parts list. 0x1E0 covers the
        // bits for designation, location and connection, which the terminal plan and the
        // connection list show.
        if (kind == kWindowPartsList && (mask & 0x400)) StkRefreshWindow(w);
        if ((kind == kWindowTerminalPlan || kind == kWindowConnectionList) && (mask & 0x1E0))
            ListWindowRedrawItems(w, mask);
    }
}

int32_t EditApplyDesignation(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    return EditApplyKenField(text, ref, page, flags);
}

int32_t EditApplyLocation(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    return EditApplyOrtField(text, ref, page, flags);
}

// The text may come back rewritten as the completed position when the result is not 0.
int32_t EditApplyPosition(ShortString& text, uint32_t ref, uint32_t page, uint32_t flags) {
    return EditApplyLgeField(text, ref, page, flags);
}

// Applies an edited label field: the text goes to the tables by the field's kind, then into the
// drawing, then the list windows are redrawn. A refusal shows a message and returns before the
// drawing is touched, so the field keeps its former text.
int32_t EditApplyLabelField(GraphicRecord* g, ObjectEntry* entry, const ShortString& typed) {
    if (!g || !entry) return 0;
    uint8_t* item = FieldItem(g, entry);
    if (!item) return 0;
    uint8_t kind = uint8_t(ItemCode(item));
    // The number at offset 24 is a symbol reference for most kinds but a slot for 0xC6, 0xCE and
    // 0xCF. The word at offset 20 holds the details, such as the pin or the text number.
    uint32_t ref = ItemU32(item, 24), word = ItemU32(item, 20);
    uint32_t page = g->owner > 0 ? uint32_t(g->owner) : 0, flags = pro.bmk;
    ShortString text = typed;
    int32_t status = 0;
    // Fields without a reference and those of kind 0xCD have nothing in the tables; just their
    // text in the drawing changes.
    if (ref != 0 && kind != 0xCD) {
        switch (kind) {
        case 0xC1:
            status = EditApplyDesignation(text, ref, page, flags);
            // Marked only after success, so that GraphicRefreshMarkedFields below does not take up
            // a change that was refused.
            if (status == 0) SymRefSetFlags(ref, kSymMarkTag);
            break;
        case 0xC3:
            status = EditApplyLocation(text, ref, page, flags);
            if (status == 0) SymRefSetFlags(ref, kSymMarkTagEdited);
            break;
        case 0xC4:
            status = EditApplyPosition(text, ref, page, flags);
            if (status == 0) SymRefSetFlags(ref, kSymMarkTag);
            break;
        case 0xC5:
            status = EditApplyConnection(text, ref, word);
            if (status == 0) SymRefSetFlags(ref, kSymMarkPins);
            break;
        case 0xC6:
            if (text.length > 0 && (flags & 7)) RetypeAsPosition(text, page, flags);
            QueSetFlags(ref, kQueChanged);
            break;
        case 0xC7: {
            // The article type belongs to the main reference, so a field on an alias changes the
            // type of its main.
            uint32_t owner = (SymRefGetKind(ref) & kSymMain) ? ref : SymRefGetMain(ref);
            EditApplyArticleField(text, owner, int(word & 15));
            SymRefMarkWithLinked(owner, 0x10);
            break;
        }
        case 0xC8:
            status = EditApplyDenotation(text, ref);
            if (status == 0) SymRefSetFlags(ref, kSymMarkText0);
            break;
        case 0xC9:
        case 0xCA:
        case 0xCB:
        case 0xCC:
            // Kinds 0xC9 to 0xCC are texts 1 to 4; 0xCA, for example, gives 2.
            EditApplySymbolText(text, ref, kind - 0xC9 + 1);
            break;
        case 0xCE:
            EditApplySlotPin(text, ref, int(word & 0xFF));
            break;
        case 0xCF:
            EditApplySlotText(text, ref, int(word & 7));
            break;
        default:
            break;
        }
    }
    if (status != 0) {
        // A designation refused names the designation as the document shows it; other refusals the text as typed.
        ShortString shown = text;
        Designation d;
        if (NamesDesignation(status) && KenParseDesignation(d, text, flags))
            EditDesignationMessageText(d, shown, flags);
        AlertMessageBeep(status, nullptr, &shown);
        return status;
    }
    // The new text is stored before the block's frame is updated, since the frame depends on it.
    // The marked fields follow, so that other fields of this drawing show the change too.
    ObjSetItemString(g, entry->offset, text);
    SymbolUpdateFrameOf(g, entry);
    GraphicRefreshMarkedFields(g);
    if (ref != 0) ListWindowsRefreshColumns(LabelFieldRefreshMask(kind));
    return 0;
}
