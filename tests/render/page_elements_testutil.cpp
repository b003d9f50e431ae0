// A page drawing record for tests of bounds, selection, fields and stream conversion.
#include "page_elements_testutil.h"

#include <cstring>

#include "core/data_buffer.h"
#include "core/object_constructors.h"
#include "core/pen_state.h"
#include "core/status.h"

// The pen is global state, so it is reset before the page is made; otherwise one test's line width
// or mode would reach the next. The identity matrix leaves coordinates unscaled and unshifted.
void PageFixture::SetUp() {
    PenReset();
    PenSetMode(0);
    g = GraphicCreatePage(1, 0);
    ASSERT_NE(g, nullptr);
    g->matrix = AffineMatrix{1, 0, 0, 1, 0, 0};
    g->flags = 0xFFFF;
}

void PageFixture::TearDown() {
    GraphicDispose(g);
    PenReset();
    PenSetMode(0);
}

int32_t PageFixture::LastIndex() {
    // Entries count from 1, so the count is also the number of the last entry.
    return ObjIndexCount(g);
}

ObjectEntry* PageFixture::Last() {
    return ObjIndexEntry(g, LastIndex());
}

ObjectEntry* PageFixture::Entry(int32_t i) {
    return ObjIndexEntry(g, i);
}

uint8_t* PageFixture::Main(ObjectEntry* e) {
    return ObjFindMainItem(g, e->offset);
}

void PageFixture::Line(float width, uint16_t fore, uint16_t back, uint32_t color) {
    Pen.lineWidth = width;
    Pen.beginArrow = fore;
    Pen.endArrow = back;
    Pen.lineColor = color;
}

int32_t PageFixture::AddField(uint16_t code, const char* text, float x, float y, float w) {
    TextItemHead head{kKindFeld, 0, {x, y, w, 12}, code, int16_t(std::strlen(text))};
    ObjNewText(g, head, text, FourCC("feld"), 0);
    return LastIndex();
}

int32_t PageFixture::AddSymbol(float x, float y) {
    ObjNewSymbolBegin(g, {x, y, 40, 40}, 0, 0);
    // Read straight after the begin call: each object added later moves LastIndex on, and the
    // head's number would be lost.
    int32_t head = LastIndex();
    // Two 16-bit words, the second being the array's size of 36, then the frame in bytes 4 to 19;
    // the rest stays zero.
    uint8_t symb[36] = {};
    StoreU16(symb, 0xB1);
    StoreU16(symb + 2, 36);
    FloatRect frame{x, y, 40, 40};
    std::memcpy(symb + 4, &frame, 16);
    ObjNewSymb(g, symb, {x, y});
    FieldItemHead field{0xCD, 0, {x, y + 45, 30, 10}, 0, 0};
    ObjNewField(g, field, ShortStringFrom("note"), FourCC("sBem"), 0);
    ObjNewSymbolEnd(g);
    return head;
}

int32_t PageFixture::AddGroup(int n) {
    ObjNewSymbolBegin(g, {0, 0, 100, 100}, 0, 0);
    int32_t first = LastIndex();
    // Rects are 5 wide at steps of 10, so n = 3 puts them at x = 0, 10 and 20.
    for (int i = 0; i < n; ++i)
        ObjNewRect(g, float(10 * i), 0, 5, 5, 0);
    ObjNewSymbolEnd(g);
    return first;
}
