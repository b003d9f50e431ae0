// Wire tracing over the lines (0xA2) and junction points (0xA1) of a drawing record.
#include "core/wire_trace.h"

#include <cmath>
#include <vector>

#include "core/data_buffer.h"
#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"

namespace {

// A junction point has both ends equal, so OnSegment treats it as a zero-length segment.
struct Wire {
    int32_t index; // entry number
    bool line;     // a line, else a junction point
    float x1, y1, x2, y2;
};

bool Same(float ax, float ay, float bx, float by) {
    return std::fabs(ax - bx) < 0.01f && std::fabs(ay - by) < 0.01f;
}

// The point lies on the segment (T-junction), ends included.
bool OnSegment(float px, float py, const Wire& w) {
    float dx = w.x2 - w.x1, dy = w.y2 - w.y1;
    float length2 = dx * dx + dy * dy;
    // Handled apart because the division by length2 below needs a non-zero length.
    if (length2 == 0) return Same(px, py, w.x1, w.y1);
    // The cross product is the distance from the line times its length, hence the scaled limit.
    // For (0,0)-(10,0) and the point (5,0.005) it is -0.05 against a limit of 0.1, so the point
    // counts as on the line.
    float cross = (px - w.x1) * dy - (py - w.y1) * dx;
    if (std::fabs(cross) > 0.01f * std::sqrt(length2)) return false;
    float t = ((px - w.x1) * dx + (py - w.y1) * dy) / length2;
    return t >= -0.0001f && t <= 1.0001f;
}

// Two lines that merely cross, with no end of either on the other, stay unconnected.
bool Connected(const Wire& a, const Wire& b) {
    // An end of either lies on the other (shared ends, T-junctions, junction points on a wire).
    if (OnSegment(b.x1, b.y1, a) || OnSegment(a.x1, a.y1, b)) return true;
    if (b.line && OnSegment(b.x2, b.y2, a)) return true;
    if (a.line && OnSegment(a.x2, a.y2, b)) return true;
    return false;
}

} // namespace

int32_t WireTraceFrom(GraphicRecord* g, const uint8_t* lineItem) {
    if (!g || !lineItem) return 0;
    uint32_t at = ObjOffsetOfPointer(g, lineItem);
    std::vector<Wire> wires;
    int32_t start = -1;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t kind = e ? ObjStatusKind(e->status) : 0;
        if (!e || (kind != kKindLine && kind != kKindPnt)) continue;
        // Marks left by an earlier trace also stop this one: a start line already marked leaves
        // start at -1 and the result 0.
        if (e->status & (kStatusLocked | kStatusDeleted | TraceMark)) continue;
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (!item) continue;
        Wire w{i, kind == kKindLine, 0, 0, 0, 0};
        if (ItemPointCount(item) < (w.line ? 2 : 1)) continue;
        FloatPoint p1 = ItemPointAt(item, 0), p2 = w.line ? ItemPointAt(item, 1) : p1;
        w.x1 = p1.x;
        w.y1 = p1.y;
        w.x2 = p2.x;
        w.y2 = p2.y;
        uint32_t itemAt = ObjOffsetOfPointer(g, item);
        if (itemAt == at && w.line) start = int32_t(wires.size());
        wires.push_back(w);
    }
    if (start < 0) return 0;
    std::vector<bool> marked(wires.size(), false);
    std::vector<size_t> frontier{size_t(start)};
    // Wires are marked when queued, not when taken out, so each enters the frontier at most once
    // and closed loops end.
    marked[size_t(start)] = true;
    while (!frontier.empty()) {
        size_t k = frontier.back();
        frontier.pop_back();
        for (size_t j = 0; j < wires.size(); ++j) {
            if (marked[j] || !Connected(wires[k], wires[j])) continue;
            marked[j] = true;
            frontier.push_back(j);
        }
    }
    int32_t count = 0;
    for (size_t j = 0; j < wires.size(); ++j) {
        if (!marked[j]) continue;
        // The index is changed only here, after the search; the entry number is needed because
        // skipped entries make positions in wires differ from it.
        ObjIndexEntry(g, wires[j].index)->status |= TraceMark;
        ++count;
    }
    return count;
}
