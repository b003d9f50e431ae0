// The sample project in its window: the clipboard shared with other programs (read and filled by xclip, the PDF
// checked by qpdf and pdftotext), clipping files through File > Export and Import, and find and replace across the
// project's pages with the find bar.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "editing/clipboard.h"
#include "editing/find_replace.h"
#include "editing/hit_test.h"
#include "editing/text_edit_hooks.h"
#include "fileformats/page_loading.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/pasteboard.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "shell/edit_commands.h"
#include "shell/find_commands.h"
#include "shell/menu_bar.h"
#include "shell/schematic_window.h"
#include "support/file_bytes.h"
#include "support/test_paths.h"
#include "ui/text_field.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t C(const char (&s)[5]) {
    return FourCC(s);
}

// A program started without a shell, its output into a file; the main loop runs while it works, so that this
// process answers its clipboard requests.
struct Program {
    pid_t pid = -1;
    int status = -1;

    Program(const std::vector<std::string>& argv, const std::string& outPath) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!outPath.empty())
            posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> copies = argv;
        std::vector<char*> args;
        for (std::string& s : copies)
            args.push_back(s.data());
        args.push_back(nullptr);
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() { Stop(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    bool Ended() {
        if (pid <= 0) return true;
        int s = 0;
        if (waitpid(pid, &s, WNOHANG) != pid) return false;
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        pid = -1;
        return true;
    }
    // The main loop sleeps until an event comes: it is woken every few milliseconds to look at the program.
    bool WaitEnded(double seconds) {
        for (double waited = 0; waited < seconds && !Ended(); waited += 0.02)
            WinRunUntil([this] { return Ended(); }, 0.02);
        return Ended();
    }
    // Ends the program: a termination request, and a kill when it has not ended after ten seconds, which is said.
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        pid_t reaped = 0;
        for (int polls = 0; polls < 500 && (reaped = waitpid(pid, nullptr, WNOHANG)) == 0; ++polls)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (reaped == 0) {
            ADD_FAILURE() << "waited 10 s for process " << pid << " to end after a termination request; it is killed";
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};

bool HaveTool(const char* name) {
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
    return false;
}

std::string TextOf(GraphicRecord* g, int32_t i) {
    const uint8_t* item = ObjFindMainItem(g, ObjIndexEntry(g, i)->offset);
    TextItemHead head;
    std::memcpy(&head, item, sizeof head);
    return std::string(reinterpret_cast<const char*>(item) + sizeof head, size_t(head.length));
}

// Index of the first text object holding the text, 0 for none.
int32_t TextObjectWith(GraphicRecord* g, const std::string& text) {
    for (int32_t i = 1; g && i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!(e->status & kStatusDeleted) && ObjStatusKind(e->status) == kKindText &&
            TextOf(g, i).find(text) != std::string::npos)
            return i;
    }
    return 0;
}

class SampleProject : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        // The files the cases hand to other programs and read back are the case's own: another run of these cases
        // (another shard, another build's run) writing the same names would change what is read here.
        out_ = fs::path(tmp_.Path()) / "clipboard";
        fs::create_directories(out_);
        // Each case starts with the clipboard this process's own and empty: nothing an earlier case copied, and no
        // other program an earlier case started, answers what this one reads.
        Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(PasteboardClear(board), kPasteboardOK);
        PasteboardRelease(board);
    }
    void TearDown() override {
        FindSetTextUTF8("");
        ReplaceSetTextUTF8("");
        SearchOptions = savedOptions_;
        ProjectWindowTest::TearDown();
    }
    GraphicWindowRecord* W() { return GraphicWindowRecordOf(ProjectWindow); }
    int32_t ShownNumber() {
        GraphicRecord* g = Shown();
        return g && g->owner > 0 ? PgeGetNumber(uint32_t(g->owner)) : 0;
    }
    // Waits until another program holds the clipboard with the flavour: empty then, else what it waited for and
    // what the clipboard offered at the end. Another program's start is slow on a busy machine: the bound is that of
    // the other window waits.
    std::string Offers(std::string_view flavour) {
        std::vector<std::string> flavours;
        bool own = false, wanted = false;
        const bool offered = WinRunUntil(
            [&] {
                Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
                flavours = PasteboardCopyItemFlavours(board, 1);
                PasteboardRelease(board);
                own = wanted = false;
                for (const std::string& f : flavours) {
                    own = own || f == kFlavourObjects;
                    wanted = wanted || f == flavour;
                }
                return wanted && !own;
            },
            30.0);
        if (offered) return {};
        std::string seen;
        for (const std::string& f : flavours)
            seen += (seen.empty() ? "" : ", ") + f;
        return "waited 30 s for another program to offer " + std::string(flavour) + " on the clipboard; it offered " +
               (seen.empty() ? "nothing" : seen) + (own ? " (this program's own copy)" : "");
    }
    fs::path out_;
    uint32_t savedOptions_ = SearchOptions;
};

