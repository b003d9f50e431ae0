// Symbol identifiers: the 32-bit SymbolId (two sector letters, a group letter and a number 0-255, as ETA001), its
// code and file-name texts, the group letters, the sector prefixes and the conversion of the compact identifiers of
// older files.
#pragma once

#include <cstdint>

#include "core/short_string.h"

// Sector prefixes of old identifiers: slot k holds two letters in its two high bytes (first letter in bits 24-31).
// Preset at start-up to ET, ES, KT, EI and four empty slots; converting an old resource library rewrites slots 0-3.
constexpr int kSectorPrefixSlots = 8;
extern uint32_t SectorPrefixes[kSectorPrefixSlots];
inline constexpr auto& SectorPrefixTable = SectorPrefixes;
void SymbolInitSectorPrefixes();

// The code text of an identifier: bytes 3, 2 and 1 (low 7 bits each) as characters, byte 0 as three digits.
ShortString SymbolGetCode(uint32_t id);
// The identifier of a code text of five or six characters; 0 for any other length.
uint32_t SymbolGetSign(const ShortString& code);
// The compact identifier of older files and classic libraries: number in bits 0-7, group in 8-12, prefix slot in
// 13-15; a negative value -n is symbol n of the special sector AC.
using OldSymbolId = int32_t;
// The identifier for an old one; 0 gives 0.
uint32_t SymbolConvertID(OldSymbolId oldId);

// "000" to "255".
ShortString SymbolNumberText(uint32_t number);
// The file of a symbol in its group folder, "000.vrs" to "255.vrs"; only byte 0 counts.
ShortString SymbolFileName(uint32_t idOrNumber);
// Groups 0-25 are 'A'-'Z', groups 26-31 are '1'-'6'.
char SymbolGroupLetter(int32_t group);
// The group 0-31 of an identifier's byte 1.
int32_t SymbolGroupIndex(uint32_t id);
