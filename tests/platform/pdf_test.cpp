// PDF reading: documents, page boxes through the page tree, the object model, stream data and content streams.
#include "platform/pdf.h"
#include "support/fixed_deflate.h"
#include "support/pdf_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Lets DocPtr release the handle through PdfDocRelease. std::unique_ptr skips its deleter for a
// null pointer, so a document that failed to open needs no special case.
struct DocDeleter {
    void operator()(PdfDoc* doc) const { PdfDocRelease(doc); }
};
using DocPtr = std::unique_ptr<PdfDoc, DocDeleter>;

// Gives an empty DocPtr when the bytes cannot be opened, so callers test the pointer before using
// it. Many callers pass a temporary string and use the document after that string is gone, so the
// tests need a document that does not lean on the caller's buffer.
DocPtr Open(const std::string& bytes) {
    return DocPtr(PdfDocCreateWithData(bytes.data(), bytes.size()));
}

std::string AsString(const std::vector<uint8_t>& data) {
    return std::string(data.begin(), data.end());
}

// "0 0 m 10 10 l S" compressed with zlib.
const std::string kFlatePath = "\x78\x9c\x33\x50\x30\x50\xc8\x55\x30\x34\x00\xa1\x1c\x85\x60\x00\x17\x04\x03\x0f"s;
// The bytes of kFlatePath as hex digits. The blank in the middle must be skipped by the decoder,
// and the closing > marks the end of the data.
const std::string kFlatePathHex = "789C33503050C8553034 00A11C8560001704030F>";
// The s suffix keeps the whole literal, zero bytes included; built from a plain character pointer,
// the string would end at the first zero.
const std::string kJpegBytes = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9"s;
const std::string kJpeg2000Bytes = "\x00\x00\x00\x0CjP  \r\n\x87\n\x00\x00\x00\x14"s;

// A two-page document: the page tree holds the media box, the rotation and the resources that the first page
// inherits; the second page brings its own boxes and rotation.
std::string TwoPageDocument() {
    // Objects are numbered from 1 in the order of this list, and the references inside rely on it:
    // 1 is the catalog, 2 the page tree, 3 and 4 the pages, 5 the font, 6 the path, 7 the image
    // and 8 the second content stream. An object put in the middle shifts every reference after
    // it. Object 8 starts with a blank, the only one between the two streams in the text expected
    // of the first page.
    return PdfTestMake({
        "<< /Type /Catalog /Pages 2 0 R /Version /1.7 /Lang (en) /NeedsRendering false >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 600 800] /Rotate 90"
        " /Resources << /Font << /F1 5 0 R >> /XObject << /Im1 7 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents [6 0 R 8 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /CropBox [150 90 10 -20]"
        " /TrimBox [300 300 400 400] /ArtBox [20 10 60 50] /BleedBox [0 0 500 500] /Rotate -90"
        " /Resources << >> /Contents 6 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Widths [278 556.5] /FirstChar 32 >>",
        PdfTestStream("/Filter /FlateDecode", kFlatePath),
        PdfTestStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /Filter /DCTDecode", kJpegBytes),
        PdfTestStream("", " 1 0 0 RG"),
    });
}

TEST(PdfDoc, OpensPagesFromDataAndFile) {
    std::string bytes = TwoPageDocument();
    DocPtr doc = Open(bytes);
    ASSERT_TRUE(doc);
    EXPECT_EQ(PdfDocGetPageCount(doc.get()), 2u);
    // Pages count from 1, so 0 and 3 both lie outside a document of two pages and give no page.
    EXPECT_EQ(PdfDocGetPage(doc.get(), 0), nullptr);
    EXPECT_EQ(PdfDocGetPage(doc.get(), 3), nullptr);
    ASSERT_NE(PdfDocGetPage(doc.get(), 2), nullptr);
    EXPECT_EQ(PdfPageGetPageNumber(PdfDocGetPage(doc.get(), 2)), 2u);

    TempFolder temp;
    auto folder = temp.FsPath();
    auto path = folder / "two pages.pdf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading below.
    std::ofstream(path, std::ios::binary) << bytes;
    DocPtr fromFile(PdfDocCreateWithFile(path.string()));
    EXPECT_TRUE(fromFile);
    EXPECT_EQ(PdfDocGetPageCount(fromFile.get()), 2u);
    EXPECT_EQ(PdfDocCreateWithFile((folder / "missing.pdf").string()), nullptr);
}