TEST_F(SampleProject, CopyOffersAPDFThatOtherProgramsReadAndPasteTakesTheOwnObjects) {
    if (!HaveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
    GraphicRecord* g = Shown();
    ASSERT_NE(g, nullptr);
    int32_t hello = TextObjectWith(g, "World"); // "Hello" and "World" on two lines
    ASSERT_GT(hello, 0);
    GraphicSelectAll(g);
    EditMenuCommandOn(ProjectWindow, C("copy"));

    fs::path targets = out_ / "copy_targets.txt";
    {
        Program xclip({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, targets.string());
        ASSERT_TRUE(xclip.WaitEnded(30)) << "xclip did not read the clipboard's targets from this program within 30 s";
    }
    std::string list = ReadBytes(targets);
    EXPECT_NE(list.find("application/pdf"), std::string::npos) << list;
    EXPECT_NE(list.find("application/vnd.brenlow.vrc"), std::string::npos) << list;

    fs::path pdf = out_ / "copy_selection.pdf";
    {
        Program xclip({"xclip", "-selection", "clipboard", "-t", "application/pdf", "-o"}, pdf.string());
        ASSERT_TRUE(xclip.WaitEnded(30)) << "xclip did not read the copy's PDF from this program within 30 s";
        EXPECT_EQ(xclip.status, 0);
    }
    ASSERT_GT(fs::file_size(pdf), 100u);
    EXPECT_EQ(ReadBytes(pdf).substr(0, 5), "%PDF-");
    if (HaveTool("qpdf")) {
        Program qpdf({"qpdf", "--check", pdf.string()}, (out_ / "copy_qpdf.txt").string());
        ASSERT_TRUE(qpdf.WaitEnded(30)) << "qpdf did not check the PDF within 30 s";
        EXPECT_EQ(qpdf.status, 0) << ReadBytes(out_ / "copy_qpdf.txt");
    }
    if (HaveTool("pdftotext")) {
        fs::path txt = out_ / "copy_selection.txt";
        Program pdftotext({"pdftotext", pdf.string(), txt.string()}, "");
        ASSERT_TRUE(pdftotext.WaitEnded(30)) << "pdftotext did not read the PDF within 30 s";
        EXPECT_NE(ReadBytes(txt).find("World"), std::string::npos) << ReadBytes(txt);
    }
    // Pasted back, the copy takes the object stream, one undo step.
    int32_t live = Live();
    // Every copied object comes back but work areas and notes, which the stream leaves to their own commands.
    int32_t taken = 0;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        uint32_t status = ObjIndexEntry(g, i)->status;
        uint32_t kind = ObjStatusKind(status);
        if (!(status & (kStatusDeleted | kStatusLocked)) && kind != kKindWork && kind != kKindMemo) ++taken;
    }
    EditMenuCommandOn(ProjectWindow, C("past"));
    EXPECT_EQ(Live(), live + taken);
    EditMenuCommandOn(ProjectWindow, C("undo"));
    EXPECT_EQ(Live(), live);
}

TEST_F(SampleProject, TheEditMenusPasteCentresTheCopyAndPasteAtSamePositionKeepsItsPlace) {
    GraphicWindowRecord* w = W();
    ASSERT_NE(w, nullptr);
    GraphicRecord* g = w->graphic;
    ASSERT_NE(g, nullptr);
    // The copy stays in this process: the clipboard of the display is left as it was.
    PasteboardUsePrivateClipboard(true);
    struct PrivateClipboardOff {
        ~PrivateClipboardOff() { PasteboardUsePrivateClipboard(false); }
    } off;
    // A wide rect well inside the drawing area, the only selected object.
    const FloatRect placed{g->draw.x + 120, g->draw.y + 120, 200, 40};
    ObjNewRect(g, placed.x, placed.y, placed.w, placed.h, 0);
    int32_t rect = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, rect));
    GraphicDeselectAll(g);
    ObjIndexEntry(g, rect)->status |= kStatusSelected;
    GraphicRecalcSelection(g);
    FloatRect frame;
    GraphicGetFrame(g, frame, 1);
    EditMenuCommandOn(ProjectWindow, C("copy"));

    // Paste: the frame's centre, snapped to 40 units, goes onto the visible centre snapped to 40 units.
    FloatPoint centre;
    GraphicVisibleCenterSnapped(g, centre);
    const float mx = GeoSnap(frame.x + frame.w * 0.5f, 40), my = GeoSnap(frame.y + frame.h * 0.5f, 40);
    ASSERT_FALSE(centre.x == mx && centre.y == my) << "the two modes must land apart";
    struct Case {
        uint32_t command;
        float x, y;
    };
    const Case cases[] = {
        {C("past"), placed.x + centre.x - mx, placed.y + centre.y - my},
        {C("PPos"), placed.x, placed.y}, // inside the drawing area: not moved
    };
    // Chosen as the user chooses them: the Edit menu's own items, each with the mode its entry gives, on the front
    // document window.
    ASSERT_EQ(FrontDocumentWindow(), ProjectWindow);
    Menu* edit = MenuCreate("Edit");
    ASSERT_NE(edit, nullptr);
    EditMenuFill(edit);
    struct MenuReleaser {
        Menu* menu;
        ~MenuReleaser() { MenuRelease(menu); }
    } releaser{edit};
    auto itemOf = [edit](uint32_t tag) -> MenuItem* {
        for (int32_t i = 1; i <= MenuCountItems(edit); ++i)
            if (MenuItem* item = MenuGetItem(edit, i); item && uint32_t(MenuItemGetTag(item)) == tag) return item;
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command == C("past") ? "Paste" : "Paste at same position");
        int32_t before = ObjIndexCount(g);
        MenuItem* item = itemOf(c.command);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(MenuItemPerform(item));
        ASSERT_EQ(ObjIndexCount(g), before + 1);
        EXPECT_TRUE(ObjIndexEntry(g, before + 1)->status & kStatusSelected);
        FloatRect r = ItemRect(ObjFindMainItem(g, ObjIndexEntry(g, before + 1)->offset));
        EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_FLOAT_EQ(r.y, c.y);
        EXPECT_FLOAT_EQ(r.w, placed.w);
        EXPECT_FLOAT_EQ(r.h, placed.h);
    }
}

