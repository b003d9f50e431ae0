/*
 * Builds the program's pop-up menus and sets the marks in them. Builders append entries in a fixed
 * order, and larger pop-ups hang smaller menus in as submenus, each with its own tag. The check
 * helpers then find a submenu by its position in the parent and turn a value into an item number,
 * by arithmetic or by comparing tags. Separators count as positions, so inserting, removing or
 * moving an entry in a builder also shifts what the matching helper marks. The font preference,
 * the edition and SearchOptions are shared state that decides which entries appear or are marked.
 */
#include "ui/popup_menus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/designation_columns.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/font_numbers.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/names.h"
#include "core/overlay_menu_items.h"
#include "core/preferences_record.h"
#include "core/status.h"
#include "core/window_kinds.h"
#include "core/window_record.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "render/list_table.h"
#include "ui/menu_build.h"
#include "ui/menu_item_images.h"
#include "ui/swatch_grid.h"
#include "ui/text_field.h"

namespace {

// Bit of prf.PrfAppOption that makes TextFontMenu list the installed families instead of the short
// list.
constexpr uint32_t kAllFonts = 0x8000;

Menu* NewPopup(const char* name) {
    return MenuCreate(name);
}

void P(Menu* menu, int32_t id, uint32_t code) {
    PopupAddItem(menu, id, code);
}

// Both ends are included. Many builders start at code 1 and let a separator stand where a code is
// left out, so that code and position stay equal.
void PRange(Menu* menu, int32_t id, uint32_t first, uint32_t last) {
    for (uint32_t code = first; code <= last; ++code)
        PopupAddItem(menu, id, code);
}

// The title is shown as given, without a text lookup, and the item gets an empty handler. A tag
// matters just where a check helper searches by it, as for line widths, fonts and text sizes.
void Literal(Menu* menu, const char* title, int64_t tag = 0) {
    MenuAddCallbackItem(menu, title, tag, {});
}

void Images(Menu* menu, int32_t width, int32_t height, int32_t menuId, int32_t first, int32_t last) {
    for (int32_t value = first; value <= last; ++value)
        MenuAddImageItem(menu, MenuItemImageCreate(width, height, menuId, value));
}

// Passes a null menu on as a null submenu, so the check helpers need a single test for both cases.
Menu* SubmenuAt(Menu* menu, int item) {
    return menu ? MenuGetItemSubmenu(menu, item) : nullptr;
}

// Positions start at 1. Anything outside the menu is ignored, so a helper may pass 0 for "not
// found" or the number of an item that this menu was built without.
void SetState(Menu* menu, int item, int state) {
    if (menu && item >= 1 && item <= MenuCountItems(menu)) MenuSetItemState(menu, item, state);
}

// The item among the first `limit` whose tag equals the value; 0 when none does.
int ItemWithTag(Menu* menu, int limit, int64_t tag) {
    // Separators are passed over before their tag is read, so a search for tag 0 cannot end on
    // one. With equal tags the first item wins.
    for (int i = 1; i <= limit; ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        if (item && !MenuItemIsSeparator(item) && MenuItemGetTag(item) == tag) return i;
    }
    return 0;
}

struct FontEntry {
    const char* name;
    int32_t number;
};
// The order here is the order of the short menu, and FontItemForNumber returns index + 1 as the
// item. That function loops over exactly six entries, so a change in length must be made there
// too.
constexpr FontEntry kShortFonts[] = {{"Arial", -18400}, {"Arial Narrow", -25408}, {"Courier", 22},
                                     {"Helvetica", 21}, {"Helvetica Neue", 4684}, {"Times", 20}};

} // namespace

// ---- Kinds, numbering, formats

void KonKindFill(Menu* menu, int32_t id) {
    // Codes and positions part here: 1 to 19 stand at their own positions, the separator is item
    // 20, and codes 30 and 31 are items 21 and 22.
    if (!menu) return;
    PRange(menu, id, 1, 19);
    MenuAddSeparator(menu);
    P(menu, id, 30);
    P(menu, id, 31);
}

Menu* KonKindMenu(int32_t id) {
    Menu* menu = NewPopup("KonKind");
    KonKindFill(menu, id);
    return menu;
}

Menu* SPSKindMenu(int32_t id) {
    Menu* menu = NewPopup("SPSKind");
    // Shows four entries of the group from position 1, so a chosen position needs 15 added to give
    // the code: item 1 is code 16, item 4 is code 19.
    if (menu) PRange(menu, id, 16, 19);
    return menu;
}

Menu* KonNumberingMenu() {
    Menu* menu = NewPopup("KonNumbering");
    if (!menu) return nullptr;
    Literal(menu, "#1, #2, #4");
    Literal(menu, "# +1 (1,2,3\xE2\x80\xA6)");
    Literal(menu, "# +2 (1,3,5\xE2\x80\xA6)");
    return menu;
}

