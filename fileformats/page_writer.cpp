// Page file writer: turns a drawing record into the sections of a page file and writes them safely.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/file_services.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/object_store.h"
#include "core/project.h"
#include "editing/length_format.h"
#include "fileformats/file_header.h"
#include "fileformats/key_names.h"
#include "fileformats/page_file.h"
#include "fileformats/page_sections.h"
#include "platform/file_io.h"
#include "render/fields.h"
#include "render/pdf_pages.h"

namespace {

// The page's one-page PDF; an empty buffer (no PDF context) counts as none.
DataBuffer* PagePreviewPDF(GraphicRecord* g) {
    DataBuffer* pdf = GraphicPageToPDFData(g, 0);
    if (pdf && DataLength(pdf) == 0) pdf = ReleaseRef(pdf);
    return pdf;
}

PagePreviewMaker gPreviewMaker = PagePreviewPDF;

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

float F(const uint8_t* item, size_t at, size_t size) {
    return at + 4 <= size ? LoadF32(item + at) : 0.0f;
}
uint32_t U32(const uint8_t* item, size_t at, size_t size) {
    return at + 4 <= size ? LoadU32(item + at) : 0;
}
uint16_t U16(const uint8_t* item, size_t at, size_t size) {
    return at + 2 <= size ? LoadU16(item + at) : 0;
}

void WriteRect(KeyWriter& w, std::string_view key, const uint8_t* item, size_t size) {
    float v[4] = {F(item, 4, size), F(item, 8, size), F(item, 12, size), F(item, 16, size)};
    TransformRect(w.transform, v);
    DataWriteRect(w.buffer, key, v);
}

void WritePoints(KeyWriter& w, const uint8_t* p, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        float v[2] = {LoadF32(p + 8 * k), LoadF32(p + 8 * k + 4)};
        TransformPoint(w.transform, v);
        DataWritePoint(w.buffer, "pt", v);
    }
}

// A short string stored in an item at `at`, bounded by the item.
ShortString ItemString(const uint8_t* item, size_t at, size_t size, size_t max) {
    if (at >= size) return {};
    size_t n = item[at];
    if (n > size - at - 1) n = size - at - 1;
    if (n > max) n = max;
    ShortString s;
    PStringFromBytes(s, item + at + 1, n);
    return s;
}

void WriteAttribute(KeyWriter& w, const uint8_t* item, size_t size) {
    uint16_t code = LoadU16(item);
    switch (code) {
    case kItemRotate:
        DocWriteRotate(w, F(item, 4, size));
        break;
    case kItemRadius:
        DocWriteRadius(w, F(item, 4, size));
        break;
    case kItemLineStyle: {
        uint16_t kind = U16(item, 4, size);
        if (kind & 0x20)
            DocWriteWireKind(w, kind, U32(item, 12, size));
        else
            DocWriteLineKind(w, kind);
        DocWriteLineCaps(w, U16(item, 6, size));
        DocWriteLineJoin(w, 1);
        DocWriteLineSize(w, F(item, 8, size));
        DocWriteLineColor(w, U32(item, 12, size));
        break;
    }
    case kItemLineKind: {
        uint16_t kind = U16(item, 4, size);
        if (kind & 0x20)
            w.cache.lineKindGiven = kind;
        else
            DocWriteLineKind(w, kind);
        DocWriteLineCaps(w, U16(item, 6, size));
        DocWriteLineJoin(w, 1);
        break;
    }
    case kItemLineSize:
        DocWriteLineSize(w, F(item, 4, size));
        break;
    case kItemLineColor:
        DocWriteLineColor(w, U32(item, 4, size));
        break;
    case kItemLineArrow:
        DocWriteArrowBegin(w, U16(item, 4, size));
        DocWriteArrowEnd(w, U16(item, 6, size));
        break;
    case kItemFillStyle:
        DocWriteFillKind(w, U16(item, 4, size), U16(item, 6, size));
        DocWriteFillColor(w, U32(item, 8, size));
        break;
    case kItemFillKind:
        DocWriteFillKind(w, U16(item, 4, size), U16(item, 6, size));
        break;
    case kItemFillColor:
        DocWriteFillColor(w, U32(item, 4, size));
        break;
    case kItemTextStyle:
        DocWriteTextFont(w, U16(item, 4, size), U16(item, 6, size));
        DocWriteTextSize(w, F(item, 8, size));
        DocWriteTextJust(w, U16(item, 12, size));
        DocWriteTextLine(w, U16(item, 14, size) / 256.0f);
        DocWriteTextColor(w, U32(item, 16, size));
        break;
    case kItemTextFont:
        DocWriteTextFont(w, U16(item, 4, size), U16(item, 6, size));
        break;
    case kItemTextSize:
        DocWriteTextSize(w, F(item, 4, size));
        break;
    case kItemTextView:
        DocWriteTextJust(w, U16(item, 4, size));
        DocWriteTextLine(w, U16(item, 6, size) / 256.0f);
        break;
    case kItemTextColor:
        DocWriteTextColor(w, U32(item, 4, size));
        break;
    default:
        break;
    }
}

