// Windows and views: reference constants, properties and the program's window order; flipped drawing, redraw on
// invalidation, autoresizing, events reaching the handlers, scripted tracking, overlays and scroll bars.
#include "platform/image.h"
#include "platform/win.h"
#include "support/gui_display.h"
#include "support/x_input.h"
#include "win_gui_testutil.h"

#include <X11/extensions/XInput2.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs once right after the toolkit's next pointer query has its answer, before the toolkit sees it: the display's
// state can change between a question and the next one as it does on a busy machine.
std::function<void()> gAfterNextPointerQuery;

} // namespace

// The toolkit asks the display where the pointer is and which buttons are down through this call; the test binary's
// own definition comes before the library's and hands each call on to it.
extern "C" __attribute__((visibility("default"))) Bool
XIQueryPointer(Display* display, int deviceid, Window win, Window* root, Window* child, double* rootX, double* rootY,
               double* winX, double* winY, XIButtonState* buttons, XIModifierState* mods, XIGroupState* group) {
    using Query = Bool (*)(Display*, int, Window, Window*, Window*, double*, double*, double*, double*, XIButtonState*,
                           XIModifierState*, XIGroupState*);
    static const Query library = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XIQueryPointer"));
    const Bool answered = library(display, deviceid, win, root, child, rootX, rootY, winX, winY, buttons, mods, group);
    if (gAfterNextPointerQuery) std::exchange(gAfterNextPointerQuery, nullptr)();
    return answered;
}

namespace {

class WinTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WinEnsureGtk()); }
    void TearDown() override {
        for (Win* w : WinList())
            WinDispose(w);
        WinScriptModifiers(-1);
    }
    Win* Make(const std::string& title, WinClass cls = WinClass::Document, GfxRect content = {50, 50, 200, 150}) {
        WinOptions o;
        o.title = title;
        o.windowClass = cls;
        o.content = content;
        o.menuBar = false;
        return WinCreate(o);
    }
};

std::vector<std::string> Titles() {
    std::vector<std::string> t;
    for (Win* w : WinList())
        t.push_back(WinGetTitle(w));
    return t;
}

TEST_F(WinTest, WindowsKeepRefConsPropertiesAndTheirOrderThroughSelectionAndHiding) {
    int recordA = 1, recordB = 2, recordC = 3;
    Win* a = Make("a");
    Win* b = Make("b");
    Win* c = Make("c", WinClass::Floating);
    WinSetRefCon(a, &recordA);
    WinSetRefCon(b, &recordB);
    WinSetRefCon(c, &recordC);
    const uint32_t creator = 0x5152425A, kindTag = 0x4B696E64; // creator code and 'Kind'
    WinSetProperty(a, creator, kindTag, "wDoc", 4);
    WinSetProperty(b, creator, kindTag, "wTab", 4);
    // Newest first.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"c", "b", "a"}));
    for (Win* w : {a, b, c})
        WinShow(w);
    WinSelect(a);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_TRUE(WinIsActive(a));
    EXPECT_FALSE(WinIsActive(b));
    // A hidden window keeps its place; the visible-only walk skips it.
    WinHide(a);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_FALSE(WinIsActive(a));
    EXPECT_EQ(WinFrontOfClass(WinClass::Document, true), b);
    EXPECT_EQ(WinFrontOfClass(WinClass::Document, false), a);
    EXPECT_EQ(WinNext(a), c);
    EXPECT_EQ(WinNext(c), b);
    EXPECT_EQ(WinNext(b), nullptr);

    EXPECT_EQ(WinGetRefCon(a), &recordA);
    EXPECT_EQ(WinGetRefCon(b), &recordB);
    EXPECT_EQ(WinGetRefCon(c), &recordC);
    char tag[4] = {};
    size_t size = 0;
    ASSERT_TRUE(WinGetProperty(b, creator, kindTag, tag, sizeof tag, &size));
    EXPECT_EQ(std::string(tag, 4), "wTab");
    EXPECT_FALSE(WinGetProperty(c, creator, kindTag, tag, sizeof tag, &size));
    EXPECT_FALSE(WinGetProperty(a, creator, kindTag, tag, 3, &size)) << "a buffer too small is refused";
    EXPECT_EQ(size, 4u);
    EXPECT_FALSE(WinGetProperty(a, creator + 1, kindTag, tag, 4, &size)) << "properties are kept per creator";

    // The window manager focusing a window (a click into it) brings it to the front of the list.
    GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
    focus->focus_change.in = TRUE;
    gboolean handled = FALSE;
    g_signal_emit_by_name(c->window, "focus-in-event", focus, &handled);
    gdk_event_free(focus);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_TRUE(WinIsActive(c));

    // Disposing the active window activates the frontmost visible one.
    WinSelect(b);
    WinDispose(b);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"c", "a"}));
    EXPECT_TRUE(WinIsActive(c));
}

