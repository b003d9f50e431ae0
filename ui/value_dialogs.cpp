/*
 * Builds small modal dialogs over records that the caller owns. Each runner fills a window from
 * its record, hands the record's address to the OK callback as untyped data and returns what
 * DialogRun gives. The callback reads the controls back by item number, stores them in the record
 * and ends the dialog with 1, so the record has to outlive the run. Number entries with a range go
 * through one shared check that can keep the dialog open. The watermark command at the end wraps
 * its dialog with a copy from and back to the preferences.
 */
#include "ui/value_dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/graphic_window.h"
#include "core/preferences_record.h"
#include "core/shape_geometry.h"
#include "core/symbol_id.h"
#include "core/window_kinds.h"
#include "core/window_record.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "ui/dialog_toolkit.h"

namespace {

// Item numbers: the label number picks a text of the dialog id, and the field number is the key
// under which the callbacks read the entry back, so creation and reading must agree on it.
constexpr int64_t kLabel = 5;
constexpr int64_t kField = 6;
constexpr uint32_t kScaleLineWidths = 0x10000;

// A callback receives just the button, so the content view holding the other controls is reached
// through the button's window.
View* Content(View* control) {
    return WinGetContentView(ViewGetWindow(control));
}

// The OK check of the value and scale dialogs: a value outside the range is corrected with a beep, shown with three
// decimals and focused, and the dialog stays open. True when it was inside.
bool AcceptValue(View* content, ValueDialogRecord& record) {
    // With a range of 1 to 100 and an entry of 250, the record gets 100, the field shows 100.000
    // and the result is false. Both limits themselves count as inside, so a second OK on the
    // corrected entry passes.
    float value = DialogGetFloat(content, kField);
    bool inside = true;
    if (value < record.minimum) {
        value = record.minimum;
        inside = false;
    } else if (value > record.maximum) {
        value = record.maximum;
        inside = false;
    }
    record.value = value;
    if (!inside) {
        WinBeep();
        DialogSetFloat(content, kField, value, 3);
        DialogFocusControl(content, kField);
    }
    return inside;
}

// Differs from FilterPlain only in the extra character handed to FieldFilterDecimal: a minus here,
// '\0' there.
void FilterWithMinus(View* field, int event, void*) {
    if (event != 1) return;
    FieldFilterDecimal(field, '-');
    DialogInvalidateControl(field);
}

void FilterPlain(View* field, int event, void*) {
    if (event != 1) return;
    FieldFilterDecimal(field, '\0');
    DialogInvalidateControl(field);
}

// Capitals and digits only, at most six characters; every correction beeps once.
void FilterSymbolCode(View* field, int event, void*) {
    if (event != 1) return;
    ShortString text;
    FieldGetPString(field, text, 256);
    // The text is rebuilt instead of edited in place, then compared with the original. For example
    // "ab-1" becomes "AB1" with one beep for the dropped hyphen.
    std::string kept;
    bool dropped = false;
    for (char ch : ShortStringView(text)) {
        uint8_t c = uint8_t(ch);
        // The range runs past 'z' up to 0x7F, which does no harm: '{' turns into '[' and fails the
        // next test. Bytes from 0x80 stay as they are and are dropped there too.
        if (c >= 'a' && c < 0x80) c = uint8_t(c - 32);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            kept.push_back(char(c));
        else
            dropped = true;
    }
    if (dropped) WinBeep();
    // Counted after the dropping, so rejected characters do not use up the six places. Changing
    // case alone makes no sound.
    if (kept.size() >= 7) {
        WinBeep();
        kept.resize(6);
    }
    // Written back only on a difference, so a text that already fits leaves the field untouched.
    if (kept != ShortStringToStd(text)) {
        FieldSetPString(field, ShortStringFrom(kept));
        DialogInvalidateControl(field);
    }
}

} // namespace

int DialogRunValue(ValueDialogRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 140}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 96, 20}, dialogId, int32_t(kLabel), 1);
    GfxRect fieldRect{120, 40, 80, 20};
    DialogAddFloatField(content, fieldRect, kField, record.value, FilterWithMinus, nullptr);
    if (record.unitItem != 0) DialogAddUnitLabel(content, fieldRect, int32_t(record.unitItem));
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            // The window is ended only after the check has passed; otherwise the callback just
            // returns and the dialog goes on running.
            if (AcceptValue(Content(ok), *static_cast<ValueDialogRecord*>(data))) DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, kField);
    return DialogRun(dialog);
}

int DialogScale(ScaleDialogRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 180}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 76, 20}, dialogId, int32_t(kLabel), 1);
    GfxRect fieldRect{100, 40, 80, 20};
    DialogAddFloatField(content, fieldRect, kField, record.value.value, FilterPlain, nullptr);
    // This 6 is the percent item of the unit texts, not the field number, which happens to be
    // equal.
    DialogAddUnitLabel(content, fieldRect, 6);
    DialogAddCheckBox(content, GfxRect{100, 80, 200, 20}, dialogId, 7, (record.options & kScaleLineWidths) ? 1 : 0);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<ScaleDialogRecord*>(data);
            View* view = Content(ok);
            // Leaving here keeps the options as they were until a value is accepted.
            if (!AcceptValue(view, r.value)) return;
            // Only the one bit is set or cleared; the other bits of the option word are kept.
            if (DialogGetIntValue(view, 7))
                r.options |= kScaleLineWidths;
            else
                r.options &= ~kScaleLineWidths;
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, kField);
    return DialogRun(dialog);
}