void WriteFieldLines(KeyWriter& w, const uint8_t* item, size_t size) {
    uint16_t code = LoadU16(item) & 0xFF;
    uint32_t kind = U32(item, 20, size);
    switch (code) {
    case 0xC5:
    case 0xCE:
        DataWriteInt(w.buffer, "kind", int32_t(kind & 0xFF));
        break;
    case 0xCF:
        DataWriteInt(w.buffer, "kind", int32_t(kind & 7));
        break;
    case 0xC6:
        DataWriteContactLabel(w.buffer, "kind", kind & 0xFFFF);
        break;
    case 0xC7:
        DataWriteArticleField(w.buffer, "kind", int32_t(kind & 15));
        break;
    case 0xC8:
        DataWriteTextFieldKind(w.buffer, "kind", kind & 0xFF);
        break;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        DataWriteFeldKind(w.buffer, kind & 0xFFFF);
        break;
    default:
        break;
    }
    bool slot = code == 0xC6 || code == 0xCE || code == 0xCF;
    DataWriteInt(w.buffer, slot ? "que" : "sym", int32_t(U32(item, 24, size)));
    WriteRect(w, "rect", item, size);
    ShortString text;
    if (SymFieldGetText(text, item, pro.bmk) < 1 || text.length == 0) text = ItemString(item, 28, size, 255);
    if (text.length) DataWriteBlock(w.buffer, "text", text.text, text.length);
}

void WriteComponent(KeyWriter& w, const uint8_t* item, size_t size) {
    uint16_t code = LoadU16(item) & 0xFF;
    DataWriteRailKind(w.buffer, "comp", code);
    WriteRect(w, "rect", item, size);
    DataWriteHex(w.buffer, "color", U32(item, 24, size));
    if (code == 0xD1) {
        ShortString ort;
        OrtGetText(ort, U32(item, 36, size), 0);
        DataWriteTextIfAny(w.buffer, "ort", SV(ort));
        DataWriteInt(w.buffer, "first", int32_t(U32(item, 28, size)));
        DataWriteInt(w.buffer, "count", int32_t(U32(item, 32, size)));
    }
    uint32_t label = U32(item, 40, size);
    DataWriteInt(w.buffer, "label", int32_t(label & 0xFF));
    DataWriteInt(w.buffer, "turn", int32_t(label >> 8));
    if (code == 0xD1) DataWriteFloat(w.buffer, "space", F(item, 44, size));
    DataWriteFloat(w.buffer, "width", F(item, 48, size));
    DataWriteTextIfAny(w.buffer, "typ", SV(ItemString(item, 52, size, 63)));
    DataWriteLine(w.buffer, "end");
}

