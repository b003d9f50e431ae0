/*
 * Each dialog is built from a record, run modally, and hands its results back in the OK handler
 * just before DialogEnd with 1. Handlers get a pointer to the record or to a small struct on the
 * stack, which works because DialogRun returns only when the dialog is over. While the user types,
 * filter handlers correct the field and beep. The OK handlers find the controls by the tags they
 * were added with, so a tag must be changed in both places.
 */
#include "ui/designation_dialogs.h"

#include <algorithm>
#include <string>

#include "core/project.h"
#include "core/status.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/dialog_toolkit.h"
#include "ui/menu_build.h"
#include "ui/popup_menus.h"

namespace {

constexpr uint32_t kCapitalsOnly = 0x400; // project display flag: designations in capitals only
// The largest value that the 16-bit RenumberRecord::first can hold.
constexpr uint16_t kFirstNumberLimit = 0xFFFF;
// Compared with bits 8 to 10 of a cross-reference code; any other class gets the SPSKindMenu
// kinds.
constexpr uint32_t kContactClass = 0x500;

// An OK handler is given only its button; this leads from there to the view in which the tagged
// controls are looked up.
View* Content(View* control) {
    return WinGetContentView(ViewGetWindow(control));
}

std::string FieldText(View* field) {
    ShortString text;
    FieldGetPString(field, text, 256);
    return ShortStringToStd(text);
}

// Writes a corrected text back into the field that is being typed into.
void Rewrite(View* field, const std::string& before, const std::string& after) {
    if (after == before) return;
    FieldSetPString(field, ShortStringFrom(after));
    DialogInvalidateControl(field);
}

// The cap of 9999 matches the four digits that CheckRangePage admits. It is applied while the
// count is still unsigned, before the conversion to int32_t.
int32_t LargestPage() {
    return int32_t(std::min<uint32_t>(pro.pages, 9999));
}

// ---- Name range

struct NameRangeState {
    NameRangeRecord* record;
};

// The name field keeps its prefix, '.', digits and every character from 'A' upwards (letters and the bytes of
// characters outside ASCII); with capitals only, small letters become capitals. Each dropped run beeps once.
void FilterName(View* field, int event, void* data) {
    if (event != 1) return;
    const auto* record = static_cast<NameRangeState*>(data)->record;
    char prefix = record->kind == 10 ? '=' : '+';
    std::string before = FieldText(field), kept;
    bool dropped = false;
    for (char ch : before) {
        uint8_t c = uint8_t(ch);
        // Converted before the test below, and in ASCII only: 'a' (97) becomes 'A' (65), while the
        // bytes of an accented letter stay as they are.
        if ((pro.bmk & kCapitalsOnly) && c >= 'a' && c <= 'z') c = uint8_t(c - 32);
        // c is unsigned so that bytes from 0x80 up count as above 'A'; as a signed char they would
        // be negative and be dropped. With kind 10, "=A 1-b" becomes "=A1b" with one beep for both
        // dropped characters.
        if (c == uint8_t(prefix) || c == '.' || (c >= '0' && c <= '9') || c >= 'A')
            kept.push_back(char(c));
        else
            dropped = true;
    }
    if (dropped) WinBeep();
    Rewrite(field, before, kept);
}

// Typing a page number chooses "From:" and keeps the number between 1 and the largest page number.
void CheckRangePage(View* field, int event, void*) {
    if (event != 1) return;
    // The OK handler reads the page fields only when row 1 of group 8 is selected; without this a
    // typed number would be ignored in favour of all pages.
    DialogSelectRadio(ViewGetWindow(field), 8, 1, 0);
    FieldCheckInt(field, 1, LargestPage(), 4);
    DialogInvalidateControl(field);
}

// ---- Renumbering

// The reserve sign is one character stored in one byte: a second character is cut with a beep, and so is a
// character outside ASCII, which the byte cannot hold.
void FilterReserve(View* field, int event, void*) {
    if (event != 1) return;
    std::string before = FieldText(field), kept = before;
    // Tested before the length: an accented letter takes two or more bytes, and cutting it to one
    // would leave a broken UTF-8 sequence in the field.
    if (!kept.empty() && uint8_t(kept[0]) >= 0x80) {
        kept.clear();
        WinBeep();
    } else if (kept.size() >= 2) {
        kept.resize(1);
        WinBeep();
    }
    Rewrite(field, before, kept);
}

void CheckFirstNumber(View* field, int event, void*) {
    if (event != 1) return;
    FieldCheckInt(field, 1, kFirstNumberLimit, 5);
    DialogInvalidateControl(field);
}

// ---- Connection numbers

// Digits and capitals only, at most 30 characters.
void FilterNumber(View* field, int event, void*) {
    if (event != 1) return;
    std::string before = FieldText(field), kept;
    bool dropped = false;
    for (char ch : before) {
        // Small letters are dropped here, not turned into capitals as in FilterName.
        if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'))
            kept.push_back(ch);
        else
            dropped = true;
    }
    if (dropped) WinBeep();
    // Only kept characters count towards the limit, and they are all ASCII, so the cut cannot
    // split a character.
    if (kept.size() >= 31) {
        WinBeep();
        kept.resize(30);
    }
    Rewrite(field, before, kept);
}

void CheckContactNumber(View* field, int event, void*) {
    if (event != 1) return;
    FieldCheckInt(field, 0, 99, 2);
    DialogInvalidateControl(field);
}

int SPSKindItem(int32_t kind) {
    // Kinds up to 15 count from 1 and higher ones from 16, both onto items 0 to 3: 2 gives 1, 18
    // gives 2, and 0 or 9 are clamped to 0 and 3.
    return std::clamp(kind <= 15 ? kind - 1 : kind - 16, 0, 3);
}

// The item of the menu that is checked; 0 when none is.
int CheckedItem(Menu* menu) {
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        if (MenuItemGetState(MenuGetItem(menu, i)) != 0) return i;
    return 0;
}

} // namespace

