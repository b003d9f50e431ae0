// Typing values into the info bar of the schematic window: a click opens a field over the value, the key filter,
// Return and Tab write the value into the selected object, Tab and Shift-Tab wrap around the fields shown, and the
// same with real pointer and key input sent to the window. Screenshots of the bar while a line, a rounded rectangle
// and an arc are typed into, at 100 % and 200 %, go into the build folder.
#include "editing/info_typing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "editing/info_bar_hooks.h"
#include "editing/info_fields.h"
#include "editing/tool_shaping.h"
#include "editing/undo.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "shell/graphic_window_bars.h"
#include "shell/page_view.h"
#include "shell/preferences.h"
#include "shell/schematic_window.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/x_input.h"
#include "ui/item_bar.h"

namespace {

constexpr const char* kTitle = "info bar typing";

class InfoBarTyping : public ::testing::Test {
protected:
    void SetUp() override {
        TestProjectOpen();
        PrfSetDefaults(prf);
        prf.PrfGraOption = 10211; // toolbar, style bar, info bar, tools, rulers, thumbnails
        ZoomStepsInit();
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
        window = GraphicWindowCreate(40, 40, 1100, 700, 0x77446F63, kWindowSchematic, 0x100);
        ASSERT_NE(window, nullptr);
        WinSetTitle(window, kTitle);
        w = GraphicWindowRecordOf(window);
        WinShow(window);
        ASSERT_TRUE(WinRunUntil([&] { return ViewGetBounds(WinGetContentView(window)).w > 0; }, 5));
        GraphicWindowRelayout(window);
        ASSERT_EQ(DocLoadPage(1), 0);
        g = PgeGetView(1);
        ASSERT_NE(g, nullptr);
        PgeSetFlags(1, kPageShown);
        GraphicWindowSetGraphic(window, g);
        GraphicSetUnit(g, kUnitMillimetres);
        GraphicSetScale(g, 1);
        ZoomToStep(w, 4);
        Pump();
        ASSERT_TRUE(w->head.partFlags & kWindowPartInfoBar);
    }
    void TearDown() override {
        if (window) GraphicWindowDispose(window);
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
    }
    static void Pump() {
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
    }
    int32_t Made() {
        int32_t n = ObjIndexCount(g);
        ObjUpdateBounds(g, ObjIndexEntry(g, n));
        return n;
    }
    // The entry alone selected and current, the info bar following.
    void Pick(int32_t entry) {
        GraphicDeselectAll(g);
        ObjSelect(g, ObjIndexEntry(g, entry));
        GraphicUpdateSelection(g);
        g->selIndex = entry;
        GraphicRefreshInfo(g);
        Pump();
    }
    int32_t FieldIndex(int32_t id) {
        for (int32_t i = 1; i <= ItemBarCount(w->infoBar); ++i)
            if (ItemBarGetItemId(w->infoBar, i) == id && ItemBarIsEditField(w->infoBar, i)) return i;
        return 0;
    }
    FloatPoint FieldCentre(int32_t id) {
        FloatRect r{};
        ItemBarGetItemRect(w->infoBar, FieldIndex(id), r);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void ClickField(int32_t id) {
        FloatPoint p = FieldCentre(id);
        InfoBarClick(w, p.x, p.y);
        Pump();
    }
    int32_t OpenId() { return w->barField ? ItemBarGetItemId(w->infoBar, w->fieldItem) : 0; }
    std::string FieldText() { return w->barField ? TextViewGetText(w->barField) : std::string("<closed>"); }
    // Keys typed into the open field as the keyboard would give them.
    void Type(const std::string& keys, uint32_t modifiers = 0) {
        for (char c : keys) {
            if (!w->barField) return;
            WinKeyEvent key;
            key.character = uint8_t(c);
            key.modifiers = modifiers;
            if (c != '\t' && c != '\r') key.text = std::string(1, c);
            TextViewKeyPress(w->barField, key);
            Pump();
        }
    }
    // The window as drawn, written into the build folder.
    void Shot(const std::string& name) {
        Pump();
        GfxContext* shot = WinRenderToBitmap(window);
        ASSERT_NE(shot, nullptr);
        GfxImage* image = GfxBitmapContextCreateImage(shot);
        ASSERT_NE(image, nullptr);
        std::string path = std::string(TestBinaryDir()) + "/" + name;
        EXPECT_TRUE(GfxImageWritePNGFile(image, path)) << path;
        GfxImageRelease(image);
        GfxContextRelease(shot);
    }

    Override<PrfRecord> prefs_{prf};
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    Win* window = nullptr;
    GraphicWindowRecord* w = nullptr;
    GraphicRecord* g = nullptr;
};

} // namespace

// While a polygon is drawn, its last point following the pointer, the info bar shows the segment being drawn: its
// start, its vector, its length and angle.
TEST_F(InfoBarTyping, ThePolygonBeingDrawnShowsItsLastSegment) {
    GraphicSetUnit(g, kUnitPoints);
    const FloatPoint points[] = {{100, 100}, {160, 180}, {160, 180}};
    ObjNewPoly(g, points, 3, kKindPoly, 0);
    int32_t entry = Made();
    Pick(entry);
    ASSERT_EQ(g->infoField & 0xF, kInfoLayoutPoints) << "picked, a polygon shows its box";
    GraphicDragHandle(g, FloatPoint{190, 140}, kShapePoly);
    Pump();
    EXPECT_EQ(g->infoField & 0xF, kInfoLayoutLine);
    EXPECT_FLOAT_EQ(g->infoValues[kInfoValueX], 160);
    EXPECT_FLOAT_EQ(g->infoValues[kInfoValueY], 180);
    EXPECT_FLOAT_EQ(g->infoValues[kInfoValueW], 30);
    EXPECT_FLOAT_EQ(g->infoValues[kInfoValueH], -40);
    EXPECT_FLOAT_EQ(g->infoValues[infoLength], 50);
}

TEST_F(InfoBarTyping, AClickOpensTheFieldAndReturnWritesTheFilteredValue) {
    ObjNewRect(g, g->null.x + 100, g->null.y + 100, 40, 20, 0);
    int32_t rect = Made();
    Pick(rect);
    GraphicWindowSetTool(w, 9);
    ClickField(kInfoW);
    ASSERT_EQ(OpenId(), kInfoW);
    EXPECT_EQ(w->fieldMode, 3);
    EXPECT_EQ(w->tool, 0u) << "typing a value returns to the selection tool";
    EXPECT_EQ(FieldText(), "10.00mm") << "the field opens on the value shown";
    Type("12,5a");
    EXPECT_EQ(FieldText(), "12.5") << "letters are not taken, the comma becomes a point";
    Type("\r");
    EXPECT_EQ(w->barField, nullptr) << "Return closes the field";
    EXPECT_EQ(w->fieldMode, 0);
    EXPECT_FLOAT_EQ(ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, rect)->offset)).w, 50);
    const UndoAction* step = UndoCurrentAction(g);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->kind, uint32_t(kUndoObject));

    // A field opened and left without typing changes nothing.
    UndoRecordSelection(g);
    ClickField(kInfoH);
    Type("\r");
    EXPECT_EQ(UndoCurrentAction(g)->kind, uint32_t(kUndoSelection));

    // Sixteen digits: the sixteenth is refused.
    ClickField(kInfoX);
    Type("1234567890123456");
    EXPECT_EQ(FieldText(), "123456789012345");
    InfoFieldClose(w);
}

