// Cross-reference links: interruption points that carry a potential from page to page, manual cross-references,
// the searches that find their partners, the wire trace that joins the points of one page, and the position code.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"

struct Win; // platform window

// Low 12 kind bits of the internal interruption points.
constexpr uint32_t kRefManual = 0x100;   // partner typed as a position code
constexpr uint32_t kRefBackward = 0x101; // the potential comes from an earlier page
constexpr uint32_t kRefForward = 0x102;  // the potential continues on a later page
constexpr uint32_t kRefKindMask = 0xFFF;

// Messages of the reference searches (group 13568).
constexpr int32_t kMessageNoTerminationPoint = 13587;
constexpr int32_t kMessagePositionSmaller = 13588;
constexpr int32_t kMessagePositionLarger = 13589;
constexpr int32_t kMessageSeveralTerminationPoints = 13591;
constexpr int32_t kMessageTerminationPointTaken = 13592;

// Position code of an x on the record's page: page number x 10 plus the path column, truncated toward zero.
int32_t GraphicPositionCode(const GraphicRecord* g, int16_t x);
// Main references that can carry an article: bit 0x800 set and not an external termination point.
bool SymKindTakesArticle(uint32_t kind);
// The words at +24 and +28 of the last main item of an entry's block (reference and extension index); 0 when none.
uint32_t ElementGetSymRef(GraphicRecord* g, const ObjectEntry* entry);
uint32_t ElementGetExtRef(GraphicRecord* g, const ObjectEntry* entry);
inline constexpr auto& ElementGetStreamExt = ElementGetExtRef;
// The label field's kind word keeps its low byte and takes the class bits (0x1F00) of the kind.
void FieldSetKindClass(uint8_t* fieldItem, uint32_t kind);

// Searches. None changes anything; 0 means none, a negative result the number of equal candidates.
int32_t SymRefFindAtPosition(uint32_t r, int32_t p, uint32_t k);
int32_t SymRefFindForwardByTag(uint32_t r, uint32_t t);
uint32_t SymRefFindNearestPartner(uint32_t r, uint32_t k);
// The message a caller shows for a result of SymRefFindAtPosition (0 when a partner was found).
int32_t SymRefPositionMessage(int32_t result);

// Links. Each walk along a chain stops after as many steps as the table has references, so that a chain which
// closes on itself cannot hold the program.
uint32_t SymRefUnlinkPair(uint32_t r);
void SymRefUnlinkWirePair(uint32_t r);
void SymRefLinkPair(uint32_t a, uint32_t b);
void SymRefLinkChained(uint32_t s, uint32_t d);
void SymRefTakeFromPartner(uint32_t r);
void SymRefTakeFromWirePartner(uint32_t r);
void SymRefPropagateChain(uint32_t r);
void SymRefClearChainTags(uint32_t r);
void SymRefPushTagForward(uint32_t r);
void SymRefUnlinkBackward(uint32_t r);
void SymRefUnlinkForward(uint32_t r);
void SymRefUnlinkManual(uint32_t r);
void SymRefUnlinkClearTag(uint32_t r);
void SymRefRelinkBackward(uint32_t b);
void SymRefRelinkForward(uint32_t f);
// Relinks an interruption point by its kind (forward or backward); other kinds are left alone.
void SymRefRelink(uint32_t r);
void PgeRelinkForwardRefs(uint32_t page);
void SymRefRelinkAllPages();
void SymRefRelinkAllIfRequested();

// Wires of one drawing record.
void GraphicTraceWire(GraphicRecord* g, FloatPoint p, uint32_t r, uint32_t k);
void GraphicClearWireMarks(GraphicRecord* g);
void SymRefRelinkByWire(GraphicRecord* g, const uint8_t* fieldItem, FloatPoint p);
// Unlinks and relinks the page's forward interruption points by tracing their wires.
void GraphicRelinkWires(GraphicRecord* g);
// The same relink, each trace level looking only at the entries the page's wire census has near its point, and the
// forward points found through the references the census's fields name: what a placement on a page with forward
// points costs then grows with the page's wiring, not with its objects. The links, tags, pins and marks come out as
// the walk of the page gives them.
void GraphicRelinkWiresByCensus(GraphicRecord* g);
// Off, GraphicRelinkWiresByCensus walks the page as GraphicRelinkWires does (for comparing the two).
void GraphicSetRelinkByCensus(bool on);
void GraphicRelinkSelectedWires(GraphicRecord* g);
void GraphicSymbolRelink(GraphicRecord* g, ObjectEntry* head);
