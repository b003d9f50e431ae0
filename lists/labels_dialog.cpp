// The label dialog: format pop-up with New and Delete, the grid, sizes and margins of the sheet, the printed data,
// the font and the position of the first label.
#include "lists/labels_dialog.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "core/short_string.h"
#include "lists/label_formats.h"
#include "lists/labels.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/dialog_toolkit.h"
#include "ui/icons.h"
#include "ui/value_dialogs.h"

namespace {

// Builds and runs a dialog that edits the current label format in place. RunDialog creates the
// controls with numeric tags, LabelFormatToDialog fills them by tag, and the edit handlers write
// typed numbers straight into the format as the fields change. Pop-up and check box values reach
// the format through LabelFormatFromDialog, which the OK button calls before it ends the dialog.
// The shared state is LabelFormatCurrent, a number counted from 1 into LabelFormats; pop-up
// indexes count from 0, so the two differ by one throughout.
constexpr int32_t kDialogId = 8820;
// These tags tie a control to its format field in the handlers, the load and the store. The four
// from kLabelWidth to kVerticalGap must stay consecutive, because RunDialog numbers those fields
// as kLabelWidth + k.
constexpr int64_t kFormPopup = 12, kColumns = 22, kRows = 24, kTotal = 26, kLabelWidth = 30, kLabelHeight = 31,
                  kHorizontalGap = 32, kVerticalGap = 33, kTop = 44, kBottom = 46, kLeft = 48, kRight = 50,
                  kSourcePopup = 61, kMarkedOnly = 62, kFontPopup = 71, kBold = 72, kItalic = 73, kSizePopup = 74,
                  kStartColumn = 82, kStartRow = 84, kStartLabel = 86;

// The source pop-up's entries and the column each one prints; -1 the separator.
constexpr std::array<int32_t, 12> kSourceCodes = {0, -1, 7, 5, 6, 4, 8, 10, 11, 12, 13, 14};
// Their texts in the pop-up texts of the device-list columns.
constexpr std::array<uint32_t, 12> kSourceTexts = {1316318562u, 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
// A font's menu text with the number that is stored in a format's font field.
struct FontEntry {
    const char* name;
    int16_t number;
};
// The order here is the order of the font pop-up: PopupTextFont appends the entries as they stand,
// and FontIndex and LabelFormatFromDialog use the same index to go between number and entry.
constexpr std::array<FontEntry, 6> kFonts = {{{"Arial", -18400},
                                              {"Arial Narrow", -25408},
                                              {"Courier", 22},
                                              {"Helvetica", 21},
                                              {"Helvetica Neue", 4684},
                                              {"Times", 20}}};
// SizeMenu's texts and the index chain at the end of LabelFormatFromDialog repeat these sizes in
// the same order, so a change here has to be made in all three places.
constexpr std::array<int16_t, 5> kSizes = {9, 10, 12, 14, 16};

// The format is looked up at each use and not kept across events, since New, Delete and the form
// pop-up change the array or the current number. Callers take null to mean that there is no format
// to edit.
LabelFormat* Current() {
    return LabelFormatGet(LabelFormatCurrent);
}

int SourceIndex(uint16_t source) {
    // The source field also carries the marked-only flag; the mask leaves the column code. The
    // result cannot be negative, so the separator's -1 never matches.
    int32_t code = source & kLabelSourceColumnMask;
    // The index found counts the separator as an entry, as the pop-up does: code 5 gives index 3.
    for (size_t i = 0; i < kSourceCodes.size(); ++i)
        if (kSourceCodes[i] == code) return int(i);
    // A code that is not in the table shows as the first entry.
    return 0;
}

int FontIndex(int16_t font) {
    for (size_t i = 0; i < kFonts.size(); ++i)
        if (kFonts[i].number == font) return int(i);
    // An unknown font number shows as the first entry, and OK then stores that entry's number.
    return 0;
}

int SizeIndex(int16_t size) {
    for (size_t i = 0; i < kSizes.size(); ++i)
        if (kSizes[i] == size) return int(i);
    // An unknown size, such as the 0 of a new format, shows as 10 points, the same size
    // LabelFormatFromDialog falls back to.
    return 1;
}

std::string FormatName(const LabelFormat* f) {
    // The name is a Pascal string in a field of 32 bytes: a length byte, then up to 31 characters.
    return ShortStringToStd(PStringFromField(f->name, 32));
}

void SetNumber(View* content, int64_t tag, int32_t value) {
    DialogSetText(content, tag, ShortStringFrom(std::to_string(value)));
}

View* ContentOf(View* control) {
    return WinGetContentView(ViewGetWindow(control));
}

// The three position fields from the start position; a format without columns or rows shows the first label.
void ShowStart(View* content, const LabelFormat* f) {
    // At least one column keeps the remainder and the division below from dividing by zero.
    int32_t columns = std::max<int32_t>(f->columns, 1);
    int32_t start = std::max<int32_t>(f->start, 0);
    // The stored start counts from 0 and the fields from 1. With 3 columns, start 7 shows column 7
    // % 3 + 1 = 2, row 7 / 3 + 1 = 3 and label 8.
    SetNumber(content, kStartColumn, start % columns + 1);
    SetNumber(content, kStartRow, start / columns + 1);
    SetNumber(content, kStartLabel, start + 1);
}

void ShowTotal(View* content, const LabelFormat* f) {
    // The total is derived for display and has no field in the format, so it is shown anew
    // whenever columns or rows change.
    SetNumber(content, kTotal, int32_t(f->columns) * int32_t(f->rows));
}

void FillFormMenu(Menu* menu) {
    MenuRemoveAllItems(menu);
    // Items are appended in record order, so that pop-up index plus 1 is the format's number.
    // Without an array the menu stays empty.
    for (int32_t i = 1; LabelFormats && i <= RecordArrayCount(LabelFormats); ++i)
        MenuAppendItem(menu, FormatName(LabelFormatGet(i)));
}

void EditGrid(View* field, int event, void*) {
    if (event != 1) return;
    LabelFormat* f = Current();
    // The check runs before the value is read below, and also when there is no format to store it
    // in.
    FieldCheckInt(field, 1, 99, 2);
    DialogInvalidateControl(field);
    if (!f) return;
    View* content = ContentOf(field);
    int32_t value = DialogGetInt(content, ViewGetTag(field));
    // Columns and rows share this handler; the tag of the edited field tells which one to store.
    if (ViewGetTag(field) == kColumns)
        f->columns = int16_t(value);
    else
        f->rows = int16_t(value);
    ShowTotal(content, f);
}

void EditLength(View* field, int event, void*) {
    if (event != 1) return;
    FieldFilterDecimal(field, 0);
    LabelFormat* f = Current();
    if (!f) return;
    float value = DialogGetFloat(ContentOf(field), ViewGetTag(field));
    // One handler serves all eight lengths, and the tag picks the member. A tag not listed here
    // changes nothing.
    switch (ViewGetTag(field)) {
    case kLabelWidth: f->labelWidth = value; break;
    case kLabelHeight: f->labelHeight = value; break;
    case kHorizontalGap: f->horizontalGap = value; break;
    case kVerticalGap: f->verticalGap = value; break;
    case kTop: f->topMargin = value; break;
    case kBottom: f->bottomMargin = value; break;
    case kLeft: f->leftMargin = value; break;
    case kRight: f->rightMargin = value; break;
    default: break;
    }
}

// Column, row and label number are three views of one start position. The edited field sets the
// position, and the handler rewrites whichever of the others depend on it.
void EditStart(View* field, int event, void*) {
    if (event != 1) return;
    LabelFormat* f = Current();
    if (!f) return;
    View* content = ContentOf(field);
    // A format without columns or rows counts as one by one, which keeps the allowed ranges from
    // being empty and the divisions below valid.
    int32_t columns = std::max<int32_t>(f->columns, 1), rows = std::max<int32_t>(f->rows, 1);
    int64_t tag = ViewGetTag(field);
    if (tag == kStartColumn) {
        FieldCheckInt(field, 1, columns, 2);
        // With 4 columns, row 3 and column 2 give (3 - 1) * 4 + 2 - 1 = 9, shown as label 10.
        f->start = int16_t((DialogGetInt(content, kStartRow) - 1) * columns + DialogGetInt(content, kStartColumn) - 1);
        SetNumber(content, kStartLabel, f->start + 1);
    } else if (tag == kStartRow) {
        FieldCheckInt(field, 1, rows, 2);
        f->start = int16_t((DialogGetInt(content, kStartRow) - 1) * columns + DialogGetInt(content, kStartColumn) - 1);
        SetNumber(content, kStartLabel, f->start + 1);
    } else {
        FieldCheckInt(field, 1, rows * columns, 4);
        f->start = int16_t(DialogGetInt(content, kStartLabel) - 1);
        // The way back from the label number: with 4 columns, label 10 is start 9, hence column 9
        // % 4 + 1 = 2 and row 9 / 4 + 1 = 3.
        SetNumber(content, kStartColumn, f->start % columns + 1);
        SetNumber(content, kStartRow, f->start / columns + 1);
    }
    DialogInvalidateControl(field);
}

void ChooseForm(View* popup, int, void*) {
    int index = ControlGetValue(popup);
    // The current number moves only when the chosen entry has a record, so a failed look-up leaves
    // the dialog on its old format.
    if (!LabelFormatGet(index + 1)) return;
    LabelFormatCurrent = index + 1;
    LabelFormatToDialog(ContentOf(popup));
}

// A new format with only its name; it becomes current and the fields show its values.
void NewForm(View* button, int, void*) {
    NameDialogRecord record{32, {}};
    // Cancel and an empty name both leave the list as it was.
    if (!DialogRunName(record, 8813) || record.name.length == 0 || !LabelFormats) return;
    // All values start at zero; ShowStart and SizeIndex cope with the zero columns and size when
    // the fields are filled.
    LabelFormat f{};
    // One of the 32 bytes holds the length, so a name of 40 bytes is cut to 31.
    size_t n = std::min<size_t>(record.name.length, 31);
    f.name[0] = uint8_t(n);
    std::copy_n(reinterpret_cast<const uint8_t*>(record.name.text), n, f.name + 1);
    int32_t number = RecordArrayAppend(LabelFormats, &f);
    if (number < 1) return;
    View* content = ContentOf(button);
    Menu* menu = DialogGetPopupMenu(content, kFormPopup);
    MenuAppendItem(menu, FormatName(&f));
    ControlPopUpReload(ViewFindByTag(content, kFormPopup));
    // The appended record is the last one, so the count is its number.
    LabelFormatCurrent = RecordArrayCount(LabelFormats);
    DialogSetPopupIndex(content, kFormPopup, LabelFormatCurrent - 1);
    LabelFormatToDialog(content);
}

void DeleteForm(View* button, int, void*) {
    LabelFormat* f = Current();
    if (!f) return;
    ShortString name = PStringFromField(f->name, 32);
    if (!AlertConfirm(9174, &name)) return;
    View* content = ContentOf(button);
    Menu* menu = DialogGetPopupMenu(content, kFormPopup);
    // The menu item goes first, while LabelFormatCurrent still names the record to delete; menu
    // items and records are both counted from 1 here.
    MenuRemoveItem(menu, LabelFormatCurrent);
    RecordArrayDelete(LabelFormats, LabelFormatCurrent);
    int32_t count = RecordArrayCount(LabelFormats);
    // Deleting number 5 of 5 makes 4 current, while deleting number 2 leaves 2, now the record
    // that followed. Deleting the sole format gives 0, for which no pop-up entry is set.
    if (LabelFormatCurrent > count) LabelFormatCurrent = count;
    ControlPopUpReload(ViewFindByTag(content, kFormPopup));
    if (LabelFormatCurrent >= 1) DialogSetPopupIndex(content, kFormPopup, LabelFormatCurrent - 1);
}

Menu* SourceMenu() {
    Menu* menu = MenuCreate("Daten");
    // Each code yields exactly one menu entry, the separator included, so that a pop-up index can
    // be used directly in kSourceCodes.
    for (size_t i = 0; i < kSourceCodes.size(); ++i) {
        if (kSourceCodes[i] < 0) {
            MenuAppendSeparator(menu);
            continue;
        }
        ShortString t{};
        GetMenuText(t, 625, kSourceTexts[i]);
        MenuAppendItem(menu, ShortStringToStd(t));
    }
    return menu;
}

Menu* PopupTextFont() {
    Menu* menu = MenuCreate("TextFont");
    for (const FontEntry& e : kFonts)
        MenuAppendItem(menu, e.name);
    return menu;
}

Menu* SizeMenu() {
    Menu* menu = MenuCreate("Size");
    // The order must match kSizes, since the pop-up is read back by index.
    for (const char* s : {"  9", "10", "12", "14", "16"})
        MenuAppendItem(menu, s);
    return menu;
}

// A label right-aligned before its field.
void LabelAndInt(View* content, double x, double y, int32_t item, int64_t tag, int32_t value, ControlHandler h) {
    DialogAddLabel(content, GfxRect{x, y, 80, 20}, kDialogId, item, 2);
    DialogAddIntField(content, GfxRect{x + 86, y, 50, 20}, tag, value, h, nullptr);
}


// The pictures 871.png to 874.png beside the label width, height and gaps.
constexpr int32_t kSizePictures = 871;
constexpr int64_t kSizePictureTags = 90;

// A picture of the program's resources, drawn into the rectangle; tagged 90 to 93 by what it shows. Nothing when
// the resource is missing.
void AddSizePicture(View* content, GfxRect rect, int32_t id) {
    std::string name = std::to_string(id) + ".png";
    // A shared_ptr calls its deleter even for a null pointer, so the deleter has to test for a
    // picture that was not loaded.
    std::shared_ptr<GfxImage> image(IconLoadPNG(name.c_str()), [](GfxImage* i) {
        if (i) GfxImageRelease(i);
    });
    if (!image) return;
    ViewHandlers handlers;
    // The handler captures the shared image, which keeps it alive for as long as the handler
    // exists. The picture is drawn at the view's own origin, so only width and height are needed.
    handlers.draw = [image, w = rect.w, h = rect.h](GfxContext* ctx, const GfxRect&) {
        GfxDrawImage(ctx, GfxRect{0, 0, w, h}, image.get());
    };
    View* picture = ViewCreate(content, rect, handlers);
    ViewSetTag(picture, kSizePictureTags + (id - kSizePictures));
}

int32_t RunDialog(ListWindowRecord*, int32_t dialogId) {
    // The number can be 0 after the last format was deleted; the dialog then starts at the first
    // again.
    if (LabelFormatCurrent < 1) LabelFormatCurrent = 1;
    Win* dialog = DialogCreate(GfxRect{0, 0, 600, 560}, dialogId, 0);
    if (!dialog) return 0;
    DialogSetTitleItem(dialog, dialogId, 1);
    View* content = WinGetContentView(dialog);
    ShortString intro{};
    GetDialogText(intro, dialogId, 8, 10);
    std::string introText = ShortStringToStd(intro);
    std::replace(introText.begin(), introText.end(), '\r', '\n');
    DialogAddStyledText(content, GfxRect{20, 16, 560, 34}, 10, ShortStringFrom(introText), 0, 0);
    DialogAddLabel(content, GfxRect{20, 62, 80, 20}, dialogId, 11, 2);
    Menu* forms = MenuCreate("Formular");
    FillFormMenu(forms);
    DialogAddPopup(content, GfxRect{106, 60, 250, 22}, kFormPopup, forms);
    DialogSetPopupIndex(content, kFormPopup, LabelFormatCurrent - 1);
    DialogSetHandler(ViewFindByTag(content, kFormPopup), ChooseForm, nullptr);
    DialogAddButton(content, GfxRect{366, 58, 104, 24}, dialogId, 13, NewForm, nullptr);
    DialogAddButton(content, GfxRect{476, 58, 104, 24}, dialogId, 14, DeleteForm, nullptr);

    // The sheet: grid and label sizes left, margins right; two fields to a line.
    DialogAddBox(content, GfxRect{20, 104, 275, 172}, dialogId, 20);
    LabelAndInt(content, 20, 126, 21, kColumns, 1, EditGrid);
    LabelAndInt(content, 20, 162, 23, kRows, 1, EditGrid);
    DialogAddLabel(content, GfxRect{176, 126, 50, 20}, dialogId, 25, 2);
    DialogAddText(content, GfxRect{232, 126, 56, 20}, kTotal, ShortStringFrom(""), 0);
    // Label width, height and the two gaps, each beside the picture of what it measures.
    for (int k = 0; k < 4; ++k) {
        // Two to a line: k = 3 gives x = 160, y = 230 and the tag kLabelWidth + 3, the vertical
        // gap.
        double x = 30.0 + 130 * (k % 2), y = 192.0 + 38 * (k / 2);
        AddSizePicture(content, GfxRect{x, y, 32, 32}, kSizePictures + k);
        DialogAddFloatField(content, GfxRect{x + 36, y + 6, 80, 20}, kLabelWidth + k, 0, EditLength, nullptr);
    }
    DialogAddBox(content, GfxRect{305, 104, 275, 172}, dialogId, 40);
    ShortString paper{};
    GetDialogText(paper, dialogId, 8, 41);
    DialogAddText(content, GfxRect{320, 126, 250, 20}, 41, paper, 0);
    // Label items and field tags run in parallel: k picks both the caption and the value it stands
    // for.
    const int32_t marginItems[4] = {43, 45, 47, 49};
    const int64_t marginTags[4] = {kTop, kBottom, kLeft, kRight};
    for (int k = 0; k < 4; ++k) {
        double x = 310 + 135 * (k % 2), y = 162 + 36 * (k / 2);
        DialogAddLabel(content, GfxRect{x, y, 56, 20}, dialogId, marginItems[k], 2);
        DialogAddFloatField(content, GfxRect{x + 60, y, 66, 20}, marginTags[k], 0, EditLength, nullptr);
    }

    // What the labels print and in which font.
    DialogAddBox(content, GfxRect{20, 290, 275, 96}, dialogId, 60);
    DialogAddPopup(content, GfxRect{35, 314, 240, 22}, kSourcePopup, SourceMenu());
    DialogAddCheckBox(content, GfxRect{35, 352, 240, 20}, dialogId, 62, 0);
    DialogAddBox(content, GfxRect{305, 290, 275, 96}, dialogId, 70);
    DialogAddPopup(content, GfxRect{320, 314, 170, 22}, kFontPopup, PopupTextFont());
    DialogAddPopup(content, GfxRect{500, 314, 64, 22}, kSizePopup, SizeMenu());
    DialogAddCheckBox(content, GfxRect{320, 352, 100, 20}, dialogId, 72, 0);
    DialogAddCheckBox(content, GfxRect{430, 352, 100, 20}, dialogId, 73, 0);

    // Where printing starts.
    DialogAddBox(content, GfxRect{20, 400, 560, 64}, dialogId, 80);
    DialogAddLabel(content, GfxRect{30, 424, 60, 20}, dialogId, 81, 2);
    DialogAddIntField(content, GfxRect{96, 424, 44, 20}, kStartColumn, 1, EditStart, nullptr);
    DialogAddLabel(content, GfxRect{150, 424, 60, 20}, dialogId, 83, 2);
    DialogAddIntField(content, GfxRect{216, 424, 44, 20}, kStartRow, 1, EditStart, nullptr);
    DialogAddLabel(content, GfxRect{270, 424, 160, 20}, dialogId, 85, 2);
    DialogAddIntField(content, GfxRect{436, 424, 60, 20}, kStartLabel, 1, EditStart, nullptr);

    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void*) {
            // The controls must be read before the dialog ends.
            LabelFormatFromDialog(ContentOf(ok));
            DialogEnd(ViewGetWindow(ok), 1);
        },
        nullptr);
    DialogAddCancelButton(dialog, dialogId);
    // The fields are found by tag, so they are filled once all of them have been created.
    LabelFormatToDialog(content);
    return DialogRun(dialog) == 1 ? 1 : 0;
}

} // namespace

