// What the page reader makes of a page file, object by object: each object's status, block offset, bounds and item
// bytes compared with a recorded listing, for the corpus pages and for a page laid out here by hand, and the bounds of
// the hand-laid page's plain objects worked out from their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/names.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "fileformats/page_file.h"
#include "support/file_bytes.h"
#include "support/graphic_handle.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

class PageObjectsRead : public ::testing::Test {
protected:
    TempFolder temp;
    std::filesystem::path folder = temp.FsPath();
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
        for (int k = 0; k < kDateFormatCount; ++k)
            DateFormatTable[k] = ShortStringFrom(kDateFormatBuiltIn[k]);
    }
    void TearDown() override { TestProjectClose(); }

    // The hand-laid page behind a file header laid out byte by byte: length 256 big-endian, type 'xDoc', version
    // 'v100', the writing edition, LF, no text lines, LF at byte 255.
    std::string HandLaidPage() {
        std::string file(256, '\0');
        file.replace(0, 16, std::string("\0\0\1\0xDocv100QRBZ", 16));
        file[16] = '\n';
        file[255] = '\n';
        file += ReadBytes(std::filesystem::path(TestFixturesDir()) / "page_plain_objects.txt");
        std::string path = (folder / "plain_objects.vrd").string();
        WriteBytes(path, file);
        return path;
    }
};

// Every object of a read page: its status (less the Selected bit and the editing marks no file stores), the offset
// of its block, its bounds as top, left, bottom, right, and every item's bytes in hex.
std::string ListObjects(GraphicRecord* g) {
    std::ostringstream o;
    o << "objects " << ObjIndexCount(g) << " blocks " << StreamBlockCount(g) << "\n";
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        char head[96];
        std::snprintf(head, sizeof head, "obj %d status %x offset %u bounds %d %d %d %d\n", i,
                      e->status & ~(kStatusSelected | 0xF000u), e->offset, e->top, e->left, e->bottom, e->right);
        o << head;
        for (uint8_t* it = ObjItemFirst(g, e->offset); it; it = ObjItemNext(g, e->offset, it)) {
            uint16_t size = LoadU16(it + 2);
            o << "  ";
            for (uint16_t k = 0; k < size; ++k) {
                char byte[4];
                std::snprintf(byte, sizeof byte, "%02x", it[k]);
                o << byte << ((k & 3) == 3 && k + 1 < size ? " " : "");
            }
            o << "\n";
        }
    }
    return o.str();
}

} // namespace

// Each page read as a project's page is read; its listing is compared with the one recorded beside the fixtures. A
// listing that differs is written into the build folder, to be looked at and compared line by line.
TEST_F(PageObjectsRead, EveryObjectReadsAsRecorded) {
    const std::filesystem::path corpus = std::filesystem::path(TestSourceDir()) / "tests" / "corpus";
    const struct {
        std::string name;
        std::filesystem::path file;
    } pages[] = {
        {"sample_page", corpus / "sample_page.vrd"},
        {"page_with_group", corpus / "page_with_group.vrd"},
        {"sample_project_0001", corpus / "sample_project.vrf" / "0001.vrd"},
        {"sample_project_0002", corpus / "sample_project.vrf" / "0002.vrd"},
        {"plain_objects", HandLaidPage()},
    };
    const std::filesystem::path recorded = std::filesystem::path(TestFixturesDir()) / "page_objects_read";
    const std::filesystem::path differing = std::filesystem::path(TestBinaryDir()) / "page_objects_read";
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        GraphicHandle handle(GraphicCreatePage(1, 0));
        ASSERT_EQ(DocReadFile(page.file.string(), handle.get()), kStatusOK);
        std::string got = ListObjects(handle.get());
        std::string want = ReadBytes(recorded / (page.name + ".txt"));
        if (got != want) {
            std::filesystem::create_directories(differing);
            WriteBytes(differing / (page.name + ".txt"), got);
        }
        EXPECT_EQ(got, want) << "listing written to " << (differing / (page.name + ".txt")).string();
    }
}

