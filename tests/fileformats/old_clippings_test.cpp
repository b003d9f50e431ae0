// Old clipping files: converted in place into today's clipping file with the old one kept under its backup name,
// blocks after a drawing stream still found, and every failure leaving the old file whole under its own name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "fileformats/old_clippings.h"
#include "fileformats/old_pages.h"
#include "support/old_file_writer.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

// Truncation matters because the damage test writes one case after another to the same path, and a
// shorter one must not keep the tail of a longer one. The stream closes on return, so the bytes
// are on file before a conversion starts.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// Binary mode keeps the bytes as they are for whole-file comparison. A path that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Puts several items end to end, since a block's content is one run of bytes; the symbol block
// below needs two items in it.
std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Top, left, bottom, right: the expected frame "20 10 200 100" is x 20, y 10, width 220 - 20 and
// height 110 - 10.
constexpr int16_t kBounds[4] = {10, 20, 110, 220};

// Builds six blocks, or seven with the picture. The stream follows the symbol directly and carries
// the same word, 0x1802, as the symbol's item; further blocks come after it to show that reading
// goes on past a stream.
std::string SampleClip(bool withPicture = false) {
    const int16_t sb[4] = {0, 0, 10, 10};
    std::vector<OldClipBlock> blocks = {
        {"line", OldItem(162, BigBytes{}.Fixed(20).Fixed(10).Fixed(220).Fixed(10))},
        {"symb", Join({OldPointItem(98, 40, 40), OldRectItem(177, 40, 40, 10, 10, BigBytes{}.U16(0x1802).U16(3).U16(0).U16(1))})},
        {"xStm", OldStream(0x777, 0x1802, {OldRectItem(148, 0, 0, 10, 10)}, sb)},
        {"sFld", OldRectItem(193, 60, 40, 30, 10, BigBytes{}.U16(0).U16(0).PStr("-K7"))},
        {"text", OldRectItem(174, 100, 60, 80, 20, BigBytes{}.U16(0).U16(0).PStr("Pump"))},
        {"zzzz", OldPointItem(161, 1, 1)}, // a tag without a name: left out
    };
    if (withPicture) blocks.push_back({"xPic", {1, 2, 3, 4}});
    return OldClipFile(blocks, kBounds, "%PDF-1.3 preview");
}

// Directory iteration has no fixed order, so the names are sorted before they are compared; "*"
// sorts ahead of letters, which puts the backup first.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

OSStatusCode FailAfterMove(const std::string&) {
    return kStatusSilent;
}

// Each test gets a new fixture and so its own folder. The folder must stay declared before the two
// paths, which are built from it.
class OldClippings : public ::testing::Test {
protected:
    TempFolder temp;
    std::string path = temp / "parts.vrc";
    std::string backup = temp / "*parts.vrc";
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT, so the fault hook does not reach the next
        // test.
        OldConvertSetFault(nullptr);
        TestProjectClose();
    }
};

} // namespace

TEST_F(OldClippings, ConvertedInPlaceWithTheOldFileKept) {
    std::string old = SampleClip();
    WriteFile(path, old);
    ASSERT_EQ(ClipConvertFile(path), kStatusOK);
    EXPECT_EQ(ReadFile(backup), old);
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string>{"*parts.vrc", "parts.vrc"}));
    std::string text = ReadFile(path);
    ASSERT_GE(text.size(), 256u);
    EXPECT_EQ(text.substr(4, 8), "xClpv100");
    // Each search starts where the last line was found, not after it, because neighbouring lines
    // share a newline. That also makes the second "sym 3" count only after "Obj sKen". A missing
    // line leaves the position alone, so the later ones are still checked.
    size_t at = 0;
    // In order: the preview, the frame from the bounds, the objects with the stream after its symbol, and the end.
    for (const char* line : {"%PDF-1.3 preview", "\nHEADER\nframe 20 10 200 100\nEND\n", "\nOBJECTS 6\n",
                             "\nObj Line\n", "\nObj Symb\n", "\nsym 3\n", "\nExt 1\nsymbol ", "\nObj sKen\n",
                             "\nsym 3\n", "\ntext 3\n-K7\n", "\nObj Text\n", "\ntext 4\nPump\n", "\nEND\nEOF\n"}) {
        size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(text.find("Obj Point"), std::string::npos);

    // A second time the file is already of today's version: it is refused as such and nothing moves.
    EXPECT_EQ(ClipConvertFile(path), kStatusBadVersion);
    // Had the second call moved the file aside again, the backup would now hold the converted
    // bytes.
    EXPECT_EQ(ReadFile(backup), old);
}

