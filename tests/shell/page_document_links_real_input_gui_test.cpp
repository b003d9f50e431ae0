// Two page documents of the middle edition named by real input, in English and in German: the coils -K1 and -K2 on
// one, their contacts K1 and K2 on the other, each name typed into its designation field's editor by a double-click,
// the keys and Return; each document saved by Ctrl+S. The program quits and is started anew with both files, in
// either order: the coils show the names they were given, their contact images the places of their contacts, and
// the contacts the places of their coils, as while both were open.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "editing/text_edit_hooks.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "render/fields.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "shell/page_view.h"
#include "shell/schematic_hooks.h"
#include "shell/shell_state.h"
#include "support/dialog_driver.h"
#include "support/library_placing.h"
#include "support/page_document_windows.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/x_input.h"
#include "ui/text_field.h"

namespace fs = std::filesystem;

namespace {

using xinput::Point;
using xinput::XWindow;

struct Language {
    const char* name;
    uint16_t code;
};

const Language kLanguages[] = {{"English", kLanguageEnglish}, {"German", kLanguageGerman}};

std::string LanguageName(const ::testing::TestParamInfo<Language>& info) {
    return info.param.name;
}

class PageDocumentLinksRealInput : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        if (!wm_) wm_ = std::make_unique<xinput::WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
    }
    void TearDown() override {
        if (edition_.Running()) edition_.Stop();
        EditionSet(Edition::Zarvo);
        UILanguages[0] = kLanguageEnglish;
    }
    static void TearDownTestSuite() { wm_.reset(); }

    std::string Shot(const std::string& what) const {
        return xinput::ScreenshotPath(std::string("page_document_links_") + GetParam().name + "_" + what + ".png");
    }
    int Answer(const AlertSpec& a) {
        alerts_.push_back(a.message + " / " + a.informative);
        return 1;
    }
    // The middle edition started with its menus in the case's language.
    void Start() {
        alerts_.clear();
        edition_.Start(Edition::Dornel, tmp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
        UILanguages[0] = GetParam().code;
        MenuBarSet(nullptr);
        AppBuildMenus();
    }

    bool PumpUntil(const std::function<bool()>& condition) {
        return xinput::WaitUntil([&] {
            WinProcessEvents();
            return condition();
        });
    }
    XWindow XOf(Win* w) {
        std::string title = w ? WinGetTitle(w) : std::string();
        for (XWindow candidate : x_.WindowsOf(getpid())) {
            std::string shown = x_.Title(candidate);
            if (shown == title || shown == "*" + title) return candidate;
        }
        return 0;
    }
    XWindow Reach(Win* w) {
        WinSelect(w);
        XWindow xw = 0;
        bool reached = PumpUntil([&] {
            xw = XOf(w);
            return xw && x_.Viewable(xw) && x_.Managed(xw) && WinIsActive(w) && x_.HasFocus(xw);
        });
        EXPECT_TRUE(reached) << WinGetTitle(w) << " did not come to the front with the focus";
        return reached ? xw : 0;
    }
    // A document point of the window's page as a point of its client area.
    Point OnScreen(Win* w, float x, float y) {
        GraphicWindowRecord* r = GraphicWindowRecordOf(w);
        GraphicRecord* g = r->graphic;
        float sx = g->view.w / g->page.w, sy = g->view.h / g->page.h;
        double vx = g->view.x + (x - g->page.x) * sx, vy = g->view.y + (y - g->page.y) * sy;
        int wx = 0, wy = 0;
        gtk_widget_translate_coordinates(r->pageView->widget, w->window, int(vx), int(vy), &wx, &wy);
        return {wx, wy};
    }
    void Type(const std::string& text) {
        for (char c : text) {
            if (c >= 'A' && c <= 'Z')
                x_.Key(std::string(1, char(c - 'A' + 'a')), {"Shift_L"});
            else if (c == '-')
                x_.Key("minus");
            else
                x_.Key(std::string(1, c));
            WinProcessEvents();
        }
    }

    // A new document, its dialog taking the number it proposes: by Ctrl+N typed into the document in front, or by
    // File > New's own command while no document window (which carries the menu bar) is there to type into; its
    // window.
    Win* NewDocument() {
        const size_t before = PageDocumentWindows().size();
        DialogScript({[](Win* d) { PressOK(d); }, 0});
        if (Win* front = FrontDocumentWindowAny()) {
            if (!Reach(front)) return nullptr;
            x_.Key("n", {"Control_L"});
        } else {
            static_cast<void>(DocNewPage());
        }
        if (!PumpUntil([&] { return PageDocumentWindows().size() == before + 1; })) return nullptr;
        Win* w = PageDocumentWindows()[0];
        GraphicRecord* g = PageDocumentGraphic(w);
        g->flags |= 0x0001; // designations shown
        return w;
    }

    // The library symbol placed as the symbol tool places it at (x, y), then named by real input: a double-click on
    // its designation field opens the field's editor, the name is typed over what it shows and Return ends the edit.
    void PlaceAndName(Win* w, const std::string& symbolPath, float x, float y, const std::string& typed) {
        GraphicWindowRecord* r = GraphicWindowRecordOf(w);
        GraphicRecord* g = r->graphic;
        const int32_t field = PlaceLibrarySymbol(g, symbolPath, x, y);
        ASSERT_GT(field, 0);
        ZoomToStep(r, 7);
        GraphicWindowRevealObject(r, field);
        GraphicRefreshAfterChange(g);
        XWindow xw = Reach(w);
        ASSERT_NE(xw, 0u);
        PumpUntil([] { return true; });
        FloatRect f = ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, field)->offset));
        RectNormalize(f);
        x_.DoubleClickField(xw, OnScreen(w, f.x + f.w / 2, f.y + f.h / 2));
        ASSERT_TRUE(PumpUntil([&] {
            return EditIsActive(g) && g->selIndex == field && g->textField &&
                   gtk_widget_has_focus(g->textField->focusWidget);
        })) << "the designation field's editor did not open";
        x_.Key("a", {"Control_L"});
        Type(typed);
        x_.Key("Return");
        ASSERT_TRUE(PumpUntil([&] { return !EditIsActive(g); })) << "Return did not end the edit";
        EXPECT_TRUE(alerts_.empty()) << alerts_.front();
    }

    // Ctrl+S of a document never saved: the save panel is given the path.
    void SaveAs(Win* w, const std::string& path) {
        PanelScript({path});
        ASSERT_NE(Reach(w), 0u);
        x_.Key("s", {"Control_L"});
        ASSERT_TRUE(PumpUntil([&] { return fs::exists(path) && !WinIsModified(w); })) << "Ctrl+S did not save";
    }

    void Grab(Win* w, const std::string& what) {
        if (XWindow xw = Reach(w)) {
            ZoomToStep(GraphicWindowRecordOf(w), 4);
            GraphicRefreshAfterChange(PageDocumentGraphic(w));
            PumpUntil([] { return true; });
            for (int i = 0; i < 20; ++i)
                WinProcessEvents();
            x_.Grab(xw).WritePNG(Shot(what));
        }
    }

    static inline std::unique_ptr<xinput::WindowManager> wm_;
    xinput::XSession x_;
    TempFolder tmp_;
    std::vector<std::string> alerts_;
    PageDocumentEdition edition_;
};

