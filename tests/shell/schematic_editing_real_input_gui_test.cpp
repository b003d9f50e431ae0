// Drawing and editing in the program's own schematic window under real input: the program runs in the test's own
// process on a copy of the sample project, so that the project's tables can be read back, and every step the user
// takes reaches it as a real double-click, click or key typed on the test's X server (XTest). The cases rename a
// device through its designation field (in the sample and in a new project) and delete placed symbols.
#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "editing/symbol_place.h"
#include "editing/text_edit_hooks.h"
#include "library/symbol_file.h"
#include "lists/apply_texts.h"
#include "lists/device_list.h"
#include "lists/list_window.h"
#include "lists/list_window_refresh.h"
#include "lists/reference_sync.h"
#include "lists/terminal_plan.h"
#include "platform/dialog.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/pasteboard.h"
#include "platform/pdf.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "project_window_testutil.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "render/selection.h"
#include "shell/edit_commands.h"
#include "shell/layer_list.h"
#include "shell/page_actions.h"
#include "shell/page_view.h"
#include "shell/schematic_hooks.h"
#include "support/overrides.h"
#include "support/symbol_builder.h"
#include "support/x_input.h"
#include "ui/text_field.h"

namespace {

using xinput::Image;
using xinput::Point;
using xinput::Rect;
using xinput::XWindow;

std::string Str(const ShortString& s) {
    return std::string(ShortStringView(s));
}

std::string KenName(uint32_t ref) {
    ShortString s;
    SymRefGetKenName(s, ref, 0);
    return Str(s);
}

std::string OrtName(uint32_t ref) {
    ShortString s;
    OrtGetText(s, KenGetOrt(SymRefGetKen(ref)), 0);
    return Str(s);
}

struct Language {
    const char* name;
    uint16_t code;
};

class SchematicEditingRealInput : public ProjectWindowTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        // One window manager for the suite, started before the process's first window: one started anew for each
        // case takes in a window mapped before it only later, and the toolkit looks for a window manager once, at
        // the first window. The suite runs in a process of its own (tests/CMakeLists.txt).
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        if (!wm_) wm_ = std::make_unique<xinput::WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        ProjectWindowTest::SetUp();
        UILanguages[0] = GetParam().code;
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        w_ = GraphicWindowRecordOf(ProjectWindow);
        ASSERT_NE(w_, nullptr);
        g_ = w_->graphic;
        ASSERT_NE(g_, nullptr);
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
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return "schematic_editing_" + name + "_" + what + ".png";
    }

    bool PumpUntil(const std::function<bool()>& condition) {
        return xinput::WaitUntil([&] {
            WinProcessEvents();
            return condition();
        });
    }
    XWindow XOf(Win* w) {
        std::string title = WinGetTitle(w);
        for (XWindow candidate : x_.WindowsOf(getpid())) {
            std::string shown = x_.Title(candidate);
            if (shown == title || shown == "*" + title) return candidate;
        }
        return 0;
    }

    // A document point as a point of the window's client area.
    Point OnScreen(float x, float y) {
        float sx = g_->view.w / g_->page.w, sy = g_->view.h / g_->page.h;
        double vx = g_->view.x + (x - g_->page.x) * sx, vy = g_->view.y + (y - g_->page.y) * sy;
        int wx = 0, wy = 0;
        gtk_widget_translate_coordinates(w_->pageView->widget, ProjectWindow->window, int(vx), int(vy), &wx, &wy);
        return {wx, wy};
    }
    // The page view's frame in the window's client area.
    Rect PageViewArea() {
        GfxRect f = ViewGetFrame(w_->pageView);
        int wx = 0, wy = 0;
        gtk_widget_translate_coordinates(w_->pageView->widget, ProjectWindow->window, 0, 0, &wx, &wy);
        return {wx, wy, int(f.w), int(f.h)};
    }

    // The page's symbol placed again as a device of that kind (its item takes the kind and it is registered as
    // placing does, a tag made for it); the index of its designation field, 0 when the page has no symbol with one.
    int32_t PlacedDesignationField(uint32_t kind) {
        for (int32_t i = 1; i <= ObjIndexCount(g_); ++i) {
            ObjectEntry* head = ObjIndexEntry(g_, i);
            if (ObjStatusKind(head->status) != kKindBegSymbol || (head->status & kStatusDeleted)) continue;
            int32_t field = 0;
            uint8_t* symbol = nullptr;
            for (int32_t m = i + 1; m <= ObjIndexCount(g_); ++m) {
                ObjectEntry* e = ObjIndexEntry(g_, m);
                if (ObjStatusKind(e->status) == kKindSymbolEnd) break;
                uint8_t* item = ObjFindMainItem(g_, e->offset);
                if (!item) continue;
                uint8_t code = uint8_t(ItemCode(item));
                if (code == kKindSymb) symbol = item;
                if (code == 0xC1 && !field) field = m;
            }
            if (!symbol || !field) continue;
            ItemSetU32(symbol, 20, kind);
            ItemSetU32(ObjFindMainItem(g_, ObjIndexEntry(g_, field)->offset), offsetof(FieldItemHead, argument), kind);
            head->status |= kStatusSelected;
            SymRefSyncAfterEdit(g_);
            head->status &= ~kStatusSelected;
            GraphicRecountSelection(g_);
            return field;
        }
        return 0;
    }
    // Double-clicks the object's middle and waits for the in-place editor.
    bool OpenEditor(int32_t index) {
        ObjectEntry* e = ObjIndexEntry(g_, index);
        Point p = OnScreen(float(e->left + e->right) / 2, float(e->top + e->bottom) / 2);
        x_.MoveTo(xw_, p);
        x_.Click(xw_, p);
        x_.Click(xw_, p);
        return PumpUntil([&] { return EditIsActive(g_); });
    }
    // Opens the in-place editor on a label field of a symbol by the user's gesture (XSession::DoubleClickField) on a
    // point of the field no other label field covers. Waits until the editor has the keyboard focus.
    bool OpenFieldEditor(int32_t index) {
        // A point of the field's text area that no label field above it covers (the symbol's label fields may lie
        // over each other).
        auto area = [&](int32_t m) {
            FloatRect r = ItemRect(ObjFindMainItem(g_, ObjIndexEntry(g_, m)->offset));
            RectNormalize(r);
            return r;
        };
        auto covered = [&](float x, float y) {
            for (int32_t m = index + 1; m <= ObjIndexCount(g_); ++m) {
                ObjectEntry* above = ObjIndexEntry(g_, m);
                if (above->status & kStatusDeleted) continue;
                if (!KindIsLabelField(ObjStatusKind(above->status))) continue;
                FloatRect r = area(m);
                if (x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h) return true;
            }
            return false;
        };
        FloatRect own = area(index);
        float fx = own.x + own.w / 2, fy = own.y + own.h / 2;
        // From the middle outwards, the middle row first: the field's text stands on it.
        const int order[] = {4, 3, 5, 2, 6, 1, 7};
        for (int j : order)
            for (int i : order) {
                float x = own.x + own.w * float(i) / 8, y = own.y + own.h * float(j) / 8;
                if (covered(fx, fy) && !covered(x, y)) fx = x, fy = y;
            }
        if (covered(fx, fy)) {
            ADD_FAILURE() << "every point of the field lies under another label field";
            return false;
        }
        x_.DoubleClickField(xw_, OnScreen(fx, fy));
        return PumpUntil([&] {
            return EditIsActive(g_) && g_->selIndex == index && g_->textField &&
                   gtk_widget_has_focus(g_->textField->focusWidget);
        });
    }
    // Selects every object through the Edit menu's own command. The keys under test (copy, paste, Delete, undo)
    // are typed for real; a Ctrl+A typed right after the window came to the front was lost now and then on a busy
    // machine, so the selection that only prepares them is made the way the menu makes it.
    bool SelectAll() {
        EditMenuCommandOn(ProjectWindow, FourCC("sall"));
        return xinput::WaitUntil(
            [&] {
                WinProcessEvents();
                return GraphicSelectionCount(g_) > 0;
            },
            xinput::Millis(5000));
    }
    // Types the text key by key into the focused widget.
    void Type(const std::string& text) {
        for (char c : text) {
            std::string key(1, c);
            if (c >= 'A' && c <= 'Z') {
                x_.Key(std::string(1, char(c - 'A' + 'a')), {"Shift_L"});
            } else {
                x_.Key(key);
            }
            WinProcessEvents();
        }
    }

    // Waits, handling the program's events (which draw its windows), until the part of the window differs from
    // `before` and stands still; the last grab, or an empty image after the time-out.
    Image ChangedOnScreen(XWindow window, const Rect& part, const Image& before) {
        Image now;
        bool changed = PumpUntil([&] {
            now = x_.Grab(window, part);
            for (int i = 0; i < 10; ++i)
                WinProcessEvents();
            return xinput::DifferingPixels(now, before) != 0 &&
                   xinput::DifferingPixels(now, x_.Grab(window, part)) == 0;
        });
        return changed ? now : Image{};
    }
    // Chooses an item from the schematic window's menu bar as the user does: a click on the menu's title, then the
    // pointer onto each item of the path (a submenu opens under it) and a click on the last one. `positions` are the
    // items' positions in their menus. Whether the last item was clicked; what went wrong is a failure.
    bool ChooseFromMenuBar(Menu* menu, const std::vector<int>& positions,
                           const std::function<void()>& beforeLastClick = {}) {
        auto widgetOf = [](GtkWidget* shell, const void* key) -> GtkWidget* {
            GtkWidget* found = nullptr;
            GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
            for (GList* c = children; c; c = c->next) {
                GtkWidget* w = GTK_WIDGET(c->data);
                if (g_object_get_data(G_OBJECT(w), "orvanta-menu-item") == key && gtk_widget_get_visible(w)) found = w;
            }
            g_list_free(children);
            return found;
        };
        GtkWidget* title = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(ProjectWindow->menuBar));
        for (GList* c = children; c; c = c->next) {
            auto* item = static_cast<MenuItem*>(g_object_get_data(G_OBJECT(c->data), "orvanta-menu-item"));
            if (item && MenuItemGetSubmenu(item) == menu) title = GTK_WIDGET(c->data);
        }
        g_list_free(children);
        if (!title) {
            ADD_FAILURE() << "the menu bar does not show the menu";
            return false;
        }
        GtkAllocation a;
        gtk_widget_get_allocation(title, &a);
        int tx = 0, ty = 0;
        gtk_widget_translate_coordinates(title, ProjectWindow->window, a.width / 2, a.height / 2, &tx, &ty);
        x_.Click(xw_, {tx, ty});
        GtkWidget* shell = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
        for (size_t k = 0; k < positions.size(); ++k) {
            MenuItem* item = MenuGetItem(menu, positions[k]);
            GtkWidget* widget = nullptr;
            if (!item || !shell || !PumpUntil([&] {
                    widget = widgetOf(shell, item);
                    return widget && gtk_widget_get_mapped(widget);
                })) {
                ADD_FAILURE() << "item " << positions[k] << " of the menu did not show";
                return false;
            }
            // Past the time in which a menu takes a release for the end of the press that opened it.
            xinput::WaitUntil(
                [&] {
                    WinProcessEvents();
                    return false;
                },
                xinput::Millis(700));
            GtkAllocation ia;
            gtk_widget_get_allocation(widget, &ia);
            int ox = 0, oy = 0;
            gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
            xinput::Rect frame = x_.Frame(xw_);
            Point at{ox + ia.x + ia.width / 2 - frame.x, oy + ia.y + ia.height / 2 - frame.y};
            x_.MoveTo(xw_, at);
            if (!PumpUntil([&] { return gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_PRELIGHT; })) {
                ADD_FAILURE() << "item " << positions[k] << " did not light up under the pointer";
                return false;
            }
            if (k + 1 == positions.size()) {
                if (beforeLastClick) beforeLastClick();
                x_.Click(xw_, at);
                return true;
            }
            menu = MenuItemGetSubmenu(item);
            shell = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget));
        }
        return false;
    }

    xinput::XSession x_;
    static inline std::unique_ptr<xinput::WindowManager> wm_;
    GraphicWindowRecord* w_ = nullptr;
    GraphicRecord* g_ = nullptr;
    XWindow xw_ = 0;
};

