// Alerts and messages by number: file errors named by their file, the silence of a cancel, the save-changes
// question's three answers, and the page-deletion question by count.
#include "ui/alerts.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/status.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/win.h"

namespace {

// Scripted answers take the user's place: each alert shown is recorded in shown_ and answered with
// answer_, and the test then compares texts, buttons and return values. SetUp switches to English,
// the language of the expected strings, and queues one answer; a test that shows more alerts
// queues more through Answer. TearDown uses up what is left and restores the language.
class Alerts : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UILanguages[0];
        UILanguages[0] = kLanguageEnglish;
        // answer_ is read when the alert runs, not when the script is queued, so a later Answer(3)
        // also changes what scripts already waiting will return.
        AlertScriptWith([this](const AlertSpec& a) {
            shown_.push_back(a);
            return answer_;
        });
    }
    void TearDown() override {
        // The waiting scripts point to this fixture, so they must be used up before it is
        // destroyed. The loop ends because each AlertRun takes one script.
        while (AlertScriptedLeft() > 0)
            AlertRun(AlertSpec{});
        UILanguages[0] = saved_;
    }
    // Scripts one more answer and returns what the alerts showed so far.
    void Answer(int button) {
        answer_ = button;
        AlertScriptWith([this](const AlertSpec& a) {
            shown_.push_back(a);
            return answer_;
        });
    }
    uint16_t saved_ = 0;
    int answer_ = 1;
    std::vector<AlertSpec> shown_;
};

} // namespace

TEST_F(Alerts, FileErrorsNameTheFileAndCancelStaysSilent) {
    struct Case {
        const char* what;
        int32_t base, code;
        const char* title;       // expected message line, empty: nothing shown
        const char* informative; // expected informative text
    } cases[] = {
        {"save write error", kMessageSaveError, kStatusSectionNotWritten,
         "Save document “Works.vrf” error:", "File write error!"},
        {"negative code names itself", kMessageOpenError, -1, "Open document “Works.vrf” error:", "Unknown error -1"},
        {"user cancel", kMessageSaveError, kStatusCancel, "", ""},
    };
    for (const Case& c : cases) {
        shown_.clear();
        // The beep counter runs on across cases, so only the difference from here counts.
        uint32_t beeps = WinBeepCount();
        // The code comes back unchanged whether or not an alert was shown. The path ends in a
        // slash, yet the message must still name “Works.vrf”.
        EXPECT_EQ(AlertFileError("/tmp/projects/Works.vrf/", c.base, c.code), c.code) << c.what;
        if (*c.title == 0) {
            EXPECT_TRUE(shown_.empty()) << c.what;
            EXPECT_EQ(WinBeepCount(), beeps) << c.what;
            continue;
        }
        // Queued after the alert to replace the script it used: the second case runs on the one
        // queued by the first. The cancel case uses none.
        Answer(1);
        ASSERT_EQ(shown_.size(), 1u) << c.what;
        EXPECT_EQ(shown_[0].message, c.title) << c.what;
        EXPECT_EQ(shown_[0].informative, c.informative) << c.what;
        EXPECT_EQ(WinBeepCount(), beeps + 1) << c.what;
    }
}

TEST_F(Alerts, SaveChangesOffersThreeButtonsAndMapsTheAnswer) {
    struct Case {
        int button;
        int answer;
    } cases[] = {{1, kSaveChangesSave}, {2, kSaveChangesCancel}, {3, kSaveChangesDontSave}};
    for (const Case& c : cases) {
        shown_.clear();
        // In the first round SetUp's script is still waiting as well, but both return the current
        // answer_, so it does not matter which one runs.
        Answer(c.button);
        // Buttons are numbered from 1 in the order of the list below, so 2 is Cancel and 3 is
        // Don't Save.
        EXPECT_EQ(AlertSaveChangesURL("/home/u/Plant 4.vrf"), c.answer) << c.button;
        ASSERT_FALSE(shown_.empty());
        EXPECT_EQ(shown_[0].message, "Do you want to save the changes you made in the document “Plant 4.vrf”?");
        EXPECT_EQ(shown_[0].buttons, (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
        EXPECT_TRUE(shown_[0].informative.empty());
    }
}

TEST_F(Alerts, DeletingPagesAsksByCount) {
    // Runs on the script from SetUp, whose answer 1 is the front button, Delete.
    EXPECT_TRUE(AlertConfirmDeletePages(1));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].message, "Delete Page:");
    EXPECT_EQ(shown_[0].buttons.front(), "Delete");
    Answer(2);
    EXPECT_FALSE(AlertConfirmDeletePages(3));
    // shown_ was not cleared, so the second question stands at index 1.
    ASSERT_GE(shown_.size(), 2u);
    EXPECT_EQ(shown_[1].message, "Delete Pages:");
    EXPECT_NE(shown_[1].informative.find("the 3 selected pages"), std::string::npos) << shown_[1].informative;
}

TEST_F(Alerts, MessagesFillTheirPlaceholders) {
    EXPECT_EQ(AlertFileMessage("/tmp/drawing.pdf", 841), 0);
    ASSERT_EQ(shown_.size(), 1u);
    std::string all = shown_[0].message + shown_[0].informative;
    EXPECT_NE(all.find("drawing.pdf"), std::string::npos) << all;
    EXPECT_EQ(all.find("^"), std::string::npos) << "no placeholder is left: " << all;
    shown_.clear();
    EXPECT_EQ(AlertFileMessage("", 841), 0);
    EXPECT_TRUE(shown_.empty()) << "no file name, no message";
}

// The texts of counted messages put the count right after a word; the count brings its own leading blank.
TEST_F(Alerts, CountsStandApartFromTheWordBeforeThem) {
    struct Case {
        int32_t number;
        const char* informative;
    } cases[] = {
        {7, "There were found 7 incorrect objects. They were removed."},
        {1200, "There were found 1200 incorrect objects. They were removed."},
        {0, "There were found incorrect objects. They were removed."},
    };
    for (const Case& c : cases) {
        shown_.clear();
        Answer(1);
        EXPECT_EQ(AlertFileErrorNumber("/tmp/projects/Motor.vrf", 512, 568, c.number), 0);
        ASSERT_EQ(shown_.size(), 1u) << c.number;
        EXPECT_NE(shown_[0].message.find("Motor.vrf"), std::string::npos) << shown_[0].message;
        // The number 1200 appears without a thousands separator, and for 0 both the number and its
        // blank drop out, leaving a single blank between the words.
        EXPECT_EQ(shown_[0].informative, c.informative) << c.number;
    }
}
