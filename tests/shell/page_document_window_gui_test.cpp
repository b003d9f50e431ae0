// The schematic window of a page document in the two smaller editions: the middle edition's toolbar with its
// page-number label and field packed to the right edge at any width, the smallest edition's three buttons and its
// symbol editor without article types, the toolbar's commands, typing a page number into the field, Page Down that
// does nothing, the wheel over the page view, a search that stays on the page and starts again from its top, and the
// cursor of the Command key. Real pointer and key input where the behaviour is input; screenshots of both editions'
// windows in German and English go into the build folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "core/modified_marks.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "editing/find_replace.h"
#include "editing/page_number_field.h"
#include "editing/text_edit_hooks.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/panel.h"
#include "platform/print.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/selection.h"
#include "shell/find_commands.h"
#include "shell/graphic_window_bars.h"
#include "shell/page_view.h"
#include "shell/page_window_bars.h"
#include "shell/preferences.h"
#include "shell/project_lifecycle.h"
#include "shell/schematic_window.h"
#include "shell/symbol_editor_commands.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "support/x_input.h"
#include "ui/item_bar.h"
#include "ui/text_field.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "page document window";

class PageDocumentWindow : public ::testing::Test {
protected:
    void SetUp() override {
        savedEdition_ = EditionCurrent();
        TestProjectOpen();
        PrfSetDefaults(prf);
        prf.PrfGraOption = 10211; // toolbar, style bar, info bar, tools, rulers, thumbnails
        ZoomStepsInit();
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
        savedParts_ = SchematicPartHandlersGet();
        savedOptions_ = SearchOptions;
        out_ = fs::path(TestBinaryDir()) / "page_document_window";
        fs::create_directories(out_);
    }
    void TearDown() override {
        if (window) GraphicWindowDispose(window);
        if (symbolWindow) GraphicWindowDispose(symbolWindow);
        if (symbolCanvas) GraphicDispose(symbolCanvas);
        FindSetTextUTF8("");
        SearchOptions = savedOptions_;
        SchematicPartHandlersInstall(savedParts_);
        // A case that stopped early leaves no answer to the cases after it.
        ClearScriptedAnswers();
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
        EditionSet(savedEdition_);
    }

    // The edition's schematic window, `width` wide, showing page 1 of the sample project.
    void Open(Edition edition, float width = 1100) {
        EditionSet(edition);
        window = GraphicWindowCreate(40, 40, width, 700, 0x77446F63, kWindowSchematic, 0x100);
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
        ZoomToStep(w, 4);
        Pump();
    }
    static void Pump() {
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
    }
    // Answers the question the document command asks with Cancel: Save As its save panel, Export its format dialog,
    // Print its Print dialog. A command ran when its answer was taken (Asked).
    static void CancelWhatAsks(int32_t command) {
        if (command == kDocCommandSaveAs) PanelScript({""});
        if (command == kDocCommandExport) DialogScript({[](Win* d) { PressCancel(d); }, 0});
        if (command == kDocCommandPrint) {
            PrintDialogAnswer cancel;
            cancel.accept = false;
            PrintScriptDialog(cancel);
        }
    }
    static size_t ScriptedLeft() { return PanelScriptedLeft() + DialogScriptedLeft() + PrintScriptedLeft(); }
    static bool Asked() { return ScriptedLeft() == 0; }
    static void ClearScriptedAnswers() {
        while (PanelScriptedLeft() > 0)
            static_cast<void>(PanelChooseFolder(PanelOptions{}));
        while (DialogScriptedLeft() > 0) {
            Win* unused = DialogWindowCreate(GfxSize{20, 20}, "", false, false);
            static_cast<void>(DialogRunModal(unused));
            WinDispose(unused);
        }
        while (PrintScriptedLeft() > 0) {
            PrintSession* session = PrintSessionCreate();
            static_cast<void>(PrintSessionPrintDialog(session));
            PrintSessionRelease(session);
        }
    }
    std::vector<int32_t> Ids(const ItemBar* bar) const {
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= ItemBarCount(bar); ++i)
            ids.push_back(ItemBarGetItemId(bar, i));
        return ids;
    }
    static int32_t IndexOf(const ItemBar* bar, int32_t id) {
        for (int32_t i = 1; i <= ItemBarCount(bar); ++i)
            if (ItemBarGetItemId(bar, i) == id) return i;
        return 0;
    }
    static FloatRect Rect(const ItemBar* bar, int32_t i) {
        FloatRect r{};
        ItemBarGetItemRect(bar, i, r);
        return r;
    }
    // The window as it stands, in both languages, written into the build folder.
    void Shots(const std::string& name) {
        for (auto [language, suffix] : {std::pair{kLanguageGerman, "de"}, std::pair{kLanguageEnglish, "en"}}) {
            Override<uint16_t> ui(UILanguages[0], language);
            ViewInvalidate(WinGetContentView(window));
            Pump();
            std::string path = (out_ / (name + "_" + suffix + ".png")).string();
            EXPECT_TRUE(WriteWindowPNG(window, path)) << path;
        }
        ViewInvalidate(WinGetContentView(window));
        Pump();
    }
    int32_t PageNumberShown() const { return g && g->owner > 0 ? PgeGetNumber(uint32_t(g->owner)) : 0; }

    Override<uint16_t> english_{UILanguages[0], kLanguageEnglish};
    Win* window = nullptr;
    Win* symbolWindow = nullptr;
    GraphicRecord* symbolCanvas = nullptr; // the symbol window's drawing, which the window does not release
    GraphicWindowRecord* w = nullptr;
    GraphicRecord* g = nullptr;
    fs::path out_;