TEST_F(WinTest, TitleAndModifiedMarkAreKeptApart) {
    Win* w = Make("Plan");
    WinSetModified(w, true);
    EXPECT_EQ(WinGetTitle(w), "Plan");
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(w->window))), "*Plan");
    WinSetModified(w, false);
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(w->window))), "Plan");
}

TEST_F(WinTest, AViewDrawsIntoAFlippedContextAndRedrawsWhenInvalidated) {
    Win* w = Make("draw");
    int draws = 0;
    GfxRect lastDirty;
    ViewHandlers h;
    h.draw = [&](GfxContext* ctx, const GfxRect& dirty) {
        ++draws;
        lastDirty = dirty;
        GfxSetFillColor(ctx, {1, 1, 1, 1});
        GfxFillRect(ctx, {0, 0, 100, 100});
        GfxSetFillColor(ctx, {1, 0, 0, 1});
        GfxFillRect(ctx, {10, 10, 30, 10}); // near the top in a flipped context
    };
    View* v = ViewCreate(WinGetContentView(w), {20, 30, 100, 100}, h);
    ASSERT_TRUE(ShowAndWait(w));
    ASSERT_TRUE(WinRunUntil([&] { return draws > 0; }, 5));

    GfxContext* bitmap = ViewRenderToBitmap(v);
    ASSERT_NE(bitmap, nullptr);
    GfxRGBA8 top = PixelAt(bitmap, 20, 15), bottom = PixelAt(bitmap, 20, 85);
    EXPECT_EQ(top.r, 255);
    EXPECT_EQ(top.g, 0);
    EXPECT_EQ(bottom.g, 255) << "nothing red near the bottom";
    GfxContextRelease(bitmap);

    // The whole window: the view sits at its frame in the content.
    GfxContext* whole = WinRenderToBitmap(w);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(PixelAt(whole, 20 + 20, 30 + 15).g, 0);
    EXPECT_EQ(PixelAt(whole, 20 + 20, 30 + 15).r, 255);
    GfxContextRelease(whole);

    int before = draws;
    ViewInvalRect(v, {5, 6, 10, 10});
    ASSERT_TRUE(WinRunUntil([&] { return draws > before; }, 5)) << "invalidation draws again";
    EXPECT_LE(lastDirty.x, 5);
    EXPECT_LE(lastDirty.y, 6);
    EXPECT_GE(lastDirty.x + lastDirty.w, 15);
    EXPECT_GE(lastDirty.y + lastDirty.h, 16);
}

TEST_F(WinTest, AutoresizingFollowsTheMaskWhenTheContentChangesSize) {
    struct Case {
        uint32_t mask;
        GfxRect expected; // after the content grows from 200 x 150 to 300 x 200
    } cases[] = {
        {0, {20, 30, 50, 40}},   {9, {120, 80, 50, 40}}, // flexible left and top margins: stays at the bottom right
        {34, {20, 30, 150, 40}}, // flexible width, flexible bottom margin: widens, keeps its top
        {18, {20, 30, 150, 90}}, // flexible width and height
        {5, {70, 30, 50, 40}},   // both horizontal margins: the 100 added are shared by their sizes (20 and 130)
    };
    Win* w = Make("resize");
    std::vector<View*> views;
    for (const Case& c : cases) {
        View* v = ViewCreate(WinGetContentView(w), {20, 30, 50, 40});
        ViewSetAutoresizing(v, c.mask);
        views.push_back(v);
    }
    WinSetContentBounds(w, {50, 50, 300, 200});
    for (size_t i = 0; i < views.size(); ++i) {
        GfxRect f = ViewGetFrame(views[i]);
        GfxRect e = cases[i].expected;
        SCOPED_TRACE("mask " + std::to_string(cases[i].mask));
        if (cases[i].mask == 5) {
            EXPECT_NEAR(f.x, 20 + 100.0 * 20 / 150, 0.01);
        } else {
            EXPECT_DOUBLE_EQ(f.x, e.x);
        }
        EXPECT_DOUBLE_EQ(f.y, e.y);
        EXPECT_DOUBLE_EQ(f.w, e.w);
        EXPECT_DOUBLE_EQ(f.h, e.h);
    }
}

