// Small modal dialogs asking for one number, one name or a few settings: a value with a range and a unit, the scale
// of objects, a name, the watermark and the company logo. The callers fill the record with the current value and
// the limits and apply the record when the dialog ends with 1; nothing is written on Cancel.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct ValueDialogRecord {
    float value;
    float minimum;
    float maximum;
    uint32_t unitItem; // 0 none, else an item of the unit texts: 1 pt, 2 mm, 3 cm, 4 dm, 5 m, 6 %, 7 °
};
static_assert(sizeof(ValueDialogRecord) == 16);

struct ScaleDialogRecord {
    ValueDialogRecord value; // the percentage; the unit is always "%"
    uint32_t options;        // 0x10000: line widths are scaled too
};

struct NameDialogRecord {
    uint32_t maximumLength; // bytes, the length byte included
    ShortString name;
};

// The watermark fields of the preferences, in their order.
struct WatermarkRecord {
    float size;  // points
    float angle; // degrees
    uint32_t color;
    ShortString text; // at most 30 bytes
};

struct LogoRecord {
    int32_t symbolId;
};

// Dialog ids: 8330 rotate, 8340 scale factor, 8350 line spacing, 8360 font size, 8370 line width.
int DialogRunValue(ValueDialogRecord& record, int32_t dialogId);
// Dialog 8320.
int DialogScale(ScaleDialogRecord& record, int32_t dialogId);
// Dialog ids: 8800 to 8802 named styles, 8810 new layer, 8811 layer name, 8812 new section, 8813 new label form.
int DialogRunName(NameDialogRecord& record, int32_t dialogId);
// Dialog 8050.
int DialogRunWatermark(WatermarkRecord& record, int32_t dialogId);
// Dialog 8490: 1 when a valid symbol code was entered; 0 on Cancel or when the code names no symbol.
int DialogRunCompanyLogo(LogoRecord& record, int32_t dialogId);
inline constexpr auto& DialogRunLogo = DialogRunCompanyLogo;

// The Preferences submenu's watermark item: the dialog on the preferences' fields; after OK the drawing area of
// every schematic window that shows the watermark is redrawn.
void PrefsRunWatermark();
