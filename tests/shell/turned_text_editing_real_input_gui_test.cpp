// The in-place editor of a turned text in the program's own schematic window under real input: the program runs in
// the test's own process on a copy of the sample project with its first page emptied, a text turned by 90, 180, 270
// and 30 degrees about its corner is opened by a real double-click, and keys typed, arrows, Shift-arrows, clicks, a
// drag, copy and paste reach it from the test's X server (XTest); so is a cell of a list table turned the same way.
// The editor is drawn by the page, turned where the text stands: its ink lies where the text's turned frame lies, and
// the text reads the same while it is typed and after Enter has written it onto the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/attribute_items.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/pen_text_defaults.h"
#include "core/text_measure.h"
#include "editing/text_edit_hooks.h"
#include "editing/transform.h"
#include "platform/text.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "project_window_testutil.h"
#include "render/bounds.h"
#include "render/list_editing.h"
#include "render/selection.h"
#include "render/text_lines.h"
#include "shell/page_view.h"
#include "support/x_input.h"
#include "ui/text_field.h"

namespace {

using xinput::Image;
using xinput::Point;
using xinput::Rect;
using xinput::XWindow;

constexpr float kSize = 20;                       // the text's size and line height (document units)
constexpr FloatRect kFrame{300, 300, 260, kSize}; // the text's frame before it is turned about its corner
const std::string kText = "Hello Motor";

std::string StoredText(GraphicRecord* g, int32_t index) {
    const uint8_t* item = ObjFindMainItem(g, ObjIndexEntry(g, index)->offset);
    return std::string(reinterpret_cast<const char*>(ItemTextBytes(item)), size_t(ItemTextLength(item)));
}

// Near-black pixels: the text's ink (the selection's blue, the focus ring and the paper are lighter).
bool Ink(uint32_t p) {
    int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
    return r < 110 && g < 110 && b < 110;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Box InkBox(const Image& image) {
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (Ink(image.At(x, y))) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                ++b.count;
            }
    return b;
}

// The share of the ink of `a` that has ink of `b` within a pixel.
double InkCovered(const Image& a, const Image& b) {
    int ink = 0, covered = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!Ink(a.At(x, y))) continue;
            ++ink;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < b.width && v < b.height && Ink(b.At(u, v));
                }
            covered += near;
        }
    return ink ? double(covered) / ink : 0;
}

