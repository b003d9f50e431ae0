// What a key typed into the in-place editor does, by the kind of object edited: which characters go in (some of
// them changed on the way), which commit the edit, which are ignored, and how long the text may grow; and how much
// text a paste may leave in it.
#pragma once

#include <cstdint>

// What becomes of one typed character.
enum class EditKeyAction : uint8_t {
    Insert,    // `character` goes in while the text without its selection is shorter than `maxLength`
    LineBreak, // a line break goes in, under the same limit
    Ignore,    // nothing happens, without a sound
    Commit,    // the edit is committed
};

struct EditKeyRule {
    EditKeyAction action = EditKeyAction::Ignore;
    char16_t character = 0; // what goes in (upper-cased or "," turned into "." where the rule says so)
    int32_t maxLength = 0;
    bool eightBit = false; // only characters of the classic 8-bit character set go in
};

// The rule for character c (Return is 13, other control keys their codes) typed into an object whose main item
// code is objKind (0xAE text, 0xB6 list cell, 0xB8 dynamic field, 0xB9 memo, 0xC1 to 0xCF label fields) with the
// refinement fldKind; displayFlags are the designation display flags in force (mode in bits 0 to 2, 0x400 upper
// case).
EditKeyRule EditInsertChar(int16_t objKind, int16_t fldKind, uint32_t displayFlags, char16_t c);

// The longest text a paste may leave in such an object; 0 where nothing may be pasted.
int32_t EditPasteLimit(int16_t objKind, int16_t fldKind);

// The designation rule of page designation fields and the designation columns of list cells.
EditKeyRule EditDesignationRule(uint32_t displayFlags, char16_t c);
