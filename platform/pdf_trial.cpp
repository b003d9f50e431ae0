// Trial draws: a PDF page from outside is first drawn by poppler in a process of its own (orvanta-pdf-trial) under
// limits of processor time, memory and stack, and only a page that was drawn there is drawn in the program. Poppler
// runs whatever a file asks of it (fonts drawing fonts, masks, images whose data claims another size, sampled
// functions) with no way to stop it, and a fault in it takes down the process it runs in: no measure taken
// beforehand can follow all of that, so the drawing itself is contained. The verdict is kept by the SHA-256 of the
// bytes and the page for the rest of the run.
//
// The helper is started by posix_spawn with an argument vector, never through a shell; it gets the bytes through a
// memory file as its standard input, never a path, and nothing of the file reaches its command line. It is found
// beside the executable, or one folder up (the build's tests, tools and benchmarks live in folders below it).
#include "platform/files.h"
#include "platform/pdf_internal.h"
#include "platform/pdf_trial_limits.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

extern char** environ;

namespace {

constexpr const char* kPdfTrialHelper = "orvanta-pdf-trial";

struct PdfTrialVerdicts {
    std::mutex lock;
    std::map<std::pair<std::string, int>, bool> pages; // (hash, page index) -> drawn
    std::set<std::string> vouched;                     // documents the program wrote itself
};

PdfTrialVerdicts& Verdicts() {
    static PdfTrialVerdicts verdicts;
    return verdicts;
}

std::string PdfTrialFindHelper() {
    std::string folder = FilesExecutableFolder();
    if (folder.empty()) return {};
    for (const std::string& candidate :
         {folder + "/" + kPdfTrialHelper, folder + "/../" + std::string(kPdfTrialHelper)}) {
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

const std::string& PdfTrialHelper() {
    static const std::string helper = PdfTrialFindHelper();
    return helper;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A memory file holding the bytes, read from its start.
int PdfTrialInput(const std::string& bytes) {
    int fd = memfd_create(kPdfTrialHelper, MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (!WriteAll(fd, bytes) || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits for the helper to close its end of the pipe (it writes nothing: the pipe closes when it ends), at most until
// the deadline. False on a time-out.
bool PdfTrialAwaitEnd(int pipeEnd) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPdfTrialWallMilliseconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        struct pollfd p {
            pipeEnd, POLLIN, 0
        };
        int n = poll(&p, 1, int(left.count()) + 1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) continue; // the deadline is checked above
        char buffer[256];
        ssize_t got = read(pipeEnd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0 && errno != EINTR && errno != EAGAIN) return false;
    }
}

} // namespace

std::string PdfTrialHash(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length == 0) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string hash;
    for (unsigned int i = 0; i < length; ++i) {
        hash += kHex[digest[i] >> 4];
        hash += kHex[digest[i] & 15];
    }
    return hash;
}

int PdfTrialVerdict(const std::string& hash, int pageIndex) {
    PdfTrialVerdicts& verdicts = Verdicts();
    std::lock_guard<std::mutex> hold(verdicts.lock);
    auto found = verdicts.pages.find({hash, pageIndex});
    return found == verdicts.pages.end() ? -1 : found->second ? 1 : 0;
}

void PdfTrialRecord(const std::string& hash, int pageIndex, bool drawn) {
    PdfTrialVerdicts& verdicts = Verdicts();
    std::lock_guard<std::mutex> hold(verdicts.lock);
    verdicts.pages[{hash, pageIndex}] = drawn;
}

void PdfTrialVouch(const void* bytes, size_t length) {
    if (!bytes || length == 0) return;
    std::string hash = PdfTrialHash(std::string(static_cast<const char*>(bytes), length));
    PdfTrialVerdicts& verdicts = Verdicts();
    std::lock_guard<std::mutex> hold(verdicts.lock);
    verdicts.vouched.insert(std::move(hash));
}

bool PdfTrialVouched(const std::string& hash) {
    PdfTrialVerdicts& verdicts = Verdicts();
    std::lock_guard<std::mutex> hold(verdicts.lock);
    return verdicts.vouched.count(hash) > 0;
}

bool PdfTrialRun(const std::string& bytes, int pageIndex) {
    // Without the helper nothing from outside is handed to poppler.
    const std::string& helper = PdfTrialHelper();
    if (helper.empty() || bytes.empty() || pageIndex < 0) return false;
    int input = PdfTrialInput(bytes);
    if (input < 0) return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        close(input);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string program = helper;
    std::string page = std::to_string(pageIndex);
    char* argv[] = {program.data(), page.data(), nullptr};
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return false;
    }
    bool ended = PdfTrialAwaitEnd(ends[0]);
    close(ends[0]);
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return ended && waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