TEST(PdfPage, BoxesAndRotationFollowThePageTree) {
    DocPtr doc = Open(TwoPageDocument());
    ASSERT_TRUE(doc);
    PdfPage* first = PdfDocGetPage(doc.get(), 1);
    PdfPage* second = PdfDocGetPage(doc.get(), 2);
    // Expected values are x, y, width and height, while a PDF box names two opposite corners. The
    // crop box [150 90 10 -20] is sorted to x 10 to 150 and y -20 to 90, then cut to the media box
    // [0 0 200 100], leaving y 0 to 90: {10, 0, 140, 90}. The art box [20 10 60 50] lies inside
    // that and becomes {20, 10, 40, 40}. The trim box shares no area with the crop box, so the
    // crop box stands in for it.
    struct Case {
        const char* what;
        PdfPage* page;
        PdfBox box;
        PdfRect expected;
    } cases[] = {
        {"inherited media box", first, PdfBox::Media, {0, 0, 600, 800}},
        {"crop box defaults to the media box", first, PdfBox::Crop, {0, 0, 600, 800}},
        {"trim box defaults to the crop box", first, PdfBox::Trim, {0, 0, 600, 800}},
        {"own media box wins", second, PdfBox::Media, {0, 0, 200, 100}},
        {"inverted crop box is normalised and cut to the media box", second, PdfBox::Crop, {10, 0, 140, 90}},
        {"art box inside the crop box", second, PdfBox::Art, {20, 10, 40, 40}},
        {"bleed box is cut to the crop box", second, PdfBox::Bleed, {10, 0, 140, 90}},
        {"trim box outside the crop box falls back to it", second, PdfBox::Trim, {10, 0, 140, 90}},
    };
    for (const Case& c : cases) {
        PdfRect r = PdfPageGetBoxRect(c.page, c.box);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x) << c.what;
        EXPECT_DOUBLE_EQ(r.y, c.expected.y) << c.what;
        EXPECT_DOUBLE_EQ(r.width, c.expected.width) << c.what;
        EXPECT_DOUBLE_EQ(r.height, c.expected.height) << c.what;
    }
    // The first page has no /Rotate of its own and takes 90 from the page tree; the second page's
    // -90 wins over it and is reported as 270.
    EXPECT_EQ(PdfPageGetRotationAngle(first), 90);
    EXPECT_EQ(PdfPageGetRotationAngle(second), 270);
}

TEST(PdfPage, RotationIsNormalisedToQuarterTurns) {
    // Whole turns are taken off or added until the angle lies from 0 to 270: 450 - 360 = 90 and
    // -450 + 720 = 270. An angle that is no multiple of 90, or a value that is no number, counts
    // as 0.
    struct Case {
        const char* rotate;
        int expected;
    } cases[] = {{"0", 0}, {"180", 180}, {"450", 90}, {"-180", 180}, {"-450", 270}, {"45", 0}, {"(x)", 0}};
    for (const Case& c : cases) {
        DocPtr doc = Open(PdfTestMake({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Rotate "s + c.rotate + " >>",
        }));
        ASSERT_TRUE(doc) << c.rotate;
        EXPECT_EQ(PdfPageGetRotationAngle(PdfDocGetPage(doc.get(), 1)), c.expected) << c.rotate;
    }
}

