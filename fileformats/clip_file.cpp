// Clipping file writer and reader.
#include "fileformats/clip_file.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/file_services.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "fileformats/file_header.h"
#include "fileformats/page_file.h"
#include "fileformats/page_sections.h"
#include "platform/file_io.h"
#include "render/bounds.h"
#include "render/pdf_pages.h"
#include "render/selection.h"

namespace {

std::string_view SV(KeyLineText s) {
    return ShortStringView(s);
}

bool Next(KeyReader& r) {
    return ReadKeyLine(r) > 0 || r.key.length > 0;
}

// A one-page PDF of the selected objects (flag 0x1) or of the page.
DataBuffer* GraphicCreatePDFData(GraphicRecord* g, uint32_t flags) {
    return (flags & 1) ? GraphicSelectionToPDFData(g) : GraphicPageToPDFData(g, 0);
}

std::string_view ExtensionKindName(uint32_t type) {
    switch (type) {
    case kExtJpeg:
        return "jpg";
    case kExtJpeg2000:
        return "jp2";
    case kExtPdf:
        return "pdf";
    case kExtPng:
        return "png";
    case 0:
        return "0";
    default:
        return "img";
    }
}

void ClipWriteExtension(KeyWriter& w, GraphicRecord* g, uint32_t number) {
    ExtensionHead* head = GraphicExtRecord(g->extensions, int32_t(number));
    if (!head) return;
    DataWriteInt(w.buffer, "Ext", int32_t(number));
    const uint8_t* record = reinterpret_cast<const uint8_t*>(head);
    if (head->type == kExtStream)
        DocWriteStreamExtension(w, record);
    else
        DocWriteImageEntry(w, record, ExtensionKindName(head->type));
}

// One object with the extension entry it refers to.
void ClipWriteObject(KeyWriter& w, GraphicRecord* g, const ObjectEntry& entry) {
    w.extReference = 0;
    DocWriteObject(w, g, entry);
    if ((entry.status & kFlagExtension) && w.extReference > 0) ClipWriteExtension(w, g, w.extReference);
}

void ClipWriteObjects(KeyWriter& w, GraphicRecord* g) {
    KeyWriterResetAttributes(w);
    TransformSetScaleFlip(w.transform, 0, 0, w.scale);
    g->nesting = 0;
    DataWriteInt(w.buffer, "OBJECTS", 0);
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || !(e->status & kStatusSelected) || !ObjIsEditable(g, e)) continue;
        // A group is written whole: its members follow whatever their own state.
        int32_t depth = 0;
        do {
            ObjectEntry entry = *ObjIndexEntry(g, i);
            ClipWriteObject(w, g, entry);
            depth = GroupNestingStep(ObjStatusKind(entry.status), depth);
        } while (depth > 0 && i++ < n);
    }
    DataWriteLine(w.buffer, "END");
}

// ---- Reading

bool ClipReadHeader(KeyReader& r, FloatRect& frame) {
    while (Next(r)) {
        if (KeyIs(r, "END")) return true;
        if (KeyIs(r, "frame")) {
            float v[4];
            for (float& x : v)
                x = KeyReaderNextNumber(r);
            for (float x : v)
                if (!std::isfinite(x)) return false;
            frame = {v[0], v[1], v[2], v[3]};
        }
        if (r.damaged) return false;
    }
    return false;
}

// The object read last (the last entry of the index) takes the extension as its reference, when its main item can
// hold one.
void ClipLinkExtension(GraphicRecord* g, int32_t index) {
    ObjectEntry* last = ObjIndexEntry(g, ObjIndexCount(g));
    uint8_t* item = last ? ObjFindMainItem(g, last->offset) : nullptr;
    if (!item) return;
    uint16_t code, size;
    std::memcpy(&code, item, 2);
    std::memcpy(&size, item + 2, 2);
    if ((code & 0x880) != 0x880 || size < 32) return;
    uint32_t ext = uint32_t(index);
    std::memcpy(item + 28, &ext, 4);
    last->status |= kFlagExtension;
    GraphicExtRetain(g->extensions, index);
}

