// The import and export checks of the outside corpus under the user's locale: every SVG (ORVANTA_SVG_CORPUS), DXF
// (ORVANTA_DXF_CORPUS) and PDF (ORVANTA_PDF_CORPUS, its first page) file is imported under German and French
// locales, set up the way the program sets its locale at start-up, and the page it gives, written as a page file, as
// DXF and as SVG, must be byte for byte what the same file gives under the "C" locale. Skipped when no folder is
// set.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/status.h"
#include "dxf/dxf_export.h"
#include "dxf/dxf_import.h"
#include "dxf/dxf_import_context.h"
#include "dxf/dxf_writer.h"
#include "exchange/pdf_import.h"
#include "exchange/svg_export.h"
#include "exchange/svg_import.h"
#include "fileformats/page_file.h"
#include "platform/locale.h"
#include "platform/pdf.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kPaperFromDrawing = 0xFFFF; // the drawing sets the page's paper, as an inserted page does

std::vector<fs::path> FilesUnder(const char* variable, const std::string& extension) {
    std::vector<fs::path> files;
    const char* folder = std::getenv(variable);
    if (!folder || !*folder || !fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (entry.is_regular_file() && ext == extension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What one file gives: the import's status, the page file, the DXF and the SVG export.
struct Outcome {
    OSStatusCode status = 0;
    std::string page, dxf, svg;
};

enum class Kind { Svg, Dxf, Pdf };

Outcome ImportAndExport(const fs::path& file, Kind kind, const fs::path& scratch) {
    Outcome out;
    GraphicRecord* g = GraphicCreatePage(1, kPaperFromDrawing);
    if (!g) return out;
    if (kind == Kind::Pdf) {
        // The page's objects, not one picture of the page, as the import dialog's answer without the picture box.
        PdfDoc* doc = PdfDocCreateWithFile(file.string());
        out.status = !doc ? kStatusPdfNotOpened : PDFImportPage(g, doc, 1, 0) != 0 ? kStatusOK : kStatusCancel;
        if (doc) PdfDocRelease(doc);
    } else if (kind == Kind::Dxf) {
        // The same options for every file: the File menu's entry would carry the last file's dialog choices on.
        uint32_t options = DXFImportOptions::ShowFillings | DXFImportOptions::ShowLineWeight;
        int fd = open(file.c_str(), O_RDONLY);
        out.status = fd < 0 ? kStatusCannotOpen : DXFImportDescriptor(fd, g, options, file.string(), 0);
        if (fd >= 0) close(fd);
    } else {
        SVGImportReport report;
        out.status = SVGImportURL(file.string(), g, &report);
    }
    if (out.status == kStatusOK) {
        fs::path page = scratch / "page.vrd", drawing = scratch / "page.dxf", svg = scratch / "page.svg";
        if (DocWriteFile(page.string(), g) == kStatusOK) {
            // The page from its HEADER on (the 256-byte file header carries the writing time), without the "secs"
            // lines that stamp the time pictures were placed.
            std::string bytes = ReadAll(page);
            size_t at = bytes.find("\nHEADER\n");
            std::istringstream lines(at == std::string::npos ? bytes : bytes.substr(at));
            // Pictures made from PDF images are one-page PDFs stamped with the time they were made.
            static const std::regex stamp(R"(/(CreationDate|ModDate) \(D:[0-9Z+'-]*\))");
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("secs ", 0) != 0) out.page += std::regex_replace(line, stamp, "/$1 ()") + "\n";
        }
        if (DXFExportPageFile(g, drawing.string(), kDXFOptionsPage) == kStatusOK) out.dxf = ReadAll(drawing);
        if (SVGExportPageToFile(svg.string(), g) == kStatusOK) out.svg = ReadAll(svg);
    }
    GraphicDispose(g);
    return out;
}

struct CLocaleAfterwards {
    ~CLocaleAfterwards() {
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "C");
    }
};

TEST(CorpusUnderLocales, ImportsAndExportsAreTheSameUnderGermanAndFrenchLocales) {
    std::vector<std::pair<fs::path, Kind>> files;
    for (const fs::path& f : FilesUnder("ORVANTA_SVG_CORPUS", ".svg"))
        files.push_back({f, Kind::Svg});
    for (const fs::path& f : FilesUnder("ORVANTA_DXF_CORPUS", ".dxf"))
        files.push_back({f, Kind::Dxf});
    for (const fs::path& f : FilesUnder("ORVANTA_PDF_CORPUS", ".pdf"))
        files.push_back({f, Kind::Pdf});
    if (files.empty())
        GTEST_SKIP() << "none of ORVANTA_SVG_CORPUS, ORVANTA_DXF_CORPUS, ORVANTA_PDF_CORPUS names a corpus";
    CLocaleAfterwards restore;
    TempFolder scratch;

    std::map<fs::path, Outcome> reference;
    int imported = 0;
    for (const auto& [file, kind] : files) {
        reference[file] = ImportAndExport(file, kind, scratch.FsPath());
        if (reference[file].status == kStatusOK) ++imported;
    }
    ASSERT_GT(imported, 0) << "some corpus files import";
    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        setenv("LC_ALL", locale, 1);
        ASSERT_TRUE(LocaleStartUp()) << "scripts/install-deps generates this locale";
        int differ = 0;
        for (const auto& [file, kind] : files) {
            SCOPED_TRACE(file.string());
            Outcome under = ImportAndExport(file, kind, scratch.FsPath());
            const Outcome& c = reference[file];
            bool same = under.status == c.status && under.page == c.page && under.dxf == c.dxf && under.svg == c.svg;
            EXPECT_EQ(under.status, c.status);
            EXPECT_TRUE(under.page == c.page) << "the imported page differs";
            EXPECT_TRUE(under.dxf == c.dxf) << "the DXF export differs";
            EXPECT_TRUE(under.svg == c.svg) << "the SVG export differs";
            if (!same) {
                ++differ;
                // Both sides kept in the build folder, to compare.
                fs::path kept = fs::path(TestBinaryDir()) / "locale-corpus";
                fs::create_directories(kept);
                std::string stem = file.stem().string();
                for (const auto& [side, o] : {std::pair{std::string("C"), c}, {std::string(locale), under}}) {
                    std::ofstream(kept / (stem + "." + side + ".vrd"), std::ios::binary) << o.page;
                    std::ofstream(kept / (stem + "." + side + ".dxf"), std::ios::binary) << o.dxf;
                    std::ofstream(kept / (stem + "." + side + ".svg"), std::ios::binary) << o.svg;
                }
            }
        }
        std::printf("%s: %d of %zu corpus files import or export differently than under C\n", locale, differ,
                    files.size());
        setenv("LC_ALL", "C", 1);
        std::setlocale(LC_ALL, "C");
    }
}

} // namespace
