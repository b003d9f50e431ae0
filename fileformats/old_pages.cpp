// Old binary pages: chunks read and turned to host order with every count, offset and size checked against the data,
// the old page settings coded as today's, and the repairs of old symbol conventions.
#include "fileformats/old_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dates.h"
#include "core/debug.h"
#include "core/designations.h"
#include "core/edition.h"
#include "core/file_services.h"
#include "core/number_text.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/file_header.h"
#include "fileformats/old_streams.h"
#include "fileformats/old_swap.h"
#include "fileformats/page_document_files.h"
#include "fileformats/project_package.h"
#include "texts/text_lookup.h"

namespace {

constexpr uint32_t kChunkPage = FourCC("Page"), kChunkLayers = FourCC("layr"), kChunkStyles = FourCC("styl"),
                   kChunkIndex = FourCC("gObj"), kChunkStream = FourCC("gStm"), kChunkExtensions = FourCC("gExp"),
                   kChunkPreview = FourCC("vPDF"), kChunkEnd = FourCC("fEnd");
constexpr uint16_t kEndCode = 15;
constexpr size_t kLayerSize = 40, kEntrySize = 16, kExtHead = 16;

uint32_t BigU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t BigU16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
void Swap32(uint8_t* p) {
    StoreU32(p, BigU32(p));
}
void Swap16(uint8_t* p) {
    StoreU16(p, BigU16(p));
}

size_t SwapRun(uint8_t* item, size_t size, size_t at, int words32, int words16) {
    return OldSwapRun(item, size, at, words32, words16, OldSwapCodes::Page);
}

// The per-layout item converters: a point (two u32), a table column, a label field, a placed symbol, a rail object
// or rail, a list table.
void DocSwapPoint(uint8_t* item, size_t size) {
    SwapRun(item, size, 4, 2, 0);
}

void DocSwapColumnItem(uint8_t* item, size_t size) {
    size_t at = SwapRun(item, size, 4, 1, 4);
    at = SwapRun(item, size, at, 1, 2);
    at = SwapRun(item, size, at, 1, 2);
    at = SwapRun(item, size, at, 1, 2);
    SwapRun(item, size, at, 1, 2);
}

void DocSwapFieldItem(uint8_t* item, size_t size) {
    SwapRun(item, size, 4, 4, 2);
}

void DocSwapSymbolItem(uint8_t* item, size_t size) {
    SwapRun(item, size, 4, 4, 4);
}

void DocSwapRailItem(uint8_t* item, size_t size) {
    SwapRun(item, size, SwapRun(item, size, 4, 4, 6), 2, 0);
}

void DocSwapListItem(uint8_t* item, size_t size) {
    size_t at = SwapRun(item, size, 4, 6, 6); // ... five u16 and the row count n at 38
    uint16_t n = size >= 40 ? LoadU16(item + 38) : 0;
    at = SwapRun(item, size, at, 0, 2);
    SwapRun(item, size, at, 0, n);
}

void SwapObjectPayload(uint8_t* item, size_t size, uint16_t code) {
    if (code == 98 || code == 99 || code == 355) {
        DocSwapPoint(item, size);
        return;
    }
    if (code == 102) {
        DocSwapColumnItem(item, size);
        return;
    }
    if (!(code & 0x80)) {
        OldSwapAttribute(item, size, code, false, OldSwapCodes::Page);
        return;
    }
    uint16_t kind = code & 0xFF;
    switch (kind) {
    case 131:
    case 132:
    case 164:
    case 166:
    case 162:
        SwapRun(item, size, 4, 4, 0);
        break;
    case 161:
        SwapRun(item, size, 4, 2, 0);
        break;
    case 163:
    case 167:
        SwapRun(item, size, 4, 6, 0);
        break;
    case 165:
        SwapRun(item, size, 4, 5, 0);
        break;
    case 168:
    case 169:
    case 170:
        SwapRun(item, size, 4, int(size / 8) * 2, 0);
        break;
    case 171:
    case 174:
    case 184:
    case 185:
        SwapRun(item, size, 4, 4, 2);
        break;
    case 172:
    case 186:
        SwapRun(item, size, 4, 5, 2);
        break;
    case 177:
        DocSwapSymbolItem(item, size);
        break;
    case 178:
    case 209:
    case 210:
        DocSwapRailItem(item, size);
        break;
    case 182:
        DocSwapListItem(item, size);
        break;
    default:
        if (kind >= 192 && kind <= 207) DocSwapFieldItem(item, size);
        break;
    }
}

// A table chunk {element size, count} or {release, element size, count}: the records behind a host-order head
// {count, element size}. None when the count does not fit the bytes (for fixed-size records) or nothing is there.
DataBuffer* TableFrom(const uint8_t* payload, size_t n, bool streamHead, uint32_t* release) {
    if (n < 8) return nullptr;
    uint32_t elementSize, count;
    if (streamHead) {
        if (release) *release = BigU16(payload);
        elementSize = BigU16(payload + 2);
        count = BigU32(payload + 4) & 0xFFFF;
    } else {
        elementSize = BigU32(payload) & 0xFFFF;
        count = BigU32(payload + 4) & 0xFFFF;
    }
    DataBuffer* table = DataCreate(n);
    uint8_t head[8];
    StoreU32(head, count);
    StoreU32(head + 4, elementSize);
    DataAppendBytes(table, head, 8);
    DataAppendBytes(table, payload + 8, int32_t(n - 8));
    return table;
}

uint32_t TableCount(const DataBuffer* t) {
    return t && DataLength(t) >= 8 ? LoadU32(DataBytes(t)) : 0;
}

bool DocSwapLayers(DataBuffer* t) {
    uint32_t count = TableCount(t);
    if (uint64_t(count) * kLayerSize > DataLength(t) - 8) return false;
    uint8_t* b = DataBytes(t) + 8;
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t* r = b + k * kLayerSize;
        Swap16(r);
        Swap16(r + 2);
        Swap32(r + 4);
        if (LoadU16(r + 2) & 0x4)
            for (size_t at = 32; at < 40; at += 2)
                Swap16(r + at);
    }
    StoreU32(DataBytes(t) + 4, kLayerSize);
    return true;
}

