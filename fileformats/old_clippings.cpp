// Old clippings: the chunks read and turned to host order with every size checked, the scrap's blocks written as
// objects and extensions of today's clipping file, and the conversion in place that never loses the old file.
#include "fileformats/old_clippings.h"

#include <algorithm>
#include <cstring>

#include "core/file_services.h"
#include "core/graphic_extension.h"
#include "core/short_string.h"
#include "core/text_encoding.h"
#include "fileformats/file_header.h"
#include "fileformats/key_lines.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_streams.h"
#include "platform/file_io.h"

namespace {

constexpr uint32_t kChunkScrap = FourCC("scrp"), kChunkPreview = FourCC("vPDF"), kChunkEnd = FourCC("fEnd");
constexpr size_t kScrapHead = 16; // u32, u32 block count, four i16 bounds
constexpr size_t kExtHead = 16;
constexpr int64_t kClipMaxBytes = 256LL * 1024 * 1024;

uint32_t BigU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t BigU16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

bool IsExtensionTag(uint32_t tag) {
    return (tag >> 24) == 'x';
}

// The scrap's header in host order: its two words and four bounds.
void ClipSwapScrapHeader(uint8_t* payload) {
    StoreU32(payload, BigU32(payload));
    StoreU32(payload + 4, BigU32(payload + 4));
    for (size_t k = 8; k < 16; k += 2)
        StoreU16(payload + k, BigU16(payload + k));
}

// The scrap's blocks in host order; false when a block's size leaves the scrap.
bool ClipSwapScrapBlocks(uint8_t* payload, size_t n) {
    uint32_t count = LoadU32(payload + 4);
    size_t at = kScrapHead;
    for (uint32_t k = 0; k < count; ++k) {
        if (n - at < 8) return false;
        uint8_t* b = payload + at;
        uint32_t size = BigU32(b), tag = BigU32(b + 4);
        if (size < 8 || size > n - at) return false;
        StoreU32(b, size);
        StoreU32(b + 4, tag);
        if (IsExtensionTag(tag)) {
            if (size < kExtHead) return false;
            StoreU16(b + 8, BigU16(b + 8));
            StoreU16(b + 10, BigU16(b + 10));
            StoreU32(b + 12, BigU32(b + 12));
            if (tag == FourCC("xStm") && size > kExtHead && !DocSwapDrawingStream(b + kExtHead, size - kExtHead))
                StoreU32(b + 4, 0xFFFFFFFF); // a damaged stream is left out
        } else if (!DocSwapObjectItems(b + 8, size - 8)) {
            StoreU32(b + 4, 0); // a damaged object is left out
        }
        at += size;
    }
    return true;
}

// The scrap's header and blocks in host order; false when a block's size leaves the scrap.
bool SwapScrap(uint8_t* payload, size_t n) {
    if (n < kScrapHead) return false;
    ClipSwapScrapHeader(payload);
    return ClipSwapScrapBlocks(payload, n);
}

const char* ClipWriteOldObjectName(uint32_t tag, const uint8_t* items, size_t size) {
    static constexpr struct {
        const char tag[5];
        const char* name;
    } kNames[] = {{"pnt ", "Point"}, {"work", "Work"}, {"line", "Line"}, {"list", "List"}, {"curv", "Curve"},
                  {"feld", "Feld"},  {"rect", "Rect"}, {"memo", "Memo"}, {"rrct", "RRect"}, {"logo", "Logo"},
                  {"oval", "Oval"},  {"form", "Form"}, {"arc ", "Arc"},  {"pict", "Pict"},  {"poly", "Poly"},
                  {"text", "Text"},  {"path", "QPath"}, {"symb", "Symb"}, {"rail", "Rail"},  {"cond", "Cond"},
                  {"qPin", "qPin"},  {"sBeg", "SBeg"}, {"sEnd", "SEnd"}, {"sKen", "sKen"},  {"sAnl", "sAnl"},
                  {"sOrt", "sOrt"},  {"sLge", "sLge"}, {"sAns", "sAns"}, {"sQue", "sQue"},  {"sTyp", "sTyp"},
                  {"sBez", "sBez"},  {"sBem", "sBem"}, {"sTx1", "sTx1"}, {"sTx2", "sTx2"},  {"sTx3", "sTx3"},
                  {"sTx4", "sTx4"},  {"sPnt", "sPnt"}};
    for (const auto& e : kNames)
        if (FourCC(e.tag) == tag) return e.name;
    if (tag != FourCC("sFld")) return nullptr;
    // A field block is named by its first main item.
    for (size_t at = 0; size - at >= 4;) {
        uint16_t code = LoadU16(items + at), n = LoadU16(items + at + 2);
        if (code == 15 || n < 4 || n > size - at) break;
        if (code & 0x80) {
            switch (code) {
            case 193:
                return "sKen";
            case 194:
                return "sAnl";
            case 195:
                return "sOrt";
            case 196:
                return "sLge";
            case 197:
                return "sAns";
            case 198:
                return "sQue";
            case 200:
                return "sTyp";
            case 201:
                return "sBez";
            case 206:
                return "sBem";
            default:
                return nullptr;
            }
        }
        at += n;
    }
    return nullptr;
}

// The kind (low byte) and kind flags (bits 8-11) of a block's first main item, as an index entry holds them.
uint32_t MainItemStatus(const uint8_t* items, size_t size) {
    for (size_t at = 0; size - at >= 4;) {
        uint16_t code = LoadU16(items + at), n = LoadU16(items + at + 2);
        if (code == 15 || n < 4 || n > size - at) break;
        if (code & 0x80) return code & 0xFFFu;
        at += n;
    }
    return 0;
}

// An extension block: "Ext" with the writer's extension reference and the entry, as a page conversion writes it;
// nothing for a picture of the outdated format or a damaged stream. The writer's transform is kept.
void ClipWriteOldExtension(KeyWriter& w, const uint8_t* b, uint32_t size) {
    uint32_t tag = LoadU32(b + 4);
    if (tag == FourCC("xPic") || tag == 0xFFFFFFFF) return;
    DataWriteInt(w.buffer, "Ext", int32_t(w.extReference));
    float scale = w.scale, dx = w.dx, dy = w.dy;
    AffineMatrix m = w.transform;
    DocConvertExtension(w, b, size);
    w.scale = scale;
    w.dx = dx;
    w.dy = dy;
    w.transform = m;
}

void ClipWriteOldObjects(KeyWriter& w, const DataBuffer* scrap) {
    const uint8_t* payload = DataBytes(scrap) + 8;
    size_t n = DataLength(scrap) - 8;
    uint32_t count = LoadU32(payload + 4);
    DataWriteCount(w.buffer, "OBJECTS", count);
    size_t at = kScrapHead;
    for (uint32_t k = 0; k < count && n - at >= 8; ++k) {
        const uint8_t* b = payload + at;
        uint32_t size = LoadU32(b), tag = LoadU32(b + 4);
        if (size < 8 || size > n - at) break;
        at += size;
        if (IsExtensionTag(tag)) {
            ClipWriteOldExtension(w, b, size);
            continue;
        }
        const char* name = ClipWriteOldObjectName(tag, b + 8, size - 8);
        if (!name) continue;
        DataWriteText(w.buffer, "Obj", name);
        // A clipping keeps no index entries: the kind and its flags come from the first main item's code.
        DocConvertItems(w, b + 8, size - 8, MainItemStatus(b + 8, size - 8));
        DataWriteLine(w.buffer, "End");
    }
    DataWriteLine(w.buffer, "END");
}

} // namespace

