// orvanta-probe convert for legacy documents: the document (or one of its page files) is copied with its page files
// into OUTDIR and converted there into Name.vrf, without a window and without the symbol-library question (as if
// answered "Though convert"); the package is then completed as File > Convert Schematic completes it (interruption
// points linked, pages written again, the preview written); each file written is printed, a refusal is one line and
// exit status 1.
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/preferences_record.h"
#include "core/status.h"
#include "exchange/legacy_documents.h"
#include "shell/legacy_convert.h"
#include "shell/project_reset.h"

int ProbeConvertLegacy(const std::string& file, const std::string& outdir);

int ProbeConvertLegacy(const std::string& file, const std::string& outdir) {
    namespace fs = std::filesystem;
    auto refuse = [](const std::string& f, const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", f.c_str(), why.c_str());
        return 1;
    };
    std::string document = LegacyIsPageName(file) ? LegacyDocumentOfPage(file) : file;
    if (!LegacyIsDocument(document)) return refuse(file, "not a legacy document or page file");
    std::error_code error;
    fs::create_directories(outdir, error);
    if (error) return refuse(outdir, "folder cannot be made");
    fs::path source(document);
    std::string name = source.filename().string();
    // The document and every page file under either naming form.
    for (const auto& entry : fs::directory_iterator(source.parent_path(), error)) {
        std::string n = entry.path().filename().string();
        bool page = n.size() == name.size() + 4 && n.compare(0, name.size() + 1, name + ":") == 0;
        if (n != name && !page) continue;
        fs::copy_file(entry.path(), fs::path(outdir) / n, fs::copy_options::overwrite_existing, error);
        if (error) return refuse(entry.path().string(), "cannot be copied");
    }
    fs::path pages = source.parent_path() / name;
    if (fs::is_directory(pages, error)) {
        fs::copy(pages, fs::path(outdir) / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 error);
        if (error) return refuse(pages.string(), "cannot be copied");
    }
    LegacySetConfirm(nullptr);
    std::string package;
    OSStatusCode status = LegacyImportToPackage((fs::path(outdir) / name).string(), package);
    if (status == kStatusOK) {
        // The preview is written, as the program's default preferences ask.
        prf.PrfAppOption |= kPrfAppQuickLook;
        status = LegacyFinishPackage(package);
        ProjectDispose();
    }
    if (status != kStatusOK) return refuse(file, "document not converted (status " + std::to_string(status) + ")");
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(package, error))
        if (entry.is_regular_file()) written.push_back(entry.path().lexically_normal().string());
    std::sort(written.begin(), written.end());
    for (const std::string& w : written)
        std::printf("wrote %s\n", w.c_str());
    return 0;
}
