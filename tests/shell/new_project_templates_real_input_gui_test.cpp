// File > New in the Zarvo program, run as a separate process in each interface language and reached only through
// keys: once the new project is named, the "Open Template" panel opens in the templates shipped beside the program,
// in the folder of the interface's language, whose frame is then chosen by its name in that language; the page made
// from it carries the title block's captions in that language. A panel cancelled leaves the project without a page,
// and the program says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/real_program.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace fs = std::filesystem;

namespace {

using namespace xinput;

struct Language {
    const char* code;
    const char* lang;
    const char* savePanel;     // the title of File > New's save panel
    const char* templatePanel; // the title of the panel that asks for the first page
    const char* insertDialog;  // the title of the page-number dialog that follows
    const char* frame;         // the A4 frame's template in that language
    const char* caption;       // a caption of its title block
    const char* foreign;       // the same caption in another language, which the page must not carry
};

class NewProjectTemplatesRealInput : public RealProgramTest<::testing::TestWithParam<Language>> {
protected:
    // The program started without a document: its menu bar in a window of its own and the library window, either
    // of which takes the menus' keys.
    void SetUp() override {
        ASSERT_TRUE(x_.Ready());
        wm_ = std::make_unique<WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        program_ = std::make_unique<Program>(ProgramPath("orvanta-zarvo"), std::vector<std::string>{},
                                             LanguageEnvironment(ProgramLanguage{GetParam().code, GetParam().lang}));
        ASSERT_TRUE(program_->Started());
        front_ = x_.WaitForFocusedWindow(program_->Pid());
        ASSERT_NE(front_, 0u) << "no window of the program took the focus\n" << program_->Errors();
    }
    std::string Shot(const std::string& what) const {
        return ScreenshotPath(std::string("new_project_") + GetParam().code + "_" + what + ".png");
    }
    // Ctrl+N (File > New), the new project's name typed into the save panel as a whole path: the
    // template panel that follows, once drawn; 0 when a step did not come about.
    XWindow NewProjectUpToTemplatePanel(const std::string& package) {
        x_.Key("n", {"Control_L"});
        XWindow save = x_.WaitForWindow(program_->Pid(), GetParam().savePanel);
        if (!save) x_.GrabScreen().WritePNG(Shot("no_save_panel"));
        if (!save || !x_.WaitForFocus(save)) return 0;
        x_.Key("a", {"Control_L"});
        if (!x_.TypeText(package)) return 0;
        x_.Key("Return");
        XWindow panel = x_.WaitForWindow(program_->Pid(), GetParam().templatePanel);
        if (!panel || !x_.WaitForFocus(panel)) return 0;
        Rect f = x_.Frame(panel);
        x_.WaitForStill(panel, Rect{0, 0, f.w, f.h});
        return panel;
    }

    XWindow front_ = 0;
};

} // namespace

TEST_P(NewProjectTemplatesRealInput, TheTemplatePanelOpensOnTheLanguagesTemplates) {
    const std::string package = tmp_ / "new.vrf";
    XWindow panel = NewProjectUpToTemplatePanel(package);
    ASSERT_NE(panel, 0u) << program_->Errors();
    x_.Grab(panel).WritePNG(Shot("template_panel"));
    // The frame named alone, as the panel's location: found only in the folder the panel shows.
    x_.Key("l", {"Control_L"});
    ASSERT_TRUE(x_.TypeText(GetParam().frame));
    x_.Key("Return");
    XWindow dialog = x_.WaitForWindow(program_->Pid(), GetParam().insertDialog);
    ASSERT_NE(dialog, 0u) << "the template was not taken from the panel's first folder\n" << program_->Errors();
    ASSERT_TRUE(x_.WaitForFocus(dialog));
    x_.Key("Return");
    ASSERT_TRUE(x_.WaitForWindowGone(dialog));

    // The new project's window with its first page; saved with Ctrl+S, the page holds the captions of the language.
    XWindow schematic = x_.WaitForWindow(program_->Pid(), "new.vrf");
    ASSERT_NE(schematic, 0u);
    ASSERT_TRUE(x_.WaitForFocus(schematic));
    SchematicLayout layout = SchematicLayoutOf(x_, schematic);
    x_.MoveTo(schematic, layout.rest);
    x_.WaitForStill(schematic, layout.pageView);
    x_.Key("s", {"Control_L"});
    const std::string page = package + "/0001.vrd";
    ASSERT_TRUE(WaitUntil([&] { return fs::is_regular_file(page) && fs::is_regular_file(package + "/main.vrm"); }))
        << "Ctrl+S did not save the new project";
    std::string bytes = ReadBytes(page);
    EXPECT_NE(bytes.find(std::string("\n") + GetParam().caption + "\n"), std::string::npos) << GetParam().caption;
    EXPECT_EQ(bytes.find(std::string("\n") + GetParam().foreign + "\n"), std::string::npos) << GetParam().foreign;
    x_.Grab(schematic).WritePNG(Shot("first_page"));
}

TEST_P(NewProjectTemplatesRealInput, ACancelledTemplatePanelIsReported) {
    const std::string package = tmp_ / "empty.vrf";
    XWindow panel = NewProjectUpToTemplatePanel(package);
    ASSERT_NE(panel, 0u) << program_->Errors();
    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    x_.Key("Escape");
    ASSERT_TRUE(x_.WaitForWindowGone(panel));
    // The message that the project has no page yet, in front of its window.
    XWindow alert = x_.WaitForNewWindow(program_->Pid(), known);
    for (int more = 0; alert && x_.Title(alert).find("empty.vrf") != std::string::npos && more < 2; ++more)
        alert = x_.WaitForNewWindow(program_->Pid(), x_.WindowsOf(program_->Pid()));
    ASSERT_NE(alert, 0u) << "nothing told that the project has no page";
    ASSERT_TRUE(x_.WaitForFocus(alert));
    Rect f = x_.Frame(alert);
    x_.WaitForStill(alert, Rect{0, 0, f.w, f.h});
    x_.Grab(alert).WritePNG(Shot("no_page"));
    x_.Key("Return");
    EXPECT_TRUE(x_.WaitForWindowGone(alert));
    EXPECT_TRUE(fs::is_directory(package)) << "the project stays, to be given a page";
}

INSTANTIATE_TEST_SUITE_P(Languages, NewProjectTemplatesRealInput,
                         ::testing::Values(Language{"en", "en_GB.UTF-8", "Save New Schematic", "Open Template",
                                                    "Insert Page", "Frame A4 landscape.vrd", "Created", "Erstellt"},
                                           Language{"de", "de_DE.UTF-8", "Neues Schema sichern", "Vorlage öffnen",
                                                    "Blatt einsetzen", "Rahmen A4 quer.vrd", "Erstellt", "Created"},
                                           Language{"fr", "fr_FR.UTF-8", "Enregistrer nouveau schéma", "Ouvrir modèle",
                                                    "Insérer une feuille", "Cadre A4 paysage.vrd", "Création",
                                                    "Erstellt"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.code); });
