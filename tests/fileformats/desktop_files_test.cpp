// The desktop's view of the program's files: the thumbnailer run as a file manager runs it, on page files and
// packages with and without a stored preview, and the file types, desktop entries and thumbnailer entry after a
// staged `cmake --install`, asked through xdg-mime against the staged MIME database.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/file_header.h"
#include "fileformats/page_file.h"
#include "fileformats/preview_thumbnail.h"
#include "fileformats/project_package.h"
#include "page_dump_testutil.h"
#include "platform/child_process_testutil.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "project_dump_testutil.h"
#include "shell/preferences.h"
#include "support/file_bytes.h"
#include "support/hostile_pdfs.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

const std::string kThumbnailer = std::string(TestBinaryDir()) + "/tools/orvanta-thumbnailer";
const std::string kCorpus = std::string(TestSourceDir()) + "/tests/corpus";

struct RunResult {
    int status = -1; // exit status; -1 when it did not end by itself or could not start
    std::string err;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

RunResult RunProgram(const TempFolder& temp, const std::vector<std::string>& argv, const ChildOptions& base = {}) {
    ChildOptions options = base;
    options.stdoutPath = temp / "run.out";
    options.stderrPath = temp / "run.err";
    ChildProcess child(argv, options);
    ChildResult r = child.Wait(std::chrono::seconds(120));
    RunResult run;
    if (r.started && r.exited) run.status = r.exitStatus;
    run.err = ReadText(options.stderrPath);
    return run;
}

// The program's path on PATH; empty when it is not installed.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A native file header of that type and version, followed by some text.
std::string Header(uint32_t type, const std::string& rest = "PREVIEW none\n") {
    uint8_t header[kFileHeaderSize];
    FileBuildHeader(header, type, kFileVersionText);
    return std::string(reinterpret_cast<const char*>(header), kFileHeaderSize) + rest;
}

// The number of pixels of an image that are clearly darker than white, and its size.
struct Ink {
    int width = 0, height = 0;
    int dark = 0;
};
Ink InkOf(const std::string& png) {
    Ink ink;
    GfxImage* image = GfxImageCreateWithFile(png);
    if (image == nullptr) return ink;
    ink.width = GfxImageGetWidth(image);
    ink.height = GfxImageGetHeight(image);
    std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i + 3] > 200 && std::min({rgba[i], rgba[i + 1], rgba[i + 2]}) < 160) ++ink.dark;
    GfxImageRelease(image);
    return ink;
}

// The page size of a PDF's first page; 0 x 0 when it cannot be read.
PdfRect FirstPageOf(const DataBuffer* pdf) {
    PdfRect media{};
    if (PdfDoc* doc = pdf ? PdfDocCreateWithData(DataBytes(pdf), DataLength(pdf)) : nullptr) {
        if (PdfPage* page = PdfDocGetPage(doc, 1)) media = PdfPageGetBoxRect(page, PdfBox::Media);
        PdfDocRelease(doc);
    }
    return media;
}

// A project with the sample drawings on its pages, saved as a package (each page file with its drawn preview), and
// a lone page file of the first page.
class DesktopFiles : public ::testing::Test {
protected:
    TempFolder temp;
    std::string package = temp / "Project.vrf";
    std::string page = temp / "Page.vrd";

    void SetUp() override {
        EditionSet(Edition::Zarvo);
        std::filesystem::create_directories(package);
        TestProjectOpen();
        FillSampleProject();
        for (uint32_t i = 1; i <= PgeCount(); ++i) {
            PgeSetFileNumber(i, 0);
            PgeSetView(i, MakeSamplePage());
        }
        ASSERT_EQ(ProSavePackage(package, 0), 0);
        GraphicRecord* g = MakeSamplePage();
        ASSERT_EQ(DocWriteFile(page, g), 0);
        GraphicDispose(g);
    }
    void TearDown() override { TestProjectClose(); }

    RunResult Thumbnail(const std::vector<std::string>& args) {
        std::vector<std::string> argv{kThumbnailer};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(temp, argv);
    }
};

