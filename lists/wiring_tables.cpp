// Terminal plan and connection table from the drawn wiring.
#include "lists/wiring_tables.h"

#include <cmath>
#include <vector>

#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/point_buffer.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "fileformats/page_loading.h"
#include "fileformats/page_read_ahead.h"
#include "lists/label_refresh.h"
#include "lists/list_window_refresh.h"
#include "platform/win.h"
#include "ui/progress_window.h"

namespace {

// A page loaded only for the walk is let go again unless the page keeps it.
constexpr auto& PgeDisposeViewIfUnused = PgeDisposeViewIfIdle;
// Set on each line or path a trace has followed. Takes refuses marked entries, which is what ends
// the recursion on wiring that runs in a ring. Whoever starts a trace clears the mark afterwards.
constexpr uint32_t kVisited = 0x1000;
// Set on wire fields whose turn has come while a page is worked through. It lies among the marks
// Takes refuses, so later traces on the page pass over these fields.
constexpr uint32_t kWireField = 0x2000;
// Has to stay the same bit as kKleLocked in lists/terminal_plan.h: the lock set in the window is
// what keeps a record from being traced over.
constexpr uint16_t kKleLocked = 0x4000;
// The mask drops the bits that may accompany a wire number: kind 0x28C masked with 0x71F gives
// 0x20C and counts as one.
constexpr uint32_t kAliasWireMask = 0x71F, kAliasWireNumber = 0x20C;

// Entries that take part: none of the marks 0x1000 to 0x8000, not locked, not deleted.
bool Takes(const ObjectEntry* e, uint8_t kind) {
    return e && (e->status & 0xC0F0FF) == kind;
}

FloatPoint Point(const uint8_t* item, size_t at) {
    return {ItemF32(item, at), ItemF32(item, at + 4)};
}

// True only if both coordinates differ, so level and upright lines and single points are not
// slanted.
bool Slanted(FloatPoint s, FloatPoint e) {
    return s.x != e.x && s.y != e.y;
}

// Packs a field into a connection word: the symbol reference above, the pin in the low byte.
// Reference 5 with pin 3 gives 0x503, and a shift right by 8 gives the reference back.
uint32_t Word(const uint8_t* field) {
    return ItemU32(field, 24) << 8 | (ItemU32(field, 20) & 0xFF);
}

// Visits the main item of each connection field with the reference point that precedes it in the
// object, or 0, 0 if there was none. Marked entries are visited too, so a visitor that must not
// see them asks Takes itself. A visitor returning false ends the whole walk, not just the current
// object.
template <class Visit> void ForEachField(GraphicRecord* g, Visit visit) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || ObjStatusKind(e->status) != kKindAns || (e->status & (kStatusLocked | kStatusDeleted))) continue;
        FloatPoint at{0, 0};
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code == kItemAnsRefPt)
                at = Point(item, 4);
            else if (code == (kMainItemBit | kKindAns) && !visit(i, e, item, at))
                return;
        }
    }
}

// ---- Terminal trace ----

struct TerminalTrace {
    GraphicRecord* g;
    uint32_t terminal; // symData index of T
    uint32_t record;   // kleData index
};

// Sorts a find into the record. A cable alone fills an empty cable cell. A connection without a
// cable goes to the internal side if the record already has a cable, otherwise to the external
// side; one found together with a cable goes to the external side. The former occupant moves
// across if the other side is free: without a cable, finding A and then B leaves B external and A
// internal.
void RecordTerminal(uint32_t k, uint32_t w, uint32_t cable) {
    KleRecord r;
    if (!KleGetRecord(k, r)) return;
    if (w == 0) {
        if (r.kabAns == 0) r.kabAns = cable;
    } else if (cable == 0) {
        if (r.kabAns != 0) {
            // The test against w keeps one connection, reached by two ways, from filling both
            // sides.
            if (r.extAns == 0 && r.intAns != 0 && r.intAns != w) r.extAns = r.intAns;
            r.intAns = w;
        } else {
            if (r.intAns == 0 && r.extAns != 0 && r.extAns != w) r.intAns = r.extAns;
            r.extAns = w;
        }
    } else {
        if (r.intAns == 0 && r.extAns != 0 && r.extAns != w) r.intAns = r.extAns;
        r.extAns = w;
        r.kabAns = cable;
    }
    KlePut(k, r);
}

