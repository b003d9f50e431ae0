// Imported PDF text: which characters the codes of a string become under each kind of font encoding, which font
// number, face and size a PDF font maps to, and where the text objects of runs, kerned runs and letter-spaced runs
// are placed (page space, before placement on the sheet).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/char_table.h"
#include "core/font_numbers.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/text_measure.h"
#include "exchange/pdf_encodings.h"
#include "exchange/pdf_fonts.h"
#include "exchange/pdf_import.h"
#include "exchange/pdf_interpreter.h"
#include "exchange/pdf_text.h"
#include "exchange/pdf_tokenizer.h"
#include "pdf_testutil.h"
#include "platform/pdf.h"
#include "support/graphic_handle.h"
#include "support/overrides.h"

namespace {

// What the tests compare of one text object. The rectangle and size are in page space when the
// text comes from RunText, and as placed on the sheet after a full PDFImportPage.
struct TextObject {
    std::string text;
    FloatRect rect{};
    float rotation = 0;
    int16_t font = 0;
    int16_t face = 0;
    float size = 0;
};

// Walks the drawing's index, which counts from 1, and returns the text objects in index order. The
// tests rely on this being the order in which the strings were shown.
std::vector<TextObject> TextsOf(GraphicRecord* g) {
    std::vector<TextObject> out;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* entry = ObjIndexEntry(g, i);
        if (!entry || ObjStatusKind(entry->status) != kKindText) continue;
        TextObject t;
        uint32_t block = entry->offset;
        for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
            // Checked before any field is read, so an item that does not fit leaves the defaults
            // in place.
            if (!ItemFits(item)) continue;
            uint16_t code = ItemCode(item);
            if (code == kItemRotate) t.rotation = ItemF32(item, offsetof(ValueItem, value));
            if (code == kItemTextStyle) {
                t.font = ItemI16(item, offsetof(TextStyleItem, font));
                t.face = ItemI16(item, offsetof(TextStyleItem, face));
                t.size = ItemF32(item, offsetof(TextStyleItem, size));
            }
            // The main item carries both the rectangle and the characters. The bytes are taken by
            // count, so control characters in the text reach the comparison unchanged.
            if (ItemIsMain(code)) {
                t.rect = ItemRect(item);
                t.text.assign(reinterpret_cast<const char*>(ItemTextBytes(item)), size_t(ItemTextLength(item)));
            }
        }
        out.push_back(t);
    }
    return out;
}

std::vector<std::string> Strings(const std::vector<TextObject>& texts) {
    std::vector<std::string> out;
    for (const TextObject& t : texts)
        out.push_back(t.text);
    return out;
}

// Runs the content with the fonts F1 (object 100) and F2 (object 101) and further objects from 102 on.
std::vector<TextObject> RunText(const std::string& content, const std::vector<std::string>& objects,
                                const std::string& info = "") {
    // Sets up the import state as RunTestContent does, but also reads the creator and returns only
    // the texts. Object k of the list gets number 100 + k, so the two fonts have to come first.
    // The resources name only F1 and F2, and any other name serves as an unknown font.
    GraphicHandle g = NewTestPage(1, 0);
    TestPdfPage page;
    page.content = content;
    page.resources = "/Font << /F1 100 0 R /F2 101 0 R >>";
    PdfDoc* doc = OpenTestPdf(MakeTestPdf({page}, objects, info));
    // EXPECT records the failure but does not leave the helper, so the next line returns an empty
    // list instead of going on with a null document.
    EXPECT_NE(doc, nullptr);
    if (!doc) return {};
    // Read before the page runs, since some font names map differently depending on the creator,
    // as FontNamesMapToNumberFaceAndSize shows.
    PDFReadCreator(doc);
    PDFImportState state;
    state.page = PdfDocGetPage(doc, 1);
    state.mediaBox = {0, 0, 612, 792};
    state.unitScale = kPdfUnitScale;
    auto work = std::make_unique<PdfImportWork>();
    PDFBeginPage(g.get(), state, *work);
    PdfDocRelease(doc);
    return TextsOf(g.get());
}

// Expected widths come from the program's own text measuring, so the tests check how widths enter
// the placement and hold no fixed font metrics.
float Width(const std::string& utf8, float size, int32_t font = kPdfFontArialNarrow, int32_t face = 0) {
    return TextMeasureWidth(utf8, size, font, face);
}

// Has no /Encoding, so its strings decode with the table in force at that point. As the second
// object it also fills number 101, which puts the streams behind it at 102 and up.
const std::string kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