bool DocSwapStyles(DataBuffer* t) {
    uint8_t* b = DataBytes(t);
    size_t length = DataLength(t), at = 8;
    uint32_t count = TableCount(t);
    for (uint32_t k = 0; k < count; ++k) {
        if (length - at < 16) return false;
        uint32_t size = BigU32(b + at);
        if (size < 16 || size > length - at) return false;
        uint8_t* r = b + at;
        for (size_t w = 0; w < 16; w += 4)
            Swap32(r + w);
        if (LoadU32(r + 4) == FourCC("dash")) {
            if (size < 24) return false;
            Swap32(r + 16);
            Swap32(r + 20);
            uint32_t n = LoadU32(r + 16);
            if (uint64_t(n) * 4 > size - 24) return false;
            for (uint32_t d = 0; d < n; ++d)
                Swap32(r + 24 + 4 * d);
        } else {
            DebugMessage2(ShortStringFrom("DocSwapStyles"), ShortStringFrom("Unbekannter Style Type!"));
        }
        at += size;
    }
    return true;
}

bool DocSwapObjectIndex(DataBuffer* t) {
    uint32_t count = TableCount(t);
    if (uint64_t(count) * kEntrySize > DataLength(t) - 8) return false;
    uint8_t* b = DataBytes(t) + 8;
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t* e = b + k * kEntrySize;
        Swap32(e);
        Swap32(e + 4);
        // The file counts from the start of the stream chunk, its length-and-tag head included; the stream buffer
        // starts after that head.
        StoreU32(e + 4, LoadU32(e + 4) - 8);
        for (size_t at = 8; at < 16; at += 2)
            Swap16(e + at);
    }
    StoreU32(DataBytes(t) + 4, kEntrySize);
    return true;
}

