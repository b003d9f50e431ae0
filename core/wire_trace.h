// Wire tracing: the wires and junction points connected to a line, marked in the object index.
#pragma once

#include <cstdint>

struct GraphicRecord;

// Marks (0x1000) every line and junction point connected to the line of the given main item through shared end
// points, junction points and T-junctions, the line itself included; Locked, Deleted and already marked entries are
// skipped. Returns non-zero when it marked any.
int32_t WireTraceFrom(GraphicRecord* g, const uint8_t* lineItem);
inline constexpr auto& WireMarkNet = WireTraceFrom;