// Follows the wiring from the segment a to b. Fields touching the segment are read first; if they
// name a connection, this branch ends. Otherwise each unvisited line that meets the segment is
// followed, so several branches can write to the same record. d is 15 when a junction may be left
// both ways; after a slanted line it holds the side code that picks one way.
void TerminalStep(TerminalTrace& t, FloatPoint a, FloatPoint b, int32_t d) {
    FloatBounds box;
    SegmentHitRect(box, a, b);
    uint32_t terminal = 0, cable = 0, second = 0, device = 0;
    ForEachField(t.g, [&](int32_t, ObjectEntry* e, uint8_t* field, FloatPoint at) {
        if (!Takes(e, kKindAns) || !BoundsContainsPoint(box, at)) return true;
        uint32_t owner = ItemU32(field, 24);
        // The trace starts on the terminal's own field, which would otherwise be found as its own
        // connection.
        if (owner == t.terminal) return true;
        switch (ItemU32(field, 20) & 0x700) {
        case 0x300:
            terminal = Word(field);
            break;
        case 0x200:
            // A wire number shares the 0x200 group with cables but names no cable.
            if ((SymRefGetKind(owner) & kAliasWireMask) != kAliasWireNumber) cable = Word(field);
            break;
        case 0x100:
            second = Word(field);
            break;
        default:
            device = Word(field);
            break;
        }
        return true;
    });
    // If several kinds touch the segment, a device goes before a 0x100 field and that before
    // another terminal.
    uint32_t found = device ? device : second ? second : terminal;
    // Called even without a connection, because a cable passed on the way has to be kept before
    // the trace goes on.
    RecordTerminal(t.record, found, cable);
    if (found) return;
    int32_t n = ObjIndexCount(t.g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(t.g, i);
        if (!Takes(e, kKindLine)) continue;
        uint32_t block = e->offset;
        for (uint8_t* item = ObjItemFirst(t.g, block); item; item = ObjItemNext(t.g, block, item)) {
            if (ItemCode(item) != (kMainItemBit | kKindLine) || !ItemHas(item, 4, 16)) continue;
            FloatPoint s = Point(item, 4), en = Point(item, 12);
            // A line that starts on the segment is followed to its other end; the next branch does
            // the same for one that ends there.
            if (BoundsContainsPoint(box, s)) {
                ObjIndexEntry(t.g, i)->status |= kVisited;
                if (Slanted(s, en)) {
                    d = SegmentSideCode(a, b, item);
                    // A slanted line is continued from its far end as a single point, as the box
                    // around a slanted segment would also cover what lies beside it. A side code
                    // of 0 means the line is not followed.
                    if (d != 0) TerminalStep(t, en, en, d);
                } else {
                    TerminalStep(t, s, en, 15);
                }
            } else if (BoundsContainsPoint(box, en)) {
                ObjIndexEntry(t.g, i)->status |= kVisited;
                if (Slanted(s, en)) {
                    d = SegmentSideCode(b, a, item);
                    if (d != 0) TerminalStep(t, s, s, d);
                } else {
                    TerminalStep(t, en, s, 15);
                }
            } else if (LineCrossesRect(box, s.x, s.y, en.x, en.y)) {
                ObjIndexEntry(t.g, i)->status |= kVisited;
                if (d == 15) {
                    TerminalStep(t, b, s, 15);
                    TerminalStep(t, b, en, 15);
                } else if (d & 3) {
                    // Picks the end by coordinates, so the direction in which the line was drawn
                    // does not matter when it is level or upright: here the smaller x or the
                    // larger y wins, in the d & 12 case the larger x or the smaller y. A level
                    // line from 0 to 10 is thus followed to 0 here and to 10 there.
                    TerminalStep(t, b, (s.y <= en.y && en.x <= s.x) ? en : s, 15);
                } else if (d & 12) {
                    TerminalStep(t, b, (en.y <= s.y && s.x <= en.x) ? en : s, 15);
                }
            }
            e = ObjIndexEntry(t.g, i);
        }
    }
}

// ---- Connection trace ----

struct WireTrace {
    GraphicRecord* g;
    uint32_t fst = 0, sec = 0;
};

// Whether the point lies within 3 units of the path as drawn: its curves flattened into the point buffer.
bool NearPath(const std::vector<FloatPoint>& pts, uint16_t code, FloatPoint p) {
    // Overwrites the shared point buffer, so the result has to be read before anything else fills
    // it.
    PolyBufSetPath(pts.data(), int32_t(pts.size()), code & kPathCubic);
    return PolyBufHitPoint(gPointBuffer.points, gPointBuffer.count, p.x, p.y, 3);
}