TEST(PdfDict, TypedGettersCheckTheirTypes) {
    DocPtr doc = Open(TwoPageDocument());
    ASSERT_TRUE(doc);
    PdfDict* catalog = PdfDocGetCatalog(doc.get());
    ASSERT_NE(catalog, nullptr);
    std::string name;
    EXPECT_TRUE(PdfDictGetName(catalog, "Type", &name));
    EXPECT_EQ(name, "Catalog");
    // Starts as the opposite of the value in the file, so that the check below fails if the getter
    // returns true without writing.
    bool flag = true;
    EXPECT_TRUE(PdfDictGetBoolean(catalog, "NeedsRendering", &flag));
    EXPECT_FALSE(flag);
    std::string text;
    EXPECT_TRUE(PdfDictGetString(catalog, "Lang", &text));
    EXPECT_EQ(text, "en");
    EXPECT_FALSE(PdfDictGetString(catalog, "Type", &text)) << "a name is not a string";
    PdfDict* pages = nullptr;
    ASSERT_TRUE(PdfDictGetDictionary(catalog, "Pages", &pages)) << "indirect references are followed";
    int64_t count = 0;
    EXPECT_TRUE(PdfDictGetInteger(pages, "Count", &count));
    EXPECT_EQ(count, 2);
    // The keys are expected in alphabetical order, not in the order the catalog lists them.
    EXPECT_EQ(PdfDictGetKeys(catalog),
              (std::vector<std::string>{"Lang", "NeedsRendering", "Pages", "Type", "Version"}));
    EXPECT_EQ(PdfDictGetObject(catalog, "Missing"), nullptr);

    PdfDict* page = PdfTestPageDict(doc.get(), 1);
    PdfDict* parent = nullptr;
    ASSERT_TRUE(PdfDictGetDictionary(page, "Parent", &parent));
    // The page tree is reached once from the catalog and once from the page's /Parent. Handles can
    // therefore be compared by address to tell whether two paths lead to one object.
    EXPECT_EQ(parent, pages) << "the same object reached twice is the same handle";

    // Fonts carry integer and real numbers side by side.
    PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc.get(), 1));
    ASSERT_NE(content, nullptr);
    PdfDict* font = nullptr;
    ASSERT_TRUE(PdfObjectGetDictionary(PdfContentGetResource(content, "Font", "F1"), &font));
    PdfArray* widths = nullptr;
    ASSERT_TRUE(PdfDictGetArray(font, "Widths", &widths));
    ASSERT_EQ(PdfArrayGetCount(widths), 2u);
    int64_t integer = 0;
    double number = 0;
    EXPECT_TRUE(PdfArrayGetInteger(widths, 0, &integer));
    EXPECT_EQ(integer, 278);
    EXPECT_TRUE(PdfArrayGetNumber(widths, 0, &number)) << "a number accepts an integer";
    // Exact comparison works here because 278 and 556.5 both have an exact binary form.
    EXPECT_EQ(number, 278.0);
    EXPECT_FALSE(PdfArrayGetInteger(widths, 1, &integer)) << "an integer does not accept a real";
    EXPECT_TRUE(PdfArrayGetNumber(widths, 1, &number));
    EXPECT_EQ(number, 556.5);
    EXPECT_EQ(PdfArrayGetObject(widths, 2), nullptr);
    PdfContentRelease(content);
}

TEST(PdfString, TextStringsBecomeUtf8) {
    // The UTF-16 literal is split after \x00 because a hex escape takes in every hex digit that
    // follows, and the A would be read as one. Its three units 0041, 00E9 and 2026 become one, two
    // and three bytes of UTF-8. The byte-order marks do not appear in the result.
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain", "plain"},
        {"\xFE\xFF\x00"
         "A\x00\xE9\x20\x26"s,
         "A\xC3\xA9\xE2\x80\xA6"},                     // UTF-16 with a byte-order mark
        {"caf\xE9"s, "caf\xC3\xA9"},                   // PDFDocEncoding
        {"\xEF\xBB\xBFna\xC3\xAFve"s, "na\xC3\xAFve"}, // UTF-8 with a byte-order mark
    };
    for (const Case& c : cases)
        EXPECT_EQ(PdfStringToText(c.bytes), c.text);
}

