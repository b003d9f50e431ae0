// Named pop-up menus: made empty on every press, filled by one of these builders, marked by the check helpers,
// popped up and read (MenuGetChosen: the tag of the deepest submenu passed through and the position in it). Entries
// come from the pop-up text groups by pop-up id; some carry literal texts, pictures or swatch grids. A builder
// named ...Menu makes a menu titled with its name (the caller releases it); a ...Fill builder fills a given menu.
#pragma once

#include <cstdint>
#include <vector>

#include "core/short_string.h"

struct Menu;
struct GraphicWindowRecord;

// ---- Kinds, numbering, formats ----
Menu* KonKindMenu(int32_t id);
void KonKindFill(Menu* menu, int32_t id);
Menu* SPSKindMenu(int32_t id);
Menu* KonNumberingMenu();
void ListFilterFill(Menu* menu, int32_t id, int variant); // variants 1 to 6
Menu* PageFormatMenu(int32_t id);
// Item current + 1 checked.
Menu* TextFormatMenu(int32_t current);
// Each item calls the handler when chosen; item 1 checked for encoding 0, 2 for 1280, else 3.
Menu* TextCodingMenu(void (*handler)(), uint32_t encoding);
// The article import's encoding pop-up (TextCodingMenu).
Menu* PopupTextCoding(void (*handler)(), uint32_t encoding);
void GridWidthFill(Menu* menu, int32_t id);
void UnitFill(Menu* menu, int32_t id);
void ScaleFill(Menu* menu, int32_t id);
void ZoomMenuFill(Menu* menu, int32_t id);

// ---- Fill, line and text attributes ----
Menu* PatternMenu(int32_t id);
Menu* ColorMenu(int32_t id);
Menu* GradientMenu(int32_t kind);
// One literal item per named style of the kind, in list order.
void StyleItemsFill(Menu* menu, const std::vector<ShortString>& styleNames);
Menu* FillHatchMenu(int32_t id);
Menu* FillGradientMenu(int32_t id);
void FillPopupFill(Menu* menu, int32_t id, const std::vector<ShortString>& fillStyles = {});
// Dash pictures 1 to 13; in a schematic window also the conductor colours and the two-colour entry.
Menu* LineDashMenu(const GraphicWindowRecord* window, int32_t id);
Menu* LineSizeMenu(int32_t id);
Menu* LineCapsMenu(int32_t id);
void ArrowFill(Menu* menu, int32_t id);
Menu* ArrowBegMenu(int32_t id);
Menu* ArrowEndMenu(int32_t id);
void LinePopupFill(Menu* menu, int32_t id, const GraphicWindowRecord* window,
                   const std::vector<ShortString>& lineStyles = {});
// Every installed family while All Fonts is on (PrfAppOption 0x8000), else the short list of six.
Menu* TextFontMenu();
Menu* TextFontShortMenu();
void AllFontsFill(Menu* menu);
Menu* TextFaceMenu(int32_t id);
Menu* TextSizeMenu(int32_t id);
Menu* TextJustMenu(int32_t id);
Menu* TextLineMenu(int32_t id);
void TextPopupFill(Menu* menu, int32_t id, const std::vector<ShortString>& textStyles = {});

// ---- Tools, fields, layers, search ----
// Without the check-mark column: the pictures of the tool's variants 0 to count - 1.
void ToolVariantsFill(Menu* menu, int32_t toolId, int32_t count);
void DigitsFill(Menu* menu);
void RadiusFill(Menu* menu, int32_t id);
Menu* ArtFieldMenu(int32_t id);
Menu* PopupSymRail(int32_t id);
inline constexpr auto& SymRailMenu = PopupSymRail;
Menu* PopupSymCond(int32_t id);
inline constexpr auto& SymCondMenu = PopupSymCond;
// The symbol editor's insert pop-up: the label fields and free texts (items 1 to 14) and, but in the smallest edition,
// the rail and wire-duct submenus (16, 17).
void InsertPopupFill(Menu* menu, int32_t id);
// The items every edition's insert pop-up holds: the label fields and free texts (items 1 to 14).
void SymbolInsertMenuBuild(Menu* menu, int32_t id);
void PageFieldPopupFill(Menu* menu, int32_t id);
// The text tool's field menu.
inline constexpr auto& FieldPopupBuild = PageFieldPopupFill;
void ShowPopupFill(Menu* menu, int32_t id);
Menu* SearchMenu(int32_t id, bool allPagesAllowed);
// The find bar's "Search" pop-up of the editions whose documents hold one page: its two items, without searching
// all pages.
inline Menu* FindSearchMenuBuild(int32_t id) {
    return SearchMenu(id, false);
}

// ---- Check helpers (state 1 on, 0 off, -1 mixed) ----
void LineDashMenuCheck(Menu* menu, int32_t dash, int state);
inline constexpr auto& PopupMarkLineKind = LineDashMenuCheck;
void LineSizeMenuCheck(Menu* menu, float width, int state);
inline constexpr auto& PopupMarkLineSize = LineSizeMenuCheck;
void LineCapsMenuCheck(Menu* menu, int32_t caps, int state);
inline constexpr auto& PopupMarkLineCaps = LineCapsMenuCheck;
void ArrowMenuCheck(Menu* menu, int item, uint32_t arrowCode, int state);
inline constexpr auto& PopupMarkArrow = ArrowMenuCheck;
void TextFontMenuCheck(Menu* menu, int32_t fontNumber, int state);
inline constexpr auto& PopupMarkTextFont = TextFontMenuCheck;
void TextFaceMenuCheck(Menu* menu, int32_t face, int state);
inline constexpr auto& PopupMarkTextFace = TextFaceMenuCheck;
void TextSizeMenuCheck(Menu* menu, float size, int state);
inline constexpr auto& PopupMarkTextSize = TextSizeMenuCheck;
void TextJustMenuCheck(Menu* menu, int32_t just, int state);
inline constexpr auto& PopupMarkTextJust = TextJustMenuCheck;
void TextLineMenuCheck(Menu* menu, int32_t spacing, int state);
inline constexpr auto& PopupMarkTextLine = TextLineMenuCheck;
// Without a drawing record every item disabled; else the drawing's label mask and the window's options.
void ShowMenuUpdate(Menu* menu, const GraphicWindowRecord* window);
void SearchMenuUpdate(Menu* menu, bool allPagesAllowed);
void SearchOptionToggle(int item);
// The item of the short font list for a font number; 0 for a font not in it.
int FontItemForNumber(int32_t fontNumber);
inline constexpr auto& PopupTextFontIndex = FontItemForNumber;

// ---- Device tags ----
// One item per device tag whose kind word is above 0 and whose kind & mask equals value, sorted by tag; the current
// index checked. 1 without items when there are no device tags.
int MenuAddKenItemsByKind(Menu* menu, uint32_t currentIndex, uint32_t kindMask, uint32_t kindValue);
