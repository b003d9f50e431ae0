/*
 * Runs four modal dialogs that edit a caller's record or, for a new list, the shared column table
 * ListTemplate. Each one creates its window, adds controls under numeric tags, hands the record or
 * a small state struct to the handlers as their data pointer, and then waits in DialogRun. The
 * handlers find the controls again by tag through the content view of their window. A result of 1
 * comes from the OK handlers, which check the input and store it before they call DialogEnd; a
 * window that cannot be created gives 0. The list dialog returns a number of columns instead.
 */
#include "ui/layout_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/current_context.h"
#include "core/number_text.h"
#include "core/preferences_record.h"
#include "core/status.h"
#include "core/text_measure.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "render/list_table.h"
#include "render/text_lines.h"
#include "texts/text_lookup.h"
#include "ui/dialog_toolkit.h"
#include "ui/list_box.h"
#include "ui/menu_build.h"
#include "ui/popup_menus.h"

namespace {

// Handlers receive only the control that fired, while the Dialog calls look items up by tag from
// the content view, so each handler starts by going through the window to get there.
View* Content(View* control) {
    return WinGetContentView(ViewGetWindow(control));
}

std::string FieldText(View* field) {
    ShortString text;
    FieldGetPString(field, text, 256);
    return ShortStringToStd(text);
}

// ---- Multi line

constexpr float kDeltaMinimum = 1, kDeltaMaximum = 400, kDeltaStandard = 20;

// One digit 1 to 9: other characters are dropped with a beep, further digits are cut, and an empty field shows 1.
void FilterLineCount(View* field, int event, void*) {
    if (event != 1) return;
    // Traced with "0a47": '0' and 'a' are dropped and cause the beep, "47" is kept and then cut to
    // "4". Typing "47" alone is cut to "4" without a beep, because only dropped characters set the
    // flag.
    std::string before = FieldText(field), kept;
    bool dropped = false;
    for (char c : before) {
        if (c >= '1' && c <= '9')
            kept.push_back(c);
        else
            dropped = true;
    }
    if (dropped) WinBeep();
    if (kept.size() > 1) kept.resize(1);
    if (kept.empty()) kept.assign(1, '1');
    // A field that already holds a valid digit is left untouched; only a changed text is written
    // back and redrawn.
    if (kept != before) {
        FieldSetPString(field, ShortStringFrom(kept));
        DialogInvalidateControl(field);
    }
}

// Filters characters only. The range of the distance is left to CheckMultiLine, since a number
// that is still being typed may pass through values outside it.
void FilterDelta(View* field, int event, void*) {
    if (event != 1) return;
    FieldFilterDecimal(field, '\0');
    DialogInvalidateControl(field);
}

// Reads the three fields into the record, correcting what lies outside its range in the fields; true when nothing
// had to be corrected.
bool CheckMultiLine(View* view, MultiLineRecord& r) {
    // The record is written even when the result is false, but then with the clamped values, which
    // the fields also show by that time. A second OK therefore normally succeeds. Callers that
    // need the old record after a cancel must keep a copy.
    bool valid = true;
    int32_t count = DialogGetInt(view, 6);
    if (count < 1 || count > 9) {
        count = std::clamp(count, 1, 9);
        DialogSetText(view, 6, ShortStringFrom(std::to_string(count)));
        valid = false;
    }
    r.count = count;
    float* deltas[2] = {&r.dx, &r.dy};
    for (int k = 0; k < 2; ++k) {
        // The limits hold in the record's unit, so the field value is multiplied by the factor
        // before the comparison and divided by it for display. With factor 4, an entry of 150
        // becomes 600, is clamped to 400 and shows as 100; an entry of 0.1 becomes 0.4, is clamped
        // to 1 and shows as 0.25.
        float value = DialogGetFloat(view, 7 + k) * r.factor;
        if (value < kDeltaMinimum || value > kDeltaMaximum) {
            value = std::clamp(value, kDeltaMinimum, kDeltaMaximum);
            DialogSetFloat(view, 7 + k, value / r.factor, 2);
            valid = false;
        }
        *deltas[k] = value;
    }
    return valid;
}

// The two pictures of how the lines are placed: parallel, or each one stepped to the right.
void DrawLinePicture(GfxContext* ctx, const GfxRect& r, bool stepped) {
    GfxSaveGState(ctx);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxBeginPath(ctx);
    for (int k = 0; k < 3; ++k) {
        // The stepped lines are 20 shorter so that the last one, shifted by 20, still ends at the
        // right edge: in a picture 140 wide they run 0 to 120, 10 to 130 and 20 to 140. The added
        // halves put a line one unit wide in the middle of a unit row instead of across two.
        double shift = stepped ? 10.0 * k : 0.0;
        double length = stepped ? r.w - 20 : r.w;
        GfxMoveToPoint(ctx, r.x + 0.5 + shift, r.y + 6.5 + 10 * k);
        GfxAddLineToPoint(ctx, r.x + 0.5 + shift + length, r.y + 6.5 + 10 * k);
    }
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void AddPicture(View* content, GfxRect rect, bool stepped) {
    View* picture = DialogAddView(content, rect);
    if (!picture) return;
    ViewHandlers handlers;
    // The handler takes the bounds at each draw and ignores the rectangle passed in, so the whole
    // picture is always drawn. The captured pointer is the very view that owns the handler.
    handlers.draw = [picture, stepped](GfxContext* ctx, const GfxRect&) {
        GfxRect b = ViewGetBounds(picture);
        DrawLinePicture(ctx, b, stepped);
    };
    ViewSetHandlers(picture, handlers);
}

// ---- List choice

int CheckedItem(Menu* menu) {
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        if (MenuItemGetState(MenuGetItem(menu, i)) != 0) return i;
    return 0;
}

// An item number for which the menu has no item checks nothing, so a record's stored reference can
// be passed in without testing it first.
void Check(Menu* menu, int item) {
    if (MenuItem* it = MenuGetItem(menu, item)) MenuItemSetState(it, 1);
}

// ---- Circuit path

constexpr int32_t kGeneva = 3, kHelveticaNeue = 4684;

// Four units make one millimetre, so 40 units read as 10 mm.
ShortString Millimetres(float units) {
    ShortString text = PStringFromFloat(units * 0.25f, 0);
    PStringAppend(text, "mm");
    return text;
}

// Handlers and the preview hold the address of this struct, which lives on DialogPfad's stack;
// that works because DialogRun returns before the function does.
struct PathState {
    PathRecord* record;
    bool fewer; // fewer than ten paths fit when the dialog opened: the beginning is shown one path further right
    View* preview;
};

void DrawPathPreview(GfxContext* ctx, const GfxRect& r, float beginning, float pathWidth, const PathRecord& record) {
    // A scale of zero or less is taken as 1, which keeps the three divisions below defined.
    float s = record.scale > 0 ? record.scale : 1;
    float b = beginning / s, w = record.drawingWidth / s, p = pathWidth / s;
    // With fewer than ten paths the first one shown is number 1, otherwise 0. This follows the
    // width currently set in the stepper, not the width at opening.
    int number = pathWidth > 0 && record.drawingWidth / pathWidth < 10 ? 1 : 0;
    // The drawing is centred on a whole unit and then moved by a half for crisp edges. The 20
    // units left free at the end of the height give room for the curved edge, which swings about 7
    // units to either side of its ends.
    double x0 = r.x + std::rint((r.w - w) / 2) + 0.5, top = r.y + 0.5, h = r.h - 20;
    GfxSaveGState(ctx);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x0, top);
    GfxAddLineToPoint(ctx, x0, top + h);
    GfxAddCurveToPoint(ctx, x0 + w / 4, top + h + 24, x0 + 3 * w / 4, top + h - 24, x0 + w, top + h);
    GfxAddLineToPoint(ctx, x0 + w, top);
    GfxClosePath(ctx);
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 1);
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
    // Without the test on p the loop below would never advance for a path width of zero.
    if (w > b && p > 0) {
        TextFont* font = FontCreateCTFont(kGeneva, 0, 11);
        if (!font) font = FontCreateCTFont(kHelveticaNeue, 0, 11);
        TextColor black = ColorCreateFromPacked(0);
        CurrentContextScope scope(ctx);
        TextSetMatrixFlipped(ctx);
        // Each pass marks the start of one path and numbers its middle, if that middle lies inside
        // the drawing. For a drawing of 1000 at scale 4, beginning 150 and path width 200 give w
        // 250, b 37.5 and p 50: marks stand at 37.5, 87.5, 137.5, 187.5 and 237.5, and the numbers
        // 1 to 4 follow the first four. The fifth middle, at 262.5, is outside. The number
        // advances even when nothing is written, so skipped paths still count.
        for (float x = b; x < w; x += p, ++number) {
            // A negative beginning puts the first path partly outside; its mark is left out, but
            // its number appears if the middle is inside.
            if (x > 0) {
                GfxBeginPath(ctx);
                GfxMoveToPoint(ctx, x0 + x, top + 6);
                GfxAddLineToPoint(ctx, x0 + x, top + 17);
                GfxStrokePath(ctx);
            }
            if (font && x > -p / 2 && x < w - p / 2 && number <= 9)
                TextDrawLineAt(float(x0 + x + p / 2 - 4), float(top + 16), 20, 12, std::to_string(number), font, &black,
                               0);
        }
        TextSetMatrixIdentity(ctx);
        if (font) TextFontRelease(font);
    }
    GfxRestoreGState(ctx);
}

} // namespace

