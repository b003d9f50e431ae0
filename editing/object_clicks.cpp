// Context menus, double-click editing and links of the objects of a page or a symbol editor.
#include "editing/object_clicks.h"

#include "core/contact_slots.h"
#include "core/edition.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "editing/context_menu_items.h"
#include "editing/graphic_styles.h"
#include "editing/hit_test.h"
#include "editing/info_bar_hooks.h"
#include "editing/symbol_articles.h"
#include "editing/symbol_editor_fields.h"
#include "editing/text_attributes.h"
#include "editing/text_edit_hooks.h"
#include "editing/undo.h"
#include "fileformats/page_loading.h"
#include "library/library_symbols.h"
#include "library/symbol_file.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/list_editing.h"
#include "render/list_table.h"
#include "render/selection.h"
#include "ui/layout_dialogs.h"
#include "ui/menu_build.h"
#include "ui/rail_menus.h"
#include "ui/value_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

ObjectClickServices gServices;

constexpr uint32_t kProjectLogoSlot = 1; // the project's logo drawing is its first extension record
constexpr uint32_t HyperlinkFlag = 0x400; // a text, dynamic field or remark field whose text is a web address

uint8_t KindOf(const ObjectEntry* e) {
    return e ? ObjStatusKind(e->status) : 0;
}

const uint8_t* MainItem(GraphicRecord* g, ObjectEntry* e) {
    return e ? ObjFindMainItem(g, e->offset) : nullptr;
}

// Items 1 and 2 of menu 336, and by kind the hyperlink item or the page-field items.
Menu* StyleMenu(GraphicRecord* g, ObjectEntry* e) {
    Menu* menu = MenuCreate("ObjStyle");
    if (!menu) return nullptr;
    MenuAddCallbackItem(menu, MenuTextCreate(336, 1), 1, [g] { StyleCopy(g); });
    MenuItem* paste = MenuAddCallbackItem(menu, MenuTextCreate(336, 2), 2, [g] {
        if (StylePaste(g)) {
            GraphicUpdatePreview(g);
            GraphicRefreshInfo(g);
        }
    });
    if (paste && (e->status & kStatusLocked)) MenuItemSetEnabled(paste, false);
    uint8_t kind = KindOf(e);
    if (kind == kKindText || kind == kKindFeld || kind == 0xCD) {
        MenuAddSeparator(menu);
        MenuItem* link = MenuAddCallbackItem(menu, MenuTextCreate(336, 4), 4, [g] { HyperlinkToggle(g); });
        if (link && (e->status & HyperlinkFlag)) MenuItemSetState(link, 1);
    }
    LabelFieldArticleItems(menu, g, e);
    if (EditionCurrent() == Edition::Zarvo) AddTextFieldCodeItems(menu, g, e);
    return menu;
}

// The style menu, and for a page field of the document's own text or a device count the PLC data point codes.
Menu* FieldMenu(GraphicRecord* g, ObjectEntry* e) {
    Menu* menu = StyleMenu(g, e);
    if (!menu) return nullptr;
    uint16_t code = ObjGetFieldCode(g, e);
    if (code == 0 || (code & 0xF00)) {
        MenuAddSeparator(menu);
        int32_t index = ObjIndexOfEntry(g, e);
        MenuAddCallbackItem(menu, MenuTextCreate(336, 6), 6, [g, index] { SymbolSetFieldCode(g, index, 128); });
        MenuAddCallbackItem(menu, MenuTextCreate(336, 7), 7, [g, index] { SymbolSetFieldCode(g, index, 137); });
    }
    return menu;
}

