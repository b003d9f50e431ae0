// The symbol editor under real input: the program opens a symbol file in its symbol window, and the kind cell of
// the window's tool bar is clicked; its pop-up is answered with the keyboard as a user may. The kind cell shows the
// chosen kind and the article types button follows: enabled for a terminal, and for a graphic again exactly as the
// window showed them at the start.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "library/symbol_file.h"
#include "support/real_program.h"
#include "support/test_library.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace {

using namespace xinput;

// The symbol window's tool bar, below the menu bar, in the English interface: the kind cell and the article types
// button beside it.
constexpr Rect kKindCell{100, 37, 196, 22};
constexpr Point kKindCellCentre{200, 48};
constexpr Rect kArticlesButton{310, 27, 90, 50};
constexpr Rect kBelowKindCell{100, 65, 200, 40}; // where the pop-up opens, above the rulers
constexpr Point kRest{600, 55};                  // beside the tool bar's last button

bool Same(const Image& a, const Image& b) {
    return !a.Empty() && DifferingPixels(a, b) == 0;
}

class SymbolEditorRealInput : public RealProgramTest<> {
protected:
    void SetUp() override {
        file_ = tmp_ / "Lampe.vrs";
        SymbolRecord record{};
        BuildShapeSymbol(record, 0, {"Lampe", "", 60, 3}); // its drawing only: a graphic
        ASSERT_EQ(SymbolSaveRecord(file_, record), kStatusOK);
        SymbolRecordRelease(record);
        ASSERT_NO_FATAL_FAILURE(StartProgram(file_, "Lampe.vrs", editor_));
        x_.MoveTo(editor_, kRest);
        ASSERT_FALSE(x_.WaitForStill(editor_, kKindCell).Empty());
        ASSERT_FALSE(x_.WaitForStill(editor_, kArticlesButton).Empty());
    }
    void TearDown() override {
        if (editor_) x_.Grab(editor_).WritePNG(ScreenshotPath("real_input_symbol_editor_end.png"));
        StopProgram();
    }
    // Waits until the part of the window shows `expected`; when it does not, what it shows is written beside the
    // screenshots.
    bool WaitToShow(const Rect& part, const Image& expected) {
        if (WaitUntil([&] { return Same(x_.Grab(editor_, part), expected); })) return true;
        x_.Grab(editor_, part).WritePNG(ScreenshotPath("real_input_symbol_editor_mismatch.png"));
        return false;
    }
    // Opens the kind pop-up with a click and chooses the item reached with `downs` presses of the Down key.
    bool ChooseKind(int downs) {
        Image closed = x_.Grab(editor_, kBelowKindCell);
        x_.Click(editor_, kKindCellCentre);
        if (x_.WaitForChange(editor_, kBelowKindCell, closed).Empty()) return false;
        for (int i = 0; i < downs; ++i)
            x_.Key("Down");
        x_.Key("Return");
        x_.MoveTo(editor_, kRest);
        return WaitUntil([&] { return Same(x_.Grab(editor_, kBelowKindCell), closed); });
    }

    std::string file_;
    XWindow editor_ = 0;
};

} // namespace

TEST_F(SymbolEditorRealInput, TheKindCellsPopUpChangesTheKindAndTheArticleTypesButtonFollows) {
    // The file's symbol is a graphic: no article types.
    Image cell0 = x_.Grab(editor_, kKindCell), articles0 = x_.Grab(editor_, kArticlesButton);
    x_.Grab(editor_).WritePNG(ScreenshotPath("real_input_symbol_editor_graphic.png"));

    // Down nine times: the separators are passed over, the ninth entry is "Terminal".
    ASSERT_TRUE(ChooseKind(9)) << "the pop-up did not open and close";
    Image cell1 = x_.WaitForChange(editor_, kKindCell, cell0);
    ASSERT_FALSE(cell1.Empty()) << "the kind cell still shows the graphic";
    Image articles1 = x_.WaitForChange(editor_, kArticlesButton, articles0);
    ASSERT_FALSE(articles1.Empty()) << "the article types button is not enabled for a terminal";
    x_.Grab(editor_).WritePNG(ScreenshotPath("real_input_symbol_editor_terminal.png"));

    ASSERT_TRUE(ChooseKind(1)); // "Graphic"
    EXPECT_TRUE(WaitToShow(kKindCell, cell0)) << "the kind cell does not show the graphic again";
    EXPECT_TRUE(WaitToShow(kArticlesButton, articles0)) << "the article types button is not disabled again";
}
