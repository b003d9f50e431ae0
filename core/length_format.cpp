// Lengths and angles as the dimension texts of lines and arcs show them.
#include "core/length_format.h"

#include <cmath>

#include "core/number_text.h"
#include "core/page_format.h"

// Turns a value into a whole number of its last decimal place and lets the number template put the
// point back. A value that is not finite or too large for the integer conversion becomes 0 and
// reads "0".
void GraphicFormatLength(const GraphicRecord* g, ShortString& out, float length) {
    out = ShortString{};
    if (!g || !g->unitRecord) return;
    const UnitRecord& unit = *g->unitRecord;
    out = ShortStringFrom(UnitFieldText(unit.numberTemplate));
    float scaled = FloatRoundBias(length * unit.factor);
    int32_t value = std::isfinite(scaled) && std::fabs(scaled) < 2.0e9f ? int32_t(scaled) : 0;
    FillNumberTemplateFixed(out, value, unit.decimals);
}

void FormatAngle(ShortString& out, float degrees) {
    out = ShortStringFrom("##0.00");
    // 45.5 becomes 4550.5, is cut to 4550, fills the template as "45.50" and ends as "45.5".
    float scaled = FloatRoundBias(degrees * 100);
    int32_t value = std::isfinite(scaled) && std::fabs(scaled) < 2.0e9f ? int32_t(scaled) : 0;
    FillNumberTemplateFixed(out, value, 2);
    PStringAppend(out, "\u00B0");
}