// Looks for the ends of a wire and returns whether one was found. Unlike TerminalStep it goes
// along lines first, then along paths, and looks for a field only if neither led to an end. After
// the first object that leads to an end the level is finished; an object that leads nowhere stays
// marked and the next one is tried.
bool WireStep(WireTrace& t, FloatPoint a, FloatPoint b, int32_t d) {
    FloatBounds box;
    SegmentHitRect(box, a, b);
    int32_t n = ObjIndexCount(t.g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(t.g, i);
        if (!Takes(e, kKindLine)) continue;
        uint32_t block = e->offset;
        for (uint8_t* item = ObjItemFirst(t.g, block); item; item = ObjItemNext(t.g, block, item)) {
            if (ItemCode(item) != (kMainItemBit | kKindLine) || !ItemHas(item, 4, 16)) continue;
            FloatPoint s = Point(item, 4), en = Point(item, 12);
            bool found = false;
            if (BoundsContainsPoint(box, s)) {
                ObjIndexEntry(t.g, i)->status |= kVisited;
                if (Slanted(s, en)) {
                    d = SegmentSideCode(a, b, item);
                    found = d != 0 && WireStep(t, en, en, d);
                } else {
                    found = WireStep(t, s, en, 15);
                }
            } else if (BoundsContainsPoint(box, en)) {
                ObjIndexEntry(t.g, i)->status |= kVisited;
                if (Slanted(s, en)) {
                    d = SegmentSideCode(b, a, item);
                    found = d != 0 && WireStep(t, s, s, d);
                } else {
                    found = WireStep(t, en, s, 15);
                }
            } else {
                // A junction counts only at the traced segment's end.
                FloatBounds end;
                SegmentHitRect(end, b, b);
                if (LineCrossesRect(end, s.x, s.y, en.x, en.y)) {
                    // The smaller box stays in force for the rest of this level, including the
                    // search for paths and for the field.
                    box = end;
                    ObjIndexEntry(t.g, i)->status |= kVisited;
                    if (d == 15) {
                        // Both ways from the junction; the level ends after this object when either found an end.
                        bool one = WireStep(t, b, s, 15);
                        bool other = WireStep(t, b, en, 15);
                        found = one || other;
                    } else if (d & 3) {
                        found = WireStep(t, b, (s.y <= en.y && en.x <= s.x) ? en : s, 15);
                    } else if (d & 12) {
                        found = WireStep(t, b, (en.y <= s.y && s.x <= en.x) ? en : s, 15);
                    }
                }
            }
            if (found) return true;
            e = ObjIndexEntry(t.g, i);
        }
    }
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(t.g, i);
        if (!Takes(e, kKindPath)) continue;
        QDRect q{e->top, e->left, e->bottom, e->right};
        // The entry's bounds are a cheap first test before the points are read.
        if (!BoundsOverlapShortRect(box, q)) continue;
        uint8_t* item = ObjFindMainItem(t.g, e->offset);
        if (!item) continue;
        std::vector<FloatPoint> pts;
        // The points follow one another in steps of 8 bytes from offset 4; the item's size ends
        // the loop.
        for (size_t at = 4; ItemHas(item, at, 8); at += 8)
            pts.push_back(Point(item, at));
        if (pts.size() < 2) continue;
        FloatPoint first = pts.front(), last = pts.back();
        bool found = false;
        // A path touched at one end is continued from its other end as a single point, whatever
        // its curve does between.
        if (BoundsContainsPoint(box, first)) {
            e->status |= kVisited;
            found = WireStep(t, last, last, 15);
        } else if (BoundsContainsPoint(box, last)) {
            e->status |= kVisited;
            found = WireStep(t, first, first, 15);
        } else if (a.x == b.x && a.y == b.y && NearPath(pts, ItemCode(item), a)) {
            e->status |= kVisited;
            // Both ways from a point on the path, as from a junction on a line.
            bool one = WireStep(t, first, first, 15);
            bool other = WireStep(t, last, last, 15);
            found = one || other;
        }
        if (found) return true;
    }
    bool found = false;
    int32_t at = 0;
    uint32_t word = 0;
    ForEachField(t.g, [&](int32_t i, ObjectEntry* e, uint8_t* field, FloatPoint p) {
        if (at != 0 && i != at) return false; // the first field object with a pin decides
        if (!Takes(e, kKindAns) || !BoundsContainsPoint(box, p) || (ItemU32(field, 20) & 0x700) < 0x300) return true;
        at = i;
        word = Word(field);
        return true;
    });
    if (at != 0) {
        // The first end found goes to fst and a later one to sec, across all levels, since they
        // share the trace record.
        if (t.fst == 0)
            t.fst = word;
        else
            t.sec = word;
        found = true;
    }
    return found;
}