private:
    Edition savedEdition_ = Edition::Zarvo;
    SchematicPartHandlers savedParts_;
    uint32_t savedOptions_ = 0;
};

// The window of a page document on the test's X server, driven by real pointer and key input.
class PageDocumentRealInput : public PageDocumentWindow {
protected:
    // Brings the window to the front with the keyboard focus and reads where its content lies on the screen.
    void Reach() {
        ASSERT_TRUE(x.Ready()) << "no X server with the XTest extension on DISPLAY";
        // The window manager comes after the window has been mapped and takes it in when it starts.
        wm = std::make_unique<xinput::WindowManager>(x);
        ASSERT_TRUE(wm->Running());
        // The window manager takes the window in while this process answers it: the events are handled while
        // the window is looked for.
        ASSERT_TRUE(PumpUntil([&] {
            for (xinput::XWindow candidate : x.WindowsOf(getpid()))
                if (x.Title(candidate).find(kTitle) != std::string::npos) xw = candidate;
            return xw != 0;
        })) << "the window did not show";
        WinSelect(window);
        ASSERT_TRUE(PumpUntil([&] { return x.Managed(xw) && WinIsActive(window) && x.HasFocus(xw); }))
            << "the window did not become active";
        ASSERT_TRUE(PumpUntil([&] {
            client = x.Frame(xw);
            content = WinGetContentBounds(window);
            xinput::Rect again = x.Frame(xw);
            return again.x == client.x && again.y == client.y && content.w > 0;
        }));
    }
    bool PumpUntil(const std::function<bool()>& condition) {
        return xinput::WaitUntil([&] {
            WinProcessEvents();
            return condition();
        });
    }
    // A content-view rectangle in the window's client area.
    xinput::Rect OnScreen(const FloatRect& r) const {
        return {int(content.x - client.x + r.x), int(content.y - client.y + r.y), int(r.w), int(r.h)};
    }
    xinput::Point Centre(const FloatRect& r) const {
        return {int(std::lround(content.x - client.x + r.x + r.w / 2)),
                int(std::lround(content.y - client.y + r.y + r.h / 2))};
    }
    std::string FieldText() const {
        return w->barField ? TextFieldCopyUTF8(static_cast<View*>(w->barField)) : std::string("(closed)");
    }