void LabelFormatToDialog(View* content) {
    const LabelFormat* f = Current();
    if (!f) return;
    SetNumber(content, kColumns, f->columns);
    SetNumber(content, kRows, f->rows);
    ShowTotal(content, f);
    // Values and tags are parallel arrays; both must keep the same order.
    const float lengths[8] = {f->labelWidth, f->labelHeight, f->horizontalGap, f->verticalGap,
                              f->topMargin,  f->bottomMargin, f->leftMargin,   f->rightMargin};
    const int64_t tags[8] = {kLabelWidth, kLabelHeight, kHorizontalGap, kVerticalGap, kTop, kBottom, kLeft, kRight};
    for (int k = 0; k < 8; ++k)
        DialogSetFloat(content, tags[k], lengths[k], 2);
    DialogSetPopupIndex(content, kSourcePopup, SourceIndex(f->source));
    DialogSetIntValue(content, kMarkedOnly, (f->source & kLabelSourceMarkedOnly) ? 1 : 0);
    DialogSetPopupIndex(content, kFontPopup, FontIndex(f->font));
    // Bit 1 of the face is bold and bit 2 italic; LabelFormatFromDialog puts the same two
    // together.
    DialogSetIntValue(content, kBold, (f->face & 1) ? 1 : 0);
    DialogSetIntValue(content, kItalic, (f->face & 2) ? 1 : 0);
    DialogSetPopupIndex(content, kSizePopup, SizeIndex(f->size));
    ShowStart(content, f);
}