// A list table's head and rows, then one block per column item that follows it.
void WriteList(KeyWriter& w, GraphicRecord* g, uint32_t block, uint8_t* item, size_t size) {
    WriteRect(w, "rect", item, size);
    uint32_t kind = U32(item, 28, size);
    DataWriteListKind(w.buffer, "kind", kind);
    DataWriteInt(w.buffer, "lst", 0);
    DataWriteFloat(w.buffer, "header", F(item, 20, size));
    DataWriteFloat(w.buffer, "height", F(item, 24, size));
    WriteListChoice(w.buffer, "choice", U16(item, 32, size));
    DataWriteNonZero(w.buffer, "number", int16_t(U16(item, 34, size)));
    DataWriteInt(w.buffer, "columns", int32_t(U32(item, 44, size)));
    DataWriteInt(w.buffer, "first", int32_t(U32(item, 36, size)));
    int32_t rows = int32_t(U32(item, 40, size));
    int32_t room = size > 48 ? int32_t((size - 48) / 4) : 0;
    rows = std::clamp(rows, 0, room);
    DataWriteInt(w.buffer, "count", rows);
    for (int32_t k = 0; k < rows; ++k)
        DataWriteInt(w.buffer, "row", int32_t(U32(item, 48 + 4 * size_t(k), size)));
    DataWriteLine(w.buffer, "end");
    for (uint8_t* c = ObjItemNext(g, block, item); c; c = ObjItemNext(g, block, c)) {
        if (LoadU16(c) != kItemColumn) continue;
        size_t cs = LoadU16(c + 2);
        DataWriteListColumn(w.buffer, "column", kind + (U32(c, 8, cs) & 0xFF));
        DataWriteFloat(w.buffer, "width", F(c, 4, cs));
        uint32_t face = U16(c, 14, cs);
        if (w.cache.font != U16(c, 12, cs)) {
            w.cache.font = U16(c, 12, cs);
            DataWriteText(w.buffer, "tfont", ShortStringView(FontGetNameOrDefault(w.cache.font)));
        }
        if (w.cache.face != face) {
            w.cache.face = face;
            DataWriteInt(w.buffer, "tface", int32_t(face));
        }
        DocWriteTextSize(w, F(c, 16, cs));
        DocWriteTextJust(w, U32(c, 20, cs));
        DocWriteTextColor(w, U32(c, 24, cs));
        DataWriteLine(w.buffer, "title");
        uint32_t titleFace = U16(c, 30, cs);
        if (w.cache.font != U16(c, 28, cs)) {
            w.cache.font = U16(c, 28, cs);
            DataWriteText(w.buffer, "tfont", ShortStringView(FontGetNameOrDefault(w.cache.font)));
        }
        if (w.cache.face != titleFace) {
            w.cache.face = titleFace;
            DataWriteInt(w.buffer, "tface", int32_t(titleFace));
        }
        DocWriteTextSize(w, F(c, 32, cs));
        DocWriteTextJust(w, U16(c, 36, cs));
        DataWriteInt(w.buffer, "tlines", int16_t(U16(c, 38, cs)));
        DocWriteTextColor(w, U32(c, 40, cs));
        size_t n = U16(c, 46, cs);
        if (n > cs - 48) n = cs > 48 ? cs - 48 : 0;
        DataWriteBlock(w.buffer, "text", c + 48, int32_t(n));
        DataWriteLine(w.buffer, "end");
    }
}

