#include "exchange/pdf_images.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>

#include "core/object_store.h"
#include "exchange/pdf_colors.h"
#include "exchange/pdf_import_utils.h"
#include "exchange/pdf_interpreter.h"
#include "platform/gfx.h"
#include "platform/gfx_sharp_image.h"
#include "platform/image.h"
#include "platform/pdf.h"

namespace {

struct ImageHolder {
    GfxImage* image = nullptr;
    ~ImageHolder() {
        if (image) GfxImageRelease(image);
    }
};

void CountDamagedImage(PDFImportState& state) {
    if (state.work) ++state.work->skipped.damagedImages;
}

// Whether a width and a height as a dictionary gives them make at least one pixel and at most kPdfMaxImagePixels,
// told without multiplying them: the file may give any two integers.
bool PixelCountWithin(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kPdfMaxImagePixels / height;
}

PdfObject* PDFXObjectFromResources(PDFImportState& state, std::string_view name) {
    PdfDict* xobjects = nullptr;
    if (state.resources && PdfDictGetDictionary(state.resources, "XObject", &xobjects))
        if (PdfObject* object = PdfDictGetObject(xobjects, name)) return object;
    return state.contentStream ? PdfContentGetResource(state.contentStream, "XObject", name) : nullptr;
}

uint32_t DeviceSpace(std::string_view name) {
    if (name == "DeviceGray" || name == "G") return kPdfSpaceGray;
    if (name == "DeviceRGB" || name == "RGB") return kPdfSpaceRGB;
    if (name == "DeviceCMYK" || name == "CMYK") return kPdfSpaceCMYK;
    return 0;
}

// The kind of an image's colour space; an Indexed space fills the colour table.
uint32_t PDFGetColorSpace(PDFImportState& state, const PdfObject* object) {
    std::string name;
    PdfArray* array = nullptr;
    if (!object || !state.work) return 0;
    if (PdfObjectGetName(object, &name)) {
        // An inline image may name a colour space of the resources.
        if (uint32_t device = DeviceSpace(name)) return device;
        PdfDict* spaces = nullptr;
        PdfObject* named = nullptr;
        if (state.resources && PdfDictGetDictionary(state.resources, "ColorSpace", &spaces))
            named = PdfDictGetObject(spaces, name);
        if (!named && state.contentStream) named = PdfContentGetResource(state.contentStream, "ColorSpace", name);
        if (named && PdfObjectGetName(named, &name)) return DeviceSpace(name);
        return named && PdfObjectGetArray(named, &array) ? PDFColorSpaceFromArray(*state.work, array) : 0;
    }
    if (PdfObjectGetArray(object, &array)) return PDFColorSpaceFromArray(*state.work, array);
    return 0;
}

// Components per sample of a kind; 0 when only the data length can tell.
int32_t ComponentsOf(uint32_t kind) {
    switch (kind) {
    case kPdfSpaceGray:
    case kPdfSpaceCalGray:
    case kPdfSpaceIndexed:
    case kPdfSpaceSeparation:
        return 1;
    case kPdfSpaceRGB:
    case kPdfSpaceCalRGB:
    case kPdfSpaceLab:
        return 3;
    case kPdfSpaceCMYK:
        return 4;
    default:
        return 0;
    }
}

size_t RowBytes(int32_t width, int32_t components, int32_t bits) {
    return (size_t(width) * size_t(components) * size_t(bits) + 7) / 8;
}

// Sample k of a row of packed samples, scaled to 0 .. 255 unless it is an index.
uint32_t Sample(const uint8_t* row, size_t k, int32_t bits, bool scale) {
    switch (bits) {
    case 8:
        return row[k];
    case 16:
        return row[2 * k];
    default: {
        size_t bit = k * size_t(bits);
        uint32_t v = (row[bit / 8] >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1);
        return scale ? v * 255 / ((1u << bits) - 1) : v;
    }
    }
}

bool ReadStream(PDFImportState& state, const PdfStream* stream, std::vector<uint8_t>& data, PdfDataFormat& format) {
    format = PdfDataFormat::Raw;
    return PDFDecodeStream(state.work, stream, data, format);
}

// The decoded content of a form for one more use on the page: decoded at its first use and kept, each use counted
// against the page's decoded bytes. None when the form cannot be decoded or its bytes no longer fit.
std::shared_ptr<const std::vector<uint8_t>> FormContent(PDFImportState& state, const PdfStream* stream) {
    PdfImportWork& work = *state.work;
    auto known = work.forms.find(stream);
    if (known != work.forms.end()) {
        if (!known->second || !PDFSpendDecoded(state.work, known->second->size()) ||
            !PDFSpendRun(state.work, known->second->size()))
            return nullptr;
        return known->second;
    }
    std::vector<uint8_t> data;
    PdfDataFormat format;
    std::shared_ptr<const std::vector<uint8_t>> content;
    if (PDFDecodeContentStream(state.work, stream, data, format) && format == PdfDataFormat::Raw)
        content = std::make_shared<const std::vector<uint8_t>>(std::move(data));
    work.forms[stream] = content;
    return content;
}

int64_t DictInteger(PdfDict* dict, std::string_view key, int64_t fallback) {
    int64_t v = fallback;
    if (dict) PdfDictGetInteger(dict, key, &v);
    return v;
}

// Whether a one-component image's /Decode array is [1 0]: its samples count the other way round.
bool DecodeInverted(PdfDict* dict) {
    PdfArray* decode = nullptr;
    double d0 = 0, d1 = 1;
    if (!dict || !PdfDictGetArray(dict, "Decode", &decode) || PdfArrayGetCount(decode) < 2) return false;
    return PdfArrayGetNumber(decode, 0, &d0) && PdfArrayGetNumber(decode, 1, &d1) && d0 > d1;
}

// A grey image's /Decode array, mapping its samples from 0 .. 1 onto d0 .. d1 ([1 0] counts them the other way
// round); false when there is none or it maps them as they are.
bool GreyDecode(PdfDict* dict, double& d0, double& d1) {
    PdfArray* decode = nullptr;
    if (!dict || !PdfDictGetArray(dict, "Decode", &decode) || PdfArrayGetCount(decode) < 2) return false;
    if (!PdfArrayGetNumber(decode, 0, &d0) || !PdfArrayGetNumber(decode, 1, &d1)) return false;
    if (!std::isfinite(d0) || !std::isfinite(d1)) return false;
    return d0 != 0 || d1 != 1;
}

void ApplyGreyDecode(std::vector<uint8_t>& rgba, double d0, double d1) {
    uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = uint8_t(std::lround(std::clamp(d0 + v / 255.0 * (d1 - d0), 0.0, 1.0) * 255));
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        rgba[i] = rgba[i + 1] = rgba[i + 2] = table[rgba[i]];
}

// A soft mask of another size than its image: scaled onto the image by the platform.
GfxImage* MaskScaled(const GfxImage* image, const std::vector<uint8_t>& mask, PdfDict* maskDict) {
    int64_t w = DictInteger(maskDict, "Width", 0), h = DictInteger(maskDict, "Height", 0);
    int64_t bits = DictInteger(maskDict, "BitsPerComponent", 8);
    if (bits != 8 || !PixelCountWithin(w, h) || int64_t(mask.size()) < w * h) return nullptr;
    return GfxImageCreateWithMask(image, int(w), int(h), mask);
}

} // namespace