// Item 19 is the separator, so 19 gives 18 but 30 gives 20 and 31 gives 21. Unknown codes fall
// back to item 0.
int ContactKindItem(int32_t kind) {
    if (kind >= 1 && kind <= 19) return kind - 1;
    if (kind == 27 || kind == 28) return kind - 10;
    if (kind == 30 || kind == 31) return kind - 10;
    return 0;
}

// Undoes ContactKindItem for 1 to 19, 30 and 31. Codes 27 and 28 do not come back: 27 shows as
// item 17, which is stored as 18 on OK.
int32_t ContactKindCode(int item) {
    return item <= 18 ? item + 1 : item + 10;
}

Menu* RenumberPopupCreate(int32_t menuId, const RenumberRecord& record) {
    Menu* menu = MenuCreate("Renumber");
    if (!menu) return nullptr;
    MenuAddTaggedItem(menu, menuId, FourCC("All "), 0);
    MenuAddSeparator(menu);
    // A negative selection is taken as 0 here; unchanged, it would turn into a huge unsigned
    // index.
    MenuAddKenItemsByKind(menu, uint32_t(std::max(record.selection, 0)), 0x700, record.kind);
    if (CheckedItem(menu) == 0) MenuItemSetState(MenuGetItem(menu, 1), 1);
    return menu;
}

int DialogNameRange(NameRangeRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 380, 220}, dialogId, 0);
    if (!dialog) return 0;
    NameRangeState state{&record};
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 96, 20}, dialogId, 5, 1);
    DialogAddEditField(content, GfxRect{120, 40, 240, 20}, 6, record.name, FilterName, &state);
    ShortString sample;
    GetDialogText(sample, dialogId, 16, record.kind == 11 ? 11 : 10);
    DialogAddStyledText(content, GfxRect{120, 65, 240, 16}, 13, sample, 2, 0);
    DialogAddLabel(content, GfxRect{20, 90, 96, 20}, dialogId, 7, 1);
    // With a row height of 25 the second button lands at y 115, in line with the page fields. The
    // group takes texts 8 and 9, so the next tag is 10.
    DialogAddRadioColumn(content, GfxRect{120, 90, 60, 24}, dialogId, 8, 2, 25, 0);
    DialogAddIntField(content, GfxRect{184, 115, 60, 20}, 10, record.firstPage, CheckRangePage, nullptr);
    DialogAddLabel(content, GfxRect{244, 115, 36, 20}, dialogId, 11, 1);
    DialogAddIntField(content, GfxRect{284, 115, 60, 20}, 12, record.lastPage, CheckRangePage, nullptr);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<NameRangeRecord*>(data);
            View* view = Content(ok);
            int32_t first = 1, last = LargestPage();
            if (DialogGetRadioColumn(view, 8) == 1) {
                first = DialogGetInt(view, 10);
                last = DialogGetInt(view, 12);
                // A reversed range keeps the dialog open with nothing stored: 7 to 3 becomes 7 to
                // 7, with the focus on the last page, and waits for another OK.
                if (last < first) {
                    WinBeep();
                    DialogSetText(view, 12, ShortStringFrom(std::to_string(first)));
                    DialogFocusControl(view, 12);
                    return;
                }
            }
            // The size includes the length byte, so the name gets at most maximumLength - 1 bytes.
            DialogGetText(view, 6, r.name, int(r.maximumLength));
            r.firstPage = first;
            r.lastPage = last;
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    return DialogRun(dialog);
}

