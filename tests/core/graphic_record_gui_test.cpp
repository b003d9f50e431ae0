// The in-place editor's text view belongs to the drawing record and goes with it.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/graphic_record.h"
#include "platform/textview.h"
#include "platform/win.h"

TEST(GraphicRecordTextField, DisposingRemovesTheTextViewFromItsWindow) {
    Win* win = WinCreate(WinOptions{});
    ASSERT_NE(win, nullptr);
    View* content = WinGetContentView(win);
    // The view can go in two ways: through its own dispose call, or along with the record. Either
    // must take it out of the window's subviews.
    for (bool throughDispose : {false, true}) {
        SCOPED_TRACE(throughDispose ? "with the record" : "alone");
        GraphicRecord* g = GraphicCreateCanvas(1);
        g->textField = TextViewCreate(content, GfxRect{10, 10, 100, 20}, false);
        ASSERT_NE(g->textField, nullptr);
        // This copy of the pointer outlives the view and is afterwards only compared, not
        // followed.
        View* field = g->textField;
        auto children = ViewGetSubviews(content);
        EXPECT_NE(std::find(children.begin(), children.end(), field), children.end());
        if (throughDispose) {
            GraphicDispose(g);
        } else {
            // This call has to clear the record's pointer, otherwise the second call and
            // GraphicDispose would dispose of the same view again.
            GraphicDisposeTextField(g);
            EXPECT_EQ(g->textField, nullptr);
            GraphicDisposeTextField(g); // nothing left to dispose
            GraphicDispose(g);
        }
        children = ViewGetSubviews(content);
        EXPECT_EQ(std::find(children.begin(), children.end(), field), children.end());
    }
    WinDispose(win);
}
