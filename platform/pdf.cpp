// PDF reading on qpdf: documents, pages, boxes, the object model and content streams. Every qpdf exception is
// caught here and becomes the "none" or false the caller expects.
#include "platform/pdf.h"
#include "platform/pdf_internal.h"

// qpdf 11: use its standard smart pointers, not the older PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <dlfcn.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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
    int drawable = -1; // whether the page's content lies within the drawing limits; -1 not checked yet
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

// The value of an integer or real object. A real is read from its text whatever the process's locale: the C
// library's conversion qpdf uses stops at the point under a locale that writes fractions with a comma.
bool PdfNumberValue(QPDFObjectHandle h, double* value) {
    if (h.isInteger()) {
        *value = double(h.getIntValue());
        return true;
    }
    if (!h.isReal()) return false;
    std::string text = h.getRealValue();
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    double v = 0;
    auto [end, error] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (error != std::errc() || end == first) return false;
    *value = v;
    return true;
}

bool PdfReadRect(QPDFObjectHandle h, PdfRect* rect) {
    if (!h.isArray() || h.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        if (!PdfNumberValue(h.getArrayItem(i), &v[i]) || !std::isfinite(v[i])) return false;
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

// Decoded stream data is bounded twice: by what the encoded bytes can expand to through their filters, and by a
// fixed ceiling, so that a few kilobytes of nested deflate data cannot ask for gigabytes. The fuzz targets lower the
// ceiling (PdfSetDecodedCeiling): under the sanitizers, decoding up to the full one takes about a minute.
uint64_t gPdfDecodedMax = uint64_t(256) << 20;

// The inflated bytes that the code running on this thread may still make while a bound stands; none when no bound
// stands.
thread_local uint64_t* tInflateLeft = nullptr;

// Bounds what zlib inflates on this thread, whoever calls it, for as long as the bound stands: qpdf decodes
// cross-reference and object streams of its own accord, with no limit of its own. A bound made within another adds
// nothing: the outer one counts all.
class PdfInflateBound {
public:
    explicit PdfInflateBound(uint64_t bytes) : left_(bytes), outer_(tInflateLeft) {
        if (!outer_) tInflateLeft = &left_;
    }
    ~PdfInflateBound() {
        if (!outer_) tInflateLeft = nullptr;
    }
    PdfInflateBound(const PdfInflateBound&) = delete;
    PdfInflateBound& operator=(const PdfInflateBound&) = delete;

private:
    uint64_t left_;
    uint64_t* outer_;
};

// What the program decodes itself into a bounded buffer is not counted against the bound that stands: the buffer
// stops the decoding at its own limit.
class PdfInflateUncounted {
public:
    PdfInflateUncounted() : saved_(std::exchange(tInflateLeft, nullptr)) {}
    ~PdfInflateUncounted() { tInflateLeft = saved_; }
    PdfInflateUncounted(const PdfInflateUncounted&) = delete;
    PdfInflateUncounted& operator=(const PdfInflateUncounted&) = delete;

private:
    uint64_t* saved_;
};

// The most bytes one encoded byte can become through a filter: deflate expands at most 1032 times, an LZW code
// of 9 to 12 bits stands for at most 4096 bytes, a run-length pair for 128 and ASCII85's "z" for 4.
uint64_t PdfFilterExpansion(const std::string& filter) {
    if (filter == "/FlateDecode" || filter == "/Fl") return 1033;
    if (filter == "/LZWDecode" || filter == "/LZW") return 4096;
    if (filter == "/RunLengthDecode" || filter == "/RL") return 128;
    if (filter == "/ASCII85Decode" || filter == "/A85") return 4;
    if (filter == "/ASCIIHexDecode" || filter == "/AHx") return 1;
    return gPdfDecodedMax;
}

uint64_t PdfDecodedLimit(QPDFObjectHandle stream) {
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    std::vector<QPDFObjectHandle> filters;
    if (filter.isArray()) {
        filters = filter.getArrayAsVector();
    } else if (filter.isName()) {
        filters.push_back(filter);
    }
    // The encoded bytes as qpdf found them (a wrong /Length is repaired from the data), with a little room for
    // filters that end by adding a few bytes.
    uint64_t limit = uint64_t(stream.getRawStreamData()->getSize()) + 64;
    for (QPDFObjectHandle& f : filters) {
        uint64_t factor = PdfFilterExpansion(f.isName() ? f.getName() : std::string());
        if (limit >= gPdfDecodedMax / factor) return gPdfDecodedMax;
        limit *= factor;
    }
    return std::min(limit, gPdfDecodedMax);
}

// A buffer that refuses to grow beyond its limit: qpdf stops decoding at the first write past it.
class PdfBoundedBuffer : public Pipeline {
public:
    PdfBoundedBuffer(uint64_t limit) : Pipeline("bounded pdf stream", nullptr), limit_(limit) {}
    void write(unsigned char const* data, size_t len) override {
        if (len > limit_ - bytes.size()) {
            exceeded = true;
            throw std::length_error("decoded pdf stream beyond its limit");
        }
        bytes.insert(bytes.end(), data, data + len);
    }
    void finish() override {}
    std::vector<uint8_t> bytes;
    bool exceeded = false;

private:
    uint64_t limit_;
};

// Decodes stream data through qpdf's lossless filters. False when a filter is not supported or fails, or when the
// data decode to more than the stream can hold.
bool PdfDecodeLossless(QPDFObjectHandle stream, std::vector<uint8_t>* data, bool* exceeded = nullptr,
                       uint64_t ceiling = UINT64_MAX) {
    PdfBoundedBuffer buffer(std::min({PdfDecodedLimit(stream), ceiling, gPdfDecodedMax}));
    bool filtered = false;
    bool ok = false;
    try {
        ok = stream.pipeStreamData(&buffer, &filtered, 0, qpdf_dl_specialized, true);
    } catch (...) {
        ok = false;
    }
    if (exceeded) *exceeded = buffer.exceeded;
    if (!ok || buffer.exceeded) return false;
    // qpdf hands back the raw data when it cannot apply a filter; that is not decoded data.
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    bool hasFilter = filter.isName() || (filter.isArray() && filter.getArrayNItems() > 0);
    if (hasFilter && !filtered) return false;
    *data = std::move(buffer.bytes);
    return true;
}

// The stream's data as PdfStreamCopyData gives it; decoded data beyond `ceiling` bytes count as undecodable, and
// `exceeded` tells that apart.
bool PdfCopyStreamData(QPDFObjectHandle stream, std::vector<uint8_t>* data, PdfDataFormat* format,
                       uint64_t ceiling = UINT64_MAX, bool* exceeded = nullptr) {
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
        if (!PdfDecodeLossless(stream, data, exceeded, ceiling)) return false;
    } else if (filters.size() == 1) {
        std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        if (raw->getSize() > ceiling) {
            if (exceeded) *exceeded = true;
            return false;
        }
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
        if (!PdfDecodeLossless(copy, data, exceeded, ceiling)) return false;
    }
    *format = kind;
    return true;
}

// Objects that lie in object streams, read now: qpdf decodes a whole object stream, through every filter it names,
// when it first needs one of its objects, with no limit of its own. Each object stream is decoded here first, within
// what is left of the decoded ceiling; one that goes beyond it is taken out, and its objects read as null, as qpdf
// reads those of a stream it cannot decode. The others are decoded by qpdf again, as it reads their objects.
void PdfReadObjectStreams(QPDF& qpdf) {
    const std::map<QPDFObjGen, QPDFXRefEntry> table = qpdf.getXRefTable();
    std::set<int> streams;
    for (const auto& [og, entry] : table)
        if (entry.getType() == 2) streams.insert(entry.getObjStreamNumber());
    uint64_t left = gPdfDecodedMax;
    for (int number : streams) {
        bool exceeded = false;
        try {
            QPDFObjectHandle stream = qpdf.getObject(number, 0);
            std::vector<uint8_t> data;
            PdfInflateUncounted uncounted;
            if (stream.isStream() && PdfDecodeLossless(stream, &data, &exceeded, left)) left -= data.size();
        } catch (...) {
            // A stream that cannot be read is left to qpdf, which reads it as damaged.
        }
        if (exceeded) {
            try {
                qpdf.replaceObject(number, 0, QPDFObjectHandle::newNull());
            } catch (...) {
                // Not taken out: its objects stay as qpdf reads them, within the inflate bound of the open.
            }
        }
    }
    for (const auto& [og, entry] : table) {
        if (entry.getType() != 2) continue;
        try {
            static_cast<void>(qpdf.getObject(og).getTypeCode());
        } catch (...) {
            // qpdf already keeps a damaged object as null.
        }
    }
}

PdfDoc* PdfDocOpen(std::string bytes) {
    auto doc = std::make_unique<PdfDoc>();
    doc->bytes = std::move(bytes);
    // What qpdf decodes of its own accord (cross-reference streams, object streams) comes from the file: its inflated
    // bytes stay within the decoded ceiling as a whole.
    PdfInflateBound bound(gPdfDecodedMax);
    try {
        doc->qpdf.setSuppressWarnings(true);
        doc->qpdf.processMemoryFile("document", doc->bytes.data(), doc->bytes.size());
        PdfReadObjectStreams(doc->qpdf);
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
            if (!PdfNumberValue(const_cast<PdfObject*>(o)->handle, &v)) return false;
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

// ---- What the page renderer is given
// Poppler draws what it is handed for as long as that takes, with no way to stop it. Before a page goes to it, the
// page is measured here: its content streams and form XObjects decoded within their bounds, each form counted as
// often as the content paints it, with its bytes, its operators and the forms it paints in turn, images by the pixels
// they claim, against fixed ceilings and a deadline. A page beyond them is not drawn. The bytes alone do not bound
// the work: a few kilobytes of forms painting forms a hundred times each, three deep, run a million forms in six
// megabytes, and every one of them costs the renderer more than a hundred bytes of plain content would.
constexpr uint64_t kPdfDrawContentMax = uint64_t(64) << 20; // content bytes run, forms counted per use
constexpr uint64_t kPdfDrawPixelsMax = uint64_t(1) << 28;   // image pixels drawn, images counted per use
constexpr uint64_t kPdfImagePixelsMax = uint64_t(1) << 27;  // pixels of one image
constexpr uint64_t kPdfImagePixelsPerByte = 65536;          // the most pixels one byte of image data stands for
constexpr int kPdfDrawDepthMax = 28;
constexpr auto kPdfDrawCheckTime = std::chrono::seconds(2);

struct PdfDrawCost {
    uint64_t bytes = 0;
    uint64_t pixels = 0;
    uint64_t forms = 0;     // form uses, the forms they paint included
    uint64_t operators = 0; // operators run, those of every form use included
    bool ok = true;
};

struct PdfDrawBudget {
    std::chrono::steady_clock::time_point deadline;
    std::map<QPDFObjGen, PdfDrawCost> measured; // forms and images measured, for one use
    std::set<QPDFObjGen> open;                  // forms being measured: one that paints itself is damaged
};

uint64_t PdfSaturatingMultiply(uint64_t a, uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

uint64_t PdfSaturatingAdd(uint64_t a, uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// Adds `times` uses of the part; false once the total passes a ceiling.
bool PdfCostAdd(PdfDrawCost& total, const PdfDrawCost& part, uint64_t times) {
    total.bytes = PdfSaturatingAdd(total.bytes, PdfSaturatingMultiply(part.bytes, times));
    total.pixels = PdfSaturatingAdd(total.pixels, PdfSaturatingMultiply(part.pixels, times));
    total.forms = PdfSaturatingAdd(total.forms, PdfSaturatingMultiply(part.forms, times));
    total.operators = PdfSaturatingAdd(total.operators, PdfSaturatingMultiply(part.operators, times));
    if (!part.ok || total.bytes > kPdfDrawContentMax || total.pixels > kPdfDrawPixelsMax ||
        total.forms > uint64_t(kPdfFormRunsMax) || total.operators > kPdfDrawOperatorsMax)
        total.ok = false;
    return total.ok;
}

bool PdfIsSpace(uint8_t c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
}

bool PdfIsDelimiter(uint8_t c) {
    return PdfIsSpace(c) || c == '/' || c == '[' || c == ']' || c == '<' || c == '>' || c == '(' || c == ')' ||
           c == '{' || c == '}' || c == '%';
}

// A name as written in content ("/F#31", from its slash to `end`) as a dictionary key: "#" and two hexadecimal
// digits stand for that byte.
std::string PdfNameFromContent(const std::vector<uint8_t>& content, size_t start, size_t end) {
    auto hex = [](uint8_t c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string name;
    for (size_t i = start; i < end; ++i) {
        if (content[i] == '#' && i + 2 < end && hex(content[i + 1]) >= 0 && hex(content[i + 2]) >= 0) {
            name.push_back(char(hex(content[i + 1]) * 16 + hex(content[i + 2])));
            i += 2;
        } else {
            name.push_back(char(content[i]));
        }
    }
    return name;
}

struct PdfContentScan {
    std::map<std::string, uint64_t> painted; // the XObject names painted ("/Name Do"), with how often
    uint64_t operators = 0;                  // operators, and operands as much work as operators (see below)
    bool showsText = false;                  // a text-showing operator (Tj, TJ, ' or ") is run
};

// The renderer keeps at most this many operands for an operator; each one more is dropped with an error, which costs
// as much as running an operator.
constexpr uint64_t kPdfOperandsKept = 33;
// Elements of arrays and dictionaries counted as one operator.
constexpr uint64_t kPdfElementsPerOperator = 8;

// The operators of the content and the XObjects it paints, read with the renderer's own reading of strings,
// comments and inline images, so that nothing it runs is passed over here. Where the two could part (the end of an
// inline image's data, a word inside an array), this reading counts more, never less. Operands are work too:
// content of numbers alone, or one array of millions of numbers, would run without a single operator.
PdfContentScan PdfScanContent(const std::vector<uint8_t>& content) {
    PdfContentScan scan;
    size_t n = content.size();
    size_t lastName = 0, lastNameEnd = 0; // the name read last, when it is the operand just before the operator
    bool nameBefore = false;
    int64_t nesting = 0;    // arrays and dictionaries open
    uint64_t operands = 0;  // operands since the last operator
    uint64_t elements = 0;  // tokens inside arrays and dictionaries
    auto operand = [&] {
        if (nesting > 0)
            ++elements;
        else if (++operands > kPdfOperandsKept)
            ++scan.operators;
    };
    size_t i = 0;
    while (i < n) {
        uint8_t c = content[i];
        if (PdfIsSpace(c)) {
            ++i;
            continue;
        }
        bool name = false;
        if (c == '%') {
            while (i < n && content[i] != '\n' && content[i] != '\r')
                ++i;
            continue;
        } else if (c == '(') {
            // Balanced parentheses; a backslash takes the byte after it with it.
            int open = 1;
            for (++i; i < n && open > 0; ++i) {
                if (content[i] == '\\')
                    ++i;
                else if (content[i] == '(')
                    ++open;
                else if (content[i] == ')')
                    --open;
            }
            operand();
        } else if ((c == '<' || c == '>') && i + 1 < n && content[i + 1] == c) {
            // A dictionary opens or closes.
            if (c == '<') operand();
            nesting = c == '<' ? nesting + 1 : std::max<int64_t>(0, nesting - 1);
            i += 2;
        } else if (c == '<') {
            while (i < n && content[i] != '>')
                ++i;
            ++i;
            operand();
        } else if (c == '[' || c == ']') {
            if (c == '[') operand();
            nesting = c == '[' ? nesting + 1 : std::max<int64_t>(0, nesting - 1);
            ++i;
        } else if (c == '/') {
            size_t end = i + 1;
            while (end < n && !PdfIsDelimiter(content[end]))
                ++end;
            lastName = i, lastNameEnd = end, name = true;
            operand();
            i = end;
        } else if (c == '{' || c == '}') {
            // Words of their own to the renderer, which it runs as unknown operators.
            ++scan.operators;
            operands = 0;
            ++i;
        } else if (PdfIsDelimiter(c)) {
            ++i;
        } else {
            size_t end = i;
            while (end < n && !PdfIsDelimiter(content[end]))
                ++end;
            std::string_view word(reinterpret_cast<const char*>(content.data()) + i, end - i);
            bool number = c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
            if (number || word == "true" || word == "false" || word == "null") {
                operand();
            } else {
                // A word inside an array is an element to the renderer; counted as an operator all the same.
                ++scan.operators;
                operands = 0;
                if (word == "Do" && nameBefore) ++scan.painted[PdfNameFromContent(content, lastName, lastNameEnd)];
                if (word == "Tj" || word == "TJ" || word == "'" || word == "\"") scan.showsText = true;
                if (word == "ID") {
                    // The image data: up to the first "EI" followed by a blank (or the end). The renderer reads the
                    // image's own data first and looks for "EI" only after them.
                    size_t k = end + 1;
                    while (k + 1 < n && !(content[k] == 'E' && content[k + 1] == 'I' &&
                                          (k + 2 == n || PdfIsSpace(content[k + 2]))))
                        ++k;
                    end = std::min(n, k + 2);
                    ++scan.operators; // the EI
                    nesting = 0;      // the inline image's dictionary is closed by ID
                }
            }
            i = end;
        }
        nameBefore = name;
    }
    scan.operators += elements / kPdfElementsPerOperator;
    return scan;
}

PdfDrawCost PdfMeasureContent(PdfDrawBudget& budget, const std::vector<uint8_t>& content, QPDFObjectHandle resources,
                              int depth);

PdfDrawCost PdfMeasureXObject(PdfDrawBudget& budget, QPDFObjectHandle x, QPDFObjectHandle resources, int depth) {
    if (!x.isStream()) return {};
    QPDFObjGen id = x.getObjGen();
    auto known = budget.measured.find(id);
    if (known != budget.measured.end()) return known->second;
    QPDFObjectHandle dict = x.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    std::string kind = subtype.isName() ? subtype.getName() : std::string();
    PdfDrawCost cost;
    if (kind == "/Image") {
        QPDFObjectHandle w = dict.getKey("/Width"), h = dict.getKey("/Height");
        if (w.isInteger() && h.isInteger() && w.getIntValue() > 0 && h.getIntValue() > 0) {
            uint64_t pixels = PdfSaturatingMultiply(uint64_t(w.getIntValue()), uint64_t(h.getIntValue()));
            uint64_t data = uint64_t(x.getRawStreamData()->getSize());
            cost.pixels = pixels;
            cost.ok = pixels <= kPdfImagePixelsMax && pixels <= PdfSaturatingMultiply(data, kPdfImagePixelsPerByte);
        }
    } else if (kind == "/Form") {
        if (depth > kPdfDrawDepthMax || budget.open.count(id)) return {0, 0, 0, 0, false};
        std::vector<uint8_t> data;
        bool exceeded = false;
        // A form that cannot be decoded is drawn as nothing; one that decodes beyond its bounds is refused.
        if (!PdfDecodeLossless(x, &data, &exceeded, kPdfDrawContentMax)) return {0, 0, 1, 0, !exceeded};
        QPDFObjectHandle own = dict.getKey("/Resources");
        budget.open.insert(id);
        cost = PdfMeasureContent(budget, data, own.isDictionary() ? own : resources, depth + 1);
        budget.open.erase(id);
        // The use itself (its Do is counted with the operators of the content that paints it).
        PdfCostAdd(cost, PdfDrawCost{0, 0, 1, 0, true}, 1);
    }
    budget.measured[id] = cost;
    return cost;
}

PdfDrawCost PdfMeasureContent(PdfDrawBudget& budget, const std::vector<uint8_t>& content, QPDFObjectHandle resources,
                              int depth) {
    PdfDrawCost cost;
    PdfContentScan scan = PdfScanContent(content);
    PdfCostAdd(cost, PdfDrawCost{content.size(), 0, 0, scan.operators, true}, 1);
    if (std::chrono::steady_clock::now() > budget.deadline) cost.ok = false;
    if (!cost.ok || !resources.isDictionary()) return cost;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return cost;
    for (const auto& [name, times] : scan.painted) {
        QPDFObjectHandle x = xobjects.getKey(name);
        if (!PdfCostAdd(cost, PdfMeasureXObject(budget, x, resources, depth), times)) break;
    }
    return cost;
}

// ---- Type3 glyphs that show text
// The renderer draws a Type3 glyph into a recording the glyph cache of the drawing library keeps; a glyph that shows
// text keeps the fonts of that text alive in its recording. When that cache later drops the glyph while it is full of
// fonts let go, freeing the recording frees those fonts, and the library waits on a lock it holds itself: the drawing
// never returns. When that happens depends on every font drawn in the process before (zooming alone gets there after
// some hundred scales), so a trial in a fresh process cannot see it. A page that can reach a Type3 font whose glyphs
// show text, directly or through the forms they paint, is not drawn.
constexpr size_t kPdfType3WalkMax = 1000000; // arrays, dictionaries and streams looked at from one page

struct PdfType3Walk {
    std::chrono::steady_clock::time_point deadline;
    std::set<QPDFObjGen> seen;                 // indirect objects walked
    std::map<QPDFObjGen, bool> formsShowText;  // forms checked (false while one is being checked)
    std::vector<QPDFObjectHandle> xobjectSets; // every XObject dictionary met, for glyphs that have no resources
    size_t looked = 0;
    bool exceeded = false;
};

bool PdfFormShowsText(PdfType3Walk& walk, QPDFObjectHandle form, const std::vector<QPDFObjectHandle>& sets, int depth);

// Whether content shows text or paints a form that does; the painted names are looked up in `sets`.
bool PdfContentShowsText(PdfType3Walk& walk, QPDFObjectHandle stream, const std::vector<QPDFObjectHandle>& sets,
                         int depth) {
    std::vector<uint8_t> data;
    bool exceeded = false;
    if (!PdfDecodeLossless(stream, &data, &exceeded, kPdfDrawContentMax)) return exceeded;
    PdfContentScan scan = PdfScanContent(data);
    if (scan.showsText) return true;
    for (const auto& painted : scan.painted)
        for (QPDFObjectHandle set : sets) {
            QPDFObjectHandle x = set.getKey(painted.first);
            if (x.isStream() && PdfFormShowsText(walk, x, sets, depth)) return true;
        }
    return false;
}

bool PdfFormShowsText(PdfType3Walk& walk, QPDFObjectHandle form, const std::vector<QPDFObjectHandle>& sets, int depth) {
    QPDFObjectHandle subtype = form.getDict().getKey("/Subtype");
    if (!subtype.isName() || subtype.getName() != "/Form") return false;
    // Deeper than the renderer goes, or past the time: not looked at further, and not drawn.
    if (depth > kPdfDrawDepthMax || std::chrono::steady_clock::now() > walk.deadline) return walk.exceeded = true;
    QPDFObjGen id = form.getObjGen();
    auto known = walk.formsShowText.find(id);
    if (known != walk.formsShowText.end()) return known->second;
    walk.formsShowText[id] = false; // a form painting itself paints nothing more
    std::vector<QPDFObjectHandle> own = sets;
    QPDFObjectHandle resources = form.getDict().getKey("/Resources");
    if (resources.isDictionary() && resources.getKey("/XObject").isDictionary())
        own = {resources.getKey("/XObject")};
    bool shows = PdfContentShowsText(walk, form, own, depth + 1);
    walk.formsShowText[id] = shows;
    return shows;
}

// Whether a glyph of the Type3 font shows text. A font without resources of its own draws its glyphs with those of
// the content that shows them: their forms are looked for in every XObject dictionary the page reaches.
bool PdfType3ShowsText(PdfType3Walk& walk, QPDFObjectHandle font) {
    QPDFObjectHandle procs = font.getKey("/CharProcs");
    if (!procs.isDictionary()) return false;
    std::vector<QPDFObjectHandle> sets = walk.xobjectSets;
    QPDFObjectHandle resources = font.getKey("/Resources");
    if (resources.isDictionary()) {
        QPDFObjectHandle xobjects = resources.getKey("/XObject");
        sets = xobjects.isDictionary() ? std::vector<QPDFObjectHandle>{xobjects} : std::vector<QPDFObjectHandle>{};
    }
    for (const std::string& key : procs.getKeys()) {
        QPDFObjectHandle proc = procs.getKey(key);
        if (proc.isStream() && PdfContentShowsText(walk, proc, sets, 0)) return true;
        if (walk.exceeded) return true;
    }
    return false;
}

// Every object the page reaches (its resources and all they hold: forms, patterns, soft masks, fonts and the
// resources of fonts), up to the page tree it belongs to; the Type3 fonts met on the way.
void PdfCollectReached(PdfType3Walk& walk, QPDFObjectHandle root, std::vector<QPDFObjectHandle>& type3) {
    std::vector<QPDFObjectHandle> stack = {root};
    while (!stack.empty()) {
        QPDFObjectHandle h = stack.back();
        stack.pop_back();
        if (++walk.looked > kPdfType3WalkMax) {
            walk.exceeded = true;
            return;
        }
        if (h.isIndirect() && !walk.seen.insert(h.getObjGen()).second) continue;
        auto walkOn = [&](QPDFObjectHandle value) {
            if (value.isArray() || value.isDictionary() || value.isStream()) stack.push_back(value);
        };
        if (h.isArray()) {
            for (QPDFObjectHandle item : h.getArrayAsVector())
                walkOn(item);
            continue;
        }
        QPDFObjectHandle dict = h.isStream() ? h.getDict() : h;
        if (!dict.isDictionary()) continue;
        QPDFObjectHandle subtype = dict.getKey("/Subtype");
        if (!h.isStream() && subtype.isName() && subtype.getName() == "/Type3") type3.push_back(dict);
        for (const std::string& key : dict.getKeys()) {
            // The page tree leads to every other page; annotations are not drawn.
            if (key == "/Parent" || key == "/Annots" || key == "/P") continue;
            QPDFObjectHandle value = dict.getKey(key);
            if (key == "/XObject" && value.isDictionary()) walk.xobjectSets.push_back(value);
            walkOn(value);
        }
    }
}

// Whether the page reaches a Type3 font whose glyphs show text, or is too large to tell.
bool PdfPageReachesType3Text(PdfPage* page) {
    PdfType3Walk walk;
    walk.deadline = std::chrono::steady_clock::now() + kPdfDrawCheckTime;
    std::vector<QPDFObjectHandle> type3;
    QPDFObjectHandle resources = PdfInherited(page->dict, "/Resources");
    PdfCollectReached(walk, resources, type3);
    PdfCollectReached(walk, page->dict.getKey("/Contents"), type3);
    if (walk.exceeded) return true;
    for (QPDFObjectHandle font : type3)
        if (PdfType3ShowsText(walk, font)) return true;
    return walk.exceeded;
}

bool PdfPageMeasure(PdfPage* page) {
    PdfDrawBudget budget;
    budget.deadline = std::chrono::steady_clock::now() + kPdfDrawCheckTime;
    // In a damaged file the renderer's repair may find a page where this reader found none (an object cut short
    // by a broken "endobj"): what cannot be measured here is not handed to the renderer.
    if (!page->dict.isDictionary()) return false;
    QPDFObjectHandle contents = page->dict.getKey("/Contents");
    std::vector<QPDFObjectHandle> parts;
    if (contents.isArray()) {
        parts = contents.getArrayAsVector();
    } else {
        parts.push_back(contents);
    }
    std::vector<uint8_t> content;
    for (QPDFObjectHandle& part : parts) {
        if (!part.isStream()) continue;
        if (content.size() >= kPdfDrawContentMax) return false;
        std::vector<uint8_t> data;
        bool exceeded = false;
        if (!PdfDecodeLossless(part, &data, &exceeded, kPdfDrawContentMax - content.size())) {
            if (exceeded) return false;
            continue;
        }
        content.insert(content.end(), data.begin(), data.end());
        // Streams are joined as the renderer joins them, with a blank between.
        content.push_back(' ');
    }
    PdfDrawCost cost = PdfMeasureContent(budget, content, PdfInherited(page->dict, "/Resources"), 0);
    return cost.ok && !PdfPageReachesType3Text(page);
}

} // namespace

// zlib's inflate as the program's libraries call it: exported from the program, so that qpdf's calls come here, and
// handed on to zlib's own. While a bound stands on the calling thread, each call may make no more than the bytes
// left; once they are used up, the stream counts as damaged and its reader gives up.
extern "C" __attribute__((visibility("default"))) int inflate(z_streamp stream, int flush) {
    using Inflate = int (*)(z_streamp, int);
    static const auto zlibInflate = reinterpret_cast<Inflate>(dlsym(RTLD_NEXT, "inflate"));
    if (!zlibInflate) return Z_STREAM_ERROR;
    uint64_t* left = tInflateLeft;
    if (!left || !stream) return zlibInflate(stream, flush);
    if (*left == 0) {
        stream->msg = const_cast<char*>("inflated data beyond the bound");
        return Z_DATA_ERROR;
    }
    const uInt room = stream->avail_out;
    const uInt offered = uInt(std::min<uint64_t>(room, *left));
    stream->avail_out = offered;
    const int status = zlibInflate(stream, flush);
    const uInt made = offered - stream->avail_out;
    stream->avail_out += room - offered;
    *left -= made;
    return status;
}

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

PdfDict* PdfDocGetInfo(PdfDoc* doc) {
    if (!doc) return nullptr;
    return PdfGuard(
        [&]() -> PdfDict* {
            QPDFObjectHandle info = doc->qpdf.getTrailer().getKey("/Info");
            return info.isDictionary() ? PdfWrapDict(doc, info) : nullptr;
        },
        static_cast<PdfDict*>(nullptr));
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

size_t PdfPageGetPageNumber(const PdfPage* page) {
    return page ? page->number : 0;
}

PdfDoc* PdfPageGetDocument(PdfPage* page) {
    return page ? page->doc : nullptr;
}

// ---- Objects ----

bool PdfObjectGetName(const PdfObject* object, std::string* value) {
    return PdfGetName(object, value);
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
    return PdfStreamCopyDataWithin(stream, data, format, UINT64_MAX, nullptr);
}

bool PdfStreamCopyDataWithin(const PdfStream* stream, std::vector<uint8_t>* data, PdfDataFormat* format,
                             uint64_t ceiling, bool* exceeded) {
    if (exceeded) *exceeded = false;
    if (!stream || !data || !format) return false;
    try {
        std::vector<uint8_t> bytes;
        PdfDataFormat kind = PdfDataFormat::Raw;
        if (!PdfCopyStreamData(stream->handle, &bytes, &kind, ceiling, exceeded)) return false;
        *data = std::move(bytes);
        *format = kind;
        return true;
    } catch (...) {
        return false;
    }
}

// ---- Inline images ----

namespace {

struct PdfShortName {
    const char* shortName;
    const char* fullName;
};

constexpr PdfShortName kInlineKeys[] = {
    {"/BPC", "/BitsPerComponent"},
    {"/CS", "/ColorSpace"},
    {"/D", "/Decode"},
    {"/DP", "/DecodeParms"},
    {"/F", "/Filter"},
    {"/H", "/Height"},
    {"/IM", "/ImageMask"},
    {"/I", "/Interpolate"},
    {"/W", "/Width"},
    {"/L", "/Length"},
};
constexpr PdfShortName kInlineNames[] = {
    {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"},  {"/LZW", "/LZWDecode"}, {"/Fl", "/FlateDecode"},
    {"/RL", "/RunLengthDecode"}, {"/CCF", "/CCITTFaxDecode"}, {"/DCT", "/DCTDecode"}, {"/G", "/DeviceGray"},
    {"/RGB", "/DeviceRGB"},      {"/CMYK", "/DeviceCMYK"},    {"/I", "/Indexed"},
};

template <size_t N> std::string PdfFullName(const std::string& name, const PdfShortName (&table)[N]) {
    for (const PdfShortName& n : table)
        if (name == n.shortName) return n.fullName;
    return name;
}

// Names, and the names inside an array (a filter list, an Indexed colour space), written out in full.
QPDFObjectHandle PdfFullNames(QPDFObjectHandle value) {
    if (value.isName()) return QPDFObjectHandle::newName(PdfFullName(value.getName(), kInlineNames));
    if (!value.isArray()) return value;
    QPDFObjectHandle out = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle& item : value.getArrayAsVector())
        out.appendItem(item.isName() ? QPDFObjectHandle::newName(PdfFullName(item.getName(), kInlineNames)) : item);
    return out;
}

} // namespace

PdfDict* PdfDocParseInlineImageDict(PdfDoc* doc, std::string_view text) {
    if (!doc) return nullptr;
    return PdfGuard(
        [&]() -> PdfDict* {
            QPDFObjectHandle parsed = QPDFObjectHandle::parse("<< " + std::string(text) + " >>", "inline image");
            if (!parsed.isDictionary()) return nullptr;
            QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
            for (const std::string& key : parsed.getKeys()) {
                std::string full = PdfFullName(key, kInlineKeys);
                QPDFObjectHandle value = parsed.getKey(key);
                dict.replaceKey(full, full == "/Filter" || full == "/ColorSpace" ? PdfFullNames(value) : value);
            }
            dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
            QPDFObjectHandle mask = dict.getKey("/ImageMask");
            if (mask.isBool() && mask.getBoolValue() && !dict.hasKey("/BitsPerComponent"))
                dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
            return PdfWrapDict(doc, dict);
        },
        nullptr);
}

PdfStream* PdfDocCreateStream(PdfDoc* doc, const PdfDict* dict, const uint8_t* bytes, size_t length) {
    if (!doc || !dict || (!bytes && length > 0)) return nullptr;
    return PdfGuard(
        [&]() -> PdfStream* {
            QPDFObjectHandle stream =
                QPDFObjectHandle::newStream(&doc->qpdf, std::string(reinterpret_cast<const char*>(bytes), length));
            QPDFObjectHandle source = dict->handle;
            QPDFObjectHandle target = stream.getDict();
            for (const std::string& key : source.getKeys())
                if (key != "/Length") target.replaceKey(key, source.getKey(key));
            PdfObject* wrapped = PdfWrap(doc, stream);
            return wrapped && wrapped->type == PdfObjectType::Stream ? static_cast<PdfStream*>(wrapped) : nullptr;
        },
        nullptr);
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
    // The decoded ceiling bounds the page's content as a whole, not only each stream: a page may name one stream
    // many times, or many streams that each stay just below it.
    for (PdfStream* stream : content->streams) {
        std::vector<uint8_t> part;
        PdfDataFormat format = PdfDataFormat::Raw;
        bool exceeded = false;
        bool read = PdfGuard(
            [&] {
                return PdfCopyStreamData(stream->handle, &part, &format, gPdfDecodedMax - data->size(), &exceeded);
            },
            false);
        if (exceeded) {
            data->clear();
            return false;
        }
        if (read && format == PdfDataFormat::Raw) {
            if (data->empty())
                *data = std::move(part);
            else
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

bool PdfDocWasRepaired(PdfDoc* doc) {
    try {
        return doc->qpdf.anyWarnings();
    } catch (...) {
        return true;
    }
}

bool PdfDocWriteAsRead(PdfDoc* doc, std::string* out) {
    PdfInflateBound bound(gPdfDecodedMax);
    try {
        QPDFWriter writer(doc->qpdf);
        writer.setOutputMemory();
        // The renderer opens what is written without a password, and its streams as they are stored: neither decoded
        // nor compressed again, which would run every filter of every stream the file holds (a few kilobytes of
        // nested deflate data inflate to gigabytes) before anything is measured.
        writer.setPreserveEncryption(false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        // The same document written again gives the same bytes (its /ID made from its content, not the clock), so
        // that the verdict of its trial, kept by their hash, is found again when the picture is read again.
        writer.setDeterministicID(true);
        writer.write();
        std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        out->assign(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
        return true;
    } catch (...) {
        return false;
    }
}

bool PdfPageMeasured(PdfPage* page) {
    if (!page) return false;
    if (page->drawable < 0) page->drawable = PdfGuard([&] { return PdfPageMeasure(page); }, false) ? 1 : 0;
    return page->drawable == 1;
}

uint64_t PdfSetDecodedCeiling(uint64_t bytes) {
    return std::exchange(gPdfDecodedMax, bytes);
}

uint64_t PdfDecodedCeiling() {
    return gPdfDecodedMax;
}
