/*
 * Draws page records, selections and drawing streams into PDFs in memory, then parses the bytes
 * again and checks page boxes, link annotations, named destinations and text operators. Most tests
 * build a record with Page, turn it into bytes through the output functions or WriteLinked, and
 * reopen them with Open. LinkTargets and DestinationPageWidth then read the result from the PDF's
 * own dictionaries, so the checks don't depend on the writer's state. The pen and RenderContext
 * are global, which is why the fixture resets them around each test and WriteLinked sets the pen
 * again for each page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "core/status.h"
#include "core/symbol_refs.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "render/bounds.h"
#include "render/composite_drawing.h"
#include "render/drawing_stream.h"
#include "render/line_styles.h"
#include "render/list_table.h"
#include "render/pdf_links.h"
#include "render/pdf_pages.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/pdf_bytes.h"
#include "support/project_fixture.h"

namespace {

// Lets a unique_ptr own the document, so it is released even when a failed ASSERT leaves the test
// early.
struct DocDeleter {
    void operator()(PdfDoc* doc) const { PdfDocRelease(doc); }
};
using DocPtr = std::unique_ptr<PdfDoc, DocDeleter>;

DocPtr Open(const std::vector<uint8_t>& bytes) {
    return DocPtr(PdfDocCreateWithData(bytes.data(), bytes.size()));
}
// Takes over the caller's reference: the bytes are copied out first, then the buffer is released
// and must not be used again. A null buffer gives an empty vector.
std::vector<uint8_t> BytesOf(DataBuffer* b) {
    std::vector<uint8_t> out;
    if (b) out.assign(DataBytes(b), DataBytes(b) + DataLength(b));
    ReleaseRef(b);
    return out;
}

// The named destinations of the page's link annotations.
std::vector<std::string> LinkTargets(PdfDoc* doc, size_t page) {
    std::vector<std::string> out;
    PdfArray* annots = nullptr;
    // Pages count from 1 here. A page without an Annots array has no links and gives an empty
    // list, which is what the negative cases expect.
    if (!PdfDictGetArray(PdfTestPageDict(doc, page), "Annots", &annots)) return out;
    for (size_t i = 0; i < PdfArrayGetCount(annots); ++i) {
        PdfDict* annot = nullptr;
        std::string dest, uri;
        PdfDict* action = nullptr;
        if (!PdfArrayGetDictionary(annots, i, &annot)) continue;
        // A link inside the document carries its destination name in Dest, a web link carries a
        // URI action instead. The "uri:" prefix keeps the two apart in one list, and an annotation
        // with neither is passed over.
        if (PdfDictGetString(annot, "Dest", &dest))
            out.push_back(dest);
        else if (PdfDictGetDictionary(annot, "A", &action) && PdfDictGetString(action, "URI", &uri))
            out.push_back("uri:" + uri);
    }
    return out;
}

// The media box width of the page that a named destination leads to; -1 when the name is missing.
double DestinationPageWidth(PdfDoc* doc, const std::string& name) {
    // The path is catalog, Names, Dests, and then that node's own Names array. Only this one level
    // is read: a name tree that is split into Kids at its root gives -1 as well.
    PdfDict *names = nullptr, *dests = nullptr;
    PdfArray* list = nullptr;
    if (!PdfDictGetDictionary(PdfDocGetCatalog(doc), "Names", &names) ||
        !PdfDictGetDictionary(names, "Dests", &dests) || !PdfDictGetArray(dests, "Names", &list))
        return -1;
    // The array alternates name and target, so names stand at 0, 2, 4 and so on. The bound i + 1
    // keeps a name without a target from being read past the end.
    for (size_t i = 0; i + 1 < PdfArrayGetCount(list); i += 2) {
        std::string key;
        PdfArrayGetString(list, i, &key);
        if (key != name) continue;
        PdfArray* target = nullptr;
        PdfDict* page = nullptr;
        PdfArray* box = nullptr;
        double x0 = 0, x1 = 0;
        // A target is an array whose first element is the page it leads to. The box must stand on
        // that page itself; one inherited from a parent node isn't looked up and gives -1.
        if (!PdfArrayGetArray(list, i + 1, &target) || !PdfArrayGetDictionary(target, 0, &page) ||
            !PdfDictGetArray(page, "MediaBox", &box))
            return -1;
        // Elements 0 and 2 of a PDF rectangle are its left and right edges, so the width is right
        // even for a box that doesn't start at 0.
        PdfArrayGetNumber(box, 0, &x0);
        PdfArrayGetNumber(box, 2, &x1);
        return x1 - x0;
    }
    return -1;
}

// Owns the records made by Page and disposes of them after the test, so tests use the pointers
// freely but never dispose of them. The project beneath comes from ProjectTest.
struct PdfOutputTest : ProjectTest {
    std::vector<GraphicRecord*> records;
    void SetUp() override {
        ProjectTest::SetUp();
        PenReset();
    }
    // The records go first, while the project they were made for still stands. RenderContext is
    // cleared as well, because a test that stops early could leave it pointing to a released
    // context.
    void TearDown() override {
        for (GraphicRecord* g : records)
            GraphicDispose(g);
        RenderContext = nullptr;
        PenSetMode(0);
        ProjectTest::TearDown();
    }
    // Makes both halves of a page: the drawing record with the sheet for its format, and the
    // project's page entry. The owner field ties them together, and the link tests pass it on as
    // the page's reference.
    GraphicRecord* Page(int16_t number, uint16_t format = 0) {
        GraphicRecord* g = GraphicCreatePage(uint16_t(number), format);
        GraphicSetFormatRects(g, 0, 0, format);
        g->owner = int32_t(AddPage(number));
        records.push_back(g);
        return g;
    }
    // Writes the records as one PDF with links, each page as big as its sheet; `extra` draws more on page i.
    template <class Extra> std::vector<uint8_t> WriteLinked(const std::vector<GraphicRecord*>& pages, Extra extra) {
        // The 100 x 100 box is only the context's starting value; each page below hands over its
        // own.
        GfxContext* ctx = GfxPDFContextCreateData({0, 0, 100, 100}, GfxPDFInfo{});
        RenderContext = ctx;
        for (size_t i = 0; i < pages.size(); ++i) {
            GraphicRecord* g = pages[i];
            GfxRect box{0, 0, g->page.w, g->page.h};
            GfxPDFBeginPage(ctx, &box);
            // The pen is set afresh for each page, so nothing that the previous page or its
            // `extra` left behind affects this one. Without kModePdfLinks in the mode no links or
            // destinations would be expected.
            PenReset();
            PenSetMode(kModeOutput | kModePdfLinks | kModeColor);
            // PDF coordinates run upwards from the bottom, page coordinates downwards from the
            // top. The flip stays in force for `extra`, so its rectangles are given in page
            // coordinates too.
            DrawConcatFlip(ctx, 0, float(box.h), 1.0f);
            GraphicDrawForOutput(g);
            extra(ctx, i);
            GfxPDFEndPage(ctx);
        }
        bool ok = false;
        // The bytes must be fetched before the context is released, and RenderContext is cleared
        // afterwards so that it doesn't outlive the context.
        std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &ok);
        GfxContextRelease(ctx);
        RenderContext = nullptr;
        EXPECT_TRUE(ok);
        return bytes;
    }
};

// Runs each format twice: once with the sheet that Page has set and once with an empty one. Both
// must give the same box, one unit larger than the sheet in each direction.
TEST_F(PdfOutputTest, PageMediaBoxIsTheSheetPlusOne) {
    for (uint16_t format : {kPaperA4, kPaperA3, uint16_t(kPaperA1 | kPaperLandscape)}) {
        GraphicRecord* g = Page(1, format);
        ASSERT_GT(g->page.w, 0) << format;
        Pen.lineWidth = 1;
        ObjNewRect(g, 10, 10, 50, 20, 0);
        // Writing the PDF uses a context of its own, and the caller's RenderContext must be back
        // in place afterwards.
        GfxContext* before = RenderContext;
        DocPtr doc = Open(BytesOf(GraphicPageToPDFData(g, 0)));
        EXPECT_EQ(RenderContext, before);
        ASSERT_TRUE(doc) << format;
        ASSERT_EQ(PdfDocGetPageCount(doc.get()), 1u);
        PdfRect box = PdfPageGetBoxRect(PdfDocGetPage(doc.get(), 1), PdfBox::Media);
        EXPECT_NEAR(box.x, 0, 1e-3);
        EXPECT_NEAR(box.y, 0, 1e-3);
        EXPECT_NEAR(box.width, g->page.w + 1, 1e-2) << format;
        EXPECT_NEAR(box.height, g->page.h + 1, 1e-2) << format;
        // A page read from its file has no sheet until it is shown: its paper gives the same box, not a 1 x 1
        // page that would leave the stored preview and the thumbnail blank.
        FloatRect sheet = g->page;
        g->page = FloatRect{};
        DocPtr unshown = Open(BytesOf(GraphicPageToPDFData(g, 0)));
        // The sheet is put back before the assertion, which may leave the test.
        g->page = sheet;
        ASSERT_TRUE(unshown) << format;
        PdfRect paper = PdfPageGetBoxRect(PdfDocGetPage(unshown.get(), 1), PdfBox::Media);
        EXPECT_NEAR(paper.width, sheet.w + 1, 1e-2) << format;
        EXPECT_NEAR(paper.height, sheet.h + 1, 1e-2) << format;
    }
    // No record means no buffer at all, not a PDF with an empty page.
    EXPECT_EQ(GraphicPageToPDFData(nullptr, 0), nullptr);
}

TEST_F(PdfOutputTest, SelectionMediaBoxIsTheSelectionFrame) {
    GraphicRecord* g = Page(1);
    Pen.lineWidth = 2;
    ObjNewRect(g, 100, 50, 40, 30, kStatusSelected);
    ObjNewRect(g, 300, 300, 10, 10, 0);
    FloatRect frame;
    GraphicGetFrame(g, frame, 1);
    DocPtr doc = Open(BytesOf(GraphicSelectionToPDFData(g)));
    ASSERT_TRUE(doc);
    PdfRect box = PdfPageGetBoxRect(PdfDocGetPage(doc.get(), 1), PdfBox::Media);
    EXPECT_NEAR(box.width, frame.w, 1e-2);
    EXPECT_NEAR(box.height, frame.h, 1e-2);
    // The selected rectangle is 40 wide, and 60 leaves room for its line. If the unselected one at
    // x = 300 were counted, the frame would reach from 100 to 310 and be at least 210 wide.
    EXPECT_LT(box.width, 60);
}

// The selection's PDF shows what is selected where it lies in the selection's frame, wherever the frame stands on
// the page: drawn back into a bitmap of the page's size, the filled rectangle covers the frame's middle and the
// page's corners stay empty.
TEST_F(PdfOutputTest, TheSelectionsPdfShowsTheSelectedObjects) {
    struct Case {
        const char* what;
        float x, y;
    };
    const Case cases[] = {{"near the page's corner", 2, 2}, {"far into the page", 400, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page number comes from the case's place in the array, giving pages 1 and 2. This
        // needs the loop variable to be a reference, since the address of a copy would lie outside
        // the array.
        GraphicRecord* g = Page(int16_t(1 + (&c - cases)));
        Pen.fillColor = 0xFF0000;
        Pen.fillKind = 1;
        ObjNewRect(g, c.x, c.y, 60, 40, kStatusSelected);
        FloatRect frame;
        GraphicGetFrame(g, frame, 1);
        DocPtr doc = Open(BytesOf(GraphicSelectionToPDFData(g)));
        ASSERT_TRUE(doc);
        // Rounded up, so that a frame with a fractional size still fits into whole pixels.
        int w = int(std::ceil(frame.w)), h = int(std::ceil(frame.h));
        GfxContext* ctx = GfxBitmapContextCreate(w, h);
        ASSERT_NE(ctx, nullptr);
        ASSERT_TRUE(PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1)));
        GfxImage* image = GfxBitmapContextCreateImage(ctx);
        GfxContextRelease(ctx);
        ASSERT_NE(image, nullptr);
        std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
        GfxImageRelease(image);
        // Ink: covered and darker or more coloured than near-white.
        auto ink = [&](size_t i) { return rgba[i + 3] > 200 && std::min({rgba[i], rgba[i + 1], rgba[i + 2]}) < 200; };
        // Four bytes a pixel, row by row: for a 62 x 42 bitmap the middle is pixel 21 * 62 + 31 =
        // 1333, whose bytes start at 5332.
        EXPECT_TRUE(ink((size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4)) << "the rectangle fills the frame's middle";
        int32_t inked = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            inked += ink(i);
        // The middle pixel alone could be hit by a stray line; more than half of the area must be
        // filled, which a misplaced or clipped rectangle would miss.
        EXPECT_GT(inked, w * h / 2) << "of " << w * h << " pixels";
    }
}

TEST_F(PdfOutputTest, CrossReferenceLinksToTheDestinationOnTheOtherPage) {
    GraphicRecord* first = Page(1, 0);
    GraphicRecord* second = Page(12, 1); // another sheet size tells the pages apart
    ASSERT_NE(first->page.w, second->page.w);
    uint32_t tag = AddTag("K1", 0);
    uint32_t main = AddTaggedRef(kSymContactor | kSymMain, tag, 123, uint32_t(second->owner));
    uint32_t contact = AddTaggedRef(kSymContact, tag, 14, uint32_t(first->owner));
    // The contact stands on the first page and its main symbol on the second. The link has to
    // follow this connection to the main symbol's page, not lead to the contact's own.
    SymRefSetMain(contact, main, 0);
    // Only the first page gets a link, so the second page's list must be empty. The destinations
    // on both pages come from drawing them in link mode.
    std::vector<uint8_t> bytes = WriteLinked({first, second}, [&](GfxContext* ctx, size_t i) {
        if (i == 0) PdfAddMainRefLink(ctx, {40, 40, 30, 10}, contact);
    });
    DocPtr doc = Open(bytes);
    ASSERT_TRUE(doc);
    ASSERT_EQ(PdfDocGetPageCount(doc.get()), 2u);
    EXPECT_EQ(LinkTargets(doc.get(), 1), (std::vector<std::string>{"page_12"}));
    EXPECT_TRUE(LinkTargets(doc.get(), 2).empty());
    EXPECT_NEAR(DestinationPageWidth(doc.get(), "page_12"), second->page.w, 1e-2);
    EXPECT_NEAR(DestinationPageWidth(doc.get(), "page_1"), first->page.w, 1e-2);
}

TEST_F(PdfOutputTest, WithoutLinkModeNoDestinationIsWritten) {
    GraphicRecord* g = Page(7);
    GfxContext* ctx = GfxPDFContextCreateData({0, 0, 100, 100}, GfxPDFInfo{});
    GfxPDFBeginPage(ctx);
    // Each call lacks one of the two things needed: the first has a record but no link mode, the
    // second has link mode but no record. Neither may write a destination.
    PenSetMode(kModeOutput);
    PdfAddPageDestination(ctx, g);
    PenSetMode(kModeOutput | kModePdfLinks);
    PdfAddPageDestination(ctx, nullptr);
    GfxPDFEndPage(ctx);
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx);
    GfxContextRelease(ctx);
    DocPtr doc = Open(bytes);
    ASSERT_TRUE(doc);
    EXPECT_EQ(DestinationPageWidth(doc.get(), "page_7"), -1);
}

TEST_F(PdfOutputTest, DestinationNames) {
    struct Case {
        int32_t number;
        const char* name;
    } const cases[] = {{7, "page_7"}, {1234, "page_1234"}, {0, "page_"}};
    // Number 0 gives the bare prefix without a digit. The case for the page before the first one
    // in TableCellAndFieldLinks expects this same name.
    for (const Case& c : cases) {
        ShortString s;
        PdfPageDestinationName(s, c.number);
        EXPECT_EQ(Str(s), c.name);
    }
}

TEST_F(PdfOutputTest, TableCellAndFieldLinks) {
    GraphicRecord* g = Page(3);
    AddPage(5);
    uint32_t tag = AddTag("K1", 0);
    uint32_t ref = AddTaggedRef(kSymDevice | kSymMain, tag, 123);
    uint32_t dependent = AddTaggedRef(kSymContact, tag, 51);
    uint32_t term = AddTaggedRef(kSymTerminal | kSymMain, AddTag("X1", 0), 31);
    // Two entries for the same terminal, of which only k1 is connected to the device. The terminal
    // cases below thus differ in the connection alone.
    uint32_t k1 = KleAdd(term);
    uint32_t k2 = KleAdd(term);
    KleSetConnection(k2, 7, 0);
    KleSetConnection(k1, 7, ConnectionWord(ref, 1));
    // Each case adds at most one link, and an empty target list means that no annotation may
    // appear. Several cases are near misses of a code that links: 0x504 gives a link, while 0x514
    // and 0x501 with the same reference give none. The navigation cases start from page 3, whose
    // next page is 5, so the neighbour is found among the pages that exist and not by adding 1.
    struct Case {
        const char* name;
        std::function<void(GfxContext*)> add;
        std::vector<std::string> targets;
    };
    const FloatRect r{10, 10, 20, 10};
    const Case cases[] = {
        {"page cell of an existing page", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0x100, 5); }, {"page_5"}},
        {"page cell without a page", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0x100, 6); }, {}},
        {"page cell of another item", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0x104, 5); }, {}},
        {"device position cell", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0x504, ref); }, {"page_12"}},
        {"device cell of a sub-column", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0x514, ref); }, {}},
        {"device cell of another item", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0x501, ref); }, {}},
        {"terminal target", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0x634, k1); }, {"page_12"}},
        {"terminal without connection", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0x634, k2); }, {}},
        {"empty row", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0x704, 0); }, {}},
        {"other class", [&](GfxContext* c) { PdfAddTableCellLink(c, r, 0xA04, ref); }, {}},
        {"contact's tag field", [&](GfxContext* c) { PdfAddFieldLink(c, r, 0xC1, dependent, S("-K1")); }, {"-K1"}},
        {"main tag field is a target", [&](GfxContext* c) { PdfAddFieldLink(c, r, 0xC1, ref, S("-K1")); }, {}},
        {"empty field text", [&](GfxContext* c) { PdfAddFieldLink(c, r, 0xC4, dependent, S("")); }, {}},
        {"next page field", [&](GfxContext* c) { PdfAddPageFieldLink(c, r, 0x32, uint32_t(g->owner)); }, {"page_5"}},
        {"previous of the first page",
         [&](GfxContext* c) { PdfAddPageFieldLink(c, r, 0x31, uint32_t(g->owner)); },
         {"page_"}},
        {"not a navigation field", [&](GfxContext* c) { PdfAddPageFieldLink(c, r, 0x22, uint32_t(g->owner)); }, {}},
        {"URL", [&](GfxContext* c) { PdfAddURLLink(c, r, S("https://example.org/a")); }, {"uri:https://example.org/a"}},
        {"text that is no URL", [&](GfxContext* c) { PdfAddURLLink(c, r, S("see manual")); }, {}},
    };
    for (const Case& c : cases) {
        // A new PDF for each case keeps the annotations apart. The record itself holds no objects,
        // so whatever link is found was added by the case.
        std::vector<uint8_t> bytes = WriteLinked({g}, [&](GfxContext* ctx, size_t) { c.add(ctx); });
        DocPtr doc = Open(bytes);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(LinkTargets(doc.get(), 1), c.targets) << c.name;
    }
}

TEST_F(PdfOutputTest, WholeTableLinksEveryCellByItsRow) {
    GraphicRecord* g = Page(1);
    AddPage(2);
    ListItemHead h{};
    h.kind = kListPge | kListFrame;
    h.frame.x = 10;
    h.frame.y = 10;
    h.header = 20;
    h.height = 10;
    h.first = 1;
    // Must match the length of the row array passed to ObjNewList, just as the column count must
    // match the number of ObjAddColumn calls below.
    h.rows = 3;
    h.columns = 2;
    // The constructor takes the head as raw bytes. Because h is zeroed at its definition, the
    // fields not set here are copied as 0 and not as leftovers.
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    uint32_t rows[3] = {1, 2, 3};
    ObjNewList(g, head, rows, 0);
    // Both columns show the same rows 1, 2 and 3, but only 0x100 is a page number column. Page 3
    // doesn't exist, so two of the six cells end up with a link.
    for (uint32_t code : {0x100u, 0x104u}) {
        ColumnItemHead c{};
        c.width = 40;
        c.column = code;
        uint8_t ch[48];
        std::memcpy(ch, &c, 48);
        ObjAddColumn(g, ch, nullptr);
    }
    // The table's drawer adds the links while the page is drawn.
    std::vector<uint8_t> bytes = WriteLinked({g}, [](GfxContext*, size_t) {});
    DocPtr doc = Open(bytes);
    ASSERT_TRUE(doc);
    // Only the number column links, and only for the rows whose page exists.
    EXPECT_EQ(LinkTargets(doc.get(), 1), (std::vector<std::string>{"page_1", "page_2"}));
}

// A quarter turn swaps the sides, so 30 x 5 becomes 5 x 30, while a half turn leaves them as they
// were. Only the size is checked, not the position.
TEST_F(PdfOutputTest, RotatedLinkRectIsTurnedBeforeMapping) {
    GfxContext* ctx = GfxPDFContextCreateData({0, 0, 200, 200}, GfxPDFInfo{});
    GfxPDFBeginPage(ctx);
    struct Case {
        float rotation;
        float w, h;
    } const cases[] = {{0, 30, 5}, {90, 5, 30}, {180, 30, 5}};
    for (const Case& c : cases) {
        Pen.rotation = c.rotation;
        // Made anew in each pass, because PdfMapRect changes the rectangle in place.
        FloatRect r{10, 20, 30, 5};
        PdfMapRect(ctx, r);
        EXPECT_NEAR(r.w, c.w, 1e-3) << c.rotation;
        EXPECT_NEAR(r.h, c.h, 1e-3) << c.rotation;
    }
    // The rotation belongs to the global pen and would turn whatever is drawn next.
    Pen.rotation = 0;
    GfxPDFEndPage(ctx);
    GfxPDFContextFinish(ctx);
    GfxContextRelease(ctx);
}

} // namespace

namespace {

// The stream starts at (10, 20) and not at the origin, so a box that reached to the far corner
// would fail: the first case would measure 130 x 100 and not 120 x 80.
TEST(StreamPdf, MediaBoxIsTheStreamsSize) {
    struct Case {
        float w, h;
    } const cases[] = {{120, 80}, {33, 200}};
    for (const Case& c : cases) {
        // This test has no fixture, so it resets the pen itself.
        PenReset();
        DataBuffer* s = StreamCreate(10, 20, c.w, c.h, 1, 0, 0);
        ASSERT_NE(s, nullptr);
        StreamAddRect(s, 10, 20, c.w, c.h);
        StreamSetLength(s);
        // Two buffers are in play: BytesOf releases the PDF, and the stream stays the test's own
        // and is released on the next line.
        std::vector<uint8_t> bytes = BytesOf(StreamToPDFData(s));
        ReleaseRef(s);
        DocPtr doc = Open(bytes);
        ASSERT_TRUE(doc) << c.w;
        PdfRect box = PdfPageGetBoxRect(PdfDocGetPage(doc.get(), 1), PdfBox::Media);
        EXPECT_NEAR(box.width, c.w, 1e-2);
        EXPECT_NEAR(box.height, c.h, 1e-2);
    }
    EXPECT_EQ(StreamToPDFData(nullptr), nullptr);
}

} // namespace

namespace {

// How often a text-showing operator stands as a word of the page's content.
int CountTextShows(PdfDoc* doc) {
    // Splits the content at blanks and closing brackets and counts the words Tj and TJ. Text
    // inside strings is split too, so a sample text must not contain either as a word. A page
    // without readable content counts 0.
    PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc, 1));
    std::vector<uint8_t> data;
    if (content) PdfContentCopyData(content, &data);
    if (content) PdfContentRelease(content);
    int count = 0;
    std::string word;
    // Runs one step past the end, where a blank stands in for the missing character; otherwise an
    // operator at the very end would not be counted.
    for (size_t i = 0; i <= data.size(); ++i) {
        char c = i < data.size() ? char(data[i]) : ' ';
        // The closing brackets matter because an operator may follow its operand without a blank:
        // in "(Sample)Tj" the bracket ends the string, and Tj is left as a word of its own.
        if (c == ' ' || c == '\n' || c == '\r' || c == ']' || c == ')' || c == '>') {
            if (word == "Tj" || word == "TJ") ++count;
            word.clear();
        } else {
            word += c;
        }
    }
    return count;
}

TEST_F(PdfOutputTest, ThumbnailsLeaveSmallTextsOut) {
    GraphicRecord* g = Page(1);
    // Three texts that differ in size and position only, so each should need the same number of
    // text operators.
    for (float size : {10.0f, 11.0f, 12.0f}) {
        Pen.textSize = size;
        Pen.font = 21;
        TextItemHead head{kKindText, 0, {50, 50 + 3 * size, 200, size}, 0, 6};
        ObjNewText(g, head, "Sample", FourCC("text"), 0);
    }
    // The same record is written twice, with the hiding mode as the only difference.
    DocPtr preview = Open(BytesOf(GraphicPageToPDFData(g, 0)));
    DocPtr thumbnail = Open(BytesOf(GraphicPageToPDFData(g, kModeHideSmallText)));
    ASSERT_TRUE(preview);
    ASSERT_TRUE(thumbnail);
    int all = CountTextShows(preview.get()), kept = CountTextShows(thumbnail.get());
    EXPECT_GE(all, 3);
    EXPECT_GE(kept, 1);
    EXPECT_LT(kept, all);
    // One text may take more than one operator, so the counts are compared as shares: with 2
    // operators each, the preview has 6 and the thumbnail must have 2.
    EXPECT_EQ(all % 3, 0);
    EXPECT_EQ(kept, all / 3); // only the 12-point text
}

} // namespace
