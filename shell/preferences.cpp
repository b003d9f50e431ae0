// Preferences: the global settings record, its defaults and the registry of the URL references it owns.
#include "shell/preferences.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/edition.h"
#include "core/short_string.h"
#include "core/status.h"
#include "core/system_helpers.h"
#include "editing/graphic_styles.h"
#include "lists/label_formats.h"
#include "platform/locale.h"
#include "platform/prefs.h"
#include "texts/text_lookup.h"
#include "ui/text_field.h"

// Keeps the application's global settings: it fills a record with defaults, lays the stored values
// over them and writes the record back. PrfInit must set the defaults before loading, because most
// missing keys leave the record's value as it was. Tables of key, byte offset and kind drive the
// numeric fields, so reading and writing share the same description. The setters compare with the
// store first and write only what differs. The record owns its two URL references; PrfFinish saves
// before releasing them, since the paths to store are fetched through those references.
void PrfReleaseURLs(PrfRecord& record) {
    PrfURLRelease(record.PrfArticleURL);
    PrfURLRelease(record.PrfLibraryURL);
    record.PrfArticleURL = 0;
    record.PrfLibraryURL = 0;
}

void PrfSetWatermarkDefaults(PrfRecord& record) {
    record.PrfWaterSize = 48.0f;
    record.PrfWaterAngle = 30.0f;
    record.PrfWaterColor = 0xB7000000u;
    // The watermark entry of the page-field pop-up names the default text; cut at a character boundary.
    ShortString text;
    GetMenuText(text, 98, 19);
    // Cleared first so that no bytes of a longer earlier text stay behind a shorter one.
    std::memset(record.PrfWaterText, 0, sizeof record.PrfWaterText);
    PStringCopyToField(record.PrfWaterText, sizeof record.PrfWaterText, ShortStringFrom(ShortStringView(text), 31));
}

void PrfSetDefaults(PrfRecord& record) {
    // Fields not named below start at 0. This also wipes the two URL references without releasing
    // them, so a record that owns any must go through PrfReleaseURLs first.
    std::memset(&record, 0, sizeof record);
    // The country and language codes are two bare bytes without a terminator; PrfLoad and PrfSave
    // pass the length 2 to match.
    std::memcpy(record.PrfCountry, "**", 2);
    std::memcpy(record.PrfLanguage, "**", 2);
    record.PrfAppOption = 0x01000400;
    // The smaller editions have no page columns in the schematic window, so their default lacks bit 0x80.
    record.PrfGraOption = EditionCurrent() == Edition::Zarvo ? 10211 : 10083;
    record.PrfDocOption = 3376;
    record.PrfLibOption = 258;
    record.dxfOptions = 0x1F00;
    record.PrfPageFormat = 9;
    record.PrfPfadNumber = 8;
    record.PrfBackColor = 0xFFFFFF;
    record.PrfForeColor = 0;
    record.PrfGridColor = 0xFFFF;
    record.PrfGridDark = 0.5625f;
    record.PrfGridLight = 0.78125f;
    record.PrfGridSpace = 40;
    record.PrfGridWidth = 10.0f;
    record.PrfSnap = 6.0f;
    record.PrfWireDash = 33;
    record.PrfLineCount = 1;
    record.PrfLineDelta = {20.0f, 20.0f};
    record.PrfColorTable = 1001;
    record.PrfKenFmtIdx = 3077;
    record.PrfConNumber = 1;
    record.PrfSPSNumber = 16;
    record.PrfFldProject = 2;
    record.PrfFldClient = 3;
    record.PrfMaxPages = 999;
    PrfSetWatermarkDefaults(record);
}

// ---- Typed accessors over the platform's preference store. Texts are kept as the record's bytes read as Mac OS
// Roman, so that any byte sequence, UTF-8 included, comes back unchanged.

