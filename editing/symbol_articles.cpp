// Article types of symbols, the article items of placed symbols and the potential of interruption points.
#include "editing/symbol_articles.h"

#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/pstring_table.h"
#include "core/shape_geometry.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/xref_links.h"
#include "library/articles.h"
#include "library/library_dialogs.h"
#include "library/library_symbols.h"
#include "library/library_window.h"
#include "library/symbol_file.h"
#include "lists/apply_texts.h"
#include "lists/article_menu.h"
#include "lists/device_list.h"
#include "lists/label_refresh.h"
#include "lists/list_window.h"
#include "lists/list_window_refresh.h"
#include "lists/reference_sync.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/designation_dialogs.h"
#include "ui/menu_build.h"
#include "ui/value_dialogs.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kArticleTypesDialog = 8650;
constexpr int32_t kArticleMasterDialog = 8660;
constexpr int32_t kPotentialDialog = 8610;
// Passed to the master data dialog as its limit and used again when the chosen name is copied; a
// key taken from a menu title is not cut to it.
constexpr uint32_t kArticleKeyLength = 63;
constexpr uint32_t kPotentialLength = 30;
constexpr uint8_t kConnectionLabel = 0xC5;
constexpr uint8_t kArticleField = 0xC7;

ShortString RecordTitle(GraphicRecord* g) {
    ShortString title;
    if (g && g->window) WindowGetTitle(g->window, title, 255);
    return title;
}

uint8_t KindOf(const ObjectEntry* e) {
    return e ? ObjStatusKind(e->status) : 0;
}

// The word at `at` of an entry's first main item; 0 without one.
uint32_t MainWord(GraphicRecord* g, const ObjectEntry* e, size_t at) {
    // The size test covers all four bytes of the word: for a word at 12 the item must be at least
    // 16 bytes long.
    const uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
    return item && ItemSize(item) >= at + 4 ? ItemU32(item, at) : 0;
}

} // namespace

// ---- Symbol editor

bool SymbolEditArticleTypes(GraphicRecord* g, const ShortString& title) {
    if (!g) return false;
    // The list made here stays on the record even when the dialog is cancelled, so a non-null
    // articles pointer does not mean that the symbol has keys. SymbolRecordFromCanvas also tests
    // the record count before it writes types.
    if (!g->articles) g->articles = RecordArrayCreate(1, 0);
    if (!g->articles) return false;
    ArtTypesRecord record{g->articles, nullptr};
    return DialogRunArtTypes(record, title, kArticleTypesDialog) == 1;
}

void SymbolArticleTypesCommand(GraphicRecord* g) {
    if (!g) return;
    ShortString title = RecordTitle(g);
    // The kind is tested before SymbolEditArticleTypes, which has no such test and would create a
    // list for whatever record it is given.
    if (!SymKindHasArticles(g->symKind)) {
        AlertMessage(kMessageNotADevice, nullptr, &title);
        return;
    }
    if (!SymbolEditArticleTypes(g, title)) return;
    GraphicInvalFrame(g);
    GraphicMarkModified(g);
}

void SymbolArticleTypesCommandByWindow(Win* window) {
    GraphicWindowRecord* w = window ? GraphicWindowRecordOf(window) : nullptr;
    if (w && w->graphic) SymbolArticleTypesCommand(w->graphic);
}

bool SymbolEditArticleField(GraphicRecord* g, int32_t index) {
    ObjectEntry* e = g ? ObjIndexEntry(g, index) : nullptr;
    if (!e || !SymKindHasArticles(g->symKind)) return false;
    if (!SymbolEditArticleTypes(g, RecordTitle(g))) return false;
    // Looked up by index again rather than through e, which was fetched before the dialog ran.
    GraphicInvalEntry(g, ObjIndexEntry(g, index));
    GraphicMarkModified(g);
    return true;
}

// ---- Pages

void ArticleItemKey(ShortString& text) {
    // With "AB12 | Relay" the bar is at index 5, so the length becomes 4 and the blank before the
    // bar goes too. The search starts at index 2, which keeps at least one character: a bar there
    // gives length 1.
    for (int32_t i = 2; i < text.length; ++i) {
        if (text.text[i] != '|') continue;
        text.length = uint8_t(i - 1);
        return;
    }
}