TEST_F(WinTest, ClicksReachTheViewUnderThemAndASecondaryClickIsAControlClick) {
    Win* w = Make("click");
    std::vector<WinMouseEvent> downs;
    int outerDowns = 0;
    ViewHandlers outerHandlers;
    outerHandlers.mouseDown = [&](const WinMouseEvent&) {
        ++outerDowns;
        return true;
    };
    ViewSetHandlers(WinGetContentView(w), outerHandlers);
    ViewHandlers h;
    h.mouseDown = [&](const WinMouseEvent& e) {
        downs.push_back(e);
        return true;
    };
    View* v = ViewCreate(WinGetContentView(w), {40, 20, 100, 80}, h);
    View* silent = ViewCreate(WinGetContentView(w), {150, 20, 40, 40}); // takes nothing: the click goes on
    ASSERT_TRUE(ShowAndWait(w));

    SendButton(v, GDK_BUTTON_PRESS, 1, 12, 7, GDK_SHIFT_MASK | GDK_CONTROL_MASK);
    SendButton(v, GDK_BUTTON_RELEASE, 1, 12, 7);
    SendButton(v, GDK_BUTTON_PRESS, 3, 30, 40);
    SendButton(v, GDK_BUTTON_RELEASE, 3, 30, 40);
    SendButton(silent, GDK_BUTTON_PRESS, 1, 5, 5);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_DOUBLE_EQ(downs[0].where.x, 12);
    EXPECT_DOUBLE_EQ(downs[0].where.y, 7);
    EXPECT_EQ(downs[0].modifiers, WinModShift | WinModCommand);
    EXPECT_FALSE(downs[0].secondary);
    EXPECT_TRUE(downs[1].secondary);
    EXPECT_EQ(downs[1].modifiers & WinModControl, WinModControl);
    EXPECT_EQ(outerDowns, 1) << "a click the inner view does not take reaches the content view";
}