namespace {

std::string PrfBytesToStored(std::string_view bytes) {
    std::string utf8;
    LocaleDecodeToUTF8(bytes, kTextEncodingMacRoman, utf8);
    return utf8;
}

bool PrfStoredToBytes(const std::string& stored, std::string& bytes) {
    return LocaleEncodeFromUTF8(stored, kTextEncodingMacRoman, bytes);
}

// A missing key and a text that cannot be converted both give false, so callers treat them alike.
bool PrfGetStoredBytes(std::string_view key, std::string& bytes) {
    std::string stored;
    return PrefsGetString(key, stored) && PrfStoredToBytes(stored, bytes);
}

// The index is the unit's value in the record. Entry 0 doubles as the fallback in both directions:
// PrfSetUnit writes it for values out of range, and PrfGetUnit returns 0 for names it does not
// know.
constexpr const char* kPrfUnitNames[5] = {"pt", "mm", "cm", "dm", "m"};

} // namespace

bool PrfGetInt(std::string_view key, int32_t& value) {
    return PrefsGetInt(key, value);
}

bool PrfGetFloat(std::string_view key, float& value) {
    return PrefsGetFloat(key, value);
}

float PrfGetFloatOrZero(std::string_view key) {
    // The result of the read is ignored on purpose of the name: a missing key gives the starting
    // 0.
    float value = 0.0f;
    PrefsGetFloat(key, value);
    return value;
}

// Copies at most n bytes and adds no terminator. A shorter stored text replaces only the first
// bytes: a stored "d" over "**" leaves "d*". When it returns false the caller's bytes are
// untouched, which keeps the defaults.
bool PrfGetCode(std::string_view key, char* bytes, int n) {
    std::string stored;
    if (n <= 0 || !PrfGetStoredBytes(key, stored)) return false;
    std::memcpy(bytes, stored.data(), std::min(stored.size(), size_t(n)));
    return true;
}

// A text that does not fit is rejected whole, not cut, and leaves out empty. The limit is one less
// than bufferSize for the length byte, at most 255: with 31, a text of 30 bytes is taken and one
// of 31 is not.
void PrfGetText(std::string_view key, ShortString& out, int bufferSize) {
    out = ShortString();
    std::string stored;
    if (!PrfGetStoredBytes(key, stored) || stored.size() > size_t(std::clamp(bufferSize - 1, 0, 255))) return;
    PStringAppend(out, stored);
}

// Returns 0 when the key has no value. Otherwise the caller owns the new reference and has to hand
// it to PrfURLRelease.
uint32_t PrfGetURL(std::string_view key) {
    std::string path;
    if (!PrfCopyValue(key, path)) return 0;
    return PrfURLCreate(path);
}

bool PrfGetData(std::string_view key, std::vector<uint8_t>& data) {
    return PrefsGetData(key, data);
}

int32_t PrfGetUnit(std::string_view key) {
    ShortString text;
    PrfGetText(key, text, 15);
    // Starts at 1 because "pt", a missing key and an unknown name all end in the 0 below.
    for (int32_t unit = 1; unit < 5; ++unit) {
        if (ShortStringView(text) == kPrfUnitNames[unit]) return unit;
    }
    return 0;
}

namespace {

// True when the key holds no number or another one than the value: only then is it written.
bool PrfIntDiffers(std::string_view key, int32_t value) {
    int32_t stored;
    // The short circuit matters: stored has no value unless the read succeeded.
    return !PrefsGetInt(key, stored) || stored != value;
}

bool PrfFloatDiffers(std::string_view key, float value) {
    float stored;
    // A NaN compares unequal to everything, so it is written again on each save.
    return !PrefsGetFloat(key, stored) || stored != value;
}

} // namespace

void PrfSetInt(std::string_view key, int32_t value) {
    if (PrfIntDiffers(key, value)) PrefsSetInt(key, value);
}

void PrfSetFloat(std::string_view key, float value) {
    if (PrfFloatDiffers(key, value)) PrefsSetFloat(key, value);
}