// The filter pop-ups of the list windows' layout dialogs, one per list kind.
static void ListFilterFill1(Menu* menu, int32_t id) {
    P(menu, id, FourCC("All "));
    P(menu, id, FourCC("lInp"));
    P(menu, id, FourCC("lOut"));
    MenuAddSeparator(menu);
}

static void ListFilterFill2(Menu* menu, int32_t id) {
    P(menu, id, FourCC("All "));
    MenuAddSeparator(menu);
    P(menu, id, FourCC("lMrk"));
    P(menu, id, FourCC("lMan"));
}

static void ListFilterFill3(Menu* menu, int32_t id) {
    P(menu, id, FourCC("All "));
    MenuAddSeparator(menu);
}

static void ListFilterFill4(Menu* menu, int32_t id) {
    ListFilterFill3(menu, id);
}

static void ListFilterFill5(Menu* menu, int32_t id) {
    P(menu, id, FourCC("All "));
    P(menu, id, FourCC("lMrk"));
}

// Takes its entries from OrtPopupBuild and leaves the id unused; the parameter is there so that
// the function fits the table in ListFilterFill.
static void ListFilterFill6(Menu* menu, int32_t id) {
    OrtPopupBuild(menu, 1);
}

void ListFilterFill(Menu* menu, int32_t id, int variant) {
    if (!menu) return;
    // Variant 1 is entry 0 of the table. A variant outside 1 to 6 leaves the menu as it was.
    static void (*const fills[6])(Menu*, int32_t) = {ListFilterFill1, ListFilterFill2, ListFilterFill3,
                                                     ListFilterFill4, ListFilterFill5, ListFilterFill6};
    if (variant >= 1 && variant <= 6) fills[variant - 1](menu, id);
}

Menu* PageFormatMenu(int32_t id) {
    Menu* menu = NewPopup("PageFormat");
    if (menu) PRange(menu, id, 1, 5);
    return menu;
}

Menu* TextFormatMenu(int32_t current) {
    Menu* menu = NewPopup("TextFormat");
    if (!menu) return nullptr;
    static constexpr const char* kEncodings[] = {"Mac OS Roman", "Windows Latin 1", "Unicode UTF-8",
                                                 "Unicode UTF-8 BOM"};
    for (const char* kind : {"txt", "csv"}) {
        // The separator takes position 5, so the txt formats are items 1 to 4 and the csv formats
        // 6 to 9. As the mark goes to current + 1, the values for csv run from 5 to 8: 5 marks
        // "csv (Mac OS Roman)".
        if (std::string(kind) == "csv") MenuAddSeparator(menu);
        for (const char* encoding : kEncodings)
            Literal(menu, (std::string(kind) + " (" + encoding + ")").c_str());
    }
    SetState(menu, current + 1, 1);
    return menu;
}

Menu* PopupTextCoding(void (*handler)(), uint32_t encoding) {
    return TextCodingMenu(handler, encoding);
}

Menu* TextCodingMenu(void (*handler)(), uint32_t encoding) {
    Menu* menu = NewPopup("TextCoding");
    if (!menu) return nullptr;
    // A null function pointer is turned into an empty MenuHandler, so the items can also be built
    // without an action.
    for (const char* title : {"Mac OS Roman", "Windows Latin 1", "Unicode UTF-8"})
        MenuAddCallbackItem(menu, title, 0, handler ? MenuHandler(handler) : MenuHandler{});
    SetState(menu, encoding == 0 ? 1 : encoding == 1280 ? 2 : 3, 1);
    return menu;
}

void GridWidthFill(Menu* menu, int32_t id) {
    if (menu) PRange(menu, id, 1, 8);
}

void UnitFill(Menu* menu, int32_t id) {
    if (menu) PRange(menu, id, 1, 5);
}

void ScaleFill(Menu* menu, int32_t id) {
    if (!menu) return;
    PRange(menu, id, 1, 10);
    // Fills position 11, which keeps code 12 on item 12.
    MenuAddSeparator(menu);
    P(menu, id, 12);
}

