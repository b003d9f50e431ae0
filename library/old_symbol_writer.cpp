// Old symbols written as symbol files: types, the old drawing stream and the old definition blocks as text lines.
#include "library/old_symbol_writer.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "core/debug.h"
#include "core/file_services.h"
#include "fileformats/file_header.h"
#include "fileformats/key_names.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_streams.h"
#include "platform/file_io.h"
#include "platform/locale.h"

namespace {

// Writes an OldSymbolRecord as a text symbol file and wraps that writer for old files and for
// library resources. OldSymbolWriteFile puts out the header, TYPES, GRAPHIC, OBJECTS and "EOF",
// collecting each section in the KeyWriter's buffer and flushing it before the next begins. The
// writer also carries scale and offsets from the drawing stream to the definition blocks, so
// GRAPHIC has to come before OBJECTS. Items are expected in host byte order, and OldSymbolKind
// must have run, because the kind and the block tags come from it.
constexpr uint16_t kEndCode = 15;

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

int32_t I32(const uint8_t* p) {
    return LoadI32(p);
}

// An empty buffer is released without a flush. Either way the buffer is given up, so each section
// starts with its own KeyWriterOpenBuffer.
void FlushSection(KeyWriter& w) {
    if (w.buffer && DataLength(w.buffer) > 0) KeyWriterFlush(w);
    w.buffer = ReleaseRef(w.buffer);
}

// The strings of a types table ({count, word}, then short strings back to back), cut to the table's bytes.
template <class F> void ForEachType(const DataBuffer* types, F take) {
    if (!types || DataLength(types) < 8) return;
    const uint8_t* b = DataBytes(types);
    size_t length = DataLength(types), at = 8;
    uint32_t count = LoadU32(b);
    // Ends at the announced count or at the last byte, whichever comes first.
    for (uint32_t k = 0; k < count && at < length; ++k) {
        take(OldTextToUTF8(b + at, length - at));
        // A string takes its length byte and its text, so a length of 5 moves on by 6. A length
        // beyond the table ends the loop.
        at += 1 + size_t(b[at]);
    }
}

// Rounds to three decimals: 1.23456 becomes 1234.56, then 1235, then 1.235. The arithmetic is done
// in double, so the scaling adds no float error of its own.
float Round3(float v) {
    return float(std::nearbyint(double(v) * 1000.0) / 1000.0);
}

// Copied with memcpy because an item need not be aligned for a float. Infinities and NaN become 0,
// so neither reaches the text file.
float F32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return std::isfinite(v) ? v : 0;
}

// Block names for the "Obj" lines: the tags of the symbol file, and the text block the reader passes over.
const char* ObjName(uint32_t tag) {
    return tag == FourCC("sStr") ? "sStr" : SymbolBlockName(tag);
}

// Field codes of old blocks and the current codes whose kind lines they take.
uint16_t CurrentFieldCode(uint16_t old) {
    // The old codes from 200 on lie one above the current ones: 200 becomes 199 (0xC7) and 206
    // becomes 205 (0xCD). A result of 0 makes WriteBlockItems pass over the item.
    switch (old) {
    case 193:
    case 194:
    case 195:
    case 196:
    case 197:
    case 198:
        return old;
    case 200:
        return 0xC7; // article type
    case 201:
        return 0xC8; // denotation
    case 206:
        return 0xCD; // remark
    default:
        return 0;
    }
}

// The contact kind of an old contact field.
uint32_t OldContactKind(uint32_t c) {
    // With one of the top two bits set, these move down into bits 5 and 6: 0x4105 gives 256 + 5 +
    // 32 = 0x125.
    uint32_t h = c >> 8;
    if (h & 0xC0) return ((h & 63) << 8) + (c & 31) + 32 * (c >> 14);
    // High bytes 10 to 39 stay, 48 to 63 keep their low four bits, and the others become 0: 0x0C05
    // stays 0x0C05, while 0x3205 (high byte 50) gives 0x0205.
    h = h >= 10 && h <= 39 ? h : h >= 48 ? h & 15 : 0;
    return (h << 8) + (c & 31);
}