bool PDFSamplesToRGBA(const PdfImportWork& work, const uint8_t* samples, size_t length, int32_t width, int32_t height,
                      int32_t bits, int32_t components, uint32_t kind, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || int64_t(width) * height > kPdfMaxImagePixels) return false;
    if (!(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16)) return false;
    if (!(components == 1 || components == 3 || components == 4)) return false;
    size_t row = RowBytes(width, components, bits);
    if (!samples || length < row * size_t(height)) return false;
    rgba.assign(size_t(width) * size_t(height) * 4, 255);
    bool indexed = kind == kPdfSpaceIndexed && components == 1;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* r = samples + size_t(y) * row;
        uint8_t* out = rgba.data() + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, out += 4) {
            size_t k = size_t(x) * size_t(components);
            uint32_t color;
            if (components == 4) {
                color = PDFCmykToRGB(Sample(r, k, bits, true) / 255.0f, Sample(r, k + 1, bits, true) / 255.0f,
                                     Sample(r, k + 2, bits, true) / 255.0f, Sample(r, k + 3, bits, true) / 255.0f);
            } else if (components == 3) {
                color =
                    Sample(r, k, bits, true) << 16 | Sample(r, k + 1, bits, true) << 8 | Sample(r, k + 2, bits, true);
            } else if (indexed) {
                color = work.colorTable[Sample(r, k, bits, false) & 0xFF] >> 8;
            } else {
                uint32_t v = Sample(r, k, bits, true);
                color = v << 16 | v << 8 | v;
            }
            out[0] = uint8_t(color >> 16);
            out[1] = uint8_t(color >> 8);
            out[2] = uint8_t(color);
        }
    }
    return true;
}

