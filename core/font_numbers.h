// Font numbers: the program's classic 16-bit font numbers mapped to PostScript and display names and back, through
// a built-in table of the common fonts and the font-number list Fonts.txt that ships among the resources.
#pragma once

#include "core/data_buffer.h"
#include "core/short_string.h"

#include <cstdint>

// The whole resource Fonts.txt, one line per font ended by a carriage return alone: the number as five decimal
// digits (read as unsigned 16-bit), a space, the PostScript name. None when the resource is missing.
extern DataBuffer* FontsRefData;
// Reads Fonts.txt from the resources into FontsRefData (start-up); the installed file is only ever read.
void FontsRefLoad();
void FontsRefRelease();

// Stop codes of FontsRefGetName: 31 copies the whole name, 47 stops at the first '-', '.', space or other byte up
// to '/', giving the family part.
constexpr int32_t kFontStopWhole = 31;
constexpr int32_t kFontStopFamily = 47;

// The number on the first line whose name matches (letters without regard to case, the name followed by a byte up
// to '/', a '-' only before 'r'), sign-extended from 16 bits; 0 when no line matches or there is no data.
int32_t FontNumberForName(const DataBuffer* data, const ShortString& name);
// The name on the first line with the number (as unsigned 16-bit), up to the first byte at most the stop code;
// returns its length; empty when no line has the number or there is no data.
int32_t FontsRefGetName(const DataBuffer* data, ShortString& out, int32_t number, int32_t stop);
// The built-in number of an exact built-in name, else FontNumberForName.
int32_t FontGetNumber(const DataBuffer* data, const ShortString& name);
// The built-in name of a built-in number, else the name from FontsRefData; returns the length.
int32_t FontGetName(ShortString& out, int32_t number, int32_t stop);
// 0 for the fonts kept out of the font menu, else the number.
int32_t FontNumberForMenu(int32_t number);
// Style bits (1 bold, 2 italic) added from a PostScript name's suffix; the name may be cut to its family.
int32_t FontStyleFromPostScriptName(ShortString& name, int32_t style);
// The same split of a font name at its first '-' into the family and the face bits its style word names.
inline constexpr auto& FontSplitStyle = FontStyleFromPostScriptName;
// Number and style for a PostScript name: the faces of the common fonts exactly, else by the style suffix and the
// family's line in the data. The name may be cut to its family.
void FontNumberForPostScriptName(const DataBuffer* data, ShortString& name, int32_t& number, int32_t& style);
// The PostScript name of the face of a number and style (bold 1, italic 2); returns the length, 0 when none.
int32_t FontPostScriptName(ShortString& out, int32_t number, int32_t style);

// The PostScript name of font 4846, Helvetica Neue one weight below regular, and of its italic.
constexpr char kFontNeueLightName[] = "HelveticaNeue-Light";
constexpr char kFontNeueLightItalicName[] = "HelveticaNeue-LightItalic";
