// Number texts: typed numbers to values, values to text, and the digit templates of the program's output.
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/preferences_record.h"

namespace {
inline uint8_t ByteAt(const ShortString& s, int i) {
    return uint8_t(s.text[i]);
}
// The number text without its leading blanks and a '+' sign, which the standard conversion does not take; empty
// when no number can follow.
std::string_view NumberStart(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    text.remove_prefix(at);
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) return {};
    }
    return text;
}

template <class T> T LeadingNumber(std::string_view text) {
    text = NumberStart(text);
    T value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the type's range: 0 for a value too small (a negative exponent, or no digit but 0 before the
        // point), else the signed infinity, as the C conversion gives.
        std::string_view read(text.data(), size_t(end - text.data()));
        bool negative = text[0] == '-', tiny;
        if (size_t e = read.find_first_of("eE"); e != std::string_view::npos) {
            tiny = e + 1 < read.size() && read[e + 1] == '-';
        } else {
            std::string_view whole = read.substr(0, read.find('.'));
            tiny = whole.find_first_of("123456789") == std::string_view::npos;
        }
        if (tiny) return T(0);
        return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    return ec == std::errc() ? value : T(0);
}

} // namespace

double TextLeadingNumber(std::string_view text) {
    return LeadingNumber<double>(text);
}

float TextLeadingFloat(std::string_view text) {
    return LeadingNumber<float>(text);
}

ShortString PStringFromInt(int32_t value) {
    char buffer[16];
    int n = std::snprintf(buffer, sizeof buffer, "%d", value);
    return ShortStringFrom(std::string_view(buffer, size_t(n)));
}

int32_t PStringToInt(const ShortString& text) {
    // Unsigned arithmetic: an overlong run of digits wraps instead of overflowing.
    uint32_t value = 0;
    bool negative = false;
    for (int i = 0; i < text.length; ++i) {
        uint8_t c = ByteAt(text, i);
        if (c >= '0' && c <= '9')
            value = value * 10u + uint32_t(c - '0');
        else if (c == '-')
            negative = true;
    }
    return int32_t(negative ? 0u - value : value);
}

float PStringToFloat(const ShortString& text) {
    double value = 0.0;
    double divisor = 1.0;
    bool separator = false;
    for (int i = 0; i < text.length; ++i) {
        uint8_t c = ByteAt(text, i);
        if (c >= '0' && c <= '9') {
            value = value * 10.0 + (c - '0');
            if (separator) divisor *= 10.0;
        } else if (c == '.' || c == ',') {
            separator = true;
        } else if (c == '-') {
            divisor = -divisor;
        } else {
            break;
        }
    }
    double result = value / divisor;
    // Hundreds of typed digits exceed a float; they give an infinity rather than an undefined conversion.
    if (std::fabs(result) > double(std::numeric_limits<float>::max()))
        return result > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return float(result);
}

ShortString PStringFromFloat(float x, int maximumDecimals) {
    ShortString s;
    if (x == 0.0f || std::isnan(x)) {
        PStringAppend(s, "0");
        return s;
    }
    if (x < 0.0f) {
        PStringAppend(s, "-");
        x = -x;
    }
    // Beyond the range of a 64-bit integer only the integer part can be written.
    if (maximumDecimals < 1 || x >= 9.0e18f) {
        char buffer[64];
        int n = std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(double(x)));
        PStringAppend(s, std::string_view(buffer, size_t(n)));
        return s;
    }
    int taken = 0;
    for (int i = 0; i < maximumDecimals && x < 1677721.0f; ++i) {
        x *= 10.0f;
        ++taken;
    }
    // The digits of the scaled value, the last `taken` of them the fraction; a very small value with many decimals
    // has more fraction digits than any integer scale could hold, so they are split as text.
    std::string digits = std::to_string(int64_t(x + 0.5f));
    if (digits.size() <= size_t(taken)) digits.insert(0, size_t(taken) + 1 - digits.size(), '0');
    std::string integer = digits.substr(0, digits.size() - size_t(taken));
    std::string fraction = digits.substr(digits.size() - size_t(taken));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    PStringAppend(s, integer);
    if (!fraction.empty()) {
        PStringAppend(s, ".");
        PStringAppend(s, fraction);
    }
    return s;
}

