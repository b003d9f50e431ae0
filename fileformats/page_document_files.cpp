// Page files as documents of their own: reading one into a new drawing record and converting an old one in place.
#include "fileformats/page_document_files.h"

#include "core/designations.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/project.h"
#include "fileformats/file_header.h"
#include "fileformats/import_errors.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_projects.h"
#include "fileformats/page_file.h"
#include "platform/file_io.h"
#include "ui/alerts.h"

namespace {

constexpr uint16_t kNoPageFormat = 0xFFFF;

} // namespace

GraphicRecord* DocReadNewPage(const std::string& url) {
    GraphicRecord* g = GraphicCreatePage(0, kNoPageFormat);
    if (!g) return nullptr;
    OSStatusCode status = DocReadFile(url, g);
    if (status != kStatusOK) {
        AlertFileError(url, kMessageOpenError, status);
        GraphicDispose(g);
        return nullptr;
    }
    return g;
}

OSStatusCode DocConvertFileInPlace(const std::string& url) {
    OldPageImport page{};
    OSStatusCode status = DocImportFile(url, page);
    if (status != kStatusOK) return status;
    ImportErrorCount += page.dropped;

    // The converted page goes under a temporary name first; only a whole file takes the old one's place.
    int32_t fd = URLCreateFile(url);
    if (fd < 0) {
        status = kStatusCannotCreate;
    } else {
        status = DocConvertWrite(page, fd);
        if (status != kStatusOK && status != kStatusOldPictures) {
            FileIOAbandon(fd);
            FileIOClose(fd);
        } else {
            // A move aside that failed, or a new file that could not take the name, leaves the old file in place.
            if (OldConvertReplace(url, fd) != kStatusOK) status = kStatusCannotRename;
        }
    }
    DocImportRelease(page);
    if (status == kStatusOK || status == kStatusOldPictures)
        URLSetTypeIdentifier(url, ShortStringFrom("com.brenlow.vrd"));
    if (status != kStatusOK) AlertFileError(url, kMessageConvertError, status);
    return status;
}