void ZoomMenuFill(Menu* menu, int32_t id) {
    if (!menu) return;
    // The fit entry is item 1, which moves the steps to items 2 to 10; "100%" is item 5. Codes 10
    // and 11 below therefore stand at positions 11 and 12.
    MenuAddItem(menu, id, FourCC("ZFit"), '0', {});
    struct Step {
        const char* title;
        char key;
    };
    static constexpr Step kSteps[] = {{"  25%", 0},  {"  50%", '5'}, {"  75%", '7'}, {"100%", '1'}, {"200%", '2'},
                                      {"300%", '3'}, {"400%", '4'},  {"600%", '6'},  {"800%", '8'}};
    for (const Step& step : kSteps) {
        MenuItem* item = MenuAddCallbackItem(menu, step.title, 0, {});
        // The shortcut is set after the item exists, through the index the item reports. The 25%
        // step has key 0 and gets no shortcut.
        if (item && step.key) MenuSetItemKey(menu, MenuItemGetIndex(item), MenuKey(uint8_t(step.key)));
    }
    MenuAddItem(menu, id, 10, 0x0018002B, {});
    MenuAddItem(menu, id, 11, 0x0018002D, {});
}

// ---- Fill, line and text attributes

Menu* PatternMenu(int32_t id) {
    Menu* menu = NewPopup("Pattern");
    if (!menu) return nullptr;
    MenuItemView view = PatternSwatchView(id);
    MenuAddViewItem(menu, &view);
    return menu;
}

// The swatches and the shades are two view items around a separator. The id goes to both, and
// callers also use it as the submenu's tag, which tells a fill colour (52) from a line colour (36)
// or a text colour (68).
Menu* ColorMenu(int32_t id) {
    Menu* menu = NewPopup("Color");
    if (!menu) return nullptr;
    MenuItemView colors = ColorSwatchView(id);
    MenuAddViewItem(menu, &colors);
    MenuAddSeparator(menu);
    MenuItemView shades = ShadeSwatchView(id);
    MenuAddViewItem(menu, &shades);
    return menu;
}

Menu* GradientMenu(int32_t kind) {
    Menu* menu = NewPopup("Gradient");
    if (!menu) return nullptr;
    MenuItemView view = GradientSwatchView(kind);
    MenuAddViewItem(menu, &view);
    return menu;
}

void StyleItemsFill(Menu* menu, const std::vector<ShortString>& styleNames) {
    if (!menu) return;
    for (const ShortString& name : styleNames)
        MenuAddTextItem(menu, name, 0, {});
}

Menu* FillHatchMenu(int32_t) {
    Menu* menu = NewPopup("FillHatch");
    if (!menu) return nullptr;
    // Up to the separator a picture's value equals its position. The separator takes position
    // HatchKindCount, so the two pictures after it have values one lower than their positions.
    Images(menu, 32, 17, 50, 1, HatchKindCount - 1);
    MenuAddSeparator(menu);
    Images(menu, 32, 17, 50, HatchKindCount, HatchKindCount + 1);
    return menu;
}

Menu* FillGradientMenu(int32_t id) {
    Menu* menu = NewPopup("FillGradient");
    if (!menu) return nullptr;
    // The last number before the submenu is its tag. Two gradient menus and two colour menus hang
    // here, and their differing tags (58, 59, 54, 55) keep a choice in one apart from the same
    // position in the other.
    MenuAddSubmenuItem(menu, id, 1, 58, GradientMenu(58));
    MenuAddSubmenuItem(menu, id, 2, 59, GradientMenu(59));
    MenuAddSeparator(menu);
    MenuAddSubmenuItem(menu, id, 4, 54, ColorMenu(54));
    MenuAddSubmenuItem(menu, id, 5, 55, ColorMenu(55));
    P(menu, id, 6);
    return menu;
}

void FillPopupFill(Menu* menu, int32_t id, const std::vector<ShortString>& fillStyles) {
    if (!menu) return;
    P(menu, id, 1);
    MenuAddSubmenuItem(menu, id, 2, 49, PatternMenu(49));
    MenuAddSubmenuItem(menu, id, 3, 50, FillHatchMenu(50));
    MenuAddSubmenuItem(menu, id, 4, 52, ColorMenu(52));
    MenuAddSubmenuItem(menu, id, 5, 53, FillGradientMenu(53));
    // Separators at 6 and 9 keep codes 7 and 8 on their positions and put the first named style on
    // item 10. Without styles the menu ends with the separator.
    MenuAddSeparator(menu);
    P(menu, id, 7);
    P(menu, id, 8);
    MenuAddSeparator(menu);
    StyleItemsFill(menu, fillStyles);
}

Menu* LineDashMenu(const GraphicWindowRecord* window, int32_t) {
    Menu* menu = NewPopup("LineDash");
    if (!menu) return nullptr;
    Images(menu, 160, 18, 33, 1, 13);
    // The separator becomes item 14 and the extra pictures 15 to 31 keep their value as position.
    // LineDashMenuCheck counts on this layout. A null window gets the 13 basic pictures.
    if (window && WindowRecordKind(&window->head) == kWindowSchematic) {
        MenuAddSeparator(menu);
        Images(menu, 160, 18, 33, 15, 31);
    }
    return menu;
}

