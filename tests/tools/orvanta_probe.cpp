// orvanta-probe: a headless driver over the program's libraries for tests and benchmarks. Every subcommand takes
// its input first and its output second, then options; "--edition dornel|fennik" anywhere on the line runs it as
// that edition (the fullest by default). Exit status 0 on success; 1 with one line on standard error when the input
// is refused; 2 for a wrong command line. Nothing is ever shown on a screen.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_table.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/names.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/status.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "fileformats/page_document_output.h"
#include "fileformats/page_file.h"
#include "fileformats/pdf_export.h"
#include "fileformats/project_package.h"
#include "platform/dialog.h"
#include "project_dump_testutil.h"
#include "shell/app_services.h"
#include "support/project_fixture.h"

// Sub-commands in files of their own; each gets the probe's way of opening a package.
using ProbeOpen = OSStatusCode (*)(const std::string& file);
int ProbeDxfOut(const std::vector<std::string>& args, ProbeOpen open);
int ProbeSvgOut(const std::vector<std::string>& args, ProbeOpen open);
int ProbeCommandArticlesIn(const std::vector<std::string>& args);
int ProbeListOut(const std::vector<std::string>& args, ProbeOpen open);
int ProbeConvert(const std::vector<std::string>& args);

namespace {

using Args = std::vector<std::string>;

int Usage() {
    std::fputs("usage: orvanta-probe [--edition zarvo|dornel|fennik] SUBCOMMAND ...\n"
               "       open FILE | save FILE OUTDIR | pdf FILE|PAGE.vrd OUT.pdf [FIRST LAST] | tables FILE\n"
               "       | dxf-out FILE OUTDIR [FIRST LAST] [--full] | dxf-in FILE OUT.vrd\n"
               "       | pdf-in FILE OUT.vrd [PAGE] | svg-in FILE OUT.vrd | svg-out FILE OUTDIR [FIRST LAST]\n"
               "       | articles-in FILE OUT.vra | list-out FILE KIND FORMAT OUT\n"
               "       | convert OLDFILE OUTDIR\n",
               stderr);
    return 2;
}

// A refused input: one line naming the file and why.
int Refuse(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
    return 1;
}

// The failure as the alert the program would have shown, else the status code.
std::string Why(OSStatusCode status) {
    AlertSpec shown = AlertLastShown();
    std::string why = shown.message;
    if (!shown.informative.empty()) why += (why.empty() ? "" : " ") + shown.informative;
    if (why.empty()) why = "failed";
    for (char& c : why)
        if (c == '\n' || c == '\r') c = ' ';
    return why + " (status " + std::to_string(status) + ")";
}

std::string Absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path p = std::filesystem::absolute(path, error);
    return error ? path : p.lexically_normal().string();
}

// Opens the package into a fresh project; 0 or the open's status.
OSStatusCode Open(const std::string& file) {
    std::string folder = Absolute(file);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return kStatusCannotOpen;
    TestProjectOpen();
    pro.url = folder;
    return ProOpenMain(folder);
}

int CommandOpen(const Args& a) {
    if (a.size() != 1) return Usage();
    if (OSStatusCode status = Open(a[0])) return Refuse(a[0], Why(status));
    std::printf("pages %u\n", PgeCountNumbered());
    std::printf("page-records %u\n", PgeCount());
    std::printf("functions %u\n", AnlCount());
    std::printf("locations %u\n", OrtCount());
    std::printf("device-tags %u\n", KenCount());
    std::printf("symbol-references %u\n", SymRefCount());
    std::printf("article-types %u\n", TypCount());
    std::printf("terminals %u\n", KleCount());
    std::printf("connections %u\n", ConCount());
    return 0;
}

int CommandSave(const Args& a) {
    if (a.size() != 2) return Usage();
    if (OSStatusCode status = Open(a[0])) return Refuse(a[0], Why(status));
    if (OSStatusCode status = ProSaveAs(Absolute(a[1]))) return Refuse(a[1], Why(status));
    return 0;
}

bool ParseNumber(const std::string& text, int32_t& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 1 || v >= kPageMapSlots) return false;
    out = int32_t(v);
    return true;
}

