// Exporting a list window as tab- or comma-separated text in one of four encodings.
#include "lists/list_export.h"

#include "core/data_buffer.h"
#include "core/file_services.h"
#include "core/status.h"
#include "core/text_encoding.h"
#include "core/window_kinds.h"
#include "core/window_record.h"
#include "lists/list_cells.h"
#include "lists/list_output.h"
#include "lists/list_window.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/panels.h"

namespace {

constexpr int32_t kPanelListExport = 64;

uint32_t KindOf(const ListWindowRecord* r) {
    return WindowRecordKind(&r->head) & kWindowKindMask;
}

bool CommaSeparated(const ListWindowRecord* r) {
    return (r->exportOptions & kExportCommaSeparated) != 0;
}

void AppendField(TextOutputBuffer* buffer, const std::string& field, char separator) {
    DataAppendBytes(buffer, field.data(), int32_t(field.size()));
    DataAppendBytes(buffer, &separator, 1);
}

} // namespace

void ListEncodeText(ShortString& text, uint32_t options) {
    switch (options & 3) {
    case 0:
        PStringConvert(text, kTextEncodingUTF8, kTextEncodingMacRoman);
        break;
    case 1:
        PStringConvert(text, kTextEncodingUTF8, kTextEncodingWindowsLatin1);
        break;
    default:
        break;
    }
}

std::string CsvPrepareField(const ShortString& text) {
    std::string field = ShortStringToStd(text);
    bool quoted = false;
    // From the end, so that the character after a comma has already been looked at.
    for (size_t i = field.size(); i-- > 0;) {
        if (field[i] == '"') {
            field[i] = '\'';
        } else if (field[i] == ',') {
            if (i + 1 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '9')
                field[i] = '.';
            else
                quoted = true;
        }
    }
    return quoted ? "\"" + field + "\"" : field;
}

void ListExportTitleLine(ListWindowRecord* r, TextOutputBuffer* buffer) {
    char separator = CommaSeparated(r) ? ',' : '\t';
    bool any = false;
    for (int32_t item = 2; item <= ItemBarCount(r->header); ++item) {
        if (!ListOutputColumn(r, item, kColumnExported)) continue;
        int32_t id = ItemBarGetItemId(r->header, item);
        ShortString title{};
        GetListText(title, (id >> 8) & int32_t(kWindowKindMask), 3, id & 31);
        ListEncodeText(title, r->exportOptions);
        AppendField(buffer, ShortStringToStd(title), separator);
        any = true;
    }
    if (any) TextOutputEndLine(buffer, int32_t(r->exportOptions & 3));
}

void ListExportRow(ListWindowRecord* r, TextOutputBuffer* buffer, int32_t record) {
    bool csv = CommaSeparated(r);
    bool any = false;
    for (int32_t item = 2; item <= ItemBarCount(r->header); ++item) {
        if (!ListOutputColumn(r, item, kColumnExported)) continue;
        ShortString text{};
        ListOutputCellText(r, text, record, ItemBarGetItemId(r->header, item));
        if (text.length > 0) {
            // Tabs and line breaks inside a cell would split the row.
            PStringControlToBlank(text);
            ListEncodeText(text, r->exportOptions);
        }
        AppendField(buffer, csv ? CsvPrepareField(text) : ShortStringToStd(text), csv ? ',' : '\t');
        any = true;
    }
    if (any) TextOutputEndLine(buffer, int32_t(r->exportOptions & 3));
}

void ListExportRows(ListWindowRecord* r, TextOutputBuffer* buffer) {
    for (int32_t row = 1; row <= r->rowCount; ++row) {
        int32_t record = ListOutputRecord(r, row);
        if (record >= 1) ListExportRow(r, buffer, record);
    }
}

int32_t ListExportToURL(ListWindowRecord* r, const std::string& path) {
    if (!r || !r->header) return kStatusNoTextBuffer;
    TextOutputBuffer* buffer = TextOutputBufferCreate(int32_t(r->exportOptions & 3));
    if (!buffer) return kStatusNoTextBuffer;
    if (r->flags & kListExportTitles) ListExportTitleLine(r, buffer);
    ListExportRows(r, buffer);
    // An export without rows and titles is an empty file, which is written as such and is no failure.
    size_t n = DataLength(buffer);
    int32_t status = n > 0 ? URLWriteData(path, buffer) : (FilesWriteAtomic(path, nullptr, 0) == 0 ? 0 : -1);
    ReleaseRef(buffer);
    return status;
}

int32_t ListExportJob(ListWindowRecord* r) {
    if (!r) return kStatusOK;
    ShortString name{};
    GetListText(name, int32_t(KindOf(r)), 10, 0);
    std::string path = PanelSaveFile(ShortStringToStd(name), CommaSeparated(r) ? "csv" : "txt", kPanelListExport);
    if (path.empty()) return kStatusCancel;
    int32_t status = ListExportToURL(r, path);
    if (status != 0) AlertFileError(path, kMessageExportError, status);
    return status;
}