TEST_F(SampleProject, PasteTakesThePDFPNGJPEGAndTextAnotherProgramOffers) {
    if (!HaveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
    GraphicRecord* g = Shown();
    ASSERT_NE(g, nullptr);
    fs::path text = out_ / "offered.txt";
    std::ofstream(text, std::ios::binary) << "Schütz K1 — Hauptstromkreis";
    const fs::path fixtures = fs::path(TestSourceDir()) / "tests" / "fixtures";
    struct Case {
        const char* what;
        std::string mime;
        fs::path file;
        uint32_t kind;
        uint32_t ext;
        std::string_view flavour;
    } cases[] = {
        {"a PNG", "image/png", fixtures / "palette_3x2_300dpi.png", kKindPict, kExtPng, kFlavourPNG},
        {"a JPEG", "image/jpeg", fixtures / "red_blue_16x8_150dpi.jpg", kKindPict, kExtJpeg, kFlavourJPEG},
        {"text", "UTF8_STRING", text, kKindText, 0, kFlavourText},
    };
    for (const Case& c : cases) {
        Program xclip({"xclip", "-quiet", "-selection", "clipboard", "-t", c.mime, "-i", c.file.string()},
                      (out_ / "xclip_in.txt").string());
        ASSERT_EQ(Offers(c.flavour), "") << c.what;
        int32_t before = ObjIndexCount(g);
        EditMenuCommandOn(ProjectWindow, C("past"));
        ASSERT_EQ(ObjIndexCount(g), before + 1) << c.what;
        int32_t last = ObjIndexCount(g);
        EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g, last)->status), c.kind) << c.what;
        if (c.kind == kKindPict) {
            uint32_t ext;
            std::memcpy(&ext, ObjFindMainItem(g, ObjIndexEntry(g, last)->offset) + 28, 4);
            ExtensionHead* head = GraphicExtRecord(g->extensions, int32_t(ext));
            ASSERT_NE(head, nullptr) << c.what;
            EXPECT_EQ(head->type, c.ext) << c.what;
            EXPECT_GE(GraphicExtDataSize(g->extensions, int32_t(ext)), int32_t(fs::file_size(c.file))) << c.what;
        } else {
            EXPECT_EQ(TextOf(g, last), ReadBytes(text)) << c.what;
        }
        xclip.Stop();
    }
    // A PDF another program offers: the one this program offered for the copy of a text.
    GraphicSelectAll(g);
    EditMenuCommandOn(ProjectWindow, C("copy"));
    fs::path offered = out_ / "offered.pdf";
    {
        Program xclip({"xclip", "-selection", "clipboard", "-t", "application/pdf", "-o"}, offered.string());
        ASSERT_TRUE(xclip.WaitEnded(30)) << "xclip did not read the copy's PDF from this program within 30 s";
    }
    Program xclip({"xclip", "-quiet", "-selection", "clipboard", "-t", "application/pdf", "-i", offered.string()},
                  (out_ / "xclip_in.txt").string());
    ASSERT_EQ(Offers(kFlavourPDF), "");
    int32_t before = ObjIndexCount(g);
    EditMenuCommandOn(ProjectWindow, C("past"));
    ASSERT_EQ(ObjIndexCount(g), before + 1);
    EXPECT_EQ(ObjStatusKind(ObjIndexEntry(g, before + 1)->status), kKindPict);
    Screenshot("clipboard_pasted_from_other_programs");
}