// The page numbers in use, ascending.
std::vector<int32_t> UsedPageNumbers() {
    std::vector<int32_t> numbers;
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        if ((PgeGetFlags(i) & 0x100) && PgeGetNumber(i) > 0) numbers.push_back(PgeGetNumber(i));
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The page of a reference's position code.
int32_t PageOfReference(uint32_t ref) {
    return ref >= 1 ? SymRefGetLage(ref) / 10 : 0;
}

int32_t ListCellPage(GraphicRecord* g, ObjectEntry* e) {
    const uint8_t* item = MainItem(g, e);
    if (!item || ItemSize(item) < sizeof(ListItemHead) || g->objPart == 0) return 0;
    int32_t row = g->objPart & 0xFF, column = (g->objPart >> 8) & 0x1F;
    if (row < 1 || row > std::min<int32_t>(ItemI32(item, offsetof(ListItemHead, rows)), ListItemRowSlots(item)))
        return 0;
    uint32_t ref = ListGetRowRef(item, row);
    uint8_t* col = ListColumnAt(g, e->offset, const_cast<uint8_t*>(item), column);
    uint32_t columnKind = col ? (ItemU32(col, offsetof(ColumnItemHead, column)) & 0xFF) : 0;
    switch (ItemU32(item, offsetof(ListItemHead, kind)) & 0xF00) {
    case 0x100:
        return ref >= 1 ? PgeGetNumber(ref) : 0;
    case 0x500:
    case 0x700:
        return columnKind == 4 ? PageOfReference(ref) : 0;
    case 0x600:
        // A terminal row: the position column of its terminal connection names the connected symbol's page.
        return columnKind == 0x14 && ref >= 1 ? PageOfReference(KleGetConnection(ref, 0x10) >> 8) : 0;
    case 0xE00:
        // A connection row: its position column names the page of the connection's symbol.
        return columnKind == 4 && ref >= 1 ? PageOfReference(ConGetSym(ref)) : 0;
    default:
        return 0;
    }
}

} // namespace

ObjectClickServices ObjectClickServicesInstall(const ObjectClickServices& services) {
    ObjectClickServices previous = gServices;
    gServices = services;
    return previous;
}

// ---- Context menu ----

Menu* ContextMenuFor(GraphicRecord* g) {
    ObjectEntry* e = g ? ObjIndexEntry(g, g->selIndex) : nullptr;
    if (!e) return nullptr;
    uint8_t kind = KindOf(e);
    if (kind >= 0x80 && kind <= 0x8F) {
        // A group: a placed symbol's element gives the symbol's menu; others leave it to the caller.
        ObjectEntry* member = ObjIndexEntry(g, g->selIndex + 1);
        if (KindOf(member) != kKindSymb) return nullptr;
        g->selIndex += 1;
        return SymbolMenu(g, member);
    }
    if (kind == kKindSymb) return SymbolMenu(g, e);
    if ((kind >= 0xA0 && kind <= 0xAF) || KindIsLabelField(kind)) return StyleMenu(g, e);
    return ObjContextMenu(g, e);
}

Menu* ObjContextMenu(GraphicRecord* g, ObjectEntry* e) {
    if (!g || !e) return nullptr;
    const uint8_t kind = KindOf(e);
    // The middle edition: a field object has no menu, and a list table offers only to update the page's tables. The
    // smallest edition: a field object has the style items (its field codes are the fullest edition's), and a list
    // table, which it cannot fill, no menu.
    const Edition edition = EditionCurrent();
    if (kind == kKindFeld) {
        if (edition == Edition::Zarvo) return FieldMenu(g, e);
        return edition == Edition::Fennik ? StyleMenu(g, e) : nullptr;
    }
    if (kind == kKindList) {
        if (edition == Edition::Zarvo) return ListMenu(g, e);
        return edition == Edition::Dornel ? ListUpdateMenu(g) : nullptr;
    }
    return nullptr;
}

// The menu of the selected object popped up at the point; its items act through their own handlers.
void ObjectContextMenu(GraphicRecord* g, View* view, GfxPoint where) {
    if (Menu* menu = ContextMenuFor(g)) {
        if (MenuCountItems(menu) > 0) MenuPopUp(menu, view, where);
        MenuRelease(menu);
    }
}

