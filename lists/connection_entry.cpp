// Typed connections: parsing a designation and pin into a connection word for the terminal plan and the
// connection list, and the text of a connection word.
#include "lists/connection_entry.h"

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"

// The connection word of the last symbol of the tag, from the end of symData, whose pin list has the label; 0 none.
uint32_t KenFindConnection(uint32_t tag, const ShortString& label) {
    // References start at 1, so 0 can mean "none". Counting down makes the highest reference win
    // when several symbols of the tag carry the same label.
    for (uint32_t ref = SymRefCount(); ref >= 1; --ref) {
        if (SymRefGetKind(ref) == 0 || SymRefGetKen(ref) != tag) continue;
        PinList pins;
        if (!PinGetRecord(SymRefGetPins(ref), pins)) continue;
        for (int n = 0; n < int(pins.count); ++n) {
            ShortString each;
            SymRefGetPinLabel(each, ref, n);
            // The zero-based pin index goes into the low 8 bits: reference 5, pin index 2 gives
            // 0x502.
            if (PStringEqual(each, label)) return ConnectionWord(ref, uint32_t(n));
        }
    }
    return 0;
}

uint32_t ConnectionFindPin(const ShortString& label, uint32_t word) {
    return KenFindConnection(SymRefGetKen(ConnectionRef(word)), label);
}

namespace {

// An empty part adds no sign either, so a designation without a location shows no lone "+".
void AppendPart(ShortString& out, char sign, const ShortString& part) {
    if (part.length == 0) return;
    PStringAppendChar(out, uint8_t(sign));
    PStringAppend(out, part);
}

} // namespace

int32_t ConnectionFromText(const ShortString& text, uint32_t page, uint32_t above, uint32_t& word,
                           ShortString& argument) {
    word = 0;
    argument = text;
    if (text.length == 0) return 0;
    uint32_t flags = pro.bmk;
    // With no device above, a text starting with ":" falls through and is parsed as a designation.
    if (text.text[0] == ':' && above != 0) {
        ShortString label =
            ShortStringFrom(std::string_view(reinterpret_cast<const char*>(text.text) + 1, size_t(text.length) - 1));
        word = ConnectionFindPin(label, above);
        if (word == 0) return kMessageConnectionNotFound;
        return 0;
    }
    Designation d{};
    if (!KenParseDesignation(d, text, flags)) return kMsgDesignationNotFound;
    KenResolveDesignation(d, page, flags);
    // The device is checked before the pin, so an unknown device is reported even when the pin
    // part is missing too.
    if (int32_t missing = KenCheckDesignation(d, argument); missing != 0) return missing;
    if (d.pinText.length == 0) return kMessageConnectionNoPin;
    word = KenFindConnection(d.tag, d.pinText);
    if (word == 0) {
        // The message names the resolved parts, not the typed text: parts A, B, K1 and 13 give
        // "=A+B-K1:13".
        argument.length = 0;
        AppendPart(argument, '=', d.anlText);
        AppendPart(argument, '+', d.ortText);
        AppendPart(argument, '-', d.name);
        AppendPart(argument, ':', d.pinText);
        return kMessageConnectionNotFound;
    }
    return 0;
}

void ConEndText(ShortString& out, uint32_t word, uint32_t flags) {
    out.length = 0;
    if (word == 0) return;
    // 0x4000 brings in 0x2000 for this text only; the caller's flags stay as they are.
    if (flags & 0x4000) flags |= 0x2000;
    uint32_t ref = ConnectionRef(word);
    SymRefGetDesignation(out, ref, flags);
    ShortString label;
    SymRefGetPinLabel(label, ref, int(ConnectionPin(word)));
    PStringControlToBlank(label);
    // A pin without a label leaves the bare designation, with no trailing ":".
    if (label.length == 0) return;
    PStringAppendChar(out, ':');
    PStringAppend(out, label);
}