// One instance serves all blocks of a symbol, so the answer numbers run on from block to block.
struct BlockWriting {
    KeyWriter& w;
    const OldSymbolRecord& record;
    int32_t answerNumber = 0; // running number of the answer fields of the symbol
};

// The frame starts at byte 4, behind the item's code and size. Callers pass only items that met
// MinimumSize, which covers these 16 bytes.
void WriteRect(KeyWriter& w, const uint8_t* item, bool round = true) {
    int32_t fixed[4] = {I32(item + 4), I32(item + 8), I32(item + 12), I32(item + 16)};
    float v[4];
    FixedRectToFloat(w, fixed, v, round);
    DataWriteRect(w.buffer, "rect", v);
}

void WritePoint(KeyWriter& w, const uint8_t* item) {
    int32_t fixed[2] = {I32(item + 4), I32(item + 8)};
    float v[2];
    FixedPointWrite(w, fixed, v);
    DataWritePoint(w.buffer, "pt", v);
}

// `taken` is kept apart from the text so that an empty first string still counts as the first and
// is not replaced by the second.
ShortString FirstType(const OldSymbolRecord& r) {
    ShortString first{};
    bool taken = false;
    ForEachType(r.types, [&](const ShortString& t) {
        if (!taken) first = t;
        taken = true;
    });
    return first;
}

// objSymb: four fixed words of its frame, then the kind word.
void WriteSymb(BlockWriting& b, const uint8_t* item, const int32_t origin[2]) {
    KeyWriter& w = b.w;
    // The kind is the one derived for the whole symbol, which can differ from this item's word:
    // 0x180 in the item becomes 0x100 in the record.
    DocConvertKind(w.buffer, "kind", b.record.kind);
    int32_t fixed[4] = {I32(item + 4), I32(item + 8), I32(item + 12), I32(item + 16)};
    float v[4];
    FixedRectToFloatAt(w, fixed, origin, v);
    DataWriteRect(w.buffer, "rect", v);
    uint16_t own = LoadU16(item + 20);
    // This bit is tested in the item's own word, not in the derived kind; the "typ" line is left
    // out when the table gives no text.
    if (own & 0x800) {
        ShortString type = FirstType(b.record);
        if (type.length) DataWriteText(w.buffer, "typ", SV(type));
    }
}

// objWork and the rail and duct components: frame, six 16-bit words, two floats, then the article type text.
ShortString WorkType(const uint8_t* item, size_t n) {
    return n > 40 ? OldTextToUTF8(item + 40, n - 40) : ShortString{};
}

void WriteWork(KeyWriter& w, const uint8_t* item, size_t n, int32_t comps) {
    WriteRect(w, item);
    DocConvertKind(w.buffer, "kind", LoadU16(item + 20));
    DataWriteLabelKind(w.buffer, "label", LoadU16(item + 28));
    DataWriteFloat(w.buffer, "scale", Round3(F32(item + 32)));
    DataWriteFloat(w.buffer, "width", Round3(F32(item + 36)));
    DataWriteText(w.buffer, "typ", SV(WorkType(item, n)));
    // The number of components stands ahead of the components themselves, which is why
    // WriteBlockItems counts them in a pass of its own.
    DataWriteInt(w.buffer, "comps", comps);
    DataWriteLine(w.buffer, "end");
}

void WriteComp(KeyWriter& w, const uint8_t* item, size_t n) {
    DataWriteText(w.buffer, "comp", LoadU16(item) == kOldItemDuct ? "cond" : "rail");
    WriteRect(w, item);
    // The cast through int16_t keeps the sign: 0xFFFF is written as -1.
    DataWriteInt(w.buffer, "first", int16_t(LoadU16(item + 24)));
    DataWriteInt(w.buffer, "count", int16_t(LoadU16(item + 26)));
    DataWriteInt(w.buffer, "label", int16_t(LoadU16(item + 28)));
    DataWriteFloat(w.buffer, "space", Round3(F32(item + 32)));
    DataWriteFloat(w.buffer, "width", Round3(F32(item + 36)));
    DataWriteText(w.buffer, "typ", SV(WorkType(item, n)));
    DataWriteLine(w.buffer, "end");
}

