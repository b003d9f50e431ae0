// Pages of the open project loaded on demand: a page's drawing record read from its page file when nothing holds
// it in memory, and brought up to date with the project's tables each time it is taken.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/status.h"

// Makes sure the page's drawing record is in memory (reading its page file from the package when needed) and
// refreshes its objects. 0; -1 when there is no such page or it has no page number; else the read's status.
[[nodiscard]] OSStatusCode DocLoadPage(uint32_t page);
// Brings the objects of a page's drawing record up to date: logos take the project's logo, list tables their rows,
// symbols their label fields, line spacings below single spacing become single; then the page's interruption points are
// relinked.
void DocRefreshPageObjects(GraphicRecord* g);
// Every logo item of the object shows the project's logo (its drawing is extension record 1).
void DocSetLogoItems(GraphicRecord* g, ObjectEntry* entry);
// Line spacings of the object's text items below single spacing (256/256) become single spacing.
void ObjNormalizeTextItems(GraphicRecord* g, ObjectEntry* entry);