void OldClipRelease(OldClipImport& clip) {
    clip.preview = ReleaseRef(clip.preview);
    clip.scrap = ReleaseRef(clip.scrap);
}

namespace {

// The 'scrp' chunk laid out whole (its 8 header bytes first), in host order, with the frame from its bounds; false
// when its blocks leave it.
bool ClipReadScrap(const uint8_t* chunk, uint32_t length, OldClipImport& clip) {
    ReleaseRef(clip.scrap);
    clip.scrap = DataCreate(length);
    DataAppendBytes(clip.scrap, chunk, int32_t(length));
    uint8_t* b = DataBytes(clip.scrap);
    if (!SwapScrap(b + 8, length - 8)) return false;
    int16_t top = LoadI16(b + 16), left = LoadI16(b + 18), bottom = LoadI16(b + 20), right = LoadI16(b + 22);
    clip.frame[0] = left;
    clip.frame[1] = top;
    clip.frame[2] = float(right - left);
    clip.frame[3] = float(bottom - top);
    return true;
}

} // namespace

OSStatusCode ClipImportChunks(const uint8_t* image, size_t size, OldClipImport& clip) {
    if (size < size_t(kFileHeaderSize) || BigU32(image + 8) != kFileVersionOld1) return kStatusBadVersion;
    for (size_t at = size_t(kFileHeaderSize); size - at >= 8;) {
        uint32_t length = BigU32(image + at), tag = BigU32(image + at + 4);
        if (tag == kChunkEnd) break;
        if (length < 8 || length > size - at) return kStatusFileDamaged;
        const uint8_t* chunk = image + at;
        at += length;
        if (length < 9) continue;
        if (tag == kChunkPreview) {
            ReleaseRef(clip.preview);
            clip.preview = DataCreate(length - 8);
            DataAppendBytes(clip.preview, chunk + 8, int32_t(length - 8));
        } else if (tag == kChunkScrap) {
            if (!ClipReadScrap(chunk, length, clip)) return kStatusFileDamaged;
        }
    }
    return kStatusOK;
}