void PrintTo(const Language& language, std::ostream* out) {
    *out << language.name;
}

std::string LanguageName(const ::testing::TestParamInfo<Language>& info) {
    return info.param.name;
}

const Language kLanguages[] = {{"English", kLanguageEnglish}, {"German", kLanguageGerman}, {"French", kLanguageFrench}};

} // namespace

// A new project names its devices by page and column (style 5). A name typed into a device's designation field with
// its own number renames the device as typed; a device standing at a location of its own keeps it, and Undo gives
// back the old name at that location.
TEST_P(SchematicEditingRealInput, ADesignationTypedIntoItsFieldRenamesTheDeviceAndKeepsItsLocation) {
    constexpr uint32_t kNewProjectFlags = 0xC05;
    ProSetBmkFlags(kNewProjectFlags);
    w_->displayFlags = kNewProjectFlags;
    // The sample page hides the designations; the field shows its designation, where the user double-clicks it.
    g_->flags |= 0x0001;
    int32_t field = PlacedDesignationField(kSymContactor | kSymMain);
    ASSERT_GT(field, 0) << "the page holds a symbol with a designation field";
    uint32_t coil = ItemU32(ObjFindMainItem(g_, ObjIndexEntry(g_, field)->offset), offsetof(FieldItemHead, reference));
    ASSERT_GE(coil, 1u) << "the field shows the placed contactor";
    ASSERT_NE(SymRefGetKen(coil), 0u);
    uint32_t page = PgeMapGet(uint32_t(g_->pageNumber));
    GraphicWindowRevealObject(w_, field);
    struct Case {
        const char* what;
        const char* location; // given to the device first; empty: the page's
        const char* typed;
        const char* name;
    };
    const Case cases[] = {
        {"a new name", "", "K7", "K7"},
        {"a device at a location of its own", "B2", "K8", "K8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.location) {
            ASSERT_EQ(EditApplyOrtField(ShortStringFrom(c.location), coil, page, pro.bmk), 0);
        }
        std::string location = OrtName(coil);
        CountAlerts();
        ASSERT_TRUE(OpenFieldEditor(field)) << "the field's editor did not open";
        x_.Key("a", {"Control_L"});
        Type(c.typed);
        x_.Key("Return");
        ASSERT_TRUE(PumpUntil([&] { return !EditIsActive(g_); })) << "Return did not end the edit";
        EXPECT_EQ(alerts_, std::vector<std::string>{});
        EXPECT_EQ(KenName(coil), c.name);
        EXPECT_EQ(OrtName(coil), location) << "the device's location";
        x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("renamed")));
    }
    // Undo of the last rename gives back the name the first one typed, at the device's location.
    x_.Key("z", {"Control_L"});
    EXPECT_TRUE(PumpUntil([&] { return KenName(coil) == cases[0].name; })) << "Undo gave " << KenName(coil);
    EXPECT_EQ(OrtName(coil), "B2") << "the device's location after Undo";
}