TEST(PdfStream, DataIsDecodedExceptJpegAndJpeg2000) {
    // In the run-length case the byte 2 copies the next 3 bytes, FE (254) repeats the next byte
    // 257 - 254 = 3 times, and 80 (128) ends the data, giving abcddd. Where a JPEG is wrapped in
    // hex, the filters before the image filter are undone and only the image encoding is left in
    // place.
    struct Case {
        const char* what;
        std::string entries;
        std::string data;
        bool ok;
        PdfDataFormat format;
        std::string expected;
    } cases[] = {
        {"no filter", "", "BT ET", true, PdfDataFormat::Raw, "BT ET"},
        {"Flate", "/Filter /FlateDecode", kFlatePath, true, PdfDataFormat::Raw, "0 0 m 10 10 l S"},
        {"hex", "/Filter /ASCIIHexDecode", "48 65 6C6C6F>", true, PdfDataFormat::Raw, "Hello"},
        {"hex then Flate", "/Filter [/ASCIIHexDecode /FlateDecode]", kFlatePathHex, true, PdfDataFormat::Raw,
         "0 0 m 10 10 l S"},
        {"run length", "/Filter /RunLengthDecode",
         "\x02"
         "abc\xFE"
         "d\x80"s,
         true, PdfDataFormat::Raw, "abcddd"},
        {"JPEG stays encoded", "/Subtype /Image /Filter /DCTDecode", kJpegBytes, true, PdfDataFormat::JpegEncoded,
         kJpegBytes},
        {"JPEG in an array", "/Filter [/DCTDecode]", kJpegBytes, true, PdfDataFormat::JpegEncoded, kJpegBytes},
        {"JPEG 2000 stays encoded", "/Filter /JPXDecode", kJpeg2000Bytes, true, PdfDataFormat::Jpeg2000,
         kJpeg2000Bytes},
        {"hex-wrapped JPEG keeps only the JPEG", "/Filter [/ASCIIHexDecode /DCTDecode]",
         "FFD8FFE000104A46494600010100000100010000FFD9>", true, PdfDataFormat::JpegEncoded, kJpegBytes},
        {"damaged Flate data", "/Filter /FlateDecode", "not compressed at all", false, PdfDataFormat::Raw, ""},
        {"filter nobody decodes", "/Filter /JBIG2Decode", "\x00\x01\x02"s, false, PdfDataFormat::Raw, ""},
        {"unknown filter", "/Filter /NoSuchDecode", "abc", false, PdfDataFormat::Raw, ""},
    };
    for (const Case& c : cases) {
        // The stream is object 4, hung on the catalog's /Data entry, so it is reached as a plain
        // object and not as page content.
        DocPtr doc = Open(PdfTestMake({
            "<< /Type /Catalog /Pages 2 0 R /Data 4 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
            PdfTestStream(c.entries, c.data),
        }));
        ASSERT_TRUE(doc) << c.what;
        PdfStream* stream = nullptr;
        ASSERT_TRUE(PdfDictGetStream(PdfDocGetCatalog(doc.get()), "Data", &stream)) << c.what;
        ASSERT_NE(PdfStreamGetDictionary(stream), nullptr);
        // Begins with a stray byte, so that a copy which appended to the vector instead of
        // replacing its contents would fail the comparison.
        std::vector<uint8_t> data{'x'};
        PdfDataFormat format = PdfDataFormat::Raw;
        EXPECT_EQ(PdfStreamCopyData(stream, &data, &format), c.ok) << c.what;
        // After a failure only the return value is checked; what data and format then hold is left
        // open.
        if (c.ok) {
            EXPECT_EQ(AsString(data), c.expected) << c.what;
            EXPECT_EQ(format, c.format) << c.what;
        }
    }
}

TEST(PdfContent, StreamsConcatenateAndResourcesAreInherited) {
    DocPtr doc = Open(TwoPageDocument());
    ASSERT_TRUE(doc);
    PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc.get(), 1));
    ASSERT_NE(content, nullptr);
    std::vector<uint8_t> data;
    EXPECT_TRUE(PdfContentCopyData(content, &data));
    EXPECT_EQ(AsString(data), "0 0 m 10 10 l S 1 0 0 RG");

    PdfStream* image = nullptr;
    ASSERT_TRUE(PdfObjectGetStream(PdfContentGetResource(content, "XObject", "Im1"), &image));
    std::string subtype;
    EXPECT_TRUE(PdfDictGetName(PdfStreamGetDictionary(image), "Subtype", &subtype));
    EXPECT_EQ(subtype, "Image");
    // A name missing from a category that exists and a category that does not exist at all both
    // give null.
    EXPECT_EQ(PdfContentGetResource(content, "Font", "F2"), nullptr);
    EXPECT_EQ(PdfContentGetResource(content, "Pattern", "P1"), nullptr);
    PdfContentRelease(content);

    // The second page has resources of its own (empty), which hide those of the page tree.
    content = PdfContentCreateWithPage(PdfDocGetPage(doc.get(), 2));
    ASSERT_NE(content, nullptr);
    // An empty resource dictionary is still a dictionary: it is found, and it stops the lookup
    // from going on to the page tree, which does have F1.
    EXPECT_NE(PdfContentGetResources(content), nullptr);
    EXPECT_EQ(PdfContentGetResource(content, "Font", "F1"), nullptr);
    // The vector still holds the first page's content here, so the comparison below also shows
    // that a copy replaces what was there.
    EXPECT_TRUE(PdfContentCopyData(content, &data));
    EXPECT_EQ(AsString(data), "0 0 m 10 10 l S");
    PdfContentRelease(content);
}

