// Automatic attachment of device parts: symbols without their own designation field attach to the head of their
// device on the same page by position and take its tag; PLC points in a module's area are numbered; wire numbers and
// their aliases get their first labels.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct GraphicRecord;

// The area of a PLC module in which its points lie: left <= x < right, top <= y < bottom.
struct PlcArea {
    int16_t left, top, right, bottom;
};

void PgeAttachParts(uint32_t page);
void PgeNumberPlcModules(uint32_t page);
// The page's PLC modules linked: every module part (class 0xE00 without its own designation field) takes the module
// head above and to the left of it and its tag (as PgeAttachParts), then the points in each module's area are
// numbered by their place and linked to it (PgeNumberPlcModules).
void SymRefLinkPagePLC(uint32_t page);
// Attaches the parts of the record's page when the refresh flags ask for it, then clears that request.
void GraphicAttachIfRequested(GraphicRecord* g);
PlcArea PlcModuleArea(uint32_t m, uint32_t page);
void PlcModuleNumberPoints(uint32_t m, uint32_t page);
void WireNumberInitLabel(uint32_t r);