TEST_F(SampleProject, ExportOfTheSelectionAsAClippingAndImportGiveTheSameObjects) {
    GraphicRecord* g = Shown();
    ASSERT_NE(g, nullptr);
    GraphicDeselectAll(g);
    CountAlerts();
    std::string path = tmp_ / "part.vrc";
    EXPECT_EQ(SelectionExportClip(ProjectWindow), 528);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_NE(alerts_[0].find("No objects are activated!"), std::string::npos) << alerts_[0];
    EXPECT_FALSE(fs::exists(path));

    GraphicSelectAll(g);
    int32_t live = Live(), locked = 0;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
        locked += (ObjIndexEntry(g, i)->status & (kStatusLocked | kStatusDeleted)) == kStatusLocked;
    PanelScript({path});
    ASSERT_EQ(SelectionExportClip(ProjectWindow), kStatusOK);
    ASSERT_TRUE(fs::exists(path));
    ASSERT_EQ(FileImportByKind(path, g), kStatusOK);
    // Every object but the locked one (Select All leaves it) came back once; placed symbols and work areas join
    // unselected, as the page reader makes them.
    EXPECT_EQ(Live(), 2 * live - locked);
    EXPECT_GT(LiveSelected(), 0);
    Screenshot("clipping_imported");
}

TEST_F(SampleProject, FindGoesOnThroughThePagesAndReplaceAllChangesEveryPage) {
    GraphicWindowRecord* w = W();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Pages(), (std::vector<int32_t>{1, 2}));
    SearchOptions = kFindIgnoreCase | kFindAllPages;
    FindSetTextUTF8("world");
    pro.findStartPage = 0;
    ASSERT_EQ(ShownNumber(), 1);
    FindRewindPage(w->graphic, kFindForward);
    EXPECT_GT(FindNext(w, kFindForward), 0);
    EXPECT_EQ(ShownNumber(), 1);
    EXPECT_GT(FindNext(w, kFindForward), 0);
    EXPECT_EQ(ShownNumber(), 2);
    // Coming round to the page where the search began ends it.
    EXPECT_EQ(FindNext(w, kFindForward), 0);
    EXPECT_EQ(ShownNumber(), 2);

    // Replace All with a replacement that holds the find text: every page once, and the loop ends.
    ReplaceSetTextUTF8("World again");
    FindReplaceAll(w);
    for (int32_t number : {1, 2}) {
        uint32_t page = PgeMapGet(uint32_t(number));
        ASSERT_EQ(DocLoadPage(page), 0);
        GraphicRecord* g = PgeGetView(page);
        ASSERT_NE(g, nullptr);
        int32_t i = TextObjectWith(g, "World");
        ASSERT_GT(i, 0) << number;
        EXPECT_EQ(TextOf(g, i), "Hello\rWorld again") << number;
    }
}