int DialogRenumber(RenumberRecord& record, int32_t dialogId) {
    // The record is put in order before the window is made, so these two corrections remain even
    // after Cancel. A reserve of 0x0105 becomes 0x012A: the sign turns into '*' and the numbering
    // byte is kept.
    if (record.first < 1) record.first = 1;
    if ((record.reserve & 0xFF) < 32) record.reserve = uint16_t((record.reserve & 0xFF00) | '*');
    Win* dialog = DialogCreate(GfxRect{0, 0, 400, 340}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddLabel(content, GfxRect{20, 40, 136, 20}, dialogId, 5, 1);
    Menu* menu = RenumberPopupCreate(641, record);
    // Read before DialogAddPopup, which gives up this reference to the menu. Menu items count from
    // 1 and pop-up indexes from 0, hence the - 1 below.
    int checked = CheckedItem(menu);
    DialogAddPopup(content, GfxRect{160, 40, 160, 20}, 6, menu);
    DialogSetPopupIndex(content, 6, std::max(checked, 1) - 1);
    DialogAddLabel(content, GfxRect{20, 80, 136, 20}, dialogId, 7, 1);
    DialogAddIntField(content, GfxRect{160, 80, 80, 20}, 8, record.first, CheckFirstNumber, nullptr);
    DialogAddLabel(content, GfxRect{20, 120, 136, 20}, dialogId, 9, 1);
    char sign = char(record.reserve & 0xFF);
    // A stored byte from 0x80 up is not valid UTF-8 by itself, so the field shows '*' instead.
    DialogAddEditField(content, GfxRect{160, 120, 40, 20}, 10,
                       ShortStringFrom(uint8_t(sign) < 0x80 ? std::string(1, sign) : std::string("*")), FilterReserve,
                       nullptr);
    DialogAddLabel(content, GfxRect{20, 160, 136, 20}, dialogId, 11, 1);
    DialogAddRadioColumn(content, GfxRect{160, 160, 200, 20}, dialogId, 12, 2, 25, (record.reserve >> 8) == 1 ? 1 : 0);
    DialogAddStyledLabel(content, GfxRect{40, 230, 320, 48}, dialogId, 15, 3, 2);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<RenumberRecord*>(data);
            View* view = Content(ok);
            if (MenuItem* item = DialogGetPopupItem(view, 6)) r.selection = int32_t(MenuItemGetTag(item));
            // CheckFirstNumber lets an emptied field stand, so the limits are applied again here,
            // before the value is narrowed to 16 bits.
            r.first = uint16_t(std::clamp<int32_t>(DialogGetInt(view, 8), 1, kFirstNumberLimit));
            ShortString sign;
            DialogGetText(view, 10, sign, 256);
            uint8_t reserve = sign.length > 0 ? uint8_t(sign.text[0]) : 0;
            if (reserve < 32 || reserve >= 0x80) reserve = '*';
            // The sign goes in the low byte and the radio index in the high byte: '*' with the
            // second button gives 42 + 256 = 298.
            r.reserve = uint16_t(reserve + DialogGetRadioColumn(view, 12) * 256);
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 8);
    return DialogRun(dialog);
}

