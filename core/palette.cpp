// Colour palettes: standard, graded, DXF colour numbers and RAL Classic, built in memory on demand.
#include "core/palette.h"

#include <cstdlib>

// Both ids start at the standard palette; 1001 is the value of kPaletteStandard.
int32_t CurrentPaletteId = 1001;
int32_t SwatchPaletteId = 1001;

namespace {
// Channels are not masked, so each must stay within 0 to 255; a larger value would spill into the
// channel above it.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return (r << 16) | (g << 8) | b;
}

// floor(255 x f) for a fraction given in hundredths, computed exactly.
constexpr uint32_t Level(uint32_t hundredths) {
    // Integer division rounds down: 50 gives 12750 / 100 = 127, and 10 gives 25.
    return 255 * hundredths / 100;
}

// Stores the word at entry index when the entry lies wholly inside the size.
void Store(ColorPalette* table, size_t size, size_t index, uint32_t word) {
    // The size counts bytes while the index counts words. With 1024 bytes, index 255 ends exactly
    // at the limit and is stored; index 256 is dropped silently, so the fill routines need no
    // bounds checks of their own.
    if ((index + 1) * sizeof(uint32_t) <= size) table[index] = word;
}

// One source row; the number stays numeric here and becomes text only through RALCode when the
// table is filled.
struct RALColor {
    uint16_t number;
    uint32_t color;
};