class TurnedTextEditingRealInput : public ProjectWindowTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        // One window manager for the suite, started before the process's first window (the toolkit looks for one
        // once, at the first window); the suite runs in a process of its own (tests/CMakeLists.txt).
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        if (!wm_) wm_ = std::make_unique<xinput::WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        w_ = GraphicWindowRecordOf(ProjectWindow);
        ASSERT_NE(w_, nullptr);
        g_ = w_->graphic;
        ASSERT_NE(g_, nullptr);
        // The page emptied: what shows near the text is the text or its editor.
        for (int32_t i = 1; i <= ObjIndexCount(g_); ++i)
            ObjIndexEntry(g_, i)->status = (ObjIndexEntry(g_, i)->status | kStatusDeleted) & ~kStatusSelected;
        GraphicRecountSelection(g_);
        PenReset();
        Pen.font = kPenDefaultFont;
        Pen.textSize = kSize;
        Pen.lineSpacing = 256;
        TextItemHead h{};
        h.code = 0x80 | kKindText;
        h.frame = kFrame;
        h.length = int16_t(kText.size());
        ObjNewText(g_, h, kText.data(), FourCC('t', 'e', 'x', 't'), 0);
        text_ = ObjIndexCount(g_);
        ObjUpdateBounds(g_, ObjIndexEntry(g_, text_));
        ObjIndexEntry(g_, text_)->status |= kStatusSelected;
        g_->selCount = 1;
        g_->selIndex = text_;
        GraphicRotateSelection(g_, kFrame.x, kFrame.y, GetParam());
        GraphicDeselectAll(g_);
        // Laid out as every edit of the text lays it out again (a frame that the half turn left mirrored both ways,
        // reading upright, is put the right way round, reading upside down).
        ObjLayoutText(g_, text_);
        ObjUpdateBounds(g_, ObjIndexEntry(g_, text_));
        // How the page now sets the text: its frame (mirrored about its corner where it is negative) turned about
        // that corner by its rotation.
        ObjectEntry* e = ObjIndexEntry(g_, text_);
        PenReset();
        for (uint8_t* item = ObjItemFirst(g_, e->offset); item; item = ObjItemNext(g_, e->offset, item)) {
            if (ItemIsMain(ItemCode(item))) {
                frame_ = ItemRect(item);
                break;
            }
            PenApplyAttribute(item);
        }
        angle_ = Pen.rotation;
        PenReset();
        ASSERT_NE(std::fmod(angle_, 360.0f), 0.0f) << "the text is turned";
        w_->tool = 0;
        ZoomToStep(w_, 4); // 100 %
        // The text's corner in the middle of the page view.
        GfxRect bounds = ViewGetBounds(w_->pageView);
        FloatPoint corner = InView(frame_.x, frame_.y);
        GraphicWindowScrollBy(w_, float(std::trunc(bounds.w / 2 - corner.x)),
                              float(std::trunc(bounds.h / 2 - corner.y)));
        ViewInvalidate(w_->pageView);
        WinSelect(ProjectWindow);
        ASSERT_TRUE(PumpUntil([&] {
            xw_ = XOf(ProjectWindow);
            return xw_ && x_.Viewable(xw_) && x_.Managed(xw_) && x_.HasFocus(xw_);
        })) << "the schematic window did not come to the front with the focus";
    }
    void TearDown() override {
        if (xw_) x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("end")));
        if (g_) EditCancel(g_);
        ProjectWindowTest::TearDown();
    }
    static void TearDownTestSuite() { wm_.reset(); }

    std::string Shot(const std::string& what) const {
        return "turned_text_editor_" + std::to_string(int(GetParam())) + "_" + what + ".png";
    }
    bool PumpUntil(const std::function<bool()>& condition) {
        return xinput::WaitUntil([&] {
            WinProcessEvents();
            return condition();
        });
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            WinProcessEvents();
    }
    XWindow XOf(Win* w) {
        std::string title = WinGetTitle(w);
        for (XWindow candidate : x_.WindowsOf(getpid())) {
            std::string shown = x_.Title(candidate);
            if (shown == title || shown == "*" + title) return candidate;
        }
        return 0;
    }
    // A document point in page-view points.
    FloatPoint InView(float x, float y) {
        float sx = g_->view.w / g_->page.w, sy = g_->view.h / g_->page.h;
        return {g_->view.x + (x - g_->page.x) * sx, g_->view.y + (y - g_->page.y) * sy};
    }
    // A point of the text's own frame (from its corner along its lines and down across them, document units) where
    // the page shows it, in the window's client area.
    Point Turned(double x, double y) {
        double a = angle_ * M_PI / 180;
        x *= frame_.w < 0 ? -1 : 1;
        y *= frame_.h < 0 ? -1 : 1;
        double dx = frame_.x + std::cos(a) * x - std::sin(a) * y, dy = frame_.y + std::sin(a) * x + std::cos(a) * y;
        FloatPoint v = InView(float(dx), float(dy));
        int wx = 0, wy = 0;
        gtk_widget_translate_coordinates(w_->pageView->widget, ProjectWindow->window, int(std::lround(v.x)),
                                         int(std::lround(v.y)), &wx, &wy);
        return {wx, wy};
    }
    // The square about the text's corner that holds the text turned any way and the unturned frame, within the
    // page view.
    Rect AroundText() {
        Point c = Turned(0, 0);
        int r = int(std::ceil((kFrame.w + 30) * g_->view.h / g_->page.h));
        GfxRect f = ViewGetFrame(w_->pageView);
        int vx = 0, vy = 0;
        gtk_widget_translate_coordinates(w_->pageView->widget, ProjectWindow->window, 0, 0, &vx, &vy);
        int left = std::max(c.x - r, vx), top = std::max(c.y - r, vy);
        int right = std::min(c.x + r, vx + int(f.w) - 1), bottom = std::min(c.y + r, vy + int(f.h) - 1);
        return {left, top, right - left, bottom - top};
    }
    // The page-view rectangle (window client area) that holds the turned frame of the given size.
    Box Expected(double w, double h) {
        Rect around = AroundText();
        Box b;
        for (Point p : {Turned(0, 0), Turned(w, 0), Turned(0, h), Turned(w, h)}) {
            b.left = std::min(b.left, p.x - around.x);
            b.right = std::max(b.right, p.x - around.x);
            b.top = std::min(b.top, p.y - around.y);
            b.bottom = std::max(b.bottom, p.y - around.y);
        }
        return b;
    }
    double Width(const std::string& s) {
        int32_t font = 0, face = 0;
        TextFieldGetFontAndFace(g_->textField, font, face);
        TextFont* f = FontCreateCTFont(font, face, kSize);
        double width = TextMeasureWithFont(s, f);
        TextFontRelease(f);
        return width;
    }
    // The part of the window once the program, running in this process, has painted it and it stands still (and,
    // when given, differs from `other`); empty after the time-out.
    Image Shown(const Rect& part, const Image* other = nullptr) {
        Image last;
        bool done = PumpUntil([&] {
            Pump();
            Image now = x_.Grab(xw_, part);
            bool still = !last.Empty() && xinput::DifferingPixels(now, last) == 0;
            last = now;
            return still && xinput::Painted(now) && (!other || xinput::DifferingPixels(now, *other) != 0);
        });
        return done ? last : Image{};
    }
    std::string Text() { return TextFieldCopyUTF8(g_->textField); }
    // The selection's anchor and caret (UTF-16 units) once the program has handled what was sent.
    bool SelectionBecomes(int anchor, int caret) {
        return PumpUntil([&] {
            int a = -1, c = -1;
            if (g_->textField) TextViewGetSelectionEnds(g_->textField, &a, &c);
            return a == anchor && c == caret;
        });
    }
    std::string Selection() {
        int a = -1, c = -1;
        TextViewGetSelectionEnds(g_->textField, &a, &c);
        return std::to_string(a) + ".." + std::to_string(c);
    }

    static inline std::unique_ptr<xinput::WindowManager> wm_;
    xinput::XSession x_;
    XWindow xw_ = 0;
    GraphicWindowRecord* w_ = nullptr;
    GraphicRecord* g_ = nullptr;
    int32_t text_ = 0;
    FloatRect frame_{};
    float angle_ = 0;
};