// Label fields: frame, two 16-bit words (the kind first), then the default text.
void WriteField(BlockWriting& b, const uint8_t* item, size_t n, uint16_t current) {
    KeyWriter& w = b.w;
    uint16_t word = LoadU16(item + 20);
    // Answer fields ignore their stored word and are numbered 0, 1, 2 in the order met. Codes not
    // named in this chain get no kind line.
    if (current == 0xC5)
        DataWriteInt(w.buffer, "kind", b.answerNumber++);
    else if (current == 0xC6)
        DataWriteFieldItemKind(w.buffer, current, OldContactKind(word));
    else if (current == 0xC7 || current == 0xC8)
        DataWriteFieldItemKind(w.buffer, current, word);
    WriteRect(w, item);
    // The text starts at 24, after 4 bytes of head, 16 of frame and 4 of words. An item of just 24
    // bytes has none, and empty text writes no block.
    ShortString text = n > 24 ? OldTextToUTF8(item + 24, n - 24) : ShortString{};
    if (text.length) DataWriteBlock(w.buffer, "text", text.text, text.length);
}

// Minimum sizes of the old items read here: their head and the words the swap converted.
size_t MinimumSize(uint16_t code) {
    // Each figure is the 4-byte head plus the words that SwapDefinitionPayload converts, such as 4
    // + 16 + 12 + 8 = 40 for objWork. The two must change together, as the writers read up to
    // these offsets unchecked.
    if (code == 98 || code == 99 || code == kOldItemPoint) return 12;
    if (code == kOldItemSymb) return 28;
    if (code == kOldItemWork || code == kOldItemRail || code == kOldItemDuct) return 40;
    if (code >= 0xC0 && code <= 0xCF) return 24;
    return 4;
}

// Stops at the end code or at a size that leaves the block; a size under 4 also stops it, since 0
// would never advance. An item too short for its code is stepped over without reaching `take`.
template <class F> void ForEachItem(const uint8_t* items, size_t size, F take) {
    for (size_t at = 0; at + 4 <= size;) {
        uint16_t code = LoadU16(items + at), n = LoadU16(items + at + 2);
        if (code == kEndCode || n < 4 || n > size - at) break;
        if (n >= MinimumSize(code)) take(items + at, code, n);
        at += n;
    }
}

void WriteBlockItems(BlockWriting& b, const uint8_t* items, size_t size) {
    KeyWriter& w = b.w;
    int32_t comps = 0;
    ForEachItem(items, size, [&](const uint8_t*, uint16_t code, size_t) {
        if (code == kOldItemRail || code == kOldItemDuct) ++comps;
    });
    // Set by an item of code 98 and used by the objSymb items after it in the same block; each
    // block starts again at 0, 0.
    int32_t origin[2] = {0, 0};
    ForEachItem(items, size, [&](const uint8_t* item, uint16_t code, size_t n) {
        // Codes 98 and 99 must be tested before the range below 0x80, which would otherwise take
        // them as attributes.
        if (code == 98) {
            origin[0] = I32(item + 4);
            origin[1] = I32(item + 8);
            WritePoint(w, item);
        } else if (code == 99 || code == kOldItemPoint) {
            WritePoint(w, item);
        } else if (code < 0x80) {
            DocConvertAttribute(w, item, n, false);
        } else if (code == kOldItemSymb) {
            WriteSymb(b, item, origin);
        } else if (code == kOldItemWork) {
            WriteWork(w, item, n, comps);
        } else if (code == kOldItemRail || code == kOldItemDuct) {
            WriteComp(w, item, n);
        } else if (uint16_t current = CurrentFieldCode(code)) {
            WriteField(b, item, n, current);
        }
    });
}