// RAL Classic colours in ascending order, as sRGB.
constexpr RALColor kRAL[207] = {
    {1000, 0xCCC58F}, {1001, 0xC2B078}, {1002, 0xC6A664}, {1003, 0xF7BA0B}, {1004, 0xCDA434}, {1005, 0xA98307},
    {1006, 0xE4A010}, {1007, 0xDC9D00}, {1011, 0x8A6642}, {1012, 0xC7B446}, {1013, 0xEAE6CA}, {1014, 0xE1CC4F},
    {1015, 0xE6D690}, {1016, 0xEDFF21}, {1017, 0xF5D033}, {1018, 0xF8F32B}, {1019, 0x9E9764}, {1020, 0x999950},
    {1021, 0xF3DA0B}, {1023, 0xFAD201}, {1024, 0xAEA04B}, {1026, 0xFFFF00}, {1027, 0x9D9101}, {1028, 0xF4A900},
    {1032, 0xD6AE01}, {1033, 0xF3A505}, {1034, 0xEFA94A}, {2000, 0xED760E}, {2001, 0xC93C20}, {2002, 0xCB2821},
    {2003, 0xFF7514}, {2004, 0xE75B12}, {2005, 0xFF2301}, {2007, 0xFFA420}, {2008, 0xF75E25}, {2009, 0xF54021},
    {2010, 0xD84B20}, {2011, 0xEC7C26}, {2012, 0xE55137}, {2013, 0xC35831}, {3000, 0xAB2524}, {3001, 0xA52019},
    {3002, 0xA2231D}, {3003, 0x9B111E}, {3004, 0x75151E}, {3005, 0x5E2129}, {3007, 0x412227}, {3009, 0x642424},
    {3011, 0x781F19}, {3012, 0xC1876B}, {3013, 0xA12312}, {3014, 0xD36E70}, {3015, 0xEA899A}, {3016, 0xB32821},
    {3017, 0xE63244}, {3018, 0xD53032}, {3020, 0xBF111B}, {3022, 0xD95030}, {3024, 0xF80000}, {3026, 0xFE0000},
    {3027, 0xC51D34}, {3031, 0xB32428}, {3032, 0x721422}, {3033, 0xB44C43}, {4001, 0x6D3F5B}, {4002, 0x922B3E},
    {4003, 0xDE4C8A}, {4004, 0x641C34}, {4005, 0x6C4675}, {4006, 0xA03472}, {4007, 0x4A192C}, {4008, 0x924E7D},
    {4009, 0xA18594}, {4010, 0xCF3476}, {4011, 0x8673A1}, {4012, 0x6C6874}, {5000, 0x354D73}, {5001, 0x1F3438},
    {5002, 0x20214F}, {5003, 0x1D1E33}, {5004, 0x18171C}, {5005, 0x1E2460}, {5007, 0x3E5F8A}, {5008, 0x26252D},
    {5009, 0x025669}, {5010, 0x0E294B}, {5011, 0x231A24}, {5012, 0x3B83BD}, {5013, 0x1E213D}, {5014, 0x606E8C},
    {5015, 0x0070B5}, {5017, 0x063971}, {5018, 0x3F888F}, {5019, 0x1B5583}, {5020, 0x1D334A}, {5021, 0x256D7B},
    {5022, 0x252850}, {5023, 0x49678D}, {5024, 0x5D9B9B}, {5025, 0x2A6478}, {5026, 0x102C54}, {6000, 0x316650},
    {6001, 0x287233}, {6002, 0x2D572C}, {6003, 0x424632}, {6004, 0x1F3A3D}, {6005, 0x2F4538}, {6006, 0x3E3B32},
    {6007, 0x343B29}, {6008, 0x39352A}, {6009, 0x31372B}, {6010, 0x35682D}, {6011, 0x587246}, {6012, 0x343E40},
    {6013, 0x6C7156}, {6014, 0x47402E}, {6015, 0x3B3C36}, {6016, 0x1E5945}, {6017, 0x4C9141}, {6018, 0x4B9B3E},
    {6019, 0xBDECB6}, {6020, 0x2E3A23}, {6021, 0x89AC76}, {6022, 0x25221B}, {6024, 0x308446}, {6025, 0x3D642D},
    {6026, 0x015D52}, {6027, 0x84C3BE}, {6028, 0x2C5545}, {6029, 0x20603D}, {6032, 0x317F43}, {6033, 0x497E76},
    {6034, 0x7FB5B5}, {6035, 0x1C542D}, {6036, 0x193737}, {7000, 0x78858B}, {7001, 0x8A9597}, {7002, 0x7E7B52},
    {7003, 0x6C7059}, {7004, 0x969992}, {7005, 0x646B63}, {7006, 0x6D6552}, {7008, 0x6A5F31}, {7009, 0x4D5645},
    {7010, 0x4C514A}, {7011, 0x434B4D}, {7012, 0x4E5754}, {7013, 0x464531}, {7015, 0x434750}, {7016, 0x293133},
    {7021, 0x23282B}, {7022, 0x332F2C}, {7023, 0x686C5E}, {7024, 0x474A51}, {7026, 0x2F353B}, {7030, 0x8B8C7A},
    {7031, 0x474B4E}, {7032, 0xB8B799}, {7033, 0x7D8471}, {7034, 0x8F8B66}, {7035, 0xC4CACA}, {7036, 0x7F7679},
    {7037, 0x7D7F7D}, {7038, 0xB5B8B1}, {7039, 0x6C6960}, {7040, 0x9DA1AA}, {7042, 0x8D948D}, {7043, 0x4E5452},
    {7044, 0xCAC4B0}, {7045, 0x909090}, {7046, 0x82898F}, {7047, 0xD0D0D0}, {7048, 0x898176}, {8000, 0x826C34},
    {8001, 0x955F20}, {8002, 0x6C3B2A}, {8003, 0x734222}, {8004, 0x8E402A}, {8007, 0x59351F}, {8008, 0x6F4F28},
    {8011, 0x5B3A29}, {8012, 0x592321}, {8014, 0x382C1E}, {8015, 0x633A34}, {8016, 0x4C2F27}, {8017, 0x45322E},
    {8019, 0x403A3A}, {8022, 0x212121}, {8023, 0xA65E2E}, {8024, 0x79553D}, {8025, 0x755C48}, {8028, 0x4E3B31},
    {8029, 0x763C28}, {9001, 0xFDF4E3}, {9002, 0xE7EBDA}, {9003, 0xF4F4F4}, {9004, 0x282828}, {9005, 0x151619},
    {9006, 0xA3A8AC}, {9007, 0x8F8F8F}, {9010, 0xF4F4ED}, {9011, 0x1C1C1C}, {9016, 0xF3F6F6}, {9017, 0x1E1E1E},
    {9018, 0xCFD3CD}, {9022, 0xA3A8AC}, {9023, 0x828282},
};