TEST(PdfEncodings, StringCodesBecomeTheCharactersOfTheFontsEncoding) {
    // One-byte map: 01 becomes A, 02 becomes U+0142, and 20 to 22 become a, b and c. The array
    // gives 10 and 11 a target each; the bytes 66 6C, f and l, come out as the single ligature
    // U+FB02.
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "2 beginbfchar\n<01> <0041>\n<02> <0142>\nendbfchar\n"
                             "2 beginbfrange\n<20> <22> <0061>\n<10> <11> [<41> <666C>]\nendbfrange\n"
                             "endcmap CMapName currentdict /CMap defineresource pop end end";
    // Two-byte map: 0003 becomes A, 0010 to 0012 become a, b and c, and 0066 0069, f and i, become
    // the ligature U+FB01. In the case that uses it, 0041 has no entry and keeps its own value, A,
    // while 0000 adds nothing to the text.
    const std::string wide = "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                             "2 beginbfchar\n<0003> <0041>\n<0004> <00660069>\nendbfchar\n"
                             "1 beginbfrange\n<0010> <0012> <0061>\nendbfrange\n";
    // Some expected texts are split into two literals because a hex escape takes in every hex
    // digit that follows it. In the glyph name case, codes 65 to 69 take the five names in order:
    // MT123 gives character 123, the opening brace, and quoteright gives only its first letter, q.
    struct Case {
        const char* what;
        std::string font;
        std::string content;
        std::vector<std::string> texts;
    } cases[] = {
        {"WinAnsi is Latin-1 throughout, 0x80 included",
         "<< /Type /Font /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
         "(\xE4\x80x) Tj",
         {"\xC3\xA4\xC2\x80x"}},
        {"PDFDocEncoding has the Euro sign at 160 and keeps the space",
         "<< /Type /Font /BaseFont /Helvetica /Encoding /PDFDocEncoding >>",
         "(\xA0 \x18) Tj",
         {"\xE2\x82\xAC \xCB\x98"}},
        {"Differences sit on the named base encoding",
         "<< /Type /Font /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
         "/Differences [39 /quotesingle] >> >>",
         "(\x27\xE4) Tj",
         {"'\xC3\xA4"}},
        {"Differences without a base encoding sit on Mac Roman",
         "<< /Type /Font /BaseFont /Helvetica /Encoding << /Differences [39 /quotesingle] >> >>",
         "(\xE4) Tj",
         {"\xE2\x80\xB0"}},
        {"glyph names: a letter name, an MT number, a known punctuation name, a name by its first letter",
         "<< /Type /Font /BaseFont /Helvetica /Encoding << /Differences [65 /B /MT123 /Gsmall /quoteright "
         "/adieresis] >> >>",
         "(ABCDE) Tj",
         {"B{Gq\xC3\xA4"}},
        {"ToUnicode: single codes, a counted range and a range given by an array",
         "<< /Type /Font /BaseFont /Helvetica /ToUnicode 102 0 R >>",
         "(\x01\x02\x20\x21\x22\x10\x11) Tj",
         {"A\xC5\x82"
          "abcA\xEF\xAC\x82"}},
        {"a two-byte font's ToUnicode map decodes its codes",
         "<< /Type /Font /Subtype /Type0 /BaseFont /X "
         "/Encoding /Identity-H /ToUnicode 103 0 R >>",
         "<000300100012000400410000> Tj",
         {"Aac\xEF\xAC\x81"
          "A"}},
        {"Identity-H takes two bytes as one character",
         "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H >>",
         "<00410042> Tj",
         {"AB"}},
        {"a Unicode CMap takes two bytes as one UTF-16 unit",
         "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /UniJIS-UCS2-H >>",
         "<30423044> Tj",
         {"\xE3\x81\x82\xE3\x81\x84"}},
        {"a UTF-16 CMap keeps a surrogate pair one character",
         "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /UniGB-UTF16-V >>",
         "<D83DDE00> Tj",
         {"\xF0\x9F\x98\x80"}},
        {"another CMap name reads one byte a code",
         "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /90ms-RKSJ-H >>",
         "(AB) Tj",
         {"AB"}},
    };
    // In the UTF-16 case, the pair D83D DE00 has to join into U+1F600, which is four bytes in
    // UTF-8; converted unit by unit it would not be one character.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list becomes objects 100 to 103, so a /ToUnicode of 102 0 R means the one-byte map
        // and 103 0 R the two-byte map.
        std::vector<TextObject> texts = RunText("BT /F1 12 Tf 10 10 Td " + c.content + " ET",
                                                {c.font, kHelvetica, TestStream(cmap), TestStream(wide)});
        EXPECT_EQ(Strings(texts), c.texts);
    }
}