// The lines of a main item; `rest` walks the items after it (rail components).
void WriteMainItem(KeyWriter& w, GraphicRecord* g, uint32_t block, uint8_t* item, size_t size) {
    uint16_t code = LoadU16(item) & 0xFF;
    switch (code) {
    case 0x83:
    case 0x84:
        WriteRect(w, "bound", item, size);
        break;
    case 0xA1: {
        float v[2] = {F(item, 4, size), F(item, 8, size)};
        TransformPoint(w.transform, v);
        DataWritePoint(w.buffer, "pt", v);
        break;
    }
    case 0xA2:
    case 0xA3: {
        int n = code == 0xA2 ? 2 : 3;
        float v[6];
        for (int k = 0; k < n; ++k) {
            v[2 * k] = F(item, 4 + 8 * size_t(k), size);
            v[2 * k + 1] = F(item, 8 + 8 * size_t(k), size);
            TransformPoint(w.transform, v + 2 * k);
        }
        DataWriteNumbers(w.buffer, n == 2 ? "line" : "curve", v, 2 * n);
        if (n == 2 && w.dimension) {
            ShortString text;
            GraphicFormatLength(g, text, std::hypot(v[2] - v[0], v[3] - v[1]));
            DataWriteText(w.buffer, "dim", SV(text));
        }
        break;
    }
    case 0xA4:
    case 0xA6:
        WriteRect(w, "rect", item, size);
        break;
    case 0xA5:
        DocWriteRadius(w, F(item, 20, size));
        WriteRect(w, "rect", item, size);
        break;
    case 0xA7:
        WriteRect(w, "rect", item, size);
        DataWriteFloat(w.buffer, "ang", F(item, 20, size));
        DataWriteFloat(w.buffer, "arc", F(item, 24, size));
        if (w.dimension) {
            ShortString text;
            FormatAngle(text, F(item, 24, size));
            DataWriteText(w.buffer, "dim", SV(text));
        }
        break;
    case 0xA8:
    case 0xA9:
    case 0xAA: {
        int32_t n = int32_t((size - 4) / 8);
        DataWriteInt(w.buffer, code == 0xA8 ? "poly" : "pnts", n);
        WritePoints(w, item + 4, n);
        DataWriteLine(w.buffer, "end");
        break;
    }
    case 0xAB:
        WriteRect(w, "rect", item, size);
        DataWriteInt(w.buffer, "count", U16(item, 20, size));
        DataWriteFloat(w.buffer, "inset", U16(item, 22, size) / 256.0f * w.scale);
        break;
    case 0xAC:
        WriteRect(w, "rect", item, size);
        DataWriteExtensionKind(w.buffer, "type", U32(item, 20, size));
        DataWriteInt(w.buffer, "ext", int32_t(U32(item, 28, size)));
        w.extReference = U32(item, 28, size);
        break;
    case 0xAE:
    case 0xB8:
    case 0xB9: {
        size_t n = U16(item, 22, size);
        if (n > size - 24) n = size > 24 ? size - 24 : 0;
        if (code == 0xB8) DataWriteFeldKind(w.buffer, U16(item, 20, size));
        if (code == 0xB9) DataWriteSide(w.buffer, "kind", U16(item, 20, size));
        WriteRect(w, "rect", item, size);
        if (code != 0xB8 || n >= 1) DataWriteBlock(w.buffer, "text", item + 24, int32_t(n));
        break;
    }
    case 0xB1: {
        uint32_t kind = U32(item, 20, size);
        DataWriteSymKind(w.buffer, "kind", kind);
        WriteRect(w, "rect", item, size);
        DataWriteInt(w.buffer, "sym", int32_t(U32(item, 24, size)));
        DataWriteInt(w.buffer, "ref", int32_t(U32(item, 32, size)));
        DataWriteInt(w.buffer, "ext", int32_t(U32(item, 28, size)));
        if (kind & 0x800) DataWriteTextIfAny(w.buffer, "typ", SV(ItemString(item, 36, size, 63)));
        w.extReference = U32(item, 28, size);
        break;
    }
    case 0xB2: {
        WriteRect(w, "rect", item, size);
        DataWriteSymKind(w.buffer, "kind", U32(item, 20, size));
        DataWriteInt(w.buffer, "sym", int32_t(U32(item, 24, size)));
        DataWriteInt(w.buffer, "ext", int32_t(U32(item, 28, size)));
        ShortString ort;
        OrtGetText(ort, U32(item, 36, size), 0);
        DataWriteTextIfAny(w.buffer, "ort", SV(ort));
        DataWriteLabelKind(w.buffer, "label", U32(item, 40, size));
        DataWriteFloat(w.buffer, "scale", F(item, 44, size));
        DataWriteFloat(w.buffer, "width", F(item, 48, size));
        DataWriteTextIfAny(w.buffer, "typ", SV(ItemString(item, 52, size, 63)));
        int32_t comps = 0;
        for (uint8_t* it = ObjItemNext(g, block, item); it; it = ObjItemNext(g, block, it))
            if ((LoadU16(it) & 0xF0) == 0xD0) ++comps;
        DataWriteInt(w.buffer, "comps", comps);
        DataWriteLine(w.buffer, "end");
        for (uint8_t* it = ObjItemNext(g, block, item); it; it = ObjItemNext(g, block, it)) {
            uint16_t c = LoadU16(it) & 0xFF;
            if (c == 0xD1 || c == 0xD2) WriteComponent(w, it, LoadU16(it + 2));
        }
        w.extReference = U32(item, 28, size);
        break;
    }
    case 0xB6:
        WriteList(w, g, block, item, size);
        break;
    case 0xBA:
        WriteRect(w, "rect", item, size);
        DataWriteSymbolId(w.buffer, "sign", U32(item, 20, size));
        DataWriteInt(w.buffer, "align", int32_t(U32(item, 24, size)));
        DataWriteInt(w.buffer, "logo", int32_t(U32(item, 28, size)));
        break;
    default:
        if (code >= 0xC1 && code <= 0xCF) WriteFieldLines(w, item, size);
        break;
    }
}

