// The entries of a page that its edits look up again and again: wires, list tables and symbol heads, noted by entry
// number in one walk of the page and brought up to date from the entries added since, so that a placement finds them
// without walking the page again. Whoever uses a noted entry checks its kind: an entry of another kind there means the
// index was rearranged behind the census (GraphicCensusForget), and the caller walks the page as before.
#pragma once

#include <cstdint>
#include <vector>

struct GraphicRecord;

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
