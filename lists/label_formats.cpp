// Marker-label sheet formats: the built-in sheets and the list's stored forms.
#include "lists/label_formats.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "core/short_string.h"

// Keeps one global list of label formats and the number of the current one. The list is filled
// either from a built-in table or from stored bytes in one of two layouts. Both loaders check only
// the header and size, then hand the records to a shared routine that repairs them and swaps the
// list in. Every successful fill makes format 1 current.
RecordArray* LabelFormats = nullptr;
int32_t LabelFormatCurrent = 0;

namespace {

struct BuiltInSheet {
    std::string_view name;
    int16_t columns, rows;
    float left, top, right, bottom, width, height, horizontalGap, verticalGap;
};

// Margins, labels and gaps add up to the sheet: in the first row 20.32 + 12 × 15.24 + 6.8 gives
// 210 across, and 8.8 + 44 × 6.35 + 8.8 gives 297 down.
constexpr BuiltInSheet kBuiltInSheets[] = {
    {"ELBRO LEB-0615 PW", 12, 44, 20.32f, 8.8f, 6.8f, 8.8f, 15.24f, 6.35f, 0, 0},
    {"ELBRO LEB-0818 PW", 10, 33, 20.32f, 8.745f, 11.88f, 8.745f, 17.78f, 8.47f, 0, 0},
    {"LaserMark MT300 15/6", 11, 44, 0, 0, 0, 0, 15.24f, 6.35f, 2.54f, 0},
    {"LaserMark MT300 17/9", 10, 29, 8.07f, 0, 1.27f, 0, 17.78f, 9.52f, 2.54f, 0},
};

// Without the 0x1000 bit, so printing is not limited to marked rows.
constexpr uint16_t kBuiltInSource = 7; // the "Designation" column
constexpr int16_t kBuiltInFont = 21;   // Helvetica
constexpr int16_t kBuiltInSize = 10;

LabelFormat BuiltInFormat(const BuiltInSheet& sheet) {
    LabelFormat f;
    // Fields not set below stay zero: plain face, printing from the top left label, no list
    // window.
    std::memset(&f, 0, sizeof f);
    PStringCopyToField(f.name, sizeof f.name, ShortStringFrom(sheet.name, sizeof f.name - 1));
    f.source = kBuiltInSource;
    f.font = kBuiltInFont;
    f.size = kBuiltInSize;
    f.columns = sheet.columns;
    f.rows = sheet.rows;
    f.pages = 1;
    f.sheetWidth = 210.0f;
    f.sheetHeight = 297.0f;
    f.leftMargin = sheet.left;
    f.topMargin = sheet.top;
    f.rightMargin = sheet.right;
    f.bottomMargin = sheet.bottom;
    f.labelWidth = sheet.width;
    f.labelHeight = sheet.height;
    f.horizontalGap = sheet.horizontalGap;
    f.verticalGap = sheet.verticalGap;
    return f;
}

// A list of `count` records copied from `records`. A stored record carries the reference of the list window it was
// last printed from, which means nothing in this run, and a name whose length byte must stay inside its field.
bool LabelFormatsTake(int32_t count, const uint8_t* records) {
    RecordArray* list = RecordArrayCreate(kLabelFormatSize, count);
    if (!list) return false;
    if (count > 0) std::memcpy(RecordArrayFirst(list), records, size_t(count) * kLabelFormatSize);
    for (int32_t i = 1; i <= count; ++i) {
        auto* f = RecordArrayAtAs<LabelFormat>(list, i);
        f->listWindow = 0;
        if (f->name[0] > sizeof f->name - 1) f->name[0] = uint8_t(sizeof f->name - 1);
    }
    // The old list is released only once the new one is complete, so a failed allocation leaves it
    // in use.
    LabelFormatsDispose();
    LabelFormats = list;
    LabelFormatCurrent = 1;
    return true;
}

} // namespace

void LabelFormatsCreate() {
    LabelFormatsDispose();
    RecordArray* list = RecordArrayCreate(kLabelFormatSize, 0);
    if (!list) return;
    for (const BuiltInSheet& sheet : kBuiltInSheets) {
        LabelFormat f = BuiltInFormat(sheet);
        RecordArrayAppend(list, &f);
    }
    LabelFormats = list;
    LabelFormatCurrent = 1;
}

bool LabelFormatsLoad(const uint8_t* data, size_t size) {
    if (!data || size < size_t(kRecordArrayHeaderSize)) return false;
    int32_t count = LoadI32(data);
    int32_t elementSize = LoadI32(data + 4);
    if (count < 0 || elementSize != kLabelFormatSize) return false;
    // Dividing avoids overflow from a huge count; surplus bytes at the end are accepted.
    if ((size - kRecordArrayHeaderSize) / kLabelFormatSize < size_t(count)) return false;
    return LabelFormatsTake(count, data + kRecordArrayHeaderSize);
}

bool LabelFormatsLoadOld(const uint8_t* data, size_t size) {
    // The size test must come first, as it guards the header reads.
    if (!data || size < kLabelFormatsOldHeaderSize || LoadU32(data + 4) != kLabelFormatsOldTag) return false;
    int16_t elementSize = LoadI16(data + 10);
    int16_t count = LoadI16(data + 14);
    if (count < 0 || elementSize != kLabelFormatSize) return false;
    // With 216 bytes, (216 - 16) / 100 allows two records, so a count of 3 is refused.
    if ((size - kLabelFormatsOldHeaderSize) / kLabelFormatSize < size_t(count)) return false;
    return LabelFormatsTake(count, data + kLabelFormatsOldHeaderSize);
}

void LabelFormatsDispose() {
    LabelFormats = ReleaseRef(LabelFormats);
    LabelFormatCurrent = 0;
}

// The result points into the list, so changes through it edit the stored format; fetch it again
// after the list is replaced.
LabelFormat* LabelFormatGet(int32_t i) {
    if (i < 1 || i > RecordArrayCount(LabelFormats)) return nullptr;
    return RecordArrayAtAs<LabelFormat>(LabelFormats, i);
}