// The presses of a double click sent in one batch (synthesized input, an accessibility tool) carry the same server
// time, and the toolkit, which frees each event once it has handled it, may make the next press in the same memory.
// Each press handed over is a click of the series all the same; a press the view under it leaves to the view around
// it counts once, also when the first view ran the main loop meanwhile (as a drag tracked to its end does); a press
// elsewhere starts a new series.
TEST_F(WinTest, EachPressHandedOverCountsOnceWhateverItsMemoryAndTime) {
    Win* w = Make("clicks");
    std::vector<int> inner, outer;
    ViewHandlers outerHandlers;
    outerHandlers.mouseDown = [&](const WinMouseEvent& e) {
        outer.push_back(e.clickCount);
        return true;
    };
    ViewSetHandlers(WinGetContentView(w), outerHandlers);
    View* v = nullptr;
    ViewHandlers h;
    h.mouseDown = [&](const WinMouseEvent& e) {
        inner.push_back(e.clickCount);
        if (inner.size() == 1) {
            GdkEvent* later = ButtonEvent(v, GDK_BUTTON_RELEASE, 1, 12, 7, 5000);
            gdk_display_put_event(gdk_display_get_default(), later);
            gdk_event_free(later);
            WinProcessEvents();
        }
        return false;
    };
    v = ViewCreate(WinGetContentView(w), {40, 20, 100, 80}, h);
    ASSERT_TRUE(ShowAndWait(w));
    // The middle button first, so that no click of an earlier case continues into the series.
    GdkEvent* middle = ButtonEvent(v, GDK_BUTTON_PRESS, 2, 12, 7, 5000);
    GdkEvent* press = ButtonEvent(v, GDK_BUTTON_PRESS, 1, 12, 7, 5000);
    GdkEvent* release = ButtonEvent(v, GDK_BUTTON_RELEASE, 1, 12, 7, 5000);
    GdkEvent* elsewhere = ButtonEvent(v, GDK_BUTTON_PRESS, 1, 50, 7, 5000);
    WinDispatchEvent(middle);
    for (int click = 0; click < 3; ++click) {
        WinDispatchEvent(press);
        WinDispatchEvent(release);
    }
    WinDispatchEvent(elsewhere);
    for (GdkEvent* e : {middle, press, release, elsewhere})
        gdk_event_free(e);
    EXPECT_EQ(inner, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(outer, inner) << "the view around counts the press it is left as the view under it did";
}

TEST_F(WinTest, KeysGoToTheFocusedViewThenToTheWindow) {
    std::vector<WinKeyEvent> viewKeys, windowKeys;
    Win* w = Make("keys");
    WinHandlers wh;
    wh.keyDown = [&](const WinKeyEvent& k) {
        windowKeys.push_back(k);
        return true;
    };
    WinSetHandlers(w, wh);
    ViewHandlers h;
    h.keyDown = [&](const WinKeyEvent& k) {
        viewKeys.push_back(k);
        return k.character != 27; // Escape is left to the window
    };
    View* v = ViewCreate(WinGetContentView(w), {0, 0, 50, 50}, h);
    ViewSetAcceptsFocus(v, true);
    ASSERT_TRUE(ShowAndWait(w));
    ASSERT_TRUE(ViewSetFocus(v));
    EXPECT_TRUE(ViewHasFocus(v));
    SendKey(w, GDK_KEY_Left, 0);
    SendKey(w, GDK_KEY_Escape, 0);
    ASSERT_EQ(viewKeys.size(), 2u);
    EXPECT_EQ(viewKeys[0].character, 28u);
    EXPECT_EQ(viewKeys[0].keyCode, WinKeyLeft);
    ASSERT_EQ(windowKeys.size(), 1u);
    EXPECT_EQ(windowKeys[0].character, 27u);
}

TEST(WinKeys, KeysAreTranslatedToTheProgramsCharactersAndKeyCodes) {
    ASSERT_TRUE(WinEnsureGtk());
    struct Case {
        guint keyval;
        guint state;
        uint32_t character;
        uint16_t keyCode;
        uint32_t modifiers;
        const char* text;
    } cases[] = {
        {GDK_KEY_Return, 0, 13, WinKeyReturn, 0, ""},
        {GDK_KEY_KP_Enter, 0, 3, WinKeyPadEnter, 0, ""},
        {GDK_KEY_Escape, 0, 27, WinKeyEscape, 0, ""},
        {GDK_KEY_BackSpace, 0, 8, WinKeyBackspace, 0, ""},
        {GDK_KEY_Delete, 0, 127, WinKeyForwardDelete, 0, ""},
        {GDK_KEY_Up, 0, 30, WinKeyUp, 0, ""},
        {GDK_KEY_Down, 0, 31, WinKeyDown, 0, ""},
        {GDK_KEY_F1, 0, 16, WinKeyF1, 0, ""},
        {GDK_KEY_a, 0, 'a', WinKeyA, 0, "a"},
        {GDK_KEY_F, GDK_SHIFT_MASK, 'F', WinKeyF, WinModShift, "F"},
        {GDK_KEY_b, GDK_CONTROL_MASK, 'b', WinKeyB, WinModCommand, ""},
        {GDK_KEY_p, GDK_MOD1_MASK, 'p', WinKeyP, WinModOption, "p"},
        {GDK_KEY_1, GDK_SUPER_MASK, '1', WinKey1, WinModControl, ""},
        {GDK_KEY_KP_7, 0, '7', WinKeyPad7, 0, "7"},
    };
    for (const Case& c : cases) {
        GdkEventKey e = {};
        e.type = GDK_KEY_PRESS;
        e.keyval = c.keyval;
        e.state = c.state;
        WinKeyEvent k = WinKeyEventFromGdk(&e);
        SCOPED_TRACE(gdk_keyval_name(c.keyval));
        EXPECT_EQ(k.character, c.character);
        EXPECT_EQ(k.keyCode, c.keyCode);
        EXPECT_EQ(k.modifiers, c.modifiers);
        EXPECT_EQ(k.text, c.text);
    }
}

TEST_F(WinTest, ScriptedTrackingDeliversPositionsAndModifiersUntilRelease) {
    Win* w = Make("track");
    View* v = ViewCreate(WinGetContentView(w), {0, 0, 100, 100});
    WinScriptTracking({{WinTrackMouseDragged, {10, 12}, 0},
                       {WinTrackMouseDragged, {30, 40}, WinModShift},
                       {WinTrackMouseUp, {31, 44}, WinModShift}});
    std::vector<GfxPoint> seen;
    std::vector<uint32_t> heldDuring;
    for (int guard = 0; guard < 10; ++guard) {
        GfxPoint p;
        WinTrackResult r = WinTrackMouse(v, &p, 0.01);
        seen.push_back(p);
        heldDuring.push_back(WinGetModifiers());
        if (r == WinTrackMouseUp) break;
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_DOUBLE_EQ(seen[1].x, 30);
    EXPECT_DOUBLE_EQ(seen[2].y, 44);
    EXPECT_EQ(heldDuring[0], 0u);
    EXPECT_EQ(heldDuring[1], WinModShift);
    EXPECT_EQ(WinScriptedTrackingLeft(), 0u);
}

TEST_F(WinTest, RealTrackingWithoutAButtonHeldAnswersReleaseAtOnce) {
    Win* w = Make("track");
    View* v = ViewCreate(WinGetContentView(w), {0, 0, 100, 100});
    ASSERT_TRUE(ShowAndWait(w));
    GfxPoint p{-1, -1};
    // No time-out: a loop waiting for an event that never comes would hang here.
    EXPECT_EQ(WinTrackMouse(v, &p, 0), WinTrackMouseUp);
}

// A real drag whose button goes up right after a tracking step has asked whether it is down, the pointer moving on
// at once: the step takes the release on its way and ends the drag where the button went up, not where the pointer
// has gone since.
TEST_F(WinTest, AReleaseRightAfterTheStepAskedForTheButtonEndsTheDragWhereItHappened) {
    xinput::XSession x;
    ASSERT_TRUE(x.Ready()) << "no X server with the XTest extension on DISPLAY";
    const std::string title = "released on the way";
    Win* w = Make(title, WinClass::Document, {60, 60, 240, 160});
    View* v = ViewCreate(WinGetContentView(w), {0, 0, 240, 160});
    ASSERT_TRUE(ShowAndWait(w));
    xinput::XWindow xw = 0;
    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        xw = x.WaitForWindow(getpid(), title, xinput::Millis(50));
        return xw != 0 && x.Viewable(xw);
    }));
    x.MoveTo(xw, {40, 50});
    x.Press(1);
    WinProcessEvents();
    // Where the press is in the view, as a step that waits in vain with the button held tells.
    GfxPoint pressed{-1, -1};
    ASSERT_EQ(WinTrackMouse(v, &pressed, 0.05), WinTrackTimedOut);
    bool asked = false;
    gAfterNextPointerQuery = [&] {
        asked = true;
        x.Release(1);
        x.MoveTo(xw, {200, 120});
    };
    GfxPoint p{-1, -1};
    const WinTrackResult r = WinTrackMouse(v, &p, 2);
    gAfterNextPointerQuery = nullptr;
    ASSERT_TRUE(asked) << "the toolkit did not ask for the pointer's state";
    EXPECT_EQ(r, WinTrackMouseUp);
    EXPECT_DOUBLE_EQ(p.x, pressed.x) << "the drag ended where the pointer went after the release";
    EXPECT_DOUBLE_EQ(p.y, pressed.y);
    WinProcessEvents();
}