TEST_F(DesktopFiles, TheThumbnailOfAPageFileIsItsStoredPreview) {
    DataBuffer* preview = ThumbnailReadPreview(page);
    ASSERT_NE(preview, nullptr);
    PdfRect media = FirstPageOf(preview);
    ReleaseRef(preview);
    ASSERT_GT(media.width, 2);

    const std::string png = std::string(TestBinaryDir()) + "/desktop-thumbnail-page.png";
    std::filesystem::remove(png);
    RunResult run = Thumbnail({"-s", "256", page, png});
    ASSERT_EQ(run.status, 0) << run.err;
    Ink ink = InkOf(png);
    EXPECT_EQ(std::max(ink.width, ink.height), 256);
    EXPECT_NEAR(double(ink.width) / ink.height, media.width / media.height, 0.02) << "the page's proportions";
    EXPECT_GT(ink.dark, 50) << "the drawing of the preview shows";
    EXPECT_LT(ink.dark, ink.width * ink.height / 2) << "on white paper";

    // Without a size the file manager's usual 256; a size outside the range is clamped.
    RunResult plain = Thumbnail({page, temp / "plain.png"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(std::max(InkOf(temp / "plain.png").width, InkOf(temp / "plain.png").height), 256);
    ASSERT_EQ(Thumbnail({"-s", "3", page, temp / "small.png"}).status, 0);
    Ink small = InkOf(temp / "small.png");
    EXPECT_EQ(std::max(small.width, small.height), kThumbnailSizeMin);
}

// A page holding a PDF picture of forms painting forms (a million of them in three kilobytes) is saved at once, its
// preview drawn without that picture, and the thumbnail drawn from that preview shows the rest of the page.
TEST_F(DesktopFiles, APdfPictureAskingTooMuchWorkIsLeftOutOfTheSavedPreview) {
    auto redOf = [](const std::string& png) {
        int red = 0;
        GfxImage* image = GfxImageCreateWithFile(png);
        if (image == nullptr) return -1;
        std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (rgba[i] > 200 && rgba[i + 1] < 80 && rgba[i + 2] < 80) ++red;
        GfxImageRelease(image);
        return red;
    };
    // The sample page with a PDF picture saved as a page file.
    auto saveWith = [](const std::string& pdf, const std::string& path) {
        GraphicRecord* g = MakeSamplePage();
        DataBuffer* data = DataCreate();
        DataAppendBytes(data, pdf.data(), int32_t(pdf.size()));
        ObjNewPdfPicture(g, 100, 100, 200, 200, data);
        ReleaseRef(data);
        int status = DocWriteFile(path, g);
        GraphicDispose(g);
        return status;
    };
    const std::string nested = ReadText(std::string(TestFixturesDir()) + "/preview_nested_forms.pdf");
    const std::string withPicture = temp / "Picture.vrd";
    ASSERT_EQ(saveWith(nested, withPicture), 0);
    // The same file with its forms cut to one level: the picture the ceilings let through, a red square.
    std::string plainPicture = nested;
    plainPicture.replace(plainPicture.find("/Contents 4 0 R"), 15, "/Contents 7 0 R");
    plainPicture.replace(plainPicture.find("/F 5 0 R"), 8, "/F 7 0 R");
    ASSERT_EQ(saveWith(plainPicture, temp / "Red.vrd"), 0);

    DataBuffer* preview = ThumbnailReadPreview(withPicture);
    ASSERT_NE(preview, nullptr);
    PdfDoc* doc = PdfDocCreateWithData(DataBytes(preview), DataLength(preview));
    ReleaseRef(preview);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(PdfPageWithinDrawLimits(PdfDocGetPage(doc, 1))) << "the stored preview holds none of the forms";
    PdfDocRelease(doc);
    const std::string png = std::string(TestBinaryDir()) + "/desktop-thumbnail-nested-picture.png";
    RunResult run = Thumbnail({"-s", "256", withPicture, png});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Thumbnail({"-s", "256", page, temp / "plain.png"}).status, 0);
    EXPECT_GT(InkOf(png).dark, 50) << "the rest of the page shows";
    EXPECT_EQ(redOf(png), redOf(temp / "plain.png")) << "the picture's red square is left out";
    ASSERT_EQ(Thumbnail({"-s", "256", temp / "Red.vrd", temp / "red.png"}).status, 0);
    EXPECT_GT(redOf(temp / "red.png"), redOf(temp / "plain.png") + 100) << "where a drawn picture shows";
}

// PDF pictures whose drawing would take the program down or hold it neither stop a save nor end it: the page file
// and its preview are written, the package is saved with its Quick Look preview, each without those pictures. The
// thumbnailer, given such a file as the stored preview, ends by itself and reports that it has no usable preview.
TEST_F(DesktopFiles, HostilePdfPicturesNeitherStopTheSaveNorTheThumbnailer) {
    // The pictures go onto the first page of the project, which is saved from its drawing.
    GraphicRecord* g = MakeSamplePage();
    PgeSetView(PgeMapGet(1), g);
    const std::vector<HostilePdf> hostile = HostilePdfs();
    float x = 100;
    for (const HostilePdf& h : hostile) {
        std::string bytes = h.bytes + "% saved\n";
        DataBuffer* data = DataCreate();
        DataAppendBytes(data, bytes.data(), int32_t(bytes.size()));
        ObjNewPdfPicture(g, x, 100, 40, 40, data);
        ReleaseRef(data);
        x += 50;
    }
    const std::string withPictures = temp / "Hostile.vrd";
    ASSERT_EQ(DocWriteFile(withPictures, g), 0);
    DataBuffer* preview = ThumbnailReadPreview(withPictures);
    ASSERT_NE(preview, nullptr) << "the preview is written";
    EXPECT_GT(FirstPageOf(preview).width, 2);
    ReleaseRef(preview);
    // The package with that page, and its Quick Look preview drawn from its pages.
    ASSERT_EQ(ProSavePackage(package, 0), 0);
    uint32_t option = prf.PrfAppOption;
    prf.PrfAppOption = option | 0x400u;
    pro.flags |= kProPreviewDue;
    EXPECT_EQ(ProWriteQuickLookPreview(package), 0);
    prf.PrfAppOption = option;
    EXPECT_GT(std::filesystem::file_size(package + "/QuickLook/Preview.pdf"), 0u);

    // Each file as the package's stored preview, in the thumbnailer and in this process.
    for (const HostilePdf& h : hostile) {
        SCOPED_TRACE(h.kind);
        const std::string bytes = h.bytes + "% stored preview\n";
        WriteFile(package + "/QuickLook/Preview.pdf", bytes);
        RunResult run = Thumbnail({"-s", "64", package, temp / "hostile.png"});
        EXPECT_EQ(run.status, 1) << run.err;
        GfxImage* image = ThumbnailFromPreview(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 64);
        EXPECT_EQ(image != nullptr, run.status == 0);
        GfxImageRelease(image);
    }
}

// A package shows the stored preview of its first page, and its Quick Look preview when it has one.
TEST_F(DesktopFiles, AThumbnailOfAPackageComesFromItsPreviews) {
    RunResult fromPage = Thumbnail({"-s", "128", package, temp / "package.png"});
    ASSERT_EQ(fromPage.status, 0) << fromPage.err;
    Ink first = InkOf(temp / "package.png");
    DataBuffer* pagePreview = DocReadPagePreview(package, PgeGetFileNumber(PgeMapGet(1)));
    PdfRect media = FirstPageOf(pagePreview);
    ReleaseRef(pagePreview);
    ASSERT_GT(media.height, 2);
    EXPECT_NEAR(double(first.width) / first.height, media.width / media.height, 0.03);

    // The package's Quick Look preview: each page fitted into a box of its own proportions.
    uint32_t option = prf.PrfAppOption;
    prf.PrfAppOption = option | 0x400u;
    pro.flags |= kProPreviewDue;
    ASSERT_EQ(ProWriteQuickLookPreview(package), 0);
    prf.PrfAppOption = option;
    ASSERT_TRUE(std::filesystem::exists(package + "/QuickLook/Preview.pdf"));
    DataBuffer* quickLook = ThumbnailReadPreview(package);
    PdfRect quick = FirstPageOf(quickLook);
    ReleaseRef(quickLook);
    ASSERT_GT(quick.height, 2);
    // With the page files gone, only the Quick Look preview can give the thumbnail.
    for (const auto& entry : std::filesystem::directory_iterator(package))
        if (entry.path().extension() == ".vrd") std::filesystem::remove(entry.path());
    const std::string png = std::string(TestBinaryDir()) + "/desktop-thumbnail-package.png";
    std::filesystem::remove(png);
    ASSERT_EQ(Thumbnail({"-s", "128", package + "/", png}).status, 0);
    Ink q = InkOf(png);
    EXPECT_EQ(std::max(q.width, q.height), 128);
    EXPECT_NEAR(double(q.width) / q.height, quick.width / quick.height, 0.03);
}

// No stored preview, no thumbnail: the thumbnailer draws nothing of its own, writes no file and ends with 1; a
// command line it does not understand ends with 2.
TEST_F(DesktopFiles, WithoutAStoredPreviewThereIsNoThumbnail) {
    const std::string damaged = temp / "damaged.vrd";
    std::string bytes = ReadText(page);
    WriteFile(damaged, bytes.substr(0, bytes.find("%PDF") + 40)); // the preview's data cut short
    const std::string counted = temp / "counted.vrd";
    std::string huge = bytes;
    huge.replace(huge.find("\ndata ") + 6, huge.find('\n', huge.find("\ndata ") + 1) - huge.find("\ndata ") - 6,
                 "99999999999");
    WriteFile(counted, huge);
    WriteFile(temp / "symbol.vrd", Header(kFileTypeSymbol, ReadText(page).substr(kFileHeaderSize)));
    WriteFile(temp / "notpdf.vrd", Header(kFileTypePage, "PREVIEW pdf\ndata 12\nhello world!\nEND\n"));
    std::filesystem::create_directories(temp / "Empty.vrf");
    std::filesystem::create_directories(temp / "Plain folder");
    std::filesystem::copy(page, temp / "Plain folder/0001.vrd");
    std::filesystem::create_directories(temp / "Bomb.vrf/QuickLook");
    std::filesystem::copy_file(std::string(TestFixturesDir()) + "/preview_flate_bomb.pdf",
                               temp / "Bomb.vrf/QuickLook/Preview.pdf");
    std::filesystem::create_directories(temp / "Nested.vrf/QuickLook");
    std::filesystem::copy_file(std::string(TestFixturesDir()) + "/preview_nested_forms.pdf",
                               temp / "Nested.vrf/QuickLook/Preview.pdf");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"an empty 1 x 1 preview", {kCorpus + "/sample_page.vrd", temp / "out.png"}, 1},
        {"a package whose pages carry the empty preview", {kCorpus + "/sample_project.vrf", temp / "out.png"}, 1},
        {"a truncated page file", {kCorpus + "/damaged_truncated.vrd", temp / "out.png"}, 1},
        {"preview data cut short", {damaged, temp / "out.png"}, 1},
        {"a data count beyond the file", {counted, temp / "out.png"}, 1},
        {"a symbol file's header", {temp / "symbol.vrd", temp / "out.png"}, 1},
        {"preview bytes that are no PDF", {temp / "notpdf.vrd", temp / "out.png"}, 1},
        {"a package without pages", {temp / "Empty.vrf", temp / "out.png"}, 1},
        {"a folder that is no package", {temp / "Plain folder", temp / "out.png"}, 1},
        {"a preview that decodes without end", {temp / "Bomb.vrf", temp / "out.png"}, 1},
        // Three kilobytes of forms painting forms a hundred times each: a million forms the renderer would run for
        // a minute.
        {"a preview of forms painting forms", {temp / "Nested.vrf", temp / "out.png"}, 1},
        {"no such file", {temp / "missing.vrd", temp / "out.png"}, 1},
        {"the index file", {package + "/main.vrm", temp / "out.png"}, 1},
        {"size 0", {"-s", "0", page, temp / "out.png"}, 2},
        {"a size that is no number", {"-s", "12px", page, temp / "out.png"}, 2},
        {"a size without a value", {"-s"}, 2},
        {"no output", {page}, 2},
        {"an empty input", {"", temp / "out.png"}, 2},
        {"one argument too many", {page, temp / "out.png", "more"}, 2},
    };
    for (const Case& c : cases) {
        RunResult run = Thumbnail(c.args);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(temp / "out.png")) << c.what;
        std::filesystem::remove(temp / "out.png");
    }
    // An output that cannot be written.
    EXPECT_EQ(Thumbnail({page, temp / "no folder/out.png"}).status, 2);
}