// The RAL number as a four-character code, the first digit in the high byte.
constexpr uint32_t RALCode(uint16_t number) {
    // Each digit is isolated by division and remainder, then turned into ASCII: 1013 gives
    // 0x31303133. The thousands digit has no remainder step, so numbers must stay below 10000.
    return (uint32_t('0' + number / 1000) << 24) | (uint32_t('0' + number / 100 % 10) << 16) |
           (uint32_t('0' + number / 10 % 10) << 8) | uint32_t('0' + number % 10);
}
} // namespace

// Counts are entries, not words. The graded 208 are 16 greys plus 12 hues of 16 entries each; the
// RAL 208 are the header plus 207 colours. Zero marks an unknown id, which PaletteCreate relies
// on.
int32_t PaletteGetCount(int32_t paletteId) {
    switch (paletteId) {
    case kPaletteStandard:
    case kPaletteDXF:
        return 256;
    case kPaletteGraded:
    case kPaletteRAL:
        return 208;
    default:
        return 0;
    }
}

void PaletteFillStandard(ColorPalette* table, size_t size) {
    // Multiplying by 0x111111 puts the same value into all three channels, from black at entry 0
    // to white at entry 15.
    for (uint32_t k = 0; k < 16; ++k)
        Store(table, size, k, 0x111111 * k);
    // The ramps start at 1 because black is already entry 0. Red takes entries 16 to 30, green 32
    // to 46 and blue 48 to 62, which leaves 31, 47 and 63 for the light primaries below.
    for (uint32_t k = 1; k < 16; ++k) {
        Store(table, size, 15 + k, Rgb(0x11 * k, 0, 0));
        Store(table, size, 31 + k, Rgb(0, 0x11 * k, 0));
        Store(table, size, 47 + k, Rgb(0, 0, 0x11 * k));
    }
    Store(table, size, 31, 0xFF3333);
    Store(table, size, 47, 0x33FF33);
    Store(table, size, 63, 0x3333FF);
    // The web-safe cube without the greys, the one-channel colours and the three light primaries already present.
    size_t index = 64;
    // Of the 216 cube colours, 6 greys, 15 one-channel colours and 3 light primaries are skipped.
    // The remaining 192 fill entries 64 to 255 exactly, so changing a skip condition would leave
    // entries unfilled or push colours past the end.
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t g = 0; g < 6; ++g)
            for (uint32_t b = 0; b < 6; ++b) {
                uint32_t colour = Rgb(0x33 * r, 0x33 * g, 0x33 * b);
                // Black has no non-zero channel and is caught by the grey test instead.
                int nonZero = (r > 0) + (g > 0) + (b > 0);
                bool grey = r == g && g == b;
                if (grey || nonZero == 1 || colour == 0xFF3333 || colour == 0x33FF33 || colour == 0x3333FF) continue;
                Store(table, size, index++, colour);
            }
}