INSTANTIATE_TEST_SUITE_P(Languages, SchematicEditingRealInput, ::testing::ValuesIn(kLanguages), LanguageName);

// Symbols pasted onto the page are registered in the project's references; selected and deleted with the Delete key
// they leave the references again, so that the device list and its label print no longer show them, and Undo
// brings them back. The page's symbol draws a library drawing, whose item marks its extension record.
TEST_P(SchematicEditingRealInput, DeletedSymbolsLeaveTheProjectsReferences) {
    uint32_t page = PgeMapGet(uint32_t(g_->pageNumber));
    auto onPage = [&] {
        size_t n = 0;
        for (uint32_t i = 1; i <= SymRefCount(); ++i)
            n += SymRefGetKind(i) != 0 && SymRefGetPage(i) == page;
        return n;
    };
    auto heads = [&] {
        int32_t n = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g_); ++i) {
            ObjectEntry* e = ObjIndexEntry(g_, i);
            n += ObjStatusKind(e->status) == kKindBegSymbol && !(e->status & kStatusDeleted);
        }
        return n;
    };
    ASSERT_GT(heads(), 0) << "the page shows a symbol";
    size_t before = onPage();
    int32_t headsBefore = heads();
    ASSERT_TRUE(SelectAll()) << "Select All selected nothing";
    x_.Key("c", {"Control_L"});
    x_.Key("v", {"Control_L"});
    ASSERT_TRUE(PumpUntil([&] { return heads() == 2 * headsBefore; })) << "Ctrl+V pasted no symbol";
    size_t pasted = onPage();
    ASSERT_GT(pasted, before) << "the pasted symbols have references";
    x_.Key("Delete");
    EXPECT_TRUE(PumpUntil([&] { return heads() == headsBefore && onPage() == before; }))
        << onPage() - before << " references of deleted symbols are left";
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("deleted")));
    x_.Key("z", {"Control_L"});
    EXPECT_TRUE(PumpUntil([&] { return onPage() == pasted; })) << "Undo gave " << onPage();
}

// Ctrl (the Command key) with an arrow key moves the selection one step that way, a screen pixel in document units
// and at least one unit; with nothing selected the keys move nothing.
TEST_P(SchematicEditingRealInput, CommandArrowKeysNudgeTheSelection) {
    ASSERT_TRUE(SelectAll()) << "Select All selected nothing";
    auto box = [&] {
        FloatBounds b{};
        GraphicGetSelectionBox(g_, b);
        return b;
    };
    const float step = std::max(g_->page.h / g_->view.h, 1.0f);
    const FloatBounds start = box();
    struct Case {
        const char* key;
        float dx, dy;
    } cases[] = {{"Right", 1, 0}, {"Down", 0, 1}, {"Left", -1, 0}, {"Up", 0, -1}};
    FloatBounds expected = start;
    for (const Case& c : cases) {
        expected.left += c.dx * step;
        expected.top += c.dy * step;
        x_.Key(c.key, {"Control_L"});
        EXPECT_TRUE(PumpUntil([&] {
            FloatBounds now = box();
            return std::fabs(now.left - expected.left) < 0.01f && std::fabs(now.top - expected.top) < 0.01f;
        })) << "Ctrl+"
            << c.key << " left the selection at " << box().left << ", " << box().top << " instead of " << expected.left
            << ", " << expected.top;
    }
    EditMenuCommandOn(ProjectWindow, FourCC("DSel"));
    ASSERT_EQ(GraphicSelectionCount(g_), 0);
    int32_t first = 1;
    while (first <= ObjIndexCount(g_) && (ObjIndexEntry(g_, first)->status & kStatusDeleted))
        ++first;
    ASSERT_LE(first, ObjIndexCount(g_));
    const float left = ObjIndexEntry(g_, first)->left;
    x_.Key("Right", {"Control_L"});
    // Ctrl+A comes after the arrow: once it has selected, the arrow has been handled.
    x_.Key("a", {"Control_L"});
    ASSERT_TRUE(PumpUntil([&] { return GraphicSelectionCount(g_) > 0; })) << "Ctrl+A selected nothing";
    EXPECT_EQ(ObjIndexEntry(g_, first)->left, left) << "an object moved without a selection";
}

// In a new project (not the sample), a coil placed from a library symbol takes the name typed into its designation
// field without an alert: the new device's own tag is renamed, not taken for another device of that name.
TEST_P(SchematicEditingRealInput, ACoilPlacedInANewProjectTakesTheNameTyped) {
    CountAlerts();
    ASSERT_EQ(ProjectNew(tmp_ / "New.vrf", [](Win* window) { PageNewCommand(window, {true, 1, 0}); }), kStatusOK);
    w_ = GraphicWindowRecordOf(ProjectWindow);
    ASSERT_NE(w_, nullptr);
    g_ = w_->graphic;
    ASSERT_NE(g_, nullptr);
    WinSelect(ProjectWindow);
    ASSERT_TRUE(PumpUntil([&] {
        xw_ = XOf(ProjectWindow);
        return xw_ && x_.Viewable(xw_) && x_.Managed(xw_) && x_.HasFocus(xw_);
    })) << "the new project's window did not come to the front with the focus";
    g_->flags |= 0x0001; // designations shown

    // The coil placed as the symbol tool places it, in the middle of the page.
    SymbolRecord coil{};
    BuildTestSymbol(coil, 0x45544199, kSymContactor | kSymMain, "Coil", "K-1");
    float x = g_->draw.x + g_->draw.w / 2, y = g_->draw.y + g_->draw.h / 2;
    int32_t head = GraphicInsertSymbol(g_, x, y, coil);
    SymbolRecordRelease(coil);
    ASSERT_GT(head, 0);
    SymbolFitScale(g_, x, y, Pen.drawingScale);
    Pen.drawingScale = 1;
    SymRefSyncView(g_);
    GraphicDeselectAll(g_);
    int32_t field = 0;
    for (int32_t i = head; i <= ObjIndexCount(g_) && !field; ++i)
        if (ObjStatusKind(ObjIndexEntry(g_, i)->status) == 0xC1) field = i;
    ASSERT_GT(field, 0) << "the coil has a designation field";
    uint32_t ref = ItemU32(ObjFindMainItem(g_, ObjIndexEntry(g_, field)->offset), offsetof(FieldItemHead, reference));
    ASSERT_GE(ref, 1u) << "the placed coil is registered";
    // The coil's label fields stand close together: zoomed to 400 %, a click hits the one it is meant for.
    ZoomToStep(w_, 7);
    GraphicWindowRevealObject(w_, field);
    GraphicRefreshAfterChange(g_);
    std::string before = KenName(ref);
    PumpUntil([&] { return true; });
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("placed")));

    ASSERT_TRUE(OpenFieldEditor(field)) << "the field's editor did not open";
    x_.Key("a", {"Control_L"});
    Type("K7");
    Image editing = x_.Grab(xw_);
    x_.Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return !EditIsActive(g_); })) << "Return did not end the edit";
    // The screenshot once the page has been drawn without the editor.
    xinput::WaitUntil(
        [&] {
            WinProcessEvents();
            return xinput::DifferingPixels(x_.Grab(xw_), editing) > 0;
        },
        xinput::Millis(5000));
    Image last = x_.Grab(xw_);
    xinput::WaitUntil(
        [&] {
            for (int i = 0; i < 20; ++i)
                WinProcessEvents();
            Image now = x_.Grab(xw_);
            bool still = xinput::DifferingPixels(now, last) == 0;
            last = now;
            return still;
        },
        xinput::Millis(5000));
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("renamed")));
    EXPECT_EQ(alerts_, std::vector<std::string>{});
    EXPECT_EQ(KenName(ref), "K7") << "named " << before << " before";
}

