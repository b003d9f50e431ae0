// The page-number field of the New Page and Insert Page dialogs (the middle edition's New uses the New Page dialog)
// under real keys typed on the test's X server: the dialog runs modally in the test's own process and opens with its
// number selected, as every text field does; the test types into it once the dialog has the keyboard focus.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/x_input.h"
#include "ui/alerts.h"
#include "ui/page_dialogs.h"

namespace {

using xinput::XWindow;

class PageDialogsRealInput : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        AddPage(1);
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        wm_ = std::make_unique<xinput::WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
    }
    void TearDown() override {
        wm_.reset();
        ProjectTest::TearDown();
    }

    // Runs the dialog; once a window of this process that was not there before has the keyboard focus, the keys are
    // typed into it one by one, each once the window stands still, and the window is pictured before the last one.
    int RunTyping(const std::function<int()>& run, const std::vector<std::string>& keys, const std::string& shot) {
        struct Typing {
            PageDialogsRealInput* self;
            std::vector<XWindow> known;
            std::vector<std::string> keys;
            std::string shot;
            XWindow dialog = 0;
            xinput::Image last;
            size_t next = 0;
            gint64 deadline = 0;
        } typing{this, x_.WindowsOf(getpid()), keys, shot};
        typing.deadline = g_get_monotonic_time() + gint64(xinput::kWait.count()) * 1000;
        guint source = g_timeout_add(
            20,
            [](gpointer data) -> gboolean {
                auto* t = static_cast<Typing*>(data);
                xinput::XSession& x = t->self->x_;
                if (g_get_monotonic_time() > t->deadline) {
                    ADD_FAILURE() << "the dialog never had the keyboard focus";
                    return G_SOURCE_REMOVE;
                }
                if (!t->dialog)
                    for (XWindow w : x.WindowsOf(getpid()))
                        if (std::find(t->known.begin(), t->known.end(), w) == t->known.end() && x.HasFocus(w))
                            t->dialog = w;
                if (!t->dialog) return G_SOURCE_CONTINUE;
                // Each key goes once the dialog shows what the keys before it did: two grabs alike.
                xinput::Image now = x.Grab(t->dialog);
                bool still = !t->last.Empty() && xinput::DifferingPixels(now, t->last) == 0;
                t->last = now;
                if (!still) return G_SOURCE_CONTINUE;
                t->last = xinput::Image{};
                if (t->next == t->keys.size() - 1 && !t->shot.empty()) now.WritePNG(xinput::ScreenshotPath(t->shot));
                if (t->next < t->keys.size()) x.Key(t->keys[t->next++]);
                return t->next < t->keys.size() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
            },
            &typing);
        int result = run();
        if (typing.next < typing.keys.size()) g_source_remove(source);
        EXPECT_EQ(typing.next, typing.keys.size()) << "keys typed";
        return result;
    }

    xinput::XSession x_;
    std::unique_ptr<xinput::WindowManager> wm_;
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

} // namespace

// A number typed over the selected one replaces it; a field emptied with Backspace stays empty until the next digit,
// and OK on an empty field is refused with its message, the dialog staying open for Escape.
TEST_F(PageDialogsRealInput, TypingOverTheProposedNumberGivesTheNumberTyped) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        int result;
        int32_t number;
        int alerts;
    };
    const Case cases[] = {
        {"typed over", {"2", "Return"}, 1, 2, 0},
        {"emptied, then typed", {"BackSpace", "3", "Return"}, 1, 3, 0},
        {"two digits over", {"1", "4", "Return"}, 1, 14, 0},
        {"emptied and confirmed", {"BackSpace", "Return", "Escape"}, 0, 5, 1},
    };
    for (bool insert : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(insert ? "Insert Page: " : "New Page: ") + c.what);
            int alerts = 0;
            AlertScriptWith([&](const AlertSpec&) {
                ++alerts;
                return 1;
            });
            int32_t number = 0;
            std::string shot =
                std::string("page_number_") + (insert ? "insert_" : "new_") + std::to_string(&c - cases) + ".png";
            int result = RunTyping(
                [&] {
                    if (insert) {
                        InsertPageRecord record{5};
                        int r = DialogRunInsertPage(record, 8110);
                        number = record.number;
                        return r;
                    }
                    NewPageRecord record{5, 0};
                    int r = DialogRunNewPage(record, 8100);
                    number = record.number;
                    return r;
                },
                c.keys, shot);
            int shown = alerts;
            while (AlertScriptedLeft() > 0)
                static_cast<void>(AlertRun(AlertSpec{}));
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(shown, c.alerts) << "messages shown";
        }
    }
}
