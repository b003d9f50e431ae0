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

// The length of the UTF-8 sequence that starts at i, 0 when the bytes there are no well-formed character.
size_t ListUTF8CharLength(std::string_view s, size_t i) {
    auto b = uint8_t(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return 0;
    std::string unused;
    return LocaleDecodeToUTF8(s.substr(i, n), kTextEncodingUTF8, unused) ? n : 0;
}

void AppendField(TextOutputBuffer* buffer, const std::string& field, char separator) {
    DataAppendBytes(buffer, field.data(), int32_t(field.size()));
    DataAppendBytes(buffer, &separator, 1);
}

} // namespace

int32_t ListEncodeText(ShortString& text, uint32_t options) {
    TextEncoding encoding;
    switch (options & 3) {
    case 0:
        encoding = kTextEncodingMacRoman;
        break;
    case 1:
        encoding = kTextEncodingWindowsLatin1;
        break;
    default:
        return 0;
    }
    // Character by character, so that one the encoding lacks is replaced by a question mark instead of leaving the
    // whole text in UTF-8 in the middle of an 8-bit file.
    std::string source = ShortStringToStd(text);
    std::string_view utf8 = source;
    ShortString out{};
    int32_t replaced = 0;
    for (size_t i = 0; i < utf8.size();) {
        // ASCII is the same byte in both encodings; only the other characters need the converter.
        if (uint8_t(utf8[i]) < 0x80) {
            if (out.length < 255) out.text[out.length++] = utf8[i];
            ++i;
            continue;
        }
        size_t n = ListUTF8CharLength(utf8, i);
        std::string bytes;
        if (n == 0 || !LocaleEncodeFromUTF8(utf8.substr(i, n), encoding, bytes) || bytes.size() != 1) {
            bytes.assign(1, '?');
            ++replaced;
            if (n == 0) n = 1;
        }
        // Each character becomes one byte, so the text never grows.
        if (out.length < 255) out.text[out.length++] = bytes[0];
        i += n;
    }
    text = out;
    return replaced;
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

int32_t ListExportTitleLine(ListWindowRecord* r, TextOutputBuffer* buffer) {
    bool csv = CommaSeparated(r);
    int32_t replaced = 0;
    bool any = false;
    for (int32_t item = 2; item <= ItemBarCount(r->header); ++item) {
        if (!ListOutputColumn(r, item, kColumnExported)) continue;
        int32_t id = ItemBarGetItemId(r->header, item);
        ShortString title{};
        GetListText(title, (id >> 8) & int32_t(kWindowKindMask), 3, id & 31);
        // Titles are control-free program texts, but a translated one may hold a comma or a quote.
        replaced += ListEncodeText(title, r->exportOptions);
        AppendField(buffer, csv ? CsvPrepareField(title) : ShortStringToStd(title), csv ? ',' : '\t');
        any = true;
    }
    if (any) TextOutputEndLine(buffer, int32_t(r->exportOptions & 3));
    return replaced;
}

int32_t ListExportRow(ListWindowRecord* r, TextOutputBuffer* buffer, int32_t record) {
    bool csv = CommaSeparated(r);
    int32_t replaced = 0;
    bool any = false;
    for (int32_t item = 2; item <= ItemBarCount(r->header); ++item) {
        if (!ListOutputColumn(r, item, kColumnExported)) continue;
        ShortString text{};
        ListOutputCellText(r, text, record, ItemBarGetItemId(r->header, item));
        if (text.length > 0) {
            // Tabs and line breaks inside a cell would split the row.
            PStringControlToBlank(text);
            replaced += ListEncodeText(text, r->exportOptions);
        }
        AppendField(buffer, csv ? CsvPrepareField(text) : ShortStringToStd(text), csv ? ',' : '\t');
        any = true;
    }
    if (any) TextOutputEndLine(buffer, int32_t(r->exportOptions & 3));
    return replaced;
}

int32_t ListExportRows(ListWindowRecord* r, TextOutputBuffer* buffer) {
    int32_t replaced = 0;
    for (int32_t row = 1; row <= r->rowCount; ++row) {
        int32_t record = ListOutputRecord(r, row);
        if (record >= 1) replaced += ListExportRow(r, buffer, record);
    }
    return replaced;
}

int32_t ListExportToURL(ListWindowRecord* r, const std::string& path, int32_t* replaced) {
    if (replaced) *replaced = 0;
    if (!r || !r->header) return kStatusNoTextBuffer;
    TextOutputBuffer* buffer = TextOutputBufferCreate(int32_t(r->exportOptions & 3));
    if (!buffer) return kStatusNoTextBuffer;
    int32_t lost = 0;
    if (r->flags & kListExportTitles) lost += ListExportTitleLine(r, buffer);
    lost += ListExportRows(r, buffer);
    if (replaced) *replaced = lost;
    // An export without rows and titles is an empty file, which is written as such and is no failure.
    size_t n = DataLength(buffer);
    int32_t status = n > 0 ? URLWriteData(path, buffer) : (FilesWriteAtomic(path, nullptr, 0) == 0 ? 0 : -1);
    ReleaseRef(buffer);
    return status;
}

// The two forms of the export: tab-separated text and comma-separated values, each in the list's encoding.
int32_t ListExportTxt(ListWindowRecord* r, const std::string& path, int32_t* replaced) {
    return ListExportToURL(r, path, replaced);
}

int32_t ListExportCsv(ListWindowRecord* r, const std::string& path, int32_t* replaced) {
    return ListExportToURL(r, path, replaced);
}

int32_t ListExportJob(ListWindowRecord* r) {
    if (!r) return kStatusOK;
    ShortString name{};
    GetListText(name, int32_t(KindOf(r)), 10, 0);
    std::string path = PanelSaveFile(ShortStringToStd(name), CommaSeparated(r) ? "csv" : "txt", kPanelListExport);
    if (path.empty()) return kStatusCancel;
    int32_t replaced = 0;
    int32_t status = CommaSeparated(r) ? ListExportCsv(r, path, &replaced) : ListExportTxt(r, path, &replaced);
    if (status != 0) {
        AlertFileError(path, kMessageExportError, status);
    } else if (replaced > 0) {
        // The file is written; the user learns that some characters are question marks in it.
        ShortString count = ShortStringFrom(std::to_string(replaced));
        ShortString name{};
        URLGetLastComponent(path, name, 255, kTextEncodingUTF8);
        AlertMessage(kMessageExportReplaced, &count, &name);
    }
    return status;
}