// In a new project, a coil placed on the page shows in the cabinet window opened from the Window menu, with no
// recalculation first; deleted with the Delete key, it leaves the open window's list instead of a row without its
// article.
TEST_P(SchematicEditingRealInput, ACoilPlacedInANewProjectShowsInTheCabinetWindowUntilItIsDeleted) {
    CountAlerts();
    ASSERT_EQ(ProjectNew(tmp_ / "New.vrf", [](Win* window) { PageNewCommand(window, {true, 1, 0}); }), kStatusOK);
    w_ = GraphicWindowRecordOf(ProjectWindow);
    ASSERT_NE(w_, nullptr);
    g_ = w_->graphic;
    ASSERT_NE(g_, nullptr);
    WinSelect(ProjectWindow);
    ASSERT_TRUE(PumpUntil([&] {
        xw_ = XOf(ProjectWindow);
        return xw_ && x_.Viewable(xw_) && x_.Managed(xw_) && x_.HasFocus(xw_);
    })) << "the new project's window did not come to the front with the focus";

    // The coil placed as the symbol tool places it.
    SymbolRecord coil{};
    BuildTestSymbol(coil, 0x45544199, kSymContactor | kSymMain, "Coil", "K-1");
    float x = g_->draw.x + g_->draw.w / 2, y = g_->draw.y + g_->draw.h / 2;
    int32_t head = GraphicInsertSymbol(g_, x, y, coil);
    SymbolRecordRelease(coil);
    ASSERT_GT(head, 0);
    SymbolFitScale(g_, x, y, Pen.drawingScale);
    Pen.drawingScale = 1;
    SymRefSyncView(g_);
    GraphicDeselectAll(g_);
    uint32_t ref = 0;
    for (uint32_t i = 1; i <= SymRefCount() && !ref; ++i)
        if ((SymRefGetKind(i) & (kSymClassMask | kSymMain)) == (kSymContactor | kSymMain)) ref = i;
    ASSERT_GE(ref, 1u) << "the placed coil is registered";

    // Window > Cabinet.
    Menu* windows = MenuFindInMainMenu(263);
    ASSERT_NE(windows, nullptr);
    int position = 0;
    for (int i = 1; i <= MenuCountItems(windows) && !position; ++i)
        if (MenuItemGetTag(MenuGetItem(windows, i)) == int64_t(FourCC("WCab"))) position = i;
    ASSERT_GT(position, 0);
    ASSERT_TRUE(ChooseFromMenuBar(windows, {position}));
    Win* cabinet = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (cabinet = ListWindowOfKind(kWindowCabinet)) != nullptr; }))
        << "Window > Cabinet opened no window";
    ListWindowRecord* r = ListRecordOf(cabinet);
    ASSERT_NE(r, nullptr);
    auto listed = [&] {
        std::vector<uint32_t> refs;
        uint32_t offset = CabGetListOffset(uint32_t(r->mode));
        for (uint32_t j = 1; offset && j <= CabGetWord(offset); ++j)
            refs.push_back(CabGetEntry(offset, j));
        return refs;
    };
    EXPECT_EQ(r->mode, int32_t(KenGetOrt(SymRefGetKen(ref)))) << "the window shows the coil's location";
    EXPECT_EQ(listed(), std::vector<uint32_t>{ref});
    EXPECT_EQ(r->rowCount, 1);
    // The window as the user sees it, in front once the menu has gone.
    XWindow cabinetX = 0;
    auto shot = [&](const std::string& name) {
        Image last;
        PumpUntil([&] {
            cabinetX = XOf(cabinet);
            if (!cabinetX || !x_.Viewable(cabinetX) || !x_.HasFocus(cabinetX)) return false;
            Image now = x_.Grab(cabinetX);
            bool still = !last.Empty() && xinput::DifferingPixels(now, last) == 0;
            last = now;
            return still;
        });
        if (!last.Empty()) last.WritePNG(xinput::ScreenshotPath(Shot(name)));
    };
    WinSelect(cabinet);
    shot("cabinet");

    // The coil selected and deleted in the schematic window.
    WinSelect(ProjectWindow);
    ASSERT_TRUE(PumpUntil([&] { return x_.HasFocus(xw_); })) << "the schematic window did not come to the front";
    ASSERT_TRUE(SelectAll()) << "Select All selected nothing";
    x_.Key("Delete");
    ASSERT_TRUE(PumpUntil([&] { return SymRefGetKind(ref) == 0 || SymRefCount() < ref; })) << "the coil stayed";
    EXPECT_TRUE(listed().empty()) << "the deleted coil stays in the cabinet list";
    EXPECT_TRUE(PumpUntil([&] { return r->rowCount == 0; })) << "the cabinet window shows " << r->rowCount << " rows";
    WinSelect(cabinet);
    shot("cabinet_deleted");
    EXPECT_EQ(alerts_, std::vector<std::string>{});
    ListCloseWindow(cabinet);
}

// A layer deleted with the coil on it takes the coil out of the device list; Ctrl+Z, typed into the window, gives the
// layer back as the current one with the coil, which the device list lists again.
TEST_P(SchematicEditingRealInput, UndoOfALayerDeletionGivesItsCoilBackToTheDeviceList) {
    ASSERT_EQ(LayerNew(g_, ShortStringFrom("Coils")), 0);
    const int16_t layer = g_->layer;
    ASSERT_GT(layer, 0);
    SymbolRecord coil{};
    BuildTestSymbol(coil, 0x45544199, kSymContactor | kSymMain, "Coil", "K-1");
    float x = g_->draw.x + g_->draw.w / 2, y = g_->draw.y + g_->draw.h / 2;
    int32_t head = GraphicInsertSymbol(g_, x, y, coil);
    SymbolRecordRelease(coil);
    ASSERT_GT(head, 0);
    ASSERT_EQ(ObjStatusLayer(ObjIndexEntry(g_, head)->status), layer) << "the coil is drawn on the new layer";
    SymbolFitScale(g_, x, y, Pen.drawingScale);
    Pen.drawingScale = 1;
    SymRefSyncView(g_);
    GraphicDeselectAllLayers(g_);
    // The references of the drawn coil: those of the coil's symbol item.
    auto coilRef = [&]() -> uint32_t {
        for (int32_t i = head; i <= ObjIndexCount(g_); ++i) {
            ObjectEntry* e = ObjIndexEntry(g_, i);
            if (e->status & kStatusDeleted) return 0;
            if (ObjStatusKind(e->status) == kKindSymbolEnd) return 0;
            uint8_t* item = ObjFindMainItem(g_, e->offset);
            if (item && uint8_t(ItemCode(item)) == kKindSymb) return ItemU32(item, 24);
        }
        return 0;
    };
    const uint32_t before = coilRef();
    ASSERT_GE(before, 1u) << "the placed coil is registered";

    Win* devices = ListWindowShow(kWindowDeviceList);
    ASSERT_NE(devices, nullptr);
    ListWindowRecord* list = ListRecordOf(devices);
    auto listed = [&](uint32_t ref) {
        for (int32_t row = 1; ref && row <= list->rowCount; ++row)
            if (uint32_t(GerRowRecord(list, row)) == ref) return true;
        return false;
    };
    ASSERT_TRUE(listed(before)) << "the device list lists the coil";
    WinSelect(ProjectWindow);
    ASSERT_TRUE(PumpUntil([&] { return x_.HasFocus(xw_); })) << "the schematic window did not come back to the front";

    // The layer deleted as its button deletes it, the question answered "Delete".
    CountAlerts();
    ASSERT_TRUE(LayerDeleteAsk(g_));
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_TRUE(LayerGetBits(g_, layer) & kLayerDeleted);
    EXPECT_TRUE(ObjIndexEntry(g_, head)->status & kStatusDeleted);
    EXPECT_TRUE(SymRefGetKind(before) == 0 || SymRefGetKen(before) == 0) << "the deleted coil keeps its reference";
    EXPECT_FALSE(listed(before)) << "the device list lists the deleted coil";

    x_.Key("z", {"Control_L"});
    ASSERT_TRUE(PumpUntil([&] { return !(ObjIndexEntry(g_, head)->status & kStatusDeleted); }))
        << "Ctrl+Z undid nothing";
    EXPECT_FALSE(LayerGetBits(g_, layer) & kLayerDeleted);
    EXPECT_EQ(g_->layer, layer) << "the layer given back is the current one";
    const uint32_t after = coilRef();
    ASSERT_GE(after, 1u) << "the coil given back is registered again";
    EXPECT_NE(SymRefGetKen(after), 0u);
    EXPECT_TRUE(PumpUntil([&] { return listed(after); })) << "the device list does not list the coil given back";
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("undone")));
    ListCloseWindow(devices);
}

