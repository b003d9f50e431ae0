// Marker-label sheet formats: the application-wide list of label sheets (size, margins, grid, gaps, text font, the
// device-list column printed and the first label to use), with the four built-in sheets and the stored forms that
// the preferences keep the list in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/record_array.h"

// One label sheet, stored byte for byte in the preferences (little-endian). Lengths in millimetres.
struct LabelFormat {
    uint8_t name[32];    // short string: length byte and at most 31 bytes of UTF-8, the rest zero
    uint16_t source;     // bits 0-4 the device-list column printed (0 numbered labels); 0x1000 marked rows only
    int16_t font;        // font number of the label text
    int16_t face;        // bit 0 bold, bit 1 italic
    int16_t size;        // font size in points
    int16_t columns;     // labels across the sheet
    int16_t rows;        // labels down the sheet
    int16_t start;       // first label to print, counted row by row from 0 at the top left
    int16_t count;       // print job: labels of the job
    uint16_t nextRow;    // print job: last device-list row used
    int16_t pages;       // print job: sheets of the job (1)
    float sheetWidth;    // 210 in the built-in formats
    float sheetHeight;   // 297 in the built-in formats
    float leftMargin;    // sheet's left edge to the first column of labels
    float topMargin;     // sheet's top edge to the first row of labels
    float rightMargin;   // edited in the label dialog, not used for the layout
    float bottomMargin;  // edited in the label dialog, not used for the layout
    float labelWidth;    //
    float labelHeight;   //
    float horizontalGap; // between two labels of a row
    float verticalGap;   // between two rows of labels
    uint32_t listWindow; // print job: the device list window printed; meaningless once stored
    uint32_t reserved;   // zero
};
static_assert(sizeof(LabelFormat) == 100);

constexpr int32_t kLabelFormatSize = 100;
constexpr uint16_t kLabelSourceColumnMask = 0x1F;
constexpr uint16_t kLabelSourceMarkedOnly = 0x1000;
// 'Labl' as the older stored form holds it at offset 4.
constexpr uint32_t kLabelFormatsOldTag = 0x4C61626Cu;
constexpr size_t kLabelFormatsOldHeaderSize = 16;

// The list (a record array of LabelFormat, numbered from 1) and the number of the current format; none and 0 while
// no list exists.
extern RecordArray* LabelFormats;
extern int32_t LabelFormatCurrent;

// Makes the list of the four built-in sheets, the first one current.
void LabelFormatsCreate();
// Start-up: the list the preferences supplied stays, else the built-in sheets are made.
inline void LabelFormatsInit() {
    if (!LabelFormats) LabelFormatsCreate();
}
// Takes the list from its stored form (the list's own bytes: count, element size 100, the records). False, and no
// list made, when the data is not a whole list of 100-byte records.
bool LabelFormatsLoad(const uint8_t* data, size_t size);
// Takes the list from the older stored form (16-byte header with the tag 'Labl'). Data without the tag, with
// records of another size or fewer bytes than its count needs is ignored; false then.
bool LabelFormatsLoadOld(const uint8_t* data, size_t size);
inline constexpr auto& LabelFormatsConvertOld = LabelFormatsLoadOld;
// The preferences' label formats of the older layout (PrfLabels) converted.
inline bool PrfConvertOldLabels(const uint8_t* data, size_t size) {
    return LabelFormatsLoadOld(data, size);
}
// Releases the list.
void LabelFormatsDispose();
inline void LabelFormatsFinish() {
    LabelFormatsDispose();
}

// The format of number i (from 1); none when there is no such format.
LabelFormat* LabelFormatGet(int32_t i);