// Stores every control into the current format, including the numbers that the edit handlers have
// written already.
void LabelFormatFromDialog(View* content) {
    LabelFormat* f = Current();
    if (!f) return;
    f->columns = int16_t(DialogGetInt(content, kColumns));
    f->rows = int16_t(DialogGetInt(content, kRows));
    f->labelWidth = DialogGetFloat(content, kLabelWidth);
    f->labelHeight = DialogGetFloat(content, kLabelHeight);
    f->horizontalGap = DialogGetFloat(content, kHorizontalGap);
    f->verticalGap = DialogGetFloat(content, kVerticalGap);
    f->topMargin = DialogGetFloat(content, kTop);
    f->bottomMargin = DialogGetFloat(content, kBottom);
    f->leftMargin = DialogGetFloat(content, kLeft);
    f->rightMargin = DialogGetFloat(content, kRight);
    int source = DialogGetPopupIndex(content, kSourcePopup);
    // The separator's -1 and an index outside the table both become code 0.
    int32_t code = source >= 0 && source < int(kSourceCodes.size()) ? std::max(kSourceCodes[source], 0) : 0;
    f->source = uint16_t(code | (DialogGetIntValue(content, kMarkedOnly) ? kLabelSourceMarkedOnly : 0));
    int font = DialogGetPopupIndex(content, kFontPopup);
    if (font >= 0 && font < int(kFonts.size())) f->font = kFonts[font].number;
    f->face = int16_t((DialogGetIntValue(content, kBold) ? 1 : 0) + (DialogGetIntValue(content, kItalic) ? 2 : 0));
    int size = DialogGetPopupIndex(content, kSizePopup);
    // Any index without an entry, such as -1, gives 10 points.
    f->size = size == 0 ? 9 : size == 2 ? 12 : size == 3 ? 14 : size == 4 ? 16 : 10;
    // The label number alone fixes the start, as EditStart keeps it in step with column and row. A
    // value below 1 becomes the first label.
    f->start = int16_t(std::max(DialogGetInt(content, kStartLabel), 1) - 1);
}

int32_t LabelPrintDialog(ListWindowRecord* r, int32_t dialogId) {
    return RunDialog(r, dialogId);
}

void LabelDialogInstall() {
    // The hook takes just the window record, so the dialog number is bound here.
    LabelPrintDialogHook = [](ListWindowRecord* r) { return LabelPrintDialog(r, kDialogId); };
}
