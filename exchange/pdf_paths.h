// Path output of the PDF import: the points a page's path operators collect (already in page space) become the
// program's objects when a painting operator comes: rectangles for paths made only of rectangles, lines and
// polygons for paths of straight segments, one cubic path for everything else. Every object is made Selected, with
// the line and fill of the import state.
#pragma once

#include <cstdint>

#include "exchange/pdf_import_state.h"

// Appends (x, y) mapped by the ctm (without its translation for a rectangle size); nothing when the path is full.
void PDFAddPathPoint(PdfPath& path, const PdfMatrix& ctm, double x, double y, uint8_t kind);
// A rectangle of the re operator: an origin and a size when the ctm keeps it upright (scaled, flipped or turned by
// a right angle), else the closed chain of its corners, which a rectangle object cannot hold.
void PDFAddRectangle(PdfPath& path, const PdfMatrix& ctm, double x, double y, double w, double h);
// Points i and j lie closer than 0.0005 in x and in y.
bool PDFPointsEqual(const PdfPath& path, int32_t i, int32_t j);
// Makes the objects of the path for the paint mode and empties it.
void PDFFlushPath(PDFImportState& state, uint32_t mode);
// The pen's line and fill for a painted path.
void PDFApplyPaint(const PDFImportState& state, uint32_t mode);
// Whether point p lies inside the closed chain of the n points (even-odd crossings).
bool PolygonContainsPoint(const FloatPoint* points, int32_t n, FloatPoint p);
