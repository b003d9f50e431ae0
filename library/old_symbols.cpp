// Old symbols: chunk and resource readers, big-endian item conversion and the kind derivation.
#include "library/old_symbols.h"

#include <algorithm>
#include <cstring>

#include "core/debug.h"
#include "core/file_services.h"
#include "fileformats/file_header.h"
#include "fileformats/old_swap.h"
#include "platform/rsrc.h"

namespace {

// Loads old symbols, from the chunks of a binary file or from resources, into an OldSymbolRecord
// in host byte order. Both sources end in one layout: a stream buffer with an eight-byte chunk
// head in front, and tables that begin with {count, word}. The swap runs in place on buffers the
// record owns and must happen exactly once, before LoadU16 or LoadU32 reads them. OldSymbolKind
// then works on the swapped blocks and writes tags and kind back into the record. Whoever holds
// the record frees it with OldSymbolRecordRelease, also after a failed read.
constexpr uint32_t kChunkObjects = FourCC("sObj"), kChunkTypes = FourCC("sTyp"), kChunkStream = FourCC("sStm"),
                   kChunkEnd = FourCC("fEnd");
constexpr uint16_t kItemEndCode = 15;
constexpr size_t kStreamHead = 24; // u32, u32 identifier, u16 kind flag, u16 kind, u32 sections, four i16 bounds

// The bytes are widened to uint32_t before the shift; as plain int, a first byte of 0x80 or more
// would run into the sign bit.
uint32_t BigU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t BigU16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
// Reads the value as big-endian and stores it in host order, which is correct on hosts of either
// byte order.
void Swap32(uint8_t* p) {
    StoreU32(p, BigU32(p));
}
void Swap16(uint8_t* p) {
    uint16_t v = BigU16(p);
    std::memcpy(p, &v, 2);
}

void SwapRun(uint8_t* item, size_t size, size_t at, int words32, int words16) {
    OldSwapRun(item, size, at, words32, words16, OldSwapCodes::Symbol);
}

// For objWork, rails and ducts the first run covers 4 + 16 + 12 = 32 bytes and the second the two
// floats up to 40. Text behind the words stays as bytes, and codes not listed keep their payload
// unswapped.
void SwapDefinitionPayload(uint8_t* item, size_t size, uint16_t code) {
    if (code == 98 || code == 99 || code == kOldItemPoint)
        SwapRun(item, size, 4, 2, 0);
    else if (code < 0x80)
        OldSwapAttribute(item, size, code, false, OldSwapCodes::Symbol);
    else if (code == kOldItemSymb)
        SwapRun(item, size, 4, 4, 4);
    else if (code == kOldItemWork || code == kOldItemRail || code == kOldItemDuct) {
        SwapRun(item, size, 4, 4, 6);
        SwapRun(item, size, 32, 2, 0);
    } else if (code >= 0xC0 && code <= 0xCF)
        SwapRun(item, size, 4, 4, 2);
}

// A table {count, word} from a big-endian {word, count} head; of each word only the low 16 bits count.
DataBuffer* TableFrom(const uint8_t* head, const uint8_t* content, size_t contentSize) {
    DataBuffer* table = DataCreate(8 + contentSize);
    // The two words change places: a head of 00 00 00 02, 00 00 00 05 means word 2 and count 5,
    // and is stored as {5, 2}.
    uint32_t words[2] = {BigU32(head + 4) & 0xFFFF, BigU32(head) & 0xFFFF};
    DataAppendBytes(table, words, sizeof words);
    // The content is copied unchanged, so definition blocks are still big-endian until
    // OldSymbolSwapBlocks has run.
    if (contentSize > 0) DataAppendBytes(table, content, int32_t(contentSize));
    return table;
}

// The first tag an item of the block stands for; 0 when none does.
uint32_t BlockTagOf(const uint8_t* block, size_t size) {
    // Starts at 8, behind the block's size and tag, and needs items already swapped. The first
    // item with a known code decides; others are stepped over.
    for (size_t at = 8; at + 4 <= size;) {
        uint16_t code = LoadU16(block + at), n = LoadU16(block + at + 2);
        if (code == kItemEndCode || n < 4 || at + n > size) break;
        switch (code) {
        case kOldItemSymb:
            return FourCC("symb");
        case kOldItemWork:
            return FourCC("work");
        case 192:
            return FourCC("sStr");
        case 193:
            return FourCC("sKen");
        case 194:
            return FourCC("sAnl");
        case 195:
            return FourCC("sOrt");
        case 196:
            return FourCC("sLge");
        case 197:
            return FourCC("sAns");
        case 198:
            return FourCC("sQue");
        case 200:
            return FourCC("sTyp");
        case 201:
            return FourCC("sBez");
        case 206:
            return FourCC("sBem");
        case kOldItemPoint:
            return FourCC("sPnt");
        default:
            break;
        }
        at += n;
    }
    return 0;
}

// The kind word of the block's last objSymb or objWork item, sign-extended from 16 bits; false when it has none.
bool BlockKindWord(const uint8_t* block, size_t size, uint32_t& kind) {
    // The walk goes on to the end, so a later item overrides an earlier one; without a match
    // `kind` keeps the caller's value.
    bool found = false;
    for (size_t at = 8; at + 4 <= size;) {
        uint16_t code = LoadU16(block + at), n = LoadU16(block + at + 2);
        if (code == kItemEndCode || n < 4 || at + n > size) break;
        // objSymb and objWork: four 32-bit words of their frame, then the kind word.
        if ((code == kOldItemSymb || code == kOldItemWork) && n >= 22) {
            // The kind word lies at 20, after 4 bytes of head and 16 of frame. Sign extension
            // turns 0x8100 into 0xFFFF8100.
            kind = uint32_t(int32_t(int16_t(LoadU16(block + at + 20))));
            found = true;
        }
        at += n;
    }
    return found;
}

} // namespace