// A device table on the page lists devices of two pages. Ctrl (the Command key) with a click on the position cell of
// a device of the other page shows that page; on a cell that names no page (a device without a position, a column
// that is not the position) the click does nothing, and on a device of the page shown it beeps.
TEST_P(SchematicEditingRealInput, ACommandClickOnADeviceTablesPositionCellShowsThePageItNames) {
    const int32_t own = PgeGetNumber(uint32_t(g_->owner));
    int32_t other = 0;
    for (int32_t n : Pages())
        if (n != own && !other) other = n;
    ASSERT_GT(other, 0) << "the sample has a second page";
    // Three devices placed before every other one in position order: one without a position, one on this page and
    // one on the other page (the table's first rows show them).
    auto device = [](int32_t lage, uint32_t page) {
        SymRef r{};
        r.kind = kSymDevice | 1;
        r.lage = lage;
        r.pgeRef = page;
        return SymRefAdd(r);
    };
    const uint32_t nowhere = device(0, 0);
    const uint32_t here = device(own * 10, uint32_t(g_->owner));
    const uint32_t there = device(other * 10, PgeMapGet(uint32_t(other)));
    ASSERT_TRUE(nowhere && here && there);
    // The table as the Object menu's list command makes it.
    int32_t n = ListGetTemplate(kListGer);
    ASSERT_GT(n, 0);
    ASSERT_GT(ListCreate(g_, kListGer, n, 80), 0u);
    ListAddColumns(g_, kListGer, n, 80);
    const int32_t table = ObjIndexCount(g_);
    ObjListRefresh(g_, ObjIndexEntry(g_, table), true);
    ObjUpdateBounds(g_, ObjIndexEntry(g_, table));
    GraphicDeselectAll(g_);
    uint8_t* item = ObjFindMainItem(g_, ObjIndexEntry(g_, table)->offset);
    ListItemHead head{};
    ASSERT_TRUE(ItemLoad(item, head));
    // The columns' left edges; the position column is the one whose code ends in 4.
    std::vector<uint8_t*> columns = ListColumns(g_, ObjIndexEntry(g_, table)->offset, item);
    float left = head.frame.x, positionLeft = -1, positionWidth = 0, otherLeft = -1;
    for (uint8_t* column : columns) {
        float width = ItemF32(column, offsetof(ColumnItemHead, width));
        uint32_t code = ItemU32(column, offsetof(ColumnItemHead, column));
        if ((code & 0xFF) == 4 && positionLeft < 0) positionLeft = left, positionWidth = width;
        if ((code & 0xFF) != 4 && otherLeft < 0) otherLeft = left + width / 2;
        left += width;
    }
    ASSERT_GE(positionLeft, 0) << "the device table has a position column";
    auto rowOf = [&](uint32_t ref) {
        for (int32_t r = 1; r <= head.rows; ++r)
            if (ListGetRowRef(item, r) == ref) return r;
        return 0;
    };
    auto cell = [&](uint32_t ref, float x) {
        int32_t row = rowOf(ref);
        EXPECT_GT(row, 0) << "reference " << ref << " is a row of the table";
        return OnScreen(x, head.frame.y + head.header + head.height * (float(row) - 0.5f));
    };
    GraphicWindowRevealObject(w_, table);
    GraphicRefreshAfterChange(g_);
    Image drawn;
    PumpUntil([&] {
        drawn = x_.Grab(xw_, PageViewArea());
        return xinput::DifferingPixels(drawn, x_.Grab(xw_, PageViewArea())) == 0;
    });
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("table")));

    struct Case {
        const char* what;
        uint32_t ref;
        float x;
        int32_t page; // the page shown afterwards
        bool beeps;
    };
    const float position = positionLeft + positionWidth / 2;
    const Case cases[] = {
        {"a device without a position", nowhere, position, own, false},
        {"the designation of the device on the other page", there, otherLeft, own, false},
        {"a device of the page shown", here, position, own, true},
        {"the device on the other page", there, position, other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t beeps = WinBeepCount();
        Point p = cell(c.ref, c.x);
        x_.MoveTo(xw_, p);
        x_.Click(xw_, p, {"Control_L"});
        if (c.page != own || c.beeps) {
            EXPECT_TRUE(PumpUntil([&] {
                return PgeGetNumber(uint32_t(w_->graphic->owner)) == c.page && WinBeepCount() == beeps + c.beeps;
            })) << "page "
                << PgeGetNumber(uint32_t(w_->graphic->owner)) << ", " << WinBeepCount() - beeps << " beeps";
        } else {
            // Nothing to wait for: a few rounds of the events give the click time to act.
            xinput::WaitUntil(
                [&] {
                    WinProcessEvents();
                    return false;
                },
                xinput::Millis(1500));
            EXPECT_EQ(PgeGetNumber(uint32_t(w_->graphic->owner)), own);
            EXPECT_EQ(WinBeepCount(), beeps);
        }
    }
    g_ = w_->graphic;
    ChangedOnScreen(xw_, PageViewArea(), drawn);
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("jumped")));
}