TEST_P(TurnedTextEditingRealInput, TheEditorIsDrawnTurnedWhereTheTextStandsAndTakesKeysClicksAndTheClipboard) {
    Rect around = AroundText();
    Image before = Shown(around);
    ASSERT_FALSE(before.Empty());
    before.WritePNG(xinput::ScreenshotPath(Shot("before")));
    Box shown = InkBox(before);
    ASSERT_GT(shown.count, 50) << "the turned text shows";

    // A double-click with the selection tool on the middle of the turned text opens its editor.
    Point middle = Turned(Width(kText) / 2, kSize / 2);
    x_.DoubleClick(xw_, middle);
    ASSERT_TRUE(PumpUntil([&] { return EditIsActive(g_); })) << "the editor did not open";
    EXPECT_TRUE(EditorIsTurned(g_));
    EXPECT_EQ(Text(), kText);
    Box frame = Expected(Width(kText), kSize);
    Image open = Shown(around);
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("open")));
    Box editing = InkBox(open);
    // The editor's text lies where the text stood, turned as it was (its caret may reach across the line a little
    // further than the letters), and no unturned text view shows beside it.
    EXPECT_LE(editing.left, shown.left + 2);
    EXPECT_GE(editing.right, shown.right - 2);
    EXPECT_LE(editing.top, shown.top + 2);
    EXPECT_GE(editing.bottom, shown.bottom - 2);
    EXPECT_NEAR(editing.count, shown.count, shown.count / 3) << "the same letters, and a caret";
    EXPECT_GE(editing.left, frame.left - 3);
    EXPECT_LE(editing.right, frame.right + 3);
    EXPECT_GE(editing.top, frame.top - 3);
    EXPECT_LE(editing.bottom, frame.bottom + 3);

    // Keys: End, typing, Left, Shift-Left; Return makes a second line.
    x_.Key("End");
    ASSERT_TRUE(SelectionBecomes(11, 11)) << Selection();
    ASSERT_TRUE(x_.TypeText(" X1"));
    ASSERT_TRUE(PumpUntil([&] { return Text() == "Hello Motor X1"; })) << Text();
    x_.Key("Left");
    x_.Key("Left");
    ASSERT_TRUE(SelectionBecomes(12, 12)) << Selection();
    x_.Key("Left", {"Shift_L"});
    x_.Key("Left", {"Shift_L"});
    x_.Key("Left", {"Shift_L"});
    ASSERT_TRUE(SelectionBecomes(12, 9)) << Selection();
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("selection")));
    // Copy, then paste at the end.
    x_.Key("c", {"Control_L"});
    ASSERT_TRUE(PumpUntil([&] {
        std::string copied;
        return ClipboardGetText(copied) && copied == "or ";
    })) << "the selection was not copied";
    x_.Key("End");
    x_.Key("v", {"Control_L"});
    ASSERT_TRUE(PumpUntil([&] { return Text() == "Hello Motor X1or "; })) << Text();
    x_.Key("BackSpace");
    x_.Key("BackSpace");
    x_.Key("BackSpace");
    ASSERT_TRUE(PumpUntil([&] { return Text() == "Hello Motor X1"; })) << Text();

    // Up and down go between the lines as they are drawn: from the end of "L2" to the place of the first line
    // nearest along it, and back.
    x_.Key("Return");
    ASSERT_TRUE(x_.TypeText("L2"));
    ASSERT_TRUE(PumpUntil([&] { return Text() == "Hello Motor X1\rL2"; })) << Text();
    double x = Width("L2");
    int nearest = 0;
    for (int i = 1; i <= 14; ++i)
        if (std::fabs(Width(std::string("Hello Motor X1").substr(0, size_t(i))) - x) <
            std::fabs(Width(std::string("Hello Motor X1").substr(0, size_t(nearest))) - x))
            nearest = i;
    x_.Key("Up");
    ASSERT_TRUE(SelectionBecomes(nearest, nearest)) << Selection() << " for " << nearest;
    x_.Key("Down", {"Shift_L"});
    ASSERT_TRUE(SelectionBecomes(nearest, 17)) << Selection();
    x_.Key("Up");
    ASSERT_TRUE(SelectionBecomes(nearest, nearest)) << Selection();
    x_.Key("Up");
    ASSERT_TRUE(SelectionBecomes(0, 0)) << "up from the first line goes to the start: " << Selection();
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("two_lines")));

    // A click in the turned text places the caret at the character boundary nearest to it, Shift-click extends the
    // selection, and a drag selects from the press to the release.
    double space = Width("Hello ") - Width("Hello");
    x_.Click(xw_, Turned(Width("Hello") + space / 4, kSize / 2));
    ASSERT_TRUE(SelectionBecomes(5, 5)) << Selection();
    x_.Click(xw_, Turned(Width("Hello Motor X1") + 2, kSize / 2), {"Shift_L"});
    ASSERT_TRUE(SelectionBecomes(5, 14)) << Selection();
    x_.Click(xw_, Turned(Width("L") / 4, kSize * 1.5));
    ASSERT_TRUE(SelectionBecomes(15, 15)) << "a click on the second line: " << Selection();
    x_.Drag(xw_, Turned(1, kSize / 2), Turned(Width("Hello M") - 1, kSize / 2));
    ASSERT_TRUE(SelectionBecomes(0, 7)) << Selection();
    EXPECT_TRUE(EditIsActive(g_)) << "presses in the editor keep it open";

    // What is typed reads the same in the editor and on the page after Enter: with all text selected no caret
    // shows, and the ink of the one is the ink of the other.
    x_.Key("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !EditIsActive(g_); }));
    EXPECT_EQ(StoredText(g_, text_), kText) << "Escape drops what was typed";
    x_.DoubleClick(xw_, middle);
    ASSERT_TRUE(PumpUntil([&] { return EditIsActive(g_); })) << "the editor did not open again";
    x_.Key("End");
    ASSERT_TRUE(x_.TypeText(" and M2"));
    ASSERT_TRUE(PumpUntil([&] { return Text() == "Hello Motor and M2"; })) << Text();
    x_.Key("a", {"Control_L"});
    ASSERT_TRUE(SelectionBecomes(0, 18)) << Selection();
    Box along = Expected(Width("Hello Motor and M2"), kSize);
    Image typed = Shown(around);
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("typed")));
    x_.Key("KP_Enter");
    ASSERT_TRUE(PumpUntil([&] { return !EditIsActive(g_); })) << "Enter did not commit";
    EXPECT_EQ(StoredText(g_, text_), "Hello Motor and M2");
    Image committed = Shown(around, &typed);
    ASSERT_FALSE(committed.Empty());
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("committed")));
    Box a = InkBox(typed), b = InkBox(committed);
    EXPECT_NEAR(a.left, b.left, 2);
    EXPECT_NEAR(a.right, b.right, 2);
    EXPECT_NEAR(a.top, b.top, 2);
    EXPECT_NEAR(a.bottom, b.bottom, 2);
    EXPECT_GT(InkCovered(typed, committed), 0.9);
    EXPECT_GT(InkCovered(committed, typed), 0.9);
    // And it runs along the turned frame: long along the text's direction, a line high across it.
    EXPECT_GE(b.left, along.left - 3);
    EXPECT_LE(b.right, along.right + 3);
    EXPECT_GE(b.top, along.top - 3);
    EXPECT_LE(b.bottom, along.bottom + 3);
    // As the page shows the turned text (a half turn reads upright, in a frame mirrored both ways).
    double along_x = std::fabs(std::cos(angle_ * M_PI / 180)), along_y = std::fabs(std::sin(angle_ * M_PI / 180));
    if (along_y < 0.01) {
        EXPECT_GT(b.Width(), 5 * b.Height());
    } else if (along_x < 0.01) {
        EXPECT_GT(b.Height(), 5 * b.Width());
    }
}