// The pointers are cleared so that a second release does nothing more; name and kind stay as they
// are.
void OldSymbolRecordRelease(OldSymbolRecord& r) {
    ReleaseRef(r.stream);
    ReleaseRef(r.blocks);
    ReleaseRef(r.types);
    r.stream = r.blocks = r.types = nullptr;
}

bool OldSymbolSwapItems(uint8_t* item, size_t size) {
    for (size_t at = 0; at + 4 <= size;) {
        // Code and size are read before the head is swapped in place, because the checks and the
        // payload swap need their values.
        uint16_t code = BigU16(item + at), n = BigU16(item + at + 2);
        Swap16(item + at);
        Swap16(item + at + 2);
        if (code == kItemEndCode) return true;
        // A failure leaves the buffer partly converted, so it must be dropped and not swapped
        // again.
        if (n < 4 || at + n > size) return false;
        SwapDefinitionPayload(item + at, n, code);
        at += n;
    }
    // Items that run out without an end code count as damaged.
    return false;
}

bool OldSymbolSwapBlocks(DataBuffer* table) {
    if (!table || DataLength(table) < 8) return false;
    uint8_t* bytes = DataBytes(table);
    size_t length = DataLength(table), at = 8;
    // TableFrom has already stored the count in host order; the blocks behind it are still
    // big-endian.
    uint32_t count = LoadU32(bytes);
    for (uint32_t b = 0; b < count; ++b) {
        if (at + 8 > length) return false;
        uint32_t size = BigU32(bytes + at);
        // The size includes the block's own 8-byte head. A block of just 8 bytes passes here but
        // fails in OldSymbolSwapItems, which finds no end item.
        if (size < 8 || size > length - at) return false;
        Swap32(bytes + at);
        Swap32(bytes + at + 4);
        if (!OldSymbolSwapItems(bytes + at + 8, size - 8)) return false;
        at += size;
    }
    return true;
}

bool OldStreamSwap(uint8_t* bytes, size_t size) {
    // The chunk head (length, tag), then the stream head.
    if (size < 8 + kStreamHead) return false;
    Swap32(bytes);
    Swap32(bytes + 4);
    uint8_t* head = bytes + 8;
    Swap32(head);
    Swap32(head + 4);
    Swap16(head + 8);
    Swap16(head + 10);
    Swap32(head + 12);
    for (size_t k = 16; k < 24; k += 2)
        Swap16(head + k);
    for (size_t at = 8 + kStreamHead; at + 4 <= size;) {
        uint16_t code = BigU16(bytes + at), n = BigU16(bytes + at + 2);
        Swap16(bytes + at);
        Swap16(bytes + at + 2);
        if (code == kItemEndCode) return true;
        if (n < 4 || at + n > size) return false;
        // The payload must be swapped before the next step, which reads the picture's byte count
        // from it with LoadU32.
        OldSwapStreamPayload(bytes + at, n, code, OldSwapCodes::Symbol);
        // A picture item carries its bytes behind its size.
        if (code == 156 && n >= 24) at += LoadU32(bytes + at + 20);
        // With n = 24 and 100 picture bytes, the next item starts 124 bytes further on.
        at += n;
    }
    // Unlike the definition blocks, a stream may end without an end item.
    return true;
}