// A window manager takes a shown window in before it maps it: it reparents the window into a frame of its own and
// places the frame afterwards. Asked where its content is in between, a window answers where it was placed, and once
// it stands on the screen, where it stands; never where the manager's frame stood for the moment.
TEST_F(WinTest, AWindowTakenInByAWindowManagerReportsWhereItWasPlacedUntilItStandsOnTheScreen) {
    xinput::XSession x;
    ASSERT_TRUE(x.Ready()) << "no X server with the XTest extension on DISPLAY";
    xinput::WindowManager wm(x);
    ASSERT_TRUE(wm.Running()) << "no window manager could be started";
    const std::string title = "placed while taken in";
    Win* w = Make(title, WinClass::Document, {180, 140, 300, 200});
    WinShow(w);
    const GfxRect shown = WinGetContentBounds(w);
    EXPECT_NEAR(shown.x, 180, 1) << "right after it was shown";
    EXPECT_NEAR(shown.y, 140, 1);
    xinput::XWindow xw = 0;
    ASSERT_TRUE(xinput::WaitUntil([&] {
        WinProcessEvents();
        xw = x.WaitForWindow(getpid(), title, xinput::Millis(50));
        return xw != 0 && x.Managed(xw);
    })) << "the window manager did not take the window in";
    WinProcessEvents();
    const GfxRect standing = WinGetContentBounds(w);
    const xinput::Rect frame = x.Frame(xw);
    EXPECT_NEAR(standing.x, frame.x, 1) << "where it stands";
    EXPECT_NEAR(standing.y, frame.y, 1);
    EXPECT_GT(standing.x, 0);
    EXPECT_GT(standing.y, 0);
}