// The decoding table outlives the font that set it, and a font without an encoding leaves it
// alone. Byte E4 makes the table visible: it is U+2030 in Mac Roman and U+00E4 in Latin-1. A new
// page starts from Mac Roman again, whatever the page before it used.
TEST(PdfEncodings, AFontWithoutEncodingDecodesWithTheTablePreviousFontsLeft) {
    const std::string winAnsi = "<< /Type /Font /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    // Page start: Mac Roman.
    EXPECT_EQ(Strings(RunText("BT /F2 12 Tf (\xE4) Tj ET", {winAnsi, kHelvetica})),
              (std::vector<std::string>{"\xE2\x80\xB0"}));
    // After a WinAnsi font the bare font keeps Latin-1.
    EXPECT_EQ(Strings(RunText("BT /F1 12 Tf (\xE4) Tj /F2 12 Tf (\xE4) Tj ET", {winAnsi, kHelvetica})),
              (std::vector<std::string>{"\xC3\xA4", "\xC3\xA4"}));
    // An Identity font followed by a one-byte font: the two-byte mode ends with the new font.
    const std::string identity = "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H >>";
    // 4142 has to give the two letters A and B. If the two-byte mode stayed on, it would be the
    // single character U+4142.
    EXPECT_EQ(Strings(RunText("BT /F1 12 Tf <0041> Tj /F2 12 Tf <4142> Tj ET", {identity, kHelvetica})),
              (std::vector<std::string>{"A", "AB"}));
}

TEST(PdfEncodings, ToUnicodeMapsAreReadWithinTheirData) {
    PdfTokens tokens;
    // The parser is called directly here, without a document, so the table needs this known start.
    PDFResetEncoding(tokens);
    // A section that promises more entries than it has, a range far beyond one byte, a hex string left open.
    const std::string cmap = "3 beginbfchar <05> <0058> endbfchar 1 beginbfrange <F0> <FFFF> <0100> endbfrange "
                             "2 beginbfchar <06> <00";
    PDFParseToUnicode(reinterpret_cast<const uint8_t*>(cmap.data()), cmap.size());
    // The overlong section read on into the next one: its first pair took <F0> to U+FFFF.
    EXPECT_EQ(PDFEncodingTable()[5], 'X');
    EXPECT_EQ(PDFEncodingTable()[0xF0], 0xFFFF);
    // Here the range comes first and its count is right, so it is read as a range. F0 becomes 0100
    // and FF, 15 codes further on, becomes 010F, although the range is written as running to FFFF.
    // The call changes the table the earlier one left, so code 5 goes from X to Y.
    const std::string ordered = "1 beginbfrange <F0> <FFFF> <0100> endbfrange 1 beginbfchar <05> <0059> endbfchar "
                                "2 beginbfchar <06> <00";
    PDFParseToUnicode(reinterpret_cast<const uint8_t*>(ordered.data()), ordered.size());
    const uint16_t* table = PDFEncodingTable();
    EXPECT_EQ(table[5], 'Y');
    EXPECT_EQ(table[0xF0], 0x100);
    EXPECT_EQ(table[0xFF], 0x10F);
    EXPECT_EQ(PDFEncodingId, kPdfEncodingModified);
    // Ends the map at each length from 0 up, also inside keywords and hex strings. No result is
    // compared; the calls only have to return.
    for (size_t cut = 0; cut < cmap.size(); ++cut)
        PDFParseToUnicode(reinterpret_cast<const uint8_t*>(cmap.data()), cut);
}

// A map holds two bytes for each code, high byte first, giving the code's glyph. The bytes 0, 0,
// 0, 5 leave code 0 unmapped and send code 1 to glyph 5. That one code below 32 selects the glyph
// order table, in which code 65 reads as 65 + 29 = 94.
TEST(PdfEncodings, CIDToGIDMapsGuessTheTable) {
    struct Case {
        const char* what;
        std::vector<uint8_t> map;
        uint32_t id;
        uint16_t code65;
    } cases[] = {
        {"a code below 32 mapped: glyph order", {0, 0, 0, 5}, kPdfEncodingGlyphOrder, 65 + 29},
        {"a code from 128 to 159 mapped: Mac Roman", std::vector<uint8_t>(2 * 130, 0), kPdfEncodingMacRoman, 'A'},
        {"no data: Latin-1", {}, kPdfEncodingWinAnsi, 'A'},
    };
    // 130 codes take 260 bytes, all zero so far. This sets the low byte of the last one, code 129,
    // which lies between 128 and 159.
    cases[1].map[2 * 129 + 1] = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PdfTokens tokens;
        PDFResetEncoding(tokens);
        // No case expects this id, so a match below shows that the guess itself has set it.
        PDFEncodingId = kPdfEncodingModified;
        PDFGuessFromCIDToGIDMap(c.map.data(), c.map.size());
        EXPECT_EQ(PDFEncodingId, c.id);
        EXPECT_EQ(PDFEncodingTable()[65], c.code65);
    }
}