    xinput::XSession x;
    std::unique_ptr<xinput::WindowManager> wm;
    xinput::XWindow xw = 0;
    xinput::Rect client;
    GfxRect content{};
};

} // namespace

// The middle edition's toolbar: six buttons from the left and, at the right edge whatever the window's width, the
// page-number label and field; no page column, no page cells.
TEST_F(PageDocumentWindow, TheMiddleEditionsToolbarPacksThePageNumberToTheRightEdgeAtEveryWidth) {
    Open(Edition::Dornel, 900);
    ItemBar* bar = w->toolBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Ids(bar), (std::vector<int32_t>{515, 517, 518, 592, 593, 595, 1, 100, 110}));
    EXPECT_FALSE(w->head.partFlags & kWindowPartThumbs) << "a page document has no page column";
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(ItemBarKindOf(ItemBarGetItem(bar, i)), kItemKindIconButton) << i;
        EXPECT_EQ(Rect(bar, i).y, 4) << i;
        EXPECT_EQ(Rect(bar, i).h, 48) << i;
    }
    EXPECT_EQ(Rect(bar, 1).x, 8);
    // The list buttons stand 20 after Print; the others follow each other.
    for (int32_t i = 2; i <= 6; ++i)
        EXPECT_EQ(Rect(bar, i).x, Rect(bar, i - 1).x + Rect(bar, i - 1).w + (i == 4 ? 20 : 0)) << i;
    EXPECT_EQ(ItemBarKindOf(ItemBarGetItem(bar, 7)), kItemKindSpace);
    EXPECT_EQ(ItemBarKindOf(ItemBarGetItem(bar, 8)), kItemKindListText);
    EXPECT_EQ(ItemBarGetItemValue(bar, 8), 3);
    EXPECT_TRUE(ItemBarIsEditField(bar, 9));
    std::vector<FloatRect> buttons;
    for (int32_t i = 1; i <= 6; ++i)
        buttons.push_back(Rect(bar, i));

    for (float width : {900.0f, 1400.0f}) {
        GfxRect bounds = WinGetContentBounds(window);
        WinSetContentBounds(window, GfxRect{bounds.x, bounds.y, width, bounds.h});
        ASSERT_TRUE(WinRunUntil([&] { return ItemBarGetFrame(bar).w == width; }, 10)) << width;
        Pump();
        FloatRect label = Rect(bar, 8), field = Rect(bar, 9);
        EXPECT_EQ(label.x, width - 100) << width;
        EXPECT_EQ(field.x, width - 60) << width;
        EXPECT_EQ(field.x + field.w, width - 20) << width;
        EXPECT_EQ(label.y, 20) << width;
        EXPECT_EQ(field.y, 20) << width;
        EXPECT_EQ(label.w, 40) << width;
        EXPECT_EQ(field.w, 40) << width;
        EXPECT_EQ(ItemBarGetFrame(bar).h, 54) << width;
        for (int32_t i = 1; i <= 6; ++i) {
            EXPECT_EQ(Rect(bar, i).x, buttons[size_t(i - 1)].x) << "button " << i << " stays at " << width;
            EXPECT_EQ(Rect(bar, i).w, buttons[size_t(i - 1)].w) << "button " << i << " at " << width;
        }
        Shots("dornel_toolbar_" + std::to_string(int(width)));
    }
}