// The keys that reach the window while an info field is open go through the field's key table.
TEST_F(InfoBarTyping, KeysReachingTheWindowFollowTheFieldsKeyTable) {
    ObjNewRect(g, g->null.x + 100, g->null.y + 100, 40, 20, 0);
    int32_t rect = Made();
    Pick(rect);
    ClickField(kInfoW);
    ASSERT_EQ(OpenId(), kInfoW);
    TextViewSetText(w->barField, "");
    struct Case {
        uint32_t c;
        int32_t status;
        const char* text;
    } cases[] = {
        {'4', 0, "4"},  {',', 0, "4."},         {'5', 0, "4.5"},  {'x', kInfoKeyNotTaken, "4.5"},
        {28, kInfoKeyNotTaken, "4.5"}, {1, 0, "4.5"}, {'-', 0, "-4.5"}, {8, kInfoKeyNotTaken, "-4.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InfoFieldKey(w, c.c), c.status) << c.c;
        EXPECT_EQ(FieldText(), c.text) << c.c;
    }
    // Home put the caret at the start, so the sign went in front. Return takes the value: a negative width.
    EXPECT_EQ(InfoFieldKey(w, 13), 0);
    EXPECT_EQ(w->barField, nullptr);
    EXPECT_FLOAT_EQ(ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, rect)->offset)).w, -18);
}