TEST(PdfFonts, FontNamesMapToNumberFaceAndSize) {
    // Looked up at run time, and the test stops if the result is 0, because one of the cases below
    // needs the number.
    int32_t helvetica = FontGetNumber(FontsRefData, ShortStringFrom("Helvetica"));
    ASSERT_NE(helvetica, 0);
    // The face adds 1 for bold and 2 for italic, so BoldItalic is 3. The tag before a plus sign
    // does not take part in the match. In Helvetica_Bold the part behind the underscore gives no
    // bold face. A name that matches nothing ends at Arial Narrow with its size kept, while ROMANS
    // gets that font with the size raised from 10 to 15.
    struct Case {
        const char* name;
        const char* creator;
        int32_t number;
        uint16_t face;
        float size;
    } cases[] = {
        {"ABCDEF+Arial-BoldMT", "", kPdfFontArial, 1, 10},
        {"Arial,BoldItalic", "", kPdfFontArial, 3, 10},
        {"Helvetica_Bold", "", helvetica, 0, 10},
        {"ROMANS", "", kPdfFontArialNarrow, 0, 15},
        {"Generic2", "ARCHICAD", kPdfFontArialNarrow, 1, 10},
        {"Generic0", "ARCHICAD", kPdfFontArial, 1, 10},
        {"Generic2", "Other", kPdfFontArialNarrow, 0, 10},
        {"NoSuchFont-Wide", "", kPdfFontArialNarrow, 0, 10},
    };
    Override<ShortString> creator(PDFCreatorName);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The creator name is global and takes part in the mapping: Generic2 is bold under one
        // creator and plain under the other. It is therefore set anew before each name.
        PDFCreatorName = ShortStringFrom(c.creator);
        // A new record for each case keeps the face and size of the previous name out of the
        // result.
        PDFFontRecord record;
        record.size = 10;
        PDFResolveFontName(record, c.name);
        EXPECT_EQ(record.number, c.number);
        EXPECT_EQ(record.face, c.face);
        EXPECT_FLOAT_EQ(record.size, c.size);
    }
}

TEST(PdfFonts, TheLastFontNameReadDecidesAndUnknownResourcesKeepTheFont) {
    // Two names compete in this font: BaseFont says Helvetica, the descriptor of the descendant
    // font says bold Arial. The descriptor's name is the last one read, so the text becomes Arial
    // with face 1.
    const std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H "
                              "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /FontDescriptor "
                              "<< /Type /FontDescriptor /FontName /ABCDEF+Arial,Bold >> >>] >>";
    // Without a BaseFont or a descriptor, /Name is the only source for the font here; its ItalicMT
    // ending gives face 2.
    const std::string named = "<< /Type /Font /Subtype /Type3 /Name /Arial-ItalicMT >>";
    // RunText puts no F9 into the resources, so the third string is the one shown with a font that
    // is not found.
    std::vector<TextObject> texts =
        RunText("BT /F1 12 Tf <0041> Tj /F2 9 Tf (B) Tj /F9 7 Tf (C) Tj ET", {type0, named});
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].font, kPdfFontArial);
    EXPECT_EQ(texts[0].face, 1);
    EXPECT_EQ(texts[1].font, kPdfFontArial);
    EXPECT_EQ(texts[1].face, 2);
    // A font name found nowhere keeps the font and face in force, at the new size.
    EXPECT_EQ(texts[2].font, kPdfFontArial);
    EXPECT_EQ(texts[2].face, 2);
    EXPECT_FLOAT_EQ(texts[2].size, 7);
}