int DialogRunName(NameDialogRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 140}, dialogId, 8);
    if (!dialog) return 0;
    // The width may grow from 300 to 500 while the height stays fixed at 140.
    DialogSetSizeLimits(dialog, 300, 500, 140, 140);
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 56, 20}, dialogId, int32_t(kLabel), 1);
    DialogAddEditField(content, GfxRect{80, 40, 196, 20}, kField, record.name, {}, nullptr);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<NameDialogRecord*>(data);
            ShortString name;
            // Read into a local first, so that an empty entry leaves the record's name unchanged.
            DialogGetText(Content(ok), kField, name, int(r.maximumLength));
            if (name.length == 0) return; // an empty name is not taken; the dialog stays open
            r.name = name;
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, kField);
    return DialogRun(dialog);
}

int DialogRunWatermark(WatermarkRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 220}, dialogId, 8);
    if (!dialog) return 0;
    DialogSetSizeLimits(dialog, 300, 500, 220, 220);
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 56, 20}, dialogId, 5, 1);
    DialogAddEditField(content, GfxRect{80, 40, 196, 20}, 6, record.text, {}, nullptr);
    DialogAddLabel(content, GfxRect{20, 80, 56, 20}, dialogId, 7, 1);
    GfxRect sizeRect{80, 80, 80, 20};
    DialogAddFloatField(content, sizeRect, 8, record.size, {}, nullptr);
    DialogAddUnitLabel(content, sizeRect, 1);
    DialogAddLabel(content, GfxRect{20, 120, 56, 20}, dialogId, 9, 1);
    GfxRect angleRect{80, 120, 80, 20};
    DialogAddFloatField(content, angleRect, 10, record.angle, {}, nullptr);
    // The unit item for degrees, unrelated to label 7 above.
    DialogAddUnitLabel(content, angleRect, 7);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<WatermarkRecord*>(data);
            View* view = Content(ok);
            // The three entries are stored without a range check here. The colour has no control
            // in this dialog and keeps the caller's value.
            DialogGetText(view, 6, r.text, 31);
            r.size = DialogGetFloat(view, 8);
            r.angle = DialogGetFloat(view, 10);
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    return DialogRun(dialog);
}

int DialogRunCompanyLogo(LogoRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 140}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 146, 20}, dialogId, int32_t(kLabel), 1);
    DialogAddEditField(content, GfxRect{170, 40, 80, 20}, kField, SymbolGetCode(uint32_t(record.symbolId)),
                       FilterSymbolCode, nullptr);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<LogoRecord*>(data);
            ShortString code;
            DialogGetText(Content(ok), kField, code, 32);
            // Zero stands for no symbol: the record then keeps its old id and the dialog ends with
            // 0.
            uint32_t id = SymbolGetSign(code);
            // A code that names no symbol closes the dialog as Cancel does.
            if (id != 0) r.symbolId = int32_t(id);
            DialogEnd(ViewGetWindow(ok), id != 0 ? 1 : 0);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, kField);
    return DialogRun(dialog);
}

namespace {

// The sheet of every schematic window that shows the watermark is drawn again.
void RedrawWatermarks() {
    for (Win* window : WinList()) {
        GraphicWindowRecord* w = GraphicWindowRecordOf(window);
        // The record is tested first because its head is used to find the window kind.
        if (w && WindowRecordKind(&w->head) == kWindowSchematic) GraphicWindowRefreshWatermark(w);
    }
}

} // namespace

void PrefsRunWatermark() {
    WatermarkRecord record{prf.PrfWaterSize, prf.PrfWaterAngle, prf.PrfWaterColor, {}};
    // The preferences keep the text with its length in byte 0 and the characters from byte 1. The
    // length is capped before copying, so a stored 40 copies 31 bytes.
    record.text.length = std::min<uint8_t>(prf.PrfWaterText[0], 31);
    std::memcpy(record.text.text, prf.PrfWaterText + 1, record.text.length);
    // Any result but 1 leaves the preferences unchanged and redraws nothing.
    if (DialogRunWatermark(record, 8050) != 1) return;
    prf.PrfWaterSize = record.size;
    prf.PrfWaterAngle = record.angle;
    prf.PrfWaterColor = record.color;
    uint8_t length = std::min<uint8_t>(record.text.length, 31);
    prf.PrfWaterText[0] = length;
    std::memcpy(prf.PrfWaterText + 1, record.text.text, length);
    // Must come after the preferences are stored, so that the redraw can pick up the new values.
    RedrawWatermarks();
}