TEST_F(InfoBarTyping, TabAndShiftTabWrapAroundTheFieldsShown) {
    ObjNewRect(g, g->null.x + 100, g->null.y + 100, 40, 20, 0);
    int32_t rect = Made();
    Pick(rect);
    // A rectangle shows X, Y, W, H and the rotation: the rotation is the last field, X the first.
    ClickField(kInfoRotation);
    ASSERT_EQ(OpenId(), kInfoRotation);
    Type("30\t");
    EXPECT_EQ(OpenId(), kInfoX) << "Tab from the last field wraps to the first";
    uint8_t* rotation = nullptr;
    for (uint8_t* item = ObjItemFirst(g, ObjIndexEntry(g, rect)->offset); item;
         item = ObjItemNext(g, ObjIndexEntry(g, rect)->offset, item))
        if (ItemCode(item) == kItemRotate) rotation = item;
    ASSERT_NE(rotation, nullptr) << "a rectangle carries its rotation";
    EXPECT_FLOAT_EQ(ItemF32(rotation, 4), 30) << "and the typed rotation was taken";
    Type("\t", WinModShift);
    EXPECT_EQ(OpenId(), kInfoRotation) << "Shift-Tab from the first field wraps to the last";
    Type("\t", WinModShift);
    EXPECT_EQ(OpenId(), kInfoH);
    InfoFieldClose(w);
    EXPECT_EQ(w->barField, nullptr);
}

TEST_F(InfoBarTyping, ScreenshotsOfTheBarWhileALineARoundedRectangleAndAnArcAreTypedInto) {
    // In the part of the page the view shows at both zooms, drawn with black lines a point wide.
    PenResetAttributes(1.0f, 0);
    FloatPoint o{g->null.x + 760, g->null.y + 160};
    ObjNewLine(g, o.x, o.y + 100, o.x + 40, o.y + 60, 0);
    int32_t line = Made();
    ObjNewRRect(g, {o.x + 100, o.y + 60, 80, 40}, 8, 0);
    int32_t rounded = Made();
    ObjNewArc(g, {o.x + 220, o.y + 40, 100, 60}, 30, 90, 0);
    int32_t arc = Made();
    struct Case {
        const char* name;
        int32_t entry, field;
        const char* typed;
    } cases[] = {{"line", line, kInfoAngle, "90"}, {"rounded", rounded, kInfoRadius, "3,5"}, {"arc", arc, kInfoSweep, "135"}};
    for (int16_t zoom : {int16_t(4), int16_t(5)}) {
        ZoomToStep(w, zoom);
        for (const Case& c : cases) {
            Pick(c.entry);
            ClickField(c.field);
            ASSERT_EQ(OpenId(), c.field) << c.name;
            Type(c.typed);
            Shot(std::string("info_bar_typing_") + c.name + (zoom == 4 ? "_100.png" : "_200.png"));
            Type("\r");
            EXPECT_EQ(w->barField, nullptr) << c.name;
        }
    }
    // What the values did to the objects: the line turned upright with its length, the radius, the sweep.
    uint8_t* l = ObjFindMainItem(g, ObjIndexEntry(g, line)->offset);
    EXPECT_NEAR(ItemPointAt(l, 1).x, o.x, 1e-3);
    EXPECT_NEAR(ItemPointAt(l, 1).y, o.y + 100 - 40 * std::sqrt(2.0), 1e-3);
    EXPECT_FLOAT_EQ(ItemF32(ObjFindMainItem(g, ObjIndexEntry(g, rounded)->offset), 20), 14);
    EXPECT_FLOAT_EQ(ItemF32(ObjFindMainItem(g, ObjIndexEntry(g, arc)->offset), 24), 135);
}