// The Special menu's Renumber Terminals, chosen from the menu bar and confirmed with Return, numbers the terminals
// anew: the page shows a placed terminal's new label, and the terminal plan open beside the schematic window its
// strip's new labels, at once and as drawn afresh. Renumber Cables does the same for a placed cable.
TEST_P(SchematicEditingRealInput, RenumberedTerminalsAndCablesShowOnThePageAndInTheTerminalPlan) {
    // A strip X9 of three terminals on the page shown, labelled 7, 8 and 9 from left to right, in the plan's rows.
    KenRecord strip{};
    strip.kind = kSymTerminal | 24;
    const uint32_t tag = KenAdd(strip, ShortStringFrom("X9"));
    ASSERT_GT(tag, 0u);
    std::vector<uint32_t> rows;
    for (int i = 0; i < 3; ++i) {
        SymRef r{};
        r.kind = kSymTerminal;
        r.pgeRef = uint32_t(g_->owner);
        r.lage = PgeGetNumber(uint32_t(g_->owner)) * 10 + 1;
        r.ptH = int16_t(100 + 40 * i);
        r.ansRef = PinAppendLabel(0, ShortStringFrom(std::to_string(7 + i)));
        uint32_t ref = SymRefAdd(r);
        ASSERT_GT(ref, 0u);
        SymRefSetKen(ref, tag);
        rows.push_back(KleAdd(ref));
    }
    auto cellText = [&](uint32_t row) {
        ShortString s;
        KleCellText(s, row, 3);
        return Str(s);
    };
    const std::string before = cellText(rows[0]);
    pro.terminalRenumberStart = 21;
    pro.terminalRenumberOption = 0;
    pro.cableRenumberStart = 31;
    pro.cableRenumberOption = 0;
    // A terminal and, below it, a cable placed on the page as the symbol tool places them; the connection label of
    // each one's first pin shows 1.
    g_->flags |= 0x2011; // designations and connection labels shown
    struct Placed {
        int32_t field = 0; // the connection label of the first pin
        uint32_t ref = 0;
    };
    auto place = [&](uint32_t kind, uint32_t id, float dy) {
        Placed out;
        SymbolRecord symbol{};
        BuildTestSymbol(symbol, id, kind | kSymMain, "Terminal", "X-1");
        float px = g_->draw.x + g_->draw.w / 2, py = g_->draw.y + g_->draw.h / 2 + dy;
        int32_t head = GraphicInsertSymbol(g_, px, py, symbol);
        SymbolRecordRelease(symbol);
        if (head < 1) return out;
        SymbolFitScale(g_, px, py, Pen.drawingScale);
        Pen.drawingScale = 1;
        SymRefSyncView(g_);
        GraphicDeselectAll(g_);
        for (int32_t i = head; i <= ObjIndexCount(g_) && !out.field; ++i) {
            uint8_t* item = ObjFindMainItem(g_, ObjIndexEntry(g_, i)->offset);
            if (ObjStatusKind(ObjIndexEntry(g_, i)->status) != 0xC5 || !item) continue;
            if ((ItemU32(item, offsetof(FieldItemHead, argument)) & 0xFF) != 0) continue;
            out.field = i;
            out.ref = ItemU32(item, offsetof(FieldItemHead, reference));
        }
        return out;
    };
    const Placed placedTerminal = place(kSymTerminal, 0x45544198, 0);
    const Placed placedCable = place(kSymCable, 0x45544197, 60);
    for (const Placed& placed : {placedTerminal, placedCable}) {
        ASSERT_GT(placed.field, 0) << "the symbol has a connection label of its first pin";
        ASSERT_GE(placed.ref, 1u) << "the placed symbol is registered";
    }
    auto pinLabel = [&](const Placed& placed) {
        ShortString s;
        SymRefGetPinLabel(s, placed.ref, 0);
        return Str(s);
    };
    ASSERT_EQ(pinLabel(placedTerminal), "1");
    ASSERT_EQ(pinLabel(placedCable), "1");

    // The plan on the right half of the screen, the schematic window on the left, neither covering the other.
    Win* plan = ListWindowShow(kWindowTerminalPlan);
    ASSERT_NE(plan, nullptr);
    GfxRect screen = WinScreenBounds();
    const int half = int(screen.w) / 2;
    gtk_window_move(GTK_WINDOW(ProjectWindow->window), 0, 0);
    gtk_window_resize(GTK_WINDOW(ProjectWindow->window), half - 20, int(screen.h) - 80);
    gtk_window_move(GTK_WINDOW(plan->window), half, 0);
    gtk_window_resize(GTK_WINDOW(plan->window), half - 20, int(screen.h) - 80);
    XWindow planX = 0;
    ASSERT_TRUE(PumpUntil([&] {
        planX = XOf(plan);
        return planX && x_.Viewable(planX) && x_.Managed(planX) && x_.Frame(planX).x >= half - 10;
    })) << "the terminal plan did not open on the right";
    WinSelect(ProjectWindow);
    ASSERT_TRUE(PumpUntil([&] { return x_.HasFocus(xw_) && x_.Frame(xw_).x + x_.Frame(xw_).w <= half; }))
        << "the schematic window did not come back to the front on the left";
    // The pin labels as the page shows them, zoomed in.
    ZoomToStep(w_, 7);
    GraphicWindowRevealObject(w_, placedTerminal.field);
    GraphicRefreshAfterChange(g_);
    auto fieldArea = [&](const Placed& placed) {
        ObjectEntry* e = ObjIndexEntry(g_, placed.field);
        Point a = OnScreen(float(e->left) - 2, float(e->top) - 2),
              b = OnScreen(float(e->right) + 2, float(e->bottom) + 2);
        return xinput::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
    };
    // Once the whole page view stands still (the window's new size and the zoom laid out and drawn), the label.
    auto labelShown = [&](const Placed& placed) {
        Image view;
        PumpUntil([&] {
            view = x_.Grab(xw_, PageViewArea());
            for (int i = 0; i < 10; ++i)
                WinProcessEvents();
            return xinput::Painted(view) && xinput::DifferingPixels(view, x_.Grab(xw_, PageViewArea())) == 0;
        });
        return x_.Grab(xw_, fieldArea(placed));
    };
    Image label = labelShown(placedTerminal);
    ASSERT_FALSE(label.Empty());
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("page_before")));
    // The plan's rows as drawn before.
    xinput::Rect planFrame = x_.Frame(planX);
    // The toolbar, the header and the first rows: the renumbering dialog, centred over the schematic window, may
    // reach into the plan further down, and its going would draw that part afresh anyway.
    xinput::Rect table{0, 0, planFrame.w, std::min(planFrame.h, 190)};
    Image shown;
    PumpUntil([&] {
        shown = x_.Grab(planX, table);
        Image again = x_.Grab(planX, table);
        return xinput::Painted(shown) && xinput::DifferingPixels(shown, again) == 0;
    });
    shown.WritePNG(xinput::ScreenshotPath(Shot("plan_before")));

    // Special > Renumber Terminals through the menu bar, the dialog confirmed with Return.
    Menu* special = MenuFindInMainMenu(262);
    ASSERT_NE(special, nullptr);
    bool answered = false;
    XWindow dialogX = 0;
    // The renumbering dialog, shown below the plan's rows (clear of the page and of the part of the plan looked at:
    // its going draws neither afresh) and confirmed with Return.
    auto answerWithReturn = [&](Win* dialog) {
        gtk_window_move(GTK_WINDOW(dialog->window), half + 40, int(screen.h) / 2);
        WinSelect(dialog);
        if (!PumpUntil([&] {
                dialogX = XOf(dialog);
                return dialogX && x_.Viewable(dialogX) && x_.HasFocus(dialogX);
            }))
            return;
        x_.Grab(dialogX).WritePNG(xinput::ScreenshotPath(Shot("dialog")));
        x_.Key("Return");
        answered = PumpUntil([&] { return !DialogIsRunning(dialog); });
    };
    DialogScript({answerWithReturn, 0});
    ASSERT_TRUE(ChooseFromMenuBar(special, {9}));
    ASSERT_TRUE(PumpUntil([&] { return answered; })) << "the renumbering dialog was not answered with Return";
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_TRUE(PumpUntil([&] { return !x_.Viewable(dialogX); })) << "the dialog stayed on the screen";
    EXPECT_EQ(cellText(rows[0]), "-X9:21") << "before: " << before;
    EXPECT_EQ(cellText(rows[2]), "-X9:23");

    EXPECT_NE(pinLabel(placedTerminal), "1") << "the placed terminal was renumbered";
    EXPECT_EQ(pinLabel(placedCable), "1") << "a cable is no terminal";
    // The labels changed were redrawn as such: their change marks are cleared, so that no later refresh takes them
    // for changed again.
    EXPECT_EQ(SymRefGetFlags(placedTerminal.ref) & kSymMarkPins, 0u);

    // The page shows the terminal's new label without anything else happening to it.
    Image relabelled = ChangedOnScreen(xw_, fieldArea(placedTerminal), label);
    EXPECT_FALSE(relabelled.Empty()) << "the page still shows the terminal's old label";
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("page_after")));

    // The plan shows the change without anything else happening to it, and what it shows is what it draws afresh.
    Image renumbered = ChangedOnScreen(planX, table, shown);
    EXPECT_FALSE(renumbered.Empty()) << "the open terminal plan still shows the old labels";
    x_.Grab(planX).WritePNG(xinput::ScreenshotPath(Shot("plan_after")));
    if (!renumbered.Empty()) {
        PumpUntil([&] { return true; });
        renumbered = x_.Grab(planX, table);
        ListWindowRedrawTable(plan);
        Image fresh;
        PumpUntil([&] {
            fresh = x_.Grab(planX, table);
            return xinput::DifferingPixels(fresh, x_.Grab(planX, table)) == 0;
        });
        EXPECT_EQ(xinput::DifferingPixels(renumbered, fresh), 0) << "a part of the plan still showed old labels";
    }

    // Special > Renumber Cables likewise: the cable's label on the page follows.
    label = labelShown(placedCable);
    ASSERT_FALSE(label.Empty());
    answered = false;
    DialogScript({answerWithReturn, 0});
    ASSERT_TRUE(ChooseFromMenuBar(special, {10}));
    ASSERT_TRUE(PumpUntil([&] { return answered; })) << "the renumbering dialog was not answered with Return";
    EXPECT_TRUE(PumpUntil([&] { return !x_.Viewable(dialogX); })) << "the dialog stayed on the screen";
    EXPECT_EQ(pinLabel(placedCable), "31");
    EXPECT_EQ(SymRefGetFlags(placedCable.ref) & kSymMarkPins, 0u);
    relabelled = ChangedOnScreen(xw_, fieldArea(placedCable), label);
    EXPECT_FALSE(relabelled.Empty()) << "the page still shows the cable's old label";
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("page_cables")));
    ListCloseWindow(plan);
}

