// The diagnostics viewer and the About box driven by scripted users: the topic pop-up, the index field and the
// stepper choose what the text area shows and carry remembered indexes from one topic to the next; Alt+About opens
// the viewer only over a document window; the About box goes away at a click or a key. Pictures of both are
// written to the build folder in German, English and French.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/project.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "diagnostics/app_info.h"
#include "platform/dialog.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "platform/win_gui_testutil.h"
#include "shell/menu_bar.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/about_box.h"
#include "ui/dialog_toolkit.h"

namespace {

std::filesystem::path ShotFolder() {
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "diagnostics";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string AreaText(View* view) {
    return TextViewGetText(ViewFindByTag(view, kAppInfoTextTag));
}

void ChooseTopic(View* view, int32_t topic) {
    // The pop-up's entries stand at their topic's position, the separator included.
    DialogSetPopupIndex(view, kAppInfoTopicTag, topic - 1);
    AppInfoTopicChosen(ViewFindByTag(view, kAppInfoTopicTag));
}

void TypeIndex(View* view, int32_t index) {
    View* field = ViewFindByTag(view, kAppInfoIndexTag);
    ControlSetText(field, std::to_string(index));
    AppInfoIndexTyped(field);
}

class AppInfoViewer : public ProjectTest {
protected:
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(AppInfoViewer, TopicsIndexesAndTheStepperShowTheChosenRecordAndCarryRememberedIndexes) {
    uint32_t ort = AddOrt("S2");
    uint32_t first = AddTag("K1", ort);
    uint32_t second = AddTag("Q5", ort);
    AddTaggedRef(0xC05, first, 11);
    AddTaggedRef(0xD11, second, 12);
    struct Seen {
        int32_t popupAtOpen = -1, stepperAfterTyping = -1, fieldAfterSwitch = -1, fieldAfterStep = -1;
        std::string symbol, tag, machine, farIndex;
        bool written = false;
    } seen;
    DialogScript({[&](Win* d) {
                      View* view = WinGetContentView(d);
                      seen.popupAtOpen = DialogGetPopupIndex(view, kAppInfoTopicTag);
                      ChooseTopic(view, kInfoSymbol);
                      TypeIndex(view, 2);
                      seen.stepperAfterTyping = DialogGetIntValue(view, kAppInfoStepperTag);
                      seen.symbol = AreaText(view);
                      ChooseTopic(view, kInfoKen); // the symbol's tag, without typing its number
                      seen.fieldAfterSwitch = DialogGetInt(view, kAppInfoIndexTag);
                      seen.tag = AreaText(view);
                      ControlClick(ViewFindByTag(view, kAppInfoStepperTag), true);
                      seen.fieldAfterStep = DialogGetInt(view, kAppInfoIndexTag);
                      ChooseTopic(view, kInfoSymbol);
                      TypeIndex(view, 123456);
                      seen.farIndex = AreaText(view);
                      ChooseTopic(view, kInfoMachine);
                      seen.machine = AreaText(view);
                      ChooseTopic(view, kInfoSymbol);
                      TypeIndex(view, 1);
                      WinShow(d);
                      WinProcessEvents();
                      seen.written = WriteWindowPNG(d, (ShotFolder() / "viewer-symbol.png").string());
                      ControlClick(WinGetDefaultButton(d));
                  },
                  0});
    AppInfoOpen(nullptr, kAppInfoDialog);
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(seen.popupAtOpen, 0); // no document window: the page topic comes first
    EXPECT_EQ(seen.stepperAfterTyping, 2);
    EXPECT_NE(seen.symbol.find("kind   0D11 Q"), std::string::npos) << seen.symbol;
    EXPECT_EQ(seen.fieldAfterSwitch, int32_t(second));
    EXPECT_NE(seen.tag.find("ken  Q5"), std::string::npos) << seen.tag;
    EXPECT_EQ(seen.fieldAfterStep, int32_t(second) - 1);
    EXPECT_EQ(std::count(seen.farIndex.begin(), seen.farIndex.end(), '\n'), 2) << seen.farIndex;
    EXPECT_NE(seen.machine.find("CPU Type "), std::string::npos) << seen.machine;
    EXPECT_EQ(appInfos.topic, kInfoSymbol);
    EXPECT_TRUE(seen.written);
}

TEST_F(AppInfoViewer, EscapeClosesTheViewer) {
    bool ended = false;
    DialogScript({[&](Win* d) {
                      ASSERT_TRUE(ShowAndWait(d));
                      SendKey(d, GDK_KEY_Escape, 0);
                      ended = d->modal && d->modal->stopped;
                  },
                  0});
    AppInfoOpen(nullptr, kAppInfoDialog);
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_TRUE(ended);
}

TEST_F(AppInfoViewer, AltAboutNeedsADocumentWindowAndPlainAboutShowsTheBoxUntilAClick) {
    bool clicked = false;
    DialogScript({[&](Win* d) {
                      View* pane = ViewFindByTag(WinGetContentView(d), kAboutPaneTag);
                      ASSERT_NE(pane, nullptr);
                      clicked = ViewSendMouseDown(pane, WinMouseEvent{});
                  },
                  7});
    // Alt held and no document window: nothing opens, the scripted answer stays unused.
    WinScriptModifiers(WinModOption);
    AboutCommand();
    WinScriptModifiers(-1);
    EXPECT_EQ(DialogScriptedLeft(), 1u);
    EXPECT_FALSE(clicked);
    // Without Alt the About box comes, and a click into it ends it.
    AboutCommand();
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_TRUE(clicked);
}

TEST_F(AppInfoViewer, AboutBoxShowsTheEditionAndVersionInEachLanguage) {
    struct Language {
        const char* name;
        uint16_t code;
    } languages[] = {{"de", kLanguageGerman}, {"en", kLanguageEnglish}, {"fr", kLanguageFrench}};
    for (const Language& language : languages) {
        Override<uint16_t> ui(UILanguages[0], language.code);
        std::string version;
        bool written = false;
        DialogScript({[&](Win* d) {
                          View* view = WinGetContentView(d);
                          version = ControlGetText(ViewFindByTag(view, 5));
                          WinShow(d);
                          WinProcessEvents();
                          written = WriteWindowPNG(
                              d, (ShotFolder() / (std::string("about-") + language.name + ".png")).string());
                          DialogEnd(d, 0);
                      },
                      0});
        EXPECT_EQ(DialogRunAbout(kAboutDialog), 0);
        EXPECT_NE(version.find("Version"), std::string::npos) << language.name << ": " << version;
        EXPECT_TRUE(written) << language.name;
    }
}