// The file types as the desktop sees them once the desktop files are installed: xdg-mime asked through GIO (the
// desktop-neutral fallback of xdg-mime asks file(1), which knows nothing of the shared MIME database), with the
// staged share folder before the system's.
TEST_F(DesktopFiles, AStagedInstallTeachesTheDesktopTheFileTypes) {
    const std::string cmake = FindOnPath("cmake"), update = FindOnPath("update-mime-database"),
                      xdgMime = FindOnPath("xdg-mime"), gio = FindOnPath("gio"),
                      validate = FindOnPath("desktop-file-validate");
    if (cmake.empty() || update.empty() || xdgMime.empty() || gio.empty() || validate.empty())
        GTEST_SKIP() << "needs cmake, update-mime-database (shared-mime-info), xdg-mime (xdg-utils), gio "
                        "(libglib2.0-bin) and desktop-file-validate (desktop-file-utils)";
    const std::string stage = temp / "stage";
    ChildOptions install;
    install.env["DESTDIR"] = stage;
    RunResult installed =
        RunProgram(temp, {cmake, "--install", TestBinaryDir(), "--component", "desktop", "--prefix", "/usr"}, install);
    ASSERT_EQ(installed.status, 0) << installed.err;
    const std::string share = stage + "/usr/share";
    for (const char* file :
         {"/applications/orvanta-zarvo.desktop", "/applications/orvanta-dornel.desktop",
          "/applications/orvanta-fennik.desktop", "/mime/packages/orvanta.xml", "/thumbnailers/orvanta.thumbnailer"})
        EXPECT_TRUE(std::filesystem::is_regular_file(share + file)) << file;
    EXPECT_EQ(::access((stage + "/usr/bin/orvanta-thumbnailer").c_str(), X_OK), 0);

    ChildOptions env;
    env.env["XDG_DATA_DIRS"] = share + ":/usr/share";
    env.env["XDG_DATA_HOME"] = temp / "no-user-data";
    env.env["XDG_CURRENT_DESKTOP"] = "GNOME";
    ASSERT_EQ(RunProgram(temp, {update, share + "/mime"}, env).status, 0);

    for (const char* edition : {"zarvo", "dornel", "fennik"}) {
        RunResult valid =
            RunProgram(temp, {validate, share + "/applications/orvanta-" + std::string(edition) + ".desktop"});
        EXPECT_EQ(valid.status, 0) << edition << ": " << ReadText(temp / "run.out") << valid.err;
    }
    // The entries each name the program they start and the types it opens.
    const std::string zarvo = ReadText(share + "/applications/orvanta-zarvo.desktop");
    EXPECT_NE(zarvo.find("Exec=orvanta-zarvo %F"), std::string::npos);
    EXPECT_NE(zarvo.find("application/x-orvanta-project;"), std::string::npos);
    const std::string fennik = ReadText(share + "/applications/orvanta-fennik.desktop");
    EXPECT_NE(fennik.find("Exec=orvanta-fennik %F"), std::string::npos);
    EXPECT_EQ(fennik.find("application/x-orvanta-project;"), std::string::npos) << "project packages answer 833";
    EXPECT_EQ(fennik.find("application/x-orvanta-articles;"), std::string::npos) << "no article master";
    // Each edition has its icon.
    for (const char* edition : {"zarvo", "dornel", "fennik"}) {
        const std::string entry = ReadText(share + "/applications/orvanta-" + std::string(edition) + ".desktop");
        EXPECT_NE(entry.find("\nIcon=orvanta-" + std::string(edition) + "\n"), std::string::npos) << edition;
        const std::string svg = share + "/icons/hicolor/scalable/apps/orvanta-" + edition + ".svg";
        EXPECT_NE(ReadText(svg).find("<svg"), std::string::npos) << edition;
        // Drawn as a desktop draws it, into the build folder's screenshots to be looked at.
        if (const std::string rsvg = FindOnPath("rsvg-convert"); !rsvg.empty()) {
            const std::string shots = std::string(TestBinaryDir()) + "/artifacts";
            std::filesystem::create_directories(shots);
            const std::string png = shots + "/desktop_icon_" + edition + ".png";
            EXPECT_EQ(RunProgram(temp, {rsvg, "-w", "128", "-h", "128", svg, "-o", png}).status, 0) << edition;
            EXPECT_TRUE(std::filesystem::file_size(png) > 500) << edition;
        }
    }
    EXPECT_NE(zarvo.find("application/x-orvanta-project-index;"), std::string::npos);
    if (const std::string updateDesktop = FindOnPath("update-desktop-database"); !updateDesktop.empty()) {
        ASSERT_EQ(RunProgram(temp, {updateDesktop, share + "/applications"}, env).status, 0);
    }
    // A default counts only where its program is installed: the built editions stand on the PATH.
    const std::string programs = temp / "programs";
    std::filesystem::create_directories(programs);
    for (const char* edition : {"zarvo", "dornel", "fennik"})
        std::filesystem::create_symlink(std::string(TestBinaryDir()) + "/orvanta-" + edition,
                                        programs + "/orvanta-" + edition);
    // Unless the user chose another, a page file opens with the middle edition, which takes any page as a document
    // of its own (the fullest edition refuses a page outside a package without a project open); the fullest
    // edition, still offered for pages, opens the packages and their main.vrm.
    const char* path = std::getenv("PATH");
    struct Default {
        const char* type;
        const char* app;
    } defaults[] = {{"application/x-orvanta-page", "orvanta-dornel.desktop"},
                    {"application/x-orvanta-project-index", "orvanta-zarvo.desktop"},
                    {"application/x-orvanta-project", "orvanta-zarvo.desktop"},
                    {"application/x-orvanta-symbol", "orvanta-zarvo.desktop"}};
    for (const auto& [type, expected] : defaults) {
        ChildOptions query = env;
        query.env["PATH"] = programs + ":" + (path ? path : "/usr/bin:/bin");
        query.stdoutPath = temp / "default.out";
        ChildProcess child({xdgMime, "query", "default", type}, query);
        ChildResult r = child.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(r.started && r.exited);
        std::string app = ReadText(temp / "default.out");
        while (!app.empty() && (app.back() == '\n' || app.back() == ' '))
            app.pop_back();
        EXPECT_EQ(app, expected) << type;
    }
    // The fullest edition stays among the programs offered for a page file.
    EXPECT_NE(zarvo.find("application/x-orvanta-page;"), std::string::npos);
    EXPECT_NE(ReadText(share + "/applications/mimeapps.list")
                  .find("application/x-orvanta-page=orvanta-dornel.desktop;orvanta-zarvo.desktop;"),
              std::string::npos);
    const std::string thumbnailer = ReadText(share + "/thumbnailers/orvanta.thumbnailer");
    EXPECT_NE(thumbnailer.find("Exec=orvanta-thumbnailer -s %s %i %o"), std::string::npos);

    // Files known by their names alone (contents that say nothing), and files known by their headers alone.
    const std::string q = temp / "typed";
    std::filesystem::create_directories(q);
    for (const char* name : {"a.vrf", "a.vrd", "a.vrs", "a.vra", "a.vrl"})
        WriteFile(q + "/" + name, "some words\n");
    std::filesystem::copy_file(page, q + "/page-without-extension");
    std::filesystem::copy_file(package + "/main.vrm", q + "/index-without-extension");
    WriteFile(q + "/symbol-without-extension", Header(kFileTypeSymbol));
    WriteFile(q + "/articles-without-extension", Header(kFileTypeArticles));
    struct Case {
        std::string path;
        const char* type;
    } cases[] = {
        {kCorpus + "/sample_project.vrf/0001.vrd", "application/x-orvanta-page"},
        {kCorpus + "/sample_project.vrf/main.vrm", "application/x-orvanta-project-index"},
        {kCorpus + "/sample_page.vrd", "application/x-orvanta-page"},
        // A folder is a folder to the desktop, whatever its name: the package is known by name only where the
        // name alone is asked for (file dialogs, archives).
        {kCorpus + "/sample_project.vrf", "inode/directory"},
        {q + "/a.vrf", "application/x-orvanta-project"},
        {q + "/a.vrd", "application/x-orvanta-page"},
        {q + "/a.vrs", "application/x-orvanta-symbol"},
        {q + "/a.vra", "application/x-orvanta-articles"},
        {q + "/a.vrl", "application/x-orvanta-library"},
        // The page file's header outranks the PDF of its preview, which follows within the first kilobyte.
        {q + "/page-without-extension", "application/x-orvanta-page"},
        {q + "/index-without-extension", "application/x-orvanta-project-index"},
        {q + "/symbol-without-extension", "application/x-orvanta-symbol"},
        {q + "/articles-without-extension", "application/x-orvanta-articles"},
    };
    for (const Case& c : cases) {
        ChildOptions query = env;
        query.stdoutPath = temp / "type.out";
        ChildProcess child({xdgMime, "query", "filetype", c.path}, query);
        ChildResult r = child.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(r.started && r.exited);
        std::string type = ReadText(temp / "type.out");
        while (!type.empty() && (type.back() == '\n' || type.back() == ' '))
            type.pop_back();
        EXPECT_EQ(type, c.type) << c.path;
    }
}

} // namespace