Menu* LineSizeMenu(int32_t id) {
    Menu* menu = NewPopup("LineSize");
    if (!menu) return nullptr;
    MenuAddTaggedItem(menu, id, 0, 0);
    MenuAddTaggedItem(menu, id, 4096, 4096);
    struct Width {
        const char* title;
        int64_t tag;
    };
    // Tags are points times 65536, so 0.5pt is 0x8000 and 1pt is 0x10000. LineSizeMenuCheck scales
    // a width the same way and needs exact equality, so a new width must be given in this scale.
    static constexpr Width kWidths[] = {{"0.5pt", 0x8000},        {"0.18mm", 0xC000},       {"0.25mm (1pt)", 0x10000},
                                        {"0.35mm", 0x18000},      {"0.5mm (2pt)", 0x20000}, {"0.7mm", 0x30000},
                                        {"1.0mm (4pt)", 0x40000}, {"1.4mm", 0x60000},       {"2.0mm (8pt)", 0x80000}};
    for (const Width& w : kWidths)
        Literal(menu, w.title, w.tag);
    MenuAddSeparator(menu);
    // Must stay last, directly behind a separator: LineSizeMenuCheck leaves these two positions
    // out of its search and marks the last item for a width that is not listed.
    MenuAddTaggedItem(menu, id, 0xFFFFF, 0xFFFFF);
    return menu;
}

Menu* LineCapsMenu(int32_t) {
    Menu* menu = NewPopup("LineCaps");
    if (menu) Images(menu, 32, 21, 35, 1, 3);
    return menu;
}

// The layout ArrowMenuCheck relies on: shapes at items 1 to 9, a separator, lengths at 11 to 15, a
// separator, widths at 17 to 22. The literal digits stand between looked-up entries without
// changing that count.
void ArrowFill(Menu* menu, int32_t id) {
    if (!menu) return;
    P(menu, id, 1);
    Images(menu, 58, 20, id, 2, 9);
    MenuAddSeparator(menu);
    P(menu, id, 11);
    for (const char* n : {"2", "3", "4"})
        Literal(menu, n);
    P(menu, id, 15);
    MenuAddSeparator(menu);
    P(menu, id, 17);
    for (const char* n : {"3", "4", "5", "6"})
        Literal(menu, n);
    P(menu, id, 22);
}

Menu* ArrowBegMenu(int32_t id) {
    Menu* menu = NewPopup("ArrowBeg");
    ArrowFill(menu, id);
    return menu;
}

Menu* ArrowEndMenu(int32_t id) {
    Menu* menu = NewPopup("ArrowEnd");
    ArrowFill(menu, id);
    return menu;
}

// Submenu positions 1 to 4 are fixed in the line check helpers, while ArrowMenuCheck is told its
// position: 5 for the beginning, 6 for the end. The separators at 7 and 10 put the first named
// style on item 11.
void LinePopupFill(Menu* menu, int32_t id, const GraphicWindowRecord* window,
                   const std::vector<ShortString>& lineStyles) {
    if (!menu) return;
    MenuAddSubmenuItem(menu, id, 1, 33, LineDashMenu(window, 33));
    MenuAddSubmenuItem(menu, id, 2, 34, LineSizeMenu(34));
    MenuAddSubmenuItem(menu, id, 3, 36, ColorMenu(36));
    MenuAddSubmenuItem(menu, id, 4, 35, LineCapsMenu(35));
    MenuAddSubmenuItem(menu, id, 5, 37, ArrowBegMenu(37));
    MenuAddSubmenuItem(menu, id, 6, 38, ArrowEndMenu(38));
    MenuAddSeparator(menu);
    P(menu, id, 8);
    P(menu, id, 9);
    MenuAddSeparator(menu);
    StyleItemsFill(menu, lineStyles);
}

void AllFontsFill(Menu* menu) {
    if (!menu) return;
    for (const std::string& family : TextCopyFontFamilies()) {
        // Skips names too long for a ShortString and names starting below 'A', such as those with
        // a leading digit or period. The unsigned cast lets names that start with a non-ASCII byte
        // through.
        if (family.empty() || family.size() > 255 || uint8_t(family[0]) < 'A') continue;
        std::string key;
        // The number is looked up under the name without blanks and control characters, "Helvetica
        // Neue" as "HelveticaNeue", while the menu shows the full name. Bytes above 127 stay,
        // thanks to the unsigned comparison.
        for (char c : family)
            if (uint8_t(c) >= 33) key.push_back(c);
        int32_t number = FontNumberForMenu(FontGetNumber(FontsRefData, ShortStringFrom(key)));
        // A family whose number comes out as 0 gets no item. The others carry the number as tag,
        // which TextFontMenuCheck looks for.
        if (number != 0) MenuAddCallbackItem(menu, family, number, {});
    }
}