TEST_F(WinTest, ScriptedModifiersAreReadAtAnyTime) {
    WinScriptModifiers(WinModOption | WinModCommand);
    EXPECT_EQ(WinGetModifiers(), WinModOption | WinModCommand);
    WinScriptModifiers(-1);
    EXPECT_EQ(WinGetModifiers() & WinModOption, 0u) << "no key is held on the test display";
}

TEST_F(WinTest, OverlaysDrawOverTheViewsAndClearAgain) {
    Win* w = Make("overlay");
    ViewHandlers h;
    h.draw = [](GfxContext* ctx, const GfxRect&) {
        GfxSetFillColor(ctx, {0, 0, 1, 1});
        GfxFillRect(ctx, {0, 0, 200, 150});
    };
    ViewSetHandlers(WinGetContentView(w), h);
    WinOverlay* o = WinOverlayCreate(w, {0, 0, 200, 150}, 0, false);
    ASSERT_TRUE(ShowAndWait(w));
    EXPECT_FALSE(WinOverlayIsShown(o));
    GfxContext* ctx = WinOverlayBeginDraw(o);
    GfxSetFillColor(ctx, {0, 1, 0, 1});
    GfxFillRect(ctx, {10, 5, 20, 10}); // flipped: near the top
    WinOverlayEndDraw(o, ctx);
    EXPECT_TRUE(WinOverlayIsShown(o));

    GfxContext* shot = WinRenderToBitmap(w);
    ASSERT_NE(shot, nullptr);
    GfxRGBA8 marked = PixelAt(shot, 15, 8), elsewhere = PixelAt(shot, 100, 100);
    EXPECT_EQ(marked.g, 255);
    EXPECT_EQ(marked.b, 0);
    EXPECT_EQ(elsewhere.b, 255) << "a clear overlay lets the view show";
    GfxContextRelease(shot);

    WinOverlayClearRect(o, {0, 0, 200, 150});
    shot = WinRenderToBitmap(w);
    EXPECT_EQ(PixelAt(shot, 15, 8).b, 255);
    GfxContextRelease(shot);

    // A drag image: white at 0.8 over the view, moved by its top-left corner.
    WinOverlay* drag = WinOverlayCreate(w, {0, 0, 20, 20}, 0.8, false);
    WinOverlayShow(drag, true);
    WinOverlayMoveTo(drag, {100, 50});
    shot = WinRenderToBitmap(w);
    GfxRGBA8 under = PixelAt(shot, 110, 60);
    EXPECT_GT(under.r, 180);
    EXPECT_EQ(PixelAt(shot, 5, 60).r, 0);
    GfxContextRelease(shot);
}