void PrfSetString(std::string_view key, std::string_view utf8) {
    std::string stored;
    if (!PrefsGetString(key, stored) || stored != utf8) PrefsSetString(key, utf8);
}

void PrfSetCode(std::string_view key, const char* bytes, int n) {
    // A negative n counts as 0 and stores an empty text.
    PrfSetString(key, PrfBytesToStored(std::string_view(bytes, size_t(std::max(n, 0)))));
}

void PrfSetText(std::string_view key, const ShortString& text) {
    PrfSetString(key, PrfBytesToStored(ShortStringView(text)));
}

void PrfSetURLPath(std::string_view key, uint32_t url) {
    // A zero reference leaves a path stored earlier in place; it does not remove the key.
    if (url == 0) return;
    PrfSetString(key, PrfURLGetPath(url));
}

void PrfSetData(std::string_view key, const std::vector<uint8_t>& data) {
    // Empty data likewise leaves the stored value alone.
    if (data.empty()) return;
    std::vector<uint8_t> stored;
    if (!PrefsGetData(key, stored) || stored != data) PrefsSetData(key, data.data(), data.size());
}

void PrfSetUnit(std::string_view key, int32_t unit) {
    PrfSetText(key, ShortStringFrom(kPrfUnitNames[(unit >= 1 && unit <= 4) ? unit : 0]));
}

void PrfRemove(std::string_view key) {
    PrefsRemove(key);
}

// Converts the size word of old style entries in place from 16.16 fixed point to float. The data
// starts with a count and has its first entry at offset 8; each entry begins with its own length,
// then its kind, and the word in question lies at offset 44. Data shorter than the header is left
// as it is.
void PrfStyleEntriesToFloat(std::vector<uint8_t>& data) {
    auto readWord = [&](size_t at) {
        // Copied bytewise because the offsets need not be aligned. The caller must make sure that
        // four bytes are there.
        uint32_t w;
        std::memcpy(&w, data.data() + at, 4);
        return w;
    };
    if (data.size() < 8) return;
    // A count that comes out negative makes the loop run zero times.
    int32_t count = int32_t(readWord(0));
    size_t offset = 8;
    // Every entry is bounded by the data: a damaged length ends the walk instead of reading past the end.
    for (int32_t i = 0; i < count && offset + 8 <= data.size(); ++i) {
        uint32_t length = readWord(offset);
        // The length includes the 8 bytes of length and kind, so a smaller one is invalid, and 0
        // would never advance. Comparing with the bytes left, rather than adding to offset, cannot
        // overflow.
        if (length < 8 || length > data.size() - offset) break;
        uint32_t kind = readWord(offset + 4);
        // The word at 44 ends at byte 48, hence the minimum length.
        if ((kind == FourCC('t', 'e', 'x', 't') || kind == FourCC('l', 'i', 'n', 'e')) && length >= 48) {
            uint32_t word = readWord(offset + 44);
            // Tells fixed point from float, so data already converted passes unchanged. Fixed 1.5
            // is 0x00018000 with none of these bits set, and becomes the float 0x3FC00000, which
            // has some of them and is skipped next time. Positive fixed values from 4096 up also
            // have such a bit and are left alone.
            if ((word & 0x70000000u) == 0) {
                float value = float(int32_t(word)) / 65536.0f;
                std::memcpy(data.data() + offset + 44, &value, 4);
            }
        }
        offset += length;
    }
}

// ---- Loading and saving

