// PDF reading on qpdf: documents, pages, boxes, the object model and content streams. Every qpdf exception is
// caught here and becomes the "none" or false the caller expects.
#include "platform/pdf.h"
#include "platform/pdf_internal.h"

// qpdf 11: use its standard smart pointers, not the older PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <unordered_set>

// Every object handed out wraps one qpdf object. The wrapper for a given qpdf object is made once per document,
// so repeated look-ups cost no memory and pointers compare equal for the same object.
struct PdfObject {
    PdfDoc* doc = nullptr;
    QPDFObjectHandle handle;
    PdfObjectType type = PdfObjectType::Null;
    virtual ~PdfObject() = default;
};
struct PdfDict : PdfObject {};
struct PdfArray : PdfObject {};
struct PdfStream : PdfObject {};

struct PdfPage {
    PdfDoc* doc = nullptr;
    QPDFObjectHandle dict;
    size_t number = 0;
};

struct PdfDoc {
    std::string bytes; // the file's bytes; qpdf reads from them and the page renderer loads them again
    QPDF qpdf;
    std::vector<std::unique_ptr<PdfPage>> pages;
    std::unordered_map<const void*, std::unique_ptr<PdfObject>> objects;
    PdfRendererDoc* renderer = nullptr; // made on first drawing
};

struct PdfContent {
    PdfPage* page = nullptr;
    std::vector<PdfStream*> streams;
    PdfDict* resources = nullptr;
};