Menu* TextFontShortMenu() {
    Menu* menu = NewPopup("TextFont");
    if (!menu) return nullptr;
    for (const FontEntry& font : kShortFonts)
        Literal(menu, font.name, font.number);
    return menu;
}

Menu* TextFontMenu() {
    // The preference is read at each build, so a changed setting shows in the next menu made. Both
    // lists tag their items with font numbers, so one check helper serves both.
    if ((prf.PrfAppOption & kAllFonts) == 0) return TextFontShortMenu();
    Menu* menu = NewPopup("TextFont");
    AllFontsFill(menu);
    return menu;
}

Menu* TextFaceMenu(int32_t id) {
    Menu* menu = NewPopup("TextFace");
    if (!menu) return nullptr;
    MenuAddTaggedItem(menu, id, 1, 0);
    // Style bits for items 2 to 6, in the order of kBits in TextFaceMenuCheck. The two tables must
    // change together, or a mark lands on the wrong style.
    static constexpr uint32_t kStyles[] = {1, 2, 4, 32, 64};
    for (uint32_t i = 0; i < 5; ++i)
        PopupAddStyledItem(menu, id, i + 2, kStyles[i]);
    return menu;
}

Menu* TextSizeMenu(int32_t id) {
    Menu* menu = NewPopup("TextSize");
    if (!menu) return nullptr;
    struct Size {
        const char* title;
        int64_t tag;
    };
    // Tags are tenths of a point: 9 points is 90, 72 points is 720. TextSizeMenuCheck compares in
    // the same scale.
    static constexpr Size kSizes[] = {{"9  (1.8mm)", 90},  {"11", 110}, {"12 (2.5mm)", 120}, {"15", 150},
                                      {"18 (3.5mm)", 180}, {"20", 200}, {"24 (5mm)", 240},   {"30", 300},
                                      {"36 (7mm)", 360},   {"40", 400}, {"48 (10mm)", 480},  {"60", 600},
                                      {"72 (14mm)", 720}};
    for (const Size& s : kSizes)
        Literal(menu, s.title, s.tag);
    // The 13 sizes put the separator at 14 and the closing item at 15. TextSizeMenuCheck names 15
    // outright, so adding a size means changing that number too.
    MenuAddSeparator(menu);
    MenuAddTaggedItem(menu, id, 15, 0);
    return menu;
}

Menu* TextJustMenu(int32_t id) {
    Menu* menu = NewPopup("TextJust");
    if (menu) PRange(menu, id, 1, 3);
    return menu;
}

Menu* TextLineMenu(int32_t id) {
    Menu* menu = NewPopup("TextLine");
    if (!menu) return nullptr;
    PRange(menu, id, 1, 3);
    // Keeps code 5 on item 5, which TextLineMenuCheck marks for a spacing other than the first
    // three.
    MenuAddSeparator(menu);
    P(menu, id, 5);
    return menu;
}

void TextPopupFill(Menu* menu, int32_t id, const std::vector<ShortString>& textStyles) {
    if (!menu) return;
    // The check helpers reach these submenus by position: font 1, face 2, size 3, justification 5,
    // line spacing 6. The first named style follows the separators at 7 and 10 and is item 11.
    MenuAddSubmenuItem(menu, id, 1, 65, TextFontMenu());
    MenuAddSubmenuItem(menu, id, 2, 66, TextFaceMenu(66));
    MenuAddSubmenuItem(menu, id, 3, 67, TextSizeMenu(67));
    MenuAddSubmenuItem(menu, id, 4, 68, ColorMenu(68));
    MenuAddSubmenuItem(menu, id, 5, 69, TextJustMenu(69));
    MenuAddSubmenuItem(menu, id, 6, 70, TextLineMenu(70));
    MenuAddSeparator(menu);
    P(menu, id, 8);
    P(menu, id, 9);
    MenuAddSeparator(menu);
    StyleItemsFill(menu, textStyles);
}

// ---- Tools, fields, layers, search

void ToolVariantsFill(Menu* menu, int32_t toolId, int32_t count) {
    if (!menu) return;
    MenuSetShowsCheckColumn(menu, false);
    // Variant 0 is item 1, so a variant is its position minus 1. A count of 0 adds no pictures.
    Images(menu, 32, 23, toolId, 0, count - 1);
}

void DigitsFill(Menu* menu) {
    if (!menu) return;
    for (char digit = '1'; digit <= '9'; ++digit)
        Literal(menu, std::string(1, digit).c_str());
}

