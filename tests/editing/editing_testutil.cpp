// A page drawing record for the editing tests.
#include "editing_testutil.h"

#include <algorithm>
#include <cstring>

#include "core/data_buffer.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/record_array.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/selection.h"

// Gives the editing tests one page record with known pen, matrix and view, plus builders and
// readers that address objects by entry number, counted from 1. A builder appends through the
// object constructors, which read the global Pen, then Finish measures the newest entry and
// returns its number. Set-up and tear-down both reset the pen, so a test may change it freely
// without affecting the next one. Image flattens the object index and stream into bytes that can
// be compared before and after an undo.
void EditFixture::SetUp() {
    PenReset();
    PenSetMode(0);
    WinScriptModifiers(0);
    g = GraphicCreatePage(1, 0);
    ASSERT_NE(g, nullptr);
    g->matrix = AffineMatrix{1, 0, 0, 1, 0, 0};
    g->page = {0, 0, 2000, 1400};
    g->view = g->page; // a view pixel is a document unit: the hit tolerance is 4 units
    g->flags = 0xFFFF;
    // Must follow PenReset, which would otherwise decide the width; tests rely on new objects
    // being 1 wide.
    Pen.lineWidth = 1;
}

void EditFixture::TearDown() {
    GraphicDispose(g);
    WinScriptModifiers(-1);
    PenReset();
    PenSetMode(0);
}

int32_t EditFixture::Count() {
    return ObjIndexCount(g);
}

ObjectEntry* EditFixture::Entry(int32_t i) {
    return ObjIndexEntry(g, i);
}

uint8_t* EditFixture::Main(int32_t i) {
    // The entry is not checked, so i must lie between 1 and Count().
    return ObjFindMainItem(g, Entry(i)->offset);
}

uint8_t* EditFixture::ItemOf(int32_t i, uint16_t code) {
    // Walks the block's items in stored order, so with two items of one code the earlier one is
    // returned.
    for (uint8_t* item = ObjItemFirst(g, Entry(i)->offset); item; item = ObjItemNext(g, Entry(i)->offset, item))
        if (ItemCode(item) == code) return item;
    return nullptr;
}

FloatRect EditFixture::Frame(int32_t i) {
    return ItemRect(Main(i));
}

FloatPoint EditFixture::Point(int32_t i, int32_t k) {
    return ItemPointAt(Main(i), k);
}

float EditFixture::Rotation(int32_t i) {
    uint8_t* item = ItemOf(i, kItemRotate);
    // An object without a rotation item reads as 0, the same as one that stores a rotation of 0.
    return item ? ItemF32(item, 4) : 0;
}

// Bounds of the object made last; measuring loads the pen's rotation, which the next object must not inherit.
static int32_t Finish(GraphicRecord* g) {
    int32_t n = ObjIndexCount(g);
    ObjUpdateBounds(g, ObjIndexEntry(g, n));
    Pen.rotation = 0;
    return n;
}

int32_t EditFixture::Rect(float x, float y, float w, float h, float rotation) {
    // Set only for this object: the constructor picks it up from the pen and Finish puts it back
    // to 0.
    Pen.rotation = rotation;
    ObjNewRect(g, x, y, w, h, 0);
    return Finish(g);
}

int32_t EditFixture::RRect(float x, float y, float w, float h, float radius) {
    ObjNewRRect(g, {x, y, w, h}, radius, 0);
    return Finish(g);
}

int32_t EditFixture::Oval(float x, float y, float w, float h) {
    ObjNewOval(g, {x, y, w, h}, 0);
    return Finish(g);
}

int32_t EditFixture::Arc(float x, float y, float w, float h, float start, float sweep) {
    ObjNewArc(g, {x, y, w, h}, start, sweep, 0);
    return Finish(g);
}

int32_t EditFixture::Line(float x1, float y1, float x2, float y2) {
    ObjNewLine(g, x1, y1, x2, y2, 0);
    return Finish(g);
}

int32_t EditFixture::Curve(FloatPoint a, FloatPoint c, FloatPoint b) {
    const float points[6] = {a.x, a.y, c.x, c.y, b.x, b.y};
    ObjNewCurve(g, points, 0);
    return Finish(g);
}

int32_t EditFixture::Poly(std::vector<FloatPoint> points, uint16_t kind) {
    ObjNewPoly(g, points.data(), int32_t(points.size()), kind, 0);
    return Finish(g);
}

int32_t EditFixture::Path(std::vector<FloatPoint> points, uint16_t flags) {
    ObjNewPath(g, points.data(), int32_t(points.size()), uint16_t(kKindPath | flags), 0);
    return Finish(g);
}