OSStatusCode ClipWriteConverted(int32_t fd, const OldClipImport& clip) {
    int32_t header = FileWriteHeader(fd, kFileTypeClipping, kFileVersionText);
    if (header < 1) return header < 0 ? header : kStatusSilent;
    KeyWriter w{};
    KeyWriterInit(w, fd, 0, kTextEncodingMacRoman);
    // Old clipping coordinates are 16.16 fixed-point document units.
    w.scale = float(1.0 / 65536.0);
    w.dx = w.dy = 0;
    TransformSetScaleFlip(w.transform, 0, 0, w.scale);
    if (clip.preview && DataLength(clip.preview) > 0 && FileWritePreview(fd, clip.preview) < 1) w.status = -1;
    if (KeyWriterOpenBuffer(w)) {
        DataWriteLine(w.buffer, "HEADER");
        DataWriteRect(w.buffer, "frame", clip.frame);
        DataWriteLine(w.buffer, "END");
        KeyWriterFlush(w);
    } else {
        w.status = -2;
    }
    if (clip.scrap && DataLength(clip.scrap) >= 8 + kScrapHead) {
        if (KeyWriterOpenBuffer(w)) {
            DocConvertResetObjects(w);
            ClipWriteOldObjects(w, clip.scrap);
            KeyWriterFlush(w);
        } else {
            w.status = -2;
        }
    }
    int64_t eof = FileWriteLine(fd, "EOF");
    if (eof < 1) return eof < 0 ? OSStatusCode(eof) : kStatusSilent;
    return w.status < 0 ? OSStatusCode(w.status) : kStatusOK;
}

OSStatusCode ClipConvertFile(const std::string& path) {
    int32_t in = URLOpenFile(path, 0);
    if (in < 0) return kStatusCannotOpen;
    int64_t length = FileGetSize(in);
    DataBuffer* data = length > 0 && length <= kClipMaxBytes ? FileReadAll(in) : nullptr;
    FileClose(in);
    if (!data) return length > kClipMaxBytes ? kStatusFileDamaged : kStatusCannotOpen;
    OldClipImport clip{};
    OSStatusCode status = ClipImportChunks(DataBytes(data), DataLength(data), clip);
    ReleaseRef(data);
    if (status != kStatusOK) {
        OldClipRelease(clip);
        return status;
    }

    // The new file is written whole under a temporary name before the old one is touched.
    int32_t fd = FileIOCreateAtomic(path, kFileMode);
    if (fd < 0) {
        OldClipRelease(clip);
        return kStatusCannotCreate;
    }
    status = ClipWriteConverted(fd, clip);
    OldClipRelease(clip);
    if (status != kStatusOK) {
        FileIOAbandon(fd);
        FileIOClose(fd);
        return status < 0 ? status : kStatusSilent;
    }
    status = OldConvertReplace(path, fd);
    if (status != kStatusOK) return status;
    URLSetTypeIdentifier(path, ShortStringFrom("com.brenlow.vrc"));
    return kStatusOK;
}