// The extension entry after an "Ext" line, linked to the object read last.
bool ClipReadExtension(KeyReader& r, GraphicRecord* g, int32_t objectsBefore) {
    int32_t before = GraphicExtCount(g->extensions);
    if (DocReadExtension(r) == 0 || r.damaged) return false;
    int32_t index = GraphicExtCount(g->extensions);
    if (index <= before || ObjIndexCount(g) <= objectsBefore) return true; // no object of this file to link to
    ClipLinkExtension(g, index);
    return true;
}

bool ClipReadObjects(KeyReader& r, GraphicRecord* g, int32_t objectsBefore) {
    KeyReaderResetAttributes(r);
    TransformSetScaleFlip(r.transform, 0, 0, r.scale);
    int16_t layer = g->layer;
    bool ok = false;
    while (Next(r)) {
        if (KeyIs(r, "END")) {
            ok = true;
            break;
        }
        if (KeyIs(r, "Obj") && DocReadObjects(r, kStatusSelected) == 0) break;
        if (KeyIs(r, "Ext") && !ClipReadExtension(r, g, objectsBefore)) break;
        if (r.damaged) break;
    }
    g->layer = layer;
    return ok && !r.damaged;
}

// Takes out everything a failed read added: the objects behind `objects` and the extension records behind
// `extensions`.
void ClipDropRead(GraphicRecord* g, int32_t objects, int32_t extensions) {
    for (int32_t i = ObjIndexCount(g); i > objects; --i)
        if (ObjectEntry* e = ObjIndexEntry(g, i)) ObjDelete(g, e);
    GraphicPurgeDeleted(g);
    for (int32_t i = GraphicExtCount(g->extensions); i > extensions; --i)
        GraphicExtFree(g->extensions, i);
    GraphicRecountSelection(g);
}

} // namespace

namespace {

// The PDF of the selection as the PREVIEW block.
void ClipWritePreview(KeyWriter& w, GraphicRecord* g) {
    if (DataBuffer* preview = GraphicCreatePDFData(g, 1)) {
        if (DataLength(preview) > 0 && FileWritePreview(w.fd, preview) < 1) w.status = -1;
        ReleaseRef(preview);
    }
}

// The HEADER section: the frame of the selection.
void ClipWriteHeader(KeyWriter& w, GraphicRecord* g) {
    FloatRect frame{};
    GraphicGetFrame(g, frame, 1);
    if (KeyWriterOpenBuffer(w)) {
        DataWriteLine(w.buffer, "HEADER");
        const float rect[4] = {std::round(frame.x), std::round(frame.y), std::round(frame.w), std::round(frame.h)};
        DataWriteNumbers(w.buffer, "frame", rect, 4);
        DataWriteLine(w.buffer, "END");
        KeyWriterFlush(w);
    } else {
        w.status = -1;
    }
}

} // namespace

OSStatusCode ClipWrite(KeyWriter& w, GraphicRecord* g) {
    if (FileWriteHeader(w.fd, kFileTypeClipping, kFileVersionText) < 1) return kStatusSilent;
    ClipWritePreview(w, g);
    ClipWriteHeader(w, g);
    if (g->objects) {
        if (KeyWriterOpenBuffer(w)) {
            ClipWriteObjects(w, g);
            KeyWriterFlush(w);
        } else {
            w.status = -1;
        }
    }
    if (FileWriteLine(w.fd, "EOF") < 1) w.status = -1;
    return w.status == 0 ? kStatusOK : kStatusSilent;
}