// The decoded ceiling bounds a page's content as a whole: a page naming one stream just below it sixteen times (a
// small file that would decode to sixteen times the ceiling) gives no data, while the same stream named a few times
// within the ceiling is read whole. The ceiling is lowered to 1 MB for the test.
TEST(PdfDoc, APagesContentStaysWithinTheDecodedCeilingAsAWhole) {
    // Setting the ceiling returns the one before it, and the destructor puts that back. This also
    // happens when a failed ASSERT returns early, so later tests do not run under the lowered
    // value.
    struct Ceiling {
        uint64_t former = PdfSetDecodedCeiling(uint64_t(1) << 20);
        ~Ceiling() { PdfSetDecodedCeiling(former); }
    } ceiling;
    std::string part;
    // Each line is 16 bytes, so the loop stops at exactly 200000. Four times that is 800000,
    // within the ceiling of 1048576; sixteen times is 3200000, beyond it.
    while (part.size() < 200000)
        part += "0 0 m 10 10 l S\n";
    for (int times : {4, 16}) {
        SCOPED_TRACE(times);
        std::string contents;
        for (int i = 0; i < times; ++i)
            contents += " 4 0 R";
        DocPtr doc = Open(PdfTestMake({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents [" + contents +
                                           " ] /Resources << >> >>",
                                       PdfTestStream("", part)}));
        ASSERT_TRUE(doc);
        PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc.get(), 1));
        ASSERT_NE(content, nullptr);
        std::vector<uint8_t> data;
        bool read = PdfContentCopyData(content, &data);
        // The expected size is an exact multiple, so joining the streams may add no byte of its
        // own here, where each part already ends in a newline.
        if (times * part.size() <= (size_t(1) << 20)) {
            EXPECT_TRUE(read);
            EXPECT_EQ(data.size(), times * part.size());
        } else {
            EXPECT_FALSE(read);
            // Content beyond the ceiling is refused outright and not cut short: no partial data is
            // handed back.
            EXPECT_TRUE(data.empty());
        }
        PdfContentRelease(content);
    }
}

// How an object stream's data are encoded: deflated once or twice, or run-length encoded.
enum class Encoding { Flate, FlateTwice, RunLength };

// Bytes in PDF's run-length encoding: runs of a byte repeated 128 times where they stand, the rest as literal runs.
std::string RunLengthOf(uint64_t zeros, const std::string& tail) {
    std::string out;
    // A length byte above 128 repeats the next byte 257 minus that many times. For 300 zeros the
    // runs are 128, 128 and 44, with length bytes 129, 129 and 213. A remainder of 1 gives 256,
    // which wraps to 0: a literal run of one byte, and the zero that follows is that byte, so the
    // result is still right.
    for (uint64_t n = 0; n < zeros; n += 128) {
        out += char(uint8_t(257 - std::min<uint64_t>(128, zeros - n)));
        out += '\0';
    }
    // A length byte from 0 to 127 copies that many bytes plus one. A tail of 130 bytes becomes 127
    // with 128 bytes, then 1 with the last 2.
    for (size_t at = 0; at < tail.size(); at += 128) {
        size_t n = std::min<size_t>(128, tail.size() - at);
        out += char(uint8_t(n - 1));
        out += tail.substr(at, n);
    }
    // 128 marks the end of the data. Neither loop can produce it as a length byte, since repeats
    // of two or more use 129 to 255 and literal runs 0 to 127.
    return out + char(128);
}

