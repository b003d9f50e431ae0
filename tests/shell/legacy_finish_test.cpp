// A package converted from a legacy document is completed before it opens: the interruption points of different
// pages are linked to their partners, every page is written again with the links in its fields, the Quick Look
// preview shows the first page, and a failure in any of these steps leaves no package and the legacy files as they
// were.
#include "shell/legacy_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "exchange/legacy_documents.h"
#include "fileformats/page_file.h"
#include "fileformats/pdf_export.h"
#include "fileformats/project_package.h"
#include "library/library_folder.h"
#include "library/symbol_file.h"
#include "platform/child_process_testutil.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "render/fields.h"
#include "shell/project_lifecycle.h"
#include "shell/project_reset.h"
#include "support/file_bytes.h"
#include "support/graphic_handle.h"
#include "support/legacy_file_writer.h"
#include "support/overrides.h"
#include "support/symbol_builder.h"
#include "support/temp_folder.h"
#include "support/test_library.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Every file under the folder with its bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = ReadBytes(e.path().string());
    return files;
}

// The files with the save time left out of their headers: the header's second text line is the time of the save, and
// a save in the next second must still count as unchanged. The header's zero padding goes too, since a time of
// another length moves it.
std::map<std::string, std::string> WithoutSaveTimes(std::map<std::string, std::string> files) {
    for (auto& [name, bytes] : files) {
        if (bytes.size() < 256) continue;
        std::string header = bytes.substr(0, 256);
        size_t first = header.find('\n');
        size_t second = first == std::string::npos ? first : header.find('\n', first + 1);
        if (second == std::string::npos) continue;
        header.erase(first + 1, second - first - 1);
        header.erase(std::remove(header.begin(), header.end(), '\0'), header.end());
        bytes = header + bytes.substr(256);
    }
    return files;
}

// What a written page says about its interruption point: the symbol's partner and the text of its position field.
struct PointOnPage {
    uint32_t partner = 0;
    std::string position;
    bool found = false;
};
PointOnPage PointOf(const std::string& pageFile, uint32_t symbol) {
    PointOnPage p;
    GraphicHandle g(GraphicCreatePage(1, 0));
    if (DocReadFile(pageFile, g.get()) != kStatusOK) return p;
    for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i) {
        ObjectEntry* e = ObjIndexEntry(g.get(), i);
        uint8_t* item = e ? ObjFindMainItem(g.get(), e->offset) : nullptr;
        if (!item) continue;
        SymbItem symb{};
        if (ObjStatusKind(e->status) == kKindSymb && ItemLoad(item, symb) && uint32_t(symb.symbol) == symbol) {
            p.partner = symb.reference;
            p.found = true;
        }
        if (ObjStatusKind(e->status) == 0xC4 && ItemU32(item, 24) == symbol) {
            ShortString text = SymFieldStoredText(item);
            p.position = std::string(ShortStringView(text));
        }
    }
    return p;
}

