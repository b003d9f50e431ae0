// Character tables: single-byte legacy character sets (Mac OS Roman, Symbol, Zapf Dingbats, Mac OS Cyrillic) to
// UTF-16, the byte tables of the DXF reader and writer, loose letter folding and unit superscripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/short_string.h"

// 256 UTF-16 code units, one per byte value.
struct CharTable {
    uint16_t unit[256];
};

// The two tables of the program: slot 0 Mac OS Roman, slot 1 a scratch table refilled on demand.
extern CharTable CharTables[2];

// Program font numbers that select their own table.
constexpr int kFontSymbol = 23;
constexpr int kFontZapfDingbats = 13;
// Classic script code of the Cyrillic marker that ends a byte text.
constexpr uint8_t kScriptCyrillic = 7;

// Fill a slot (0 or 1) and return its table; none for another slot.
uint16_t* CharTableSetMacRoman(int slot);
uint16_t* CharTableSetIdentity(int slot);
uint16_t* CharTableSetSymbol(int slot);
uint16_t* CharTableSetCyrillic(int slot);
uint16_t* CharTableSetZapfDingbats(int slot);

// Converts count bytes by the table of the font number or the text's script marker; returns the code units written
// (count, less 2 when a marker was removed). out holds at least count units.
int MacRomanToUnicode(uint16_t* out, const uint8_t* bytes, int count, int fontNumber);
// Decodes UTF-8; returns the code units written, 0 when the bytes are no valid UTF-8 or need more than count units.
int UTF8ToUniChars(uint16_t* out, const uint8_t* bytes, int count);
// UTF8ToUniChars when isUTF8 is set, else MacRomanToUnicode with the current pen's font number.
int TextToUniChars(uint16_t* out, const uint8_t* bytes, int count, bool isUTF8);
// A new buffer holding the text converted as TextToUniChars; count gives the bytes on entry and the code units on
// return. The buffer has room for TextUniCharBufferUnits(count) units, enough for a translation of twice the
// length. None for a count below 1.
std::unique_ptr<uint16_t[]> TextToUniCharBuffer(const uint8_t* bytes, int& count, bool isUTF8);
int TextUniCharBufferUnits(int count);

// The same table written into a 256-byte block.
void CharTableFillLatin1(uint8_t* table256, uint8_t substitute);

// The unaccented capital of a Mac OS Roman byte for loose comparison; control bytes become blanks.
uint8_t CharFoldUpper(uint8_t c);
// A-Z, a-z and U+00C0 to U+00FF.
bool UniCharIsLetter(uint16_t c);
// Marks the digits 2 and 3 after m, cm, dm and mm as superscripts (mode 1 everywhere, mode 2 only before a blank or
// control character); returns 1 when something changed.
int UniCharsMarkSuperscripts(uint16_t* text, int count, int mode);