OSStatusCode OldSymbolReadChunks(OldSymbolRecord& r, const uint8_t* image, size_t size, size_t at) {
    while (true) {
        if (at + 8 > size) return kStatusFileDamaged;
        uint32_t length = BigU32(image + at), tag = BigU32(image + at + 4);
        // Tested before the length, so the end chunk's length does not matter. A file that runs
        // out before this tag is damaged.
        if (tag == kChunkEnd) return kStatusOK;
        // The length counts the chunk's own 8 bytes; a smaller one would make payloadSize wrap or
        // keep the loop in place.
        if (length < 8 || length > size - at) return kStatusFileDamaged;
        const uint8_t* payload = image + at + 8;
        size_t payloadSize = length - 8;
        if (length >= 9 && (tag == kChunkObjects || tag == kChunkTypes) && payloadSize >= 8) {
            DataBuffer*& slot = tag == kChunkObjects ? r.blocks : r.types;
            // A repeated chunk replaces the earlier one, so its buffer is released first. Chunks
            // with other tags are passed over.
            ReleaseRef(slot);
            slot = TableFrom(payload, payload + 8, payloadSize - 8);
            if (tag == kChunkObjects && !OldSymbolSwapBlocks(slot)) return kStatusFileDamaged;
        } else if (length >= 9 && tag == kChunkStream) {
            ReleaseRef(r.stream);
            r.stream = DataCreate(length);
            // The whole chunk is copied, head included, which is why readers of the stream start 8
            // bytes in.
            DataAppendBytes(r.stream, image + at, int32_t(length));
            if (!OldStreamSwap(DataBytes(r.stream), length)) return kStatusFileDamaged;
        }
        at += length;
    }
}

OSStatusCode OldSymbolReadURL(const std::string& path, OldSymbolRecord& r) {
    DataBuffer* data = URLReadData(path);
    if (!data) return kStatusCannotOpen;
    // Stands for a file that is too short as well as for one of another version.
    OSStatusCode status = kStatusCannotOpen;
    if (DataLength(data) >= size_t(kFileHeaderSize) && BigU32(DataBytes(data) + 8) == kFileVersionOld1)
        status = OldSymbolReadChunks(r, DataBytes(data), DataLength(data), kFileHeaderSize);
    // The chunks were copied into the record, so the file's bytes can go.
    ReleaseRef(data);
    return status;
}

// A resource's bytes in a buffer of their own.
DataBuffer* HandleToData(const std::vector<uint8_t>& data) {
    DataBuffer* buffer = DataCreate(data.size());
    if (!data.empty()) DataAppendBytes(buffer, data.data(), int32_t(data.size()));
    return buffer;
}

ShortString ResSymbolName(const RsrcFile* file, int16_t id) {
    std::string name;
    // Bits 13 and 14 of the identifier choose the resource type: 0x2105 gives 1 and so 'Sym2'. The
    // top bit has no part in it, so 0xA105 gives 'Sym2' too.
    if (!file || !RsrcGetName(file, FourCC('S', 'y', 'm', char('1' + ((uint16_t(id) >> 13) & 3))), id, name)) return {};
    if (name.size() > 63) name.resize(63);
    return ShortStringFrom(name);
}

// Null means that there is no resource; an empty resource gives an empty buffer, so callers must
// test the length as well.
DataBuffer* ResSymbolStream(const RsrcFile* file, int16_t id) {
    std::vector<uint8_t> data;
    if (!file || !RsrcGet(file, FourCC('S', 'y', 'm', char('1' + ((uint16_t(id) >> 13) & 3))), id, data))
        return nullptr;
    return HandleToData(data);
}

namespace {

// 'Ext<n>' and 'Typ<n>': eight unused bytes, the big-endian {word, count} head, then the content.
DataBuffer* ResTableToData(const RsrcFile* file, const char* prefix, int16_t id) {
    std::vector<uint8_t> data;
    uint32_t type = FourCC(prefix[0], prefix[1], prefix[2], char('1' + ((uint16_t(id) >> 13) & 3)));
    // 16 bytes are the eight unused ones and the table head; a resource of just that size gives a
    // table without content.
    if (!file || !RsrcGet(file, type, id, data) || data.size() < 16) return nullptr;
    return TableFrom(data.data() + 8, data.data() + 16, data.size() - 16);
}

} // namespace

