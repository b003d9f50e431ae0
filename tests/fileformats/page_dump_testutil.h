// Page files in tests: a page holding every kind of object, and a dump of a drawing record's header values,
// layers, extensions and objects (status and item bytes) for comparing two records.
#pragma once

#include <string>

struct GraphicRecord;

// A new page (number 1) with layers, a drawing-stream and an image extension, and every kind of object.
GraphicRecord* MakeSamplePage();
std::string DumpPage(GraphicRecord* g);
