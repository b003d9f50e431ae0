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
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "dxf/dxf_export.h"
#include "fileformats/page_file.h"
#include "lists/apply_texts.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "render/fields.h"
#include "shell/page_documents.h"
#include "shell/schematic_hooks.h"
#include "shell/shell_state.h"
#include "support/file_bytes.h"
#include "support/library_placing.h"
#include "support/page_document_windows.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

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

} // namespace