TEST_F(OldClippings, OutdatedPictureWritesNoEntry) {
    WriteFile(path, SampleClip(true));
    ASSERT_EQ(ClipConvertFile(path), kStatusOK);
    std::string text = ReadFile(path);
    // The search starts at the text object because the symbol earlier in the file rightly has an
    // "Ext" entry of its own.
    EXPECT_EQ(text.find("\nExt", text.find("\nObj Text\n")), std::string::npos);
}

TEST_F(OldClippings, FailureAfterTheMoveLeavesTheOldFileUnderItsName) {
    std::string old = SampleClip();
    WriteFile(path, old);
    OldConvertSetFault(FailAfterMove);
    // The hook returns its status whatever path it is given; the test asks only for a negative
    // result, not for that exact code.
    EXPECT_LT(ClipConvertFile(path), 0);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"parts.vrc"});
}

TEST_F(OldClippings, FailedMoveAsideChangesNothing) {
    std::string old = SampleClip();
    WriteFile(path, old);
    // A folder that is not empty under the backup name: the move aside cannot take its place.
    std::filesystem::create_directory(backup);
    WriteFile(backup + "/keep", "mine");
    EXPECT_NE(ClipConvertFile(path), kStatusOK);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(ReadFile(backup + "/keep"), "mine");
    // Both names are expected here, but the starred one is the folder made above, not a backup.
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string>{"*parts.vrc", "parts.vrc"}));
}

TEST_F(OldClippings, DamagedFilesAreRefusedUntouched) {
    std::string good = SampleClip();
    // The chunk's four-byte length stands before its tag, so this is the chunk's start and the
    // offsets below count from it.
    size_t scrap = good.find("scrp") - 4;
    // Overwrites bytes in a fresh copy without changing the length, so every case differs from the
    // good file in one place only.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::string b = good;
        for (size_t k = 0; k < bytes.size(); ++k)
            b[at + k] = char(bytes[k]);
        return b;
    };
    // Each case breaks one field: 99 blocks where six exist, a first block of 0x7F0000 bytes, or
    // one of 4 bytes, less than its 8-byte size and tag. The cut at 40 falls inside the first
    // block, which starts at 24. Writing "v100" at 8 gives the file today's version, the same
    // refusal as a second conversion.
    struct Case {
        const char* what;
        std::string bytes;
        OSStatusCode status;
    } cases[] = {
        {"block count beyond the scrap", with(scrap + 12, {0, 0, 0, 99}), kStatusFileDamaged},
        {"block size beyond the scrap", with(scrap + 24, {0, 0x7F, 0, 0}), kStatusFileDamaged},
        {"block size below its head", with(scrap + 24, {0, 0, 0, 4}), kStatusFileDamaged},
        {"chunk beyond the file", with(scrap, {0x7F, 0, 0, 0}), kStatusFileDamaged},
        {"cut short", good.substr(0, scrap + 40), kStatusFileDamaged},
        {"not an old file", with(8, {'v', '1', '0', '0'}), kStatusBadVersion},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.bytes);
        EXPECT_EQ(ClipConvertFile(path), c.status) << c.what;
        EXPECT_EQ(ReadFile(path), c.bytes) << c.what;
        EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"parts.vrc"}) << c.what;
    }
    // Damaged items inside a block leave out that object only.
    std::string item = with(scrap + 24 + 8 + 2, {0, 2});
    WriteFile(path, item);
    EXPECT_EQ(ClipConvertFile(path), kStatusOK);
    std::string text = ReadFile(path);
    EXPECT_EQ(text.find("Obj Line"), std::string::npos);
    EXPECT_NE(text.find("Obj Text"), std::string::npos);
}