namespace {

// How a field is stored.
enum class PrfKind { Int, Float, Unit };

// One numeric setting: its key in the store, where it lies in PrfRecord and how it is converted.
// The loops below copy exactly four bytes at the offset, so only members of that size may be
// listed.
struct PrfField {
    const char* key;
    size_t offset;
    PrfKind kind;
};

// The member's name becomes the stored key. Renaming a member therefore changes its key, and
// values saved under the old name are no longer found.
#define PRF_FIELD(name, kind)                                                                                          \
    { #name, offsetof(PrfRecord, name), PrfKind::kind }
// The numeric fields in the order they are read and written, with the two line offsets under their dotted keys.
const PrfField kPrfLeadingFields[] = {
    PRF_FIELD(PrfCheckDay, Int),
    PRF_FIELD(PrfAppOption, Int),
    PRF_FIELD(PrfGraOption, Int),
    PRF_FIELD(PrfDocOption, Int),
    PRF_FIELD(PrfLibOption, Int),
    PRF_FIELD(PrfPageFormat, Int),
    PRF_FIELD(PrfDateFormat, Int),
    PRF_FIELD(PrfPfadNumber, Int),
    PRF_FIELD(PrfBackColor, Int),
    PRF_FIELD(PrfForeColor, Int),
    PRF_FIELD(PrfGridColor, Int),
    PRF_FIELD(PrfGridDark, Float),
    PRF_FIELD(PrfGridLight, Float),
    PRF_FIELD(PrfGridSpace, Int),
    PRF_FIELD(PrfGridWidth, Float),
    PRF_FIELD(PrfSnap, Float),
    PRF_FIELD(PrfUnit, Unit),
    PRF_FIELD(PrfWireDash, Int),
    PRF_FIELD(PrfLineCount, Int),
    {"PrfLineDelta.x", offsetof(PrfRecord, PrfLineDelta) + 0, PrfKind::Float},
    {"PrfLineDelta.y", offsetof(PrfRecord, PrfLineDelta) + 4, PrfKind::Float},
    PRF_FIELD(PrfLayer, Int),
    PRF_FIELD(PrfLayerBits, Int),
    PRF_FIELD(PrfColorTable, Int),
    PRF_FIELD(PrfKenFmtIdx, Int),
    PRF_FIELD(PrfKenNormIdx, Int),
    PRF_FIELD(PrfConNumber, Int),
    PRF_FIELD(PrfSPSNumber, Int),
};
// PrfLoad reads these two, but PrfSave does not write them back.
const PrfField kPrfReadOnlyFields[] = {PRF_FIELD(PrfFldProject, Int), PRF_FIELD(PrfFldClient, Int)};
const PrfField kPrfMiddleFields[] = {PRF_FIELD(PrfLogo, Int), PRF_FIELD(PrfDocExport, Int),
                                     PRF_FIELD(PrfSymExport, Int)};
const PrfField kPrfLibraryFields[] = {PRF_FIELD(PrfLibSector, Int), PRF_FIELD(PrfWaterSize, Float),
                                      PRF_FIELD(PrfWaterAngle, Float), PRF_FIELD(PrfWaterColor, Int)};
// Page index, terminal plan, cabinet and the page limit: the fullest edition only.
const PrfField kPrfProjectListFields[] = {PRF_FIELD(PrfCatPrint, Int), PRF_FIELD(PrfCatExport, Int),
                                          PRF_FIELD(PrfKlePrint, Int), PRF_FIELD(PrfKleExport, Int),
                                          PRF_FIELD(PrfCabPrint, Int), PRF_FIELD(PrfCabExport, Int),
                                          PRF_FIELD(PrfMaxPages, Int)};
// Device list, parts list and article master: not in the smallest edition.
const PrfField kPrfArticleListFields[] = {PRF_FIELD(PrfGerPrint, Int), PRF_FIELD(PrfGerExport, Int),
                                          PRF_FIELD(PrfStkPrint, Int), PRF_FIELD(PrfStkExport, Int),
                                          PRF_FIELD(PrfProPrint, Int), PRF_FIELD(PrfProExport, Int)};
#undef PRF_FIELD

// Lays the stored values over the record. A missing Int or Float leaves the field as it was, apart
// from the grid width; a missing Unit sets it to 0.
template <size_t N> void PrfReadFields(PrfRecord& record, const PrfField (&fields)[N]) {
    uint8_t* base = reinterpret_cast<uint8_t*>(&record);
    for (const PrfField& f : fields) {
        switch (f.kind) {
        case PrfKind::Int: {
            int32_t v;
            if (PrfGetInt(f.key, v)) std::memcpy(base + f.offset, &v, 4);
            break;
        }
        case PrfKind::Float: {
            // A missing grid width reads as 0, which the clamps below turn into 20.
            float v = 0.0f;
            if (std::string_view(f.key) == "PrfGridWidth")
                v = PrfGetFloatOrZero(f.key);
            else if (!PrfGetFloat(f.key, v))
                break;
            // Reached only with a value that was found or with the grid width; the break above
            // leaves the switch and keeps the default.
            std::memcpy(base + f.offset, &v, 4);
            break;
        }
        case PrfKind::Unit: {
            int32_t unit = PrfGetUnit(f.key);
            std::memcpy(base + f.offset, &unit, 4);
            break;
        }
        }
    }
}

template <size_t N> void PrfWriteFields(const PrfRecord& record, const PrfField (&fields)[N]) {
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&record);
    for (const PrfField& f : fields) {
        int32_t i;
        float v;
        // The same four bytes are taken both ways, and the field's kind decides which of the two
        // is used.
        std::memcpy(&i, base + f.offset, 4);
        std::memcpy(&v, base + f.offset, 4);
        switch (f.kind) {
        case PrfKind::Int:
            // The conductor numbering mode is stored in its three bits.
            PrfSetInt(f.key, std::string_view(f.key) == "PrfConNumber" ? (i & 7) : i);
            break;
        case PrfKind::Float:
            PrfSetFloat(f.key, v);
            break;
        case PrfKind::Unit:
            PrfSetUnit(f.key, i);
            break;
        }
    }
}

bool PrfEditionHasProjectLists() {
    return EditionCurrent() == Edition::Zarvo;
}
bool PrfEditionHasArticleLists() {
    return EditionCurrent() != Edition::Fennik;
}

} // namespace