// TeX fonts: a Type 1 font whose PDF font names no encoding decodes through the encoding its program carries, so
// the ligatures it puts on codes below 32 read as the ligature characters (as pdftotext reads them), not as control
// characters; ligature names in Differences stay ligatures too.
TEST(PdfEncodings, LigaturesOfTeXFontsAreReadFromTheFontsOwnEncoding) {
    // Seven codes are named, but quoteright is left out by the reader, so six entries are
    // expected. The loop that fills all codes with .notdef must not add any. uni2014 states its
    // character in hex and stands for the em dash.
    const std::string clear = "%!PS-AdobeFont-1.0: CMR10 003.002\n"
                              "/FontName /CMR10 def\n"
                              "/Encoding 256 array\n"
                              "0 1 255 {1 index exch /.notdef put} for\n"
                              "dup 11 /ff put\n"
                              "dup 14 /fi put\n"
                              "dup 15 /ffl put\n"
                              "dup 39 /quoteright put\n"
                              "dup 97 /a put\n"
                              "dup 103 /g put\n"
                              "dup 124 /uni2014 put\n"
                              "readonly def\n"
                              "currentfile eexec\n";
    // Encrypted bytes after eexec, ending in a zero byte.
    const std::string program = clear + std::string("\xD9\xD6\x0E\xE1 dup 20 /A put") + '\0';
    // The same program in segments, as .pfb files keep it.
    std::string segmented = std::string("\x80\x01", 2);
    // Writes the length as four bytes, lowest first: 300, which is 012C in hex, would become 2C 01
    // 00 00. It covers the clear text only; the encrypted bytes follow without a segment header of
    // their own.
    for (int k = 0; k < 4; ++k)
        segmented += char((clear.size() >> (8 * k)) & 0xFF);
    segmented += program;
    // Makes a font whose program is object 102. The argument is either empty, which leaves the
    // program's encoding to decide, or a complete /Encoding entry.
    auto texFont = [](const std::string& encoding) {
        return "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+CMR10 " + encoding +
               "/FontDescriptor << /FontName /ABCDEF+CMR10 /FontFile 102 0 R >> >>";
    };
    const std::string fi = "\xEF\xAC\x81", ff = "\xEF\xAC\x80", ffl = "\xEF\xAC\x84";
    // Codes the program does not name keep the Mac Roman table, so E4 gives U+2030. With
    // StandardEncoding given by name, the dup line behind it is ignored and code 14 stays a
    // control character. In the last case Differences name codes 14 to 16 in order; code 15 shows
    // which side wins, since it becomes U+FB02 although the program calls it ffl.
    struct Case {
        const char* what;
        std::string font;
        std::string program;
        std::string content;
        std::vector<std::string> texts;
    } cases[] = {
        {"the program's own encoding", texFont(""), program, "(\x0Egure a\x0B" "air \x0F|) Tj",
         {fi + "gure a" + ff + "air " + ffl + "\xE2\x80\x94"}},
        {"a program in segments", texFont(""), segmented, "(\x0Egure) Tj", {fi + "gure"}},
        {"names not known for sure and codes not named keep the table", texFont(""), program, "('\xE4) Tj",
         {"'\xE2\x80\xB0"}},
        {"the standard encoding by name adds nothing", texFont(""),
         "%!PS-AdobeFont-1.0: X\n/Encoding StandardEncoding def\ndup 14 /fi put\ncurrentfile eexec\n", "(\x0E" "a) Tj",
         {"\x0E" "a"}},
        {"an encoding in the PDF font wins over the program's", texFont("/Encoding /WinAnsiEncoding "), program,
         "(\x0E" "a) Tj", {"\x0E" "a"}},
        {"ligature and coded names in Differences", texFont("/Encoding << /Differences [14 /fi /uniFB02 /ffi] >> "),
         program, "(\x0E\x0F\x10) Tj", {fi + "\xEF\xAC\x82\xEF\xAC\x83"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Strings(RunText("BT /F1 12 Tf 10 10 Td " + c.content + " ET",
                                  {c.font, kHelvetica, TestStream(c.program)})),
                  c.texts);
    }
    // A program cut anywhere, or without an encoding, gives entries only for what it holds.
    for (size_t cut = 0; cut <= clear.size(); ++cut)
        EXPECT_LE(PDFReadBuiltInEncoding(reinterpret_cast<const uint8_t*>(clear.data()), cut).size(), 6u) << cut;
    EXPECT_EQ(PDFReadBuiltInEncoding(reinterpret_cast<const uint8_t*>(program.data()), program.size()).size(), 6u)
        << "ff, fi, ffl, a, g and the em dash; quoteright is not known for sure";
    // A null pointer gives no entries, even with a length that claims 10 bytes.
    EXPECT_TRUE(PDFReadBuiltInEncoding(nullptr, 10).empty());
}

TEST(PdfFonts, FontProgramsAreReadWithinTheirDataAndDamagedOnesCounted) {
    // A CFF program whose Name INDEX names the font; then programs that are cut or are no font at all.
    std::string cff = std::string("\x01\x00\x04\x01", 4) + std::string("\x00\x01\x01\x01\x0B", 5) + "Arial-Bold";
    // The third byte of the program above says that its header is 4 bytes long. The INDEX behind
    // it has the count 0001, one-byte offsets, and the offsets 01 and 0B, so its only name is 11 -
    // 1 = 10 bytes long, which is the length of Arial-Bold.
    PDFFontRecord record;
    EXPECT_TRUE(PDFReadCFFName(record, reinterpret_cast<const uint8_t*>(cff.data()), cff.size()));
    EXPECT_EQ(record.number, kPdfFontArial);
    EXPECT_EQ(record.face, 1);
    // Header and INDEX fields take 4 + 5 = 9 bytes, so a shorter cut holds nothing of the name and
    // has to be reported as a failure.
    for (size_t cut = 0; cut < 9; ++cut)
        EXPECT_FALSE(PDFReadCFFName(record, reinterpret_cast<const uint8_t*>(cff.data()), cut)) << cut;
    // The count is 0000 here, so there is no name to take even though the header is intact.
    std::string noCount = std::string("\x01\x00\x04\x01\x00\x00\x01", 7);
    EXPECT_FALSE(PDFReadCFFName(record, reinterpret_cast<const uint8_t*>(noCount.data()), noCount.size()));

    // The key decides under which entry the descriptor refers to object 102, and with it the kind
    // of program the import expects there.
    auto font = [](const std::string& key, const std::string& sub) {
        return "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FontDescriptor << /FontName /Arial /" + key +
               " 102 0 R >> >>" + sub;
    };
    // Programs with zero bytes are built with an explicit length, since a plain literal would end
    // at the first zero. In the CFF case with the bad header, the third byte, hex 40, places the
    // INDEX at byte 64 of a stream of 4 bytes.
    struct Case {
        const char* what;
        std::string descriptorKey;
        std::string program;
        std::string entries;
        int32_t damaged;
    } cases[] = {
        {"TrueType with its header", "FontFile2", std::string("\x00\x01\x00\x00", 4) + std::string(20, '\0'), "", 0},
        {"TrueType of text", "FontFile2", "this is no font at all", "", 1},
        {"Type 1 of binary noise", "FontFile", "\x7F\x01\x02", "", 1},
        {"CFF whose header points beyond it", "FontFile3", std::string("\x01\x00\x40\x04", 4), "/Subtype /Type1C", 1},
        {"CID CFF with its name", "FontFile3", cff, "/Subtype /CIDFontType0C", 0},
        {"a stream that cannot be decoded", "FontFile2", "garbage", "/Filter /FlateDecode", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicHandle g = NewTestPage(1, 0);
        TestPdfPage page;
        // The font is set three times: its program is looked at and counted once.
        page.content = "BT /F1 12 Tf (A) Tj /F1 10 Tf (B) Tj /F1 12 Tf (C) Tj ET";
        page.resources = "/Font << /F1 100 0 R >>";
        // The page never shows kHelvetica; it takes number 101 so that the program becomes object
        // 102, where the descriptor looks for it.
        ContentRun run =
            RunTestContent(g.get(), page, {font(c.descriptorKey, ""), kHelvetica, TestStream(c.program, c.entries)});
        EXPECT_EQ(run.skipped.damagedFonts, c.damaged);
        // A damaged program costs no text: all three strings still make their objects.
        EXPECT_EQ(TextsOf(g.get()).size(), 3u);
    }
}

TEST(PdfText, RunsArePlacedFromTheTextMatricesAndMeasured) {
    std::vector<TextObject> t = RunText("BT /F1 12 Tf 100 700 Td (Hi) Tj ET", {kHelvetica, kHelvetica});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FLOAT_EQ(t[0].rect.x, 100);
    // The baseline is at 700 and the rectangle starts a quarter of the size below it: 700 - 12 / 4
    // = 697.
    EXPECT_FLOAT_EQ(t[0].rect.y, 697);
    EXPECT_FLOAT_EQ(t[0].rect.h, 12);
    EXPECT_FLOAT_EQ(t[0].rotation, 0);
    // Taken from the object, so the expected width is measured with the font the import chose.
    int32_t helvetica = t[0].font;
    EXPECT_NEAR(t[0].rect.w, Width("Hi", 12, helvetica), 1e-3);

    // Turned by 90 degrees: the origin moves a quarter of the size along +x.
    t = RunText("BT /F1 12 Tf 0 1 -1 0 100 700 Tm (Hi) Tj ET", {kHelvetica, kHelvetica});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0].rotation, 90, 1e-4);
    // The shift that lowered y in upright text now goes to x, 100 + 12 / 4 = 103, and y stays at
    // 700.
    EXPECT_NEAR(t[0].rect.x, 103, 1e-4);
    EXPECT_NEAR(t[0].rect.y, 700, 1e-4);

    // The text matrix scales the size; a run after a blank starts behind the blank's width.
    t = RunText("BT /F1 1 Tf 20 0 0 20 50 50 Tm ( ) Tj (A) Tj (BC) Tj ET", {kHelvetica, kHelvetica});
    // Three strings give two objects, because the blank makes none and leaves only its advance.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_FLOAT_EQ(t[0].size, 20);
    // Measured at the Tf size of 1; the factor 20 of the text matrix is applied in the checks
    // below.
    float space = Width(" ", 1, helvetica), a = Width("A", 1, helvetica);
    EXPECT_NEAR(t[0].rect.x, 50 + 20 * space, 1e-3);
    EXPECT_NEAR(t[1].rect.x, 50 + 20 * (space + a), 1e-3);
    EXPECT_EQ(Strings(t), (std::vector<std::string>{"A", "BC"}));
}

