// The DXF import's options dialog: the area fields, the radios that fill them, the option check boxes and the OK
// handler that takes them into the import context.
#include "dxf/dxf_import_dialog.h"

#include <cmath>

#include "core/number_text.h"
#include "core/preferences_record.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "ui/dialog_toolkit.h"

namespace {

constexpr int64_t kAreaRadios = 7;
constexpr int64_t kFieldX = 12, kFieldY = 14, kFieldWidth = 16, kFieldHeight = 18;
constexpr int32_t kUnitMillimetre = 2;

struct OptionBox {
    int32_t item;
    uint32_t bit;
};
constexpr OptionBox kOptionBoxes[] = {
    {20, DXFImportOptions::TrueToScale},          {21, DXFImportOptions::ShowLineWeight},
    {22, DXFImportOptions::OriginalDimensioning}, {23, DXFImportOptions::ObjectDefinition},
    {24, DXFImportOptions::ShowFillings},
};

View* ContentOf(View* control) {
    return WinGetContentView(ViewGetWindow(control));
}

// A value as the field shows it (two decimals), read back: what an untouched field gives on OK.
float AsShown(float v) {
    return PStringToFloat(PStringFromFloat(v, 2));
}

// Digits, '.', ',' (taken as '.') and '-' only.
void DXFDialogFieldFilter(View* field, int event, void*) {
    if (event != 1) return;
    FieldFilterDecimal(field, '-');
}

// The radios fill the area fields: the extents ("Bounds"), the limits ("Model") or the area entered last ("Own").
void AreaRadioChosen(View* radios, int event, void* data) {
    if (event != 1) return;
    const DXFImportContext& c = *static_cast<const DXFImportContext*>(data);
    View* content = ContentOf(radios);
    switch (DialogGetRadioRow(content, kAreaRadios)) {
    case 0:
        DXFDialogSetArea(content, c.extMinX, c.extMinY, c.extMaxX - c.extMinX, c.extMaxY - c.extMinY);
        break;
    case 1:
        DXFDialogSetArea(content, c.limMinX, c.limMinY, c.limMaxX - c.limMinX, c.limMaxY - c.limMinY);
        break;
    case 2:
        DXFDialogSetArea(content, prf.dxfArea[0], prf.dxfArea[1], prf.dxfArea[2], prf.dxfArea[3]);
        break;
    default:
        break;
    }
}

void DXFImportDialogAccept(View* ok, int, void* data) {
    DXFImportContext& c = *static_cast<DXFImportContext*>(data);
    View* content = ContentOf(ok);
    float x = DialogGetFloat(content, kFieldX), y = DialogGetFloat(content, kFieldY);
    float w = DialogGetFloat(content, kFieldWidth), h = DialogGetFloat(content, kFieldHeight);
    c.limMinX = x;
    c.limMinY = y;
    c.limMaxX = x + w;
    c.limMaxY = y + h;
    // The fields show two decimals: an area is edited when it differs from the extents as they were shown, so
    // that extents with more decimals do not count as a change nobody made. NaN counts as a change.
    auto same = [](float field, float shown) { return field == AsShown(shown); };
    if (!(same(x, c.extMinX) && same(y, c.extMinY) && same(w, c.extMaxX - c.extMinX) &&
          same(h, c.extMaxY - c.extMinY))) {
        prf.dxfArea[0] = x;
        prf.dxfArea[1] = y;
        prf.dxfArea[2] = w;
        prf.dxfArea[3] = h;
        c.options |= DXFImportOptions::AreaEdited;
    }
    for (const OptionBox& box : kOptionBoxes) {
        if (DialogGetIntValue(content, box.item))
            c.options |= box.bit;
        else
            c.options &= ~box.bit;
    }
    DialogEnd(ViewGetWindow(ok), 1);
}

} // namespace

void DXFDialogSetArea(View* content, float x, float y, float w, float h) {
    DialogSetFloat(content, kFieldX, x, 2);
    DialogSetFloat(content, kFieldY, y, 2);
    DialogSetFloat(content, kFieldWidth, w, 2);
    DialogSetFloat(content, kFieldHeight, h, 2);
}

int32_t DXFImportDialog(DXFImportContext& c, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 400, 460}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddStyledLabel(content, GfxRect{30, 26, 340, 15}, dialogId, 5, 2, 0);
    DialogAddStyledLabel(content, GfxRect{20, 46, 360, 45}, dialogId, 6, 2, 0);
    DialogAddBox(content, GfxRect{20, 90, 360, 155}, dialogId, 0);
    View* radios = DialogAddRadioRow(content, GfxRect{40, 122, 100, 18}, dialogId, int32_t(kAreaRadios), 3, 110, 0);
    DialogSetHandler(radios, AreaRadioChosen, &c);
    struct AreaField {
        int32_t label;
        GfxRect labelRect, fieldRect;
    } fields[] = {
        {11, {40, 160, 16, 20}, {60, 160, 80, 20}},
        {13, {40, 200, 16, 20}, {60, 200, 80, 20}},
        {15, {170, 160, 76, 20}, {250, 160, 80, 20}},
        {17, {170, 200, 76, 20}, {250, 200, 80, 20}},
    };
    for (const AreaField& f : fields) {
        DialogAddLabel(content, f.labelRect, dialogId, f.label, 0);
        View* field = DialogAddTextField(content, f.fieldRect, f.label + 1, ShortString{});
        DialogSetHandler(field, DXFDialogFieldFilter, nullptr);
        DialogAddUnitLabel(content, f.fieldRect, kUnitMillimetre);
    }
    DXFDialogSetArea(content, c.extMinX, c.extMinY, c.extMaxX - c.extMinX, c.extMaxY - c.extMinY);
    int32_t y = 260;
    for (const OptionBox& box : kOptionBoxes) {
        DialogAddCheckBox(content, GfxRect{40, double(y), 200, 20}, dialogId, box.item, (c.options & box.bit) ? 1 : 0);
        y += 25;
    }
    DialogAddOKButton(dialog, dialogId, DXFImportDialogAccept, &c);
    DialogAddCancelButton(dialog, dialogId);
    return DialogRun(dialog);
}