TEST_P(PageDocumentLinksRealInput, WhatLinkedBeforeTheQuitLinksAfterBothAreOpenedAgain) {
    const std::string doc1 = tmp_ / "Doc1.vrd", doc2 = tmp_ / "Doc2.vrd";
    Start();
    Win* coils = NewDocument();
    ASSERT_NE(coils, nullptr) << "Ctrl+N opened no document";
    ASSERT_NO_FATAL_FAILURE(PlaceAndName(coils, DefaultLibrarySymbolPath("D", 1), 200, 200, "-K1"));
    ASSERT_NO_FATAL_FAILURE(PlaceAndName(coils, DefaultLibrarySymbolPath("D", 1), 500, 200, "-K2"));
    Win* contacts = NewDocument();
    ASSERT_NE(contacts, nullptr) << "Ctrl+N opened no second document";
    ASSERT_NO_FATAL_FAILURE(PlaceAndName(contacts, DefaultLibrarySymbolPath("E", 1), 200, 200, "K1"));
    ASSERT_NO_FATAL_FAILURE(PlaceAndName(contacts, DefaultLibrarySymbolPath("E", 1), 500, 200, "K2"));
    GraphicRecord* g1 = PageDocumentGraphic(coils);
    GraphicRecord* g2 = PageDocumentGraphic(contacts);
    // While both are open: the coils are named as typed, their contact images show where the contacts stand, the
    // contacts where their coils stand.
    const std::string names = ShownLabels(g1, 0xC1), slots = ShownLabels(g1, 0xC6),
                      contactNames = ShownLabels(g2, 0xC1), positions = ShownLabels(g2, 0xC4);
    EXPECT_EQ(names, "K1,K2");
    EXPECT_EQ(contactNames, "K1,K2");
    EXPECT_NE(slots.find("2.1"), std::string::npos) << slots;
    EXPECT_NE(slots.find("2.3"), std::string::npos) << slots;
    EXPECT_EQ(positions, "1.1,1.3");
    Grab(coils, "coils_before");
    Grab(contacts, "contacts_before");
    ASSERT_NO_FATAL_FAILURE(SaveAs(coils, doc1));
    ASSERT_NO_FATAL_FAILURE(SaveAs(contacts, doc2));
    edition_.Stop();

    int round = 0;
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{doc1, doc2}, std::vector<std::string>{doc2, doc1}}) {
        SCOPED_TRACE(round == 0 ? "Doc1 first" : "Doc2 first");
        Start();
        ShellOpenFiles(order);
        ASSERT_TRUE(PumpUntil([] { return PageDocumentWindows().size() == 2; }));
        Win* a = nullptr;
        Win* b = nullptr;
        for (Win* w : PageDocumentWindows()) {
            if (WindowCopyProxyURL(w) == doc1) a = w;
            if (WindowCopyProxyURL(w) == doc2) b = w;
        }
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(alerts_.empty()) << alerts_.front();
        EXPECT_FALSE(WinIsModified(a));
        EXPECT_FALSE(WinIsModified(b));
        EXPECT_EQ(ShownLabels(PageDocumentGraphic(a), 0xC1), names);
        EXPECT_EQ(ShownLabels(PageDocumentGraphic(a), 0xC6), slots);
        EXPECT_EQ(ShownLabels(PageDocumentGraphic(b), 0xC1), contactNames);
        EXPECT_EQ(ShownLabels(PageDocumentGraphic(b), 0xC4), positions);
        Grab(a, "coils_reopened_" + std::to_string(round));
        Grab(b, "contacts_reopened_" + std::to_string(round));
        edition_.Stop();
        ++round;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PageDocumentLinksRealInput, ::testing::ValuesIn(kLanguages), LanguageName);

} // namespace