// A cell of a list table turned with the table is edited where it stands: the editor is the page's turned one, drawn
// inside the turned cell (nothing changes on the screen outside it), and what is typed with Enter goes into the cell.
TEST_P(TurnedTextEditingRealInput, ATurnedTablesCellIsEditedTurnedWhereItStands) {
    int32_t table = 0;
    for (int32_t i = 1; i <= ObjIndexCount(g_) && !table; ++i)
        if (ObjStatusKind(ObjIndexEntry(g_, i)->status) == kKindList) table = i;
    ASSERT_GT(table, 0) << "the sample's page holds a list table";
    ObjectEntry* e = ObjIndexEntry(g_, table);
    e->status &= ~kStatusDeleted;
    FloatRect frame = ItemRect(ObjFindMainItem(g_, e->offset));
    // The table's corner where the text's corner stood, in the middle of the view; then turned about it.
    ObjIndexEntry(g_, text_)->status |= kStatusDeleted;
    ObjIndexEntry(g_, table)->status |= kStatusSelected;
    g_->selCount = 1;
    g_->selIndex = table;
    GraphicDragSelectionBy(g_, kFrame.x - frame.x, kFrame.y - frame.y);
    frame = ItemRect(ObjFindMainItem(g_, ObjIndexEntry(g_, table)->offset));
    GraphicRotateSelection(g_, frame.x, frame.y, GetParam());
    GraphicDeselectAll(g_);
    ObjUpdateBounds(g_, ObjIndexEntry(g_, table));
    ViewInvalidate(w_->pageView);
    Rect around = AroundText();
    Image before = Shown(around);
    ASSERT_FALSE(before.Empty());

    // The editor opened on the table's first editable cell, as a double-click or Tab opens it.
    g_->objPart = 0;
    g_->selIndex = table;
    ASSERT_EQ(EditOpenObject(g_), -1) << "the table opened no editor";
    EXPECT_TRUE(EditorIsTurned(g_)) << "the cell of a turned table opened an unturned editor";
    FloatRect cell{};
    FloatPoint corner{};
    float turn = ListCurrentCellUnturned(g_, ObjIndexEntry(g_, table), cell, corner);
    EXPECT_FLOAT_EQ(turn, angle_);
    // The cell's corners where the page shows the turned table, in the captured square.
    double a = angle_ * M_PI / 180;
    auto onScreen = [&](double x, double y) {
        double dx = x - corner.x, dy = y - corner.y;
        FloatPoint v = InView(float(corner.x + std::cos(a) * dx - std::sin(a) * dy),
                              float(corner.y + std::sin(a) * dx + std::cos(a) * dy));
        int wx = 0, wy = 0;
        gtk_widget_translate_coordinates(w_->pageView->widget, ProjectWindow->window, int(std::lround(v.x)),
                                         int(std::lround(v.y)), &wx, &wy);
        return std::pair<double, double>{double(wx - around.x), double(wy - around.y)};
    };
    const std::pair<double, double> quad[] = {onScreen(cell.x, cell.y), onScreen(cell.x + cell.w, cell.y),
                                              onScreen(cell.x + cell.w, cell.y + cell.h),
                                              onScreen(cell.x, cell.y + cell.h)};
    // Within the turned cell grown by `grow` pixels: on the inner side of each of its edges, the inner side being
    // the one the quad's turning gives.
    double area = 0;
    for (int i = 0; i < 4; ++i)
        area += quad[i].first * quad[(i + 1) % 4].second - quad[(i + 1) % 4].first * quad[i].second;
    const double turning = area >= 0 ? 1 : -1;
    auto inside = [&](int x, int y, double grow) {
        for (int i = 0; i < 4; ++i) {
            auto [x0, y0] = quad[i];
            auto [x1, y1] = quad[(i + 1) % 4];
            double cross = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
            if (turning * cross / std::hypot(x1 - x0, y1 - y0) < -grow) return false;
        }
        return true;
    };
    x_.TypeText("Q7");
    ASSERT_TRUE(PumpUntil([&] { return Text().find("Q7") != std::string::npos; })) << Text();
    Image open = Shown(around, &before);
    ASSERT_FALSE(open.Empty()) << "the editor does not show";
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("cell_open")));
    int changed = 0, outside = 0;
    for (int y = 0; y < open.height; ++y)
        for (int x = 0; x < open.width; ++x) {
            if (open.At(x, y) == before.At(x, y)) continue;
            ++changed;
            // The focus ring lies 4 points outside the cell.
            outside += !inside(x, y, 7);
        }
    EXPECT_GT(changed, 20) << "the editor shows in the cell";
    EXPECT_EQ(outside, 0) << "of " << changed << " pixels the editor changed, some lie outside the turned cell";
    const std::string typed = Text();
    x_.Key("KP_Enter");
    ASSERT_TRUE(PumpUntil([&] { return !EditIsActive(g_); })) << "Enter did not commit";
    ShortString stored;
    ListEditCellText(g_, ObjIndexEntry(g_, table), stored);
    EXPECT_EQ(std::string(ShortStringView(stored)), typed) << "the cell took what was typed";
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("cell_committed")));
}

INSTANTIATE_TEST_SUITE_P(Angles, TurnedTextEditingRealInput, ::testing::Values(90.0f, 180.0f, 270.0f, 30.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Turned" + std::to_string(int(info.param));
                         });

} // namespace