bool PDFApplySoftMask(std::vector<uint8_t>& rgba, const uint8_t* mask, size_t length, bool inverted) {
    size_t pixels = rgba.size() / 4;
    if (!mask || pixels == 0) return false;
    if (length == pixels) {
        for (size_t i = 0; i < pixels; ++i)
            rgba[4 * i + 3] = inverted ? uint8_t(255 - mask[i]) : mask[i];
        return true;
    }
    if (length * 8 == pixels) {
        for (size_t i = 0; i < pixels; ++i) {
            bool set = ((mask[i / 8] >> (i % 8)) & 1) != inverted;
            uint8_t* p = &rgba[4 * i];
            p[0] = p[1] = p[2] = set ? 0 : 255;
            p[3] = set ? 255 : 0;
        }
        return true;
    }
    return false;
}

uint16_t PDFImageFillShade(const uint8_t* samples, size_t length, int32_t width, int32_t height, bool inverted) {
    if (width <= 0 || height <= 0 || !samples) return 0;
    uint64_t set = 0;
    for (size_t k = 0; k < length; ++k)
        set += uint64_t(std::popcount(samples[k]));
    double r = std::fmin(double(set) / (double(width) * double(height)), 1.0);
    if (inverted) r = 1 - r;
    return uint16_t(7 - std::nearbyint(7 * r));
}

void PDFImageToPicture(PDFImportState& state, const GfxImage* image, int32_t width, int32_t height, bool interpolate) {
    GfxRect page{0, 0, double(width), double(height)};
    GfxContext* ctx = GfxPDFContextCreateData(page, GfxPDFInfo{});
    if (!ctx) {
        CountDamagedImage(state);
        return;
    }
    GfxPDFBeginPage(ctx, &page);
    if (interpolate)
        GfxDrawImage(ctx, page, image);
    else
        GfxDrawImageSharp(ctx, page, image);
    GfxPDFEndPage(ctx);
    bool written = false;
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &written);
    GfxContextRelease(ctx);
    if (!written || bytes.empty()) {
        CountDamagedImage(state);
        return;
    }
    int32_t before = ObjIndexCount(state.drawing);
    PDFAppendPdfImage(state, bytes.data(), bytes.size());
    if (state.work && ObjIndexCount(state.drawing) > before) ++state.work->objects;
}

