// Printing and PDF output of page documents.
#include "fileformats/page_document_output.h"

#include <algorithm>

#include "core/graphic_record.h"
#include "core/pen_state.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/pdf_export.h"
#include "fileformats/print.h"
#include "platform/menu.h"
#include "platform/print.h"
#include "render/line_styles.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/slot_symbols.h"
#include "ui/alerts.h"
#include "ui/panels.h"

namespace {

// Turns page documents into PDF files, PDF pages or printed sheets. Single-page export goes from a
// window to its drawing record, takes the page box and scale from the page's resolution, and draws
// into a PDF context made for that one file. The two functions for all documents take their pages
// from one walk of the Window menu, so they share the same order and filtering. Drawing goes
// through the global RenderContext: the single-page writer sets and restores it, while the PDF
// walk expects its caller to have set it.
constexpr int32_t kWindowMenuId = 263;
constexpr int32_t kPanelPageDocuments = 64;

Menu* WindowMenu() {
    Menu* bar = MenuBarGet();
    for (int i = 1; bar && i <= MenuCountItems(bar); ++i) {
        MenuItem* item = MenuGetItem(bar, i);
        if (MenuItemGetTag(item) == kWindowMenuId) return MenuItemGetSubmenu(item);
    }
    return nullptr;
}

} // namespace

float PDFPageBox(GfxRect& out, const GraphicRecord* g) {
    out = GfxRect{0, 0, 0, 0};
    // The negated test also turns away a NaN resolution. At res 144 the scale is 0.5, so a sheet
    // 1000 wide gives a box 500 points wide.
    if (!g || !(g->res > 0)) return 0;
    float s = 72.0f / g->res;
    FloatRect sheet = PageSheetRect(g);
    out = GfxRect{0, 0, double(sheet.w * s), double(sheet.h * s)};
    return s;
}

OSStatusCode PDFWritePageDocument(const std::string& path, GraphicRecord* g) {
    GfxRect box;
    float s = PDFPageBox(box, g);
    GfxPDFInfo info = PDFCreateInfo(g ? g->res : 0);
    // A scale of 0 (no page, or one without a resolution) makes no context, so it ends in the same
    // alert and status as a file that cannot be created.
    GfxContext* ctx = s > 0 ? GfxPDFContextCreateFile(path, box, info) : nullptr;
    if (!ctx) {
        AlertFileError(path, kMessageExportError, kStatusFileProtected);
        return kStatusFileProtected;
    }
    GfxContext* previous = RenderContext;
    RenderContext = ctx;
    {
        // The inner block ends the render pass while the context still exists, before the file is
        // finished and released.
        RenderPassScope pass;
        PenReset();
        // Print and colour only: the page links and named destinations belong to a project's pages.
        PenSetMode(kModeOutput | kModeColor);
        GfxPDFBeginPage(ctx, nullptr);
        DrawConcatFlip(ctx, 0, float(box.h), s);
        GraphicDrawWatermark(ctx, g);
        // A page the renderer could not draw whole still shows what it could.
        static_cast<void>(GraphicDrawForOutput(g));
        GfxPDFEndPage(ctx);
    }
    // Whether the file reached the disk is known only after the finish, so the result is judged
    // once the context is released and RenderContext restored.
    bool written = false;
    GfxPDFContextFinish(ctx, &written);
    GfxContextRelease(ctx);
    RenderContext = previous;
    if (!written) {
        AlertFileError(path, kMessageExportError, kStatusFileProtected);
        return kStatusFileProtected;
    }
    return kStatusOK;
}

OSStatusCode PDFExportDocument(Win* window) {
    GraphicRecord* g = GraphicOfWindow(window);
    if (!g) return kStatusCancel;
    std::string path = PanelSaveFile(WindowCopyDocumentName(window), "pdf", kPanelPageDocuments);
    if (path.empty()) return kStatusCancel;
    return PDFWritePageDocument(path, g);
}

OSStatusCode PDFExportDocumentToFolder(Win* window, const std::string& folder) {
    GraphicRecord* g = GraphicOfWindow(window);
    std::string name = WindowCopyDocumentName(window);
    // Nothing to write counts as success here, without an alert.
    if (!g || name.empty() || folder.empty()) return kStatusOK;
    std::string path = folder;
    // "/out" and "/out/" both lead to "/out/Name.pdf".
    if (path.back() != '/') path += '/';
    path += name + ".pdf";
    return PDFWritePageDocument(path, g);
}

std::vector<Win*> PageDocumentWindows(int32_t firstPosition) {
    std::vector<Win*> windows;
    Menu* menu = WindowMenu();
    if (!menu) return windows;
    for (int i = std::max(firstPosition, 1); i <= MenuCountItems(menu); ++i) {
        int64_t number = MenuItemGetTag(MenuGetItem(menu, i));
        if (number < 1) continue;
        Win* w = WindowFindByNumber(int32_t(number));
        if (!w || WindowGetNumber(w) != uint32_t(number) || GetWindowKind(w) != kWindowSchematic) continue;
        // A window listed twice keeps its first place.
        if (!GraphicOfWindow(w) || std::find(windows.begin(), windows.end(), w) != windows.end()) continue;
        windows.push_back(w);
    }
    return windows;
}

int32_t PDFWriteAllDocuments(const GfxRect& box, int32_t firstPosition) {
    for (Win* w : PageDocumentWindows(firstPosition))
        PDFDrawPageFitted(GraphicOfWindow(w), box);
    return 0;
}

int32_t PrintAllDocuments(Win*, int32_t firstPosition) {
    PrintSession* session = PrintSessionCreate();
    if (!session) return 0;
    // Cancelling the dialog skips the job but still reaches the release below.
    if (PrintSessionSetPageFormat(session, nullptr) == 0 && PrintSessionSetSettings(session, nullptr) == 0 &&
        PrintSessionPrintDialog(session)) {
        // The windows are gathered after the dialog closes, and their number becomes the job's
        // page count.
        std::vector<Win*> windows = PageDocumentWindows(firstPosition);
        PrintFormatValues format = PrintSessionGetPageFormat(session);
        static_cast<void>(PrintSessionRunJob(session, int(windows.size()), [&](GfxContext* ctx, int i) {
            GraphicRecord* g = GraphicOfWindow(windows[size_t(i)]);
            if (g) PrintDrawPage(ctx, format, g, 0);
            return 0;
        }));
    }
    PrintSessionRelease(session);
    return 0;
}