class LegacyFinish : public ::testing::Test {
protected:
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        // The sample's coil is the first symbol of the library's first group.
        AddSymbol(0xC0D, "Spule");
        forward_ = AddSymbol(0x102, "Weiter");
        backward_ = AddSymbol(0x101, "Von");
        prf.PrfAppOption |= kPrfAppQuickLook;
        WriteBytes(document_, LegacyDocumentBytes(LegacyLinkedDocument(forward_, backward_)));
        for (int n : {1, 3}) {
            std::string page = temp_ / ("Motor:  " + std::to_string(n));
            WriteBytes(page, LegacyPageBytes(LegacyLinkedPage(n, forward_, backward_)));
        }
        legacy_ = Files(temp_.Path());
    }
    void TearDown() override {
        LegacySetFinishFault(nullptr);
        ProjectDispose();
    }
    uint32_t AddSymbol(uint32_t kind, const std::string& name) {
        uint32_t id = LibraryNewSymbolId(libraryState);
        SymbolRecord record{};
        BuildTestSymbol(record, id, kind, name, "");
        EXPECT_EQ(SymbolSaveRecord(LibrarySymbolPath(libraryState, id), record), kStatusOK);
        SymbolRecordRelease(record);
        LibraryAddSymbolId(libraryState, id);
        EXPECT_EQ(LibraryWriteSymbols(libraryState), kStatusOK);
        // The legacy documents name a symbol by its sector's and group's places and its number.
        uint32_t old = id & 0xFF;
        EXPECT_EQ((old - 1) & 0xE0, 0u) << "a number the legacy library word can name";
        return old;
    }
    // The legacy conversion proper: the package as it stands before it is completed.
    std::string Convert() {
        std::string package;
        EXPECT_EQ(LegacyImportToPackage(document_, package), kStatusOK);
        return package;
    }
    TestLibrary library_;
    Override<uint32_t> option_{prf.PrfAppOption};
    TempFolder temp_;
    std::string document_ = temp_ / "Motor";
    std::string packageFolder_ = temp_ / "Motor.vrf";
    uint32_t forward_ = 0, backward_ = 0;
    std::map<std::string, std::string> legacy_;
};

// The words pdftotext finds on one page (from 1) of a PDF file, one space between them.
std::string PageWords(const std::string& pdf, int page) {
    std::string out = pdf + ".txt", n = std::to_string(page);
    ChildResult r = RunChild({"/usr/bin/pdftotext", "-f", n, "-l", n, pdf, out}, {}, std::chrono::seconds(60));
    if (!r.started || !r.exited || r.exitStatus != 0) return "<pdftotext failed>";
    std::istringstream in(ReadBytes(out));
    std::string words, word;
    while (in >> word)
        words += (words.empty() ? "" : " ") + word;
    fs::remove(out);
    return words;
}

} // namespace

TEST_F(LegacyFinish, InterruptionPointsOnDifferentPagesShowEachOthersPositionAndTheProjectReopensUnchanged) {
    std::string package = Convert();
    ASSERT_FALSE(package.empty());
    // As the pages come from the legacy files, neither point knows its partner.
    PointOnPage before = PointOf(packageFolder_ + "/0001.vrd", 3);
    ASSERT_TRUE(before.found);
    EXPECT_EQ(before.partner, 0u);
    EXPECT_EQ(before.position, "");

    ASSERT_EQ(LegacyFinishPackage(package), kStatusOK);
    ASSERT_EQ(SymRefGetKind(3) & 0xFFF, 0x102u);
    ASSERT_EQ(SymRefGetKind(4) & 0xFFF, 0x101u);
    EXPECT_EQ(SymRefGetMain(3), 4u);
    EXPECT_EQ(SymRefGetMain(4), 3u);
    EXPECT_FALSE(pro.flags & kProModified) << "the rewrite saved the project";

    // Each page file names the partner and shows its page and column.
    PointOnPage one = PointOf(packageFolder_ + "/0001.vrd", 3);
    PointOnPage three = PointOf(packageFolder_ + "/0003.vrd", 4);
    EXPECT_EQ(one.partner, 4u);
    EXPECT_EQ(three.partner, 3u);
    EXPECT_EQ(one.position, "3.2");
    EXPECT_EQ(three.position, "1.5");

    // Reopened, the links are there; saved again, not a byte of the package changes but the save times.
    std::map<std::string, std::string> finished = WithoutSaveTimes(Files(packageFolder_));
    ProjectDispose();
    ProjectPrepare(packageFolder_);
    ASSERT_EQ(ProOpenMain(pro.url), kStatusOK);
    EXPECT_EQ(SymRefGetMain(3), 4u);
    EXPECT_EQ(SymRefGetMain(4), 3u);
    pro.flags |= kProModified;
    ASSERT_EQ(ProSavePackage(pro.url, 0), kStatusOK);
    EXPECT_EQ(WithoutSaveTimes(Files(packageFolder_)), finished);
    for (const auto& [name, bytes] : legacy_)
        EXPECT_EQ(ReadBytes(temp_ / name), bytes) << name;
}