void ArticleTypeItems(Menu* menu, GraphicRecord* g, uint32_t ref) {
    if (!menu || ref < 1 || ref > SymRefCount()) return;
    if (EditionCurrent() == Edition::Fennik) return; // the smallest edition keeps no article types
    // The article belongs to the owner reference, not to the one passed in: class, current key and
    // library symbol are all read from owner.
    uint32_t owner = SymRefGetOwner(ref);
    if (owner < 1 || owner > SymRefCount() || (SymRefGetKind(owner) & kSymClassMask) <= 0x900) return;
    if (MenuCountItems(menu) > 0) MenuAddSeparator(menu);
    ShortString current;
    SymRefGetTypField(current, owner, 0);
    // Without a library, or when the symbol cannot be read, only the article master item is offered.
    SymbolRecord symbol{};
    const PStringTable* types = LibraryGetSymbolTypes(symbol, SymRefGetSign(owner)) == 0 ? symbol.types : nullptr;
    // The items have to be built before the record is released, because types points into it.
    std::vector<ArticleMenuItem> items = GerArticleMenuFill(types, current);
    SymbolRecordRelease(symbol);
    for (const ArticleMenuItem& item : items) {
        // The action finds its item by position, so the position is taken before the item is
        // appended, and separators count. In a menu of 3 items the separator becomes 4 and the
        // first key 5. Inserting items above these later would make the actions read another
        // title. g and menu are captured as plain pointers and must outlive the choice.
        int32_t at = MenuCountItems(menu) + 1;
        MenuItem* entry = MenuAddCallbackItem(menu, item.text, kArticleTypeItemCode,
                                              [g, menu, at] { ArticleTypeChosen(g, menu, at); });
        if (entry && item.checked) MenuItemSetState(entry, 1);
    }
    ShortString master;
    GetDialogText(master, kArticleMasterDialog, 6, 0);
    MenuAddCallbackItem(menu, ShortStringToStd(master), kArticleMasterItemCode, [g] { ArticleMasterChoose(g); });
}

void SymbolRevealItem(Menu* menu, uint32_t id) {
    if (!menu || id < 1) return;
    if (MenuCountItems(menu) > 0) MenuAddSeparator(menu);
    ShortString code = SymbolGetCode(id);
    std::string text = "Symbol " + std::string(ShortStringView(ShortStringFrom(ShortStringView(code), 32))) + "…";
    MenuAppendItem(menu, text, [id] { LibraryRevealSymbol(id); });
}

Menu* SymbolMenu(GraphicRecord* g, ObjectEntry* element) {
    if (!g || !element) return nullptr;
    Menu* menu = MenuCreate("ObjStyle");
    if (!menu) return nullptr;
    ArticleTypeItems(menu, g, ElementGetSymRef(g, element));
    int32_t ext = int32_t(ElementGetExtRef(g, element));
    // An extension number of 0 or a record without extensions gives identifier 0, for which
    // SymbolRevealItem adds nothing. The menu is returned even if neither call added an item.
    SymbolRevealItem(menu, ext >= 1 && g->extensions ? GraphicExtStreamId(g->extensions, ext) : 0);
    return menu;
}

void LabelFieldArticleItems(Menu* menu, GraphicRecord* g, ObjectEntry* field) {
    if (!menu || !g || !(g->kind & kGraphicPage)) return;
    uint8_t kind = KindOf(field);
    uint32_t ref = MainWord(g, field, offsetof(FieldItemHead, reference));
    if (kind == kConnectionLabel) {
        // The mask drops the bits above the low twelve, so 0x4101 counts as 0x101. An out-of-range
        // reference gives 0 and so no item.
        uint32_t symKind = ref >= 1 && ref <= SymRefCount() ? SymRefGetKind(ref) & 0xFFF : 0;
        if (symKind != 0x101 && symKind != 0x102) return;
        if (EditionCurrent() != Edition::Zarvo) return; // potentials are the fullest edition's
        MenuAddSeparator(menu);
        MenuAddCallbackItem(menu, MenuTextCreate(336, 5), 5, [g] { ConnectionChangePotential(g); });
    } else if (kind == kArticleField) {
        ArticleTypeItems(menu, g, ref);
    }
}

void ArticleTypeChosen(GraphicRecord* g, Menu* menu, int32_t item) {
    MenuItem* entry = menu ? MenuGetItem(menu, item) : nullptr;
    if (!entry) return;
    std::string title = MenuItemGetTitle(entry);
    // A longer title does not fit a ShortString, whose length is one byte; the choice is then
    // dropped without any change.
    if (title.size() > 255) return;
    ShortString key = ShortStringFrom(title);
    ArticleItemKey(key);
    SelectionApplyArticleKey(g, key);
}

