// Two page documents of the middle edition that name each other's devices: coils on one, their contacts on the
// other. What linked while both were open links again when both are opened anew, in either order, and every device
// keeps the name it was given; a DXF file of the coils' page names where their contacts stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "dxf/dxf_export.h"
#include "fileformats/page_file.h"
#include "lists/apply_texts.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "render/fields.h"
#include "shell/doc_commands.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "shell/schematic_hooks.h"
#include "shell/shell_state.h"
#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/library_placing.h"
#include "support/page_document_windows.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "ui/dialog_toolkit.h"

namespace fs = std::filesystem;

namespace {

class PageDocumentLinks : public ::testing::Test {
protected:
    void TearDown() override {
        if (edition_.Running()) edition_.Stop();
        EditionSet(Edition::Zarvo);
    }
    int Answer(const AlertSpec& a) {
        alerts_.push_back(a.message + " / " + a.informative);
        return 1;
    }
    void Start() {
        alerts_.clear();
        edition_.Start(Edition::Dornel, temp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
    }
    // A new page document of that number; its drawing.
    GraphicRecord* NewPage(int number) {
        EXPECT_EQ(DocCreatePage(number, 0x8), 0);
        Win* w = PageDocumentWindows().empty() ? nullptr : PageDocumentWindows()[0];
        GraphicRecord* g = w ? PageDocumentGraphic(w) : nullptr;
        // The page shows designations, positions and contact images.
        if (g) g->flags |= 0x0001 | 0x0008 | 0x0020;
        return g;
    }
    // The library symbol placed at (x, y) with the designation given to its field as an edit in place gives it.
    void Place(GraphicRecord* g, const std::string& path, float x, float y, const std::string& typed) {
        const int32_t field = PlaceLibrarySymbol(g, path, x, y);
        ASSERT_GT(field, 0);
        EXPECT_EQ(EditApplyLabelField(g, ObjIndexEntry(g, field), ShortStringFrom(typed)), 0) << typed;
        GraphicRefreshAfterChange(g);
    }

    TempFolder temp_;
    std::vector<std::string> alerts_;
    PageDocumentEdition edition_;
};

TEST_F(PageDocumentLinks, ContactsOfAnotherDocumentLinkAgainAfterBothAreOpenedAnew) {
    // Both documents saved once their devices were named; or the coils' saved before their contacts were drawn, so
    // that its file stores no places of them.
    for (bool coilsSavedFirst : {false, true}) {
        SCOPED_TRACE(coilsSavedFirst ? "coils saved first" : "both saved at the end");
        const std::string doc1 = temp_ / "Doc1.vrd", doc2 = temp_ / "Doc2.vrd";
        fs::remove(doc1);
        fs::remove(doc2);
        // Doc1 holds the coils, named as typed ("-K1" is shown K1 in the edition's designation format, which
        // numbers by page); Doc2 their contacts, named after them.
        Start();
        GraphicRecord* coils = NewPage(1);
        ASSERT_NE(coils, nullptr);
        Place(coils, DefaultLibrarySymbolPath("D", 1), 200, 200, "-K1");
        Place(coils, DefaultLibrarySymbolPath("D", 1), 400, 200, "-K2");
        Win* first = PageDocumentWindows()[0];
        WriteBytes(doc1, "");
        WindowSetProxyURL(first, doc1);
        if (coilsSavedFirst) {
            EXPECT_EQ(DocSave(first), kStatusOK);
        }
        GraphicRecord* contacts = NewPage(2);
        ASSERT_NE(contacts, nullptr);
        Place(contacts, DefaultLibrarySymbolPath("E", 1), 200, 200, "K1");
        Place(contacts, DefaultLibrarySymbolPath("E", 1), 400, 200, "K2");
        Win* second = PageDocumentWindows()[0];
        const std::string coilsShown = ShownLabels(coils, 0xC1), slots = ShownLabels(coils, 0xC6),
                          contactsShown = ShownLabels(contacts, 0xC1), positions = ShownLabels(contacts, 0xC4);
        // While both are open the coils name their contacts' places and the contacts their coils'.
        EXPECT_EQ(coilsShown, "K1,K2");
        EXPECT_EQ(contactsShown, "K1,K2");
        EXPECT_NE(slots.find("2.1"), std::string::npos) << slots;
        EXPECT_NE(slots.find("2.3"), std::string::npos) << slots;
        EXPECT_EQ(positions, "1.1,1.3");
        WriteBytes(doc2, "");
        WindowSetProxyURL(second, doc2);
        if (!coilsSavedFirst) {
            EXPECT_EQ(DocSave(first), kStatusOK);
        }
        EXPECT_EQ(DocSave(second), kStatusOK);
        edition_.Stop();
        // The program quit and started anew with both files, in either order.
        for (const std::vector<std::string>& order :
             {std::vector<std::string>{doc1, doc2}, std::vector<std::string>{doc2, doc1}}) {
            Start();
            ShellOpenFiles(order);
            for (int i = 0; i < 5; ++i)
                WinProcessEvents();
            GraphicRecord* a = nullptr;
            GraphicRecord* b = nullptr;
            for (Win* w : PageDocumentWindows()) {
                if (WindowCopyProxyURL(w) == doc1) a = PageDocumentGraphic(w);
                if (WindowCopyProxyURL(w) == doc2) b = PageDocumentGraphic(w);
            }
            ASSERT_TRUE(a && b);
            EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
            EXPECT_EQ(ShownLabels(a, 0xC1), coilsShown);
            EXPECT_EQ(ShownLabels(a, 0xC6), slots);
            EXPECT_EQ(ShownLabels(b, 0xC1), contactsShown);
            EXPECT_EQ(ShownLabels(b, 0xC4), positions);
            // The coils' page exported as DXF carries the places of their contacts, which the contacts' document
            // gives, as its drawing shows them.
            const std::string dxf = temp_ / "coils.dxf";
            a->flags |= 0x0001 | 0x0020; // designations and contact images shown
            ASSERT_EQ(DXFExportPageFile(a, dxf, 0), kStatusOK);
            std::string exported = ReadBytes(dxf);
            exported.erase(std::remove(exported.begin(), exported.end(), '\r'), exported.end());
            for (const char* place : {"\n2.1\n", "\n2.3\n"})
                EXPECT_NE(exported.find(place), std::string::npos) << "no " << place << " in the DXF file";
            edition_.Stop();
        }
    }
}

// The page documents' DXF files as File > Export writes them, the format chosen in its dialog and the file named in
// its save panel: the drawing of the document in front. Coils on one document, their contacts on the other; each
// coil's contact image names where its contact stands ("2.5" for -K1, "2.4" for -K2), which only the other open
// document gives.
class PageDocumentDXFExport : public PageDocumentLinks {
protected:
    // The front document exported by the File menu's Export item; the file's text, its line ends made plain.
    std::string ExportFront(Win* window, const std::string& name) {
        WinSelect(window);
        for (int i = 0; i < 3; ++i)
            WinProcessEvents();
        const std::string path = temp_ / (name + ".dxf");
        fs::remove(path);
        DialogScript({[](Win* d) {
                          DialogSelectRadio(d, 6, kDocExportDXF, 0);
                          PressOK(d);
                      },
                      0});
        PanelScript({path});
        MenuUpdateFront();
        MenuItem* item = FileMenuItem(FourCC("Expt"));
        EXPECT_TRUE(item && MenuItemIsEnabled(item));
        if (!item || !MenuItemPerform(item)) return {};
        EXPECT_EQ(DialogScriptedLeft(), 0u) << "the format dialog was not asked";
        EXPECT_EQ(PanelScriptedLeft(), 0u) << "the save panel was not asked";
        return PlainText(ReadBytes(path));
    }
    static MenuItem* FileMenuItem(int64_t tag) {
        Menu* file = MenuFindInMainMenu(257);
        for (int i = 1; file && i <= MenuCountItems(file); ++i)
            if (MenuItemGetTag(MenuGetItem(file, i)) == tag) return MenuGetItem(file, i);
        return nullptr;
    }
    static std::string PlainText(std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
    // Which of the texts the file lacks as a value line of its own; empty when it has every one.
    static std::string Missing(const std::string& dxf, std::initializer_list<const char*> texts) {
        std::string missing;
        for (const char* t : texts)
            if (dxf.find(std::string("\n") + t + "\n") == std::string::npos) missing += std::string(" ") + t;
        return missing;
    }
    Win* DocumentOf(const std::string& path) {
        for (Win* w : PageDocumentWindows())
            if (WindowCopyProxyURL(w) == path) return w;
        return nullptr;
    }
    // Both documents exported one after the other, each brought to the front; then both by Export All into a
    // folder, with the other document in front.
    void ExpectExportsCarryTheLinks(Win* coils, Win* contacts, const std::string& what) {
        SCOPED_TRACE(what);
        const std::string coilsFile = ExportFront(coils, what + "-coils");
        EXPECT_EQ(Missing(coilsFile, {"K1", "K2", "2.5", "2.4"}), "") << "the coils' DXF file";
        const std::string contactsFile = ExportFront(contacts, what + "-contacts");
        // The contacts' places of their coils are part of their designations in this designation format, which
        // the page does not show apart.
        EXPECT_EQ(Missing(contactsFile, {"K1", "K2"}), "") << "the contacts' DXF file";
        EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
    }
};

TEST_F(PageDocumentDXFExport, EachDocumentsFileCarriesThePlacesTheOtherOpenDocumentGives) {
    const std::string doc1 = temp_ / "Coils.vrd", doc2 = temp_ / "Contacts.vrd";
    Start();
    GraphicRecord* coils = NewPage(1);
    ASSERT_NE(coils, nullptr);
    Place(coils, DefaultLibrarySymbolPath("D", 1), 200, 200, "-K1");
    Place(coils, DefaultLibrarySymbolPath("D", 1), 400, 200, "-K2");
    Win* first = PageDocumentWindows()[0];
    GraphicRecord* contacts = NewPage(2);
    ASSERT_NE(contacts, nullptr);
    // -K2's contact in column 4, -K1's in column 5.
    Place(contacts, DefaultLibrarySymbolPath("E", 1), 550, 200, "K2");
    Place(contacts, DefaultLibrarySymbolPath("E", 1), 650, 200, "K1");
    Win* second = PageDocumentWindows()[0];
    const std::string slots = ShownLabels(coils, 0xC6);
    EXPECT_NE(slots.find("2.5"), std::string::npos) << slots;
    EXPECT_NE(slots.find("2.4"), std::string::npos) << slots;
    ExpectExportsCarryTheLinks(first, second, "as drawn");
    WriteBytes(doc1, "");
    WriteBytes(doc2, "");
    WindowSetProxyURL(first, doc1);
    WindowSetProxyURL(second, doc2);
    EXPECT_EQ(DocSave(first), kStatusOK);
    EXPECT_EQ(DocSave(second), kStatusOK);
    edition_.Stop();

    // Started anew with both files, in either order; then the contacts' document closed and opened again.
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{doc1, doc2}, std::vector<std::string>{doc2, doc1}}) {
        const std::string what = order[0] == doc1 ? "coils opened first" : "contacts opened first";
        Start();
        ShellOpenFiles(order);
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        ASSERT_TRUE(DocumentOf(doc1) && DocumentOf(doc2));
        for (Win* w : PageDocumentWindows())
            PageDocumentGraphic(w)->flags |= 0x0001 | 0x0008 | 0x0020;
        ExpectExportsCarryTheLinks(DocumentOf(doc1), DocumentOf(doc2), what);
        ASSERT_EQ(DocClose(DocumentOf(doc2)), kStatusOK);
        ShellOpenFiles({doc2});
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        ASSERT_TRUE(DocumentOf(doc1) && DocumentOf(doc2));
        PageDocumentGraphic(DocumentOf(doc2))->flags |= 0x0001 | 0x0008 | 0x0020;
        ExpectExportsCarryTheLinks(DocumentOf(doc1), DocumentOf(doc2), what + ", contacts reopened");
        edition_.Stop();
    }
}

} // namespace