// The smallest edition's window: three buttons and nothing else, so that no click and no key reaches a page-number
// field; its symbol editor has no article-types button, and its Info button follows the symbol-kind cell.
TEST_F(PageDocumentWindow, TheSmallestEditionsToolbarsHoldOnlyTheirButtons) {
    Open(Edition::Fennik);
    ItemBar* bar = w->toolBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Ids(bar), (std::vector<int32_t>{515, 517, 518}));
    EXPECT_EQ(Rect(bar, 1).x, 8);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(Rect(bar, i).y, 4) << i;
        EXPECT_EQ(ItemBarGetItem(bar, i)->flags & 0xFF00, 16640u & 0xFF00) << i;
        if (i > 1) {
            EXPECT_EQ(Rect(bar, i).x, Rect(bar, i - 1).x + Rect(bar, i - 1).w) << i;
        }
    }
    // Nowhere along the bar does a click find a field.
    FloatRect frame = ItemBarGetFrame(bar);
    for (float px = frame.x; px < frame.x + frame.w; px += 2) {
        int32_t item = 0;
        EXPECT_NE(ItemBarHitTest(bar, px, 28, item), kHitField) << px;
    }
    EXPECT_FALSE(w->head.partFlags & kWindowPartThumbs);
    Shots("fennik_toolbar");

    GraphicRecord* canvas = symbolCanvas = GraphicCreateCanvas(0);
    canvas->symKind = 0; // a graphic: no article types in any edition
    symbolWindow = SymbolWindowOpen(canvas, ShortStringFrom("Fennik symbol"));
    ASSERT_NE(symbolWindow, nullptr);
    ItemBar* symbolBar = GraphicWindowRecordOf(symbolWindow)->toolBar;
    ASSERT_NE(symbolBar, nullptr);
    EXPECT_EQ(Ids(symbolBar), (std::vector<int32_t>{528, 532, 534}));
    FloatRect kindCell = Rect(symbolBar, 2), info = Rect(symbolBar, 3);
    EXPECT_EQ(kindCell.w, 200);
    EXPECT_EQ(kindCell.y, 12);
    EXPECT_EQ(info.x, kindCell.x + kindCell.w + 4);
    EXPECT_EQ(info.y, 4);
    // Made on its own, the bar is as wide as its items; the window's layout gives it the window's width.
    ItemBar* made = SymbolToolbarCreate(symbolWindow, FloatRect{0, 0, 0, 0});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ItemBarGetFrame(made).w, info.x + info.w + 1);
    EXPECT_EQ(ItemBarGetFrame(made).h, 54);
    ItemBarDispose(made);
    // The kind's lack of article types leaves the Info button enabled: it is no article-types button here.
    SymbolToolBarUpdate(GraphicWindowRecordOf(symbolWindow));
    EXPECT_TRUE(ItemBarGetItem(symbolBar, 3)->flags & kItemEnabled) << "Info stays enabled";
    // The article-types command does nothing: no message about the symbol's kind.
    int alerts = 0;
    AlertScriptWith([&](const AlertSpec&) {
        ++alerts;
        return 1;
    });
    EXPECT_TRUE(SymbolWindowCommand(GraphicWindowRecordOf(symbolWindow), kCommandArticleTypes));
    EXPECT_EQ(alerts, 0);
    while (AlertScriptedLeft() > 0)
        AlertRun(AlertSpec{});
    WriteWindowPNG(symbolWindow, (out_ / "fennik_symbol_editor.png").string());

    // The fullest edition's symbol editor keeps its article-types button.
    GraphicWindowDispose(symbolWindow);
    symbolWindow = nullptr;
    GraphicDispose(symbolCanvas);
    EditionSet(Edition::Zarvo);
    canvas = symbolCanvas = GraphicCreateCanvas(0);
    symbolWindow = SymbolWindowOpen(canvas, ShortStringFrom("Zarvo symbol"));
    ASSERT_NE(symbolWindow, nullptr);
    EXPECT_EQ(Ids(GraphicWindowRecordOf(symbolWindow)->toolBar), (std::vector<int32_t>{528, 532, 533, 534}));
}