// Blocks of the object stream: a block whose items do not fit keeps its size but loses its tag, so that it writes
// no object.
bool DocSwapObjects(DataBuffer* t) {
    uint8_t* b = DataBytes(t);
    size_t length = DataLength(t), at = 8;
    uint32_t count = TableCount(t);
    for (uint32_t k = 0; k < count; ++k) {
        if (length - at < 8) return false;
        uint32_t size = BigU32(b + at);
        if (size < 8 || size > length - at) return false;
        Swap32(b + at);
        Swap32(b + at + 4);
        if (!DocSwapObjectItems(b + at + 8, size - 8)) StoreU32(b + at + 4, 0);
        at += size;
    }
    return true;
}

bool SwapExtensions(DataBuffer* t) {
    uint8_t* b = DataBytes(t);
    size_t length = DataLength(t), at = 8;
    uint32_t count = TableCount(t);
    for (uint32_t k = 0; k < count; ++k) {
        if (length - at < kExtHead) return false;
        uint32_t size = BigU32(b + at);
        if (size < kExtHead || size > length - at) return false;
        uint8_t* r = b + at;
        Swap32(r);
        Swap32(r + 4);
        Swap16(r + 8);
        Swap16(r + 10);
        Swap32(r + 12);
        // A damaged drawing stream is dropped from its record; the record keeps its number.
        if (LoadU32(r + 4) == FourCC("xStm") && size >= 17 && !DocSwapDrawingStream(r + kExtHead, size - kExtHead))
            StoreU32(r + 4, 0xFFFFFFFF);
        at += size;
    }
    return true;
}

// Paper and frame of an old page's format in points times the scale.
void PageFormatRectsPt(FloatRect& paper, FloatRect& frame, uint16_t pageFormat, float scale) {
    PaperGetFramePt(paper, frame, pageFormat, scale);
}

// The three chunk layouts: an array {element size, count}, a stream head {release, element size, count}, raw bytes.
DataBuffer* DocReadArrayChunk(const uint8_t* payload, size_t n) {
    return TableFrom(payload, n, false, nullptr);
}

DataBuffer* DocReadStreamChunk(const uint8_t* payload, size_t n, uint32_t* release) {
    return TableFrom(payload, n, true, release);
}

DataBuffer* DocReadRawChunk(const uint8_t* payload, size_t n) {
    DataBuffer* data = DataCreate(n);
    DataAppendBytes(data, payload, int32_t(n));
    return data;
}

void SetRelease(DataBuffer*& slot, DataBuffer* table) {
    ReleaseRef(slot);
    slot = table;
}

// The 'Page' records: each {u32 size, u32 tag, payload}; records of other tags are passed over.
void DocImportPageSettings(OldPageImport& page, const uint8_t* payload, size_t n) {
    page.create = pro.create;
    page.modify = pro.modify;
    page.option = pro.option;
    // The open project's hidden-fields word is in today's bit layout and belongs to another project; the page
    // starts with every label field shown in the old layout, and an old project's conversion gives it its own word.
    page.hide = kOldHideNone;
    int16_t draw[4] = {8, 8, 792, 1128};
    int16_t paths[4] = {10, -56, 128, 128};
    int32_t grid = 0;
    ShortString unit{};
    float scale = 0;
    uint32_t count = n >= 8 ? BigU32(payload + 4) & 0xFFFF : 0;
    size_t at = 8;
    for (uint32_t k = 0; k < count && n - at >= 8; ++k) {
        uint32_t size = BigU32(payload + at), tag = BigU32(payload + at + 4);
        if (size < 8 || size > n - at) break;
        const uint8_t* p = payload + at + 8;
        size_t m = size - 8;
        if (tag == FourCC("date") && m >= 8) {
            page.create = BigU32(p);
            page.modify = BigU32(p + 4);
        } else if (tag == FourCC("dfmt") && m >= 4) {
            page.dateFormat = BigU16(p);
            page.dateWord = BigU16(p + 2);
        } else if (tag == FourCC("draw") && m >= 8) {
            for (int j = 0; j < 4; ++j)
                draw[j] = int16_t(BigU16(p + 2 * j));
        } else if (tag == FourCC("grid") && m >= 4) {
            grid = int32_t(BigU32(p));
        } else if (tag == FourCC("pfad") && m >= 8) {
            for (int j = 0; j < 4; ++j)
                paths[j] = int16_t(BigU16(p + 2 * j));
        } else if (tag == FourCC("pfmt") && m >= 4) {
            page.pageFormat = BigU16(p);
            page.pageNumber = BigU16(p + 2);
        } else if (tag == FourCC("scal") && m >= 4) {
            uint32_t bits = BigU32(p);
            std::memcpy(&scale, &bits, 4);
        } else if (tag == FourCC("kfmt") && m >= 2) {
            page.kenFormat = BigU16(p);
        } else if (tag == FourCC("unit") && m >= 1) {
            // A short string of at most 16 bytes.
            size_t len = std::min<size_t>({p[0], m - 1, 16});
            unit = ShortStringFrom(std::string_view(reinterpret_cast<const char*>(p + 1), len));
        }
        at += size;
    }
    // A date the old file or the project leaves open is today's.
    if (page.create == 0) page.create = DateGetToday();
    if (page.modify == 0) page.modify = DateGetToday();
    page.grid = DocImportGrid(grid);
    page.unit = DocImportUnit(unit);
    page.drawingScale = DocImportScale(scale);
    DocImportGeometry(page, draw, paths);
}

