// orvanta-probe convert FILE OUTDIR: converts an old page (written as OUTDIR/<name>.vrd) or an old clipping (copied
// into OUTDIR and converted there in place, its backup beside it) without a window or a question, prints each file
// it wrote, and exits 1 with one line when the file is refused.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "exchange/legacy_documents.h"
#include "fileformats/file_header.h"
#include "fileformats/old_clippings.h"
#include "fileformats/old_pages.h"

int ProbeConvert(const std::vector<std::string>& a);
int ProbeConvertLegacy(const std::string& file, const std::string& outdir);

namespace {

int Refuse(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
    return 1;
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
    OldPageImport page{};
    if (OSStatusCode status = DocImportFile(file, page))
        return Refuse(file, "page not read (status " + std::to_string(status) + ")");
    fs::path target = fs::path(a[1]) / (source.stem().string() + ".vrd");
    OSStatusCode status = DocConvertWriteFile(target.string(), page);
    uint32_t dropped = page.dropped;
    OldPageRelease(page);
    if (status != kStatusOK && status != kStatusOldPictures)
        return Refuse(file, "page not written (status " + std::to_string(status) + ")");
    std::printf("wrote %s\n", target.string().c_str());
    if (status == kStatusOldPictures) std::printf("left out pictures of the outdated format\n");
    if (dropped) std::printf("left out %u damaged objects\n", dropped);
    return 0;
}