// The face follows the ratio of horizontal to vertical scale in the text matrix: 6 / 12 = 0.5 is
// condensed, 18 / 12 = 1.5 is extended, and 12 / 12 = 1 leaves the face plain.
TEST(PdfText, SqueezedAndWidenedTextGetsCondensedOrExtendedFaces) {
    struct Case {
        const char* matrix;
        int16_t face;
    } cases[] = {{"6 0 0 12", kFaceCondensed}, {"18 0 0 12", kFaceExtended}, {"12 0 0 12", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrix);
        std::vector<TextObject> t =
            RunText(std::string("BT /F1 1 Tf ") + c.matrix + " 0 0 Tm (Text) Tj ET", {kHelvetica, kHelvetica});
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].face, c.face);
    }
    // A matrix without any height gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(PDFMatrixAspect(PdfMatrix{0, 0, 0, 0, 0, 0}), 0);
    // The first axis has the length sqrt(9 + 16) = 5 and the second 10, which gives 0.5. Using
    // lengths instead of single matrix entries makes the result independent of a rotation.
    EXPECT_NEAR(PDFMatrixAspect(PdfMatrix{3, 4, 0, 10, 0, 0}), 0.5, 1e-9);
}

// Numbers in a TJ array count in thousandths of the font size, and a negative one moves the next
// string forward: -3000 at size 12 is a gap of 36. Depending on its width, a gap cuts the run into
// separate objects or becomes a blank inside one object.
TEST(PdfText, KernedAndLetterSpacedRuns) {
    const std::vector<std::string> fonts{kHelvetica, kHelvetica};
    // A wide gap cuts the run; the second piece moves by the gap and the width of the first.
    std::vector<TextObject> t = RunText("BT /F1 12 Tf 100 100 Td [(Hello) -3000 (World)] TJ ET", fonts);
    ASSERT_EQ(t.size(), 2u);
    int32_t font = t[0].font;
    EXPECT_EQ(Strings(t), (std::vector<std::string>{"Hello", "World"}));
    EXPECT_NEAR(t[1].rect.x - t[0].rect.x, Width("Hello", 12, font) + 36, 1e-3);
    // A middle gap becomes a space inside one object.
    t = RunText("BT /F1 12 Tf 100 100 Td [(Hello) -300 (World)] TJ ET", fonts);
    // 300 thousandths of 12 are 3.6, too little to cut the run but enough to put a blank between
    // the words.
    EXPECT_EQ(Strings(t), (std::vector<std::string>{"Hello World"}));
    // Wide letter spacing: one object per character, each advanced by its width and the spacing.
    t = RunText("BT /F1 10 Tf 4 Tc 100 100 Td (AB) Tj ET", fonts);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[1].rect.x - t[0].rect.x, Width("A", 10, font) + 40, 1e-3);
    // Also a kerned run goes character by character then, its gap included as a blank advance.
    t = RunText("BT /F1 10 Tf 4 Tc [(A) -3000 (B)] TJ ET", fonts);
    EXPECT_EQ(Strings(t), (std::vector<std::string>{"A", "B"}));
    // Invisible text makes nothing, also letter-spaced; switching back shows what follows.
    t = RunText("BT /F1 10 Tf 3 Tr (A) Tj 4 Tc (B) Tj 0 Tr 0 Tc (C) Tj ET", fonts);
    // B is both invisible and letter-spaced, so this also covers invisible text that would
    // otherwise be split into characters.
    EXPECT_EQ(Strings(t), (std::vector<std::string>{"C"}));
    // Every wide gap keeps its own number, also beyond the ninth, in an array of unequal gaps.
    std::string many = "BT /F1 10 Tf 100 100 Td [";
    // At size 10 gap k is 10 + k wide, from 10 up to 23. As no two gaps are alike, a number used
    // for the wrong piece shows up as a wrong distance.
    for (int k = 0; k < 14; ++k)
        many += "(x) -" + std::to_string(1000 + 100 * k) + " ";
    t = RunText(many + "(x)] TJ ET", fonts);
    // The loop writes 14 pieces and the closing x makes 15, with 14 distances between them.
    ASSERT_EQ(t.size(), 15u);
    for (int k = 0; k < 14; ++k)
        EXPECT_NEAR(t[size_t(k) + 1].rect.x - t[size_t(k)].rect.x, Width("x", 10, font) + (10 + k), 1e-3) << k;
    // A number in front of the first string is no gap: the gap behind the first piece is its own.
    t = RunText("BT /F1 10 Tf 100 100 Td [-700 (A) -2000 (B)] TJ ET", fonts);
    ASSERT_EQ(t.size(), 2u);
    // 2000 thousandths of 10 are 20. If the leading -700 were taken for this gap, only 7 would be
    // added to the width of A.
    EXPECT_NEAR(t[1].rect.x - t[0].rect.x, Width("A", 10, font) + 20, 1e-3);
    // A tab written inside a string cuts the run but moves nothing beyond the piece before it.
    t = RunText("BT /F1 10 Tf 100 100 Td [(A\\tB) -2000 (C)] TJ ET", fonts);
    // The doubled backslash reaches the PDF as a backslash and a t, which its string syntax reads
    // as a tab. The first string therefore gives the pieces A and B, and C is the third.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(t[1].rect.x - t[0].rect.x, Width("A", 10, font), 1e-3);
    // The -2000 belongs to the end of the whole first string, so it comes after B and not at the
    // tab.
    EXPECT_NEAR(t[2].rect.x - t[1].rect.x, Width("B", 10, font) + 20, 1e-3);
}