// The document commands of the toolbar: Save As, Export and Print run the page document's own commands for the
// window in both editions (each asks its panel or dialog); every other number, the list buttons of the smallest
// edition among them, is ignored.
TEST_F(PageDocumentWindow, TheToolbarRunsSaveAsExportAndPrintAndIgnoresEveryOtherNumber) {
    struct Case {
        Edition edition;
        int32_t command;
        bool runs;
    } cases[] = {
        {Edition::Dornel, 515, true},  {Edition::Dornel, 517, true},  {Edition::Dornel, 518, true},
        {Edition::Dornel, 514, false}, {Edition::Dornel, 538, false}, {Edition::Fennik, 515, true},
        {Edition::Fennik, 517, true},  {Edition::Fennik, 518, true},  {Edition::Fennik, 592, false},
        {Edition::Fennik, 593, false}, {Edition::Fennik, 595, false}, {Edition::Fennik, 139, false},
    };
    Open(Edition::Dornel);
    for (const Case& c : cases) {
        EditionSet(c.edition);
        uint32_t beeps = WinBeepCount();
        // Every question is scripted: a command that asks one it should not ask takes an answer meant for another.
        for (int32_t command : {kDocCommandSaveAs, kDocCommandExport, kDocCommandPrint})
            CancelWhatAsks(command);
        size_t before = ScriptedLeft();
        PageDocumentToolbarCommand(w, c.command);
        EXPECT_EQ(ScriptedLeft(), c.runs ? before - 1 : before) << c.command;
        if (!c.runs) {
            EXPECT_EQ(ListWindowOfKind(kWindowDeviceList), nullptr) << c.command;
        }
        ClearScriptedAnswers();
        EXPECT_EQ(WinBeepCount(), beeps) << c.command;
    }
    // Each button asks its own question: Save As the save panel for a page file, Export the format dialog, Print
    // the Print dialog.
    EditionSet(Edition::Dornel);
    PanelScript({""});
    PageDocumentToolbarCommand(w, kDocCommandSaveAs);
    EXPECT_EQ(PanelScriptedLeft(), 0u) << "Save As asked for a file";
    EXPECT_EQ(PanelLastOptions().allowedTypes, std::vector<std::string>{"vrd"});
    CancelWhatAsks(kDocCommandExport);
    PageDocumentToolbarCommand(w, kDocCommandExport);
    EXPECT_EQ(DialogScriptedLeft(), 0u) << "Export asked for the format";
    CancelWhatAsks(kDocCommandPrint);
    PageDocumentToolbarCommand(w, kDocCommandPrint);
    EXPECT_EQ(PrintScriptedLeft(), 0u) << "Print showed the Print dialog";
    // The middle edition's list buttons open their list windows, and bring an open one to the front.
    for (auto [id, kind] :
         {std::pair{592, kWindowDeviceList}, std::pair{593, kWindowPartsList}, std::pair{595, kWindowConnectionList}}) {
        ASSERT_EQ(ListWindowOfKind(uint32_t(kind)), nullptr) << id;
        PageDocumentToolbarCommand(w, id);
        Win* list = ListWindowOfKind(uint32_t(kind));
        ASSERT_NE(list, nullptr) << id;
        PageDocumentToolbarCommand(w, id);
        EXPECT_EQ(ListWindowOfKind(uint32_t(kind)), list) << id << ": the open window is brought to the front";
        ListCloseWindow(list);
    }
}

// Find next on a page document: the one match of the page, then a beep at the page's end and no other page, then the
// same match again from the top of the page; also with "Search in all pages" on.
TEST_F(PageDocumentWindow, ASearchThatFindsNothingMoreOnThePageBeepsAndStartsAgainFromItsTop) {
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        Open(edition);
        SearchOptions = kFindIgnoreCase | kFindAllPages;
        FindSetTextUTF8("world");
        pro.findStartPage = 0;
        FindRewindPage(g, kFindForward);
        int32_t first = FindNext(w, kFindForward);
        ASSERT_GT(first, 0) << "the sample's first page says hello to the world";
        EXPECT_EQ(w->graphic, g);
        uint32_t beeps = WinBeepCount();
        EXPECT_EQ(FindNext(w, kFindForward), 0);
        EXPECT_EQ(WinBeepCount(), beeps + 1);
        EXPECT_EQ(w->graphic, g) << "the window stays on its page: no other page is searched";
        EXPECT_EQ(FindNext(w, kFindForward), first) << "the search starts again from the top of the page";
        EXPECT_EQ(w->graphic, g);
        static_cast<void>(GraphicWindowEndEditing(w));
        GraphicWindowDispose(window);
        window = nullptr;
    }
}