// The kleData record of the terminal reference (its "kle" link), when it exists and is not locked.
uint32_t UnlockedRecordOf(uint32_t terminal) {
    uint32_t k = SymRefGetLink(terminal);
    return k >= 1 && k <= KleCount() && !(KleGetFlags(k) & kKleLocked) ? k : 0;
}

// Empties the three connections of the records that are not locked; nothing else in a record is
// touched.
void ClearConnections() {
    for (uint32_t k = 1; k <= KleCount(); ++k) {
        KleRecord r;
        if (!KleGetRecord(k, r) || (r.state & kKleLocked)) continue;
        r.kabAns = r.extAns = r.intAns = 0;
        KlePut(k, r);
    }
}

constexpr int32_t kProgressTerminalPlan = 14;

// The list windows of that kind take the new table; every schematic window redraws the page's list tables of the
// table kind.
void RefreshTables(uint32_t listKind, uint32_t tableKind) {
    for (Win* w : WinList()) {
        uint32_t kind = GetWindowKind(w);
        if (kind == kWindowSchematic) WindowRefreshListTables(w, tableKind);
        if (kind == listKind) {
            // The connection list is built anew with another number of records and needs a full
            // refresh, while the terminal plan keeps its records and is only redrawn.
            if (kind == kWindowConnectionList)
                ConRefreshWindow(w);
            else
                ListWindowRedrawTable(w);
        }
    }
}

// The location of the device behind a connection word, or 0 if the reference has no tag.
uint32_t OrtOfWord(uint32_t word) {
    uint32_t tag = SymRefGetKen(word >> 8);
    return tag ? KenGetOrt(tag) : 0;
}

} // namespace

// The record is emptied first, because RecordTerminal decides by what it already holds; leftovers
// of an earlier trace would be moved to the other side. A locked record stays untouched. The marks
// are cleared at the end so that the next terminal can use the same lines.
void KleTraceTerminal(GraphicRecord* g, uint32_t terminal, FloatPoint p) {
    uint32_t k = UnlockedRecordOf(terminal);
    if (!g || k == 0) return;
    KleRecord r;
    KleGetRecord(k, r);
    r.kabAns = r.extAns = r.intAns = 0;
    KlePut(k, r);
    TerminalTrace t{g, terminal, k};
    TerminalStep(t, p, p, 15);
    GraphicClearMarks(g, kVisited);
}

bool ConTraceWire(GraphicRecord* g, uint32_t wire, FloatPoint p, uint32_t& fst, uint32_t& sec) {
    (void)wire;
    WireTrace t{g};
    bool found = g && WireStep(t, p, p, 15);
    GraphicClearMarks(g, kVisited);
    // Both results are written even if nothing was found, so the caller's old values do not
    // survive.
    fst = t.fst;
    sec = t.sec;
    return found;
}

// Works in two passes: the pages are traced one after the other, then the sides of the finished
// records are put right by location. Without records it returns a message number and changes
// nothing.
int32_t KleCreatePlanFromWiring(bool clearOnly) {
    if (KleCount() == 0) return kMessageNoTerminal;
    if (clearOnly) {
        ClearConnections();
        RefreshTables(kWindowTerminalPlan, 0x600);
        return 0;
    }
    int32_t lastStatus = 0;
    ProgressOpen(int(PgeCount()), kProgressTerminalPlan);
    std::vector<uint32_t> used;
    for (uint32_t page = 1; page <= PgeCount(); ++page)
        if (PgeGetFlags(page) & kPageUsed) used.push_back(page);
    PageReadAhead ahead(used);
    for (uint32_t page = 1; page <= PgeCount(); ++page) {
        if (page > 1) ProgressIncrement();
        if (!(PgeGetFlags(page) & kPageUsed)) continue;
        int32_t status = DocLoadPage(page);
        lastStatus = status;
        GraphicRecord* g = status == 0 ? PgeGetView(page) : nullptr;
        if (!g) continue;
        // Terminals and their points are gathered before any is traced, so no trace runs inside
        // this walk of the fields.
        std::vector<std::pair<uint32_t, FloatPoint>> terminals;
        ForEachField(g, [&](int32_t, ObjectEntry*, uint8_t* field, FloatPoint at) {
            if ((ItemU32(field, 20) & 0x700) == 0x300) terminals.push_back({ItemU32(field, 24), at});
            return true;
        });
        for (auto& [terminal, at] : terminals)
            KleTraceTerminal(g, terminal, at);
        PgeDisposeViewIfUnused(page);
    }
    ProgressClose();
    // The internal side is the one in the terminal's own location.
    for (uint32_t k = 1; k <= KleCount(); ++k) {
        KleRecord r;
        // Locked records are not swapped either, and a record without an internal connection stays
        // as it is.
        if (!KleGetRecord(k, r) || (r.state & kKleLocked) || r.symRef == 0 || r.intAns == 0) continue;
        uint32_t own = SymRefGetKen(r.symRef) ? KenGetOrt(SymRefGetKen(r.symRef)) : 0;
        // If the internal connection lies in another location than the terminal, the two sides
        // change places. With an empty external side the connection moves there and the internal
        // side becomes empty.
        if (OrtOfWord(r.intAns) != own) {
            std::swap(r.intAns, r.extAns);
            KlePut(k, r);
        }
    }
    RefreshTables(kWindowTerminalPlan, 0x600);
    ProMarkModified();
    return lastStatus;
}

