// Small PDF files whose drawing asks the renderer for unbounded work or takes down the process that draws them.
#include "support/hostile_pdfs.h"

#include <cstdint>

#include "support/pdf_bytes.h"

namespace {

// A one-page document of 100 x 100 with these resources and content; further objects are numbered from 5.
std::string Page(const std::string& resources, const std::string& content, const std::vector<std::string>& more) {
    // References go by position in this list: catalog 1, page tree 2, page 3, content 4. Callers
    // count on their first extra object being 5, so adding one here would shift all their
    // references.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources " + resources + " /Contents 4 0 R >>",
        PdfTestStream("", content),
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return PdfTestMake(objects);
}

// A Type3 font with one glyph, "a", whose procedure is object `proc` and which draws with these resources.
std::string Type3Font(int proc, const std::string& resources) {
    // The identity font matrix makes one glyph unit one text unit, so a unit square at size 10 is
    // 10 units wide. Only code 97 is encoded, so the text shown must consist of "a".
    return "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] /CharProcs << /a " +
           std::to_string(proc) +
           " 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1] "
           "/Resources " +
           resources + " >>";
}

// Forms numbered from `first`, each painting the next eight times, `depth` of them, the last a square.
std::vector<std::string> NestedForms(int first, int depth) {
    // Work grows by eight per level while the file grows by one object. With `first` 7 and `depth`
    // 8 the forms are objects 7 to 14, and painting form 7 once paints the square 8^7 = 2,097,152
    // times. A depth of 1 gives just the square.
    std::vector<std::string> forms;
    std::string uses;
    for (int i = 0; i < 8; ++i)
        uses += "/X Do ";
    for (int level = 0; level + 1 < depth; ++level)
        forms.push_back(PdfTestStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /X " +
                                          std::to_string(first + level + 1) + " 0 R >> >>",
                                      uses));
    forms.push_back(PdfTestStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "0 0 1 1 re f"));
    return forms;
}

// Each value is cut to its low byte, and zero bytes are kept, which a plain string literal would
// end at.
std::string Bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values)
        out += char(uint8_t(v));
    return out;
}

// Most significant byte first, as JBIG2 and JPEG 2000 store numbers: 20000 becomes 00 00 4E 20.
std::string Big32(uint32_t v) {
    return Bytes({v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF});
}

std::string Big16(uint32_t v) {
    return Bytes({(v >> 8) & 0xFF, v & 0xFF});
}

} // namespace

std::string HostileType3Recursion() {
    // The glyph's procedure, object 6, shows "a" in font 5, the very font it belongs to, so the
    // drawing never ends by itself.
    return Page("<< /Font << /F 5 0 R >> >>", "BT /F 10 Tf 10 10 Td (a) Tj ET",
                {Type3Font(6, "<< /Font << /F 5 0 R >> >>"), PdfTestStream("", "1 0 0 0 1 1 d1 BT /F 1 Tf (a) Tj ET")});
}

std::string HostileType3Chain() {
    std::vector<std::string> fonts;
    for (int i = 0; i < 8; ++i) {
        // Fonts take the odd numbers 5 to 19 and their procedures the even numbers 6 to 20. Each
        // of the first seven procedures shows eight glyphs of the next font, so the page's single
        // "a" leads to 8^7 squares. No font leads back to itself, so a check for recursion alone
        // does not stop it.
        int font = 5 + 2 * i;
        bool last = i == 7;
        fonts.push_back(
            Type3Font(font + 1, last ? "<< >>" : "<< /Font << /F " + std::to_string(font + 2) + " 0 R >> >>"));
        fonts.push_back(
            PdfTestStream("", last ? "1 0 0 0 1 1 d1 0 0 1 1 re f" : "1 0 0 0 1 1 d1 BT /F 0.1 Tf (aaaaaaaa) Tj ET"));
    }
    return Page("<< /Font << /F 5 0 R >> >>", "BT /F 10 Tf 10 10 Td (a) Tj ET", fonts);
}

std::string HostileType3NestedForms() {
    std::vector<std::string> more = {Type3Font(6, "<< /XObject << /X 7 0 R >> >>"),
                                     PdfTestStream("", "1 0 0 0 1 1 d1 /X Do")};
    // The nest starts at 7 because the font and its procedure take 5 and 6; the procedure's /X
    // names that first form.
    for (std::string& form : NestedForms(7, 8))
        more.push_back(form);
    return Page("<< /Font << /F 5 0 R >> >>", "BT /F 10 Tf 10 10 Td (a) Tj ET", more);
}

std::string HostileSoftMaskNestedForms() {
    // Object 5 sets a luminosity mask whose group, object 6, paints the nest from 7 on. The page
    // itself fills one plain rectangle, so all the work lies in making the mask.
    std::vector<std::string> more = {
        "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 6 0 R >> >>",
        PdfTestStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >> "
                      "/Resources << /XObject << /X 7 0 R >> >>",
                      "/X Do")};
    for (std::string& form : NestedForms(7, 8))
        more.push_back(form);
    return Page("<< /ExtGState << /G 5 0 R >> >>", "/G gs 0 0 100 100 re f", more);
}