void RadiusFill(Menu* menu, int32_t id) {
    if (!menu) return;
    P(menu, id, 1);
    // With the looked-up first item, these titles land on positions 2 to 6, so the position equals
    // the millimetres in the title.
    for (const char* title : {"2mm (8pt)", "3mm (12pt)", "4mm (16pt)", "5mm (20pt)", "6mm (24pt)"})
        Literal(menu, title);
}

Menu* ArtFieldMenu(int32_t id) {
    Menu* menu = NewPopup("ArtField");
    if (!menu) return nullptr;
    // The codes follow display order, not their numeric order, so a position cannot be turned into
    // a code by adding a constant: item 5 is 140 and item 6 is 139.
    for (uint32_t code : {128u, 136u, 137u, 138u, 140u, 139u, 130u, 134u, 131u, 132u, 135u})
        P(menu, id, code);
    return menu;
}

Menu* PopupSymRail(int32_t id) {
    Menu* menu = NewPopup("SymRail");
    if (menu) PRange(menu, id, 1, 2);
    return menu;
}

Menu* PopupSymCond(int32_t id) {
    Menu* menu = NewPopup("SymCond");
    if (menu) PRange(menu, id, 1, 5);
    return menu;
}

void SymbolInsertMenuBuild(Menu* menu, int32_t id) {
    if (!menu) return;
    P(menu, id, 1);
    MenuAddSeparator(menu);
    PRange(menu, id, 3, 8);
    // The submenu takes code 9 between two ranges, which leaves the menu with 14 positions;
    // InsertPopupFill continues from there.
    MenuAddSubmenuItem(menu, id, 9, 105, ArtFieldMenu(105));
    PRange(menu, id, 10, 14);
}

void InsertPopupFill(Menu* menu, int32_t id) {
    if (!menu) return;
    SymbolInsertMenuBuild(menu, id);
    // The smallest edition makes no cabinets: its symbols take no mounting rails and no wire ducts.
    if (EditionCurrent() == Edition::Fennik) return;
    // Becomes item 15 after the 14 common ones, so the submenus stand at 16 and 17, equal to their
    // codes.
    MenuAddSeparator(menu);
    MenuAddSubmenuItem(menu, id, 16, 106, PopupSymRail(106));
    MenuAddSubmenuItem(menu, id, 17, 107, PopupSymCond(107));
}

void PageFieldPopupFill(Menu* menu, int32_t id) {
    if (!menu) return;
    P(menu, id, FourCC("pAll"));
    MenuAddSeparator(menu);
    for (char digit = '0'; digit <= '8'; ++digit)
        P(menu, id, FourCC('p', 'F', 'l', digit));
    MenuAddSeparator(menu);
    for (uint32_t code : {240u, 241u, 255u, 242u, 252u, 253u, 250u, 251u, 244u, 245u, 246u, 247u})
        P(menu, id, code);
    MenuAddSeparator(menu);
    // A page document has no page map to count or link pages in, and no project logo.
    bool pageDocument = EditionCurrent() == Edition::Dornel;
    // Leaving out these five entries moves all that follows up by five: "Note" is item 34 in the
    // other editions and 29 here. Code that reads a choice by position has to allow for the
    // edition.
    if (!pageDocument)
        for (const char* code : {"pCnt", "pPre", "pNxt", "pFst", "pLst"})
            P(menu, id, FourCC(code[0], code[1], code[2], code[3]));
    for (const char* code : {"pPfa", "pFil"})
        P(menu, id, FourCC(code[0], code[1], code[2], code[3]));
    MenuAddSeparator(menu);
    for (const char* code : {"Note", "NotL", "NotR", "NotT", "NotB"})
        P(menu, id, FourCC(code[0], code[1], code[2], code[3]));
    // Returns ahead of the separator as well, so the menu does not end with an empty group.
    if (pageDocument) return;
    MenuAddSeparator(menu);
    P(menu, id, FourCC("pLgo"));
}

void ShowPopupFill(Menu* menu, int32_t id) {
    if (!menu) return;
    P(menu, id, 1);
    MenuAddSeparator(menu);
    PRange(menu, id, 3, 16);
    // The separators at 2 and 17 keep codes equal to positions, which ShowMenuUpdate uses to map
    // flag bits to items.
    MenuAddSeparator(menu);
    P(menu, id, 18);
    P(menu, id, 19);
}

namespace {
// "Search in all pages" is the fullest edition's: the smaller editions show one page per document.
bool AllPagesItem(bool asked) {
    return asked && EditionCurrent() == Edition::Zarvo;
}
} // namespace

