// Extension store: large data (placed pictures, raw bitmaps, drawing streams) kept once per drawing record and
// shared by the objects that show it, with use counts. Header {u32 record count, u32 16}, then variable-length
// records {u32 size, u32 type, i16 uses, i16 0, u32 decoded-object handle, data}; records are numbered from 1 and
// never renumbered while objects refer to them.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/short_string.h"
#include "core/status.h"

struct ObjectEntry;
struct GfxImage;
struct PdfDoc;

struct ExtensionHead {
    uint32_t size;    // whole record, head included
    uint32_t type;    // kExtJpeg ... kExtStream; 0 for a free record
    int16_t uses;     // use count
    int16_t zero;     // 0
    uint32_t decoded; // handle of a decoded object, 0 none; stored as 0
};
static_assert(sizeof(ExtensionHead) == 16);

constexpr uint32_t kExtJpeg = FourCC('x', 'J', 'p', 'g');
constexpr uint32_t kExtPng = FourCC('x', 'P', 'n', 'g');
constexpr uint32_t kExtJpeg2000 = FourCC('x', 'J', 'p', '2');
constexpr uint32_t kExtPdf = FourCC('x', 'P', 'd', 'f');
constexpr uint32_t kExtImage = FourCC('x', 'I', 'm', 'g');
constexpr uint32_t kExtPicture = FourCC('x', 'P', 'i', 'c');
constexpr uint32_t kExtStream = FourCC('x', 'S', 't', 'm');

void GraphicCreateExtensions(GraphicRecord* g);
void GraphicDisposeExtensions(GraphicRecord* g);
RecordArray* ExtensionStoreCreate();
RecordArray* ExtensionStoreDispose(RecordArray* store); // releases decoded objects, then the store; returns none

// Records.
int32_t GraphicExtCount(const RecordArray* store);
int32_t GraphicExtOffset(const RecordArray* store, int32_t i);
ExtensionHead* GraphicExtRecord(RecordArray* store, int32_t i);
uint8_t* GraphicExtData(RecordArray* store, int32_t i);
int32_t GraphicExtDataSize(RecordArray* store, int32_t i);
uint32_t GraphicExtStreamId(RecordArray* store, int32_t i);
ShortString GraphicExtStreamName(RecordArray* store, int32_t i);
FloatRect GraphicExtStreamBounds(RecordArray* store, int32_t i);

// Use counts: the new count, or i when the store or record is missing.
int32_t GraphicExtRetain(RecordArray* store, int32_t i);
int32_t GraphicExtRelease(RecordArray* store, int32_t i);
int32_t GraphicExtCountUse(RecordArray* store, int32_t i);
void GraphicExtClearUses(RecordArray* store);

// Adding data; each returns the record index, 0 without a store.
int32_t GraphicExtAdd(GraphicRecord* g, const void* data, int32_t n, uint32_t type);
int32_t GraphicExtAddData(GraphicRecord* g, const DataBuffer* data, uint32_t type);
int32_t GraphicExtAddStream(GraphicRecord* g, DataBuffer* stream);
int32_t GraphicExtAddSharedStream(GraphicRecord* g, const void* stream, int32_t n);
int32_t ExtStoreAdd(RecordArray* store, const void* data, int32_t n, uint32_t type);
int32_t ExtStoreAddSharedStream(RecordArray* store, const void* stream, int32_t n);
// Readers that restore records as stored: the record takes the head given, its size word 16 + n rounded up to four
// and its data padded with zero bytes; the decoded-object slot starts empty.
int32_t GraphicExtAppendRecord(RecordArray* store, const ExtensionHead& head, const void* data, int32_t n);
int32_t GraphicExtAppendStream(RecordArray* store, const ExtensionHead& head, const void* data, int32_t n);

// Freeing.
int32_t GraphicExtFree(RecordArray* store, int32_t i);
void GraphicExtFreeUnused(RecordArray* store);

// Objects' references (items whose code has 0x800 and 0x80 hold a record index at +28).
void ObjRetainExtensions(GraphicRecord* g, const ObjectEntry* entry);
void ObjReleaseExtensions(GraphicRecord* g, const ObjectEntry* entry);
void ObjCountExtensions(GraphicRecord* g, const ObjectEntry* entry);

// Picture sizes {0, 0, w, h}.
// record: a record of a store, as GraphicExtRecord gives it.
void ExtGetPictureSize(FloatRect& out, const uint8_t* record, float scale);
void GraphicExtPictureSize(FloatRect& out, GraphicRecord* g, int32_t i);
void ExtClearFrame(FloatRect& out);
