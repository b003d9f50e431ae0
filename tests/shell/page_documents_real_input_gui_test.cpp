// Page documents of the middle and smallest editions under real input: every command is chosen by a real click on
// the window's menu bar or by its key equivalent typed as real keys on the test's X server, the way a user chooses
// it. The program runs in the test's own process, so that its alerts, dialogs, panels and print dialogs are answered
// by scripts: no question can wait for a user. The quit, which ends the program, and printing a file handed to the
// program run the edition's own executable instead. Exported and printed files are checked by qpdf, ezdxf and
// xmllint. Every case runs in both editions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/page_file.h"
#include "lists/list_window.h"
#include "platform/child_process_testutil.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/print.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "shell/doc_commands.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "shell/page_window_bars.h"
#include "shell/shell_state.h"
#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/page_document_windows.h"
#include "support/real_program.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/x_input.h"
#include "ui/alerts.h"
#include "ui/dialog_toolkit.h"
#include "ui/item_bar.h"
#include "ui/list_box.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using xinput::XWindow;

constexpr int32_t kAlertCloseAll = 9110, kAlertSaveAll = 9111, kAlertCombinePDF = 9115;
// More alerts than any case asks: a command that asks again and again is answered with Cancel from here on.
constexpr int kAlertGuard = 12;

// One alert as the user saw it.
struct Shown {
    std::string message, informative;
};

std::string FindTool(const char* name) {
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
    return "";
}

// Runs a checking tool on the file; its exit status (-1 when it did not end), its output in `output`.
int RunTool(const std::vector<std::string>& argv, const std::string& outPath, std::string& output) {
    ChildOptions options;
    options.stdoutPath = outPath;
    options.stderrPath = outPath + ".err";
    ChildResult r = ChildProcess(argv, options).Wait(std::chrono::seconds(60));
    output = ReadBytes(outPath) + ReadBytes(outPath + ".err");
    return r.exited ? r.exitStatus : -1;
}

// The first page of a PDF file drawn into the build folder's screenshots, when pdftocairo is there to draw it.
void RenderFirstPage(const std::string& pdf, const std::string& name) {
    std::string pdftocairo = FindTool("pdftocairo");
    if (pdftocairo.empty()) return;
    // pdftocairo adds the extension itself.
    std::string target = xinput::ScreenshotPath(name.substr(0, name.rfind(".png")));
    std::string output;
    EXPECT_EQ(RunTool({pdftocairo, "-png", "-singlefile", "-r", "40", pdf, target}, target + ".log", output), 0)
        << output;
    fs::remove(target + ".log");
    fs::remove(target + ".log.err");
}

class PageDocumentsRealInput : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override {
        edition_.Start(GetParam(), tmp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        wm_ = std::make_unique<xinput::WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        out_ = tmp_ / "out";
        fs::create_directories(out_);
    }
    void TearDown() override {
        // The front document as the case left it.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (!Documents().empty())
            if (XWindow xw = XOf(Documents()[0]))
                x_.Grab(xw).WritePNG(xinput::ScreenshotPath(Shot(name.substr(0, name.find('/')))));
        EXPECT_EQ(PanelScriptedLeft(), 0u) << "every panel the case scripted was shown";
        // A case that stopped early leaves no answer to the cases after it.
        while (PanelScriptedLeft() > 0)
            static_cast<void>(PanelChooseFolder(PanelOptions{}));
        EXPECT_EQ(PrintScriptedLeft(), 0u) << "every print dialog the case scripted was shown";
        edition_.Stop();
        wm_.reset();
    }

    bool Smallest() const { return GetParam() == Edition::Fennik; }
    std::string Shot(const std::string& what) const {
        return std::string("page_documents_real_input_") + (Smallest() ? "fennik_" : "dornel_") + what + ".png";
    }

    // Records the alert and answers it with the next queued button, else the first; past the guard with Cancel.
    int Answer(const AlertSpec& a) {
        alerts_.push_back({a.message, a.informative});
        if (alerts_.size() > size_t(kAlertGuard)) return kSaveChangesCancel;
        if (answers_.empty()) return 1;
        int button = answers_.front();
        answers_.erase(answers_.begin());
        return button;
    }

    // The schematic windows, front to back.
    static std::vector<Win*> Documents() { return PageDocumentWindows(); }
    static std::vector<std::string> Titles() { return PageDocumentTitles(); }
    static GraphicRecord* Page(Win* w) { return PageDocumentGraphic(w); }
    // The Window menu's document items in menu order, the checked one marked "*".
    static std::vector<std::string> MenuDocuments() { return WindowMenuDocumentItems(); }

    // The page of the corpus with its objects, saved as `name` with the page number and format.
    std::string WritePage(const std::string& name, int16_t number, int16_t format = 0) {
        std::string path = tmp_ / name;
        GraphicRecord* g = GraphicCreatePage(0, 0);
        EXPECT_EQ(DocReadFile(std::string(TestSourceDir()) + "/tests/corpus/sample_page.vrd", g), kStatusOK);
        g->pageNumber = number;
        g->pageFormat = int16_t((g->pageFormat & ~7) | format);
        EXPECT_EQ(DocWriteFile(path, g), kStatusOK);
        GraphicDispose(g);
        return path;
    }

    // What the question shows, asked on its own.
    Shown Asked(int32_t alert) {
        std::vector<Shown> saved = alerts_;
        std::vector<int> savedAnswers = answers_;
        answers_ = {2};
        static_cast<void>(AlertConfirm(alert));
        Shown shown = alerts_.back();
        alerts_ = saved;
        answers_ = savedAnswers;
        return shown;
    }

