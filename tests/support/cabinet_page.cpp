/*
 * Prepares a project with one cabinet list and then builds a cabinet object in a graphic. SetUp
 * has to run first, because Device hangs its tags on `ort` and BuildCabinet appends its devices to
 * the list at `listOffset`. BuildCabinet records the enclosure as a stream, links that stream and
 * the cabinet's symbol into one work object, and adds the rails, ducts and conductor bar to it as
 * items.
 */
#include "support/cabinet_page.h"

#include <string>

#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"

void CabinetPageTest::SetUp() {
    ProjectTest::SetUp();
    PenReset();
    ort = AddOrt("S1");
    BoxDispose();
    BoxReset();
    CabAddList();
    listOffset = CabGetListOffset(1);
}

uint32_t CabinetPageTest::Device(const char* width, const char* height) {
    uint32_t t = AddType(std::string("T") + width + "x" + height, {{16, width}, {17, height}});
    // The counter gives each device its own tag, K1, K2, K3 and so on, even when two share a type
    // name such as T45x30.
    uint32_t r = AddTaggedRef(kSymDevice | kSymMain, AddTag("K" + std::to_string(++devices), ort), 10);
    SymRefSetTyp(r, t);
    return r;
}

FloatRect CabinetPageTest::BuildCabinet(GraphicRecord* g, FloatPoint at) {
    const FloatRect frame{at.x, at.y, 500, 300};
    // The enclosure: its outline, a door hinge line and a mounting plate, in a drawing of the frame's size.
    PenState style = Pen;
    // The pen is copied before the stream is recorded and put back after it, so pen changes made
    // while recording do not reach the objects built next.
    DataBuffer* s = StreamCreate(0, 0, frame.w, frame.h, 0, 0, 0);
    StreamSetLineSize(s, 2);
    StreamAddRect(s, 0, 0, frame.w, frame.h);
    StreamSetLineSize(s, 1);
    // With the 500 x 300 frame this is a 480 x 280 rectangle, and the line after it stands at x
    // 470 from y 10 to 290.
    StreamAddRect(s, 10, 10, frame.w - 20, frame.h - 20);
    StreamAddLine(s, {frame.w - 30, 10}, {frame.w - 30, frame.h - 10});
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    int32_t ext = GraphicExtAddStream(g, s);
    ReleaseRef(s);
    Pen = style;

    for (const char* size : {"45", "45", "20"})
        CabAppendEntry(listOffset, Device(size, "30"));
    uint32_t cabinet = AddTaggedRef(kSymDevice | kSymMain, AddTag("S1", ort), 1);
    SymRefSetLink(cabinet, 1);
    WorkItem w{};
    w.code = uint16_t(0x800 | kKindWork);
    w.size = sizeof w;
    w.frame = frame;
    w.sym = cabinet;
    w.ext = uint32_t(ext);
    w.ort = 1;
    w.label = 0;
    w.scale = 1;
    ObjNewWork(g, reinterpret_cast<uint8_t*>(&w), {frame.x, frame.y});
    struct Bar {
        uint16_t code;
        FloatRect rect;
        uint32_t type, color;
    };
    const Bar bars[] = {
        {kKindRail, {30, 40, 400, 35}, '#', 0xC0C0C0},          // a top-hat rail
        {kKindRail, {30, 140, 400, 35}, ' ' | 0x200, 0xC0C0C0}, // a mirrored profile
        {kKindRail, {30, 220, 400, 50}, 'Z', 0xE8E8E8},         // a wire duct
        {kKindRail, {450, 40, 30, 230}, 'Z', 0xE8E8E8},         // an upright duct
        {kKindCond, {30, 90, 400, 12}, 0, 0xFFD080},            // a conductor bar
    };
    for (const Bar& b : bars) {
        RailItem r{};
        r.code = b.code;
        r.size = sizeof r;
        r.rect = b.rect;
        r.color = b.color;
        r.ort = 1;
        r.type = b.type;
        r.module = 18;
        r.height = 35;
        ObjAddItem(g, reinterpret_cast<uint8_t*>(&r));
    }
    // The entry count serves as the index of the newest object, so no other object may be added
    // before this line. The update comes last so that it sees the items too.
    ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
    return frame;
}