void WriteObjects(KeyWriter& w, const OldSymbolRecord& r) {
    // The drawing may have left attributes and a transform in the writer; both are set afresh from
    // the current scale and offsets.
    KeyWriterResetAttributes(w);
    TransformSetScaleFlip(w.transform, w.dx, w.dy, w.scale);
    const DataBuffer* blocks = r.blocks;
    if (!blocks || DataLength(blocks) < 8 || LoadU32(DataBytes(blocks)) == 0) {
        // A symbol without definition: one bare symbol block over the drawing's bounds.
        DataWriteInt(w.buffer, "OBJECTS", 1);
        DataWriteText(w.buffer, "Obj", "Symb");
        float zero[2] = {0, 0};
        DataWritePoint(w.buffer, "pt", zero);
        float v[4] = {0, 0, 0, 0};
        if (r.stream && DataLength(r.stream) >= 8 + kOldStreamHead) {
            const uint8_t* head = DataBytes(r.stream) + 8;
            int32_t top = int16_t(LoadU16(head + 16)), left = int16_t(LoadU16(head + 18)),
                    bottom = int16_t(LoadU16(head + 20)), right = int16_t(LoadU16(head + 22));
            // The bounds are stored as top, left, bottom, right, but the rectangle wants position
            // and size in 16.16: left 10 and right 30 give 655360 and a width of 1310720.
            int32_t fixed[4] = {left * 65536, top * 65536, (right - left) * 65536, (bottom - top) * 65536};
            FixedRectToFloat(w, fixed, v);
        }
        DataWriteRect(w.buffer, "rect", v);
        DataWriteLine(w.buffer, "End");
        DataWriteLine(w.buffer, "END");
        return;
    }
    const uint8_t* bytes = DataBytes(blocks);
    size_t length = DataLength(blocks), at = 8;
    uint32_t count = LoadU32(bytes);
    DataWriteCount(w.buffer, "OBJECTS", count);
    BlockWriting b{w, r};
    for (uint32_t k = 0; k < count && at + 8 <= length; ++k) {
        uint32_t size = LoadU32(bytes + at);
        // OldSymbolSwapBlocks makes the same check when the blocks are read; here it keeps the
        // walk inside the buffer, and a size under 8 would make size - 8 wrap.
        if (size < 8 || size > length - at) break;
        // This tag was stored by OldSymbolKind from the block's items and replaces the one read
        // from the old data.
        DataWriteText(w.buffer, "Obj", ObjName(LoadU32(bytes + at + 4)));
        WriteBlockItems(b, bytes + at + 8, size - 8);
        DataWriteLine(w.buffer, "End");
        at += size;
    }
    DataWriteLine(w.buffer, "END");
}

} // namespace

OSStatusCode OldSymbolWriteFile(KeyWriter& w, OldSymbolRecord& r) {
    int32_t header = FileWriteHeader(w.fd, kFileTypeSymbol, kFileVersionText);
    // The header goes straight to the descriptor, not through the buffer. A result of 0 has no
    // code of its own and becomes kStatusSilent.
    if (header < 1) return header < 0 ? header : kStatusSilent;
    // Without a types table the section is left out altogether; a table too short for its head
    // gives a count of 0.
    if (r.types) {
        KeyWriterOpenBuffer(w);
        DataWriteCount(w.buffer, "TYPES", DataLength(r.types) >= 8 ? LoadU32(DataBytes(r.types)) : 0);
        ForEachType(r.types, [&](const ShortString& t) { DataWriteText(w.buffer, "typ", SV(t)); });
        DataWriteLine(w.buffer, "END");
        FlushSection(w);
    }
    // Old coordinates are 16.16 fixed-point points: the definition blocks take the stream's factor, or the plain
    // point factor when there is no stream to set it.
    w.scale = float(kOldPointFactor / 65536.0);
    w.dx = w.dy = 0;
    if (r.stream && DataLength(r.stream) >= 8 + kOldStreamHead) {
        KeyWriterOpenBuffer(w);
        DataWriteLine(w.buffer, "GRAPHIC");
        DocConvertStream(w, DataBytes(r.stream) + 8, DataLength(r.stream) - 8, r.name);
        DataWriteLine(w.buffer, "END");
        FlushSection(w);
    }
    KeyWriterOpenBuffer(w);
    WriteObjects(w, r);
    FlushSection(w);
    int64_t eof = FileWriteLine(w.fd, "EOF");
    if (eof < 1) return eof < 0 ? OSStatusCode(eof) : kStatusSilent;
    // Failed section writes show only in w.status, so it is checked at the end, after "EOF" has
    // been written.
    return w.status != 0 ? kStatusSectionNotWritten : kStatusOK;
}