void PaletteFillGraded(ColorPalette* table, size_t size) {
    for (uint32_t k = 0; k < 16; ++k)
        Store(table, size, k, 0x111111 * k);
    // Pure and mixed hues in halves of full intensity (0, 1 or 2 per channel).
    struct Hue {
        uint32_t r, g, b;
    };
    // Pure hues use only 0 and 2, while every mixed hue has one channel each at 0, 1 and 2. The
    // tint functions below depend on this split.
    constexpr Hue kPure[6] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 2, 0}, {2, 0, 2}, {0, 2, 2}};
    constexpr Hue kMixed[6] = {{2, 1, 0}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {0, 1, 2}};
    // Eight shades and the eight tints that follow give each pure hue 16 entries; adding a step
    // here would shift all later entries.
    constexpr uint32_t kPureShades[8] = {20, 40, 50, 60, 70, 80, 90, 100};
    size_t index = 16;
    // Shades scale the hue by v; a channel at half intensity becomes v / 2.
    auto shade = [](const Hue& h, uint32_t v) {
        // The steps are multiples of ten, so halving loses nothing before Level rounds down. At v
        // = 50 a full channel gives Level(50) = 127 and a half channel Level(25) = 63.
        return Rgb(Level(h.r * v / 2), Level(h.g * v / 2), Level(h.b * v / 2));
    };
    for (const Hue& h : kPure) {
        for (uint32_t v : kPureShades)
            Store(table, size, index++, shade(h, v));
        // Tints keep the full channels at 255 and raise the absent ones together towards white:
        // red runs from 0xFF1919 at 10 to 0xFFCCCC at 80.
        for (uint32_t t = 10; t <= 80; t += 10) {
            auto tint = [t](uint32_t c) { return c == 2 ? 255u : Level(t); };
            Store(table, size, index++, Rgb(tint(h.r), tint(h.g), tint(h.b)));
        }
    }
    for (const Hue& h : kMixed) {
        // Nine shades here and seven tints below again make 16 entries per hue, so the last mixed
        // hue ends at entry 207.
        for (uint32_t v = 20; v <= 100; v += 10)
            Store(table, size, index++, shade(h, v));
        for (uint32_t i = 1; i <= 7; ++i) {
            auto tint = [i](uint32_t c) {
                if (c == 2) return 255u;
                // The half channel runs ten hundredths ahead of the absent one but never drops
                // below its untinted 50. It therefore stays at 50 for i up to 4 and moves to 60 at
                // i = 5, where the first mixed hue gives 0xFF997F.
                if (c == 1) return Level(10 * i + 10 > 50 ? 10 * i + 10 : 50);
                return Level(10 * i);
            };
            Store(table, size, index++, Rgb(tint(h.r), tint(h.g), tint(h.b)));
        }
    }
}

void PaletteFillDXF(ColorPalette* table, size_t size) {
    constexpr uint32_t kFirst[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                     0x0000FF, 0xFF00FF, 0xFFFFFF, 0x767676, 0x999999};
    for (size_t i = 0; i < 10; ++i)
        Store(table, size, i, kFirst[i]);
    // Rows are brightness steps from light to dark; columns are the channel's share of the hue in
    // quarters, 0 to 4.
    constexpr uint32_t kFull[5][5] = {
        {0, 64, 128, 191, 255}, {0, 41, 83, 124, 166}, {0, 32, 64, 96, 128}, {0, 19, 38, 57, 76}, {0, 9, 19, 28, 38}};
    // Same layout as kFull, but column 0 is about half the row's maximum instead of zero, which
    // makes the colour paler.
    constexpr uint32_t kPale[5][5] = {{128, 159, 191, 223, 255},
                                      {83, 104, 124, 145, 166},
                                      {64, 80, 96, 112, 128},
                                      {38, 48, 57, 67, 76},
                                      {19, 24, 28, 33, 38}};
    // Each hue step of 15 degrees owns ten entries: k = 1 fills 10 to 19 and k = 24, at 345
    // degrees, fills 240 to 249.
    for (uint32_t k = 1; k <= 24; ++k) {
        uint32_t hue = 15 * (k - 1);
        // m is the 60 degree sector, 0 to 5, and r the quarter within it, 0 to 3. For k = 4 the
        // hue is 45, so m = 0 and r = 3; q becomes 4, 3, 0 and entry 40 is 0xFFBF00.
        uint32_t m = hue / 60, r = (hue - 60 * m) / 15;
        uint32_t q[3];
        // In each sector one channel is full and one absent, while the third rises with r in even
        // sectors and falls in odd ones, so neighbouring sectors join without a jump.
        switch (m) {
        case 0:
            q[0] = 4, q[1] = r, q[2] = 0;
            break;
        case 1:
            q[0] = 4 - r, q[1] = 4, q[2] = 0;
            break;
        case 2:
            q[0] = 0, q[1] = 4, q[2] = r;
            break;
        case 3:
            q[0] = 0, q[1] = 4 - r, q[2] = 4;
            break;
        case 4:
            q[0] = r, q[1] = 0, q[2] = 4;
            break;
        // Only sector 5 arrives here, since the hue never exceeds 345.
        default:
            q[0] = 4, q[1] = 0, q[2] = 4 - r;
            break;
        }
        for (uint32_t j = 0; j < 5; ++j) {
            // Even entries take the full colour and odd ones its pale partner, darkening with j.
            // For k = 1, entries 10, 11 and 12 are 0xFF0000, 0xFF8080 and 0xA60000.
            Store(table, size, 10 * k + 2 * j, Rgb(kFull[j][q[0]], kFull[j][q[1]], kFull[j][q[2]]));
            Store(table, size, 10 * k + 2 * j + 1, Rgb(kPale[j][q[0]], kPale[j][q[1]], kPale[j][q[2]]));
        }
    }
    constexpr uint32_t kGreys[6] = {0x545454, 0x767676, 0x999999, 0xBBBBBB, 0xDDDDDD, 0xFFFFFF};
    for (size_t i = 0; i < 6; ++i)
        Store(table, size, 250 + i, kGreys[i]);
}