// Command alone over the page view has no cursor of its own in a page document; the tools keep theirs.
TEST_F(PageDocumentWindow, CommandAloneGivesNoCursorOfItsOwnInAPageDocument) {
    struct Case {
        Edition edition;
        uint32_t tool, modifiers;
        int32_t cursor;
    } cases[] = {
        {Edition::Zarvo, 0, kKeyCommand, kCursorPointingHand},
        {Edition::Dornel, 0, kKeyCommand, kCursorArrow},
        {Edition::Fennik, 0, kKeyCommand, kCursorArrow},
        {Edition::Dornel, 1, kKeyCommand, kCursorIBeam},
        {Edition::Fennik, 1, 0, kCursorIBeam},
    };
    Open(Edition::Dornel);
    for (const Case& c : cases) {
        EditionSet(c.edition);
        w->tool = c.tool;
        EXPECT_EQ(PageViewCursor(w, c.modifiers), c.cursor) << int(c.edition) << " tool " << c.tool;
    }
    w->tool = 0;
}

// The page keys (Home, End, Page Up, Page Down, '/', Command with '+' or '-') reach the page navigation only in the
// fullest edition's window.
TEST_F(PageDocumentWindow, PageKeysReachNoPageNavigationInAPageDocument) {
    Open(Edition::Dornel);
    GraphicDeselectAll(g);
    // The window stands as the project's, where the fullest edition's page keys show the pages: there they go to
    // another page, in a page document they do nothing. The fullest edition binds the page it goes to through the
    // window operations its start-up installs.
    Override<Win*> project(ProjectWindow, window);
    const SchematicWindowOps savedOps = SchematicWindowOpsGet();
    AtScopeEnd opsBack([savedOps] { SchematicWindowOpsInstall(savedOps); });
    SchematicWindowInstall();
    for (Edition edition : {Edition::Dornel, Edition::Fennik, Edition::Zarvo}) {
        EditionSet(edition);
        GraphicWindowSetGraphic(window, g);
        uint32_t beeps = WinBeepCount();
        for (uint32_t c : {1u, 4u, 11u, 12u, uint32_t('/')})
            static_cast<void>(GraphicWindowKeyDown(window, 0, c, c));
        for (uint32_t c : {uint32_t('+'), uint32_t('-')})
            static_cast<void>(GraphicWindowCommandKey(window, kKeyCommand, c));
        if (edition == Edition::Zarvo) {
            EXPECT_TRUE(w->graphic != g || WinBeepCount() > beeps) << "the fullest edition's page keys did nothing";
        } else {
            EXPECT_EQ(w->graphic, g) << int(edition);
            EXPECT_EQ(WinBeepCount(), beeps) << int(edition);
        }
    }
}

