// The cell editor of a list window under real input: the article master window runs in the test's own process and
// gets real pointer and key events through the XTest extension. A double click opens the editor in a cell; text
// typed past the cell's width wraps, and the editor grows by a line each time the text takes one more, and shrinks
// again as Backspace takes the text back. Screenshots of the window with the editor of one and of two lines go to
// the build folder's screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "library/articles.h"
#include "list_real_input_testutil.h"
#include "lists/article_window.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "shell/preferences.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/x_input.h"
#include "ui/item_bar.h"

namespace {

using xinput::XWindow;

class ListEditRealInput : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        // One window manager for the suite, started before the process's first window (see the cabinet's cases).
        if (!wm_) wm_ = std::make_unique<xinput::WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        ArtFree();
        artDatabase.file.clear();
        ArtCreateTable();
        ArtIndexRebuild();
        for (const char* key : {"K1", "K2", "K3"}) {
            int32_t record = ArtAppendRecord();
            ASSERT_NE(record, 0);
            ArtSetFlagsChar(record, 0);
            ArtReplaceField(ShortStringFrom(key), ArtRecordAt(ArtIndexCount()), 4);
            ArtReplaceField(ShortStringFrom("Relay"), ArtRecordAt(ArtIndexCount()), 5);
        }
        artDatabase.flags = 0;
    }
    void TearDown() override {
        listinput::PointerToScreenMiddle(x_, xw_);
        if (Win* w = ListWindowOfKind(kWindowArticles)) ListCloseWindow(w);
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        ArtFree();
        artDatabase.file.clear();
        ProjectTest::TearDown();
    }
    static void TearDownTestSuite() { wm_.reset(); }

    bool PumpUntil(const std::function<bool()>& condition) { return listinput::PumpUntil(condition); }
    void Open() {
        win_ = ListOpenWindow(kWindowArticles);
        ASSERT_NE(win_, nullptr);
        r_ = ListRecordOf(win_);
        ASSERT_NE(r_, nullptr);
        std::string title = WinGetTitle(win_);
        bool shown = listinput::WaitForWindowInFront(x_, win_, xw_);
        ASSERT_TRUE(shown) << "the article window did not come to the front with the focus: " << title;
    }
    // The middle of a cell (row, field's column) as a point of the X window's client area.
    xinput::Point Cell(int32_t row, uint32_t field) {
        int32_t item = ListColumnItem(r_->header, field);
        FloatRect t = ListTableFrame(r_);
        FloatPoint p{t.x + ListColumnX(r_, item) + ItemBarGetItemWidth(r_->header, item) / 2,
                     t.y + ListRowY(r_, row) + float(r_->rowHeight) / 2};
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(win_->content->widget, win_->window, int(p.x), int(p.y), &x, &y);
        return {x, y};
    }
    double EditorHeight() const { return r_->openField ? ViewGetFrame(r_->openField).h : -1; }
    // A rect of the table view as a rect of the X window's client area.
    xinput::Rect InClient(const FloatRect& rect) {
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(r_->tableView->widget, win_->window, int(rect.x), int(rect.y), &x, &y);
        return {x, y, int(rect.w), int(rect.h)};
    }
    // The pixels inside the editor's frame that the table's own drawing leaves other than white: the rows under the
    // editor where they show through its text.
    int InkUnderEditor() {
        FloatRect t = ListTableFrame(r_);
        GfxContext* bitmap = GfxViewBitmapContextCreate(int(t.w), int(t.h));
        if (bitmap == nullptr) return -1;
        ListDrawTable(r_, bitmap, FloatRect{0, 0, t.w, t.h});
        GfxRect f = ViewGetFrame(r_->openField);
        int ink = 0;
        for (int y = int(f.y); y < int(f.y + f.h); ++y)
            for (int x = int(f.x); x < int(f.x + f.w); ++x) {
                GfxRGBA8 c = GfxBitmapContextGetPixel(bitmap, x, y);
                if (c.r != 255 || c.g != 255 || c.b != 255) ++ink;
            }
        GfxContextRelease(bitmap);
        return ink;
    }
    std::string Text() const { return r_->openField ? TextViewGetText(r_->openField) : std::string(); }
    // The window once it shows something other than `before` (when given) and stands still (two grabs alike), written
    // to the screenshots; that grab.
    xinput::Image Shot(const std::string& what, const xinput::Image& before) {
        xinput::Image last;
        bool still = PumpUntil([&] {
            xinput::Image now = x_.Grab(xw_);
            bool done = (before.Empty() || xinput::DifferingPixels(now, before) != 0) && !last.Empty() &&
                        xinput::DifferingPixels(now, last) == 0;
            last = now;
            return done;
        });
        EXPECT_TRUE(still) << "the window did not show the change: " << what;
        last.WritePNG(xinput::ScreenshotPath("list_edit_real_input_" + what + ".png"));
        return last;
    }

    Override<PrfRecord> prefs_{prf};
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    xinput::XSession x_;
    static inline std::unique_ptr<xinput::WindowManager> wm_;
    Win* win_ = nullptr;
    ListWindowRecord* r_ = nullptr;
    XWindow xw_ = 0;
};

} // namespace