    bool PumpUntil(const std::function<bool()>& condition) {
        return xinput::WaitUntil([&] {
            WinProcessEvents();
            return condition();
        });
    }
    // The window's X window, found by its title among this process's windows (0 while it is not shown); a modified
    // document's title carries a "*" before its name.
    XWindow XOf(Win* w) {
        std::string title = w ? WinGetTitle(w) : std::string();
        for (XWindow candidate : x_.WindowsOf(getpid())) {
            std::string shown = x_.Title(candidate);
            if (shown == title || shown == "*" + title) return candidate;
        }
        return 0;
    }
    // Brings the window to the front with the keyboard focus; its X window.
    XWindow Reach(Win* w) {
        WinSelect(w);
        XWindow xw = 0;
        bool reached = PumpUntil([&] {
            xw = XOf(w);
            return xw && x_.Viewable(xw) && x_.Managed(xw) && WinIsActive(w) && x_.HasFocus(xw);
        });
        EXPECT_TRUE(reached) << WinGetTitle(w) << " did not come to the front with the focus";
        return reached ? xw : 0;
    }
    // Types the key, with the modifiers held, into the front document window, and waits until `done` holds.
    bool Type(const std::string& key, const std::vector<std::string>& modifiers, const std::function<bool()>& done) {
        Win* front = FrontDocumentWindowAny();
        if (!front || !Reach(front)) return false;
        x_.Key(key, modifiers);
        return PumpUntil(done);
    }
    static GtkWidget* ItemWidget(GtkWidget* shell, const std::string& title) {
        GtkWidget* found = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
        for (GList* c = children; c && !found; c = c->next) {
            GtkWidget* w = GTK_WIDGET(c->data);
            const char* label = GTK_IS_MENU_ITEM(w) ? gtk_menu_item_get_label(GTK_MENU_ITEM(w)) : nullptr;
            if (label && title == label && gtk_widget_get_visible(w)) found = w;
        }
        g_list_free(children);
        return found;
    }
    // Opens the menu from the front document window's menu bar with a click and clicks its item at `position`;
    // waits until `done` holds.
    bool ClickMenu(int32_t menuId, int position, const std::function<bool()>& done) {
        Win* front = FrontDocumentWindowAny();
        XWindow xw = front ? Reach(front) : 0;
        Menu* menu = MenuFindInMainMenu(menuId);
        if (!xw || !menu || !front->menuBar) return false;
        MenuUpdateFront();
        std::string itemTitle = MenuItemGetTitle(MenuGetItem(menu, position));
        GtkWidget* title = ItemWidget(front->menuBar, MenuGetTitle(menu));
        if (!title) {
            ADD_FAILURE() << "no menu " << MenuGetTitle(menu) << " in the bar";
            return false;
        }
        GtkAllocation a;
        gtk_widget_get_allocation(title, &a);
        int bx = 0, by = 0;
        gtk_widget_translate_coordinates(title, front->window, a.width / 2, a.height / 2, &bx, &by);
        x_.Click(xw, {bx, by});
        GtkWidget* item = nullptr;
        // The open menu is shown in a window of its own: the item is clicked where the screen shows it.
        bool shown = PumpUntil([&] {
            GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
            item = sub && gtk_widget_get_mapped(sub) ? ItemWidget(sub, itemTitle) : nullptr;
            return item && gtk_widget_get_mapped(item) && gtk_widget_get_window(item);
        });
        if (!shown) {
            ADD_FAILURE() << "the menu " << MenuGetTitle(menu) << " did not open with " << itemTitle;
            return false;
        }
        int ox = 0, oy = 0;
        gdk_window_get_origin(gtk_widget_get_window(item), &ox, &oy);
        gtk_widget_get_allocation(item, &a);
        xinput::Rect frame = x_.Frame(xw);
        xinput::Point at{ox + a.x + a.width / 2 - frame.x, oy + a.y + a.height / 2 - frame.y};
        // The item is clicked once the menu has seen the pointer over it.
        x_.MoveTo(xw, at);
        PumpUntil([&] { return (gtk_widget_get_state_flags(item) & GTK_STATE_FLAG_PRELIGHT) != 0; });
        x_.Click(xw, at);
        return PumpUntil(done);
    }

    // A File-menu position by its command code in the menu as built.
    static int FilePosition(const char (&code)[5]) {
        Menu* menu = MenuFindInMainMenu(257);
        for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
            if (MenuItemGetTag(MenuGetItem(menu, i)) == int64_t(FourCC(code))) return i;
        return 0;
    }

    // Two documents, a.vrd (A3, page 3) in front of b.vrd (page 4), opened by the test.
    void OpenTwo() {
        a_ = WritePage("a.vrd", 3, 1);
        b_ = WritePage("b.vrd", 4);
        ShellOpenFiles({b_, a_});
        ASSERT_EQ(Titles(), (std::vector<std::string>{"a (DIN A3)", "b (DIN A4)"}));
        alerts_.clear();
        // Saved today, each page's file differs from what the test wrote.
        for (Win* w : Documents())
            Page(w)->modifyDate = 0;
    }

    void CheckPDF(const std::string& path, int pages) {
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(ReadBytes(path).substr(0, 5), "%PDF-") << path;
        std::string qpdf = FindTool("qpdf");
        if (qpdf.empty()) GTEST_SKIP() << "qpdf is not installed: the PDF files are not checked";
        std::string output;
        EXPECT_EQ(RunTool({qpdf, "--check", path}, out_ / "qpdf.txt", output), 0) << path << "\n" << output;
        EXPECT_EQ(RunTool({qpdf, "--show-npages", path}, out_ / "qpdf.txt", output), 0) << output;
        EXPECT_EQ(std::atoi(output.c_str()), pages) << path;
    }
    void CheckDXF(const std::string& path) {
        ASSERT_TRUE(fs::exists(path)) << path;
        std::string ezdxf = FindTool("ezdxf");
        if (ezdxf.empty()) GTEST_SKIP() << "ezdxf is not installed: the DXF files are not checked";
        std::string output;
        EXPECT_EQ(RunTool({ezdxf, "audit", path}, out_ / "ezdxf.txt", output), 0) << path << "\n" << output;
        EXPECT_NE(output.find("No errors found"), std::string::npos) << path << "\n" << output;
    }
    void CheckSVG(const std::string& path) {
        ASSERT_TRUE(fs::exists(path)) << path;
        std::string xmllint = FindTool("xmllint");
        if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed: the SVG files are not checked";
        std::string output;
        EXPECT_EQ(RunTool({xmllint, "--noout", "--nonet", path}, out_ / "xmllint.txt", output), 0) << path << "\n"
                                                                                                   << output;
        EXPECT_EQ(output, "") << path;
    }