TEST_F(SampleProject, ReplaceAllOnThePageAlsoReplacesTheMatchesBeforeTheCurrentObject) {
    GraphicWindowRecord* w = W();
    ASSERT_NE(w, nullptr);
    GraphicRecord* g = w->graphic;
    ASSERT_NE(g, nullptr);
    SearchOptions = kFindIgnoreCase; // this page only
    FindSetTextUTF8("pump");
    ReplaceSetTextUTF8("valve");
    // Two ways the second of three matching texts becomes the page's current object, so that the first match lies
    // before it: two finds leave the editor open on it, or a click on it makes it current without an editor.
    struct Case {
        const char* what;
        bool click;
    };
    const Case cases[] = {{"editor open on the second match", false}, {"second text clicked", true}};
    float top = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* texts[] = {"pump K1", "pump K2", "pump K3"};
        int32_t first = ObjIndexCount(g) + 1;
        for (int32_t k = 0; k < 3; ++k) {
            TextItemHead head{
                kKindText, 0, {200.0f, top + 60.0f * float(k), 200, 12}, 0, int16_t(std::strlen(texts[k]))};
            ObjNewText(g, head, texts[k], FourCC("text"), 0);
            ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        }
        if (c.click) {
            // The middle of the second text in the page view's coordinates, where a click lands on it.
            const FloatPoint at{300.0f, top + 60.0f + 6.0f};
            const float vx = g->view.x + (at.x - g->page.x) * g->view.w / g->page.w;
            const float vy = g->view.y + (at.y - g->page.y) * g->view.h / g->page.h;
            ASSERT_GT(GraphicHitObject(g, vx, vy), 0);
            ASSERT_FALSE(EditIsActive(g));
            ASSERT_EQ(g->selIndex, first + 1);
        } else {
            FindRewindPage(g, kFindForward);
            g->editRangeLoc = g->editRangeLen = 0;
            ASSERT_GT(FindNext(w, kFindForward), 0);
            ASSERT_GT(FindNext(w, kFindForward), 0);
            ASSERT_EQ(EditIsActive(g) ? g->editIndex : g->selIndex, first + 1);
        }
        FindReplaceAll(w);
        EXPECT_FALSE(EditIsActive(g));
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(TextOf(g, first + k), std::string("valve K") + char('1' + k)) << k;
        top += 200;
    }
}