uint32_t PStringHexToInt(const ShortString& text) {
    uint32_t value = 0;
    for (int i = 0; i < text.length; ++i) {
        uint8_t c = ByteAt(text, i);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
            value = (value << 4) | uint32_t(HexDigitValue(c));
    }
    return value;
}

int HexDigitValue(uint8_t byte) {
    return (byte >= 'A' ? byte + 9 : byte) & 15;
}

float FloatRoundBias(float x) {
    return x >= 0.0f ? x + 0.5f : x - 0.5f;
}

void FillNumberTemplate(ShortString& templ, int64_t value) {
    uint64_t rest = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    for (int i = templ.length - 1; i >= 0; --i) {
        uint8_t c = ByteAt(templ, i);
        if (c != '#' && c != '0') continue;
        if (rest != 0) {
            templ.text[i] = char('0' + rest % 10);
            rest /= 10;
        } else if (c == '#') {
            PStringDeleteChar(templ, i + 1);
        }
    }
}

void FillNumberTemplateFixed(ShortString& templ, int32_t value, int decimals) {
    if (value == 0) {
        templ = ShortString();
        PStringAppend(templ, "0");
        return;
    }
    int64_t v = value;
    if (v < 0) {
        ShortString signedTemplate;
        PStringAppend(signedTemplate, "-");
        PStringAppend(signedTemplate, templ);
        templ = signedTemplate;
        v = -v;
    }
    FillNumberTemplate(templ, v);
    if (decimals < 1) return;
    for (int dropped = 0; dropped < decimals && templ.length > 0 && templ.text[templ.length - 1] == '0'; ++dropped)
        --templ.length;
    if (templ.length > 0 && templ.text[templ.length - 1] == '.') --templ.length;
}

namespace {
// Fills the '#' places from the right with the digits of the value in a base; leftover places get the pad byte, or
// '0' for the first of them when zeroFirst is set and no digit was written.
void NumberTemplateFillBase(ShortString& templ, int32_t value, int base, uint8_t pad, bool zeroFirst) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    bool wroteDigit = false;
    bool wroteZero = false;
    for (int i = templ.length - 1; i >= 0; --i) {
        if (templ.text[i] != '#') continue;
        if (value > 0) {
            templ.text[i] = kDigits[value % base];
            value /= base;
            wroteDigit = true;
        } else if (zeroFirst && !wroteDigit && !wroteZero) {
            templ.text[i] = '0';
            wroteZero = true;
        } else {
            templ.text[i] = char(pad);
        }
    }
}
} // namespace

void FillNumberTemplatePadded(ShortString& templ, int32_t value, uint8_t pad) {
    NumberTemplateFillBase(templ, value, 10, pad, true);
}
void FillNumberTemplateOct(ShortString& templ, int32_t value, uint8_t pad) {
    NumberTemplateFillBase(templ, value, 8, pad, false);
}
void FillNumberTemplateDec(ShortString& templ, int32_t value, uint8_t pad) {
    NumberTemplateFillBase(templ, value, 10, pad, false);
}
void FillNumberTemplateHex(ShortString& templ, int32_t value, uint8_t pad) {
    NumberTemplateFillBase(templ, value, 16, pad, false);
}

void FillNumberTemplateRadix(ShortString& templ, int32_t value, uint8_t pad) {
    if (prf.PrfSPSNumber == 10)
        FillNumberTemplateDec(templ, value, pad);
    else if (prf.PrfSPSNumber == 8)
        FillNumberTemplateOct(templ, value, pad);
    else
        FillNumberTemplateHex(templ, value, pad);
}

int32_t ParseNumberTemplateRadix(ShortString& text) {
    int radix = prf.PrfSPSNumber == 10 ? 10 : (prf.PrfSPSNumber == 8 ? 8 : 16);
    int i = 0;
    while (i < text.length && ByteAt(text, i) >= 'A')
        ++i;
    uint32_t value = 0;
    for (; i < text.length; ++i) {
        uint8_t c = ByteAt(text, i);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = radix == 8 ? (c & 7) : c - '0';
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) continue;
        value = value * uint32_t(radix) + uint32_t(digit);
        text.text[i] = '#';
    }
    return int32_t(value);
}