void PrfLoadStyles() {
    std::vector<uint8_t> data;
    // The current key wins; the old format is looked at only when it is missing. These entries may
    // still hold fixed-point sizes, so they are converted before the list takes them.
    if (PrfGetData("PrfStyles1", data)) {
        PrfStyleEntriesToFloat(data);
        static_cast<void>(StyleListLoad(data));
    } else if (PrfGetData("PrfStyleData", data)) {
        static_cast<void>(PrfConvertOldStyles(data));
    }
}

void PrfLoadLabels() {
    std::vector<uint8_t> data;
    if (PrfGetData("PrfLabels1", data))
        static_cast<void>(LabelFormatsLoad(data.data(), data.size()));
    else if (PrfGetData("PrfLabels", data))
        static_cast<void>(PrfConvertOldLabels(data.data(), data.size()));
}

void PrfLoad(PrfRecord& record) {
    // Holding Shift skips everything stored, including styles, labels and search options, so after
    // PrfInit the defaults stand. Only the two lines after this block still apply.
    if (!KeyIsShiftDown()) {
        PrfGetCode("PrfCountry", record.PrfCountry, 2);
        PrfGetCode("PrfLanguage", record.PrfLanguage, 2);
        PrfReadFields(record, kPrfLeadingFields);
        PrfReadFields(record, kPrfReadOnlyFields);
        PrfReadFields(record, kPrfMiddleFields);
        // Frees the references the record holds before they are overwritten; otherwise a second
        // load would leak them.
        PrfReleaseURLs(record);
        record.PrfArticleURL = PrfGetURL("PrfArticleURL");
        record.PrfLibraryURL = PrfGetURL("PrfLibraryURL");
        PrfReadFields(record, kPrfLibraryFields);
        // At most 30 bytes; a missing or longer text leaves the field empty.
        ShortString water;
        PrfGetText("PrfWaterText", water, 31);
        std::memset(record.PrfWaterText, 0, sizeof record.PrfWaterText);
        PStringCopyToField(record.PrfWaterText, sizeof record.PrfWaterText, water);
        // The search options live in a global outside the record, which keeps its value when the
        // key is missing.
        int32_t search = 0;
        if (PrfGetInt("PrfSearch", search)) SearchOptions = uint32_t(search);
        if (PrfEditionHasProjectLists()) PrfReadFields(record, kPrfProjectListFields);
        // The smallest edition has no marker labels.
        if (EditionCurrent() != Edition::Fennik) PrfLoadLabels();
        // Styles are loaded in every edition, unlike the labels.
        PrfLoadStyles();
        if (PrfEditionHasArticleLists()) PrfReadFields(record, kPrfArticleListFields);

        // The smaller editions have no page columns; bit 0x2000 is always on after a start.
        if (EditionCurrent() != Edition::Zarvo) record.PrfGraOption &= ~0x80u;
        record.PrfGraOption |= 0x2000u;
        // This is a lower bound, not a cap: 500 becomes 999, while 2000 stays.
        if (record.PrfMaxPages < 999) record.PrfMaxPages = 999;
        if (record.PrfLineCount < 1) record.PrfLineCount = 1;
        // Too small a value goes back to the default instead of the limit: 15 becomes 40, not 20.
        if (record.PrfGridSpace < 20) record.PrfGridSpace = 40;
        // Written as a negated comparison so that a NaN from the store fails it too and is
        // replaced; a plain "less than 1" would let it through. The watermark size below uses the
        // same form.
        if (!(record.PrfGridWidth >= 1.0f)) record.PrfGridWidth = 20.0f;
        if (!(record.PrfWaterSize >= 9.0f)) record.PrfWaterSize = 48.0f;
        // Set after the fields are read, so a load without Shift ends with 8 whatever the store
        // held.
        record.PrfSnap = 8.0f;
    }
    // Applies with Shift as well, so the bits in this mask are off after every load, even if they
    // were saved.
    record.PrfAppOption &= ~kPrfAppNeverKept;
    record.PrfLibGroup = 0;
}