void ContextClick(GraphicWindowRecord* w, float x, float y) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g || !GraphicHitObject(g, x, y)) return;
    int32_t index = g->selIndex;
    if (!GraphicClickSelect(g, index)) return;
    g->selIndex = index;
    ObjectEntry* e = ObjIndexEntry(g, index);
    uint8_t kind = KindOf(e);
    GfxPoint where{x - 8, y + 4};
    bool rail = kind == kKindWork;
    if (kind >= 0x80 && kind <= 0x8F) {
        // A group: its first member decides.
        ObjectEntry* member = ObjIndexEntry(g, index + 1);
        rail = KindOf(member) == kKindWork;
        if (rail) g->objIndex = index + 1;
    } else if (rail) {
        g->objIndex = index;
    }
    if ((rail || kind == kKindRail || kind == kKindCond) && EditionCurrent() != Edition::Zarvo) {
        // Rail widths, rail types and article actions belong to the fullest edition's cabinets.
        GraphicDeselectAll(g);
        return;
    }
    if (rail) {
        WorkContextMenu(g, w->pageView, where);
        return; // the rail element stays selected
    }
    if ((g->kind & kGraphicCanvas) && (kind == kKindRail || kind == kKindCond)) {
        // The symbol editor's mounting rails and conduits: their rail kind or width.
        bool isRail = kind == kKindRail;
        int32_t item = isRail ? RailTypeMenu(g, e, w->pageView, where) : CondWidthMenu(g, e, w->pageView, where);
        if (item > 0 && (isRail ? SymbolSetRailKind(g, item) : SymbolSetConduitWidth(g, item)))
            GraphicWindowUpdateMenus(g);
        GraphicDeselectAll(g);
        return;
    }
    ObjectContextMenu(g, w->pageView, where);
    GraphicDeselectAll(g);
}

// ---- Double-click ----

int32_t EditTextAt(GraphicRecord* g, int32_t index) {
    if (!g || index < 1) return 0;
    g->selIndex = index;
    if (EditOpenObject(g) != -1) return 0;
    g->selIndex = g->editIndex;
    if (GraphicWindowRecord* w = GraphicWindowRecordOf(g->window))
        if (gServices.selectTextTool) gServices.selectTextTool(w);
    return g->editIndex;
}

bool ListSettingsEdit(GraphicRecord* g, int32_t index) {
    ObjectEntry* e = g ? ObjIndexEntry(g, index) : nullptr;
    uint8_t head[48];
    if (!e || KindOf(e) != kKindList || !ObjListGetHead(g, e, head)) return false;
    ListItemHead h{};
    std::memcpy(&h, head, sizeof h);
    ListTableRecord record{h.kind, h.choice, h.number, h.first, h.rows, h.header, h.height};
    if (DialogRunListTable(record, 8440) != 1) return false;
    g->selIndex = index;
    UndoRecordList(g);
    h.kind = record.kind;
    h.choice = uint16_t(record.choiceMode);
    h.number = uint16_t(record.choiceRef);
    h.first = record.firstRow;
    h.rows = record.rowCount;
    h.header = record.titleHeight;
    h.height = record.rowHeight;
    std::memcpy(head, &h, sizeof h);
    GraphicInvalEntry(g, e);
    ObjListReplaceHead(g, e, head);
    e = ObjIndexEntry(g, index);
    ObjNormalize(g, e);
    ObjListRefresh(g, e, true);
    ObjUpdateBounds(g, e);
    GraphicInvalEntry(g, e);
    GraphicRefreshSelection(g);
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
    return true;
}

bool LogoChoose(GraphicRecord* g, int32_t index) {
    ObjectEntry* e = g ? ObjIndexEntry(g, index) : nullptr;
    const uint8_t* item = MainItem(g, e);
    if (!item || KindOf(e) != kKindLogo) return false;
    LogoRecord record{int32_t(ItemU32(item, offsetof(LogoItem, sign)))};
    if (DialogRunCompanyLogo(record, 8490) != 1 || record.symbolId <= 0) return false;
    // The project keeps the logo's drawing itself (its first extension record), which is what the pages draw: a code
    // the library has no symbol for is refused, and the project keeps its logo.
    SymbolRecord symbol{};
    bool found = LibraryGetSymbol(symbol, uint32_t(record.symbolId)) == kStatusOK && symbol.stream;
    if (found) ProjectExtPutStream(symbol.stream, kProjectLogoSlot);
    SymbolRecordRelease(symbol);
    if (!found) {
        WinBeep();
        return false;
    }
    pro.logo = uint32_t(record.symbolId);
    prf.PrfLogo = uint32_t(record.symbolId);
    DocSetLogoItems(g, e);
    GraphicInvalEntry(g, ObjIndexEntry(g, index));
    ProMarkModified();
    return true;
}

