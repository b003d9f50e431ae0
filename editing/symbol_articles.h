// The article types of a symbol being edited on a canvas.
#pragma once

struct GraphicRecord;

// Releases the canvas's article type table and clears it.
void GraphicReleaseArticles(GraphicRecord* g);