Menu* SearchMenu(int32_t id, bool allPagesAllowed) {
    // Both the request and the edition must allow the third item. SearchMenuUpdate applies the
    // same test, so both should get the same argument.
    allPagesAllowed = AllPagesItem(allPagesAllowed);
    Menu* menu = NewPopup("Search");
    if (!menu) return nullptr;
    P(menu, id, 1);
    P(menu, id, 2);
    if (allPagesAllowed) P(menu, id, 3);
    return menu;
}

// ---- Check helpers

void LineDashMenuCheck(Menu* menu, int32_t dash, int state) {
    Menu* sub = SubmenuAt(menu, 1);
    if (!sub || dash < 0) return;
    // Values below 32 map to the next position, 0 to item 1 and 12 to item 13. Higher ones are
    // moved down by 19 first: 33 gives item 15 and 49 gives item 31. In a menu built without the
    // schematic part, SetState drops those positions.
    SetState(sub, (dash < 32 ? dash : dash - 19) + 1, state);
}

void LineSizeMenuCheck(Menu* menu, float width, int state) {
    Menu* sub = SubmenuAt(menu, 2);
    if (!sub) return;
    int count = MenuCountItems(sub);
    // Rounding to a whole tag lets the float be compared exactly: 1.5 gives 98304, which is
    // 0x18000, item 6. A width of 5.0 matches nothing and marks the last item.
    int item = ItemWithTag(sub, count - 2, int64_t(std::lround(65536.0 * width)));
    SetState(sub, item != 0 ? item : count, state);
}

void LineCapsMenuCheck(Menu* menu, int32_t caps, int state) {
    Menu* sub = SubmenuAt(menu, 4);
    if (sub && caps >= 0 && caps <= 2) SetState(sub, (caps & 15) + 1, state);
}

void ArrowMenuCheck(Menu* menu, int item, uint32_t arrowCode, int state) {
    Menu* sub = SubmenuAt(menu, item);
    if (!sub) return;
    // Without any shape, length or width bits there is no arrow, so item 1 is marked and the other
    // groups stay as they are.
    if ((arrowCode & 0xFFF) == 0) {
        SetState(sub, 1, state);
        return;
    }
    int shape = 1;
    // The code holds three hex digits: shape, length, width. For 0x123 the shape 0x100 marks item
    // 3, the length 0x20 marks item 12 (title "2") and the width 3 marks item 18 (title "3").
    // Shape values not listed here fall back to item 1.
    switch (arrowCode & 0xF00) {
    case 0x000:
        shape = 2;
        break;
    case 0x100:
        shape = 3;
        break;
    case 0x200:
        shape = 4;
        break;
    case 0x300:
        shape = 5;
        break;
    case 0x400:
        shape = 6;
        break;
    case 0x500:
        shape = 7;
        break;
    case 0xD00:
        shape = 8;
        break;
    case 0xE00:
        shape = 9;
        break;
    default:
        break;
    }
    SetState(sub, shape, state);
    uint32_t length = arrowCode & 0xF0;
    // Lengths come in steps of 16, so 16 to 80 become items 11 to 15. Lengths and widths outside
    // their ranges leave their group unmarked.
    if (length >= 16 && length <= 80) SetState(sub, 10 + int(length / 16), state);
    uint32_t width = arrowCode & 15;
    if (width >= 2 && width <= 7) SetState(sub, 15 + int(width), state);
}

void TextFontMenuCheck(Menu* menu, int32_t fontNumber, int state) {
    Menu* sub = SubmenuAt(menu, 1);
    if (!sub) return;
    // Searches from the end and stops at the first hit, so of several items with the same font
    // number the last is marked. A font that is not in the menu leaves it without a mark.
    for (int i = MenuCountItems(sub); i >= 1; --i) {
        MenuItem* item = MenuGetItem(sub, i);
        if (item && !MenuItemIsSeparator(item) && MenuItemGetTag(item) == fontNumber) {
            SetState(sub, i, state);
            return;
        }
    }
}

void TextFaceMenuCheck(Menu* menu, int32_t face, int state) {
    Menu* sub = SubmenuAt(menu, 2);
    if (!sub) return;
    if (face == 0) {
        SetState(sub, 1, state);
        return;
    }
    static constexpr int32_t kBits[] = {1, 2, 4, 32, 64};
    // Styles combine, so several items can be marked: face 5 holds bits 1 and 4 and marks items 2
    // and 4. Face 0 was handled above, as it has no bit to find.
    for (int i = 0; i < 5; ++i)
        if (face & kBits[i]) SetState(sub, i + 2, state);
}

void TextSizeMenuCheck(Menu* menu, float size, int state) {
    Menu* sub = SubmenuAt(menu, 3);
    if (!sub) return;
    // The separator and the last item are left out of the search. A size of 11.96 rounds to 120
    // and marks "12"; 12.5 gives 125, has no item and marks 15.
    int item = ItemWithTag(sub, MenuCountItems(sub) - 2, int64_t(std::lround(10.0 * size)));
    SetState(sub, item != 0 ? item : 15, state);
}

