// PDF reading and page drawing: documents, pages and their boxes, the PDF object model (dictionaries, arrays,
// names, numbers, strings, streams), a page's content streams with its resources, and drawing a page into a context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GfxContext;

// Opaque handles. A document is released by its owner; pages, objects and the containers reached from a document
// belong to the document and stay valid until it is released. A content stream is released by its owner.
struct PdfDoc;
struct PdfPage;
struct PdfObject;
struct PdfDict;
struct PdfArray;
struct PdfStream;
struct PdfContent;

enum class PdfObjectType { Null, Boolean, Integer, Real, Name, String, Array, Dictionary, Stream };

// The page boxes. Crop defaults to the media box; bleed, trim and art default to the crop box.
enum class PdfBox { Media, Crop, Bleed, Trim, Art };

// What stream data holds: fully decoded bytes, or image data left in its JPEG or JPEG 2000 encoding.
enum class PdfDataFormat { Raw, JpegEncoded, Jpeg2000 };

// A rectangle in PDF user space (y up), with a non-negative width and height.
struct PdfRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Documents. Creation gives none when the bytes are not a readable PDF (damaged beyond repair, encrypted with a
// password, no page tree).
// The most bytes one stream of a PDF may decode to (256 MB unless set); larger streams are refused. Returns the
// ceiling it replaces.
uint64_t PdfSetDecodedCeiling(uint64_t bytes);
uint64_t PdfDecodedCeiling();

PdfDoc* PdfDocCreateWithFile(const std::string& path);
PdfDoc* PdfDocCreateWithData(const void* bytes, size_t length);
void PdfDocRelease(PdfDoc* doc);
size_t PdfDocGetPageCount(const PdfDoc* doc);
PdfPage* PdfDocGetPage(PdfDoc* doc, size_t pageNumber); // pages are numbered from 1; none when out of range
PdfDict* PdfDocGetCatalog(PdfDoc* doc);
// The document information dictionary (Title, Creator, ...), none when the document has none.
PdfDict* PdfDocGetInfo(PdfDoc* doc);

// Pages. Boxes, rotation and resources are looked up through the page tree when the page does not hold them.
PdfRect PdfPageGetBoxRect(const PdfPage* page, PdfBox box);
int PdfPageGetRotationAngle(const PdfPage* page); // 0, 90, 180 or 270
size_t PdfPageGetPageNumber(const PdfPage* page);
PdfDoc* PdfPageGetDocument(PdfPage* page);

// Generic objects. Each getter returns false (and leaves the output alone) when the object is of another type;
// a number accepts integers and reals, an integer only integers.
bool PdfObjectGetName(const PdfObject* object, std::string* value); // without the leading slash
bool PdfObjectGetArray(const PdfObject* object, PdfArray** value);
bool PdfObjectGetDictionary(const PdfObject* object, PdfDict** value);
bool PdfObjectGetStream(const PdfObject* object, PdfStream** value);

// Dictionaries. Indirect references are followed; a key holding null counts as absent.
std::vector<std::string> PdfDictGetKeys(const PdfDict* dict); // without the leading slash, in sorted order
PdfObject* PdfDictGetObject(const PdfDict* dict, std::string_view key);
bool PdfDictGetBoolean(const PdfDict* dict, std::string_view key, bool* value);
bool PdfDictGetInteger(const PdfDict* dict, std::string_view key, int64_t* value);
bool PdfDictGetNumber(const PdfDict* dict, std::string_view key, double* value);
bool PdfDictGetName(const PdfDict* dict, std::string_view key, std::string* value);
bool PdfDictGetString(const PdfDict* dict, std::string_view key, std::string* bytes);
bool PdfDictGetArray(const PdfDict* dict, std::string_view key, PdfArray** value);
bool PdfDictGetDictionary(const PdfDict* dict, std::string_view key, PdfDict** value);
bool PdfDictGetStream(const PdfDict* dict, std::string_view key, PdfStream** value);

// Arrays, indexed from 0.
size_t PdfArrayGetCount(const PdfArray* array);
PdfObject* PdfArrayGetObject(const PdfArray* array, size_t index);
bool PdfArrayGetBoolean(const PdfArray* array, size_t index, bool* value);
bool PdfArrayGetInteger(const PdfArray* array, size_t index, int64_t* value);
bool PdfArrayGetNumber(const PdfArray* array, size_t index, double* value);
bool PdfArrayGetName(const PdfArray* array, size_t index, std::string* value);
bool PdfArrayGetString(const PdfArray* array, size_t index, std::string* bytes);
bool PdfArrayGetArray(const PdfArray* array, size_t index, PdfArray** value);
bool PdfArrayGetDictionary(const PdfArray* array, size_t index, PdfDict** value);
bool PdfArrayGetStream(const PdfArray* array, size_t index, PdfStream** value);

// A PDF text string (UTF-16 with a byte-order mark, UTF-8 with one, or PDFDocEncoding) as UTF-8.
std::string PdfStringToText(std::string_view bytes);

// Streams. The data comes back decoded, except image data whose last filter is DCTDecode or JPXDecode: that
// stays JPEG or JPEG 2000 data (earlier filters removed) and the format says so. False when the data cannot be
// decoded.
PdfDict* PdfStreamGetDictionary(const PdfStream* stream);
bool PdfStreamCopyData(const PdfStream* stream, std::vector<uint8_t>* data, PdfDataFormat* format);
// The same within `ceiling` bytes of data: more gives false, and `exceeded` (when given) tells that apart from
// data that cannot be decoded. Decoding stops at the ceiling.
bool PdfStreamCopyDataWithin(const PdfStream* stream, std::vector<uint8_t>* data, PdfDataFormat* format,
                             uint64_t ceiling, bool* exceeded);

// Inline images of a content stream. The dictionary is given as the text between BI and ID; the short keys,
// filter and colour space names of inline images are written out in full, /Subtype /Image is added, and an image
// mask without /BitsPerComponent gets 1. None when the text is not a dictionary.
PdfDict* PdfDocParseInlineImageDict(PdfDoc* doc, std::string_view text);
// A new stream of the document holding a copy of the dictionary and the bytes as its encoded data, so that they
// decode through the dictionary's filters like any stream's data. None when it cannot be made.
PdfStream* PdfDocCreateStream(PdfDoc* doc, const PdfDict* dict, const uint8_t* bytes, size_t length);

// A page's content: its content streams in order and the resources it draws with (the page's own, or inherited
// through the page tree).
PdfContent* PdfContentCreateWithPage(PdfPage* page);
void PdfContentRelease(PdfContent* content);
PdfDict* PdfContentGetResources(const PdfContent* content); // none when the page has no resources
// The resource of a category ("Font", "XObject", "ColorSpace", ...) with that name, or none.
PdfObject* PdfContentGetResource(const PdfContent* content, std::string_view category, std::string_view name);
// The decoded data of every content stream, one after the other with nothing in between. Streams whose data
// cannot be decoded are left out, and false is returned. The page's data as a whole stay within the decoded
// ceiling (PdfSetDecodedCeiling): content beyond it gives false and no data.
bool PdfContentCopyData(const PdfContent* content, std::vector<uint8_t>* data);

// The work a page may ask of whoever runs its content, each form counted as often as it is painted: the forms run
// (the PDF import runs no more, and the renderer draws no page that asks for more) and, for drawing, the operators
// run. A page of a real drawing stays far below them.
constexpr int32_t kPdfFormRunsMax = 4096;
constexpr uint64_t kPdfDrawOperatorsMax = uint64_t(1) << 20;

// Draws the page into the context's current user space as the page's own default space: y up, the page's
// coordinates unchanged (its rotation is not applied), clipped to its crop box. Vector content stays vector in
// PDF and print contexts. False when the page cannot be drawn, nothing drawn at all when it is not within the
// drawing limits (PdfPageWithinDrawLimits).
bool PdfPageDraw(GfxContext* ctx, PdfPage* page);
// Whether the page may be drawn. Its content is first measured (decoded sizes within their bounds; the content's
// bytes, its operators and its form uses, each form counted as often as it is painted, and the image pixels below
// fixed ceilings; within a time limit); a page within those is then drawn once by the renderer in a process of its
// own under limits of processor time, memory and stack, and may be drawn here only when that process drew it and
// ended normally. The verdict is kept for the rest of the run by the bytes and the page, so that the same picture
// read again is neither measured nor tried again. Documents this program wrote as data (GfxPDFContextFinish) need
// no trial.
bool PdfPageWithinDrawLimits(PdfPage* page);