int32_t EditFixture::Form(float x, float y, float w, float h, uint16_t corners, uint16_t depth) {
    ObjNewForm(g, {x, y, w, h}, corners, depth, 0);
    return Finish(g);
}

int32_t EditFixture::Text(float x, float y, float w, const char* text) {
    // The length is stored in 16 bits and counts bytes, not characters, so test texts must stay
    // under 32768 bytes.
    TextItemHead head{kKindText, 0, {x, y, w, 12}, 0, int16_t(std::strlen(text))};
    ObjNewText(g, head, text, FourCC("text"), 0);
    return Finish(g);
}

int32_t EditFixture::Memo(float x, float y, float w, const char* text) {
    TextItemHead head{kKindMemo, 0, {x, y, w, 12}, 0, int16_t(std::strlen(text))};
    ObjNewMemo(g, head, text, 0);
    return Finish(g);
}

int32_t EditFixture::PointObject(float x, float y) {
    ObjNewPoint(g, {x, y}, 0);
    return Finish(g);
}

int32_t EditFixture::Symbol(float x, float y, float w, float h, uint32_t symKind, std::vector<FloatPoint> pins) {
    ObjNewSymbolBegin(g, {x, y, w, h}, 0, 0);
    // The number is taken while the head is still the last entry; the body, labels and end that
    // follow get higher numbers.
    int32_t head = Count();
    SymbItem symb{};
    symb.head = {kKindSymb, sizeof(SymbItem)};
    symb.frame = {x, y, w, h};
    symb.kind = symKind;
    symb.symbol = 7;
    ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symb), {x, y});
    Finish(g);
    FieldItemHead field{0xCD, 0, {x, y + h + 5, 30, 10}, 0, 0};
    ObjNewField(g, field, ShortStringFrom("note"), FourCC("sBem"), 0);
    Finish(g);
    for (FloatPoint p : pins) {
        FieldItemHead ans{kKindAns, 0, {p.x + 2, p.y - 10, 10, 8}, 0, 0};
        ObjNewAns(g, ans, p, ShortStringFrom("1"), 0);
        Finish(g);
    }
    ObjNewSymbolEnd(g);
    Finish(g);
    // The head is brought up to date only now, when the body, field, pins and end exist, and its
    // frame before its bounds.
    SymbolUpdateFrame(g, Entry(head));
    ObjUpdateBounds(g, Entry(head));
    return head;
}

int32_t EditFixture::Group(int n, float x, float y) {
    ObjNewSymbolBegin(g, {x, y, 100, 100}, 0, 0);
    int32_t head = Count();
    // A group is built as a symbol whose head and end entries get another kind. Only the low byte
    // of the status is cleared, so the flags above it survive.
    Entry(head)->status = (Entry(head)->status & ~0xFFu) | kKindBegGroup;
    // Members are 5 by 5 and stand 10 apart: Group(2, 300, 300) puts them at x 300 and 310.
    for (int i = 0; i < n; ++i)
        Rect(x + float(10 * i), y, 5, 5);
    ObjNewSymbolEnd(g);
    Entry(Count())->status = (Entry(Count())->status & ~0xFFu) | kKindGroupEnd;
    Finish(g);
    ObjUpdateBounds(g, Entry(head));
    return head;
}

void EditFixture::Select(std::initializer_list<int32_t> entries) {
    for (int32_t i : entries)
        Entry(i)->status |= kStatusSelected;
    // The count is set, not added to, and a number given twice counts twice. Pass distinct
    // entries, and use SelectOnly when others may still be selected.
    g->selCount = int32_t(entries.size());
    GraphicUpdateSelection(g);
}

void EditFixture::SelectOnly(std::initializer_list<int32_t> entries) {
    GraphicDeselectAll(g);
    Select(entries);
}

std::vector<uint8_t> EditFixture::Image() {
    // A copy, so masking the status words below leaves the page's own index untouched.
    std::vector<uint8_t> out(g->objects->bytes);
    // The selection is the view's state, not the drawing's: undo selects what it restored.
    for (size_t at = kRecordArrayHeaderSize; at + sizeof(ObjectEntry) <= out.size(); at += sizeof(ObjectEntry)) {
        uint32_t status = LoadU32(out.data() + at) & ~kStatusSelected;
        StoreU32(out.data() + at, status);
    }
    out.insert(out.end(), g->stream->bytes.begin(), g->stream->bytes.end());
    return out;
}

std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return "first difference at byte " + std::to_string(i);
    // Reached only when the common part matches, so a pure difference in length is reported as the
    // two sizes.
    return a.size() == b.size() ? "equal" : "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}