// Entries of the object index as spans: status, block offset; block bytes and size when the block lies in the
// stream.
struct EntryView {
    uint8_t* entry;
    uint8_t* block; // none when the offset leaves the stream
    size_t size;
};

EntryView EntryAt(OldPageImport& page, uint32_t k) {
    EntryView v{DataBytes(page.index) + 8 + k * kEntrySize, nullptr, 0};
    OldBlock b = OldStreamBlockAt(page.stream, LoadU32(v.entry + 4));
    // The stream belongs to the import record, which the repairs change in place.
    v.block = const_cast<uint8_t*>(b.block);
    v.size = b.size;
    return v;
}

template <class F> void ForEachItem(uint8_t* block, size_t size, F take) {
    for (size_t at = 8; size - at >= 4;) {
        uint16_t code = LoadU16(block + at), n = LoadU16(block + at + 2);
        if (code == kEndCode || n < 4 || n > size - at) break;
        if (!take(block + at, code, size_t(n))) break;
        at += n;
    }
}

// Release-0 pages drew graphic symbols as symbols with a stream of their own: they become pictures of that stream.
void DocConvertGraphicSymbols(OldPageImport& page) {
    uint32_t count = TableCount(page.index);
    int32_t depth = 0;
    for (uint32_t k = 0; k < count; ++k) {
        EntryView v = EntryAt(page, k);
        uint32_t status = LoadU32(v.entry);
        if (status & kStatusDeleted) continue;
        uint32_t code = status & 0xFF;
        if (code == 132) ++depth;
        if (code == 123 && depth > 0) --depth;
        if (depth > 0 || code != 177 || !v.block || LoadU32(v.block + 4) != FourCC("symb")) continue;
        StoreU32(v.block + 4, FourCC("pict"));
        bool turned = false;
        ForEachItem(v.block, v.size, [&](uint8_t* item, uint16_t c, size_t n) {
            if (c == 36 && n >= 8) StoreU32(item + 4, 0);
            if (c == 177 && n >= 24) {
                StoreU16(item, 0x08AC);
                StoreU32(item + 20, FourCC("xStm"));
                turned = true;
            }
            return true;
        });
        if (turned) StoreU32(v.entry, 0x8AC);
    }
}