// Real input into the middle edition's window: the three document buttons, the page-number field (digits only, at
// most three, Return applies the number, a number in use is refused with its message), Page Down that does nothing
// and the wheel that scrolls the page view.
TEST_F(PageDocumentRealInput, ClicksKeysAndTheWheelInTheMiddleEditionsWindow) {
    Open(Edition::Dornel);
    GraphicDeselectAll(g);
    ASSERT_NO_FATAL_FAILURE(Reach());
    ItemBar* bar = w->toolBar;
    ASSERT_NE(bar, nullptr);
    for (int32_t id : {kDocCommandSaveAs, kDocCommandExport, kDocCommandPrint}) {
        CancelWhatAsks(id);
        x.Click(xw, Centre(Rect(bar, IndexOf(bar, id))));
        ASSERT_TRUE(PumpUntil(Asked)) << id << ": the button asked nothing";
    }

    // The page-number field opens with the page's number, all of it selected, and takes digits only.
    ASSERT_EQ(PageNumberShown(), 1);
    FloatRect field = Rect(bar, IndexOf(bar, kPageNumberFieldId));
    auto open = [&] {
        return w->fieldMode == kFieldModePageNumber && w->barField && ViewHasFocus(static_cast<View*>(w->barField));
    };
    x.Click(xw, Centre(field));
    ASSERT_TRUE(PumpUntil(open)) << "the click opened the page-number field";
    EXPECT_EQ(FieldText(), "1");
    for (const char* key : {"1", "2", "a", "3", "4"})
        x.Key(key);
    ASSERT_TRUE(PumpUntil([&] { return FieldText() == "123"; })) << FieldText();
    x.Grab(xw).WritePNG((out_ / "dornel_page_number_typing.png").string());
    x.Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return w->barField == nullptr; })) << "Return closed the field";
    EXPECT_EQ(PageNumberShown(), 123);
    EXPECT_EQ(g->pageNumber, 123);
    EXPECT_EQ(w->fieldMode, 0);

    // A number another page has is refused with its message; the page keeps its number.
    int alerts = 0;
    std::string message;
    AlertScriptWith([&](const AlertSpec& alert) {
        ++alerts;
        message = alert.informative.empty() ? alert.message : alert.informative;
        return 1;
    });
    x.Click(xw, Centre(field));
    ASSERT_TRUE(PumpUntil(open));
    EXPECT_EQ(FieldText(), "123");
    x.Key("2");
    ASSERT_TRUE(PumpUntil([&] { return FieldText() == "2"; })) << FieldText();
    x.Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return w->barField == nullptr; }));
    EXPECT_EQ(alerts, 1);
    EXPECT_NE(message.find("already"), std::string::npos) << message;
    EXPECT_EQ(PageNumberShown(), 123);
    while (AlertScriptedLeft() > 0)
        AlertRun(AlertSpec{});

    // Page Down does nothing; the arrow key sent after it scrolls the page, so the window has had both keys.
    FloatRect before = g->view;
    x.Key("Next");
    x.Key("Down");
    ASSERT_TRUE(PumpUntil([&] { return g->view.y != before.y; })) << "the arrow key scrolled the page";
    EXPECT_EQ(w->graphic, g) << "the window shows its page still";
    EXPECT_EQ(g->view.x, before.x);

    // The wheel over the page view scrolls it.
    GfxRect pageFrame = ViewGetFrame(w->pageView);
    float y = g->view.y;
    x.Wheel(xw, Centre(FloatRect{float(pageFrame.x), float(pageFrame.y), float(pageFrame.w), float(pageFrame.h)}), -2);
    ASSERT_TRUE(PumpUntil([&] { return g->view.y != y; })) << "the wheel scrolled the page view";
    x.Grab(xw).WritePNG((out_ / "dornel_window_real.png").string());
}

// Real input into the smallest edition's window: its three buttons run their commands, and a click where the middle
// edition has its page-number field opens nothing.
TEST_F(PageDocumentRealInput, TheSmallestEditionsButtonsRunAndNoPageNumberFieldTakesAClick) {
    Open(Edition::Fennik);
    ASSERT_NO_FATAL_FAILURE(Reach());
    ItemBar* bar = w->toolBar;
    ASSERT_NE(bar, nullptr);
    FloatRect frame = ItemBarGetFrame(bar);
    x.Click(xw, Centre(FloatRect{frame.x + frame.w - 60, 20, 40, 17}));
    for (int32_t id : {kDocCommandSaveAs, kDocCommandExport, kDocCommandPrint}) {
        CancelWhatAsks(id);
        x.Click(xw, Centre(Rect(bar, IndexOf(bar, id))));
        ASSERT_TRUE(PumpUntil(Asked)) << id << ": the button asked nothing";
        EXPECT_EQ(w->barField, nullptr);
        EXPECT_EQ(w->fieldMode, 0);
    }
    x.Grab(xw).WritePNG((out_ / "fennik_window_real.png").string());
}