void PDFReadImage(PDFImportState& state, const std::vector<uint8_t>& samples, PdfDict* dict) {
    int64_t width = DictInteger(dict, "Width", 0), height = DictInteger(dict, "Height", 0);
    bool stencil = false;
    if (dict) PdfDictGetBoolean(dict, "ImageMask", &stencil);
    // An image mask has one bit per sample, written or not.
    int64_t bits = DictInteger(dict, "BitsPerComponent", stencil ? 1 : 8);
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) {
        CountDamagedImage(state);
        return;
    }
    uint32_t kind = PDFGetColorSpace(state, PdfDictGetObject(dict, "ColorSpace"));
    bool deviceSpace = kind != 0 && kind != kPdfSpaceSeparation && kind != kPdfSpaceDeviceN;
    if (!deviceSpace && bits == 1) {
        state.fillKind =
            PDFImageFillShade(samples.data(), samples.size(), int32_t(width), int32_t(height), DecodeInverted(dict));
        return;
    }
    bool interpolate = false;
    if (dict) PdfDictGetBoolean(dict, "Interpolate", &interpolate);
    if (!deviceSpace && bits != 8) return;
    int32_t w = int32_t(width), h = int32_t(height);
    int32_t components = deviceSpace ? ComponentsOf(kind) : 0;
    if (components == 0) {
        // Without a known number of components the data length tells: three bytes a pixel RGB, one a grey. An image
        // of more pixels or of other bits than any image may have is refused here, as painting it would be.
        if (!PixelCountWithin(width, height) || !(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16)) {
            CountDamagedImage(state);
            return;
        }
        int64_t pixels = width * height, length = int64_t(samples.size());
        components = deviceSpace && bits == 8 && length >= 4 * pixels ? 4 : length >= 3 * pixels * bits / 8 ? 3 : 1;
        if (!deviceSpace && length != 3 * pixels && length != pixels) {
            CountDamagedImage(state);
            return;
        }
    }
    PDFImageViaBitmap(state, samples, dict, w, h, int32_t(bits), components, kind, interpolate);
}

// The samples as an RGBA bitmap (every colour space, CMYK too, is converted here), its soft mask applied, then the
// image from the bitmap as a picture.
void PDFImageViaBitmap(PDFImportState& state, const std::vector<uint8_t>& samples, PdfDict* dict, int32_t w, int32_t h,
                       int32_t bits, int32_t components, uint32_t kind, bool interpolate) {
    std::vector<uint8_t> rgba;
    if (!PDFSamplesToRGBA(*state.work, samples.data(), samples.size(), w, h, bits, components, kind, rgba)) {
        CountDamagedImage(state);
        return;
    }
    // The samples of a grey image are taken through its decode array, inline images' /D included.
    double d0 = 0, d1 = 1;
    if (components == 1 && kind != kPdfSpaceIndexed && GreyDecode(dict, d0, d1)) ApplyGreyDecode(rgba, d0, d1);
    std::vector<uint8_t> mask;
    PdfDict* maskDict = nullptr;
    PdfStream* maskStream = nullptr;
    PdfDataFormat format;
    bool hasMask = PdfDictGetStream(dict, "SMask", &maskStream) && ReadStream(state, maskStream, mask, format) &&
                   format == PdfDataFormat::Raw;
    if (hasMask) maskDict = PdfStreamGetDictionary(maskStream);
    bool maskApplied = hasMask && PDFApplySoftMask(rgba, mask.data(), mask.size(), DecodeInverted(maskDict));
    ImageHolder image{GfxImageCreateWithRGBA(w, h, rgba)};
    if (!image.image) {
        CountDamagedImage(state);
        return;
    }
    if (hasMask && !maskApplied)
        if (GfxImage* masked = MaskScaled(image.image, mask, maskDict)) {
            GfxImageRelease(image.image);
            image.image = masked;
        }
    PDFImageToPicture(state, image.image, w, h, interpolate);
}

bool PDFFormMayRun(PDFImportState& state) {
    if (!state.work) return false;
    PdfImportWork& work = *state.work;
    if (work.formDepth < kPdfMaxFormDepth && work.formRuns < kPdfMaxFormRuns) return true;
    ++work.skipped.xobjects;
    return false;
}

