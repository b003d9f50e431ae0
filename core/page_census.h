// The entries of a page that its edits look up again and again: wires, list tables and symbol heads, noted by entry
// number in one walk of the page and brought up to date from the entries added since, so that a placement finds them
// without walking the page again. Whoever uses a noted entry checks its kind: an entry of another kind there means the
// index was rearranged behind the census (GraphicCensusForget), and the caller walks the page as before.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry_types.h"

struct GraphicRecord;
struct ObjectEntry;

// The entries of that kind (kKindLine, kKindList or kKindBegSymbol) in the page's order, as a walk of the page finds
// them: the census's, each checked, and the census taken anew by a walk when one of them has another kind now.
std::vector<int32_t> GraphicEntriesOfKind(GraphicRecord* g, uint8_t kind);
// The head entry of the symbol whose placed-symbol (or rail-article) item named reference `ref` when the census
// noted it; 0 when none did. The caller checks that the head still names it.
int32_t GraphicCensusHeadOf(GraphicRecord* g, uint32_t ref);
// Drops the record's census: its entries were removed or reordered, or the record goes.
void GraphicCensusForget(const GraphicRecord* g);
// The reference the first placed-symbol or rail-article item of the symbol at head entry `head` names; 0 when none.
uint32_t GraphicSymbolRefAt(GraphicRecord* g, int32_t head);

// The wiring of a page for the wire trace: where the points of its connection fields and the ends of its straight
// lines lie, and which connection fields name which reference, noted by entry number. New entries are noted as they
// come; an entry whose block changed in place is noted again (GraphicWireCensusTouch, from the bounds update every
// change of an object's geometry ends with and from the binding of a symbol's fields); the census goes with the
// page's census when the index is purged, reordered or made anew. A noted entry keeps its old notes beside the new
// ones, so the lookups can name entries that lie elsewhere now: whoever uses them reads each entry again.
struct WireCensus;
// The page's wire census brought up to date; none when the page has no index.
WireCensus* GraphicWireCensus(GraphicRecord* g);
// The entries, ascending, that may have a connection-field point or a line end strictly within 3 units of p on both
// axes: every entry that has one is among them. False when p lies too far out to be looked up (the caller walks).
bool WireCensusNear(const WireCensus* w, FloatPoint p, std::vector<int32_t>& out);
// The connection-field entries, ascending, that may hold a field naming a live point whose potential goes on to a
// later page: every entry that holds one is among them.
std::vector<int32_t> WireCensusForwardFields(const WireCensus* w);
// The entries that carried the wire-trace mark when they were noted, which the next trace's clearing takes along;
// the list is emptied.
std::vector<int32_t> WireCensusTakeMarked(WireCensus* w);
// The entry's block or kind changed in place: its points are noted again at the next lookup. Entries not noted yet
// and pages without a wire census cost one comparison.
void GraphicWireCensusTouch(GraphicRecord* g, const ObjectEntry* e);
// The same for n entries from `first` on.
void GraphicWireCensusTouchRange(GraphicRecord* g, const ObjectEntry* first, int32_t n);