// Mirrors PrfLoad key by key, so a setting added to one needs its counterpart in the other. The
// result is that of the final synchronize.
int PrfSave(const PrfRecord& record) {
    PrfSetCode("PrfCountry", record.PrfCountry, 2);
    PrfSetCode("PrfLanguage", record.PrfLanguage, 2);
    PrfWriteFields(record, kPrfLeadingFields);
    PrfWriteFields(record, kPrfMiddleFields);
    PrfSetURLPath("PrfArticleURL", record.PrfArticleURL);
    PrfSetURLPath("PrfLibraryURL", record.PrfLibraryURL);
    PrfWriteFields(record, kPrfLibraryFields);
    PrfSetText("PrfWaterText", PStringFromField(record.PrfWaterText, sizeof record.PrfWaterText));
    PrfSetInt("PrfSearch", int32_t(SearchOptions));
    // The list settings are written under the same edition tests that guard reading them, so an
    // edition without those lists leaves their stored keys untouched.
    if (PrfEditionHasProjectLists()) PrfWriteFields(record, kPrfProjectListFields);
    if (PrfEditionHasArticleLists()) PrfWriteFields(record, kPrfArticleListFields);
    // Without a label list in memory the stored labels stay as they are.
    if (LabelFormats && EditionCurrent() != Edition::Fennik) PrfSetData("PrfLabels1", LabelFormats->bytes);
    if (StyleList)
        PrfSetData("PrfStyles1",
                   std::vector<uint8_t>(DataBytes(StyleList), DataBytes(StyleList) + DataLength(StyleList)));
    PrfRemove("PrfStyleData");
    PrfRemove("PrfLabels");
    return PrefsSynchronize();
}

void PrfInit() {
    // Wipes the record, so running this again needs PrfFinish in between to release the URL
    // references.
    PrfSetDefaults(prf);
    PrfLoad(prf);
}

void PrfFinish() {
    // The result is dropped, so a failed save goes unreported here.
    PrfSave(prf);
    PrfReleaseURLs(prf);
}