void PDFRunForm(PDFImportState& state, const std::vector<uint8_t>& content, PdfDict* form) {
    if (content.empty() || !PDFFormMayRun(state)) return;
    PdfImportWork& work = *state.work;
    PDFImportState copy = state;
    PdfArray* matrix = nullptr;
    if (PdfDictGetArray(form, "Matrix", &matrix)) {
        double m[6] = {1, 0, 0, 1, 0, 0};
        PDFArrayGetMatrix(matrix, m);
        copy.ctm = PdfMatrixConcat(PdfMatrix{m[0], m[1], m[2], m[3], m[4], m[5]}, copy.ctm);
    }
    PdfDict* resources = nullptr;
    if (PdfDictGetDictionary(form, "Resources", &resources)) copy.resources = resources;
    ++work.formDepth;
    ++work.formRuns;
    PDFRunContent(copy, content.data(), 0, content.size());
    --work.formDepth;
}

void PDFReadXObject(PDFImportState& state, const PdfStream* stream) {
    PdfDict* dict = PdfStreamGetDictionary(stream);
    std::string subtype;
    if (dict) PdfDictGetName(dict, "Subtype", &subtype);
    if (subtype == "Form") {
        // The limits of forms are checked before a form is decoded; its content is decoded once per page.
        if (!PDFFormMayRun(state)) return;
        std::shared_ptr<const std::vector<uint8_t>> content = FormContent(state, stream);
        if (content) PDFRunForm(state, *content, dict);
        return;
    }
    std::vector<uint8_t> data;
    PdfDataFormat format;
    if (!ReadStream(state, stream, data, format)) {
        if (subtype == "Image") CountDamagedImage(state);
        return;
    }
    if (format != PdfDataFormat::Raw) {
        GfxImageFormat kind = GfxImageFormatOfData(data);
        if (kind != GfxImageFormat::JPEG && kind != GfxImageFormat::JPEG2000) {
            CountDamagedImage(state);
            return;
        }
        int32_t before = ObjIndexCount(state.drawing);
        if (kind == GfxImageFormat::JPEG)
            PDFAppendJpegImage(state, data.data(), data.size());
        else
            PDFAppendJpeg2000Image(state, data.data(), data.size());
        if (state.work && ObjIndexCount(state.drawing) > before) ++state.work->objects;
        return;
    }
    if (subtype == "Image")
        PDFReadImage(state, data, dict);
    else if (state.work)
        ++state.work->skipped.xobjects; // PostScript and other kinds draw nothing here
}

void PDFDoXObject(PDFImportState& state, std::string_view name) {
    state.fillKind = 0;
    PdfStream* stream = nullptr;
    PdfObject* object = PDFXObjectFromResources(state, name);
    if (object && PdfObjectGetStream(object, &stream))
        PDFReadXObject(state, stream);
    else if (state.work)
        ++state.work->skipped.xobjects; // a name the resources do not hold
}

