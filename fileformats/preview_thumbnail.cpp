// Thumbnails from stored previews: see preview_thumbnail.h.
#include "fileformats/preview_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/file_services.h"
#include "fileformats/file_header.h"
#include "fileformats/page_file.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/pdf.h"

namespace {

// The preview of a page file: the header must name a page file of today's format before its PREVIEW block is read.
DataBuffer* PagePreview(const std::string& path) {
    int32_t fd = URLOpenFile(path, kFileReadOnly);
    if (fd < 0) return nullptr;
    FileHeader header;
    DataBuffer* data = nullptr;
    if (FileReadHeader(fd, header) == kFileVersionText) {
        uint32_t type = 0;
        std::copy_n(header + 4, 4, reinterpret_cast<uint8_t*>(&type)); // host order after FileReadHeader
        if (type == kFileTypePage) data = DocReadPreview(fd);
    }
    FileClose(fd);
    return data;
}

// A whole regular file of at most kThumbnailPreviewMax bytes; none otherwise.
DataBuffer* BoundedFile(const std::string& path) {
    if (FilesKindOf(path) != FileKind::File) return nullptr;
    int32_t fd = URLOpenFile(path, kFileReadOnly);
    if (fd < 0) return nullptr;
    DataBuffer* data = nullptr;
    int64_t size = FileGetSize(fd);
    if (size > 0 && size <= kThumbnailPreviewMax) data = FileReadAll(fd);
    FileClose(fd);
    return data;
}

// The page file of the lowest page number in a package ("0001.vrd" before "0002.vrd"); empty when there is none.
std::string FirstPageFile(const std::string& folder) {
    std::vector<FolderEntry> entries;
    if (FilesListFolder(folder, entries) != 0) return {};
    for (const FolderEntry& entry : entries) { // sorted by name, and the names are zero-padded numbers
        const std::string& n = entry.name;
        if (entry.kind != FileKind::File || n.size() < 5 || n.compare(n.size() - 4, 4, ".vrd") != 0) continue;
        if (!std::all_of(n.begin(), n.end() - 4, [](char c) { return c >= '0' && c <= '9'; })) continue;
        if (std::any_of(n.begin(), n.end() - 4, [](char c) { return c != '0'; })) return folder + "/" + n;
    }
    return {};
}

} // namespace

DataBuffer* ThumbnailReadPreview(const std::string& path) {
    switch (FilesKindOf(path)) {
    case FileKind::File:
        return PagePreview(path);
    case FileKind::Folder: {
        if (!URLIsPackage(path)) return nullptr;
        std::string folder = path;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (DataBuffer* data = BoundedFile(folder + "/QuickLook/Preview.pdf")) return data;
        std::string first = FirstPageFile(folder);
        return first.empty() ? nullptr : PagePreview(first);
    }
    default:
        return nullptr;
    }
}

GfxImage* ThumbnailFromPreview(const uint8_t* pdf, size_t length, int size) {
    if (pdf == nullptr || length == 0) return nullptr;
    size = std::clamp(size, kThumbnailSizeMin, kThumbnailSizeMax);
    PdfDoc* doc = PdfDocCreateWithData(pdf, length);
    if (doc == nullptr) return nullptr;
    GfxImage* image = nullptr;
    PdfPage* page = PdfDocGetPage(doc, 1);
    PdfRect media = page ? PdfPageGetBoxRect(page, PdfBox::Media) : PdfRect{};
    if (page != nullptr && std::isfinite(media.width) && std::isfinite(media.height) && media.width >= 2 &&
        media.height >= 2) {
        double scale = size / std::max(media.width, media.height);
        int w = std::max(1, int(std::lround(media.width * scale)));
        int h = std::max(1, int(std::lround(media.height * scale)));
        if (GfxContext* ctx = GfxBitmapContextCreate(w, h)) {
            GfxSetGrayFillColor(ctx, 1.0, 1.0);
            GfxFillRect(ctx, GfxRect{0, 0, double(w), double(h)});
            // The bitmap's y runs up like the page's: the media box's corner goes to the bitmap's origin.
            GfxSaveGState(ctx);
            GfxSetShouldAntialias(ctx, true);
            GfxScaleCTM(ctx, scale, scale);
            GfxTranslateCTM(ctx, -media.x, -media.y);
            bool drawn = PdfPageDraw(ctx, page);
            GfxRestoreGState(ctx);
            if (drawn) image = GfxBitmapContextCreateImage(ctx);
            GfxContextRelease(ctx);
        }
    }
    PdfDocRelease(doc);
    return image;
}

int ThumbnailWrite(const std::string& input, const std::string& output, int size) {
    DataBuffer* pdf = ThumbnailReadPreview(input);
    if (pdf == nullptr) return 1;
    GfxImage* image = ThumbnailFromPreview(DataBytes(pdf), DataLength(pdf), size);
    ReleaseRef(pdf);
    if (image == nullptr) return 1;
    bool written = GfxImageWritePNGFile(image, output);
    GfxImageRelease(image);
    return written ? 0 : 2;
}