// Bounds are whole units rounded outward (down less than one unit below, up less than one above) around the shape
// grown by half its line width; a text's around its frame. The page is 840 high and its lines give y from the foot.
TEST_F(PageObjectsRead, PlainObjectsGetTheirBoundsFromTheirLines) {
    GraphicHandle handle(GraphicCreatePage(1, 0));
    GraphicRecord* g = handle.get();
    ASSERT_EQ(DocReadFile(HandLaidPage(), g), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g), 14);
    const struct {
        int32_t object;
        int16_t top, left, bottom, right;
    } cases[] = {
        // line 100,100 to 300,100, width 2: 99..301 across, 99..101 down
        {1, 98, 98, 102, 302},
        // line 300,100 to 300,200, width 0.5: 299.75..300.25 across, 99.75..200.25 down
        {2, 99, 299, 201, 301},
        // rect 10,20 100 x 50, width 2: 9..111 across, 19..71 down
        {3, 18, 8, 72, 112},
        // text frame 20,80 200 x 30
        {4, 79, 19, 111, 221},
        // oval 400,400 40 x 40, width 1: 399.5..440.5 across and down
        {5, 399, 399, 441, 441},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        ObjectEntry* e = ObjIndexEntry(g, c.object);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->top, c.top);
        EXPECT_EQ(e->left, c.left);
        EXPECT_EQ(e->bottom, c.bottom);
        EXPECT_EQ(e->right, c.right);
    }
}

namespace {

// A contact laid out by hand in a page file (as a page from another project arrives to be inserted) with text fields
// whose kind lines give the numbers 0 and 4 to 7, a number with bit 3, and the terminal-block name: a plain number n
// makes the field the one of code 0xC8 + (n AND 7) with kind 0 (4 the fourth text field, 5 the remark, 6 the contact
// pin, 7 the contact description); a kind with bits 4 to 7 keeps the text field with that kind. The texts stay.
// (The fixture's page is laid out by hand from the page file's documented lines, behind a header byte by byte.)
TEST_F(PageObjectsRead, AnImportedContactsTextFieldsTakeTheKindTheirNumberNames) {
    const struct {
        const char* kind;
        const char* text;
        uint8_t code;
        uint32_t argument;
    } fields[] = {
        {"0", "zero", 0xC8, 0},  {"4", "four", 0xCC, 0},    {"5", "five", 0xCD, 0},     {"6", "six", 0xCE, 0},
        {"7", "seven", 0xCF, 0}, {"12", "twelve", 0xCC, 0}, {"abb", "strip", 0xC8, 16},
    };
    std::string objects = "Obj SBeg\nbound 100 100 40 30\nEnd\n"
                          "Obj Symb\npt 110 105\nkind LKon_NC\nrect 100 100 20 10\nsym 0\nref 0\nEnd\n";
    for (const auto& f : fields)
        objects += std::string("Obj sBez\nkind ") + f.kind + "\nsym 0\nrect 100 98 20 8\ntext " +
                   std::to_string(std::string(f.text).size()) + "\n" + f.text + "\nEnd\n";
    objects += "Obj SEnd\nEnd\n";
    std::string file(256, '\0');
    file.replace(0, 16, std::string("\0\0\1\0xDocv100QRBZ", 16));
    file[16] = '\n';
    file[255] = '\n';
    file += "HEADER\nnumber 1\nformat A4_quer\nunit mm\nscale 1\nres 100\npaper 0 0 1188 840\nframe 20 20 1148 800\n"
            "coding UTF8\nEND\nOBJECTS " +
            std::to_string(std::size(fields) + 3) + "\n" + objects + "END\nEOF\n";
    const std::string path = (folder / "contact_text_fields.vrd").string();
    WriteBytes(path, file);

    GraphicHandle handle(GraphicCreatePage(1, 0));
    GraphicRecord* g = handle.get();
    ASSERT_EQ(DocReadFile(path, g), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g), int32_t(std::size(fields) + 3));
    for (size_t k = 0; k < std::size(fields); ++k) {
        SCOPED_TRACE(std::string("kind ") + fields[k].kind);
        ObjectEntry* e = ObjIndexEntry(g, int32_t(k + 3));
        uint8_t* item = ObjFindMainItem(g, e->offset);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(ObjStatusKind(e->status), fields[k].code) << "the object's kind";
        EXPECT_EQ(uint8_t(ItemCode(item)), fields[k].code) << "the field item's code";
        // The symbol's kind goes into the high bits of every field's kind word; the low byte is the field's own.
        EXPECT_EQ(ItemU32(item, offsetof(FieldItemHead, argument)) & 0xFF, fields[k].argument) << "the field's kind";
        EXPECT_EQ(Str(ItemShortString(item, sizeof(FieldItemHead))), fields[k].text);
    }
}

} // namespace