// Creates or opens a file through `open`, writes the page and closes it; an incomplete file is dropped.
OSStatusCode WriteTo(int32_t fd, GraphicRecord* g) {
    OSStatusCode status = DocWriteOpenFile(fd, g);
    if (status != kStatusOK) FileIOAbandon(fd);
    if (FileClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    return status;
}

} // namespace

void DocSetPreviewMaker(PagePreviewMaker maker) {
    gPreviewMaker = maker ? maker : PagePreviewPDF;
}

ShortString PageFileName(int32_t number) {
    ShortString name = ShortStringFrom("0000.vrd");
    FillNumberTemplate(name, number);
    return name;
}

void DocWriteHeader(KeyWriter& w, GraphicRecord* g) {
    std::memcpy(w.page, &g->page, 16);
    std::memcpy(w.draw, &g->draw, 16);
    std::memcpy(w.paths, &g->pfad, 16);
    std::memcpy(w.zero, &g->null, 8);
    w.dx = 0;
    w.dy = g->page.h;
    DataBuffer* b = w.buffer;
    DataWriteLine(b, "HEADER");
    DataWriteInt(b, "release", kPageFileRelease);
    DataWriteInt(b, "number", g->pageNumber);
    DataWritePaper(b, "format", g->pageFormat);
    DataWriteDate(b, "create", g->createDate);
    DataWriteDate(b, "modify", g->modifyDate);
    DataWriteUnit(b, "unit", g->unit);
    DataWriteFloat(b, "scale", g->scale);
    DataWriteFloat(b, "res", g->res);
    DataWriteRect(b, "paper", w.page);
    DataWriteRect(b, "frame", w.draw);
    DataWriteRect(b, "paths", w.paths);
    DataWritePoint(b, "zero", w.zero);
    DataWriteDatePattern(b, "date", g->dateFormat & 0xF);
    DataWriteGrid(b, "grid", g->grid);
    DataWriteHide(b, "hide", g->flags);
    DataWriteOptions(b, "option", pro.option);
    DataWriteConnum(b, "connum", pro.connum);
    DataWriteNorm(b, "norm", pro.norm);
    DataWriteBmk(b, "bmk", pro.bmk);
    DataWriteText(b, "coding", "UTF8");
    DataWriteLine(b, "END");
}