// Null stands for a missing resource and for a damaged one alike; ResSymbolRead tells them apart
// with RsrcExists.
DataBuffer* ResSymbolObjects(const RsrcFile* file, int16_t id) {
    DataBuffer* table = ResTableToData(file, "Ext", id);
    if (table && !OldSymbolSwapBlocks(table)) {
        ReleaseRef(table);
        return nullptr;
    }
    return table;
}

// The content is strings of bytes, so it needs no swap beyond the head.
DataBuffer* ResSymbolTypes(const RsrcFile* file, int16_t id) {
    return ResTableToData(file, "Typ", id);
}

OSStatusCode ResSymbolRead(const RsrcFile* file, int16_t id, OldSymbolRecord& r) {
    r.name = ResSymbolName(file, id);
    DataBuffer* raw = ResSymbolStream(file, id);
    if (!raw || DataLength(raw) == 0) {
        ReleaseRef(raw);
        return kStatusCannotCreate;
    }
    // The stream resource lacks the chunk head the converter keeps in front of a file's stream.
    r.stream = DataCreate(DataLength(raw) + 8);
    uint8_t head[8];
    StoreU32(head, 0);
    StoreU32(head + 4, 0);
    // The head is written big-endian because OldStreamSwap converts it along with the rest. A
    // resource of 100 bytes gets the length 108, stored as 00 00 00 6C.
    uint32_t length = uint32_t(DataLength(raw) + 8);
    head[0] = uint8_t(length >> 24);
    head[1] = uint8_t(length >> 16);
    head[2] = uint8_t(length >> 8);
    head[3] = uint8_t(length);
    const uint32_t tag = kChunkStream;
    head[4] = uint8_t(tag >> 24);
    head[5] = uint8_t(tag >> 16);
    head[6] = uint8_t(tag >> 8);
    head[7] = uint8_t(tag);
    DataAppendBytes(r.stream, head, 8);
    DataAppendBytes(r.stream, DataBytes(raw), int32_t(DataLength(raw)));
    ReleaseRef(raw);
    if (!OldStreamSwap(DataBytes(r.stream), DataLength(r.stream))) {
        OldSymbolRecordRelease(r);
        return kStatusFileDamaged;
    }
    r.blocks = ResSymbolObjects(file, id);
    // Definition blocks that are there but cannot be read would leave the symbol without its fields.
    uint32_t ext = FourCC('E', 'x', 't', char('1' + ((uint16_t(id) >> 13) & 3)));
    if (!r.blocks && RsrcExists(file, ext, id)) {
        OldSymbolRecordRelease(r);
        return kStatusFileDamaged;
    }
    // Missing types are no error; the record then has no table and the writer leaves the section
    // out.
    r.types = ResSymbolTypes(file, id);
    return kStatusOK;
}

// Block order matters: a frame block sets the kind, and a designation after it reads or extends
// it. Everything is derived from the items, so running it again gives the same result.
uint32_t OldSymbolKind(OldSymbolRecord& r) {
    uint32_t kind = 0;
    if (r.blocks && DataLength(r.blocks) >= 8) {
        uint8_t* bytes = DataBytes(r.blocks);
        size_t length = DataLength(r.blocks), at = 8;
        uint32_t count = LoadU32(bytes);
        for (uint32_t b = 0; b < count && at + 8 <= length; ++b) {
            uint8_t* block = bytes + at;
            uint32_t size = LoadU32(block);
            if (size < 8 || size > length - at) break;
            uint32_t tag = BlockTagOf(block, size);
            if (tag == FourCC("sKen")) {
                // A designation on an interruption point is its denotation.
                if (kind == 0x100)
                    tag = FourCC("sBez");
                else
                    kind |= 0x1000;
            } else if (tag == FourCC("symb") || tag == FourCC("work")) {
                // Kinds of the 0x100 group lose bit 0x80 and everything above 0xFFF: 0x1B5 becomes
                // 0x135.
                if (BlockKindWord(block, size, kind) && (kind & 0xF00) == 0x100) kind &= 0xF7F;
            }
            // Replaces the tag from the old data, with 0 when no item of the block names one.
            StoreU32(block + 4, tag);
            at += size;
        }
    }
    if (r.stream && DataLength(r.stream) >= 8 + kStreamHead) {
        // The stream head has 16 bits for the kind, at offset 10 behind the chunk head; the record
        // keeps all 32.
        uint16_t k = uint16_t(kind);
        std::memcpy(DataBytes(r.stream) + 8 + 10, &k, 2);
    }
    r.kind = kind;
    return kind;
}