// Replaces the whole connection table. Pages are taken by page number through the page map, which
// therefore is rebuilt first, and the records are appended in that order.
void ConCalculateFromWiring(bool clearOnly) {
    PgeMapRebuild();
    while (TableCount(pro.conData) > 0)
        TableDelete(pro.conData, TableCount(pro.conData));
    if (clearOnly) {
        RefreshTables(kWindowConnectionList, 0xE00);
        return;
    }
    // In the editions without projects every registered page belongs to an open document: its drawing is there,
    // and nothing is read from or given back to disk.
    const bool loads = EditionCurrent() == Edition::Zarvo;
    PageReadAhead ahead(loads ? PageReadAheadNumbered(1, int32_t(pro.pages)) : std::vector<uint32_t>());
    for (uint32_t number = 1; number <= pro.pages && number < uint32_t(kPageMapSlots); ++number) {
        uint32_t page = PgeMapGet(number);
        // A number may have no page, which the map gives as 0. Such numbers, and pages that fail
        // to load, are passed over.
        if (page == 0 || (loads && DocLoadPage(page) != 0)) continue;
        GraphicRecord* g = PgeGetView(page);
        if (!g) continue;
        std::vector<std::pair<uint32_t, FloatPoint>> wires;
        // Runs parallel to wires: entries[w] is the index entry whose field gave wires[w].
        std::vector<int32_t> entries;
        ForEachField(g, [&](int32_t i, ObjectEntry*, uint8_t* field, FloatPoint at) {
            uint32_t owner = ItemU32(field, 24);
            if ((SymRefGetKind(owner) & kAliasWireMask) == kAliasWireNumber) {
                wires.push_back({owner, at});
                entries.push_back(i);
            }
            return true;
        });
        for (size_t w = 0; w < wires.size(); ++w) {
            if (ObjectEntry* e = ObjIndexEntry(g, entries[w])) e->status |= kWireField;
            auto [wire, at] = wires[w];
            uint32_t fst = 0, sec = 0;
            bool found = ConTraceWire(g, wire, at, fst, sec);
            uint32_t kind = SymRefGetKind(wire);
            if (found) {
                // Only the exact kind 0x20C leads to a main reference; a kind with further bits
                // gets 0, which also skips the search below.
                uint32_t main = kind == kAliasWireNumber ? SymRefGetMain(wire) : 0;
                uint32_t existing = 0;
                for (uint32_t c = 1; main && c <= ConCount(); ++c)
                    if (ConGetSym(c) == main) existing = c;
                // A further occurrence of a wire whose main reference is already in the table adds
                // its end to that record instead of making a second one.
                if (existing && fst) {
                    ConSetEnd(existing, 5, fst);
                    continue;
                }
                ConAppend(ConRecord{0, 0, wire, fst, sec});
            } else if (kind & kSymMain) {
                // A main wire without any end found still gets a record, with both ends 0, so that
                // it appears in the list.
                ConAppend(ConRecord{0, 0, wire, 0, 0});
            }
        }
        // Cleared before the page is given back, as the page may stay loaded and a mark left
        // behind would hide its fields from later traces.
        GraphicClearMarks(g, kWireField);
        if (loads) PgeDisposeViewIfUnused(page);
    }
    RefreshTables(kWindowConnectionList, 0xE00);
}