// ---- Multi line

int DialogMultiLine(MultiLineRecord& record, int32_t dialogId) {
    // Factor 4 shows the distances in millimetres while the record keeps its own units. It has to
    // be set before the fields are filled and before any handler runs, as both divide or multiply
    // by it.
    record.factor = record.unitItem == 2 ? 4.0f : 1.0f;
    Win* dialog = DialogCreate(GfxRect{0, 0, 400, 300}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    View* standard = DialogAddPushButton(content, GfxRect{280, 216, 100, 20}, dialogId, 3, 1);
    ViewSetTag(standard, 3);
    DialogSetHandler(
        standard,
        [](View* button, int, void* data) {
            auto& r = *static_cast<MultiLineRecord*>(data);
            View* view = Content(button);
            // Only the fields change here; the record follows when CheckMultiLine next reads them.
            // With factor 4 the standard of 20 shows as 5.
            DialogSetFloat(view, 7, kDeltaStandard / r.factor, 2);
            DialogSetFloat(view, 8, kDeltaStandard / r.factor, 2);
            DialogRedrawControl(view, 7);
            DialogRedrawControl(view, 8);
        },
        &record);
    View* save = DialogAddPushButton(content, GfxRect{20, 216, 160, 20}, dialogId, 4, 0);
    ViewSetTag(save, 4);
    DialogSetHandler(
        save,
        [](View* button, int, void* data) {
            auto& r = *static_cast<MultiLineRecord*>(data);
            (void)CheckMultiLine(Content(button), r);
            // The result of the check is ignored because the record then holds corrected values,
            // which are fit to store. The distances are saved in the record's unit, not the
            // displayed one, and they stay in the preferences even if the dialog is cancelled
            // afterwards.
            prf.PrfLineCount = r.count;
            prf.PrfLineDelta = PrfPoint{r.dx, r.dy};
        },
        &record);
    DialogAddLabel(content, GfxRect{20, 40, 96, 20}, dialogId, 5, 1);
    DialogAddIntField(content, GfxRect{120, 40, 40, 20}, 6, record.count, FilterLineCount, nullptr);
    DialogAddStaticText(content, GfxRect{164, 40, 60, 20}, 0, "(0...9)", 0);
    DialogAddStaticText(content, GfxRect{80, 80, 36, 20}, 0, "\xE2\x88\x86 x:", 1);
    GfxRect dxRect{120, 80, 60, 20}, dyRect{280, 80, 60, 20};
    DialogAddFloatField(content, dxRect, 7, record.dx / record.factor, FilterDelta, nullptr);
    DialogAddUnitLabel(content, dxRect, record.unitItem);
    DialogAddStaticText(content, GfxRect{240, 80, 36, 20}, 0, "\xE2\x88\x86 y:", 1);
    DialogAddFloatField(content, dyRect, 8, record.dy / record.factor, FilterDelta, nullptr);
    DialogAddUnitLabel(content, dyRect, record.unitItem);
    ControlGroupBoxCreate(content, GfxRect{20, 110, 360, 85}, "");
    DialogAddStyledLabel(content, GfxRect{30, 132, 160, 16}, dialogId, 13, 2, 2);
    AddPicture(content, GfxRect{40, 150, 140, 32}, false);
    DialogAddStyledLabel(content, GfxRect{210, 132, 160, 16}, dialogId, 14, 2, 2);
    AddPicture(content, GfxRect{220, 150, 140, 32}, true);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            // After a correction the dialog stays open with a beep, so the user sees the changed
            // values before confirming them.
            if (CheckMultiLine(Content(ok), *static_cast<MultiLineRecord*>(data)))
                DialogEnd(ViewGetWindow(ok), 1);
            else
                WinBeep();
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    MultiLineRecord before = record;
    int result = DialogRun(dialog);
    if (result != 1) {
        // The checks wrote into the record; Cancel leaves the caller's values as they were.
        float factor = record.factor;
        record = before;
        record.factor = factor;
    }
    return result;
}

// ---- New list

// The shared column table, filled with a kind's default columns (their number returned).
static auto& ListColumnTable = ListTemplate;
static int32_t ListTableDefaultColumns(uint32_t kind) {
    return ListGetTemplate(kind);
}

int DialogNewList(uint32_t kind, int32_t dialogId) {
    // ListColumnTable is a reference to the array, so sizeof covers the whole table and not just a
    // pointer. Clearing comes first because the default columns are filled in next.
    std::memset(ListColumnTable, 0, sizeof ListColumnTable);
    int32_t n = ListTableDefaultColumns(kind);
    ListBox* list = ListBoxCreate(FourCC("List"), ListRules | ListMarkAll | ListDrop | ListDrag, 25);
    ListBoxSetColumnCount(list, 4);
    ListBoxSetColumn(list, 0, 28, 0x110);
    ListBoxSetColumn(list, 1, 200, 0x201);
    ListBoxSetColumn(list, 2, 40, 0x11);
    ListBoxSetColumn(list, 3, 40, 0x412);
    ListBoxSetRowCount(list, n);
    // Rows and table entries both count from 1. The mark bit is removed so that no row starts out
    // marked, since the marks decide below which columns are taken.
    for (int32_t k = 1; k <= n; ++k)
        ListBoxSetRow(list, k, int32_t(ListTemplate[k] & ~uint32_t(kListRowMark)));
    // This hook is shared and not tied to one list, so every way out of the function has to reset
    // it before the list is disposed of. The low twelve bits of a row's word select its title; the
    // flags above them are masked off.
    ListBoxCellText = [](ListBox* l, int32_t row, int32_t, std::string& text) {
        int32_t word = ListBoxGetRow(l, row);
        if (word <= 0) return false;
        ShortString title;
        GetDialogText(title, 8430, 3, word & 0xFFF);
        text = ShortStringToStd(title);
        return title.length > 0;
    };
    Win* dialog = DialogCreate(GfxRect{0, 0, 360, 360}, dialogId, 8);
    if (!dialog) {
        ListBoxCellText = nullptr;
        ListBoxDispose(list);
        return 0;
    }
    DialogSetTitleItem(dialog, dialogId, int32_t(kind & kListKindMask));
    ListBoxInstallHandlers(dialog, list);
    DialogAddOKButton(
        dialog, dialogId, [](View* ok, int, void*) { DialogEnd(ViewGetWindow(ok), 1); }, nullptr);
    DialogAddCancelButton(dialog, dialogId);
    View* content = WinGetContentView(dialog);
    GfxRect bounds = ViewGetBounds(content);
    ListBoxBuildViews(content, GfxRect{20, 40, bounds.w - 40, bounds.h - 120}, list);
    ListBoxFitColumns(list);
    ListBoxSetWindowLimits(dialog, list, 320, 480);
    int result = DialogRun(dialog);
    int count = 0;
    if (result == 1) {
        // Marked rows are packed to the front of the table in the order they have in the list box.
        // If rows 2 and 5 are marked, their words land in entries 1 and 2 and the result is 2.
        // Later entries keep their default columns, so the caller must go by the returned count.
        // OK with nothing marked returns 0, just as Cancel does.
        for (int32_t r = 1; r <= list->rowCount && count < kListTemplateMax; ++r) {
            int32_t word = ListBoxGetRow(list, r);
            if (word & kListRowMark) ListTemplate[++count] = uint32_t(word & ~kListRowMark);
        }
    }
    ListBoxCellText = nullptr;
    ListBoxDispose(list);
    return count;
}

// ---- List table

Menu* ListChoicePopupCreate(int32_t menuId, const ListTableRecord& record) {
    Menu* menu = MenuCreate("ListChoice");
    if (!menu) return nullptr;
    uint32_t kind = record.kind & kListKindMask;
    switch (kind) {
    case 0x500: {
        ListFilterFill(menu, menuId, 2);
        uint32_t mode = record.choiceMode & 15;
        // Items count from 1 here but popup indexes from 0 in ListChoiceRead: mode 2 checks item
        // 4, which is read back as index 3 and gives mode 2 again.
        Check(menu, mode == 1 ? 3 : mode == 2 ? 4 : 1);
        break;
    }
    case 0x600:
    case 0x900:
        MenuAddTaggedItem(menu, menuId, FourCC("All "), 0);
        MenuAddSeparator(menu);
        MenuAddKenItemsByKind(menu, record.choiceRef, 0x700, kind == 0x600 ? 0x300 : 0x600);
        // When no added item came out checked, for instance because the stored reference is not in
        // the menu, the choice falls back to the first entry.
        if (CheckedItem(menu) == 0) Check(menu, 1);
        break;
    case 0xA00:
        ListFilterFill(menu, menuId, 5);
        Check(menu, (record.choiceMode & 15) == 1 ? 2 : 1);
        break;
    case 0xC00:
        OrtPopupBuild(menu, 1);
        Check(menu, int(record.choiceRef));
        break;
    default:
        MenuAddTaggedItem(menu, menuId, FourCC("All "), 0);
        Check(menu, 1);
        break;
    }
    return menu;
}

// Turns the zero-based popup index back into mode and reference. Kinds 0x500 and 0xA00 are
// described by the mode alone and leave choiceRef as it was.
void ListChoiceRead(ListTableRecord& record, Menu* menu, int index) {
    switch (record.kind & kListKindMask) {
    case 0x500:
        record.choiceMode = index == 2 ? 1 : index == 3 ? 2 : 0;
        break;
    case 0x600:
    case 0x900: {
        // Index 0 is the "All " entry and index 1 the separator, so the tagged items begin at
        // index 2, which is menu item 3. Anything before them, or an item that is not found,
        // stores reference 0.
        MenuItem* item = index >= 2 ? MenuGetItem(menu, index + 1) : nullptr;
        record.choiceMode = 16;
        record.choiceRef = item ? uint32_t(MenuItemGetTag(item)) : 0;
        break;
    }
    case 0xA00:
        record.choiceMode = index == 1 ? 1 : 0;
        break;
    case 0xC00:
        record.choiceMode = 32;
        record.choiceRef = uint32_t(index + 1);
        break;
    case 0xE00:
        record.choiceMode = 16;
        record.choiceRef = 0;
        break;
    default:
        record.choiceMode = 0;
        record.choiceRef = 0;
        break;
    }
}

int DialogRunListTable(ListTableRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 380, 360}, dialogId, 0);
    if (!dialog) return 0;
    DialogSetTitleItem(dialog, dialogId, int32_t(record.kind & kListKindMask));
    View* content = WinGetContentView(dialog);
    DialogAddBox(content, GfxRect{20, 30, 340, 110}, dialogId, 10);
    DialogAddLabel(content, GfxRect{40, 60, 76, 20}, dialogId, 11, 1);
    Menu* menu = ListChoicePopupCreate(641, record);
    int checked = CheckedItem(menu);
    DialogAddPopup(content, GfxRect{120, 60, 200, 20}, 12, menu);
    // With nothing checked the popup shows its first entry: a position of 0 is raised to 1 and
    // becomes index 0.
    DialogSetPopupIndex(content, 12, std::max(checked, 1) - 1);
    DialogAddLabel(content, GfxRect{40, 100, 76, 20}, dialogId, 13, 1);
    DialogAddIntField(content, GfxRect{120, 100, 60, 20}, 14, record.firstRow, {}, nullptr);
    DialogAddLabel(content, GfxRect{190, 100, 66, 20}, dialogId, 15, 1);
    DialogAddIntField(content, GfxRect{260, 100, 60, 20}, 16, record.rowCount, {}, nullptr);
    DialogAddBox(content, GfxRect{20, 160, 340, 120}, dialogId, 20);
    DialogAddCheckBox(content, GfxRect{40, 190, 140, 20}, dialogId, 21, (record.kind & 0x1000) ? 1 : 0);
    DialogAddCheckBox(content, GfxRect{40, 215, 140, 20}, dialogId, 22, (record.kind & 0x2000) ? 1 : 0);
    DialogAddCheckBox(content, GfxRect{40, 240, 140, 20}, dialogId, 23, (record.kind & 0x4000) ? 1 : 0);
    DialogAddLabel(content, GfxRect{180, 190, 86, 20}, dialogId, 24, 1);
    GfxRect titleRect{270, 190, 50, 20}, rowRect{270, 240, 50, 20};
    DialogAddFloatField(content, titleRect, 25, record.titleHeight, {}, nullptr);
    DialogAddUnitLabel(content, titleRect, 1);
    DialogAddLabel(content, GfxRect{180, 240, 86, 20}, dialogId, 26, 1);
    DialogAddFloatField(content, rowRect, 27, record.rowHeight, {}, nullptr);
    DialogAddUnitLabel(content, rowRect, 1);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<ListTableRecord*>(data);
            View* view = Content(ok);
            // Both heights must lie between 8 and 99. These checks come before the first write to
            // the record, so a refused OK leaves it unchanged and puts the focus on the field
            // concerned. Since nothing else writes to it, Cancel needs no saved copy.
            if (!DialogCheckFloat(view, 25, 8, 99)) {
                DialogFocusControl(view, 25);
                return;
            }
            if (!DialogCheckFloat(view, 27, 8, 99)) {
                DialogFocusControl(view, 27);
                return;
            }
            ListChoiceRead(r, DialogGetPopupMenu(view, 12), DialogGetPopupIndex(view, 12));
            // The word is rebuilt from the bare kind and the three check boxes, so a box that was
            // cleared drops its bit; other bits outside the kind mask are not carried over.
            uint32_t kind = r.kind & kListKindMask;
            if (DialogGetIntValue(view, 21)) kind |= 0x1000;
            if (DialogGetIntValue(view, 22)) kind |= 0x2000;
            if (DialogGetIntValue(view, 23)) kind |= 0x4000;
            r.kind = kind;
            r.firstRow = DialogGetInt(view, 14);
            r.rowCount = DialogGetInt(view, 16);
            r.titleHeight = DialogGetFloat(view, 25);
            r.rowHeight = DialogGetFloat(view, 27);
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 14);
    return DialogRun(dialog);
}