void ArticleMasterChoose(GraphicRecord* g) {
    if (ArtEnsureLoaded() != kStatusOK) {
        AlertMessage(kMessageNoArticleData);
        return;
    }
    NameDialogRecord record{kArticleKeyLength, ShortString{}};
    if (DialogRunSelectArtType(record, kArticleMasterDialog) >= 1)
        SelectionApplyArticleKey(g, ShortStringFrom(ShortStringView(record.name), kArticleKeyLength));
}

void SelectionApplyArticleKey(GraphicRecord* g, const ShortString& key) {
    if (!g) return;
    // With fewer than two selected objects the entry at selIndex is itself taken as the element.
    // In the other branch the loop meets the symbol's opening entry, and the element is the entry
    // right after it.
    if (g->selCount < 2) {
        if (ObjectEntry* e = ObjIndexEntry(g, g->selIndex)) SymbolApplyArticleKey(g, e, key);
    } else {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!e || !(e->status & kStatusSelected) || (e->status & kStatusDeleted) || KindOf(e) != kKindBegSymbol ||
                !ObjIsEditable(g, e))
                continue;
            if (ObjectEntry* element = ObjIndexEntry(g, i + 1)) SymbolApplyArticleKey(g, element, key);
            ++i; // the element is not examined again
        }
    }
    GraphicMarkModified(g);
    ArticleListsRefresh();
}

bool SymbolApplyArticleKey(GraphicRecord* g, ObjectEntry* element, const ShortString& key) {
    uint32_t ref = g && element ? ElementGetSymRef(g, element) : 0;
    if (ref < 1 || ref > SymRefCount()) return false;
    uint32_t owner = SymRefGetOwner(ref);
    if (owner < 1 || owner > SymRefCount()) return false;
    // A result of 0 ends here, before the master data is applied and before any window is redrawn.
    if (SymRefSetArticleKey(key, owner) == 0) return false;
    // Read after the key has been set, so it is the type the reference has now; 0 means there is
    // none to fill.
    if (uint32_t type = SymRefGetTyp(owner); type != 0) ArtApplyToType(key, type);
    GraphicRefreshArticleFields(g, int32_t(owner));
    // Another window may show a page with the same reference's article fields.
    for (Win* w : WinList())
        if (w != g->window && GetWindowKind(w) == kWindowSchematic) WindowRefreshArticleOfRef(w, int32_t(owner));
    return true;
}

void ArticleListsRefresh() {
    ListMarkModified();
    if (Win* parts = ListWindowOfKind(kWindowPartsList)) StkRefreshWindow(parts);
    // The argument is a set of column bits, so several columns could be named in one call.
    ListWindowsRefreshColumns(1u << kGerType);
}

bool ConnectionChangePotential(GraphicRecord* g) {
    ObjectEntry* e = g ? ObjIndexEntry(g, g->selIndex) : nullptr;
    const uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
    if (!item || ItemSize(item) < sizeof(FieldItemHead)) return false;
    uint32_t ref = ItemU32(item, offsetof(FieldItemHead, reference));
    // The low byte of the argument word is the pin number; SymbolDefinition numbers labels from 0
    // to 255, which fits it.
    int pin = int(ItemU32(item, offsetof(FieldItemHead, argument)) & 0xFF);
    if (ref < 1 || ref > SymRefCount()) return false;
    NameDialogRecord record{kPotentialLength, ShortString{}};
    SymRefGetPinLabel(record.name, ref, pin);
    record.name = ShortStringFrom(ShortStringView(record.name), kPotentialLength);
    if (DialogRunConnectionText(record, kPotentialDialog) != 1) return false;
    SymRefSetPotential(ref, pin, record.name);
    SymRefSetFlags(ref, kSymMarkPins);
    // Every open page shows the changed labels; the marks are cleared once all have been refreshed.
    for (Win* w : WinList()) {
        if (GetWindowKind(w) != kWindowSchematic) continue;
        GraphicWindowRecord* gw = GraphicWindowRecordOf(w);
        if (gw && gw->graphic && gw->graphic != g) GraphicRefreshChangedFields(gw->graphic);
    }
    // This page comes last: the other pages find their changed labels by the marks set above,
    // which must still stand while the loop runs.
    GraphicRefreshMarkedFields(g);
    ListWindowsRefreshColumns(256);
    GraphicMarkModified(g);
    return true;
}