// A page file as a one-page PDF of the page's own size, as a page document is exported.
int CommandPdfOfPage(const Args& a) {
    if (a.size() != 2) return Usage();
    TestProjectOpen();
    GraphicRecord* g = GraphicCreatePage(0, 0xFFFF);
    if (!g) return Refuse(a[0], "no memory for the page");
    OSStatusCode status = DocReadFile(Absolute(a[0]), g);
    if (status != kStatusOK) {
        GraphicDispose(g);
        return Refuse(a[0], "cannot be read as a page (status " + std::to_string(status) + ")");
    }
    status = PDFWritePageDocument(Absolute(a[1]), g);
    GraphicDispose(g);
    if (status != kStatusOK) return Refuse(a[1], "cannot be written (status " + std::to_string(status) + ")");
    std::printf("pages 1\n");
    return 0;
}

int CommandPdf(const Args& a) {
    std::error_code error;
    if (!a.empty() && std::filesystem::is_regular_file(a[0], error)) return CommandPdfOfPage(a);
    if (a.size() != 2 && a.size() != 4) return Usage();
    int32_t first = 1, last = kPageMapSlots - 1;
    if (a.size() == 4 && (!ParseNumber(a[2], first) || !ParseNumber(a[3], last))) return Usage();
    if (OSStatusCode status = Open(a[0])) return Refuse(a[0], Why(status));
    PgeMapRebuild();
    uint32_t pages = PgeMapCountRange(first, last);
    if (pages == 0) return Refuse(a[0], "no page in use from " + std::to_string(first) + " to " + std::to_string(last));
    OSStatusCode status = PDFExportPages(Absolute(a[1]), first, last, kResolutionMetric);
    if (status == kStatusFileProtected) return Refuse(a[1], "cannot be written (status 40)");
    if (status != kStatusOK) return Refuse(a[0], "a page could not be loaded (status " + std::to_string(status) + ")");
    std::printf("pages %u\n", pages);
    return 0;
}

int CommandTables(const Args& a) {
    if (a.size() != 1) return Usage();
    if (OSStatusCode status = Open(a[0])) return Refuse(a[0], Why(status));
    std::fputs(DumpProject().c_str(), stdout);
    return 0;
}

} // namespace

int ProbeCommandDxfIn(const Args& a); // probe_dxf_in.cpp
int ProbeCommandSvgIn(const Args& a); // probe_svg_in.cpp
int CommandPdfIn(const Args& a);      // probe_pdf_in.cpp

int main(int argc, char** argv) {
    // Headless: no window, alert or panel can appear, whatever display the caller has.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Args line(argv + 1, argv + argc);
    EditionSet(Edition::Zarvo);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != "--edition") continue;
        static const std::map<std::string_view, Edition> kEditions = {
            {"zarvo", Edition::Zarvo}, {"dornel", Edition::Dornel}, {"fennik", Edition::Fennik}};
        auto edition = i + 1 < line.size() ? kEditions.find(line[i + 1]) : kEditions.end();
        if (edition == kEditions.end()) return Usage();
        EditionSet(edition->second);
        line.erase(line.begin() + long(i), line.begin() + long(i) + 2);
        break;
    }
    if (line.empty()) return Usage();
    UILanguages[0] = kLanguageEnglish;
    UILanguageCount = 1;
    CharTableSetMacRoman(0);
    DateFormatTableInit();
    PatternTableInit();
    const std::map<std::string_view, int (*)(const Args&)> commands = {
        {"open", CommandOpen},
        {"save", CommandSave},
        {"pdf", CommandPdf},
        {"tables", CommandTables},
        {"dxf-out", [](const Args& a) { return ProbeDxfOut(a, Open); }},
        {"dxf-in", ProbeCommandDxfIn},
        {"svg-out", [](const Args& a) { return ProbeSvgOut(a, Open); }},
        {"pdf-in", CommandPdfIn},
        {"svg-in", ProbeCommandSvgIn},
        {"articles-in", ProbeCommandArticlesIn},
        {"list-out", [](const Args& a) { return ProbeListOut(a, Open); }},
        {"convert", ProbeConvert}};
    auto found = commands.find(line[0]);
    if (found == commands.end()) return Usage();
    Args args(line.begin() + 1, line.end());
    int status = found->second(args);
    std::fflush(stdout);
    // The process ends here; the project's tables go with it.
    return status;
}