void PaletteFillRAL(ColorPalette* table, size_t size) {
    Store(table, size, 0, 0x52414C20); // 'RAL '
    // The header has no colour, so PaletteGetColor returns 0 for entry 0.
    Store(table, size, 1, 0);
    for (size_t i = 0; i < 207; ++i) {
        // The header occupies the first pair, so colour i goes to pair i + 1: 1000 lands in words
        // 2 and 3, and the last one in words 414 and 415.
        Store(table, size, 2 * (i + 1), RALCode(kRAL[i].number));
        Store(table, size, 2 * (i + 1) + 1, kRAL[i].color);
    }
}

ColorPalette* PaletteCreate(int32_t paletteId) {
    int32_t count = PaletteGetCount(paletteId);
    if (count == 0) return nullptr;
    // RAL entries are pairs of words, so that table needs 208 x 4 x 2 = 1664 bytes.
    size_t size = size_t(count) * sizeof(uint32_t) * (paletteId == kPaletteRAL ? 2 : 1);
    // The memory arrives uninitialised; the fill routine chosen below has to write every word.
    auto* table = static_cast<ColorPalette*>(std::malloc(size));
    if (table == nullptr) return nullptr;
    switch (paletteId) {
    case kPaletteStandard:
        PaletteFillStandard(table, size);
        break;
    case kPaletteGraded:
        PaletteFillGraded(table, size);
        break;
    case kPaletteDXF:
        PaletteFillDXF(table, size);
        break;
    // Unknown ids have already returned with count 0, so only the RAL id is left.
    default:
        PaletteFillRAL(table, size);
        break;
    }
    return table;
}

// The table must come from PaletteCreate, whose malloc this free matches; null is accepted.
void PaletteDispose(ColorPalette* table) {
    std::free(table);
}

// The id must be the one the table was created with, because the table itself does not record its
// entry width.
uint32_t PaletteGetColor(const ColorPalette* table, int32_t index, int32_t paletteId) {
    return paletteId == kPaletteRAL ? table[2 * index + 1] : table[index];
}

// The index counts words, not entries: in a RAL table the colour of entry 3 is at 7.
uint32_t PaletteAt(const ColorPalette* table, int32_t index) {
    return table[index];
}

ShortString PaletteGetRALNumber(const ColorPalette* table, int32_t index) {
    uint32_t code = table[2 * index];
    // Shifting from the high byte down reverses RALCode independently of the machine's byte order.
    // The array has no terminator, so its length is passed along.
    const char text[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    return ShortStringFrom(std::string_view(text, 4));
}