// ---- Circuit path

int DialogPfad(PathRecord& record, int32_t dialogId) {
    float scale = 1, limit = 440;
    // Finds the smallest power of two that fits the drawing into the 440 units of the preview. A
    // width of 1000 passes the limits 440 and 880 and stops at 1760, giving scale 4 and a picture
    // 250 wide.
    while (record.drawingWidth > limit) {
        scale *= 2;
        limit *= 2;
    }
    record.scale = scale;
    bool fewer = record.width > 0 && record.drawingWidth / record.width < 10;
    float shown = fewer ? record.beginning + record.width : record.beginning;
    // Wider drawings get coarser steps: 10, 20 or 40 units, which are 2.5, 5 or 10 mm.
    int step = record.drawingWidth < 900 ? 10 : record.drawingWidth < 1800 ? 20 : 40;
    Win* dialog = DialogCreate(GfxRect{0, 0, 480, 320}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    // The flag is fixed at opening, so OK takes off one path width exactly when one was added to
    // the shown beginning, even if the width has been changed in between.
    PathState state{&record, fewer, nullptr};
    DialogAddStyledLabel(content, GfxRect{30, 26, 420, 30}, dialogId, 15, 2, 2);
    DialogAddLabel(content, GfxRect{20, 80, 200, 20}, dialogId, 5, 1);
    DialogAddText(content, GfxRect{220, 80, 80, 20}, 6, Millimetres(shown), 1);
    // The shown beginning of fewer than ten paths lies up to one path width (at most half the drawing) further
    // right, and the stepper's range has to reach it there.
    int beginningMaximum =
        int(std::rint(record.drawingWidth / 10)) + (fewer ? int(std::rint(record.drawingWidth * 0.5f)) : 0);
    View* beginning = DialogAddStepper(content, GfxRect{300, 80, 20, 20}, 10, int(std::rint(-record.drawingWidth / 10)),
                                       beginningMaximum, int(std::rint(shown)), step);
    DialogAddLabel(content, GfxRect{20, 110, 200, 20}, dialogId, 7, 1);
    DialogAddText(content, GfxRect{220, 110, 80, 20}, 8, Millimetres(record.width), 1);
    // A path may be between a tenth and half of the drawing wide, rounded to whole units because
    // the steppers hold integers.
    View* width = DialogAddStepper(content, GfxRect{300, 110, 20, 20}, 11, int(std::rint(record.drawingWidth / 10)),
                                   int(std::rint(record.drawingWidth * 0.5f)), int(std::rint(record.width)), step);
    state.preview = DialogAddView(content, GfxRect{20, 160, 440, 80});
    if (state.preview) {
        ViewHandlers handlers;
        // The preview reads both steppers each time it draws, so a change of value needs no more
        // than an invalidation and no copy can go stale.
        handlers.draw = [&state, content](GfxContext* ctx, const GfxRect&) {
            DrawPathPreview(ctx, ViewGetBounds(state.preview), float(DialogGetIntValue(content, 10)),
                            float(DialogGetIntValue(content, 11)), *state.record);
        };
        ViewSetHandlers(state.preview, handlers);
    }
    ShortString label = Millimetres(record.drawingWidth); // the text's argument
    GetDialogText(label, dialogId, 8, 16);
    DialogAddStyledText(content, GfxRect{30, 240, 420, 16}, 13, label, 2, 2);
    // One handler serves both steppers and tells them apart by tag: stepper 10 updates text 6,
    // stepper 11 updates text 8.
    auto stepped = [](View* stepper, int, void* data) {
        auto& s = *static_cast<PathState*>(data);
        View* view = Content(stepper);
        int64_t textTag = ViewGetTag(stepper) == 10 ? 6 : 8;
        DialogSetText(view, textTag, Millimetres(float(DialogGetIntValue(view, ViewGetTag(stepper)))));
        DialogRedrawControl(view, textTag);
        if (s.preview) ViewInvalidate(s.preview);
    };
    DialogSetHandler(beginning, stepped, &state);
    DialogSetHandler(width, stepped, &state);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& s = *static_cast<PathState*>(data);
            View* view = Content(ok);
            float pathWidth = float(DialogGetIntValue(view, 11));
            // A path needs a width: zero paths would divide the drawing into nothing.
            if (pathWidth <= 0) {
                WinBeep();
                return;
            }
            float begin = float(DialogGetIntValue(view, 10));
            // Undoes the shift made at opening, but with the width as it is now. For a drawing of
            // 1000, beginning -50 and width 200 are shown as 150 and stored as -50 again; if the
            // width is raised to 210, the shown 150 is stored as -60, so the first visible mark
            // stays where the user saw it.
            if (s.fewer) begin -= pathWidth;
            s.record->beginning = begin;
            s.record->width = pathWidth;
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &state);
    DialogAddCancelButton(dialog, dialogId);
    return DialogRun(dialog);
}