int DialogRunConnectionText(NameDialogRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 360, 190}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddStyledLabel(content, GfxRect{20, 26, 320, 45}, dialogId, 15, 2, 2);
    DialogAddLabel(content, GfxRect{20, 90, 176, 20}, dialogId, 5, 1);
    // Only dialog 8620 restricts the characters; with an empty handler the control's events are
    // ignored and the text is free.
    DialogAddEditField(content, GfxRect{200, 90, 100, 20}, 6, record.name,
                       dialogId == 8620 ? ControlHandler(FilterNumber) : ControlHandler(), nullptr);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<NameDialogRecord*>(data);
            ShortString text;
            // Read into a local first, so that a refused empty text leaves the record's name
            // alone.
            DialogGetText(Content(ok), 6, text, int(r.maximumLength));
            if (text.length == 0) {
                WinBeep();
                return;
            }
            r.name = text;
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    return DialogRun(dialog);
}

int DialogRunCrossRef(CrossRefRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 400, 280}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    bool contact = (record.code & 0x700) == kContactClass;
    int32_t kind = record.code & 31;
    DialogAddStyledLabel(content, GfxRect{20, 26, 360, 45}, dialogId, 15, 2, 2);
    DialogAddLabel(content, GfxRect{20, 90, 156, 20}, dialogId, 5, 1);
    DialogAddPopup(content, GfxRect{180, 90, 200, 20}, 6, contact ? KonKindMenu(117) : SPSKindMenu(118));
    DialogSetPopupIndex(content, 6, contact ? ContactKindItem(kind) : SPSKindItem(kind));
    DialogAddLabel(content, GfxRect{20, 130, 156, 20}, dialogId, 7, 1);
    const GfxRect fields[4] = {{180, 130, 60, 20}, {280, 130, 60, 20}, {180, 170, 60, 20}, {280, 170, 60, 20}};
    for (int k = 0; k < 4; ++k)
        DialogAddEditField(content, fields[k], 8 + k, PStringFromField(record.numbers[k], 16), FilterNumber, nullptr);
    // The OK handler needs to know which menu was shown, and that follows from the class bits of
    // the code it overwrites.
    struct State {
        CrossRefRecord* record;
        bool contact;
    } state{&record, contact};
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& s = *static_cast<State*>(data);
            View* view = Content(ok);
            int index = DialogGetPopupIndex(view, 6);
            // The class bits are not kept: contact item 20 stores 30, and item 2 of the other menu
            // stores 18.
            s.record->code = uint16_t(s.contact ? ContactKindCode(index) : index + 16);
            for (int k = 0; k < 4; ++k) {
                ShortString number;
                // A size of 16 means at most 15 bytes of text, which with the length byte fill one
                // slot of numbers.
                DialogGetText(view, 8 + k, number, 16);
                PStringCopyToField(s.record->numbers[k], 16, number);
            }
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &state);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 8);
    return DialogRun(dialog);
}

int DialogRunContactRef(ContactRefRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 400, 240}, dialogId, 0);
    if (!dialog) return 0;
    View* content = WinGetContentView(dialog);
    DialogAddStyledLabel(content, GfxRect{20, 26, 360, 45}, dialogId, 15, 2, 2);
    DialogAddLabel(content, GfxRect{20, 90, 156, 20}, dialogId, 5, 1);
    DialogAddPopup(content, GfxRect{180, 90, 200, 20}, 6, KonKindMenu(117));
    DialogSetPopupIndex(content, 6, ContactKindItem(record.code & 31));
    DialogAddLabel(content, GfxRect{20, 130, 156, 20}, dialogId, 7, 1);
    DialogAddIntField(content, GfxRect{180, 130, 60, 20}, 8, record.code >> 8, CheckContactNumber, nullptr);
    DialogAddPopup(content, GfxRect{260, 130, 120, 20}, 9, KonNumberingMenu());
    // Three bits can hold 0 to 7 but the index stops at 2, so a higher stored value shows as 2 and
    // is written back as 2 on OK.
    DialogSetPopupIndex(content, 9, std::min((record.code >> 5) & 7, 2));
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<ContactRefRecord*>(data);
            View* view = Content(ok);
            int32_t number = std::clamp<int32_t>(DialogGetInt(view, 8), 0, 99);
            // Packs the three parts again: kind 3, number 5 and numbering 1 give 3 + 1280 + 32 =
            // 1315, which is 0x0523. The clamp to 99 keeps the sum within 16 bits.
            r.code = uint16_t(ContactKindCode(DialogGetPopupIndex(view, 6)) + number * 256 +
                              DialogGetPopupIndex(view, 9) * 32);
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 8);
    return DialogRun(dialog);
}
