// Terminal plan and connection table from the drawn wiring: the wires are followed from every terminal's
// connection point and from every wire number, and the device pins they reach are written into kleData and conData.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/status.h"

struct GraphicRecord;

constexpr int32_t kMessageNoTerminal = 12320;

// "Create Plan of Terminals": every unlocked terminal record gets the cable and the two device pins its wires reach.
// Returns 0, kMessageNoTerminal when the project has no terminal records, or the status of the last page that could
// not be loaded. clearOnly: only the connections of the unlocked records are cleared.
int32_t KleCreatePlanFromWiring(bool clearOnly);
// "Calculate Connections": conData becomes one record per wire number with the two device pins its wire reaches.
// clearOnly: conData is only emptied.
void ConCalculateFromWiring(bool clearOnly);

// One trace of each kind on a loaded page, for the commands above: the terminal trace writes into the terminal
// record of reference `terminal`; the connection trace fills the two ends and reports whether it found one.
void KleTraceTerminal(GraphicRecord* g, uint32_t terminal, FloatPoint p);
bool ConTraceWire(GraphicRecord* g, uint32_t wire, FloatPoint p, uint32_t& fst, uint32_t& sec);