OSStatusCode OldSymbolWriteURL(const std::string& path, OldSymbolRecord& r, bool keepOld) {
    int32_t fd = FileIOCreateAtomic(path, kFileMode);
    if (fd < 0) return kStatusCannotCreate;
    KeyWriter w{};
    KeyWriterInit(w, fd, 0, kTextEncodingMacRoman);
    // Must come before the writer, which takes the kind, the block tags and the kind in the stream
    // head from the record.
    OldSymbolKind(r);
    OSStatusCode status = OldSymbolWriteFile(w, r);
    if (status != kStatusOK) {
        // Abandoned before the close, so that closing does not put the incomplete file at the
        // path.
        FileIOAbandon(fd);
        FileIOClose(fd);
        return status;
    }
    // With `keepOld` the descriptor goes to OldConvertReplace and is not closed here; otherwise
    // the close itself puts the file in place.
    if (keepOld) {
        // Only the whole new file moves the old one aside.
        if (OldConvertReplace(path, fd) != kStatusOK) return kStatusSilent;
    } else if (FileIOClose(fd) != 0) {
        return kStatusSectionNotWritten;
    }
    URLSetTypeIdentifier(path, ShortStringFrom("com.brenlow.vrs"));
    return kStatusOK;
}

OSStatusCode ConvertSymbol(const std::string& path) {
    OldSymbolRecord r{};
    OSStatusCode status = OldSymbolReadURL(path, r);
    if (status != kStatusOK) {
        DebugMessage(ShortStringFrom("ConvertSymbol Error"));
        // A read that fails midway can leave buffers from earlier chunks in the record, so it is
        // released here as well.
        OldSymbolRecordRelease(r);
        return status;
    }
    status = OldSymbolWriteURL(path, r, true);
    OldSymbolRecordRelease(r);
    return status;
}

// The descriptor stays with the caller, who closes or abandons it. Releasing after a failed read
// is harmless, because OldSymbolRecordRelease leaves null pointers behind.
OSStatusCode ResSymbolConvert(KeyWriter& w, const RsrcFile* file, int16_t id) {
    OldSymbolRecord r{};
    OSStatusCode status = ResSymbolRead(file, id, r);
    if (status == kStatusOK) {
        OldSymbolKind(r);
        status = OldSymbolWriteFile(w, r);
    }
    OldSymbolRecordRelease(r);
    return status;
}

OSStatusCode SymbolLoadURL(const std::string& path, SymbolRecord& record) {
    uint32_t version = FileReadVersion(path);
    if (version == 0) return kStatusCannotOpen;
    // After a conversion the path holds a text file, so both versions end in the same reader
    // below.
    if (version == kFileVersionOld1) {
        OSStatusCode status = ConvertSymbol(path);
        if (status != kStatusOK) return status;
    } else if (version != kFileVersionText) {
        return kStatusBadVersion;
    }
    return SymbolReadURL(path, record, kSymbolReadWindow);
}