std::string HostileJbig2Oversize() {
    // The image dictionary claims 1 x 1 while the coded page claims 20000 x 20000, 400 million
    // pixels or 50 MB at one bit each. A size check on the dictionary alone sees nothing unusual.
    const uint32_t side = 20000;
    // Segments: number, flags (the type), referred-to segments (none), page, data length, data.
    auto segment = [](uint32_t number, unsigned type, const std::string& data) {
        // The header takes 11 bytes: number 4, type 1, a zero count of referred-to segments 1,
        // page 1, length 4. The length is taken from the data, 19 bytes for the page information
        // and 42 for the region.
        return Big32(number) + Bytes({type, 0, 1}) + Big32(uint32_t(data.size())) + data;
    };
    // Page information: width, height, resolutions, flags, striping.
    std::string page = Big32(side) + Big32(side) + Big32(0) + Big32(0) + Bytes({0}) + Big16(0);
    // An immediate generic region of the page's size: region information, template 0 with its four pixels, and
    // hardly any coded data.
    std::string region = Big32(side) + Big32(side) + Big32(0) + Big32(0) + Bytes({0}) + Bytes({0}) +
                         Bytes({3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE}) + std::string(16, '\0');
    return Page("<< /XObject << /I 5 0 R >> >>", "q 100 0 0 100 0 0 cm /I Do Q",
                {PdfTestStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 1 /ColorSpace "
                               "/DeviceGray /Filter /JBIG2Decode",
                               segment(0, 48, page) + segment(1, 38, region))});
}

std::string HostileInlineImage() {
    // The image declares 20000 x 20000 RGB pixels, 1.2 billion bytes, and supplies three. Those
    // are added as a counted string because a zero inside the literal would cut it short.
    return Page("<< >>",
                std::string("q 100 0 0 100 0 0 cm BI /W 20000 /H 20000 /BPC 8 /CS /RGB ID ") + std::string(3, '\0') +
                    " EI Q",
                {});
}

std::string HostileJpxMismatch() {
    // Again the dictionary says 1 x 1, while the codestream declares 30000 x 30000, 900 million
    // samples. The lengths written after the markers include their own two bytes, so SIZ has 41:
    // 38 fixed and 3 for its one component. They are typed by hand and must follow any change to
    // the fields.
    const uint32_t side = 30000;
    // A codestream: SIZ of one 8-bit component in one tile of the declared size, COD, QCD, a tile with no data.
    std::string siz = Big16(0xFF51) + Big16(41) + Big16(0) + Big32(side) + Big32(side) + Big32(0) + Big32(0) +
                      Big32(side) + Big32(side) + Big32(0) + Big32(0) + Big16(1) + Bytes({7, 1, 1});
    std::string cod = Big16(0xFF52) + Big16(12) + Bytes({0, 0}) + Big16(1) + Bytes({0, 0, 4, 4, 0, 1});
    // COD asks for zero decomposition levels, which leaves a single subband, so one step byte
    // follows the style byte and the length is 4.
    std::string qcd = Big16(0xFF5C) + Big16(4) + Bytes({0x40, 0x40});
    // A tile-part length of zero means that the tile runs to the end of the codestream, so it need
    // not be worked out.
    std::string sot = Big16(0xFF90) + Big16(10) + Big16(0) + Big32(0) + Bytes({0, 1});
    std::string codestream =
        Big16(0xFF4F) + siz + cod + qcd + sot + Big16(0xFF93) + std::string(8, '\0') + Big16(0xFFD9);
    return Page("<< /XObject << /I 5 0 R >> >>", "q 100 0 0 100 0 0 cm /I Do Q",
                {PdfTestStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace "
                               "/DeviceGray /Filter /JPXDecode",
                               codestream)});
}

std::string HostileSampledShading() {
    // The function, object 6, declares 8000 x 8000 samples of three bytes, 192 MB, but its stream
    // holds 64 bytes.
    return Page("<< /Shading << /S 5 0 R >> >>", "/S sh",
                {"<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [100 0 0 100 0 0] /Function 6 0 "
                 "R >>",
                 PdfTestStream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [8000 8000] "
                               "/BitsPerSample 8",
                               std::string(64, '\x80'))});
}

std::vector<HostilePdf> HostilePdfs() {
    // Each call builds all the files afresh; the names serve to tell the cases apart.
    return {
        {"type3-recursion", HostileType3Recursion()},
        {"type3-chain", HostileType3Chain()},
        {"type3-nested-forms", HostileType3NestedForms()},
        {"softmask-nested-forms", HostileSoftMaskNestedForms()},
        {"jbig2-oversize", HostileJbig2Oversize()},
        {"inline-image", HostileInlineImage()},
        {"jpx-mismatch", HostileJpxMismatch()},
        {"sampled-shading", HostileSampledShading()},
    };
}
