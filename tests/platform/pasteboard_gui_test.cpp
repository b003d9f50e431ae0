// The system clipboard shared with other programs, which xclip stands for: it offers a file under a type and answers
// this process's requests while it holds the clipboard.
#include "platform/pasteboard.h"
#include "platform/win.h"
#include "platform/win_internal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"
#include "support/test_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool HaveXclip() {
    return access("/usr/bin/xclip", X_OK) == 0;
}

// xclip started with the arguments, its output going to the file and its errors nowhere; its process id, or -1 when
// it could not be started.
pid_t StartXclip(std::vector<std::string> arguments, const char* output) {
    arguments.insert(arguments.begin(), "/usr/bin/xclip");
    std::vector<char*> args;
    for (std::string& s : arguments)
        args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// xclip holding the clipboard with the file under the type, until the object goes.
class OtherProgramOffers {
public:
    OtherProgramOffers(const std::string& type, const std::string& file)
        : pid_(StartXclip({"-quiet", "-selection", "clipboard", "-t", type, "-i", file}, "/dev/null")) {}
    // A termination request, and a kill when xclip has not ended after ten seconds, which is said.
    ~OtherProgramOffers() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        pid_t reaped = 0;
        for (int polls = 0; polls < 500 && (reaped = waitpid(pid_, nullptr, WNOHANG)) == 0; ++polls)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (reaped != 0) return;
        ADD_FAILURE() << "waited 10 s for xclip to end after a termination request; it is killed";
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    OtherProgramOffers(const OtherProgramOffers&) = delete;
    OtherProgramOffers& operator=(const OtherProgramOffers&) = delete;
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

std::vector<std::string> ClipboardFlavours() {
    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    std::vector<std::string> flavours = PasteboardCopyItemFlavours(board, 1);
    PasteboardRelease(board);
    return flavours;
}

// Runs the main loop (this process answers and hears of the clipboard's changes there) until the clipboard offers the
// flavour; another program's start is slow on a busy machine, so the bound is half a minute.
bool WaitForFlavour(std::string_view flavour) {
    return WinRunUntil(
        [&] {
            std::vector<std::string> flavours = ClipboardFlavours();
            return std::find(flavours.begin(), flavours.end(), flavour) != flavours.end();
        },
        30);
}

// Clearing the clipboard while another program holds it leaves nothing of that program's offer behind, and what
// other programs offer afterwards is read again: the program owns the emptied clipboard, so that the next program
// taking it tells this one so.
TEST(SystemClipboard, AClearWhileAnotherProgramHoldsItStillReadsWhatOtherProgramsOfferLater) {
    ASSERT_TRUE(WinEnsureGtk());
    if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
    TempFolder tmp;
    const std::string text = tmp / "offered.txt";
    std::ofstream(text, std::ios::binary) << "K1";
    {
        OtherProgramOffers xclip("UTF8_STRING", text);
        ASSERT_TRUE(xclip.Started());
        ASSERT_TRUE(WaitForFlavour(kFlavourText)) << "xclip did not offer the text within 30 s";
        Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(PasteboardClear(board), kPasteboardOK);
        EXPECT_EQ(PasteboardGetItemCount(board), 0) << "the other program's text stays behind";
        PasteboardRelease(board);
    }
    const std::string png = fs::path(TestSourceDir()) / "tests" / "fixtures" / "palette_3x2_300dpi.png";
    OtherProgramOffers xclip("image/png", png);
    ASSERT_TRUE(xclip.Started());
    EXPECT_TRUE(WaitForFlavour(kFlavourPNG)) << "the PNG another program offered after the clear was not seen";
    std::vector<uint8_t> bytes;
    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    EXPECT_TRUE(PasteboardCopyItemFlavourData(board, 1, kFlavourPNG, bytes));
    PasteboardRelease(board);
    EXPECT_EQ(bytes.size(), fs::file_size(png));
}

// The targets the clipboard's owner advertises, as another program reads them (xclip asking for TARGETS), while this
// process answers in its main loop; empty when xclip fails or has not ended within half a minute, which is said.
std::vector<std::string> TargetsSeenByAnotherProgram(const fs::path& out) {
    pid_t pid = StartXclip({"-o", "-selection", "clipboard", "-t", "TARGETS"}, out.c_str());
    if (pid <= 0) {
        ADD_FAILURE() << "xclip could not be started";
        return {};
    }
    // The main loop hears of xclip's end (and reaps it) through a child watch.
    struct End {
        bool ended = false;
        int status = 0;
    } end;
    guint watch = g_child_watch_add(
        pid,
        +[](GPid, gint status, gpointer data) {
            auto* e = static_cast<End*>(data);
            e->ended = true;
            e->status = status;
        },
        &end);
    if (!WinRunUntil([&] { return end.ended; }, 30)) {
        ADD_FAILURE() << "waited 30 s for xclip to read the clipboard's targets; it is killed";
        g_source_remove(watch);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return {};
    }
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0)
        << "xclip failed to read the clipboard's targets";
    std::vector<std::string> targets;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) targets.push_back(line);
    return targets;
}

// What a second reader of the clipboard (another program, or another instance of this one) is told is on offer: an
// emptied clipboard offers no flavour at all, so that no reader enables Paste for it; a copy of objects offers the
// object stream.
TEST(SystemClipboard, AnotherReaderSeesTheObjectStreamOnlyWhenObjectsWereCopied) {
    ASSERT_TRUE(WinEnsureGtk());
    if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed";
    TempFolder tmp;
    const std::string objectsMime = PasteboardMimeOfFlavour(kFlavourObjects);
    const std::vector<uint8_t> stream{32, 0, 0, 0, 'p', 'r', 'c', 's'};
    struct Case {
        const char* what;
        bool putObjects;
    };
    for (const Case& c : {Case{"an emptied clipboard", false}, Case{"a copy of objects", true}}) {
        SCOPED_TRACE(c.what);
        Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(PasteboardClear(board), kPasteboardOK);
        if (c.putObjects) {
            ASSERT_EQ(PasteboardPutItemFlavour(board, 1, kFlavourObjects, stream.data(), stream.size()), kPasteboardOK);
        }
        PasteboardRelease(board);
        std::vector<std::string> targets = TargetsSeenByAnotherProgram(tmp / "targets.txt");
        ASSERT_FALSE(targets.empty()) << "no target list was read";
        std::vector<std::string> flavours;
        for (const std::string& target : targets)
            if (std::string flavour = PasteboardFlavourOfMime(target); !flavour.empty()) flavours.push_back(flavour);
        bool objects = std::find(targets.begin(), targets.end(), objectsMime) != targets.end();
        EXPECT_EQ(objects, c.putObjects);
        if (!c.putObjects) {
            EXPECT_TRUE(flavours.empty()) << "the empty offer advertises " << flavours.front();
        }
    }
}

} // namespace