    TempFolder tmp_;
    fs::path out_;
    xinput::XSession x_;
    std::unique_ptr<xinput::WindowManager> wm_;
    std::vector<Shown> alerts_;
    std::vector<int> answers_;
    PageDocumentEdition edition_;
    std::string a_, b_;
};

std::string CaseName(const ::testing::TestParamInfo<Edition>& info) {
    return info.param == Edition::Fennik ? "Smallest" : "Middle";
}

const std::vector<std::string> kCtrl = {"Control_L"}, kCtrlShift = {"Control_L", "Shift_L"},
                               kCtrlAlt = {"Control_L", "Alt_L"};

} // namespace

// ---- New, Open, an open file to the front, Save, Save As, Close

// New from the File menu by a click and by Ctrl+N: the middle edition's dialog proposes the first free number, the
// smallest edition's own dialog has no number field. Ctrl+O opens a page file through the panel; File > Open of a
// file already open brings it to the front; the Window menu's item, clicked, brings another one to the front.
TEST_P(PageDocumentsRealInput, NewAndOpenFromTheMenusAndTheirKeys) {
    // A document window to type into: the program's menu bar is shown by its windows.
    std::string a = WritePage("a.vrd", 3, 1), b = WritePage("b.vrd", 4);
    ShellOpenFiles({a});
    ASSERT_EQ(Documents().size(), 1u);
    std::vector<int32_t> proposed;
    auto newWithOK = [&] {
        DialogScript({[&](Win* d) {
                          proposed.push_back(Control(d, 6) ? std::atoi(Text(d, 6).c_str()) : -1);
                          PressOK(d);
                      },
                      0});
    };
    newWithOK();
    ASSERT_TRUE(ClickMenu(257, FilePosition("new "), [] { return Documents().size() == 2; }))
        << "File > New did not open a document";
    newWithOK();
    ASSERT_TRUE(Type("n", kCtrl, [] { return Documents().size() == 3; })) << "Ctrl+N did not open a document";
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    if (Smallest()) {
        EXPECT_EQ(proposed, (std::vector<int32_t>{-1, -1})) << "the smallest edition's dialog has no number field";
        EXPECT_EQ(Page(Documents()[0])->pageNumber, 0);
        EXPECT_EQ(Page(Documents()[1])->pageNumber, 0);
    } else {
        EXPECT_EQ(proposed, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(Page(Documents()[0])->pageNumber, 2);
    }
    // The open page counts: the new documents are the second and the third.
    ASSERT_EQ(Documents().size(), 3u);
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{DocWindowTitle("untitled 3", Page(Documents()[0])->pageFormat),
                                        DocWindowTitle("untitled 2", Page(Documents()[1])->pageFormat), "a (DIN A3)"}));

    // Open through the panel; File > Open of a file already open opens nothing and brings it to the front.
    PanelScript({b});
    ASSERT_TRUE(Type("o", kCtrl, [] { return Documents().size() == 4; })) << "Ctrl+O did not open b.vrd";
    EXPECT_EQ(Titles()[0], "b (DIN A4)");
    PanelScript({a});
    ASSERT_TRUE(ClickMenu(257, FilePosition("open"), [] { return Titles()[0] == "a (DIN A3)"; }))
        << "File > Open did not bring a.vrd to the front";
    EXPECT_EQ(Documents().size(), 4u) << "nothing opened twice";
    EXPECT_TRUE(alerts_.empty());
    MenuUpdateFront();
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"*a.vrd", "b.vrd", "untitled 2", "untitled 3"}));

    // The Window menu's item of b, clicked, brings b to the front and checks it.
    Menu* windowMenu = MenuFindInMainMenu(263);
    int position = 0;
    for (int i = 1; i <= MenuCountItems(windowMenu); ++i)
        if (MenuItemGetTitle(MenuGetItem(windowMenu, i)) == "b.vrd") position = i;
    ASSERT_GT(position, DocWindowMenuFirstPosition());
    ASSERT_TRUE(ClickMenu(263, position, [] { return Titles()[0] == "b (DIN A4)"; }))
        << "the Window menu's item did not bring b to the front";
    MenuUpdateFront();
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"a.vrd", "*b.vrd", "untitled 2", "untitled 3"}));
    if (XWindow xw = XOf(Documents()[0])) x_.Grab(xw).WritePNG(xinput::ScreenshotPath(Shot("opened")));
}

