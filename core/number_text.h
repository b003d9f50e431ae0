// Number texts: reading numbers out of typed text, writing numbers as text, and number templates, texts whose '#'
// and '0' bytes are digit places filled from the right ("###.#%", "K####", "E#.#").
#pragma once

#include <cstdint>

#include <string_view>

#include "core/short_string.h"

// ---- Numbers and text

// Decimal text, '-' before a negative number, "0" for zero.
ShortString PStringFromInt(int32_t value);
// Every decimal digit anywhere in the text, read as one number; negative when the text holds a '-' anywhere.
int32_t PStringToInt(const ShortString& text);
// Digits with '.' or ',' as the decimal separator; each '-' flips the sign; any other byte ends the reading.
float PStringToFloat(const ShortString& text);
// The decimal number at the start of the text after blanks and tabs, read as files write numbers whatever the
// user's locale: an optional sign, digits, '.' and a fraction, an exponent; what follows is left. 0 when the text
// starts with no number.
double TextLeadingNumber(std::string_view text);
float TextLeadingFloat(std::string_view text);
// Text with at most that many decimals, trailing fraction zeros dropped; truncated with fewer than 1 decimal.
ShortString PStringFromFloat(float x, int maximumDecimals);
// Value of every hexadecimal digit in the text, other bytes skipped; higher digits are shifted out.
uint32_t PStringHexToInt(const ShortString& text);
// 0 to 15 for '0'-'9', 'A'-'F', 'a'-'f'; meaningless for other bytes.
int HexDigitValue(uint8_t byte);
// x + 0.5 for x >= 0, x - 0.5 below: truncating the result rounds half away from zero.
float FloatRoundBias(float x);

// ---- Templates

// Decimal digits into '#' and '0' places from the right; once the digits run out '#' places are removed and '0'
// places stay. Digits that find no place are lost. A negative value fills its magnitude.
void FillNumberTemplate(ShortString& templ, int64_t value);
// A signed fixed-point number with that many decimals, trailing fraction zeros and a bare '.' dropped; 0 gives "0".
void FillNumberTemplateFixed(ShortString& templ, int32_t value, int decimals);
// Decimal digits into '#' places; leftover places get the pad byte, except that zero shows one '0'.
void FillNumberTemplatePadded(ShortString& templ, int32_t value, uint8_t pad);
// Octal, decimal or hexadecimal (capital) digits into '#' places; leftover places get the pad byte.
void FillNumberTemplateOct(ShortString& templ, int32_t value, uint8_t pad);
void FillNumberTemplateDec(ShortString& templ, int32_t value, uint8_t pad);
void FillNumberTemplateHex(ShortString& templ, int32_t value, uint8_t pad);
// In the PLC numbering radix of the preferences: 10 decimal, 8 octal, anything else hexadecimal.
void FillNumberTemplateRadix(ShortString& templ, int32_t value, uint8_t pad);
// Reads a typed PLC address in that radix, turns its digits into '#' places (E1.7 becomes E#.#) and returns the
// value.
int32_t ParseNumberTemplateRadix(ShortString& text);