// Special > Renumber Designations, chosen from the menu bar and confirmed, numbers the devices afresh per letter in
// the order of their positions under the numbered style: of K5 drawn on page 1 and a K9 in a column left of it, K9
// takes the number 1 and K5 the number 2, their names formed anew; the project is modified and the open device list
// shows the new name.
TEST_P(SchematicEditingRealInput, RenumberDesignationsNumbersTheDevicesAfreshInPositionOrder) {
    constexpr uint32_t kNumbered = 0x402;
    ProSetBmkFlags(kNumbered);
    w_->displayFlags = kNumbered;
    g_->flags |= 0x0001; // designations shown
    // The devices of the project with a designation of their own: K5 of the sample alone.
    std::vector<uint32_t> heads;
    for (uint32_t i = 1; i <= SymRefCount(); ++i)
        if ((SymRefGetKind(i) & 0x1C00) == 0x1C00) heads.push_back(i);
    ASSERT_EQ(heads.size(), 1u) << "the sample holds one device";
    const uint32_t k5 = heads[0];
    ASSERT_EQ(KenName(k5), "K5");
    // A second coil of the same letter on the same page, two columns before it: K9.
    KenRecord coil{};
    ASSERT_TRUE(KenGetRecord(SymRefGetKen(k5), coil));
    coil.number = 9;
    const uint32_t tag = KenAdd(coil, ShortStringFrom("K9"));
    ASSERT_GT(tag, 0u);
    SymRef r{};
    ASSERT_TRUE(SymRefGetRecord(k5, r));
    r.lage -= 2;
    r.kenRef = 0;
    r.ansRef = 0;
    const uint32_t k9 = SymRefAdd(r);
    ASSERT_GT(k9, 0u);
    SymRefSetKen(k9, tag);
    ASSERT_EQ(KenName(k9), "K9");

    Win* devices = ListWindowShow(kWindowDeviceList);
    ASSERT_NE(devices, nullptr);
    WinSelect(ProjectWindow);
    ASSERT_TRUE(PumpUntil([&] { return x_.HasFocus(xw_); })) << "the schematic window did not come back to the front";
    auto stillView = [&] {
        Image view;
        PumpUntil([&] {
            view = x_.Grab(xw_, PageViewArea());
            for (int i = 0; i < 10; ++i)
                WinProcessEvents();
            return xinput::Painted(view) && xinput::DifferingPixels(view, x_.Grab(xw_, PageViewArea())) == 0;
        });
        return view;
    };
    stillView();
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("before")));

    CountAlerts(); // the question answered with its first button, "Renumber"
    pro.flags &= ~kProModified;
    Menu* special = MenuFindInMainMenu(262);
    ASSERT_NE(special, nullptr);
    ASSERT_TRUE(ChooseFromMenuBar(special, {5}));
    ASSERT_TRUE(PumpUntil([&] { return !alerts_.empty(); })) << "the question was not asked";
    ASSERT_TRUE(PumpUntil([&] { return KenName(k9) != "K9"; })) << "the devices were not renumbered";
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(KenGetNumber(tag), 1);
    EXPECT_EQ(KenGetNumber(SymRefGetKen(k5)), 2);
    // The names are formed anew from the device letter of the numbered style and the new numbers.
    std::string letter = KenName(k5);
    while (!letter.empty() && std::isdigit(static_cast<unsigned char>(letter.back())))
        letter.pop_back();
    ASSERT_FALSE(letter.empty()) << KenName(k5);
    EXPECT_EQ(KenName(k9), letter + "1");
    EXPECT_EQ(KenName(k5), letter + "2");
    EXPECT_TRUE(pro.flags & kProModified);
    // The window once the menu has gone and the page stands still.
    xinput::WaitUntil(
        [&] {
            WinProcessEvents();
            return false;
        },
        xinput::Millis(500));
    Image after = stillView();
    EXPECT_TRUE(xinput::Painted(after));
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("after")));
    // The device list shows K5's row under its new name.
    ListWindowRecord* list = ListRecordOf(devices);
    ASSERT_NE(list, nullptr);
    std::string listed;
    for (int32_t row = 1; row <= list->rowCount; ++row) {
        if (uint32_t(GerRowRecord(list, row)) != k5) continue;
        ShortString text;
        GerCellText(text, k5, kGerDesignation);
        listed = Str(text);
    }
    EXPECT_NE(listed.find(letter + "2"), std::string::npos) << "the device list shows " << listed;
    ListCloseWindow(devices);
}