void TextJustMenuCheck(Menu* menu, int32_t just, int state) {
    Menu* sub = SubmenuAt(menu, 5);
    if (sub && just >= 0 && just <= 2) SetState(sub, just + 1, state);
}

void TextLineMenuCheck(Menu* menu, int32_t spacing, int state) {
    Menu* sub = SubmenuAt(menu, 6);
    if (!sub) return;
    // 384 and 512 are one and a half times and twice 256. Position 4 is the separator, so other
    // spacings go to item 5.
    SetState(sub, spacing == 256 ? 1 : spacing == 384 ? 2 : spacing == 512 ? 3 : 5, state);
}

void ShowMenuUpdate(Menu* menu, const GraphicWindowRecord* window) {
    if (!menu) return;
    const GraphicRecord* g = window ? window->graphic : nullptr;
    if (!g) {
        MenuEnableAll(menu, false);
        return;
    }
    // Bits 0 to 11 follow item order from item 3 on. The next two items do not: 15 shows bit 14
    // and 16 shows bit 13, so they are set one by one. Items 18 and 19 come from the window's
    // options, not from the drawing's flags.
    for (int i = 0; i < 12; ++i)
        SetState(menu, 3 + i, (g->flags >> i) & 1 ? 1 : 0);
    SetState(menu, 15, g->flags & 0x4000 ? 1 : 0);
    SetState(menu, 16, g->flags & 0x2000 ? 1 : 0);
    SetState(menu, 18, window->option & 0x800 ? 1 : 0);
    SetState(menu, 19, window->option & 0x2000 ? 1 : 0);
}

void SearchMenuUpdate(Menu* menu, bool allPagesAllowed) {
    if (!menu) return;
    // This bit works the other way round: item 1 is marked while it is clear. The toggle still
    // fits, since flipping the bit flips the mark either way.
    SetState(menu, 1, (SearchOptions & 0x1) == 0 ? 1 : 0);
    SetState(menu, 2, (SearchOptions & 0x8) != 0 ? 1 : 0);
    if (AllPagesItem(allPagesAllowed)) SetState(menu, 3, (SearchOptions & 0x10000) != 0 ? 1 : 0);
}

void SearchOptionToggle(int item) {
    static constexpr uint32_t kBits[] = {0x1, 0x8, 0x10000};
    // Flips the bit of the chosen item and leaves the others. The menu's marks do not change until
    // SearchMenuUpdate runs again, and items outside 1 to 3 do nothing.
    if (item >= 1 && item <= 3) SearchOptions ^= kBits[item - 1];
}

int FontItemForNumber(int32_t fontNumber) {
    for (int i = 0; i < 6; ++i)
        if (kShortFonts[i].number == fontNumber) return i + 1;
    return 0;
}

// ---- Device tags

namespace {

// Adds a device tag's index to a list whose first word is a placeholder, behind every listed tag whose "-" name does
// not compare greater (KenCompareNames compares the tags of two symbol references), so equal names keep the order
// they came in. `names` holds the names of the listed tags by their index.
void KenListInsertSorted(std::vector<uint32_t>& list, uint32_t index, const std::vector<ShortString>& names) {
    // The search starts behind the placeholder, so the list must already hold it. It also relies
    // on the names of the listed tags and of the new index being filled in.
    auto at = std::upper_bound(list.begin() + 1, list.end(), index,
                               [&](uint32_t a, uint32_t b) { return CompareTextLoose(names[a], names[b]) < 0; });
    list.insert(at, index);
}

} // namespace

int MenuAddKenItemsByKind(Menu* menu, uint32_t currentIndex, uint32_t kindMask, uint32_t kindValue) {
    uint32_t count = KenCount();
    if (!menu || count == 0) return 1;
    // Tag indexes start at 1, so slot 0 stays empty and names[i] can be used without an offset.
    std::vector<ShortString> names(count + 1);
    std::vector<uint32_t> list{0};
    for (uint32_t i = 1; i <= count; ++i) {
        uint32_t kind = KenGetKind(i);
        // The signed cast rejects kind words with the top bit set as well as 0. With mask 0xFF and
        // value 2, kind 0x102 is taken and 0x103 is not.
        if (int32_t(kind) <= 0 || (kind & kindMask) != kindValue) continue;
        // The name has to be stored before the insertion, which compares it with those already
        // listed.
        KenGetName(names[i], i, 0);
        KenListInsertSorted(list, i, names);
    }
    return MenuAddKenItems(menu, currentIndex, list);
}