TEST_F(ListEditRealInput, TheCellEditorGrowsWithWrappedTextAndShrinksAsItIsDeleted) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // The description cell of row 2: a double click opens its editor.
    xinput::Point cell = Cell(2, 5);
    x_.Click(xw_, cell);
    x_.Click(xw_, cell);
    ASSERT_TRUE(PumpUntil([&] { return r_->openField != nullptr && WinGetFocusView(win_) == r_->openField; }))
        << "no cell editor opened on the double click";
    ASSERT_EQ(r_->currentRow, 2);
    const double line = TextViewGetFirstLineHeight(r_->openField);
    ASSERT_GT(line, 10);
    EXPECT_NEAR(EditorHeight(), line, 0.01) << "one line of text, one line high";
    const double width = ViewGetFrame(r_->openField).w;

    // The cell's text goes; then a text wider than the cell wraps: the editor is two lines high, then three.
    ASSERT_EQ(Text(), "Relay");
    x_.Key("End");
    for (int i = 0; i < 5; ++i)
        x_.Key("BackSpace");
    ASSERT_TRUE(PumpUntil([&] { return Text().empty(); })) << Text();
    const xinput::Image empty = Shot("empty", {});
    // The two rows under the one-line editor, beyond its white ground and focus ring.
    const GfxRect oneLine = ViewGetFrame(r_->openField);
    const xinput::Rect rowsBelow = InClient(FloatRect{float(oneLine.x) - 8, float(oneLine.y + oneLine.h) + 8,
                                                      float(oneLine.w) + 16, 2 * float(r_->rowHeight)});
    const xinput::Image rowsBefore = x_.Grab(xw_, rowsBelow);
    const std::string words = "Contactor for the main drive";
    ASSERT_TRUE(x_.TypeText(words));
    ASSERT_TRUE(PumpUntil([&] { return Text() == words; })) << Text();
    ASSERT_GT(TextViewGetLineCount(r_->openField), 1) << "the text must be wider than the cell (" << width << ")";
    EXPECT_TRUE(PumpUntil([&] { return std::abs(EditorHeight() - TextViewGetLineCount(r_->openField) * line) < 0.01; }))
        << EditorHeight() << " for " << TextViewGetLineCount(r_->openField) << " lines";
    const xinput::Image wrapped = Shot("wrapped", empty);
    EXPECT_EQ(InkUnderEditor(), 0) << "the editor that grew stands on white: no row shows through its text";
    const int32_t twoLines = TextViewGetLineCount(r_->openField);
    ASSERT_TRUE(x_.TypeText(" of the conveyor belt at the end"));
    ASSERT_TRUE(PumpUntil([&] { return TextViewGetLineCount(r_->openField) > twoLines; }));
    EXPECT_TRUE(PumpUntil([&] { return std::abs(EditorHeight() - TextViewGetLineCount(r_->openField) * line) < 0.01; }))
        << EditorHeight() << " for " << TextViewGetLineCount(r_->openField) << " lines";
    ASSERT_TRUE(PumpUntil([&] { return xinput::DifferingPixels(x_.Grab(xw_, rowsBelow), rowsBefore) != 0; }))
        << "the taller editor covers the rows under the first line";

    // Backspace takes the text back to a word: one line again, and the editor one line high.
    size_t length = Text().size();
    for (size_t i = 0; i + 5 < length; ++i)
        x_.Key("BackSpace");
    ASSERT_TRUE(PumpUntil([&] { return Text() == "Conta"; })) << Text();
    EXPECT_EQ(TextViewGetLineCount(r_->openField), 1);
    EXPECT_NEAR(EditorHeight(), line, 0.01);
    Shot("shrunk", wrapped);
    // The rows the taller editor covered show again as they were before it grew.
    EXPECT_TRUE(xinput::WaitUntil(
        [&] {
            WinProcessEvents();
            return xinput::DifferingPixels(x_.Grab(xw_, rowsBelow), rowsBefore) == 0;
        },
        xinput::Millis(5000)))
        << "the rows under the shrunk editor were not drawn again";

    // Return commits the text the editor showed.
    x_.Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return r_->openField == nullptr; }));
    ShortString stored;
    ArtGetFieldAt(stored, ArtRowArticle(r_, 2), 5);
    EXPECT_EQ(ShortStringToStd(stored), "Conta");
}