// Page > Delete Page, chosen from the menu bar, deletes the page the dialog names: its "=" and "+" names lose the
// page's use, its texts are removed and its devices leave the project with their uses of the names; the window stays
// on the page it shows. Page 2 of the sample stands at +Cabinet 2, where device K5 of page 1 stands too, and holds
// strip X2, under =A1 like both pages.
TEST_P(SchematicEditingRealInput, DeletePageDropsThePagesNamesAndTexts) {
    const uint32_t shown = uint32_t(g_->owner);
    const uint32_t page = PgeMapGet(2);
    ASSERT_NE(page, 0u);
    ASSERT_NE(page, shown);
    const ShortString cabinet = ShortStringFrom("Cabinet 2"), installation = ShortStringFrom("A1");
    ASSERT_EQ(PgeGetOrt(page), OrtFind(cabinet, 0)) << "page 2 stands at +Cabinet 2";
    ASSERT_EQ(PgeGetAnl(page), AnlFind(installation, 0)) << "page 2 belongs to =A1";
    const int16_t installationUses = AnlGetUsed(AnlFind(installation, 0));
    const int16_t cabinetUses = OrtGetUsed(OrtFind(cabinet, 0));
    PgeSetText(ShortStringFrom("Motor feed"), page, 4);
    auto onPage = [&] {
        size_t n = 0;
        for (uint32_t i = 1; i <= SymRefCount(); ++i)
            n += SymRefGetKind(i) != 0 && SymRefGetPage(i) == page;
        return n;
    };
    ASSERT_GT(onPage(), 0u) << "page 2 holds references";

    // The dialog proposes the page shown; the user types 2 into both fields and confirms.
    DialogScript({[](Win* d) {
                      ControlSetText(ViewFindByTag(WinGetContentView(d), 6), "2");
                      ControlSetText(ViewFindByTag(WinGetContentView(d), 8), "2");
                      ControlClick(WinGetDefaultButton(d));
                  },
                  0});
    Menu* pages = MenuFindInMainMenu(261);
    ASSERT_NE(pages, nullptr);
    int position = 0;
    for (int i = 1; i <= MenuCountItems(pages) && !position; ++i)
        if (MenuItemGetTag(MenuGetItem(pages, i)) == int64_t(FourCC("DPge"))) position = i;
    ASSERT_GT(position, 0);
    ASSERT_TRUE(ChooseFromMenuBar(pages, {position}));
    ASSERT_TRUE(PumpUntil([&] { return PgeMapGet(2) == 0; })) << "page 2 was not deleted";
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    EXPECT_EQ(PgeGetNumber(page), 0);
    EXPECT_EQ(onPage(), 0u) << "the page's references are gone";
    ASSERT_NE(OrtFind(cabinet, 0), 0u) << "+Cabinet 2 is K5's too";
    EXPECT_EQ(OrtGetUsed(OrtFind(cabinet, 0)), cabinetUses - 1) << "the page's use is dropped";
    ASSERT_NE(AnlFind(installation, 0), 0u) << "=A1 is page 1's too";
    EXPECT_EQ(AnlGetUsed(AnlFind(installation, 0)), installationUses - 2) << "the page's and X2's uses are dropped";
    ShortString text;
    PgeGetText(text, page, 4);
    EXPECT_EQ(Str(text), "") << "the page's texts are removed";
    EXPECT_EQ(uint32_t(w_->graphic ? w_->graphic->owner : 0), shown) << "the window shows its page still";
    xinput::WaitUntil(
        [&] {
            WinProcessEvents();
            return false;
        },
        xinput::Millis(300));
    x_.Grab(xw_).WritePNG(xinput::ScreenshotPath(Shot("deleted")));
}

// A page measured in points has no drawing scale to choose: Layout > Scale opens, and of its entries only "1 : 1"
// can be chosen (the others are shown disabled); in millimetres every scale can be.
TEST_P(SchematicEditingRealInput, InPointsTheScaleMenuOffersOnlyOneToOne) {
    Menu* layout = MenuFindInMainMenu(260);
    ASSERT_NE(layout, nullptr);
    constexpr int unitItem = 6, scaleItem = 7;
    ASSERT_TRUE(ChooseFromMenuBar(layout, {unitItem, 1})) << "Layout > Unit > pt";
    ASSERT_TRUE(PumpUntil([&] { return g_->unit == 0; }));
    Menu* scales = MenuItemGetSubmenu(MenuGetItem(layout, scaleItem));
    ASSERT_NE(scales, nullptr);
    ASSERT_TRUE(ChooseFromMenuBar(layout, {scaleItem, 1}, [&] {
        x_.GrabScreen().WritePNG(xinput::ScreenshotPath(Shot("scale_in_points")));
        EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(layout, scaleItem))) << "Scale itself";
        EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(scales, 1))) << "1 : 1";
        for (int i = 2; i <= 10; ++i)
            EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(scales, i))) << i;
    })) << "Layout > Scale > 1 : 1 in points";
    ASSERT_TRUE(PumpUntil([&] { return g_->scale == 1.0f; }));
    ASSERT_TRUE(ChooseFromMenuBar(layout, {unitItem, 2})) << "Layout > Unit > mm";
    ASSERT_TRUE(PumpUntil([&] { return g_->unit == 1; }));
    ASSERT_TRUE(ChooseFromMenuBar(layout, {scaleItem, 4}, [&] {
        x_.GrabScreen().WritePNG(xinput::ScreenshotPath(Shot("scale_in_millimetres")));
        for (int i = 1; i <= 10; ++i)
            EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(scales, i))) << i;
    })) << "Layout > Scale > 1 : 10 in millimetres";
    EXPECT_TRUE(PumpUntil([&] { return g_->scale == 0.1f; })) << "the page's scale is " << g_->scale;
}

// The drawing scale chosen for the page through the Layout menu's Scale items is the one a page made from a PDF
// file takes: the inserted page shows 1:2 as well.
TEST_P(SchematicEditingRealInput, APageInsertedFromAPdfFileTakesTheScaleChosenForAPage) {
    Override<float> kept(prf.PrfDrawScale);
    // Pages made from now on measure in millimetres (in points a page shows no scale).
    Override<int32_t> unit(prf.PrfUnit, 1);
    Menu* layout = MenuFindInMainMenu(260);
    ASSERT_NE(layout, nullptr);
    // The Scale items, the second of which is 1 : 2.
    constexpr int scaleItem = 7;
    ASSERT_NE(MenuItemGetSubmenu(MenuGetItem(layout, scaleItem)), nullptr);
    ASSERT_NE(g_->scale, 0.5f);
    ASSERT_TRUE(ChooseFromMenuBar(layout, {scaleItem, 2}));
    ASSERT_TRUE(PumpUntil([&] { return g_->scale == 0.5f; })) << "the page's scale is " << g_->scale;

    // A one-page PDF file of an A4 sheet with a line on it.
    const std::string pdf = tmp_ / "sheet.pdf";
    {
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 595, 842);
        cairo_t* cr = cairo_create(surface);
        cairo_move_to(cr, 100, 100);
        cairo_line_to(cr, 400, 500);
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    std::vector<int32_t> pages = Pages();
    ASSERT_FALSE(pages.empty());
    const int32_t number = *std::max_element(pages.begin(), pages.end()) + 1;
    // The PDF page dialog, confirmed with Return, takes the file's first page as editable objects.
    bool answered = false;
    DialogScript({[&](Win* dialog) {
                      WinSelect(dialog);
                      XWindow dx = 0;
                      if (!PumpUntil([&] {
                              dx = XOf(dialog);
                              return dx && x_.Viewable(dx) && x_.HasFocus(dx);
                          }))
                          return;
                      x_.Key("Return");
                      answered = PumpUntil([&] { return !DialogIsRunning(dialog); });
                  },
                  0});
    ASSERT_EQ(PageInsertFile(pdf, number), kStatusOK);
    EXPECT_TRUE(answered) << "the PDF page dialog was not answered with Return";
    const uint32_t page = PgeMapGet(uint32_t(number));
    ASSERT_GT(page, 0u) << "the inserted page has its number";
    ASSERT_EQ(DocGoToPage(w_->graphic, page), page);
    g_ = w_->graphic;
    EXPECT_EQ(g_->scale, 0.5f);
    ASSERT_NE(g_->unitRecord, nullptr);
    EXPECT_EQ(UnitFieldText(g_->unitRecord->scaleText), "1:2") << "unit " << g_->unit;
    Image shown;
    PumpUntil([&] {
        shown = x_.Grab(xw_);
        return xinput::DifferingPixels(shown, x_.Grab(xw_)) == 0;
    });
    shown.WritePNG(xinput::ScreenshotPath(Shot("inserted")));
}
