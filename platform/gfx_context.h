// The drawing context record shared by the files that implement gfx.h and image.h.
#pragma once

#include "platform/gfx_internal.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

enum class GfxContextKind { Cairo, Bitmap, PDF };

// A fill pattern: the repeated cell already painted in the pattern's colour, in pattern space.
struct GfxFillPattern {
    cairo_pattern_t* pattern = nullptr; // owned
    GfxMatrix matrix;                   // pattern space -> default space
    GfxFillPattern() = default;
    GfxFillPattern(const GfxFillPattern&) = delete;
    GfxFillPattern& operator=(const GfxFillPattern&) = delete;
    ~GfxFillPattern();
};

struct GfxPDFLink {
    int page = 0;
    GfxRect rect;            // PDF page coordinates
    std::string url;         // a URL link, or
    std::string destination; // a link to a named destination
};

struct GfxPDFDestination {
    int page = 0;
    GfxPoint point; // PDF page coordinates
    std::string name;
};

struct GfxShadow {
    bool on = false;
    GfxSize offset;
    double blur = 0;
    GfxColor color;
};

// The lengths of a dash, held in the state itself so that saving the state copies no storage of its own.
struct GfxDash {
    static constexpr size_t kMost = 16;
    double lengths[kMost] = {};
    size_t count = 0; // none: solid lines
    bool empty() const { return count == 0; }
    const double* data() const { return lengths; }
    size_t size() const { return count; }
    bool operator==(const GfxDash& other) const {
        return count == other.count && std::equal(lengths, lengths + count, other.lengths);
    }
};

// The graphics state as the program sets it; cairo holds the parts it knows (line settings, matrix, clip) too, and
// both are saved and restored together.
struct GfxState {
    GfxColor fill, stroke;
    double lineWidth = 1;
    GfxLineCap cap = GfxLineCap::Butt;
    GfxLineJoin join = GfxLineJoin::Miter;
    double miterLimit = 10;
    GfxDash dash;
    double dashPhase = 0;
    GfxMatrix ctm;         // user space -> default space
    bool singular = false; // ctm cannot be inverted: nothing is drawn
    uint64_t clipId = 0;   // changes with every clip
    bool antialias = true;
    GfxBlendMode blend = GfxBlendMode::Normal;
    GfxShadow shadow;
    const GfxFillPattern* fillPattern = nullptr; // one of the context's patterns; none: the fill colour
};
// Saving and restoring copy the state as plain bytes.
static_assert(std::is_trivially_copyable_v<GfxState>);

// One level of saved graphics state. cairo's own save is taken only when the level sets a clip: everything else
// the level may change in cairo (line settings, operator, antialiasing, transform) is set back from the saved state
// on restore, which costs far less than cairo's save and restore of its whole state around every object.
struct GfxSavedState {
    GfxState st;
    bool cairoSaved = false; // cairo_save was done for this level
};

// The line settings cairo holds. They are handed to cairo only when something strokes (GfxContextSyncLine), so that
// a level saved and restored around every object costs no cairo calls for settings the next object sets again.
struct GfxCairoLine {
    bool known = false; // false: cairo may hold anything (after cairo's own restore)
    double width = 1;
    GfxLineCap cap = GfxLineCap::Butt;
    GfxLineJoin join = GfxLineJoin::Miter;
    double miterLimit = 10;
    GfxDash dash;
    double dashPhase = 0;
};

// What the current path holds, as far as the stroke needs to know: a path of one straight segment has no joins.
// Anything the context cannot vouch for counts as Other.
enum class GfxPathShape : uint8_t { Empty, Moved, OneLine, Other };

struct GfxContext {
    GfxContextKind kind = GfxContextKind::Cairo;
    cairo_t* cr = nullptr;              // owned reference
    cairo_surface_t* surface = nullptr; // owned reference (bitmap and PDF contexts)
    cairo_matrix_t base;                // default space -> cairo device space
    bool ownerSaved = false;            // cairo_save done on the owner's cairo context
    GfxState st;                        // cairo's operator, antialiasing and matrix always match it
    GfxCairoLine cairoLine;             // the line settings in cairo, which st's catch up with before a stroke
    GfxPathShape pathShape = GfxPathShape::Other; // what the path built since the last begin holds
    std::vector<GfxSavedState> stack;
    // The fill patterns made in this context; those no state uses any more go when the next one is made.
    std::vector<std::unique_ptr<GfxFillPattern>> patterns;
    uint64_t nextClipId = 0;
    int width = 0, height = 0; // bitmap size in pixels
    // Merged strokes not yet drawn, in device space, and the state they were made in.
    bool mergeStrokes = false;
    std::vector<cairo_path_data_t> pending;
    GfxState pendingStyle;
    // PDF output
    GfxRect defaultMediaBox;
    GfxRect pageBox;     // media box of the current page
    int pageIndex = -1;  // current page, from 0
    bool inPage = false; // between begin and end page
    bool finished = false;
    std::vector<uint8_t> data; // the document as cairo writes it
    std::string path;          // file to write on finishing; empty: hand the bytes back
    std::vector<GfxPDFLink> links;
    std::vector<GfxPDFDestination> destinations;
};

void GfxContextAttach(GfxContext* ctx, cairo_t* cr, const cairo_matrix_t& base);
void GfxContextResetState(GfxContext* ctx);
void GfxContextApplyMatrix(GfxContext* ctx);
// Hands the state's line settings (width, cap, join, miter limit, dash) that cairo does not hold yet to cairo.
void GfxContextSyncLine(GfxContext* ctx);
bool GfxContextCanDraw(const GfxContext* ctx);
// Takes over the surface's reference; null (and the surface released) when it cannot be drawn into.
GfxContext* GfxContextCreateForImageSurface(cairo_surface_t* surface, bool flipped, GfxContextKind kind);
cairo_matrix_t GfxToCairoMatrix(const GfxMatrix& m);
GfxMatrix GfxFromCairoMatrix(const cairo_matrix_t& m);