// Ctrl+S writes the page in place; Ctrl+Shift+S writes it under the name the panel gives, renames the window with its
// paper suffix and moves its Window-menu item into order, checked; Ctrl+W asks about a modified document: Cancel
// keeps it, Don't Save closes it and leaves its file as it was, Save writes it first.
TEST_P(PageDocumentsRealInput, SaveSaveAsAndCloseByTheirKeys) {
    ASSERT_NO_FATAL_FAILURE(OpenTwo());
    Win* doc = Documents()[0];
    std::string before = ReadBytes(a_);
    WindowSetModified(doc, true);
    ASSERT_TRUE(Type("s", kCtrl, [&] { return !WinIsModified(doc); })) << "Ctrl+S did not save";
    EXPECT_NE(ReadBytes(a_), before);

    WindowSetModified(doc, true);
    std::string c = tmp_ / "c.vrd";
    PanelScript({c});
    ASSERT_TRUE(Type("s", kCtrlShift, [&] { return fs::exists(c) && !WinIsModified(doc); }))
        << "Ctrl+Shift+S did not save as c.vrd";
    EXPECT_EQ(WinGetTitle(doc), "c (DIN A3)");
    EXPECT_EQ(WindowCopyProxyURL(doc), c);
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"b.vrd", "*c.vrd"}));
    if (XWindow xw = XOf(doc)) x_.Grab(xw).WritePNG(xinput::ScreenshotPath(Shot("saved_as")));

    // Close: Cancel keeps the document, Don't Save closes it untouched.
    WindowSetModified(doc, true);
    std::string bytes = ReadBytes(c);
    answers_ = {kSaveChangesCancel};
    ASSERT_TRUE(Type("w", kCtrl, [&] { return alerts_.size() == 1; })) << "Ctrl+W did not ask";
    EXPECT_NE(alerts_[0].message.find("c.vrd"), std::string::npos) << alerts_[0].message;
    PumpUntil([] { return true; });
    EXPECT_EQ(Documents().size(), 2u);
    EXPECT_TRUE(WinIsModified(doc));
    answers_ = {kSaveChangesDontSave};
    ASSERT_TRUE(Type("w", kCtrl, [&] { return Documents().size() == 1; })) << "Don't Save did not close";
    EXPECT_EQ(alerts_.size(), 2u);
    EXPECT_EQ(ReadBytes(c), bytes);
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"*b.vrd"}));

    // Save closes b after writing it.
    Win* docB = Documents()[0];
    WindowSetModified(docB, true);
    bytes = ReadBytes(b_);
    answers_ = {kSaveChangesSave};
    ASSERT_TRUE(Type("w", kCtrl, [&] { return Documents().empty(); })) << "Save did not close";
    EXPECT_NE(ReadBytes(b_), bytes);
    EXPECT_EQ(alerts_.size(), 3u);
    EXPECT_EQ(PgeMapFindFree(), 1) << "every page number released";
}

// ---- Save all, Close all

// Ctrl+Alt+S asks 9111 and saves every document, modified or not; declined, it saves nothing.
TEST_P(PageDocumentsRealInput, SaveAllByCtrlAltSSavesEveryDocumentOnceAsked) {
    ASSERT_NO_FATAL_FAILURE(OpenTwo());
    Shown asked = Asked(kAlertSaveAll);
    std::string bytesA = ReadBytes(a_), bytesB = ReadBytes(b_);
    for (Win* w : Documents())
        WindowSetModified(w, true);
    answers_ = {2};
    ASSERT_TRUE(Type("s", kCtrlAlt, [&] { return alerts_.size() == 1; })) << "Ctrl+Alt+S did not ask";
    EXPECT_EQ(alerts_[0].message, asked.message);
    PumpUntil([] { return true; });
    for (Win* w : Documents())
        EXPECT_TRUE(WinIsModified(w)) << "declined: nothing saved";
    EXPECT_EQ(ReadBytes(a_), bytesA);

    Win* unmodified = Documents()[1];
    WindowSetModified(unmodified, false);
    alerts_.clear();
    ASSERT_TRUE(Type("s", kCtrlAlt, [&] { return !WinIsModified(Documents()[0]) && ReadBytes(b_) != bytesB; }))
        << "Save all did not save both documents";
    EXPECT_EQ(alerts_.size(), 1u) << "only the question";
    EXPECT_NE(ReadBytes(a_), bytesA);
    EXPECT_EQ(Documents().size(), 2u);
}

// Ctrl+Alt+C (the window's own key) and Ctrl+Alt+W (File > Close All) ask 9110; declined, nothing closes; accepted,
// each modified document is asked about in turn, and Don't Save and Save are each done.
TEST_P(PageDocumentsRealInput, CloseAllByItsKeysAsksOnceThenAboutEachModifiedDocument) {
    ASSERT_NO_FATAL_FAILURE(OpenTwo());
    Shown asked = Asked(kAlertCloseAll);
    for (Win* w : Documents())
        WindowSetModified(w, true);
    answers_ = {2};
    ASSERT_TRUE(Type("w", kCtrlAlt, [&] { return alerts_.size() == 1; })) << "Ctrl+Alt+W did not ask";
    EXPECT_EQ(alerts_[0].message, asked.message);
    PumpUntil([] { return true; });
    EXPECT_EQ(Documents().size(), 2u) << "declined: nothing closed";

    alerts_.clear();
    std::string bytesA = ReadBytes(a_), bytesB = ReadBytes(b_);
    answers_ = {1, kSaveChangesDontSave, kSaveChangesSave};
    ASSERT_TRUE(Type("c", kCtrlAlt, [] { return Documents().empty(); })) << "Ctrl+Alt+C did not close every document";
    ASSERT_EQ(alerts_.size(), 3u);
    EXPECT_EQ(alerts_[0].message, asked.message);
    EXPECT_NE(alerts_[1].message.find("a.vrd"), std::string::npos) << alerts_[1].message;
    EXPECT_NE(alerts_[2].message.find("b.vrd"), std::string::npos) << alerts_[2].message;
    EXPECT_EQ(ReadBytes(a_), bytesA) << "Don't Save";
    EXPECT_NE(ReadBytes(b_), bytesB) << "Save";
    EXPECT_TRUE(MenuDocuments().empty());
}