int32_t DoubleClickEdit(GraphicRecord* g, const WinMouseEvent& event, float x, float y, int32_t index,
                        int32_t clickCount) {
    if (!g || index < 1 || clickCount < 2) return 0;
    ObjectEntry* e = ObjIndexEntry(g, index);
    if (!e) return 0;
    g->selIndex = index;
    uint8_t kind = KindOf(e);
    if (g->kind & kGraphicCanvas) {
        if (kind == kKindAns || kind == 0xC6 || kind == 0xCF) {
            // Connection labels, cross-references and contact descriptions have their dialogs.
            if (SymbolEditFieldDialog(g, e)) GraphicWindowUpdateMenus(g);
            return index;
        }
        if (kind == 199) {
            SymbolEditArticleField(g, index);
            return index;
        }
        if ((kind >= 200 && kind <= 206) || kind == kKindText) {
            EditTextAt(g, index);
            return index;
        }
        WinBeep();
        return 0;
    }
    if (kind == 199 && EditionCurrent() == Edition::Fennik) return 0; // no article types to choose from
    switch (kind) {
    case kKindText:
    case kKindFeld:
    case kKindMemo:
    case 193:
    case 195:
    case 196:
    case 197:
    case 199:
    case 200:
    case 201:
    case 202:
    case 203:
    case 204:
    case 205:
    case 206:
    case 207:
        EditTextAt(g, index);
        return index;
    case kKindWork:
        ObjSelectOnly(g, index);
        return index;
    case kKindList:
        ListSettingsEdit(g, index);
        return index;
    case kKindLogo:
        if (EditionCurrent() != Edition::Zarvo) return 0; // the logo is chosen in the fullest edition only
        LogoChoose(g, index);
        return index;
    default:
        return 0;
    }
}

int32_t ObjDoubleClick(GraphicRecord* g, const WinMouseEvent& event, FloatPoint point, int32_t index,
                       int32_t clickCount) {
    return DoubleClickEdit(g, event, point.x, point.y, index, clickCount);
}

// ---- Links ----

std::string HyperlinkText(GraphicRecord* g, ObjectEntry* e) {
    const uint8_t* item = MainItem(g, e);
    if (!item) return {};
    ShortString text{};
    switch (uint8_t(ItemCode(item))) {
    case kKindText: {
        std::string out(reinterpret_cast<const char*>(ItemTextBytes(item)), size_t(std::max(0, ItemTextLength(item))));
        return out;
    }
    case kKindFeld:
        FieldGetText(g, text, item, 0);
        break;
    case 0xCD:
        text = SymFieldStoredText(item);
        break;
    default:
        return {};
    }
    return std::string(ShortStringView(text));
}

namespace {

// The path of a "file:" URL ("file:///p", "file://localhost/p" or "file:/p") with its %XX escapes decoded; empty
// for any other form (a host elsewhere, a bad escape, a NUL).
std::string FileURLPath(std::string_view url) {
    std::string_view rest = url.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    }
    if (rest.empty() || rest[0] != '/') return {};
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '?' || rest[i] == '#') break;
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
        };
        if (i + 2 >= rest.size() || hex(rest[i + 1]) < 0 || hex(rest[i + 2]) < 0) return {};
        char c = char(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
        if (c == '\0') return {};
        path += c;
        i += 2;
    }
    return path;
}

// A file the program ships itself (its guides, in the resource folder): links to them may be followed, links to
// any other file on the computer are not.
bool IsOwnDocument(const std::string& path) {
    std::string folder = FilesResourceFolder();
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::path file = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return false;
    std::filesystem::path own = std::filesystem::canonical(folder, ec);
    if (ec) return false;
    std::string f = file.string(), o = own.string() + "/";
    return f.compare(0, o.size(), o) == 0;
}