namespace {

// A page of the objects given (lines of the page file), behind a file header, up to EOF unless `ended` is false.
std::string PageOf(const std::string& objects, bool ended = true) {
    std::string file(256, '\0');
    file.replace(0, 16, std::string("\0\0\1\0xDocv100QRBZ", 16));
    file[16] = '\n';
    file[255] = '\n';
    file += "HEADER\nrelease 2\nunit pt\npaper 0 0 600 800\nEND\nOBJECTS 4\n" + objects;
    if (ended) file += "END\nEOF\n";
    return file;
}

// The same page with a flag word that names nothing after each object word of the plain kinds ("Obj Line_q"): the
// kind's reader then reads every such object line by line, and the word adds no flag.
std::string LineByLine(std::string file) {
    for (const char* kind : {"Line", "Rect", "Oval", "Text"}) {
        std::string plain = std::string("\nObj ") + kind + "\n", flagged = std::string("\nObj ") + kind + "_q\n";
        for (size_t at = file.find(plain); at != std::string::npos; at = file.find(plain, at + flagged.size()))
            file.replace(at, plain.size(), flagged);
    }
    return file;
}

struct ReadPage {
    OSStatusCode status;
    std::string listing;
};

// The bytes of a buffer in hex, eight words to a line.
std::string Hex(const DataBuffer* buffer) {
    std::ostringstream o;
    for (size_t k = 0; k < DataLength(buffer); ++k) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", DataBytes(buffer)[k]);
        o << byte << (k % 32 == 31 ? "\n" : (k & 3) == 3 ? " " : "");
    }
    return o.str();
}

// What a read leaves in the record besides its objects' listing: the stream and the index byte for byte (their
// headers and counts, every block and entry) and each layer's count of the objects on it.
std::string StoreBytes(GraphicRecord* g) {
    std::ostringstream o;
    o << "stream " << DataLength(g->stream) << "\n"
      << Hex(g->stream) << "\nindex " << DataLength(g->objects) << "\n"
      << Hex(g->objects) << "\nlayers";
    for (int32_t k = 0; k < LayerCount(g); ++k)
        if (const GraphicLayer* layer = LayerRecord(g->layers, k)) o << " " << layer->used;
    return o.str();
}

// The pen's bytes: a read's finish leaves it as the page's last objects set it.
std::string PenBytes() {
    DataBuffer pen;
    pen.bytes.resize(sizeof Pen);
    std::memcpy(pen.bytes.data(), &Pen, sizeof Pen);
    return "\npen\n" + Hex(&pen);
}

// The page read and finished from a reset pen: its objects' listing, the store and the pen the finish leaves.
ReadPage Read(const std::string& file) {
    PenReset();
    GraphicHandle handle(GraphicCreatePage(1, 0));
    OSStatusCode status =
        DocReadImage(reinterpret_cast<const uint8_t*>(file.data()), int32_t(file.size()), handle.get());
    if (status == kStatusOK) DocReadFinish(handle.get());
    return {status, ListObjects(handle.get()) + StoreBytes(handle.get()) + PenBytes()};
}

} // namespace

