// The Help menu's short instructions: the keyboard shortcuts of the menus, shipped as a document in each language.
// In every edition and language the item can be chosen and opens the document of that language, and the document
// names every key the edition's menus install, with the item it chooses, and no key they do not install.
#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/overlay_menu_items.h"
#include "core/ui_languages.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/menu.h"
#include "platform/pdf.h"
#include "platform/win.h"
#include "shell/help_menu.h"
#include "shell/menu_bar.h"
#include "support/file_bytes.h"
#include "support/overrides.h"
#include "support/page_document_windows.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

struct Language {
    const char* folder;
    uint16_t code;
    const char* document;                   // the name the Help menu opens
    const char *ctrl, *alt, *shift, *super; // the modifier keys as the document names them
    const char *minus, *plus;               // the keys "-" and "+"
};

const Language kLanguages[] = {
    {"en", kLanguageEnglish, "ShortInstructions.pdf", "Ctrl", "Alt", "Shift", "Super", "Minus", "Plus"},
    {"de", kLanguageGerman, "Kurzbefehle.pdf", "Strg", "Alt", "Umschalt", "Super", "Minus", "Plus"},
    {"fr", kLanguageFrench, "Raccourcis.pdf", "Ctrl", "Alt", "Maj", "Super", "Moins", "Plus"},
};

struct EditionName {
    Edition edition;
    const char* name;
};
const EditionName kEditions[] = {
    {Edition::Zarvo, "Orvanta Zarvo"}, {Edition::Dornel, "Orvanta Dornel"}, {Edition::Fennik, "Orvanta Fennik"}};

constexpr int64_t kHelpMenu = 264, kShortInstructionsItem = 7;

// The key of a menu item as the document writes it: the modifiers held (an upper-case letter also needs Shift),
// then the key, letters in upper case.
std::string KeyText(const Language& l, const std::string& key, uint32_t modifiers) {
    std::string out;
    auto add = [&](const char* part) { out += std::string(part) + "+"; };
    const bool upper = key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z';
    if (modifiers & WinModCommand) add(l.ctrl);
    if (modifiers & WinModOption) add(l.alt);
    if (modifiers & WinModControl) add(l.super);
    if ((modifiers & WinModShift) || upper) add(l.shift);
    if (key == "-")
        out += l.minus;
    else if (key == "+")
        out += l.plus;
    else if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
        out += char(key[0] - 'a' + 'A');
    else
        out += key;
    return out;
}

std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

struct KeyedItem {
    std::string key, title;
};

// Every item of the menu bar that has a key, its title with the edition's name made plain "Orvanta".
void CollectKeys(Menu* menu, const Language& l, const std::string& edition, std::vector<KeyedItem>& out) {
    for (int i = 1; menu && i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        if (MenuItemIsSeparator(item)) continue;
        if (Menu* sub = MenuItemGetSubmenu(item)) CollectKeys(sub, l, edition, out);
        const std::string key = MenuItemGetKeyEquivalent(item);
        if (key.empty()) continue;
        std::string title = Trimmed(MenuItemGetTitle(item));
        for (size_t at = title.find(edition); at != std::string::npos; at = title.find(edition))
            title.replace(at, edition.size(), "Orvanta");
        out.push_back({KeyText(l, key, MenuItemGetKeyModifiers(item)), title});
    }
}

// The document's shortcut lines ("- KEY: what it chooses"), by key.
std::multimap<std::string, std::string> ShortcutLines(const std::string& text) {
    std::multimap<std::string, std::string> lines;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        if (line.rfind("- ", 0) != 0) continue;
        const size_t colon = line.find(": ", 2);
        if (colon != std::string::npos) lines.emplace(line.substr(2, colon - 2), line.substr(colon + 2));
    }
    return lines;
}

class ShortInstructions : public ::testing::Test {
protected:
    void TearDown() override {
        if (edition_.Running()) edition_.Stop();
        EditionSet(Edition::Zarvo);
        UILanguages[0] = kLanguageEnglish;
    }
    // The edition started with its menus built in the language.
    void Start(Edition edition, const Language& l) {
        edition_.Start(edition, temp_ / "prefs.conf", [](const AlertSpec&) { return 1; });
        UILanguages[0] = l.code;
        MenuBarSet(nullptr);
        AppBuildMenus();
    }
    TempFolder temp_;
    PageDocumentEdition edition_;
};

TEST_F(ShortInstructions, TheDocumentNamesEveryKeyOfTheMenusAndNoOther) {
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.folder);
        const std::string text = ReadBytes(std::string(TestSourceDir()) + "/docs/shortcuts/" + l.folder + ".txt");
        ASSERT_FALSE(text.empty());
        const std::multimap<std::string, std::string> lines = ShortcutLines(text);
        std::set<std::string> installed;
        for (const EditionName& e : kEditions) {
            SCOPED_TRACE(e.name);
            Start(e.edition, l);
            std::vector<KeyedItem> keyed;
            CollectKeys(MenuBarGet(), l, e.name, keyed);
            EXPECT_GT(keyed.size(), 40u) << "the menus were built";
            for (const KeyedItem& k : keyed) {
                installed.insert(k.key);
                bool named = false;
                auto [first, last] = lines.equal_range(k.key);
                for (auto it = first; it != last && !named; ++it)
                    named = it->second.find(k.title) != std::string::npos;
                EXPECT_TRUE(named) << k.key << " " << k.title << " is not in the document";
            }
            edition_.Stop();
        }
        for (const auto& [key, what] : lines)
            EXPECT_TRUE(installed.count(key)) << key << " (" << what << ") is no key of any edition's menus";
    }
}

TEST_F(ShortInstructions, EveryEditionOpensTheDocumentOfItsLanguage) {
    const std::string shipped = std::string(TestBinaryDir()) + "/resources";
    FilesSetResourceFolder(shipped);
    AtScopeEnd back([] { FilesSetResourceFolder(""); });
    // The document the program hands to the desktop's reader is taken here, as the path inside the resources.
    std::vector<std::string> opened;
    const LaunchReceiver saved = LaunchSetReceiver([&](const std::string& url) {
        gchar* path = g_filename_from_uri(url.c_str(), nullptr, nullptr);
        std::string file = path ? path : url;
        g_free(path);
        opened.push_back(file.rfind(shipped + "/", 0) == 0 ? file.substr(shipped.size() + 1) : file);
        return kLaunchOK;
    });
    AtScopeEnd restore([&saved] { LaunchSetReceiver(saved); });
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.folder);
        // The build laid the document out in the language's folder.
        PdfDoc* doc = PdfDocCreateWithFile(shipped + "/" + l.folder + "/" + l.document);
        ASSERT_NE(doc, nullptr) << l.document;
        EXPECT_GE(PdfDocGetPageCount(doc), 1u);
        PdfDocRelease(doc);
        for (const EditionName& e : kEditions) {
            SCOPED_TRACE(e.name);
            Start(e.edition, l);
            MenuItem* item = MenuGetItem(MenuFindInMainMenu(kHelpMenu), kShortInstructionsItem);
            ASSERT_NE(item, nullptr);
            MenuUpdateFront();
            EXPECT_TRUE(MenuItemIsEnabled(item)) << MenuItemGetTitle(item);
            opened.clear();
            EXPECT_TRUE(MenuItemPerform(item));
            EXPECT_EQ(opened, std::vector<std::string>{std::string(l.folder) + "/" + l.document});
            edition_.Stop();
        }
    }
}

} // namespace