TEST_F(WinTest, ScrollBarsReportPartsAndClampTheirValue) {
    Win* w = Make("scroll");
    std::vector<int> parts;
    View* bar =
        ScrollBarCreate(WinGetContentView(w), {185, 0, 15, 150}, true, [&](int part) { parts.push_back(part); });
    ScrollBarSetRange(bar, 0, 100, 20);
    ScrollBarSetValue(bar, 150);
    EXPECT_EQ(ScrollBarGetValue(bar), 100);
    ScrollBarSetValue(bar, -5);
    EXPECT_EQ(ScrollBarGetValue(bar), 0);
    EXPECT_EQ(ScrollBarGetMaximum(bar), 100);
    ScrollBarPress(bar, ScrollPartPageForward);
    // The user's step: the program decides the new value.
    gboolean handled = FALSE;
    g_signal_emit_by_name(bar->widget, "change-value", GTK_SCROLL_STEP_FORWARD, 1.0, &handled);
    g_signal_emit_by_name(bar->widget, "change-value", GTK_SCROLL_JUMP, 42.4, &handled);
    EXPECT_EQ(parts, (std::vector<int>{ScrollPartPageForward, ScrollPartStepForward, ScrollPartThumb}));
    EXPECT_EQ(ScrollBarGetValue(bar), 42);
}

TEST_F(WinTest, TaggedViewsAreFoundFromAnyAncestor) {
    Win* w = Make("tags");
    View* group = ViewCreate(WinGetContentView(w), {0, 0, 100, 100});
    View* inner = ViewCreate(group, {5, 5, 10, 10});
    ViewSetTag(group, 7);
    ViewSetTag(inner, 12);
    EXPECT_EQ(ViewFindByTag(WinGetContentView(w), 12), inner);
    EXPECT_EQ(ViewFindByTag(group, 7), group);
    EXPECT_EQ(ViewFindByTag(inner, 7), nullptr);
    GfxPoint p = ViewConvertPoint(inner, {1, 2}, nullptr);
    EXPECT_DOUBLE_EQ(p.x, 6);
    EXPECT_DOUBLE_EQ(p.y, 7);
    ViewDispose(group);
    EXPECT_EQ(ViewFindByTag(WinGetContentView(w), 12), nullptr);
}

} // namespace

namespace {

TEST_F(WinTest, AScrolledDocumentDrawsAndReportsClicksInDocumentCoordinates) {
    Win* w = Make("scroller");
    std::vector<GfxRect> dirty;
    std::vector<GfxPoint> clicks;
    ViewHandlers h;
    h.draw = [&](GfxContext* ctx, const GfxRect& r) {
        dirty.push_back(r);
        GfxSetFillColor(ctx, {1, 1, 1, 1});
        GfxFillRect(ctx, {0, 0, 300, 1000});
        GfxSetFillColor(ctx, {1, 0, 0, 1});
        GfxFillRect(ctx, {0, 500, 300, 20}); // one row far down the document
    };
    h.mouseDown = [&](const WinMouseEvent& e) {
        clicks.push_back(e.where);
        return true;
    };
    View* scroller = ScrollViewCreate(WinGetContentView(w), {0, 0, 200, 150}, false, h);
    ScrollViewSetDocumentSize(scroller, {180, 1000});
    ASSERT_TRUE(ShowAndWait(w));
    ScrollViewScrollTo(scroller, {0, 490});
    WinProcessEvents();
    GfxRect visible = ScrollViewGetVisibleRect(scroller);
    EXPECT_DOUBLE_EQ(visible.y, 490);

    View* doc = ScrollViewGetDocument(scroller);
    GfxContext* shot = ViewRenderToBitmap(scroller);
    ASSERT_NE(shot, nullptr);
    // The row at document y 500..520 shows 10..30 below the top of the visible area.
    bool redSeen = false;
    for (int row = 8; row < 34; ++row)
        redSeen = redSeen || PixelAt(shot, 50, row).g == 0;
    EXPECT_TRUE(redSeen);
    EXPECT_GT(PixelAt(shot, 50, 60).g, 200);
    GfxContextRelease(shot);

    ASSERT_FALSE(dirty.empty());
    EXPECT_DOUBLE_EQ(dirty.back().y, 490) << "the area to draw is given in document coordinates";
    // Invalidating a document rect far down redraws that rect, not the same place at the top.
    dirty.clear();
    ViewInvalRect(doc, {10, 600, 20, 10});
    ASSERT_TRUE(WinRunUntil([&] { return !dirty.empty(); }, 5));
    EXPECT_LE(dirty.back().y, 600);
    EXPECT_GE(dirty.back().y + dirty.back().h, 610);
    SendButton(doc, GDK_BUTTON_PRESS, 1, 20, 515);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_DOUBLE_EQ(clicks[0].y, 515);
}

} // namespace