// An object stream as the file holds it: the objects, numbered from `first`, after `padding` zero bytes, which PDF
// reads as blanks, encoded so that they decode to more than the padding.
std::string ObjectStream(const std::vector<std::string>& objects, int first, uint64_t padding, Encoding encoding) {
    std::string head, body;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The header holds pairs of object number and offset within the body, so the offset is
        // taken before the object is appended. The three page objects below give "1 0 2 34 3 76 ",
        // as the first takes 33 bytes and a newline and the second 41 and a newline.
        head += std::to_string(first + int(i)) + " " + std::to_string(body.size()) + " ";
        body += objects[i] + "\n";
    }
    std::string data, filter;
    // The filter array is undone from left to right, so the doubled case needs two passes to reach
    // the objects. Its first pass yields only the small compressed form; the padding appears in
    // the second.
    switch (encoding) {
    case Encoding::Flate:
        data = FlateOfZeros(padding, head + body);
        filter = "/FlateDecode";
        break;
    case Encoding::FlateTwice:
        data = FlateOfZeros(0, FlateOfZeros(padding, head + body));
        filter = "[/FlateDecode /FlateDecode]";
        break;
    case Encoding::RunLength:
        data = RunLengthOf(padding, head + body);
        filter = "/RunLengthDecode";
        break;
    }
    // /First is where the body begins in the decoded data, after the padding and the header.
    // Offsets in the header count from there, so they stay the same for any padding.
    return PdfTestStream("/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                             std::to_string(padding + head.size()) + " /Filter " + filter,
                         data);
}

// A one-page document found through a cross-reference stream, whose catalog, page tree and page lie in one object
// stream (object 5, `pagePadding`) and the font the page names in another (object 6, `fontPadding`).
std::string ObjectStreamDocument(uint64_t pagePadding, uint64_t fontPadding, Encoding encoding) {
    const std::string pages =
        ObjectStream({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
                      "/Resources << /Font << /F1 7 0 R >> >> >>"},
                     1, pagePadding, encoding);
    // Numbered from 7, as the page's /F1 refers to it. It has a stream to itself so that the font
    // can be lost while the page survives.
    const std::string font =
        ObjectStream({"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}, 7, fontPadding, encoding);
    std::string file = "%PDF-1.5\n";
    std::vector<uint64_t> offsets; // of objects 4, 5, 6 and 8
    // Notes the position before writing, so that each offset points at the object's number, where
    // a cross-reference entry must lead.
    auto add = [&](int number, const std::string& object) {
        offsets.push_back(file.size());
        file += std::to_string(number) + " 0 obj\n" + object + "\nendobj\n";
    };
    add(4, PdfTestStream("", "0 0 1 rg 0 0 100 100 re f"));
    add(5, pages);
    add(6, font);
    // Rows of a type byte, a four-byte field and a two-byte field.
    std::string rows;
    // Writes both fields with the highest byte first, in the widths that /W [1 4 2] declares. A
    // field of 300 becomes 00 00 01 2C, and each row takes 7 bytes.
    auto row = [&](int type, uint64_t field, int index) {
        rows += char(type);
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += char(uint8_t(field >> shift));
        rows += char(uint8_t(index >> 8));
        rows += char(uint8_t(index));
    };
    // The cross-reference stream lists itself as object 8, so its own position has to be known
    // before its rows are complete. Nothing may be added to the file between here and the line
    // that writes it.
    offsets.push_back(file.size());
    // Rows carry no object number: the first stands for object 0 and each next one for the number
    // after it, so their order must not change. Type 0 marks a free entry.
    row(0, 0, 0xFFFF);
    // Objects 1 to 3 are type 2, held in an object stream: the field is that stream's number, 5,
    // and the last value the place within it. The type 1 rows that follow give objects 4 to 6 by
    // their position in the file.
    for (int i = 0; i < 3; ++i)
        row(2, 5, i);
    for (int i = 0; i < 3; ++i)
        row(1, offsets[size_t(i)], 0);
    row(2, 6, 0);
    row(1, offsets[3], 0);
    // /Size is one more than the highest object number, 8, and matches the nine rows written.
    file += "8 0 obj\n" + PdfTestStream("/Type /XRef /Size 9 /W [1 4 2] /Root 1 0 R", rows) + "\nendobj\n";
    file += "startxref\n" + std::to_string(offsets[3]) + "\n%%EOF\n";
    return file;
}

// What qpdf decodes of its own accord, object streams here, stays within the decoded ceiling as what the program
// decodes does, whatever their filters and whenever they are first asked for: an object stream beyond it loses its
// objects (the page tree, so the document has no page; the font the page names, looked up after the open), one
// within it is read. The ceiling is lowered to 1 MB for the test.
TEST(PdfDoc, ObjectStreamsStayWithinTheDecodedCeiling) {
    struct Ceiling {
        uint64_t former = PdfSetDecodedCeiling(uint64_t(1) << 20);
        ~Ceiling() { PdfSetDecodedCeiling(former); }
    } ceiling;
    // 614400 and 3145728 bytes, on either side of the ceiling of 1048576. Each case pads at most
    // one of the two streams, which ties the outcome to that stream alone.
    constexpr uint64_t kWithin = uint64_t(600) << 10, kBeyond = uint64_t(3) << 20;
    const struct {
        uint64_t pagePadding, fontPadding;
        bool page, font;
    } cases[] = {
        {0, 0, true, true},         {kWithin, 0, true, true},  {0, kWithin, true, true},
        {kBeyond, 0, false, false}, {0, kBeyond, true, false},
    };
    for (Encoding encoding : {Encoding::Flate, Encoding::FlateTwice, Encoding::RunLength})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "padding " << c.pagePadding << " and " << c.fontPadding << ", encoding " << int(encoding));
            DocPtr doc = Open(ObjectStreamDocument(c.pagePadding, c.fontPadding, encoding));
            // When the page objects are lost, either no document or one without pages is accepted;
            // when they should be readable, a null document is a failure.
            ASSERT_TRUE(doc || !c.page);
            if (!doc) continue;
            ASSERT_EQ(PdfDocGetPageCount(doc.get()), c.page ? 1u : 0u);
            if (!c.page) continue;
            PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc.get(), 1));
            ASSERT_NE(content, nullptr);
            std::vector<uint8_t> data;
            EXPECT_TRUE(PdfContentCopyData(content, &data));
            // The content is object 4, which stands directly in the file, so it is read in full
            // even where the font's stream is beyond the ceiling.
            EXPECT_EQ(AsString(data), "0 0 1 rg 0 0 100 100 re f");
            PdfObject* font = PdfContentGetResource(content, "Font", "F1");
            PdfDict* fontDict = nullptr;
            std::string base;
            // The chain must fail as a whole for a lost font, whichever step it fails at. The &&
            // keeps fontDict from being used unless the first getter has filled it.
            EXPECT_EQ(PdfObjectGetDictionary(font, &fontDict) && PdfDictGetName(fontDict, "BaseFont", &base), c.font);
            if (c.font) {
                EXPECT_EQ(base, "Helvetica");
            }
            PdfContentRelease(content);
        }
}

