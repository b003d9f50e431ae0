// Files the program makes: whatever the umask, a new file takes 0666 less the umask and the preferences file is
// the user's alone; the writers of PDF and PNG files cannot be led through a link planted at the temporary names
// they used to take, nor through one at the target itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/prefs.h"
#include "support/temp_folder.h"

namespace {

uint32_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? uint32_t(st.st_mode & 07777) : 0xFFFF;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets the umask for a scope.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : saved_(umask(mask)) {}
    ~UmaskScope() { umask(saved_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t saved_;
};

bool WritePNG(const std::string& path) {
    std::vector<uint8_t> rgba(4 * 4 * 4, 0xFF);
    GfxImage* image = GfxImageCreateWithRGBA(4, 4, rgba);
    bool ok = image && GfxImageWritePNGFile(image, path);
    GfxImageRelease(image);
    return ok;
}

bool WritePDF(const std::string& path) {
    GfxContext* ctx = GfxPDFContextCreateFile(path, GfxRect{0, 0, 100, 100}, GfxPDFInfo{});
    if (!ctx) return false;
    GfxPDFBeginPage(ctx);
    GfxPDFEndPage(ctx);
    bool ok = false;
    GfxPDFContextFinish(ctx, &ok);
    GfxContextRelease(ctx);
    return ok;
}

bool WriteAtomic(const std::string& path) {
    return FilesWriteAtomic(path, "text") == 0;
}

bool WriteThroughDescriptor(const std::string& path) {
    int32_t fd = FileIOCreateAtomic(path, 0666);
    return fd >= 0 && FileIOWrite(fd, "text", 4) == 4 && FileIOClose(fd) == 0;
}

bool WriteFresh(const std::string& path) {
    int32_t fd = FileIOCreateFresh(path, "", 0666);
    return fd >= 0 && FileIOWrite(fd, "text", 4) == 4 && FileIOClose(fd) == 0;
}

bool WriteOpened(const std::string& path) {
    int32_t fd = FileIOOpen(path, kFileWriteOnly | kFileCreate | kFileTruncate, 0666);
    return fd >= 0 && FileIOWrite(fd, "text", 4) == 4 && FileIOClose(fd) == 0;
}

struct Writer {
    const char* name;
    bool (*write)(const std::string& path);
};

const Writer kWriters[] = {
    {"atomic file", WriteAtomic},     {"atomic descriptor", WriteThroughDescriptor},
    {"fresh descriptor", WriteFresh}, {"opened descriptor", WriteOpened},
    {"PNG image", WritePNG},          {"PDF document", WritePDF},
};

} // namespace

TEST(FileSafety, NewFilesTakeAllReadAndWriteBitsLessTheUmask) {
    TempFolder temp;
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002), mode_t(0)}) {
        UmaskScope scope(mask);
        EXPECT_EQ(FilesNewFileMode(0666), uint32_t(0666 & ~mask));
        for (const Writer& w : kWriters) {
            std::string path = temp / ("new-" + std::to_string(mask) + "-" + w.name);
            ASSERT_TRUE(w.write(path)) << w.name;
            EXPECT_EQ(ModeOf(path), uint32_t(0666 & ~mask)) << w.name << " under umask 0" << std::oct << mask;
        }
    }
}

TEST(FileSafety, ThePreferencesFileIsTheUsersAloneWhateverItWasBefore) {
    TempFolder temp;
    UmaskScope scope(022);
    std::string path = temp / "prefs.conf";
    for (bool existed : {false, true}) {
        if (existed) {
            std::ofstream(path) << "[General]\n";
            chmod(path.c_str(), 0644);
        }
        PrefsSetFilePath(path);
        ASSERT_TRUE(PrefsSetString("UpdatePassword", "secret"));
        ASSERT_EQ(PrefsSynchronize(), 0);
        EXPECT_EQ(ModeOf(path), 0600u) << (existed ? "a file that was readable by others" : "a new file");
        PrefsDiscard();
        std::filesystem::remove(path);
    }
    PrefsSetFilePath("");
}

TEST(FileSafety, WritersAreNotLedThroughLinksPlantedBesideOrAtTheTarget) {
    TempFolder temp;
    std::string victim = temp / "victim.txt";
    for (const Writer& w : kWriters) {
        // Opening a file by its name for writing goes where the name leads, as it is meant to.
        if (w.write == WriteOpened) continue;
        std::ofstream(victim, std::ios::trunc) << "keep me";
        std::string target = temp / (std::string("out-") + w.name);
        std::filesystem::remove(target);
        // The names that temporary files of these writers were given, each a link to the victim.
        std::vector<std::string> planted = {target + ".tmp" + std::to_string(getpid()),
                                            temp / ("." + std::string("out-") + w.name + ".tmp")};
        for (int k = 0; k < 4; ++k)
            planted.push_back(temp / ("." + std::string("out-") + w.name + ".tmp" + std::to_string(k)));
        for (const std::string& link : planted)
            std::filesystem::create_symlink(victim, link);
        ASSERT_TRUE(w.write(target)) << w.name;
        EXPECT_EQ(ReadText(victim), "keep me") << w.name << " wrote through a planted link";
        EXPECT_EQ(FilesKindOf(target), FileKind::File) << w.name;
        for (const std::string& link : planted)
            EXPECT_EQ(FilesKindOf(link), FileKind::Link) << w.name << ": " << link;

        // A link at the target itself is replaced by the new file; what it points to stays as it was.
        std::filesystem::remove(target);
        std::filesystem::create_symlink(victim, target);
        ASSERT_TRUE(w.write(target)) << w.name;
        EXPECT_EQ(ReadText(victim), "keep me") << w.name << " wrote through a link at its target";
        EXPECT_EQ(FilesKindOf(target), FileKind::File) << w.name;
        for (const std::string& link : planted)
            std::filesystem::remove(link);
    }
}
