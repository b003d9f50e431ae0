// orvanta-probe convert FILE OUTDIR: converts an old page (written as OUTDIR/<name>.vrd), an old clipping (copied
// into OUTDIR and converted there in place, its backup beside it) or an old project (its project file, with or
// without extension, or one of its page files: the project file and its page files are copied into OUTDIR and
// converted there into the package N.vrf, the old files moved into *N) without a window or a question, prints each
// file it wrote, and exits 1 with one line when the file is refused.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/preferences_record.h"
#include "core/status.h"
#include "exchange/legacy_documents.h"
#include "fileformats/file_header.h"
#include "fileformats/old_clippings.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_projects.h"
#include "shell/preferences.h"

int ProbeConvert(const std::vector<std::string>& a);
int ProbeConvertLegacy(const std::string& file, const std::string& outdir);

namespace {

int Refuse(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
    return 1;
}

// The project file and its page files (N_001 to N_999, with or without ".vrp") copied into `outdir`; the copy of
// the project file, or empty when something could not be copied.
std::string CopyProject(const std::filesystem::path& project, const std::filesystem::path& outdir) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string name = ProOldProjectName(project.string());
    // A project named without a folder lies in the current one.
    fs::path folder = project.has_parent_path() ? project.parent_path() : fs::path(".");
    std::vector<fs::path> copied;
    auto undo = [&] {
        std::error_code ignored;
        for (const fs::path& c : copied)
            fs::remove(c, ignored);
        return std::string();
    };
    fs::copy_file(project, outdir / project.filename(), fs::copy_options::overwrite_existing, error);
    if (error) return {};
    copied.push_back(outdir / project.filename());
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string file = entry.path().filename().string();
        bool page = file.size() >= name.size() + 4 && file.compare(0, name.size() + 1, name + "_") == 0 &&
                    std::all_of(file.begin() + long(name.size()) + 1, file.begin() + long(name.size()) + 4,
                                [](char c) { return c >= '0' && c <= '9'; }) &&
                    (file.size() == name.size() + 4 || file.substr(name.size() + 4) == ".vrp");
        if (!page) continue;
        fs::copy_file(entry.path(), outdir / file, fs::copy_options::overwrite_existing, error);
        if (error) return undo();
        copied.push_back(outdir / file);
    }
    // Nothing copied stays behind when the project cannot be copied whole.
    return error ? undo() : (outdir / project.filename()).string();
}

int ConvertProject(const std::string& file, const std::filesystem::path& project, const std::filesystem::path& outdir) {
    namespace fs = std::filesystem;
    if (FileReadVersion(project.string()) != kFileVersionOld1)
        return Refuse(file, "its project file is not of the older format");
    std::string copy = CopyProject(project, outdir);
    if (copy.empty()) return Refuse(file, "project cannot be copied");
    std::string package;
    OSStatusCode status = ProConvertFile(copy, package);
    if (status == kStatusPackageExists) return Refuse(file, "the package or the backup folder exists already");
    if (package.empty()) return Refuse(file, "project not converted (status " + std::to_string(status) + ")");
    std::vector<std::string> written;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(package, error))
        if (entry.is_regular_file()) written.push_back(entry.path().string());
    std::sort(written.begin(), written.end());
    for (const std::string& w : written)
        std::printf("wrote %s\n", w.c_str());
    std::printf("kept %s\n", (outdir / ("*" + ProOldProjectName(copy))).string().c_str());
    if (status == kStatusOldPictures) std::printf("left out pictures of the outdated format\n");
    return 0;
}

} // namespace

int ProbeConvert(const std::vector<std::string>& a) {
    if (a.size() != 2) {
        std::fputs("usage: orvanta-probe convert FILE OUTDIR\n", stderr);
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string& file = a[0];
    if (LegacyIsPageName(file) || LegacyIsDocument(file)) return ProbeConvertLegacy(file, a[1]);
    // The conversion reads the preferences (which document texts name the project and the client, the options and
    // the designation format a project starts with): the program's defaults, never the user's stored ones.
    PrfSetDefaults(prf);
    if (FileReadVersion(file) != kFileVersionOld1) return Refuse(file, "not a file of the older format");
    std::error_code error;
    fs::create_directories(a[1], error);
    if (error) return Refuse(a[1], "folder cannot be made");
    fs::path source(file);
    std::string ext = source.extension().string();
    uint32_t kind = FileReadKind(file);
    if (ext == ".vrc" || kind == FourCC("eClp") || kind == FourCC("xClp")) {
        fs::path target = fs::path(a[1]) / source.filename();
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
        if (error) return Refuse(target.string(), "cannot be copied");
        if (OSStatusCode status = ClipConvertFile(target.string()))
            return Refuse(file, "clipping not converted (status " + std::to_string(status) + ")");
        std::printf("wrote %s\nkept %s\n", target.string().c_str(),
                    (target.parent_path() / ("*" + target.filename().string())).string().c_str());
        return 0;
    }
    if (ext == ".vrm" || kind == FourCC("ePro")) return ConvertProject(file, source, a[1]);
    if (ext == ".vrp") {
        std::string project = ProOldProjectOfPage(file);
        if (project.empty()) return Refuse(file, "names no project file");
        return ConvertProject(file, project, a[1]);
    }
    OldPageImport page{};
    if (OSStatusCode status = DocImportFile(file, page))
        return Refuse(file, "page not read (status " + std::to_string(status) + ")");
    fs::path target = fs::path(a[1]) / (source.stem().string() + ".vrd");
    OSStatusCode status = DocConvertWriteFile(target.string(), page);
    uint32_t dropped = page.dropped;
    DocImportRelease(page);
    if (status != kStatusOK && status != kStatusOldPictures)
        return Refuse(file, "page not written (status " + std::to_string(status) + ")");
    std::printf("wrote %s\n", target.string().c_str());
    if (status == kStatusOldPictures) std::printf("left out pictures of the outdated format\n");
    if (dropped) std::printf("left out %u damaged objects\n", dropped);
    return 0;
}