namespace {

// Page trees deeper than this are treated as broken (and guard against loops in /Parent).
constexpr int kMaxTreeDepth = 64;

std::string PdfKey(std::string_view key) {
    std::string k;
    k.reserve(key.size() + 1);
    k += '/';
    k += key;
    return k;
}

PdfObjectType PdfTypeOf(QPDFObjectHandle& h) {
    if (h.isBool()) return PdfObjectType::Boolean;
    if (h.isInteger()) return PdfObjectType::Integer;
    if (h.isReal()) return PdfObjectType::Real;
    if (h.isName()) return PdfObjectType::Name;
    if (h.isString()) return PdfObjectType::String;
    if (h.isArray()) return PdfObjectType::Array;
    if (h.isStream()) return PdfObjectType::Stream;
    if (h.isDictionary()) return PdfObjectType::Dictionary;
    return PdfObjectType::Null;
}

// The document's wrapper for a qpdf object, made on first use; none for null, missing or unreadable objects.
PdfObject* PdfWrap(PdfDoc* doc, QPDFObjectHandle h) {
    if (!doc) return nullptr;
    try {
        PdfObjectType type = PdfTypeOf(h);
        if (type == PdfObjectType::Null) return nullptr;
        const void* key = h.getObjectPtr();
        auto found = doc->objects.find(key);
        if (found != doc->objects.end()) return found->second.get();
        std::unique_ptr<PdfObject> object;
        switch (type) {
        case PdfObjectType::Dictionary:
            object = std::make_unique<PdfDict>();
            break;
        case PdfObjectType::Array:
            object = std::make_unique<PdfArray>();
            break;
        case PdfObjectType::Stream:
            object = std::make_unique<PdfStream>();
            break;
        default:
            object = std::make_unique<PdfObject>();
            break;
        }
        object->doc = doc;
        object->handle = h;
        object->type = type;
        PdfObject* result = object.get();
        doc->objects.emplace(key, std::move(object));
        return result;
    } catch (...) {
        return nullptr;
    }
}

PdfDict* PdfWrapDict(PdfDoc* doc, QPDFObjectHandle h) {
    PdfObject* o = PdfWrap(doc, h);
    return o && o->type == PdfObjectType::Dictionary ? static_cast<PdfDict*>(o) : nullptr;
}

// An entry of a page, looked up through its ancestors in the page tree when the page lacks it.
QPDFObjectHandle PdfInherited(QPDFObjectHandle node, const std::string& key) {
    std::unordered_set<const void*> seen;
    for (int depth = 0; depth < kMaxTreeDepth && node.isDictionary(); ++depth) {
        if (!seen.insert(node.getObjectPtr()).second) break;
        QPDFObjectHandle value = node.getKey(key);
        if (!value.isNull()) return value;
        node = node.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

bool PdfReadRect(QPDFObjectHandle h, PdfRect* rect) {
    if (!h.isArray() || h.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        if (!h.getArrayItem(i).getValueAsNumber(v[i]) || !std::isfinite(v[i])) return false;
    }
    rect->x = std::min(v[0], v[2]);
    rect->y = std::min(v[1], v[3]);
    rect->width = std::fabs(v[2] - v[0]);
    rect->height = std::fabs(v[3] - v[1]);
    return true;
}

bool PdfIntersect(const PdfRect& a, const PdfRect& b, PdfRect* out) {
    double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    double x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return false;
    *out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

std::string PdfFilterName(QPDFObjectHandle h) {
    return h.isName() ? h.getName() : std::string();
}

// Decodes stream data through qpdf's lossless filters. False when a filter is not supported or fails.
bool PdfDecodeLossless(QPDFObjectHandle stream, std::vector<uint8_t>* data) {
    Pl_Buffer buffer("pdf stream");
    bool filtered = false;
    bool ok = stream.pipeStreamData(&buffer, &filtered, 0, qpdf_dl_specialized, true);
    if (!ok) return false;
    // qpdf hands back the raw data when it cannot apply a filter; that is not decoded data.
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    bool hasFilter = filter.isName() || (filter.isArray() && filter.getArrayNItems() > 0);
    if (hasFilter && !filtered) return false;
    std::shared_ptr<Buffer> bytes = buffer.getBufferSharedPointer();
    data->assign(bytes->getBuffer(), bytes->getBuffer() + bytes->getSize());
    return true;
}

bool PdfCopyStreamData(QPDFObjectHandle stream, std::vector<uint8_t>* data, PdfDataFormat* format) {
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    std::vector<QPDFObjectHandle> filters;
    if (filter.isArray()) {
        filters = filter.getArrayAsVector();
    } else if (filter.isName()) {
        filters.push_back(filter);
    }
    PdfDataFormat kind = PdfDataFormat::Raw;
    if (!filters.empty()) {
        std::string last = PdfFilterName(filters.back());
        if (last == "/DCTDecode" || last == "/DCT") kind = PdfDataFormat::JpegEncoded;
        if (last == "/JPXDecode") kind = PdfDataFormat::Jpeg2000;
    }
    if (kind == PdfDataFormat::Raw) {
        if (!PdfDecodeLossless(stream, data)) return false;
    } else if (filters.size() == 1) {
        std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        data->assign(raw->getBuffer(), raw->getBuffer() + raw->getSize());
    } else {
        // Image data wrapped in further filters: remove those on a scratch copy of the stream whose filter list
        // stops before the image filter.
        QPDF scratch;
        scratch.setSuppressWarnings(true);
        scratch.emptyPDF();
        std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        std::string rawBytes(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        QPDFObjectHandle copy = QPDFObjectHandle::newStream(&scratch, rawBytes);
        QPDFObjectHandle prefix = QPDFObjectHandle::newArray();
        QPDFObjectHandle parms = dict.getKey("/DecodeParms");
        QPDFObjectHandle prefixParms = QPDFObjectHandle::newArray();
        bool anyParms = false;
        for (size_t i = 0; i + 1 < filters.size(); ++i) {
            prefix.appendItem(QPDFObjectHandle::newName(PdfFilterName(filters[i])));
            QPDFObjectHandle p = parms.isArray() && int(i) < parms.getArrayNItems() ? parms.getArrayItem(int(i))
                                                                                    : QPDFObjectHandle::newNull();
            if (p.isDictionary()) {
                prefixParms.appendItem(p.shallowCopy());
                anyParms = true;
            } else {
                prefixParms.appendItem(QPDFObjectHandle::newNull());
            }
        }
        copy.getDict().replaceKey("/Filter", prefix);
        if (anyParms) copy.getDict().replaceKey("/DecodeParms", prefixParms);
        if (!PdfDecodeLossless(copy, data)) return false;
    }
    *format = kind;
    return true;
}

PdfDoc* PdfDocOpen(std::string bytes) {
    auto doc = std::make_unique<PdfDoc>();
    doc->bytes = std::move(bytes);
    try {
        doc->qpdf.setSuppressWarnings(true);
        doc->qpdf.processMemoryFile("document", doc->bytes.data(), doc->bytes.size());
        const std::vector<QPDFObjectHandle>& pages = doc->qpdf.getAllPages();
        doc->pages.reserve(pages.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            auto page = std::make_unique<PdfPage>();
            page->doc = doc.get();
            page->dict = pages[i];
            page->number = i + 1;
            doc->pages.push_back(std::move(page));
        }
    } catch (...) {
        return nullptr;
    }
    return doc.release();
}

template <typename Fn> auto PdfGuard(Fn fn, decltype(fn()) fallback) -> decltype(fn()) {
    try {
        return fn();
    } catch (...) {
        return fallback;
    }
}

// The typed getters share one shape: find the object, check its type, copy its value.
bool PdfGetBoolean(const PdfObject* o, bool* value) {
    if (!o || o->type != PdfObjectType::Boolean) return false;
    return PdfGuard(
        [&] {
            *value = const_cast<PdfObject*>(o)->handle.getBoolValue();
            return true;
        },
        false);
}

bool PdfGetInteger(const PdfObject* o, int64_t* value) {
    if (!o || o->type != PdfObjectType::Integer) return false;
    return PdfGuard(
        [&] {
            *value = const_cast<PdfObject*>(o)->handle.getIntValue();
            return true;
        },
        false);
}

bool PdfGetNumber(const PdfObject* o, double* value) {
    if (!o || (o->type != PdfObjectType::Integer && o->type != PdfObjectType::Real)) return false;
    return PdfGuard(
        [&] {
            double v = 0;
            if (!const_cast<PdfObject*>(o)->handle.getValueAsNumber(v)) return false;
            *value = v;
            return true;
        },
        false);
}

bool PdfGetName(const PdfObject* o, std::string* value) {
    if (!o || o->type != PdfObjectType::Name) return false;
    return PdfGuard(
        [&] {
            std::string name = const_cast<PdfObject*>(o)->handle.getName();
            *value = name.empty() ? name : name.substr(1);
            return true;
        },
        false);
}

bool PdfGetString(const PdfObject* o, std::string* bytes) {
    if (!o || o->type != PdfObjectType::String) return false;
    return PdfGuard(
        [&] {
            *bytes = const_cast<PdfObject*>(o)->handle.getStringValue();
            return true;
        },
        false);
}

template <typename T> bool PdfGetAs(const PdfObject* o, PdfObjectType type, T** value) {
    if (!o || o->type != type) return false;
    *value = static_cast<T*>(const_cast<PdfObject*>(o));
    return true;
}

} // namespace

// ---- Documents ----

PdfDoc* PdfDocCreateWithFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return nullptr;
    return PdfDocOpen(std::move(bytes));
}

PdfDoc* PdfDocCreateWithData(const void* bytes, size_t length) {
    if (!bytes || length == 0) return nullptr;
    return PdfDocOpen(std::string(static_cast<const char*>(bytes), length));
}

void PdfDocRelease(PdfDoc* doc) {
    if (!doc) return;
    PdfRendererRelease(doc->renderer);
    delete doc;
}

size_t PdfDocGetPageCount(const PdfDoc* doc) {
    return doc ? doc->pages.size() : 0;
}

PdfPage* PdfDocGetPage(PdfDoc* doc, size_t pageNumber) {
    if (!doc || pageNumber < 1 || pageNumber > doc->pages.size()) return nullptr;
    return doc->pages[pageNumber - 1].get();
}

PdfDict* PdfDocGetCatalog(PdfDoc* doc) {
    if (!doc) return nullptr;
    return PdfGuard([&] { return PdfWrapDict(doc, doc->qpdf.getRoot()); }, static_cast<PdfDict*>(nullptr));
}

// ---- Pages ----

PdfRect PdfPageGetBoxRect(const PdfPage* page, PdfBox box) {
    // A page without a usable media box is taken as US Letter, as readers commonly do.
    PdfRect media{0, 0, 612, 792};
    if (!page) return media;
    try {
        PdfReadRect(PdfInherited(page->dict, "/MediaBox"), &media);
        if (box == PdfBox::Media) return media;
        PdfRect crop = media, read;
        if (PdfReadRect(PdfInherited(page->dict, "/CropBox"), &read)) PdfIntersect(read, media, &crop);
        if (box == PdfBox::Crop) return crop;
        const char* key = box == PdfBox::Bleed ? "/BleedBox" : box == PdfBox::Trim ? "/TrimBox" : "/ArtBox";
        PdfRect result = crop;
        QPDFObjectHandle dict = page->dict;
        if (PdfReadRect(dict.getKey(key), &read)) PdfIntersect(read, crop, &result);
        return result;
    } catch (...) {
        return media;
    }
}

int PdfPageGetRotationAngle(const PdfPage* page) {
    if (!page) return 0;
    try {
        QPDFObjectHandle rotate = PdfInherited(page->dict, "/Rotate");
        if (!rotate.isInteger()) return 0;
        long long angle = rotate.getIntValue() % 360;
        if (angle < 0) angle += 360;
        return int(angle / 90 * 90);
    } catch (...) {
        return 0;
    }
}

PdfDict* PdfPageGetDictionary(PdfPage* page) {
    return page ? PdfWrapDict(page->doc, page->dict) : nullptr;
}

size_t PdfPageGetPageNumber(const PdfPage* page) {
    return page ? page->number : 0;
}

PdfDoc* PdfPageGetDocument(PdfPage* page) {
    return page ? page->doc : nullptr;
}

// ---- Objects ----

PdfObjectType PdfObjectGetType(const PdfObject* object) {
    return object ? object->type : PdfObjectType::Null;
}
bool PdfObjectGetBoolean(const PdfObject* object, bool* value) {
    return PdfGetBoolean(object, value);
}
bool PdfObjectGetInteger(const PdfObject* object, int64_t* value) {
    return PdfGetInteger(object, value);
}
bool PdfObjectGetNumber(const PdfObject* object, double* value) {
    return PdfGetNumber(object, value);
}
bool PdfObjectGetName(const PdfObject* object, std::string* value) {
    return PdfGetName(object, value);
}
bool PdfObjectGetString(const PdfObject* object, std::string* bytes) {
    return PdfGetString(object, bytes);
}
bool PdfObjectGetArray(const PdfObject* object, PdfArray** value) {
    return PdfGetAs(object, PdfObjectType::Array, value);
}
bool PdfObjectGetDictionary(const PdfObject* object, PdfDict** value) {
    return PdfGetAs(object, PdfObjectType::Dictionary, value);
}
bool PdfObjectGetStream(const PdfObject* object, PdfStream** value) {
    return PdfGetAs(object, PdfObjectType::Stream, value);
}

// ---- Dictionaries ----

size_t PdfDictGetCount(const PdfDict* dict) {
    return PdfDictGetKeys(dict).size();
}

std::vector<std::string> PdfDictGetKeys(const PdfDict* dict) {
    std::vector<std::string> keys;
    if (!dict) return keys;
    try {
        QPDFObjectHandle h = dict->handle;
        for (const auto& [key, value] : h.getDictAsMap()) {
            QPDFObjectHandle v = value;
            if (v.isNull() || key.empty()) continue;
            keys.push_back(key.substr(1));
        }
    } catch (...) {
        keys.clear();
    }
    return keys;
}

PdfObject* PdfDictGetObject(const PdfDict* dict, std::string_view key) {
    if (!dict) return nullptr;
    return PdfGuard(
        [&] {
            QPDFObjectHandle h = dict->handle;
            return PdfWrap(dict->doc, h.getKey(PdfKey(key)));
        },
        static_cast<PdfObject*>(nullptr));
}

bool PdfDictGetBoolean(const PdfDict* d, std::string_view k, bool* v) {
    return PdfGetBoolean(PdfDictGetObject(d, k), v);
}
bool PdfDictGetInteger(const PdfDict* d, std::string_view k, int64_t* v) {
    return PdfGetInteger(PdfDictGetObject(d, k), v);
}
bool PdfDictGetNumber(const PdfDict* d, std::string_view k, double* v) {
    return PdfGetNumber(PdfDictGetObject(d, k), v);
}
bool PdfDictGetName(const PdfDict* d, std::string_view k, std::string* v) {
    return PdfGetName(PdfDictGetObject(d, k), v);
}
bool PdfDictGetString(const PdfDict* d, std::string_view k, std::string* v) {
    return PdfGetString(PdfDictGetObject(d, k), v);
}
bool PdfDictGetArray(const PdfDict* d, std::string_view k, PdfArray** v) {
    return PdfGetAs(PdfDictGetObject(d, k), PdfObjectType::Array, v);
}
bool PdfDictGetDictionary(const PdfDict* d, std::string_view k, PdfDict** v) {
    return PdfGetAs(PdfDictGetObject(d, k), PdfObjectType::Dictionary, v);
}
bool PdfDictGetStream(const PdfDict* d, std::string_view k, PdfStream** v) {
    return PdfGetAs(PdfDictGetObject(d, k), PdfObjectType::Stream, v);
}

// ---- Arrays ----

size_t PdfArrayGetCount(const PdfArray* array) {
    if (!array) return 0;
    return PdfGuard(
        [&] {
            QPDFObjectHandle h = array->handle;
            return size_t(std::max(0, h.getArrayNItems()));
        },
        size_t(0));
}

PdfObject* PdfArrayGetObject(const PdfArray* array, size_t index) {
    if (!array || index >= PdfArrayGetCount(array)) return nullptr;
    return PdfGuard(
        [&] {
            QPDFObjectHandle h = array->handle;
            return PdfWrap(array->doc, h.getArrayItem(int(index)));
        },
        static_cast<PdfObject*>(nullptr));
}

bool PdfArrayGetBoolean(const PdfArray* a, size_t i, bool* v) {
    return PdfGetBoolean(PdfArrayGetObject(a, i), v);
}
bool PdfArrayGetInteger(const PdfArray* a, size_t i, int64_t* v) {
    return PdfGetInteger(PdfArrayGetObject(a, i), v);
}
bool PdfArrayGetNumber(const PdfArray* a, size_t i, double* v) {
    return PdfGetNumber(PdfArrayGetObject(a, i), v);
}
bool PdfArrayGetName(const PdfArray* a, size_t i, std::string* v) {
    return PdfGetName(PdfArrayGetObject(a, i), v);
}
bool PdfArrayGetString(const PdfArray* a, size_t i, std::string* v) {
    return PdfGetString(PdfArrayGetObject(a, i), v);
}
bool PdfArrayGetArray(const PdfArray* a, size_t i, PdfArray** v) {
    return PdfGetAs(PdfArrayGetObject(a, i), PdfObjectType::Array, v);
}
bool PdfArrayGetDictionary(const PdfArray* a, size_t i, PdfDict** v) {
    return PdfGetAs(PdfArrayGetObject(a, i), PdfObjectType::Dictionary, v);
}
bool PdfArrayGetStream(const PdfArray* a, size_t i, PdfStream** v) {
    return PdfGetAs(PdfArrayGetObject(a, i), PdfObjectType::Stream, v);
}

std::string PdfStringToText(std::string_view bytes) {
    try {
        return QPDFObjectHandle::newString(std::string(bytes)).getUTF8Value();
    } catch (...) {
        return std::string();
    }
}

// ---- Streams ----

PdfDict* PdfStreamGetDictionary(const PdfStream* stream) {
    if (!stream) return nullptr;
    return PdfGuard(
        [&] {
            QPDFObjectHandle h = stream->handle;
            return PdfWrapDict(stream->doc, h.getDict());
        },
        static_cast<PdfDict*>(nullptr));
}

bool PdfStreamCopyData(const PdfStream* stream, std::vector<uint8_t>* data, PdfDataFormat* format) {
    if (!stream || !data || !format) return false;
    try {
        std::vector<uint8_t> bytes;
        PdfDataFormat kind = PdfDataFormat::Raw;
        if (!PdfCopyStreamData(stream->handle, &bytes, &kind)) return false;
        *data = std::move(bytes);
        *format = kind;
        return true;
    } catch (...) {
        return false;
    }
}

// ---- Content streams ----

PdfContent* PdfContentCreateWithPage(PdfPage* page) {
    if (!page) return nullptr;
    try {
        auto content = std::make_unique<PdfContent>();
        content->page = page;
        QPDFObjectHandle contents = page->dict.getKey("/Contents");
        std::vector<QPDFObjectHandle> parts;
        if (contents.isArray()) {
            parts = contents.getArrayAsVector();
        } else {
            parts.push_back(contents);
        }
        for (QPDFObjectHandle& part : parts) {
            PdfObject* o = PdfWrap(page->doc, part);
            if (o && o->type == PdfObjectType::Stream) content->streams.push_back(static_cast<PdfStream*>(o));
        }
        content->resources = PdfWrapDict(page->doc, PdfInherited(page->dict, "/Resources"));
        return content.release();
    } catch (...) {
        return nullptr;
    }
}

void PdfContentRelease(PdfContent* content) {
    delete content;
}

size_t PdfContentGetStreamCount(const PdfContent* content) {
    return content ? content->streams.size() : 0;
}

PdfStream* PdfContentGetStream(const PdfContent* content, size_t index) {
    if (!content || index >= content->streams.size()) return nullptr;
    return content->streams[index];
}

PdfDict* PdfContentGetResources(const PdfContent* content) {
    return content ? content->resources : nullptr;
}

PdfObject* PdfContentGetResource(const PdfContent* content, std::string_view category, std::string_view name) {
    if (!content) return nullptr;
    PdfDict* group = nullptr;
    if (!PdfDictGetDictionary(content->resources, category, &group)) return nullptr;
    return PdfDictGetObject(group, name);
}

bool PdfContentCopyData(const PdfContent* content, std::vector<uint8_t>* data) {
    if (!content || !data) return false;
    data->clear();
    bool all = true;
    for (PdfStream* stream : content->streams) {
        std::vector<uint8_t> part;
        PdfDataFormat format = PdfDataFormat::Raw;
        if (PdfStreamCopyData(stream, &part, &format) && format == PdfDataFormat::Raw) {
            data->insert(data->end(), part.begin(), part.end());
        } else {
            all = false;
        }
    }
    return all;
}

// ---- Shared with the page renderer ----

const std::string& PdfDocBytes(const PdfDoc* doc) {
    return doc->bytes;
}
PdfRendererDoc*& PdfDocRenderer(PdfDoc* doc) {
    return doc->renderer;
}