TEST_F(SampleProject, TheFindBarInEnglishAndGerman) {
    GraphicWindowRecord* w = W();
    ASSERT_NE(w, nullptr);
    EditMenuCommandOn(ProjectWindow, 16);
    ASSERT_TRUE(w->head.partFlags & kWindowPartFindBar);
    FindSetTextUTF8("HelloWorld");
    ReplaceSetTextUTF8("Hello World");
    ASSERT_EQ(GraphicWindowOpenFindField(w, kFindFieldItem), -1);
    TextFieldSetText(static_cast<View*>(w->barField), "HelloWorld");
    Screenshot("find_bar_en");
    // Tab takes the typed text and moves to the replacement field.
    GraphicWindowFieldTab(w, false);
    EXPECT_EQ(w->fieldItem, kReplaceFieldItem);
    EXPECT_EQ(FindTextGet(), "HelloWorld");
    GraphicWindowCommitFindField(w);
    UILanguages[0] = kLanguageGerman;
    ViewInvalidate(WinGetContentView(ProjectWindow));
    ASSERT_EQ(GraphicWindowOpenFindField(w, kReplaceFieldItem), -1);
    Screenshot("find_bar_de");
    GraphicWindowCommitFindField(w);
    UILanguages[0] = kLanguageEnglish;
}

TEST_F(SampleProject, EditCommandsGoToAnOpenBarFieldAndTheDateMenuMarksTheSelectedFormats) {
    GraphicWindowRecord* w = W();
    GraphicRecord* g = Shown();
    ASSERT_TRUE(w && g);
    // Paste while the find field is open goes into the field, never into the drawing, and stops at 250 characters.
    EditMenuCommandOn(ProjectWindow, 16);
    ASSERT_EQ(GraphicWindowOpenFindField(w, kFindFieldItem), -1);
    TextFieldSetText(static_cast<View*>(w->barField), "");
    ASSERT_TRUE(ClipboardPutText(std::string(300, 'x')));
    int32_t objects = ObjIndexCount(g);
    EditMenuCommandOn(ProjectWindow, C("past"));
    EXPECT_EQ(ObjIndexCount(g), objects);
    EXPECT_EQ(TextFieldCopyUTF8(static_cast<View*>(w->barField)).size(), 250u);
    // Select All selects the field's text; the drawing's selection stays as it was.
    int32_t selected = LiveSelected();
    EditMenuCommandOn(ProjectWindow, C("sall"));
    EXPECT_EQ(LiveSelected(), selected);
    GraphicWindowCommitFindField(w);

    // Two date fields of formats 1 and 4 selected: both formats carry the mixed mark.
    GraphicDeselectAll(g);
    for (uint16_t format : {1, 4}) {
        TextItemHead head{kKindFeld, 0, {100, float(100 + 40 * format), 160, 12}, uint16_t(0x2C | format << 8), 0};
        ObjNewText(g, head, "", FourCC("feld"), kStatusSelected);
    }
    GraphicRecountSelection(g);
    MenuUpdateFront();
    Menu* edit = nullptr;
    Menu* bar = MenuBarGet();
    for (int i = 1; bar && i <= MenuCountItems(bar); ++i)
        if (MenuItemGetTag(MenuGetItem(bar, i)) == 258) edit = MenuItemGetSubmenu(MenuGetItem(bar, i));
    ASSERT_NE(edit, nullptr);
    EditMenuUpdateDateFormat(edit, ProjectWindow);
    Menu* dates = nullptr;
    for (int i = 1; i <= MenuCountItems(edit) && !dates; ++i)
        dates = MenuItemGetSubmenu(MenuGetItem(edit, i));
    ASSERT_NE(dates, nullptr);
    ASSERT_EQ(MenuCountItems(dates), 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(MenuItemGetState(MenuGetItem(dates, i)), i == 2 || i == 5 ? -1 : 0) << i;
    // Choosing format 3 gives both fields that format: one check mark.
    EditSetDateFormatCommand(ProjectWindow, 2);
    EditMenuUpdateDateFormat(edit, ProjectWindow);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(MenuItemGetState(MenuGetItem(dates, i)), i == 3 ? 1 : 0) << i;
    EXPECT_EQ(g->dateFormat, 2);
}

} // namespace