namespace {

TEST_F(WinTest, UpdateNowDrawsWhatIsMarkedWithoutRunningTheLoop) {
    Win* w = Make("now");
    int draws = 0;
    ViewHandlers h;
    h.draw = [&](GfxContext*, const GfxRect&) { ++draws; };
    View* v = ViewCreate(WinGetContentView(w), {0, 0, 50, 50}, h);
    ASSERT_TRUE(ShowAndWait(w));
    ASSERT_TRUE(WinRunUntil([&] { return draws > 0; }, 5));
    int before = draws;
    ViewInvalRect(v, {0, 0, 10, 10});
    ViewUpdateNow(v);
    EXPECT_GT(draws, before);
}

} // namespace

namespace {

TEST_F(WinTest, CursorsAreMadeForEveryKindAndFromImagesAndShownOverTheWindows) {
    Win* w = Make("cursor");
    ASSERT_TRUE(ShowAndWait(w));
    for (WinCursorKind kind :
         {WinCursorKind::Arrow, WinCursorKind::Cross, WinCursorKind::Hand, WinCursorKind::ClosedHand,
          WinCursorKind::IBeam, WinCursorKind::Wait, WinCursorKind::Copy, WinCursorKind::NotAllowed}) {
        WinCursor* c = WinCursorCreate(kind);
        ASSERT_NE(c, nullptr);
        WinCursorRelease(c);
    }
    std::vector<uint8_t> rgba(16 * 16 * 4, 255);
    GfxImage* image = GfxImageCreateWithRGBA(16, 16, rgba);
    WinCursor* custom = WinCursorCreateFromImage(image, 8, 8);
    GfxImageRelease(image);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(WinCursorCreateFromImage(nullptr, 0, 0), nullptr);
    WinSetCursor(custom);
    GdkCursor* shown = gdk_window_get_cursor(gtk_widget_get_window(w->window));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(gdk_cursor_get_cursor_type(shown), GDK_CURSOR_IS_PIXMAP);
    // A window made afterwards shows it too; the arrow takes it back everywhere.
    Win* later = Make("later");
    ASSERT_TRUE(ShowAndWait(later));
    EXPECT_EQ(gdk_window_get_cursor(gtk_widget_get_window(later->window)), shown);
    WinSetCursor(nullptr);
    EXPECT_EQ(gdk_window_get_cursor(gtk_widget_get_window(w->window)), nullptr);
    WinCursorRelease(custom);
}

} // namespace

namespace {

TEST_F(WinTest, WindowsThatCannotBeResizedStillShowTheirContentSize) {
    for (bool resizable : {true, false}) {
        WinOptions o;
        o.content = {30, 30, 240, 130};
        o.resizable = resizable;
        o.menuBar = false;
        Win* w = WinCreate(o);
        ASSERT_TRUE(ShowAndWait(w));
        ASSERT_TRUE(WinRunUntil([&] { return WinGetContentBounds(w).w == 240; }, 5)) << "resizable " << resizable;
        EXPECT_EQ(WinGetContentBounds(w).h, 130);
        WinDispose(w);
    }
}

// A real-input case opens an input connection of its own and closes it at its end; the first window of the next case
// must still reach the server. A server that resets when its last client leaves (xvfb-run's) refuses or cuts off a
// client that connects while it does; the connection the binary holds from its start keeps it from getting there.
// Without windows of its own here, so that nothing else of the process holds the server.
TEST(WinDisplay, AConnectionThatComesAndGoesLeavesTheServerToTheNextClient) {
    ASSERT_TRUE(GuiDisplayHeld()) << "no X server on DISPLAY=" << GuiDisplayName();
    for (int round = 1; round <= 100; ++round) {
        {
            xinput::XSession passing;
            ASSERT_TRUE(passing.Ready()) << "round " << round;
        }
        xinput::XSession next;
        ASSERT_TRUE(next.Ready()) << "round " << round << ": the server took no client right after the last one left";
    }
}

} // namespace