// A document whose save fails (a folder stands where its file was) is asked about once: Close all shows the failure
// and stops there, the document open and modified, the one behind it open too.
TEST_P(PageDocumentsRealInput, CloseAllStopsAtADocumentWhoseSaveFailed) {
    ASSERT_NO_FATAL_FAILURE(OpenTwo());
    Win* failing = Documents()[0];
    WindowSetModified(failing, true);
    fs::remove(a_);
    fs::create_directory(a_);
    answers_ = {1, kSaveChangesSave};
    // The question, the save's failure, and nothing after: every further alert would come at once.
    ASSERT_TRUE(Type("c", kCtrlAlt, [&] { return alerts_.size() >= 3; })) << "Close all did not run";
    PumpUntil([] { return true; });
    ASSERT_LE(alerts_.size(), size_t(kAlertGuard)) << "Close all asked again and again";
    ASSERT_EQ(alerts_.size(), 3u);
    EXPECT_NE(alerts_[1].message.find("a.vrd"), std::string::npos) << alerts_[1].message;
    EXPECT_EQ(Documents().size(), 2u);
    EXPECT_EQ(Documents()[0], failing);
    EXPECT_TRUE(WinIsModified(failing));
    EXPECT_TRUE(fs::is_directory(a_));
}

// ---- Export, Export all

// Ctrl+Shift+E and File > Export export the front document in the format chosen in dialog 8260; Ctrl+Alt+E exports
// every document: one combined PDF, or one PDF, DXF or SVG file per document into the chosen folder, each named after
// its document, an untitled one too.
TEST_P(PageDocumentsRealInput, ExportAndExportAllWriteFilesTheToolsAccept) {
    ASSERT_NO_FATAL_FAILURE(OpenTwo());
    auto choose = [](int format) {
        DialogScript({[format](Win* d) {
                          DialogSelectRadio(d, 6, format, 0);
                          PressOK(d);
                      },
                      0});
    };
    // Export of the front document, by Ctrl+Shift+E and by a click on File > Export, in each format.
    struct Single {
        int format;
        const char* extension;
        bool click;
    } singles[] = {{kDocExportPDF, "pdf", false}, {kDocExportDXF, "dxf", true}, {kDocExportSVG, "svg", false}};
    for (const Single& e : singles) {
        fs::path file = out_ / ("single."s + e.extension);
        choose(e.format);
        PanelScript({file.string()});
        auto written = [&] { return fs::exists(file); };
        if (e.click)
            ASSERT_TRUE(ClickMenu(257, FilePosition("Expt"), written)) << "File > Export wrote no " << e.extension;
        else
            ASSERT_TRUE(Type("e", kCtrlShift, written)) << "Ctrl+Shift+E wrote no " << e.extension;
        EXPECT_EQ(PanelLastOptions().defaultName, "a") << "the panel proposes the document's name";
        EXPECT_EQ(prf.PrfDocExport, e.format);
    }
    std::string single = out_ / "single.pdf";

    // An untitled document, the third opened, is exported under its name as well.
    DialogScript({[](Win* d) { PressOK(d); }, 0});
    ASSERT_TRUE(Type("n", kCtrl, [] { return Documents().size() == 3; }));

    std::string combined = out_ / "all.pdf";
    choose(kDocExportPDF);
    answers_ = {1}; // one combined file
    PanelScript({combined});
    ASSERT_TRUE(Type("e", kCtrlAlt, [&] { return fs::exists(combined); })) << "Ctrl+Alt+E exported nothing";
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].message, Asked(kAlertCombinePDF).message);

    struct Each {
        int format;
        const char* extension;
    } each[] = {{kDocExportPDF, "pdf"}, {kDocExportDXF, "dxf"}, {kDocExportSVG, "svg"}};
    for (const Each& e : each) {
        fs::path folder = out_ / e.extension;
        fs::create_directories(folder);
        choose(e.format);
        answers_ = {2}; // one file per document
        PanelScript({folder.string()});
        alerts_.clear();
        fs::path last = folder / ("b."s + e.extension);
        ASSERT_TRUE(Type("e", kCtrlAlt, [&] { return PanelScriptedLeft() == 0 && fs::exists(last); }))
            << e.extension << " files were not written";
        PumpUntil([] { return true; });
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names,
                  (std::vector<std::string>{"a."s + e.extension, "b."s + e.extension, "untitled 3."s + e.extension}))
            << e.extension;
        EXPECT_EQ(alerts_.size(), e.format == kDocExportPDF ? 1u : 0u) << e.extension;
    }

    ASSERT_NO_FATAL_FAILURE(CheckPDF(single, 1));
    ASSERT_NO_FATAL_FAILURE(CheckPDF(combined, 3));
    RenderFirstPage(combined, Shot("exported_all"));
    ASSERT_NO_FATAL_FAILURE(CheckDXF(out_ / "single.dxf"));
    ASSERT_NO_FATAL_FAILURE(CheckSVG(out_ / "single.svg"));
    for (const char* name : {"a", "b", "untitled 3"}) {
        ASSERT_NO_FATAL_FAILURE(CheckPDF(out_ / "pdf" / (name + ".pdf"s), 1));
        ASSERT_NO_FATAL_FAILURE(CheckDXF(out_ / "dxf" / (name + ".dxf"s)));
        ASSERT_NO_FATAL_FAILURE(CheckSVG(out_ / "svg" / (name + ".svg"s)));
    }
}

// ---- Print, Print all

