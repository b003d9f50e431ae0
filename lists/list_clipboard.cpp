// Rows of a list as plain text on the clipboard.
#include "lists/list_clipboard.h"

#include <algorithm>

#include "core/data_buffer.h"
#include "lists/list_window.h"
#include "platform/pasteboard.h"
#include "platform/textview.h"

// Carries list rows as text to and from the clipboard and keeps a row buffer in the list's record.
// Reading takes the clipboard's text or else its UTF-16 form, and brings line ends to CR, the row
// mark by which the table functions measure the text and cut out cells. The row buffer is separate
// from that text: its data, count and saved selection are set together.
bool ListPasteboardPutData(const std::string& utf8) {
    return ClipboardPutText(utf8);
}

// Without a byte order mark the data is read as little-endian. Decoding stops at a zero unit, and
// an odd last byte is ignored.
std::string ListTextFromUTF16(const std::vector<uint8_t>& data) {
    std::string out;
    size_t at = 0;
    bool big = false;
    if (data.size() >= 2 && ((data[0] == 0xFE && data[1] == 0xFF) || (data[0] == 0xFF && data[1] == 0xFE))) {
        big = data[0] == 0xFE;
        at = 2;
    }
    auto unit = [&](size_t i) {
        return big ? uint32_t(data[i] << 8 | data[i + 1]) : uint32_t(data[i + 1] << 8 | data[i]);
    };
    while (at + 1 < data.size()) {
        uint32_t c = unit(at);
        at += 2;
        if (c == 0) break;
        // Both halves of a surrogate pair must be present: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < data.size() && unit(at) >= 0xDC00 && unit(at) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(at) - 0xDC00);
            at += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // An unpaired surrogate has no valid UTF-8 form. Only its own two bytes are used up,
            // so the unit after it is still decoded.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// The clipboard's UTF-16 text, which some programs offer without a UTF-8 form.
bool ClipboardUTF16Text(std::string& utf8) {
    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    if (board == nullptr) return false;
    std::vector<uint8_t> data;
    bool got = PasteboardCopyItemFlavourData(board, 1, kFlavourUTF16Text, data);
    PasteboardRelease(board);
    if (got) utf8 = ListTextFromUTF16(data);
    return got;
}

} // namespace

bool ListPasteboardCopyData(std::string& utf8) {
    std::string text;
    if (!ClipboardGetText(text) && !ClipboardUTF16Text(text)) return false;
    // Rows end in CR here; the clipboard (and text from other programs) may end them in LF or CR LF.
    utf8.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // Dropping the CR of a CR LF leaves the LF to become the one CR, so no empty row appears
        // between two rows.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        utf8 += text[i] == '\n' ? '\r' : text[i];
    }
    return true;
}

// Rows are counted by their CRs and columns by the tabs before the first CR: "a\tb\rc\td\r" gives
// 2 rows and 2 columns.
bool ListTextTableSize(const std::string& text, int32_t& rows, int32_t& columns) {
    rows = 0;
    columns = 1;
    bool beforeFirstReturn = true;
    for (char c : text) {
        if (c == '\r') {
            ++rows;
            beforeFirstReturn = false;
        } else if (c == '\t' && beforeFirstReturn) {
            ++columns;
        }
    }
    if (rows == 0) rows = 1;
    return !text.empty();
}

// Row and column count from 0. Each loop stops just past the last separator it skips; a row beyond
// the text leaves out empty.
void ListTextTableCell(const std::string& text, ShortString& out, int32_t row, int32_t column) {
    out.length = 0;
    size_t i = 0;
    for (int32_t skipped = 0; skipped < row && i < text.size(); ++i)
        if (text[i] == '\r') ++skipped;
    for (int32_t skipped = 0; skipped < column && i < text.size(); ++i)
        if (text[i] == '\t') ++skipped;
    size_t end = i;
    // The cast keeps UTF-8 bytes above 127 from comparing as negative where char is signed.
    while (end < text.size() && uint8_t(text[end]) >= 32 && text[end] != 127)
        ++end;
    out = ShortStringFrom(text.substr(i, end - i), 255);
}

void ListRowBufferClear(ListWindowRecord* r) {
    if (r == nullptr) return;
    r->rowBuffer = ReleaseRef(r->rowBuffer);
    r->rowBufferCount = 0;
}

// The old buffer goes first, so a count below 1 or a failed DataCreate leaves the record with
// none.
int32_t ListRowBufferNew(ListWindowRecord* r, int32_t count) {
    if (r == nullptr) return 0;
    ListRowBufferClear(r);
    if (count < 1) return 0;
    r->rowBuffer = DataCreate();
    if (r->rowBuffer == nullptr) return 0;
    r->rowBufferCount = count;
    std::copy(std::begin(r->selection), std::end(r->selection), std::begin(r->rowBufferSelection));
    return count;
}

bool ListRowBufferHolds(const ListWindowRecord* r) {
    return r && r->rowBuffer && r->rowBufferCount >= 1;
}
