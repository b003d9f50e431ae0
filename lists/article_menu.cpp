// The device list's article pop-up and the article dialog behind its last item.
#include "lists/article_menu.h"

#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/xref_links.h"
#include "library/articles.h"
#include "library/library_dialogs.h"
#include "library/library_symbols.h"
#include "library/symbol_file.h"
#include "lists/apply_texts.h"
#include "lists/device_list.h"
#include "lists/label_refresh.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "lists/list_window_refresh.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/value_dialogs.h"

namespace {

constexpr int32_t kArticleDialog = 8660;
constexpr uint32_t kArticleKeyLength = 63;

// The master articles of a group that have a type, in the master data's order, as "type | data".
void AddGroupArticles(const ShortString& group, const ShortString& current, std::vector<ArticleMenuItem>& items) {
    for (int32_t i = 1; i <= ArtIndexCount(); ++i) {
        int32_t record = ArtRecordAt(i);
        ShortString type;
        if (!ArtFieldEquals(group, record, kArtFieldGroup) || ArtGetField(type, record, kArtFieldType) == 0) continue;
        std::string text = ShortStringToStd(type) + " | " + ArtMenuItemText(record);
        items.push_back({text, ShortStringView(GerArticleMenuKey(text)) == ShortStringView(current)});
    }
}

} // namespace

std::vector<ArticleMenuItem> GerArticleMenuFill(const PStringTable* types, const ShortString& current) {
    std::vector<ArticleMenuItem> items;
    int32_t n = types ? RecordArrayCount(types) : 0;
    for (int32_t i = 1; i <= n; ++i) {
        ShortString key;
        PStringTableGet(types, PStringTableRecordOffset(types, i), 0, key);
        if (key.length >= 2 && key.text[0] == '<' && key.text[key.length - 1] == '>') {
            ShortString group = ArtStripBrackets(key);
            if (group.length < 2) continue;
            size_t before = items.size();
            // Group articles come from the master data, loaded for the menu when it is not in memory.
            if (ArtEnsureLoaded() == 0) AddGroupArticles(group, current, items);
            if (items.size() > before) break;
            continue;
        }
        items.push_back({ShortStringToStd(key), ShortStringView(key) == ShortStringView(current)});
    }
    return items;
}

ShortString GerArticleMenuKey(const std::string& item) {
    return ShortStringFrom(item.substr(0, item.find(" |")), 63);
}

void GerApplyArticleKey(uint32_t ref, const ShortString& key) {
    if (ref < 1 || ref > SymRefCount()) return;
    // The index alone cannot tell a change: a type whose last use goes away is deleted, and the new type may take
    // its index.
    bool changed = SymRefSetArticleKey(key, ref) != 0;
    if (uint32_t type = SymRefGetTyp(ref); changed && type != 0) ArtApplyToType(key, type);
    ListMarkModified();
    if (Win* parts = ListWindowOfKind(kWindowPartsList)) StkRefreshWindow(parts);
    ListWindowsRefreshColumns(1u << kGerType);
    for (Win* w : WinList())
        if (GetWindowKind(w) == kWindowSchematic) WindowRefreshArticleOfRef(w, int32_t(ref));
}

bool GerArticleMenu(ListWindowRecord* r, uint32_t ref) {
    if (!r || ref < 1 || ref > SymRefCount() || !SymKindTakesArticle(SymRefGetKind(ref))) return false;
    ShortString current;
    SymRefGetTypField(current, ref, 0);
    // Without a library, or when the symbol cannot be read, only the dialog is offered.
    SymbolRecord symbol{};
    const PStringTable* types = LibraryGetTypes(symbol, SymRefGetSign(ref)) == 0 ? symbol.types : nullptr;
    std::vector<ArticleMenuItem> items = GerArticleMenuFill(types, current);
    SymbolRecordRelease(symbol);

    Menu* menu = MenuCreate("ObjArtikel");
    if (menu == nullptr) return false;
    for (const ArticleMenuItem& item : items)
        if (MenuItem* entry = MenuAppendItem(menu, item.text); entry && item.checked) MenuItemSetState(entry, 1);
    ShortString dialogItem;
    GetDialogText(dialogItem, kArticleDialog, 6, 0);
    MenuAppendItem(menu, ShortStringToStd(dialogItem));
    ListSetCellPressed(r, true);
    FloatRect c = r->cellRect;
    int32_t chosen = MenuPopUp(menu, r->tableView, GfxPoint{c.x + c.w, c.y}) ? MenuGetChosenIndex(menu) : 0;
    ListSetCellPressed(r, false);
    MenuRelease(menu);
    if (chosen < 1) return false;

    ShortString key;
    if (size_t(chosen) <= items.size()) {
        key = GerArticleMenuKey(items[size_t(chosen) - 1].text);
    } else {
        if (ArtEnsureLoaded() != 0) return false;
        NameDialogRecord record{kArticleKeyLength, current};
        if (DialogRunSelectArtType(record, kArticleDialog) < 1) return false;
        key = ShortStringFrom(ShortStringView(record.name), 63);
    }
    GerApplyArticleKey(ref, key);
    return true;
}