// File > Print, clicked, prints the front document as one page; Ctrl+Alt+P prints every document, one page each,
// into the file the print dialog names.
TEST_P(PageDocumentsRealInput, PrintAndPrintAllPrintIntoAFile) {
    ASSERT_NO_FATAL_FAILURE(OpenTwo());
    std::string one = out_ / "one.pdf", all = out_ / "all.pdf";
    PrintDialogAnswer answer;
    answer.allPages = true;
    answer.pdfPath = one;
    PrintScriptDialog(answer);
    Menu* file = MenuFindInMainMenu(257);
    ASSERT_NE(file, nullptr);
    // Print stands just above its Print all alternate, the menu's last item; the smallest edition's File menu holds
    // one item fewer before it.
    ASSERT_TRUE(ClickMenu(257, MenuCountItems(file) - 1, [&] { return fs::exists(one); }))
        << "File > Print printed nothing";
    EXPECT_EQ(PrintLastJobPages(), 1);
    answer.pdfPath = all;
    PrintScriptDialog(answer);
    ASSERT_TRUE(Type("p", kCtrlAlt, [&] { return fs::exists(all); })) << "Ctrl+Alt+P printed nothing";
    EXPECT_EQ(PrintLastJobPages(), 2);
    EXPECT_TRUE(alerts_.empty());
    ASSERT_NO_FATAL_FAILURE(CheckPDF(one, 1));
    ASSERT_NO_FATAL_FAILURE(CheckPDF(all, 2));
    RenderFirstPage(all, Shot("printed_all"));
}

// File > Print with a list window of the middle edition in front prints the list, as Ctrl+P does: the device list
// opened by its toolbar button, printed into the file the Print dialog names.
TEST_P(PageDocumentsRealInput, PrintWithAListWindowInFrontPrintsTheList) {
    if (Smallest()) GTEST_SKIP() << "the smallest edition has no list windows";
    ASSERT_NO_FATAL_FAILURE(OpenTwo());
    Win* front = Documents()[0];
    ItemBar* bar = GraphicWindowRecordOf(front)->toolBar;
    ASSERT_NE(bar, nullptr);
    XWindow xw = Reach(front);
    ASSERT_NE(xw, 0u);
    int32_t index = 0;
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i)
        if (ItemBarGetItemId(bar, i) == kDocCommandDeviceList) index = i;
    ASSERT_NE(index, 0);
    FloatRect r{};
    ItemBarGetItemRect(bar, index, r);
    GfxRect content = WinGetContentBounds(front);
    xinput::Rect frame = x_.Frame(xw);
    x_.Click(xw, {int(content.x - frame.x + r.x + r.w / 2), int(content.y - frame.y + r.y + r.h / 2)});
    Win* list = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (list = ListWindowOfKind(kWindowDeviceList)) != nullptr; }))
        << "the device-list button opened no list";
    ASSERT_NE(Reach(list), 0u);
    ASSERT_EQ(FrontDocumentWindowAny(), list);

    struct Way {
        const char* what;
        std::string file;
        bool click;
    } ways[] = {{"File > Print", out_ / "list_clicked.pdf", true}, {"Ctrl+P", out_ / "list_typed.pdf", false}};
    for (const Way& way : ways) {
        // The list's own print dialog with the first column ticked (the first time) and confirmed, then the Print
        // dialog.
        std::string asked;
        DialogScript({[&asked, &way, &ways](Win* d) {
                          asked = WinGetTitle(d);
                          ListBox* columns = ListBoxOfView(Control(d, FourCC("List")));
                          if (columns && &way == &ways[0])
                              ListBoxOnMouseDown(columns, GfxPoint{14, 0.5 * columns->rowHeight}, 1);
                          PressOK(d);
                      },
                      0});
        PrintDialogAnswer answer;
        answer.allPages = true;
        answer.pdfPath = way.file;
        PrintScriptDialog(answer);
        auto printed = [&] { return fs::exists(way.file); };
        if (way.click) {
            Menu* file = MenuFindInMainMenu(257);
            ASSERT_NE(file, nullptr);
            // Print stands just above its Print all alternate, the menu's last item.
            ASSERT_TRUE(ClickMenu(257, MenuCountItems(file) - 1, printed)) << way.what << " printed nothing";
        } else {
            ASSERT_TRUE(Type("p", kCtrl, printed)) << way.what << " printed nothing";
        }
        EXPECT_NE(asked.find("Devices List"), std::string::npos) << way.what << " asked " << asked;
        EXPECT_GE(PrintLastJobPages(), 1) << way.what;
        EXPECT_EQ(FrontDocumentWindowAny(), list) << way.what << ": the list stays in front";
    }
    EXPECT_TRUE(alerts_.empty());
    std::string qpdf = FindTool("qpdf");
    if (!qpdf.empty()) {
        std::string output;
        EXPECT_EQ(RunTool({qpdf, "--check", ways[0].file}, out_ / "qpdf.txt", output), 0) << output;
    }
    RenderFirstPage(ways[0].file, Shot("printed_list"));
}

// ---- The toolbar's document buttons