// The kinds of address a page's link may open: web pages and mail, and the program's own documents. Any other
// scheme would hand whatever the drawing says to whatever program the desktop keeps for it.
bool HyperlinkAllowed(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme == "http" || scheme == "https" || scheme == "mailto") return true;
    if (scheme != "file") return false;
    std::string path = FileURLPath(url);
    return !path.empty() && IsOwnDocument(path);
}

} // namespace

std::string HyperlinkURL(std::string_view text) {
    std::string url(text);
    // Surrounding blanks are no part of the address.
    while (!url.empty() && (url.back() == ' ' || url.back() == '\r' || url.back() == '\n'))
        url.pop_back();
    size_t start = url.find_first_not_of(' ');
    url = start == std::string::npos ? std::string() : url.substr(start);
    if (url.size() < 4) return {};
    for (unsigned char c : url)
        if (c < 32 || c == 127) return {};
    if (url.compare(0, 3, "www") == 0) url = "http://" + url;
    return HyperlinkAllowed(url) ? url : std::string();
}

bool OpenHyperlink(std::string_view text) {
    std::string url = HyperlinkURL(text);
    if (url.empty() || !gServices.openURL) return false;
    return gServices.openURL(url);
}

int32_t SymRefPartnerPage(GraphicRecord* g, ObjectEntry* e) {
    const uint8_t* item = MainItem(g, e);
    if (!item) return 0;
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t ref = KindIsLabelField(kind) ? ItemU32(item, offsetof(FieldItemHead, reference)) : 0;
    switch (kind) {
    case 0xC1:
    case 0xC4: {
        uint32_t partner = SymRefGetMain(ref);
        if (partner == 0 || partner == ref) partner = SymRefGetLink(ref);
        return PageOfReference(partner);
    }
    case 0xC6:
        return PageOfReference(QueGetContact(ref));
    case kKindList:
        return ListCellPage(g, e);
    case kKindFeld: {
        uint16_t code = ItemU16(item, offsetof(TextItemHead, fieldCode));
        int32_t which = code & 0xF;
        if ((code & 0xF0) != 0x30 || which < 1 || which > 4 || g->owner < 1) return 0;
        std::vector<int32_t> numbers = UsedPageNumbers();
        if (numbers.empty()) return 0;
        int32_t own = PgeGetNumber(uint32_t(g->owner));
        auto at = std::lower_bound(numbers.begin(), numbers.end(), own);
        int32_t n = 0;
        if (which == 1 && at != numbers.begin()) n = *(at - 1);
        if (which == 2 && at != numbers.end() && at + 1 != numbers.end()) n = *(at + 1);
        if (which == 3) n = numbers.front();
        if (which == 4) n = numbers.back();
        return n == own ? 0 : n;
    }
    default:
        return 0;
    }
}

bool JumpToReferencedPage(GraphicRecord* g, ObjectEntry* e) {
    int32_t n = SymRefPartnerPage(g, e);
    if (n < 1) return false;
    uint32_t page = PgeMapGet(uint32_t(n));
    if (page == 0) return false;
    if (!gServices.pageGoTo || gServices.pageGoTo(g, page) == 0) {
        WinBeep();
        return false;
    }
    return true;
}

bool FollowLink(GraphicRecord* g, int32_t index) {
    ObjectEntry* e = g ? ObjIndexEntry(g, index) : nullptr;
    if (!e) return false;
    if (!(e->status & HyperlinkFlag) || !(KindOf(e) == kKindText || KindOf(e) == kKindFeld || KindOf(e) == 0xCD))
        return JumpToReferencedPage(g, e);
    std::string text = HyperlinkText(g, e);
    if (text.size() < 4) return false;
    OpenHyperlink(text);
    return true;
}

bool CommandClickLink(GraphicWindowRecord* w, float x, float y) {
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g || !(g->kind & kGraphicPage)) return false;
    if (EditionCurrent() != Edition::Zarvo) return false; // single pages follow no links
    if (GraphicHitLink(g, x, y) != kHitLink) return false;
    return FollowLink(g, g->selIndex);
}