// The data of extension record n (1-based) of the page: what follows its 16-byte head; none when there is no such
// record or it holds nothing.
uint8_t* OldExtensionData(OldPageImport& page, uint32_t n, size_t& size) {
    size = 0;
    if (!page.extensions || n < 1) return nullptr;
    uint8_t* b = DataBytes(page.extensions);
    size_t length = DataLength(page.extensions), at = 8;
    uint32_t count = TableCount(page.extensions);
    for (uint32_t k = 1; k <= count && length - at >= kExtHead; ++k) {
        uint32_t recordSize = LoadU32(b + at);
        if (recordSize < kExtHead || recordSize > length - at) return nullptr;
        if (k == n) {
            size = recordSize - kExtHead;
            return size ? b + at + kExtHead : nullptr;
        }
        at += recordSize;
    }
    return nullptr;
}

// The label fields after a symbol's entry, up to its group's end, decide its kind: a device tag field makes it a
// main reference (bit 0x1000). Under the field-code conversion the device tag of an interruption point (0x100), or
// of an alias once a main reference (0x1180), becomes its text field 1, and the alias's text fields move up by one.
// The kind is stored back in the symbol's main item and returned; a kind below 1 is left alone.
int32_t DocFixSymbolFields(OldPageImport& page, uint32_t symbol, uint8_t* item, size_t n, uint32_t count) {
    if (n < 22) return 0;
    int32_t kind = int16_t(LoadU16(item + 20));
    if (kind < 1) return kind;
    bool conversion = FieldCodeConversion();
    for (uint32_t k = symbol + 1; k < count; ++k) {
        uint8_t* e = DataBytes(page.index) + 8 + k * kEntrySize;
        uint32_t status = LoadU32(e), code = status & 0xFF;
        if (code == 123) break;
        if (code == 193) {
            if (!conversion) {
                kind |= 0x1000;
            } else if (kind == 0x100) {
                StoreU32(e, (status & 0xFF000000) | 201);
            } else {
                kind |= 0x1000;
                if (kind == 0x1180) StoreU32(e, (status & 0xFF000000) | 201);
            }
        } else if (conversion && code >= 201 && code <= 204 && kind == 0x1180) {
            StoreU32(e, status + 1);
        }
    }
    StoreU16(item + 20, uint16_t(kind));
    return kind;
}

// A symbol's kind as its drawing stream and reference tell it: an alias (0x180) takes its reference's kind, an
// interruption point drawn by one of the two direction symbols (known by identifier and stamp) takes that
// direction, in its reference too. The stream keeps the kind. Nothing without the stream.
void DocFixSymbolKind(OldPageImport& page, uint8_t* item, size_t n, int32_t kind) {
    if (n < 28) return;
    size_t size = 0;
    uint8_t* stream = OldExtensionData(page, LoadU16(item + 26), size);
    if (!stream || size < kOldStreamHead) return;
    uint32_t reference = LoadU16(item + 22);
    bool referenced = reference >= 1 && reference <= SymRefCount();
    if (kind == 0x180) {
        if (referenced) kind = int32_t(SymRefGetKind(reference));
    } else if (kind == 0x100) {
        uint32_t id = LoadU32(stream + 4), stamp = LoadU32(stream + 12);
        if (id == 7940 && stamp == 0xC4ACB86A)
            kind = 0x101;
        else if (id == 7939 && stamp == 0xC4ACB852)
            kind = 0x102;
        if (kind != 0x100 && referenced) SymRefSetKind(reference, uint32_t(kind));
    }
    StoreU16(stream + 10, uint16_t(kind));
}

// One symbol group after its begin entry, up to its end entry: answer fields numbered in order, each symbol's
// fields and kind made whole.
void DocFixSymbolGroup(OldPageImport& page, uint32_t begin, uint32_t count) {
    uint16_t answer = 0;
    for (uint32_t j = begin + 1; j < count; ++j) {
        EntryView v = EntryAt(page, j);
        uint32_t s = LoadU32(v.entry);
        if ((s & 0xFF) == 123) break;
        if (!(s & 0x80) || !v.block) continue;
        ForEachItem(v.block, v.size, [&](uint8_t* item, uint16_t c, size_t n) {
            if (c == 197 && n >= 22) StoreU16(item + 20, answer++);
            if (c == 177 || c == 178) {
                int32_t kind = DocFixSymbolFields(page, j, item, n, count);
                if (kind != 0) DocFixSymbolKind(page, item, n, kind);
            }
            return true;
        });
    }
}