// The toolbar's Export and Print buttons, clicked, run what File > Export and File > Print run for their window:
// Export writes the page in the format chosen in dialog 8260, Print prints it as one page into the file the Print
// dialog names.
TEST_P(PageDocumentsRealInput, TheToolbarsExportAndPrintButtonsWriteTheDocument) {
    ASSERT_NO_FATAL_FAILURE(OpenTwo());
    Win* front = Documents()[0];
    ItemBar* bar = GraphicWindowRecordOf(front)->toolBar;
    ASSERT_NE(bar, nullptr);
    XWindow xw = Reach(front);
    ASSERT_NE(xw, 0u);
    auto click = [&](int32_t id, const std::function<bool()>& done) {
        int32_t index = 0;
        for (int32_t i = 1; i <= ItemBarCount(bar); ++i)
            if (ItemBarGetItemId(bar, i) == id) index = i;
        EXPECT_NE(index, 0) << id;
        FloatRect r{};
        ItemBarGetItemRect(bar, index, r);
        GfxRect content = WinGetContentBounds(front);
        xinput::Rect frame = x_.Frame(xw);
        x_.Click(xw, {int(content.x - frame.x + r.x + r.w / 2), int(content.y - frame.y + r.y + r.h / 2)});
        return PumpUntil(done);
    };
    fs::path exported = out_ / "button.svg";
    DialogScript({[](Win* d) {
                      DialogSelectRadio(d, 6, kDocExportSVG, 0);
                      PressOK(d);
                  },
                  0});
    PanelScript({exported.string()});
    ASSERT_TRUE(click(kDocCommandExport, [&] { return fs::exists(exported); })) << "the Export button wrote nothing";
    EXPECT_EQ(PanelLastOptions().defaultName, "a") << "the front document is exported";
    EXPECT_EQ(prf.PrfDocExport, kDocExportSVG);

    std::string printed = out_ / "button.pdf";
    PrintDialogAnswer answer;
    answer.allPages = true;
    answer.pdfPath = printed;
    PrintScriptDialog(answer);
    ASSERT_TRUE(click(kDocCommandPrint, [&] { return fs::exists(printed); })) << "the Print button printed nothing";
    EXPECT_EQ(PrintLastJobPages(), 1);
    EXPECT_TRUE(alerts_.empty());
    ASSERT_NO_FATAL_FAILURE(CheckSVG(exported));
    ASSERT_NO_FATAL_FAILURE(CheckPDF(printed, 1));
    RenderFirstPage(printed, Shot("printed_by_button"));
}

// ---- The edition's own program: Quit, and printing a file handed to it

// The edition's executable, started as a separate process on the test's X server; it is reached only through real
// input and through what the screen shows.
class PageDocumentProgramRealInput : public xinput::RealProgramTest<::testing::TestWithParam<Edition>> {
protected:
    std::string Executable() const {
        return xinput::ProgramPath(GetParam() == Edition::Fennik ? "orvanta-fennik" : "orvanta-dornel");
    }
    std::string Shot(const std::string& what) const {
        return std::string("page_documents_real_input_program_") +
               (GetParam() == Edition::Fennik ? "fennik_" : "dornel_") + what + ".png";
    }
    // Starts the program with the arguments and its window manager.
    void Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        wm_ = std::make_unique<xinput::WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        std::map<std::string, std::string> all = xinput::LanguageEnvironment({});
        for (const auto& [name, value] : env)
            all[name] = value;
        program_ = std::make_unique<xinput::Program>(Executable(), args, all);
        ASSERT_TRUE(program_->Started());
    }
    // Starts the program on a copy of the sample page and deletes everything in it, so that the document is
    // modified; `before` holds the file's bytes as they lie on disk.
    void OpenModifiedSample(std::string& page, XWindow& doc, std::string& before) {
        page = tmp_ / "motor.vrd";
        fs::copy_file(std::string(TestSourceDir()) + "/tests/corpus/sample_page.vrd", page);
        ASSERT_NO_FATAL_FAILURE(Start({page}));
        doc = x_.WaitForWindow(program_->Pid(), "motor (DIN");
        ASSERT_NE(doc, 0u) << "the document did not open\n" << program_->Errors();
        ASSERT_TRUE(x_.WaitForFocus(doc)) << "the document did not get the focus";
        // The page drawn, not the black of a window not yet painted, which stands still as well on a busy machine
        // and would change to the page whether the keys deleted anything or not.
        const xinput::Rect view{300, 250, 400, 300};
        xinput::Image drawn = x_.WaitForPainted(doc, view);
        ASSERT_FALSE(drawn.Empty()) << "the page was not drawn";
        x_.Key("a", kCtrl);
        x_.Key("Delete");
        ASSERT_FALSE(x_.WaitForChange(doc, view, drawn).Empty()) << "the objects were not deleted";
        // The deletion has reached the document, which the title's modified mark shows, before a case asks to quit.
        ASSERT_EQ(x_.WaitForTitle(doc, "*motor").rfind("*motor", 0), 0u) << "the document is not shown modified";
        before = ReadBytes(page);
    }
};

// Ctrl+Q asks about the modified document; Escape cancels the question and the quit: the program runs on with its
// document. Ctrl+S saves it, and Ctrl+Q then quits without a question.
TEST_P(PageDocumentProgramRealInput, QuitIsStoppedByCancelAndQuitsOnceSaved) {
    std::string page, before;
    XWindow doc = 0;
    ASSERT_NO_FATAL_FAILURE(OpenModifiedSample(page, doc, before));

    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    x_.Key("q", kCtrl);
    XWindow question = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(question, 0u) << "Quit did not ask about the modified document";
    ASSERT_TRUE(x_.WaitForFocus(question));
    x_.Grab(question).WritePNG(xinput::ScreenshotPath(Shot("question")));
    x_.Key("Escape");
    ASSERT_TRUE(x_.WaitForWindowGone(question)) << "Escape did not cancel the question";
    EXPECT_TRUE(program_->Running()) << "a cancelled quit ends nothing";
    EXPECT_TRUE(x_.Viewable(doc)) << "the document stays open";
    EXPECT_EQ(ReadBytes(page), before);

    ASSERT_TRUE(x_.WaitForFocus(doc));
    x_.Key("s", kCtrl);
    ASSERT_TRUE(xinput::WaitUntil([&] { return ReadBytes(page) != before; })) << "Ctrl+S did not save";
    x_.Key("q", kCtrl);
    ASSERT_TRUE(xinput::WaitUntil([&] { return !program_->Running(); })) << "Quit did not end the saved program";
    EXPECT_TRUE(program_->Quit()) << "the program did not exit cleanly\n" << program_->Errors();
}