namespace {

bool IsPdfWhite(uint8_t c) {
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

bool IsPdfDelimiter(uint8_t c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

// The position of the keyword ID that ends an inline image's dictionary, or end; strings, names and comments of the
// dictionary are passed over whole.
size_t InlineDictEnd(const uint8_t* bytes, size_t pos, size_t end) {
    while (pos < end) {
        uint8_t c = bytes[pos];
        if (c == '(') {
            int32_t depth = 0;
            for (; pos < end; ++pos) {
                if (bytes[pos] == '\\') {
                    ++pos;
                } else if (bytes[pos] == '(') {
                    ++depth;
                } else if (bytes[pos] == ')' && --depth == 0) {
                    ++pos;
                    break;
                }
            }
        } else if (c == '%') {
            while (pos < end && bytes[pos] != '\r' && bytes[pos] != '\n')
                ++pos;
        } else if (c == '/') {
            ++pos;
            while (pos < end && !IsPdfWhite(bytes[pos]) && !IsPdfDelimiter(bytes[pos]))
                ++pos;
        } else if (IsPdfWhite(c) || IsPdfDelimiter(c)) {
            ++pos;
        } else {
            size_t start = pos;
            while (pos < end && !IsPdfWhite(bytes[pos]) && !IsPdfDelimiter(bytes[pos]))
                ++pos;
            if (pos - start == 2 && bytes[start] == 'I' && bytes[start + 1] == 'D') return start;
        }
    }
    return end;
}

// Whether the word EI stands at pos (after white space from it), ending at a white space, a delimiter or the end;
// the position behind it.
bool InlineEndAt(const uint8_t* bytes, size_t pos, size_t end, size_t* after) {
    while (pos < end && IsPdfWhite(bytes[pos]))
        ++pos;
    if (pos + 2 > end || bytes[pos] != 'E' || bytes[pos + 1] != 'I') return false;
    if (pos + 2 < end && !IsPdfWhite(bytes[pos + 2]) && !IsPdfDelimiter(bytes[pos + 2])) return false;
    *after = pos + 2;
    return true;
}

// The number of data bytes an unfiltered inline image holds, 0 when its dictionary does not tell.
size_t InlineRawLength(PDFImportState& state, PdfDict* dict) {
    if (PdfDictGetObject(dict, "Filter")) return 0;
    int64_t width = DictInteger(dict, "Width", 0), height = DictInteger(dict, "Height", 0);
    bool stencil = false;
    PdfDictGetBoolean(dict, "ImageMask", &stencil);
    int64_t bits = DictInteger(dict, "BitsPerComponent", stencil ? 1 : 8);
    int32_t components = stencil ? 1 : ComponentsOf(PDFGetColorSpace(state, PdfDictGetObject(dict, "ColorSpace")));
    if (!PixelCountWithin(width, height) || components == 0 ||
        !(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16))
        return 0;
    return RowBytes(int32_t(width), components, int32_t(bits)) * size_t(height);
}

} // namespace

size_t PDFInlineImage(PDFImportState& state, const uint8_t* bytes, size_t pos, size_t end) {
    size_t id = InlineDictEnd(bytes, pos, end);
    if (!state.work) return end;
    if (id >= end) {
        CountDamagedImage(state);
        return end;
    }
    // Every inline image becomes a stream of the document for its decoding: their number per page is bounded.
    if (state.work->inlineImages >= kPdfMaxInlineImages) {
        ++state.work->skipped.inlineImages;
        return PDFInlineImageEnd(bytes, id + 1, end);
    }
    ++state.work->inlineImages;
    // One white-space byte separates ID from the data.
    size_t data = std::min(id + 3, end);
    PdfDoc* doc = PdfPageGetDocument(state.page);
    PdfDict* dict =
        doc ? PdfDocParseInlineImageDict(doc, std::string_view(reinterpret_cast<const char*>(bytes + pos), id - pos))
            : nullptr;
    // The data run to EI: as many bytes as an unfiltered image's size asks when EI follows them, else up to the first
    // EI that stands as a word of its own.
    size_t dataEnd = end, next = end;
    size_t raw = dict ? InlineRawLength(state, dict) : 0;
    bool closed = raw > 0 && raw <= end - data && InlineEndAt(bytes, data + raw, end, &next);
    if (closed) {
        dataEnd = data + raw;
    } else {
        for (size_t p = data; p + 2 < end && !closed; ++p)
            if (IsPdfWhite(bytes[p]) && bytes[p + 1] == 'E' && InlineEndAt(bytes, p + 1, end, &next)) {
                dataEnd = p;
                closed = true;
            }
    }
    // Data without an end of its own is no image: the content it would swallow is not read as samples.
    PdfStream* stream = dict && closed ? PdfDocCreateStream(doc, dict, bytes + data, dataEnd - data) : nullptr;
    if (stream)
        PDFReadXObject(state, stream);
    else
        CountDamagedImage(state);
    return next;
}

size_t PDFInlineImageReader(PDFImportState& state, const uint8_t* bytes, size_t pos, size_t end) {
    return PDFInlineImage(state, bytes, pos, end);
}

void PDFDoXObjectReader(PDFImportState& state, std::string_view name) {
    PDFDoXObject(state, name);
}