void DocFixSymbolGroups(OldPageImport& page) {
    uint32_t count = TableCount(page.index);
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t* e = DataBytes(page.index) + 8 + k * kEntrySize;
        uint32_t status = LoadU32(e);
        if ((status & 0xFF) != 132 || (status & kStatusDeleted)) continue;
        if (k + 1 < count) {
            uint8_t* next = e + kEntrySize;
            if (LoadU32(next) == 123) {
                StoreU32(e, (status | kStatusDeleted) & ~kStatusSelected);
                StoreU32(next, 0x80007B);
                continue;
            }
        }
        DocFixSymbolGroup(page, k, count);
    }
}

void CountDeleted(OldPageImport& page) {
    uint32_t count = TableCount(page.index), deleted = 0;
    for (uint32_t k = 0; k < count; ++k)
        if (LoadU32(DataBytes(page.index) + 8 + k * kEntrySize) & kStatusDeleted) ++deleted;
    if (deleted) DebugMessage(ShortStringFrom("DocImportCheck: Deleted Objects"));
}

void DocImportFixups(OldPageImport& page) {
    if (!page.index || !page.stream) return;
    if (page.release == 0) DocConvertGraphicSymbols(page);
    DocFixSymbolGroups(page);
    CountDeleted(page);
}

} // namespace

OldBlock OldStreamBlockAt(const DataBuffer* stream, uint32_t offset) {
    // Blocks are addressed from the start of the stream buffer: its 8-byte head comes first.
    size_t length = stream ? DataLength(stream) : 0;
    if (offset < 8 || offset > length || length - offset < 8) return {nullptr, 0};
    const uint8_t* block = DataBytes(stream) + offset;
    uint32_t size = LoadU32(block);
    if (size < 8 || size > length - offset) return {nullptr, 0};
    return {block, size_t(size)};
}

bool DocSwapExtensions(DataBuffer* table) {
    return SwapExtensions(table);
}

void DocImportRelease(OldPageImport& page) {
    for (DataBuffer** slot : {&page.preview, &page.styles, &page.layers, &page.index, &page.stream, &page.extensions})
        *slot = ReleaseRef(*slot);
}

bool DocSwapObjectItems(uint8_t* items, size_t size) {
    for (size_t at = 0; size - at >= 4;) {
        uint16_t code = BigU16(items + at), n = BigU16(items + at + 2);
        Swap16(items + at);
        Swap16(items + at + 2);
        if (code == kEndCode) return true;
        if (n < 4 || n > size - at) return false;
        SwapObjectPayload(items + at, n, code);
        at += n;
    }
    // Blocks may end at their size without an end item.
    return true;
}

bool DocSwapDrawingStream(uint8_t* s, size_t size) {
    if (size < kOldStreamHead) return false;
    Swap32(s);
    Swap32(s + 4);
    Swap16(s + 8);
    Swap16(s + 10);
    Swap32(s + 12);
    for (size_t k = 16; k < 24; k += 2)
        Swap16(s + k);
    return DocSwapStreamItems(s, size);
}

bool DocSwapStreamItems(uint8_t* s, size_t size) {
    for (size_t at = kOldStreamHead; size - at >= 4;) {
        uint16_t code = BigU16(s + at), n = BigU16(s + at + 2);
        Swap16(s + at);
        Swap16(s + at + 2);
        if (code == kEndCode) return true;
        if (n < 4 || n > size - at) return false;
        OldSwapStreamPayload(s + at, n, code, OldSwapCodes::Page);
        // A picture item carries its bytes behind its size.
        if ((code & 0xFF) == 156 && (code & 0x80)) {
            if (n < 24) return false;
            uint32_t bytes = LoadU32(s + at + 20);
            if (bytes > size - at - n) return false;
            at += bytes;
        }
        at += n;
    }
    return true;
}