TEST_F(LegacyFinish, ThePreviewShowsTheFirstPage) {
    std::string package = Convert();
    EXPECT_FALSE(fs::exists(packageFolder_ + "/QuickLook/Preview.pdf"));
    ASSERT_EQ(LegacyFinishPackage(package), kStatusOK);
    std::string pdf = ReadBytes(packageFolder_ + "/QuickLook/Preview.pdf");
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    PdfDoc* doc = PdfDocCreateWithData(reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PdfDocGetPageCount(doc), 2u) << "one preview page per page";
    PdfPage* page = PdfDocGetPage(doc, 1);
    ASSERT_NE(page, nullptr);
    PdfRect media = PdfPageGetBoxRect(page, PdfBox::Media);
    // Drawn at twice its size, so that the position fields can be read on the picture.
    int w = int(media.width * 2), h = int(media.height * 2);
    GfxContext* ctx = GfxBitmapContextCreate(w, h);
    ASSERT_NE(ctx, nullptr);
    GfxSetGrayFillColor(ctx, 1, 1);
    GfxFillRect(ctx, GfxRect{0, 0, double(w), double(h)});
    GfxScaleCTM(ctx, 2, 2);
    PdfPageDraw(ctx, page);
    GfxContextFlush(ctx);
    int ink = 0, red = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
            if (p.r < 128 || p.g < 128 || p.b < 128) ++ink;
            if (p.r > 200 && p.g < 80 && p.b < 80) ++red;
        }
    if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
        GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/legacy-preview-page1.png");
        GfxImageRelease(image);
    }
    GfxContextRelease(ctx);
    PdfDocRelease(doc);
    EXPECT_GT(ink, 200) << "the page is drawn";
    EXPECT_GT(red, 5) << "the red line of the first page";
}

TEST_F(LegacyFinish, ThePreviewShowsTheLabelFieldsAsThePagesPDFExportDoes) {
    // The project open before the conversion hides every label field; the converted pages keep the document's own
    // choice, which shows them.
    pro.hide = 0;
    std::string package = Convert();
    ASSERT_EQ(LegacyFinishPackage(package), kStatusOK);
    std::string preview = PageWords(packageFolder_ + "/QuickLook/Preview.pdf", 1);
    for (const char* label : {"K1", "3.2", "1A"})
        EXPECT_NE((" " + preview + " ").find(std::string(" ") + label + " "), std::string::npos)
            << label << " in " << preview;
    std::string exported = temp_ / "page1.pdf";
    ASSERT_EQ(PDFExportPages(exported, 1, 1, 0.0f), kStatusOK);
    EXPECT_EQ(preview, PageWords(exported, 1));
}

TEST_F(LegacyFinish, AFailingStepLeavesNoPackageAndTheLegacyFilesUntouched) {
    struct Case {
        const char* step;
        LegacyFinishFault fault;
        OSStatusCode status;
    } cases[] = {
        {"relink", [](const char* s, const std::string&) { return std::string(s) == "relink" ? 38 : 0; }, 38},
        {"rewrite", [](const char* s, const std::string&) { return std::string(s) == "rewrite" ? 39 : 0; }, 39},
        // A file where the preview's folder belongs: the preview itself cannot be written.
        {"preview",
         [](const char* s, const std::string& package) {
             if (std::string(s) == "preview") {
                 fs::remove_all(package + "/QuickLook");
                 std::ofstream(package + "/QuickLook") << "in the way";
             }
             return 0;
         },
         38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        std::string package = Convert();
        ASSERT_FALSE(package.empty());
        LegacySetFinishFault(c.fault);
        EXPECT_EQ(LegacyFinishPackage(package), c.status);
        LegacySetFinishFault(nullptr);
        EXPECT_FALSE(fs::exists(packageFolder_));
        EXPECT_EQ(Files(temp_.Path()), legacy_);
        EXPECT_TRUE(pro.url.empty()) << "no project stays open";
        EXPECT_EQ(SymRefCount(), 0u);
    }
}