// A termination request (SIGTERM, as a session manager or `kill` sends it) is a quit: the modified document is asked
// about, Escape cancels and the program runs on; the next request saved through the question ends the program.
TEST_P(PageDocumentProgramRealInput, ATerminationRequestAsksAboutTheModifiedDocumentAsQuitDoes) {
    std::string page, before;
    XWindow doc = 0;
    ASSERT_NO_FATAL_FAILURE(OpenModifiedSample(page, doc, before));

    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    ASSERT_EQ(kill(program_->Pid(), SIGTERM), 0);
    XWindow question = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(question, 0u) << "the termination request did not ask about the modified document";
    ASSERT_TRUE(x_.WaitForFocus(question));
    x_.Grab(question).WritePNG(xinput::ScreenshotPath(Shot("terminate_question")));
    x_.Key("Escape");
    ASSERT_TRUE(x_.WaitForWindowGone(question)) << "Escape did not cancel the question";
    EXPECT_TRUE(program_->Running()) << "a cancelled quit ends nothing";
    EXPECT_EQ(ReadBytes(page), before);

    known = x_.WindowsOf(program_->Pid());
    ASSERT_EQ(kill(program_->Pid(), SIGTERM), 0);
    question = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(question, 0u) << "the second request did not ask again";
    ASSERT_TRUE(x_.WaitForFocus(question));
    x_.Key("Return"); // Save
    ASSERT_TRUE(xinput::WaitUntil([&] { return !program_->Running(); })) << "the saved program did not end";
    EXPECT_NE(ReadBytes(page), before) << "the document was saved through the question";
    EXPECT_TRUE(program_->Quit()) << "the program did not exit cleanly\n" << program_->Errors();
}

// A termination request while the question of an earlier one waits for its answer: nobody is there to answer, and
// the program ends at once without writing the document.
TEST_P(PageDocumentProgramRealInput, ATerminationRequestNobodyAnswersEndsWithoutWriting) {
    std::string page, before;
    XWindow doc = 0;
    ASSERT_NO_FATAL_FAILURE(OpenModifiedSample(page, doc, before));
    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    ASSERT_EQ(kill(program_->Pid(), SIGTERM), 0);
    ASSERT_NE(x_.WaitForNewWindow(program_->Pid(), known), 0u) << "the first request did not ask";
    ASSERT_EQ(kill(program_->Pid(), SIGTERM), 0);
    EXPECT_TRUE(xinput::WaitUntil([&] { return !program_->Running(); }, std::chrono::milliseconds(5000)))
        << "the second request did not end the program";
    EXPECT_EQ(ReadBytes(page), before) << "nothing is written";
}

// --print FILE reads the page without opening a window and shows the print dialog with the file's name as its job;
// printed to a file from there, the page is one page of a PDF file, and the program, started for the print alone, ends
// cleanly. Its home is the test's folder, where the dialog's file printer writes.
TEST_P(PageDocumentProgramRealInput, PrintOptionPrintsThePageAloneThroughThePrintDialog) {
    std::string page = tmp_ / "motor.vrd";
    fs::copy_file(std::string(TestSourceDir()) + "/tests/corpus/sample_page.vrd", page);
    ASSERT_NO_FATAL_FAILURE(Start({"--print", page}, {{"ORVANTA_QUIT_AFTER_EVENTS", "1"}, {"HOME", tmp_.Path()}}));
    XWindow dialog = x_.WaitForWindow(program_->Pid(), "motor");
    ASSERT_NE(dialog, 0u) << "no print dialog\n" << program_->Errors();
    EXPECT_EQ(x_.Title(dialog), "motor") << "the job is named after the file";
    for (XWindow w : x_.WindowsOf(program_->Pid()))
        EXPECT_EQ(x_.Title(w).find("(DIN"), std::string::npos) << "no document window opens: " << x_.Title(w);
    ASSERT_TRUE(x_.WaitForFocus(dialog));

    // The file printer, the only one on the list, is chosen by a click; then Print is.
    xinput::Rect frame = x_.Frame(dialog);
    const xinput::Rect printButton{frame.w - 100, frame.h - 46, 90, 36};
    xinput::Image disabled = x_.WaitForStill(dialog, printButton);
    x_.Click(dialog, {80, 86});
    ASSERT_FALSE(x_.WaitForChange(dialog, printButton, disabled).Empty()) << "Print was not enabled";
    x_.Grab(dialog).WritePNG(xinput::ScreenshotPath(Shot("print_dialog")));
    x_.Click(dialog, {printButton.x + printButton.w / 2, printButton.y + printButton.h / 2});
    ASSERT_TRUE(xinput::WaitUntil([&] { return !program_->Running(); })) << "the program did not end";
    EXPECT_TRUE(program_->Quit()) << program_->Errors();
    std::string printed;
    for (const fs::path& folder : {fs::path(tmp_.Path()), fs::path(program_->Folder().Path())})
        if (fs::exists(folder / "output.pdf")) printed = folder / "output.pdf";
    ASSERT_FALSE(printed.empty()) << "no output.pdf was printed";
    EXPECT_EQ(ReadBytes(printed).substr(0, 5), "%PDF-");
    std::string qpdf = FindTool("qpdf");
    if (qpdf.empty()) GTEST_SKIP() << "qpdf is not installed: the printed file is not checked";
    std::string output;
    EXPECT_EQ(RunTool({qpdf, "--check", printed}, tmp_ / "qpdf.txt", output), 0) << output;
    EXPECT_EQ(RunTool({qpdf, "--show-npages", printed}, tmp_ / "qpdf.txt", output), 0) << output;
    EXPECT_EQ(std::atoi(output.c_str()), 1);
    RenderFirstPage(printed, Shot("printed"));
}

INSTANTIATE_TEST_SUITE_P(Editions, PageDocumentProgramRealInput, ::testing::Values(Edition::Dornel, Edition::Fennik),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Editions, PageDocumentsRealInput, ::testing::Values(Edition::Dornel, Edition::Fennik),
                         CaseName);