// Real input: the pointer clicks into the W field of the bar, the keyboard types the value, Tab moves on to H and
// Return ends the typing; the window only sees what the X server delivers.
TEST_F(InfoBarTyping, RealPointerAndKeysTypeIntoTheFields) {
    xinput::XSession x;
    ASSERT_TRUE(x.Ready()) << "no X server with the XTest extension on DISPLAY";
    xinput::WindowManager wm(x);
    ASSERT_TRUE(wm.Running());
    xinput::XWindow xw = x.WaitForWindow(getpid(), kTitle);
    ASSERT_NE(xw, 0u);
    ObjNewRect(g, g->null.x + 100, g->null.y + 100, 40, 20, 0);
    int32_t rect = Made();
    Pick(rect);
    auto pumpUntil = [&](const std::function<bool()>& condition) {
        return xinput::WaitUntil([&] {
            WinProcessEvents();
            return condition();
        });
    };
    // The window manager may have come after the window: the window is brought to the front to get the keys.
    ASSERT_TRUE(pumpUntil([&] { return x.Viewable(xw); }));
    WinSelect(window);
    // The window was mapped before the window manager came: it is put into a frame and may be moved after it has
    // become active. Its place is read only once it is framed, and keys are sent only where the server has the focus.
    ASSERT_TRUE(pumpUntil([&] { return x.Managed(xw) && WinIsActive(window) && x.HasFocus(xw); }))
        << "the window did not become active";
    // Where the content view lies in the window's client area: the two places are read with the window standing
    // still between the reads.
    xinput::Rect client;
    GfxRect content{};
    ASSERT_TRUE(pumpUntil([&] {
        client = x.Frame(xw);
        content = WinGetContentBounds(window);
        xinput::Rect again = x.Frame(xw);
        return again.x == client.x && again.y == client.y && content.w > 0;
    }));
    auto onScreen = [&](int32_t id) {
        FloatRect r{};
        ItemBarGetItemRect(w->infoBar, FieldIndex(id), r);
        return xinput::Rect{int(content.x - client.x + r.x), int(content.y - client.y + r.y), int(r.w), int(r.h)};
    };
    // A field takes keys once it has the focus and the server shows it: until then keys could reach the field
    // that was open before, or none.
    auto shownAndFocused = [&](int32_t id, const xinput::Image& before) {
        return pumpUntil([&] {
            return OpenId() == id && w->barField && ViewHasFocus(w->barField) &&
                   xinput::DifferingPixels(x.Grab(xw, onScreen(id)), before) > 0;
        });
    };
    FloatPoint at = FieldCentre(kInfoW);
    xinput::Point target{int(std::lround(content.x - client.x + at.x)), int(std::lround(content.y - client.y + at.y))};
    xinput::Image closedW = x.Grab(xw, onScreen(kInfoW));
    x.Click(xw, target);
    ASSERT_TRUE(shownAndFocused(kInfoW, closedW)) << "the click opened the W field";
    ASSERT_EQ(FieldText(), "10.00mm");
    for (const char* key : {"1", "2", "comma", "5", "a"})
        x.Key(key);
    ASSERT_TRUE(pumpUntil([&] { return FieldText() == "12.5"; })) << FieldText();
    xinput::Image closedH = x.Grab(xw, onScreen(kInfoH));
    x.Key("Tab");
    ASSERT_TRUE(shownAndFocused(kInfoH, closedH)) << "Tab opened the H field";
    EXPECT_FLOAT_EQ(ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, rect)->offset)).w, 50);
    for (const char* key : {"2", "5"})
        x.Key(key);
    ASSERT_TRUE(pumpUntil([&] { return FieldText() == "25"; })) << FieldText();
    Shot("info_bar_typing_real_input.png");
    x.Key("Return");
    ASSERT_TRUE(pumpUntil([&] { return w->barField == nullptr; })) << "Return closed the field";
    EXPECT_FLOAT_EQ(ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, rect)->offset)).h, 100);
}