OSStatusCode ClipWriteFile(const std::string& url, GraphicRecord* g) {
    if (!g) return kStatusSilent;
    int32_t fd = URLCreateFile(url);
    if (fd < 0) return kStatusCreatePageFile;
    KeyWriter w;
    KeyWriterInit(w, fd, kPageFileRelease, g->coding);
    w.record = g;
    OSStatusCode status = ClipWrite(w, g);
    // A file not written whole never replaces the one that was there.
    if (status != kStatusOK) FileIOAbandon(fd);
    if (FileClose(fd) != 0 && status == kStatusOK) status = kStatusSilent;
    if (status == kStatusOK) URLSetTypeIdentifier(url, ShortStringFrom("com.brenlow.vrc"));
    return status;
}

namespace {

// The sections of a clipping up to "EOF": the preview passed over, the frame, the objects. False when the data end
// before "EOF" or a section cannot be read.
bool ClipRead(KeyReader& r, GraphicRecord* g, FloatRect& frame, int32_t objectsBefore) {
    bool ok = true, ended = false;
    while (ok && Next(r)) {
        std::string_view key = SV(r.key);
        if (key == "EOF") {
            ended = true;
            break;
        }
        if (key == "PREVIEW") {
            while (Next(r) && !KeyIs(r, "END") && !r.damaged)
                if (KeyIs(r, "data")) {
                    int32_t n = KeyReaderValueInt(r);
                    if (n != 0) static_cast<void>(KeyReaderGetData(r, n));
                }
        } else if (key == "HEADER") {
            ok = ClipReadHeader(r, frame);
        } else if (key == "OBJECTS") {
            ok = ClipReadObjects(r, g, objectsBefore);
        }
        if (r.damaged) ok = false;
    }
    return ok && ended;
}

} // namespace

OSStatusCode ClipReadImage(const uint8_t* image, int32_t size, GraphicRecord* g, FloatRect& frame) {
    if (!image || size < 1 || !g || !g->objects) return kStatusFileDamaged;
    KeyReader r;
    KeyReaderInit(r, -1, image, size);
    // The image is the file's body: its first line lies at its start, not behind a header. Clipping files carry no
    // release line: they are always written in the page file form of today.
    r.position = 0;
    r.release = kPageFileRelease;
    r.record = g;
    r.extensions = g->extensions;
    frame = {};
    int32_t objectsBefore = ObjIndexCount(g), extensionsBefore = GraphicExtCount(g->extensions);
    PenState saved = Pen;
    g->kind |= kGraphicDuplicating;
    GraphicDeselectAll(g);
    bool read = ClipRead(r, g, frame, objectsBefore);
    Pen = saved;
    g->kind &= ~kGraphicDuplicating;
    if (!read) {
        ClipDropRead(g, objectsBefore, extensionsBefore);
        return kStatusFileDamaged;
    }
    for (int32_t i = objectsBefore + 1; i <= ObjIndexCount(g); ++i)
        if (ObjectEntry* e = ObjIndexEntry(g, i)) ObjUpdateBounds(g, e);
    GraphicRecountSelection(g);
    return kStatusOK;
}

OSStatusCode ClipReadFile(const std::string& url, GraphicRecord* g, FloatRect& frame) {
    int32_t fd = URLOpenFile(url, kFileReadOnly);
    if (fd < 0) return kStatusCannotOpen;
    FileHeader header;
    OSStatusCode status = kStatusCannotOpen;
    if (FileReadHeader(fd, header) == kFileVersionText) {
        int64_t length = FileGetSize(fd);
        status = kStatusFileDamaged;
        if (length > kFileHeaderSize && length <= INT32_MAX) {
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(length)]);
            int64_t got = 0;
            while (bytes && got < length) {
                int64_t n = FileIORead(fd, bytes.get() + got, length - got);
                if (n <= 0) break;
                got += n;
            }
            if (bytes && got == length)
                status = ClipReadImage(bytes.get() + kFileHeaderSize, int32_t(length - kFileHeaderSize), g, frame);
        }
    }
    FileClose(fd);
    return status;
}