// Lines, rectangles, ovals and texts are made from the same numbers, texts and attributes whichever way their lines
// are read: at one pass over the bytes where the page has the usual lines, line by line by the kind's reader where
// anything else comes (other numbers, other keys, other line ends, the data's end). Each page is compared with the
// same page read line by line.
TEST_F(PageObjectsRead, PlainObjectsReadAtOnePassAreThoseReadLineByLine) {
    const struct {
        const char* what;
        std::string objects;
        bool ended;
        int32_t count; // objects made
    } cases[] = {
        {"whole numbers, a '-' right after a number, attributes on both sides",
         "Obj Line\nlsize 0.5\nline -20 150-20 40\nlcolor &00FF0000\nEnd\nObj Line\nline 1 2 3 4 5 6\nEnd\n", true, 2},
        {"fractions, long and short numbers, a dash pattern and a layer",
         "Obj Line\nlkind 5_3\nlayer 0\nline 0.25-1.5 123456789012345 7\nEnd\nObj Line\nline 0.25 -1.5 1 2\nEnd\n",
         true, 2},
        {"fewer numbers than the reader takes, the later line wins", "Obj Line\nline 5 6\nline 7\nEnd\n", true, 1},
        {"more numbers than the reader takes", "Obj Line\nline 1 2 3 4 5 6 7\nEnd\nObj Rect\nrect 1 2 3 4 5\nEnd\n",
         true, 2},
        {"numbers of other forms",
         "Obj Line\nline 1  2 3 4\nEnd\nObj Line\nline 1 2 3 4 \nEnd\nObj Oval\nrect 1 2 3 "
         "1234567890123456\nEnd\nObj Rect\nrect +1 .5 2. 1e2\nEnd\nObj Rect\nrect &10 2 3 4\nEnd\n",
         true, 5},
        {"a radius makes a rounded rectangle, the next rectangle is plain again",
         "Obj Rect\nradius 3\nfkind 1\nfcolor &0000FF00\nrect 10 20 30 40\nEnd\nObj Rect\nrect 10 20 30 40\nEnd\n",
         true, 2},
        {"keys the kind's reader takes itself",
         "Obj Line\narrbeg Af1\nline 1 2 3 4\nEnd\nObj Line\ndim\nline 1 2 3 4\nEnd\nObj Rect\npt 1 2\nrect 1 2 3 "
         "4\nEnd\nObj Text\nkind 2\nrect 1 2 3 4\ntext 1\nx\nEnd\nObj Line\ncurve 1 2 3 4 5 6\nEnd\n",
         true, 5},
        {"keys no reader takes", "Obj Oval\nfoo 1 2\nrect 1 2 3 4\nbar\nEnd\n", true, 1},
        {"texts: bytes that look like lines, none, the text style",
         "Obj Text\ntfont Helvetica\ntsize 12\ntline 1.5\nrect 20 730 200 30\ntext 9\nEnd\nrect \nEnd\nObj "
         "Text\nrect 1 2 3 4\ntext 0\n\nEnd\nObj Text\nrect 1 2 3 4\nEnd\nObj Text\nrect 1 2 3 4\ntext 00001\nz\nEnd\n",
         true, 3},
        {"line ends of other kinds",
         "Obj Line\r\nline 1 2 3 4\r\nEnd\r\nObj Rect\nrect 1 2 3 4\r\nEnd\nObj Oval\n"
         "rect 1 2 3 4\nEnd\r\n",
         true, 3},
        {"whole numbers of one to eight digits, minus zero, a blank before a minus, no numbers at all",
         "Obj Line\nline 1234567 -7654321 0-0\nEnd\nObj Line\nline 12345678 1 2 3\nEnd\nObj Rect\nrect 1 2-0 "
         "3\nEnd\nObj Line\nline 1 -2 3 4\nEnd\nObj Line\nline \nEnd\nObj Oval\nrect 5-\nEnd\nObj Rect\nrect 1 2 3 "
         "4-\nEnd\n",
         true, 7},
        {"one to four digits and longer ones side by side, in every place of the line",
         "Obj Line\nline 1 22 333 4444 55555 666666\nEnd\nObj Line\nline 55555 1 22 333 4444 7\nEnd\n"
         "Obj Rect\nrect 4444 22222222 333 1\nEnd\nObj Oval\nrect 1 22 333 98765432\nEnd\n"
         "Obj Line\nline 9 8 7 6 5 4444444\nEnd\n",
         true, 5},
        {"leading zeros, minus zero and minus signs in every place, six numbers of up to four digits",
         "Obj Line\nline 0007-0 0000-0009 00001234-0001\nEnd\nObj Line\nline -1-22-333-4444-0-9999\nEnd\nObj "
         "Rect\nrect -0-0-0-0\nEnd\nObj Oval\nrect 0 9999-9999 1000\nEnd\nObj Text\nrect 0010-0100 1000-1\ntext "
         "1\nx\nEnd\nObj Line\nline 1 2 3\nEnd\nObj Rect\nrect 7\nEnd\n",
         true, 7},
        {"numbers of nine digits, and lines longer than 32 bytes",
         "Obj Rect\nrect 123456789 1 2 3\nEnd\nObj Line\nline 1234567 1234567 1234567 1234567 1234567\nEnd\nObj "
         "Oval\nrect 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\nEnd\n",
         true, 3},
        {"no geometry line, and geometry lines of both forms one after the other",
         "Obj Rect\nEnd\nObj Oval\nlsize 2\nEnd\nObj Line\nEnd\nObj Rect\nrect 1 2 3 4\nrect 1.5 2 3 4\nEnd\nObj "
         "Text\nrect 1.5 2 3 4\nrect 1 2 3 4\ntext 1\nx\nEnd\n",
         true, 5},
        {"sizes and colours in every form",
         "Obj Line\nlsize 0.5\nlcolor &00C00000\nline 1 2 3 4\nEnd\nObj Text\ntsize 10\ntcolor 0\nrect 1 2 3 "
         "4\ntext 1\nx\nEnd\nObj Line\nlsize 0.25\nlcolor -1\nline 1 2 3 4\nEnd\nObj Text\ntsize 1e1\ntcolor "
         "&0000ZZZZ\nrect 1 2 3 4\ntext 1\nx\nEnd\nObj Line\nlsize 1 2\nlcolor &0000000000FF\nline 1 2 3 "
         "4\nEnd\nObj Rect\nlsize \nlcolor\nrect 1 2 3 4\nEnd\nObj Text\ntsize 12345678901234\ntcolor "
         "4294967296\nrect 1 2 3 4\ntext 1\nx\nEnd\nObj Oval\nlsize 0.5\r\nrect 1 2 3 4\nEnd\n",
         true, 8},
        {"size and colour values of twelve and thirteen bytes, with bytes other than printable ASCII in them",
         "Obj Line\nlsize 123456789012\nlcolor 4294967295\nline 1 2 3 4\nEnd\nObj Text\ntsize 1234567890123\ntcolor "
         "&00C000001\nrect 1 2 3 4\ntext 1\nx\nEnd\nObj Line\nlsize 1\x7f\nlcolor 0\t\nline 1 2 3 4\nEnd\nObj "
         "Text\ntsize 9\xc3\xa9\ntcolor \xff\nrect 1 2 3 4\ntext 1\nx\nEnd\nObj Line\nlsize ~\nlcolor !\nline 1 2 3 "
         "4\nEnd\nObj Line\nlsize 0.5 \nline 1 2 3 4\nEnd\n",
         true, 6},
        {"texts' byte counts of one to five digits, with other bytes after the digits",
         "Obj Text\nrect 1 2 3 4\ntext 1234\n" + std::string(1234, 'a') +
             "\nEnd\nObj Text\nrect 1 2 3 4\ntext 12345\n" + std::string(12345, 'b') +
             "\nEnd\nObj Text\nrect 1 2 3 4\ntext 0012\nabcdefghijkl\nEnd\nObj "
             "Text\nrect 1 2 3 4\ntext 3 \nabc\nEnd\nObj Text\nrect 1 2 3 4\ntext 3/\nabc\nEnd\nObj Text\nrect 1 2 3 "
             "4\ntext 3:\nabc\nEnd\nObj Text\nrect 1 2 3 4\ntext 3\r\nabc\nEnd\nObj Text\nrect 1 2 3 4\ntext "
             "\xb3\nabc\nEnd\n",
         true, 8},
        {"values of 15, 16 and 17 bytes, numbers of four and five digits on either side of the 16th byte",
         "Obj Line\nline 1234 5678 9012\nEnd\nObj Line\nline 1234 5678 9 1234\nEnd\nObj Line\nline 1234 5678 90 "
         "1234\nEnd\nObj Rect\nrect -123-4567 8 9999\nEnd\nObj Oval\nrect 1 2 3 4 5 6 7 89\nEnd\nObj Rect\nrect 1 2 3 "
         "4 5 "
         "6 7 8 9\nEnd\nObj Line\nline 12345 1 2 3\nEnd\nObj Line\nline 1 2 3 45678\nEnd\nObj Line\nline 1 2 3 4 5 "
         "67890\nEnd\nObj Rect\nrect 1 9999-9999 99\nEnd\nObj Text\nrect 0 0 0 0\ntext 1\nx\nEnd\nObj Line\nline 9 "
         "98 987 9876\nEnd\nObj Line\nline -0 -10 -200 -3000\nEnd\nObj Line\nline 7-77-777-7777\nEnd\n",
         true, 14},
        {"a line's numbers past its two points, of any length",
         "Obj Line\nline 1 2 3 4 123456789 6\nEnd\nObj Line\nline 1 2 3 4 5 1234567890123\nEnd\nObj Line\nline 1 2 3 "
         "4 0.5 -7\nEnd\n",
         true, 3},
        {"unturned, -0 and turned rectangles, ovals and texts",
         "Obj Rect\nrotate 0\nlsize 3\nrect 1 2 30 40\nEnd\nObj Rect\nrotate -0\nrect 1 2 30 40\nEnd\nObj Oval\nrotate "
         "30\nrect 5 6 70 8\nEnd\nObj Text\nrotate 90\nrect 1 2 3 4\ntext 1\nx\nEnd\nObj Text\nrotate 0\ntsize "
         "14\nrect 10 20 30 40\ntext 2\nab\nEnd\nObj Line\nlsize 2\nline 0 0 100 50\nEnd\n",
         true, 6},
        {"a radius, a circle, fills, negative sizes",
         "Obj Rect\nradius 4\nrect 1 2 3 4\nEnd\nObj Oval\nfkind 1\nfcolor &00FF0000\nrect 10 10 20 20\nEnd\nObj "
         "Rect\nrect 50 60 -20 -30\nEnd\nObj Oval\nlsize 0.25\nrect -5 -5 -5 7\nEnd\n",
         true, 4},
        {"texts of no bytes and of more bytes than a text keeps",
         "Obj Text\nrect 1 2 3 4\ntext 0\n\nEnd\nObj Text\nrect 1 2 300 4\ntext 32005\n" + std::string(32005, 'y') +
             "\nEnd\n",
         true, 2},
        {"layers changing between plain objects, and objects read line by line and of other kinds between them",
         "Obj Line\nlayer 1\nline 1 2 3 4\nEnd\nObj Line_q\nlsize 5\nline 7 8 9 10\nEnd\nObj Rect\nlayer 0\nrect 1 2 "
         "3 4\nEnd\nObj Line\narrbeg Af1\nline 1 2 3 4\nEnd\nObj Oval\nrect 1 2 3 4\nEnd\nObj Line\ncurve 1 2 3 4 5 "
         "6\nEnd\nObj Text\nlayer 1\ntsize 20\nrect 1 2 3 4\ntext 1\nq\nEnd\nObj Rect_q\nlsize 7\nrect 9 9 9 9\nEnd\n",
         true, 8},
        {"coordinates beyond what an object's bounds hold",
         "Obj Line\nline -40000 1 40000 2\nEnd\nObj Rect\nrect 32760 1 100 2\nEnd\n", true, 2},
        {"the last objects close to the data's end",
         "Obj Line\nlsize 0.5\nline 1 2 3 4\nEnd\nObj Rect\nlcolor &00FF0000\nrect 1 2 3 4\nEnd\nObj Line\nline 1 "
         "2\nEnd\n",
         true, 3},
        {"a text whose bytes run past the data", "Obj Line\nline 1 2 3 4\nEnd\nObj Text\nrect 1 2 3 4\ntext 40\nab",
         false, 1},
        {"the data ending inside an object", "Obj Rect\nrect 1 2 3 4\nEnd\nObj Rect\nrect 5 6 7 8\nEn", false, 2},
        {"a text's lines at the data's end", "Obj Rect\nrect 1 2 3 4\nEnd\nObj Text\nrect 1 2 3 4\ntext 0\n\nEnd\n",
         false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = PageOf(c.objects, c.ended);
        ReadPage once = Read(file), byLine = Read(LineByLine(file));
        EXPECT_EQ(once.status, byLine.status);
        EXPECT_EQ(once.status, c.ended ? kStatusOK : kStatusFileDamaged);
        EXPECT_EQ(once.listing, byLine.listing);
        EXPECT_EQ(once.listing.substr(0, once.listing.find(' ', 8)), "objects " + std::to_string(c.count));
    }
}

namespace {

// Plain objects laid between the objects of a page's OBJECTS section: after each object a line, a text on the second
// layer, a rectangle back on the first and an oval, so that runs of plain objects stand before and after every other
// kind of object, inside symbols and groups too, and change layers on the way.
std::string WithPlainObjectsBetween(const std::string& file) {
    const std::string plain = "Obj Line\nline 1 2 3 4\nEnd\nObj Text\nlayer 1\nrect 5 6 7 8\ntext 2\nab\nEnd\n"
                              "Obj Rect\nlayer 0\nlsize 0.5\nrect 1 2 3 4\nEnd\nObj Oval\nrect 9 8 7 7\nEnd\n";
    size_t at = file.find("\nOBJECTS");
    size_t end = file.find("\nEND\nEOF", at);
    if (at == std::string::npos || end == std::string::npos) return file;
    std::string out = file.substr(0, at);
    size_t from = at;
    for (size_t k = file.find("\nEnd\n", from); k != std::string::npos && k < end; k = file.find("\nEnd\n", from)) {
        out += file.substr(from, k + 5 - from) + plain;
        from = k + 5;
    }
    return out + file.substr(from);
}

// The page read object by object by the kinds' readers, each object made on its own: a run of objects going on
// another record keeps the reader from making the page's objects in a run of its own.
ReadPage ReadByKindsAlone(const std::string& file) {
    GraphicHandle other(GraphicCreatePage(2, 0));
    ObjectRun standing(other.get(), 0, 0);
    return Read(LineByLine(file));
}

} // namespace

// A page read at one pass, its plain objects made in a run, holds the same stream, index and layer counts, byte for
// byte, and its finish leaves the same pen, as the same page read object by object by the kinds' readers with no run:
// the corpus pages and packages, and the sample page of every kind of object with plain objects on two layers laid
// between all of them.
TEST_F(PageObjectsRead, EveryPageHoldsTheSameStoreReadEitherWay) {
    const std::filesystem::path corpus = std::filesystem::path(TestSourceDir()) / "tests" / "corpus";
    const std::filesystem::path fixtures = TestFixturesDir();
    std::vector<std::pair<std::string, std::string>> pages;
    for (const std::filesystem::path& file :
         {corpus / "sample_page.vrd", corpus / "page_with_group.vrd", corpus / "sample_project.vrf" / "0001.vrd",
          corpus / "sample_project.vrf" / "0002.vrd", fixtures / "page_numbers_out_of_range.vrd"})
        pages.emplace_back(file.string(), ReadBytes(file));
    for (int n = 1; n <= 5; ++n) {
        const std::filesystem::path file = fixtures / "star_delta.vrf" / ("000" + std::to_string(n) + ".vrd");
        pages.emplace_back(file.string(), ReadBytes(file));
    }
    pages.emplace_back("every kind with plain objects between",
                       WithPlainObjectsBetween(ReadBytes(corpus / "sample_page.vrd")));
    pages.emplace_back("the hand-laid page", ReadBytes(HandLaidPage()));
    for (const auto& [what, file] : pages) {
        SCOPED_TRACE(what);
        ReadPage once = Read(file), byLine = ReadByKindsAlone(file);
        EXPECT_EQ(once.status, kStatusOK);
        EXPECT_EQ(once.status, byLine.status);
        EXPECT_EQ(once.listing, byLine.listing);
    }
}

// The room a page's stream and index take while its objects are read comes from the bytes the page has left, not from
// the count its objects line gives, and what is left over is given back: after the read neither holds more spare room
// than an eighth of its bytes or a kibibyte, whether the page's blocks come out smaller than its lines (one long text),
// larger (rectangles), as usual (lines and texts), or its objects line names two thousand million objects.
TEST_F(PageObjectsRead, APageKeepsNoMoreRoomThanItsObjectsTake) {
    std::string text(60000, 'x'), rects, usual;
    for (int k = 0; k < 400; ++k) {
        rects += "Obj Rect\nrect " + std::to_string(k) + " 2 3 4\nEnd\n";
        usual += "Obj Line\nline " + std::to_string(k) +
                 " 150 640 150\nEnd\nObj Text\nrect -10 134 300 12\ntext 8\n"
                 "Drawn 26\nEnd\n";
    }
    auto page = [](const std::string& count, const std::string& objects) {
        std::string file = PageOf(objects);
        return file.replace(file.find("OBJECTS 4"), 9, "OBJECTS " + count);
    };
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"one long text", page("1", "Obj Text\nrect 1 2 3 4\ntext 60000\n" + text + "\nEnd\n")},
        {"rectangles", page("400", rects)},
        {"lines and texts", page("800", usual)},
        {"a count far beyond the objects", page("2000000000", "Obj Line\nline 1 2 3 4\nEnd\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicHandle handle(GraphicCreatePage(1, 0));
        GraphicRecord* g = handle.get();
        ASSERT_EQ(DocReadImage(reinterpret_cast<const uint8_t*>(c.file.data()), int32_t(c.file.size()), g), kStatusOK);
        ASSERT_GE(ObjIndexCount(g), 1);
        for (const DataBuffer* buffer : {g->stream, g->objects}) {
            size_t size = buffer->bytes.size(), spare = buffer->bytes.capacity() - size;
            EXPECT_LE(spare, std::max<size_t>(size / 8, 1024)) << (buffer == g->stream ? "stream" : "index");
        }
    }
}
