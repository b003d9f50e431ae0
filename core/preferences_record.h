// The preferences record: the application-wide settings that the document model, the renderer and the texts read.
// The shell fills it at start-up and stores it at shut-down (shell/preferences.h); the record lives here, below
// every reader, so that reading a setting never reaches up into the shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Two floats, the offsets of the multiple-line tool.
struct PrfPoint {
    float x; // horizontal offset in document units
    float y; // vertical offset in document units
};

// The preferences record, fields in their documented order. The two URL references are 32-bit handles into the
// small registry below (0 none), so that the record keeps its layout.
struct PrfRecord {
    char PrfCountry[2];       // country code, two characters, "**" not set
    char PrfLanguage[2];      // language code, two characters, "**" not set
    uint32_t PrfCheckDay;     // day of the last update check, days since 1 January 1904
    uint32_t PrfAppOption;    // application option bits
    uint32_t PrfGraOption;    // drawing option bits
    uint32_t PrfDocOption;    // document option bits given to new projects
    uint32_t PrfLibOption;    // library window option bits (low four bits: columns; 0x100 at the right screen edge)
    uint32_t dxfOptions;      // DXF import option bits 0x100-0x1000, kept while the program runs, never stored
    float dxfArea[4];         // DXF drawing area last entered: x, y, width, height; never stored
    uint32_t PrfPageFormat;   // paper format of new pages
    uint32_t PrfDateFormat;   // date format index 0 to 9
    uint32_t PrfPfadNumber;   // number of path columns of a page
    uint32_t PrfBackColor;    // page background colour 0xRRGGBB
    uint32_t PrfForeColor;    // page foreground colour 0xRRGGBB
    uint32_t PrfGridColor;    // grid colour 0xRRGGBB
    float PrfGridDark;        // grid darkness
    float PrfGridLight;       // grid lightness
    int32_t PrfGridSpace;     // grid spacing
    float PrfGridWidth;       // grid width in document units
    float PrfSnap;            // object-snap distance in view pixels
    int32_t PrfUnit;          // display unit: 0 pt, 1 mm, 2 cm, 3 dm, 4 m
    float PrfDrawScale;       // drawing scale last set on a page; never stored
    int32_t PrfLayer;         // current layer
    uint32_t PrfLayerBits;    // layer display options: 0x1000 hide others, 0x2000 dim others
    uint32_t PrfWireDash;     // line style of wires
    int32_t PrfLineCount;     // lines of the multiple-line tool
    PrfPoint PrfLineDelta;    // offsets between those lines
    int32_t PrfColorTable;    // palette of the colour pop-ups: 0 system panel, 1001-1004
    uint32_t PrfKenFmtIdx;    // designation display format (BmkFlags) of new projects
    uint32_t PrfKenNormIdx;   // designation norm
    uint32_t PrfConNumber;    // conductor numbering mode
    int32_t PrfSPSNumber;     // radix of PLC I/O numbers: 8, 10 or 16
    int32_t PrfFldProject;    // number of the document text that names the project
    int32_t PrfFldClient;     // number of the document text that names the client
    uint32_t PrfLogo;         // SymbolId of the company logo symbol
    int32_t PrfDocExport;     // export format of File > Export: 0 clipping, 1 PDF, 2 DXF, 3 SVG
    int32_t PrfSymExport;     // export format of a symbol
    uint32_t PrfCatPrint;     // page index: print options
    uint32_t PrfCatExport;    // page index: export options
    uint32_t PrfGerPrint;     // device list: print options
    uint32_t PrfGerExport;    // device list: export options
    uint32_t PrfStkPrint;     // parts list: print options
    uint32_t PrfStkExport;    // parts list: export options
    uint32_t PrfKlePrint;     // terminal plan: print options
    uint32_t PrfKleExport;    // terminal plan: export options
    uint32_t PrfCabPrint;     // cabinet: print options
    uint32_t PrfCabExport;    // cabinet: export options
    uint32_t PrfProPrint;     // article master: print options
    uint32_t PrfProExport;    // article master: export options
    float PrfWaterSize;       // watermark text size in points
    float PrfWaterAngle;      // watermark angle in degrees
    uint32_t PrfWaterColor;   // watermark colour word 0xTTRRGGBB
    uint8_t PrfWaterText[32]; // watermark text: length byte and at most 31 bytes
    uint32_t PrfArticleURL;   // article database file, a URL handle owned by the record (0 none)
    uint32_t PrfLibraryURL;   // symbol library folder, a URL handle owned by the record (0 none)
    int32_t PrfLibSector;     // symbol library sector shown last
    int32_t PrfLibGroup;      // symbol library group shown; never stored
    int32_t PrfMaxPages;      // largest page number of new projects: 999 to 9999
};
static_assert(sizeof(PrfRecord) == 272);

// The program's one preferences record.
extern PrfRecord prf;

// Application option bits read across the program.
constexpr uint32_t kPrfAppSaveOnClose = 0x200;      // save a modified project at once when its window closes
constexpr uint32_t kPrfAppQuickLook = 0x400;        // write the preview of a saved project
constexpr uint32_t kPrfAppSpelling = 0x2000;        // spelling check
constexpr uint32_t kPrfAppInstalledFonts = 0x8000;  // installed fonts in the font submenu
constexpr uint32_t kPrfAppNoAntialias = 0x10000;    // draw without anti-aliasing
constexpr uint32_t kPrfAppUpdateCheck = 0x01000000; // weekly update check
constexpr uint32_t kPrfAppNeverKept = 0x101800;     // bits that never survive a start

// URL references held by the record: a handle names a path (UTF-8) until it is released. 0 is none.
uint32_t PrfURLCreate(std::string_view path);
std::string PrfURLGetPath(uint32_t handle); // empty for 0 or an unknown handle
void PrfURLRelease(uint32_t handle);

// Single values stored beside the record under their own keys: the text under a key, or none; PrfSetAppString
// stores a string only when it differs from the stored one.
bool PrfCopyAppValue(std::string_view key, std::string& value);
inline constexpr auto& PrfCopyValue = PrfCopyAppValue;
void PrfSetAppString(std::string_view key, std::string_view utf8);