void DocWriteLayers(KeyWriter& w, GraphicRecord* g) {
    DataBuffer* b = w.buffer;
    int32_t n = LayerCount(g);
    DataWriteInt(b, "LAYERS", n);
    for (int32_t i = 1; i <= n; ++i) {
        GraphicLayer* layer = LayerRecord(g->layers, i - 1);
        DataWriteInt(b, "Layer", i);
        if (layer) {
            GraphicLayer l = *layer;
            DataWriteInt(b, "used", int32_t(l.used));
            if (l.bits) {
                std::string state = "state";
                state += (l.bits & kLayerDXF) ? " dxf" : " std";
                if (l.bits & kLayerShow) state += " show";
                if (l.bits & kLayerPlot) state += " plot";
                DataWriteLine(b, state);
            }
            if (l.bits & kLayerDXF) {
                if (l.flags) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "&%04X", unsigned(uint16_t(l.flags)));
                    DataWriteText(b, "flags", hex);
                }
                DataWriteInt(b, "color", l.color);
                DataWriteInt(b, "ltype", l.lType);
                DataWriteInt(b, "lsize", l.lsize);
            }
            ShortString name;
            LayerNameAtOffset(g, l.offset, name);
            DataWriteText(b, "name", SV(name));
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

void DocWriteObject(KeyWriter& w, GraphicRecord* g, const ObjectEntry& entry) {
    w.dimension = false;
    uint8_t* first = ObjItemFirst(g, entry.offset);
    if (!first) return;
    if (DataWriteObjKind(w.buffer, entry.status, LoadU16(first)) == 0) return;
    DocWriteLayerNumber(w, entry.status >> kStatusLayerShift);
    for (uint8_t* item = first; item; item = ObjItemNext(g, entry.offset, item)) {
        uint16_t code = LoadU16(item);
        size_t size = LoadU16(item + 2);
        if (code == kItemEnd) break;
        if (ItemIsMain(code)) {
            WriteMainItem(w, g, entry.offset, item, size);
            if ((code & 0xFF) == 0xB2 || (code & 0xFF) == 0xB6) break; // components and columns go with them
        } else if (code == kItemAnsPnt || code == kItemAnsRefPt || code == kItemSymRefPt) {
            float v[2] = {F(item, 4, size), F(item, 8, size)};
            TransformPoint(w.transform, v);
            DataWritePoint(w.buffer, "pt", v);
        } else {
            WriteAttribute(w, item, size);
        }
    }
    DataWriteLine(w.buffer, "End");
}

void DocWriteObjects(KeyWriter& w, GraphicRecord* g) {
    KeyWriterResetAttributes(w);
    TransformSetScaleFlip(w.transform, w.dx, w.dy, w.scale);
    int32_t n = ObjIndexCount(g);
    DataWriteInt(w.buffer, "OBJECTS", n);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        ObjectEntry entry = *e;
        DocWriteObject(w, g, entry);
    }
    DataWriteLine(w.buffer, "END");
}

OSStatusCode DocWrite(KeyWriter& w, GraphicRecord* g) {
    if (FileWriteHeader(w.fd, kFileTypePage, kFileVersionText) < 1) {
        w.status = -2;
        return kStatusWriteError;
    }
    DataBuffer* preview = gPreviewMaker ? gPreviewMaker(g) : nullptr;
    int64_t written = preview ? FileWritePreview(w.fd, preview) : FileWriteWords(w.fd, 8, FourCC('f', 'E', 'n', 'd'));
    ReleaseRef(preview);
    if (written < 1) w.status = -1;
    auto section = [&](bool exists, auto body) {
        if (!exists) return;
        if (!KeyWriterOpenBuffer(w)) {
            w.status = -2;
            return;
        }
        body();
        KeyWriterFlush(w);
    };
    section(true, [&] { DocWriteHeader(w, g); });
    section(g->layers != nullptr, [&] { DocWriteLayers(w, g); });
    DocWriteExtensions(w, g->extensions);
    section(g->objects != nullptr, [&] { DocWriteObjects(w, g); });
    if (FileWriteLine(w.fd, "EOF") < 1) w.status = -1;
    if (w.status == 0) return kStatusOK;
    return w.status == -1 ? kStatusSectionNotWritten : kStatusWriteError;
}

OSStatusCode DocWriteOpenFile(int32_t fd, GraphicRecord* g) {
    KeyWriter w;
    KeyWriterInit(w, fd, kPageFileRelease, g->coding);
    w.record = g;
    GraphicCompact(g);
    return DocWrite(w, g);
}

OSStatusCode DocWriteFile(const std::string& url, GraphicRecord* g) {
    int32_t fd = URLCreateFile(url);
    if (fd < 0) return kStatusCannotCreate;
    GraphicRefreshFields(g);
    OSStatusCode status = WriteTo(fd, g);
    if (status == kStatusOK) URLSetTypeIdentifier(url, ShortStringFrom("com.brenlow.vrd"));
    return status;
}

OSStatusCode DocWritePage(const std::string& folder, GraphicRecord* g, int32_t n) {
    int32_t fd = FolderCreateFile(folder, PageFileName(n));
    if (fd < 0) return kStatusCreatePageFile;
    g->pageNumber = int16_t(n);
    return WriteTo(fd, g);
}