int32_t DocImportGrid(int32_t g) {
    uint32_t u = uint32_t(g);
    if (g < 0 || u > 0xFFFFFF) {
        static constexpr int32_t kLow[8] = {0, 1, 2, 4, 5, 8, 10, 20};
        return (u & 15) < 8 ? kLow[u & 15] : 10;
    }
    if (u & 0xFFFF) {
        switch (u) {
        case 0x16AD5:
            return 2;
        case 0x2D5AA:
            return 4;
        case 0x5AB54:
            return 8;
        case 0xE2C52:
            return 20;
        default:
            return 10;
        }
    }
    switch (u >> 16) {
    case 16:
        return 20;
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 5;
    default:
        return 10;
    }
}

float OldGridSize(int32_t code) {
    // Codes name the grid in points; code 0 is the finest grid.
    return code == 0 ? 0.5f : float(code);
}

int32_t DocImportUnit(const ShortString& unit) {
    std::string_view u = ShortStringView(unit);
    if (u == "mm") return 1;
    if (u == "cm") return 2;
    if (u == "dm") return 3;
    if (u == "m") return 4;
    return 0;
}

float DocImportScale(float s) {
    if (!(s >= 0.001f && s <= 1000.0f)) return 1.0f;
    return float(std::nearbyint(double(s) * 1000.0) / 1000.0);
}

void DocImportGeometry(OldPageImport& page, const int16_t draw[4], const int16_t paths[4]) {
    const double s = kOldPointFactor;
    page.res = 90;
    page.pageFormat &= 15;
    FloatRect sheet{}, frame{};
    PageFormatRectsPt(sheet, frame, page.pageFormat, float(s));
    page.paper[0] = sheet.x;
    page.paper[1] = sheet.y;
    page.paper[2] = sheet.w;
    page.paper[3] = sheet.h;
    page.frame[0] = frame.x;
    page.frame[1] = frame.y;
    page.frame[2] = frame.w;
    page.frame[3] = frame.h;
    int32_t top = draw[0], left = draw[1];
    page.paths[0] = float(double(frame.x) - std::nearbyint(double(left - paths[1]) * s));
    page.paths[1] = float(double(frame.y) - std::nearbyint(double(top - paths[0]) * s));
    page.paths[2] = float(paths[3] * s);
    page.paths[3] = float(paths[2] * s);
    int32_t L = left, T = top;
    if (page.pageFormat == 0 && L == 32) {
        page.paths[0] += 40;
        L = 0;
    }
    if (page.pageFormat == 8 && T == 32) {
        page.paths[1] += 40;
        T = 0;
    }
    page.dx = float(double(frame.x) - std::nearbyint(L * s));
    page.dy = float(double(sheet.h) - double(frame.y) + std::nearbyint(T * s));
    page.zero[0] = page.paths[0];
    page.zero[1] = page.paths[1];
    if (page.zero[0] < 0) page.zero[0] += page.paths[2];
    if (page.zero[1] < 0) page.zero[1] += page.paths[3];
}

namespace {

// Layer 1 is the page's layer of all objects, named as the list of layers names it in the program's language.
void DocImportLayerName(OldPageImport& page) {
    if (TableCount(page.layers) == 0) return;
    uint8_t* r = DataBytes(page.layers) + 8;
    bool dxf = LoadU16(r + 2) & 0x4;
    size_t room = dxf ? 24 : 32;
    ShortString name;
    GetListText(name, 3, 22, -1);
    std::memset(r + 8, 0, room);
    r[8] = uint8_t(std::min<size_t>(name.length, room - 1));
    std::memcpy(r + 9, name.text, r[8]);
}

} // namespace

