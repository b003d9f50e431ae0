// New projects from a PDF document or from folders of numbered DXF or SVG files.
#include "shell/project_imports.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/modified_marks.h"
#include "core/number_text.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "dxf/dxf_import.h"
#include "exchange/pdf_import_command.h"
#include "exchange/svg_import.h"
#include "fileformats/project_package.h"
#include "library/library_symbols.h"
#include "render/selection.h"
#include "shell/project_files.h"
#include "shell/project_lifecycle.h"
#include "shell/project_reset.h"
#include "shell/project_restore.h"
#include "ui/alerts.h"
#include "ui/panels.h"
#include "ui/progress_window.h"

namespace {

// Progress titles of the scans.
constexpr int32_t kProgressImportDXF = 2, kProgressImportSVG = 3;
// The DXF option word of a project import: the options dialog belongs to the first page, placement is true to
// scale; the options the user keeps are added.
constexpr uint32_t kDXFProjectOptions = kDXFInteractive | DXFImportOptions::TrueToScale;
static_assert(kCheckAfterDXFImport == DXFImportOptions::ObjectDefinition,
              "the check follows the option that rebuilds symbols");
// A page drawing whose paper the import sets.
constexpr uint16_t kPaperUnset = 0xFFFF;

// Reads one numbered file of the folder into the drawing (0, 128 to stop, anything else skips the number) and,
// once it is registered, writes it as its page file.
struct NumberedPages {
    const char* nameTemplate; // "###0.dxf": the number filled into the '#' and '0' places
    int32_t progressTitle;
    std::function<OSStatusCode(const std::string& folder, const ShortString& name, GraphicRecord* g)> read;
    std::function<OSStatusCode(const std::string& package, GraphicRecord* g, int32_t n)> save;
};

std::string FileStem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

std::string FolderOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).parent_path().string();
}

// One numbered DXF file of the folder into the drawing, with the run's option word.
OSStatusCode DXFReadPage(const std::string& folder, const ShortString& name, GraphicRecord* page, uint32_t& options) {
    return DXFImportFolderFile(folder, name, page, options);
}

// An imported page written as its page file into the package.
OSStatusCode SVGSavePage(const std::string& folder, GraphicRecord* g, int32_t n) {
    return SVGSavePageFile(folder, g, n);
}

// The open project closed, the package named in the save panel and made, a fresh project record on it. Empty when
// the user stopped or the folder could not be made (told); `status` says which.
std::string PrepareNewPackage(const std::string& proposed, OSStatusCode& status) {
    status = ProjectCloseWindow(ProjectWindow);
    if (status != kStatusOK) return {};
    std::string package = PanelSaveFile(proposed, "vrf", kPanelNewProjectFrom);
    if (package.empty()) {
        status = kStatusCancel;
        return {};
    }
    if (PackageMakeFolder(package) != 0) {
        AlertFileError(package, kMessageExportError, kStatusFolderNotMade);
        status = kStatusFolderNotMade;
        return {};
    }
    ProjectPrepare(package);
    ProjectExtSetLogo();
    PackageMakeQuickLookFolder(pro.url);
    return pro.url;
}

// The check relinks the interruption points of every page, which marks the project modified even where nothing
// changed: what it left in the tables is written too, so that the new project opens saved.
void SaveAfterCheck() {
    if ((pro.flags & kProModified) && ProjectWriteIndex(pro.url) == kStatusOK) ProMarkSaved();
}

// The window of a project just made from another program's files, showing its first page.
OSStatusCode ProjectOpenNewWindow(const std::string& package) {
    return ProjectOpenWindow(package);
}

// The made project opens; a failed import releases it and names the file it was made from (a cancel is not told).
// The package folder stays with what was written into it.
OSStatusCode FinishNewProject(const std::string& source, OSStatusCode status) {
    if (status == kStatusOK) return ProjectOpenNewWindow(pro.url);
    ProjectDispose();
    AlertFileError(source, kMessageOpenError, status);
    return status;
}

// Pages from the numbered files of the folder: each read into a new page, registered with the project and written
// into the package, then released. 128 when a read asked to stop, kStatusCannotOpen when no page was made, else
// the index's status; on success the project is saved as it stands.
OSStatusCode ScanNumberedFiles(const std::string& folder, const NumberedPages& kind,
                               const std::function<void()>& made) {
    pro.bmk = kImportedProjectBmk;
    pro.bmkCompact = kImportedProjectBmk;
    int32_t last = int32_t(pro.pages);
    ProgressOpen(last, kind.progressTitle);
    OSStatusCode status = kStatusOK;
    int32_t pages = 0;
    for (int32_t n = 1; n <= last && status == kStatusOK; ++n) {
        if (GraphicRecord* g = GraphicCreatePage(uint16_t(n), kPaperUnset)) {
            ShortString name = ShortStringFrom(kind.nameTemplate);
            FillNumberTemplate(name, n);
            OSStatusCode read = kind.read(folder, name, g);
            uint32_t page = 0;
            if (read == kStatusCancel) {
                status = kStatusCancel;
            } else if (read == kStatusOK) {
                g->pageNumber = int16_t(n);
                GraphicDeselectAll(g);
                page = ProjectAddPage(g);
            }
            if (page != 0) {
                // A page that cannot be written stays registered; reading it later fails and is told then.
                static_cast<void>(kind.save(pro.url, g, n));
                ++pages;
                made();
                PgeDisposeView(page);
            } else {
                GraphicDispose(g);
            }
        }
        ProgressIncrement();
    }
    if (status == kStatusOK) status = pages > 0 ? ProjectWriteIndex(pro.url) : kStatusCannotOpen;
    if (status == kStatusOK) ProMarkSaved();
    ProgressClose();
    return status;
}

} // namespace

OSStatusCode ProjectNewFromPDF(const std::string& pdf) {
    OSStatusCode status = kStatusOK;
    if (PrepareNewPackage(FileStem(pdf), status).empty()) return status;
    status = PDFCreateProject(pdf);
    if (status == kStatusOK) ProMarkSaved();
    return FinishNewProject(pdf, status);
}

OSStatusCode ProjectNewFromDXF(const std::string& dxf) {
    OSStatusCode status = kStatusOK;
    if (PrepareNewPackage(DefaultFileNameCreate(0), status).empty()) return status;
    uint32_t options = kDXFProjectOptions | prf.dxfOptions;
    NumberedPages kind{"###0.dxf", kProgressImportDXF,
                       [&options](const std::string& folder, const ShortString& name, GraphicRecord* g) {
                           return DXFReadPage(folder, name, g, options);
                       },
                       DXFSavePage};
    // The options dialog is offered for the first page only.
    status = ScanNumberedFiles(FolderOf(dxf), kind, [&options] { options &= ~kDXFInteractive; });
    prf.dxfOptions = options & kDXFDialogOptions;
    if (status == kStatusOK) {
        ProjectCheckAfterImport(pro.url, options);
        SaveAfterCheck();
    }
    return FinishNewProject(dxf, status);
}

OSStatusCode ProjectNewFromSVG(const std::string& svg) {
    OSStatusCode status = kStatusOK;
    if (PrepareNewPackage(DefaultFileNameCreate(0), status).empty()) return status;
    NumberedPages kind{"###0.svg", kProgressImportSVG, SVGImportFolderPage, SVGSavePage};
    status = ScanNumberedFiles(FolderOf(svg), kind, [] {});
    if (status == kStatusOK) {
        ProjectCheckAfterSVG(pro.url);
        SaveAfterCheck();
    }
    return FinishNewProject(svg, status);
}