TEST(PdfDoc, DamagedInputGivesNoneOrAReadableDocument) {
    std::string good = TwoPageDocument();
    // Where mustFail is false, both outcomes pass: no document, or one that survives the walk
    // below. The test does not fix how much is recovered from a damaged file.
    struct Case {
        const char* what;
        std::string bytes;
        bool mustFail;
    } cases[] = {
        {"not a PDF", "hello, world", true},
        {"header only", "%PDF-1.4\n", true},
        {"catalog without pages", PdfTestMake({"<< /Type /Catalog >>"}), false},
        {"truncated in the middle", good.substr(0, good.size() / 2), false},
        {"truncated before the trailer", good.substr(0, good.find("xref")), false},
        {"page tree that loops",
         PdfTestMake({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
                      "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 1 1] >>"}),
         false},
        {"stream length past the end", "%PDF-1.4\n1 0 obj << /Length 99999 >> stream\nabc", true},
    };
    for (const Case& c : cases) {
        DocPtr doc = Open(c.bytes);
        if (c.mustFail) {
            EXPECT_FALSE(doc) << c.what;
        }
        if (!doc) continue;
        // Whatever could be recovered must be safe to walk.
        for (size_t n = 1; n <= PdfDocGetPageCount(doc.get()); ++n) {
            // The results are not compared; the point is that each call returns. In the looping
            // case the page names itself as its parent and has no /Rotate, so a search for an
            // inherited value must come to an end by itself.
            PdfPage* page = PdfDocGetPage(doc.get(), n);
            PdfPageGetBoxRect(page, PdfBox::Art);
            PdfPageGetRotationAngle(page);
            PdfContent* content = PdfContentCreateWithPage(page);
            std::vector<uint8_t> data;
            PdfContentCopyData(content, &data);
            PdfContentGetResource(content, "Font", "F1");
            PdfContentRelease(content);
        }
        PdfDictGetKeys(PdfDocGetCatalog(doc.get()));
    }
    // No data at all, a null pointer with size 0, gives no document.
    EXPECT_EQ(PdfDocCreateWithData(nullptr, 0), nullptr);
}

} // namespace