OSStatusCode DocImportChunks(const uint8_t* image, size_t size, size_t at, OldPageImport& page) {
    while (size - at >= 8 && at <= size) {
        uint32_t length = BigU32(image + at), tag = BigU32(image + at + 4);
        if (tag == kChunkEnd) break;
        if (length < 8 || length > size - at) return kStatusFileDamaged;
        const uint8_t* payload = image + at + 8;
        size_t n = length - 8;
        at += length;
        if (length < 9) continue;
        bool fits = true;
        switch (tag) {
        case kChunkPage:
            DocImportPageSettings(page, payload, n);
            continue;
        case kChunkPreview:
            page.preview = ReleaseRef(page.preview);
            page.preview = DocReadRawChunk(payload, n);
            continue;
        case kChunkLayers:
            SetRelease(page.layers, DocReadArrayChunk(payload, n));
            fits = page.layers && DocSwapLayers(page.layers);
            break;
        case kChunkStyles:
            SetRelease(page.styles, DocReadArrayChunk(payload, n));
            fits = page.styles && DocSwapStyles(page.styles);
            break;
        case kChunkIndex: {
            uint32_t release = 0;
            SetRelease(page.index, DocReadStreamChunk(payload, n, &release));
            page.release = int32_t(release);
            fits = page.index && DocSwapObjectIndex(page.index);
            break;
        }
        case kChunkStream:
            SetRelease(page.stream, DocReadStreamChunk(payload, n, nullptr));
            fits = page.stream && DocSwapObjects(page.stream);
            break;
        case kChunkExtensions:
            SetRelease(page.extensions, DocReadArrayChunk(payload, n));
            fits = page.extensions && SwapExtensions(page.extensions);
            break;
        default:
            continue;
        }
        if (!fits) return kStatusFileDamaged;
    }
    DocImportLayerName(page);
    return kStatusOK;
}

OSStatusCode DocImportImage(const uint8_t* image, size_t size, OldPageImport& page) {
    if (size < size_t(kFileHeaderSize) || BigU32(image + 8) != kFileVersionOld1) {
        DebugMessage(ShortStringFrom("DocImportStuff Version"));
        return kStatusBadVersion;
    }
    // Settings of a page without a 'Page' chunk.
    DocImportPageSettings(page, nullptr, 0);
    OSStatusCode status = DocImportChunks(image, size, size_t(kFileHeaderSize), page);
    if (status != kStatusOK) {
        DebugMessage(ShortStringFrom("DocImportFile Error"));
        DocImportRelease(page);
        return status;
    }
    DocImportFixups(page);
    // A page document brings its designation format into the one project record all open pages share.
    if (EditionCurrent() != Edition::Zarvo) BmkFlagsFromOld(page.kenFormat);
    return kStatusOK;
}

namespace {

// Reads an opened old page file and closes it.
OSStatusCode DocImportOpened(int32_t fd, OldPageImport& page) {
    int64_t size = FileGetSize(fd);
    DataBuffer* data = size > 0 && size <= kOldPageMaxBytes ? FileReadAll(fd) : nullptr;
    FileClose(fd);
    if (!data) return size > kOldPageMaxBytes ? kStatusFileDamaged : kStatusCannotOpen;
    OSStatusCode status = DocImportImage(DataBytes(data), DataLength(data), page);
    ReleaseRef(data);
    return status;
}

} // namespace

OSStatusCode DocImportFile(const std::string& path, OldPageImport& page) {
    int32_t fd = URLOpenFile(path, 0);
    if (fd < 0) return kStatusCannotOpen;
    return DocImportOpened(fd, page);
}

std::string OldPagePath(const std::string& folder, const std::string& name, int32_t page, bool extensions) {
    ShortString suffix = ShortStringFrom("_000");
    FillNumberTemplate(suffix, page);
    return folder + "/" + name + std::string(ShortStringView(suffix)) + (extensions ? ".vrp" : "");
}

OSStatusCode DocImportPage(const std::string& folder, const std::string& name, int32_t number, bool extensions,
                           OldPageImport& page) {
    std::string path = OldPagePath(folder, name, number, extensions);
    int32_t fd = URLOpenFile(path, 0);
    OSStatusCode status = fd < 0 ? kStatusCannotOpen : DocImportOpened(fd, page);
    if (status == kStatusCannotOpen) {
        ShortString note = ShortStringFrom("DocImportPage refNum: ");
        PStringAppend(note, std::string_view(path).substr(folder.size() + 1));
        DebugMessage(note);
        return kStatusCreatePageFile;
    }
    return status;
}