TEST(PdfText, PlacedTextsAreMeasuredInTheirOwnStyle) {
    // This page goes through the full import, placement included, so the test compares sizes with
    // each other and widths with their own style instead of using page coordinates.
    TestPdfPage page;
    page.content = "BT /F1 30 Tf 100 700 Td (Big) Tj /F2 8 Tf 0 -100 Td (small) Tj ET";
    page.resources = "/Font << /F1 100 0 R /F2 101 0 R >>";
    PdfDoc* doc =
        OpenTestPdf(MakeTestPdf({page}, {kHelvetica, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold >>"}));
    ASSERT_NE(doc, nullptr);
    GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
    ASSERT_EQ(PDFImportPage(g.get(), doc, 1, 0), 1);
    PdfDocRelease(doc);
    std::vector<TextObject> t = TextsOf(g.get());
    ASSERT_EQ(t.size(), 2u);
    // The sizes 30 and 8 stand at 3.75 to 1, so the factor of 2 holds for any scale that placement
    // applies to both.
    EXPECT_GT(t[0].size, 2 * t[1].size);
    // Each width has to fit the text's own font, face and size. Measuring the second text in the
    // style of the first would give a far larger width.
    for (const TextObject& text : t)
        EXPECT_NEAR(text.rect.w, Width(text.text, text.size, text.font, text.face), 1e-3) << text.text;
}

TEST(PdfText, OffsetPointTakesTheExactBranchesAtRightAngles) {
    struct Case {
        // The expected point is x + 4 * sin(angle) and y - 4 * cos(angle), so angle 0 moves
        // straight down. At 30 degrees this gives 10 + 2 = 12 and 10 - 3.46 = 6.54; the four right
        // angles change just one coordinate.
        float angle, x, y;
    } cases[] = {{0, 10, 6}, {90, 14, 10}, {180, 10, 14}, {270, 6, 10}, {30, 12, 10 - 4 * std::sqrt(3.0f) / 2}};
    for (const Case& c : cases) {
        FloatPoint p = PDFOffsetPoint({10, 10}, 4, c.angle);
        EXPECT_NEAR(p.x, c.x, 1e-5) << c.angle;
        EXPECT_NEAR(p.y, c.y, 1e-5) << c.angle;
    }
}

} // namespace
