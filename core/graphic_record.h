// The drawing record: everything drawn on one sheet (a schematic page or the symbol editor's canvas) with its
// object index, object stream, extension, layer, style and undo stores, view geometry and transient editing state.
// It lives only in memory; no stored offset reaches it, so it holds native pointers.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/pstring_table.h"
#include "core/record_array.h"
#include "core/short_string.h"
#include "platform/locale.h" // kTextEncodingUTF8, the encoding of a page's texts

struct Win;          // platform window
struct View;         // platform view; the in-place editor's text view is one
struct UnitRecord;   // display unit and scale description (page formats and units)
struct GraphicPrint; // print settings of a page view (page formats and units)

// Kind word: bit 0 a page view, bit 1 a canvas; the higher bits are flags.
constexpr uint32_t kGraphicPage = 0x1;
constexpr uint32_t kGraphicCanvas = 0x2;
constexpr uint32_t kGraphicDuplicating = 0x10;          // set while the Duplicate command runs
constexpr uint32_t kGraphicImportedDXF = 0x8000;        // import word: filled by the DXF import
// The same bit: the contact positions stored on the page stay where no contact of an open page gives them anew.
constexpr uint32_t kGraphicKeepContactTexts = kGraphicImportedDXF;
constexpr uint32_t kGraphicConvertSymbolKinds = 0x1000; // import word: the page reader converts older symbol kinds

// Layer options.
constexpr uint16_t kLayerHideOthers = 0x1000;
constexpr uint16_t kLayerDimOthers = 0x2000;
constexpr uint16_t kLayerAllLayers = 0x4000;

// The stores and words of a drawing record under their own names: the object stream of object blocks, the extension
// store and the undo data are record arrays; the label mask holds one bit per kind of label field the page shows.
using GraphicStream = RecordArray;
using GraphicExtension = RecordArray;
using GraphicUndo = RecordArray;
using LabelMask = uint32_t;

struct GraphicRecord {
    uint32_t kind;           // 1 page view, 2 canvas; higher bits are flags
    int32_t owner;           // page view: its page record's index (0 until bound); canvas: its identifier
    Win* window;             // the window that shows the record, or none
    uint32_t importWord;     // 0x8000: filled by the DXF import
    FloatRect view;          // the sheet as placed in the page view, in view points
    FloatRect page;          // the sheet
    FloatRect draw;          // the drawing frame inside the sheet
    FloatRect pfad;          // the path-column cell: x column 0's left edge, y top offset, w column width, h row height
    FloatPoint null;         // the user origin
    AffineMatrix matrix;     // document units to view points
    float scale;             // drawing scale factor (1.0 for 1:1)
    int32_t unit;            // display unit: 0 pt, 1 mm, 2 cm, 3 dm, 4 m
    float grid;              // grid spacing in document units
    LabelMask flags;         // label mask of the shown label-field kinds; 65535 all
    int16_t layer;           // current layer (0-based); new objects are made on it
    uint16_t layerOptions;   // kLayerHideOthers, kLayerDimOthers, kLayerAllLayers
    FloatPoint lineDelta;    // offset between the lines of a multiple line
    uint16_t lineCount;      // number of lines of the multiple-line tool
    int16_t pageFormat;      // page format bits
    int16_t pageNumber;      // the page's number
    int16_t dateFormat;      // date pattern number
    int16_t dateFormatRead;  // the pattern number a page file's date pattern was read as
    char datePattern[32];    // that pattern as the file wrote it (a short string) when no pattern of the user's
                             // locale reads the same; empty when one does
    uint32_t createDate;     // packed date of creation
    uint32_t modifyDate;     // packed date of the last change
    float res;               // document units per inch: 101.6, or 90 for sheets laid out in points
    RecordArray* objects;    // object index of 16-byte entries
    GraphicStream* stream;   // object stream of blocks
    GraphicExtension* extensions; // extension store
    RecordArray* layers;     // layer table of 20-byte records
    PStringTable* layerNames; // layer names, one string per record
    RecordArray* styles;      // style store
    GraphicPrint* print;      // print settings of a page view; none on a canvas
    void* rotationMark;       // 24-byte 'Rota' block: the centre the rotate tool shows
    View* textField;           // the text view of in-place editing
    int32_t editIndex;        // object whose text is edited in place
    int32_t editCaret;        // caret position or cell index of in-place editing
    int32_t editRangeLoc;     // selected text range of in-place editing
    int32_t editRangeLen;
    GraphicUndo* undo;      // undo data: the single undo step
    DataBuffer* editText;   // saved text of the element being edited in place
    UnitRecord* unitRecord; // display unit and scale description
    FloatBounds selBounds;  // bounds of the selection
    int32_t selIndex;       // index of the object selected last
    int32_t selCount;       // number of selected objects
    int32_t objIndex;       // index of the object hit last
    int32_t nesting;        // depth of open groups and symbols while walking
    int32_t objPart;        // part or handle code of the last hit
    int16_t objKind;        // low 16 bits of the status of the object selected or hit last
    int16_t fldKind;        // field code of the label field being edited
    FloatPoint markPoint;    // where the snap marker is drawn; (0, 0) none
    FloatPoint dupOffset;   // offset given to duplicated objects
    FloatPoint hitPoint;    // the point inside the object hit last
    FloatPoint handlePoint; // where the handle hit last lies; a handle drag starts there
    uint32_t coding;        // text encoding of the page's texts (UTF-8)
    int16_t infoField;     // layout code of the info bar (which fields it shows), -1 none
    uint16_t infoFlags;   // info fields whose values changed since the bar was drawn
    float infoValues[9];    // values the info fields show
    char symName[64];       // canvas: name of the symbol being edited, a short string of at most 63 bytes
    uint32_t symId;         // canvas: identifier of the symbol being edited
    uint32_t symKind;       // canvas: kind of the symbol being edited
    uint16_t symFields;     // canvas: bit set of the symbol's label fields
    uint8_t fieldSlots[16]; // canvas: how many more label fields of kind 0xC0 + i may be placed
    PStringTable* articles; // canvas: the symbol's article types, one string per record
    uint32_t storesLater;   // kStoreLayers, kStoreStyles, kStoreUndo: stores the record holds, still empty and not
                            // made yet; each is made when it is first written to (graphic_stores.h)
    uint32_t madeWith;      // kMadeWithPrint, kMadeWithUnit, kMadeWithIndex, kMadeWithStream, kMadeWithExtensions:
                            // what was made in the record's own block (a page's) and is freed with it
};

// Stores a drawing record holds from its making on but makes only when they are first written to: most pages read
// from a file never write them.
constexpr uint32_t kStoreLayers = 0x1; // the layer table and its names
constexpr uint32_t kStoreStyles = 0x2;
constexpr uint32_t kStoreUndo = 0x4;
constexpr uint32_t kMadeWithPrint = 0x1;
constexpr uint32_t kMadeWithUnit = 0x2;
constexpr uint32_t kMadeWithIndex = 0x4;       // the object index's buffer (its bytes are its own)
constexpr uint32_t kMadeWithStream = 0x8;      // the object stream's buffer
constexpr uint32_t kMadeWithExtensions = 0x10; // the extension store's buffer

// A store's buffer let go of: deleted, or, when it was made in the record's own block (`bit` of madeWith), emptied
// and left for the block. Gives none for the caller to store back.
DataBuffer* GraphicReleaseStore(GraphicRecord* g, DataBuffer* store, uint32_t bit);

// Creating and disposing drawing records. Creators return none when memory runs out; a store that cannot be made
// stays none and the operations on it do nothing. The layer, style and undo stores are made when first written to
// (until then they read as empty ones); a store disposed stays none.
GraphicRecord* GraphicCreatePage(uint16_t pageNumber, uint16_t pageFormat);
GraphicRecord* GraphicCreateCanvas(uint32_t identifier);
void GraphicCreateStores(GraphicRecord* g);
void GraphicSetPageFormat(GraphicRecord* g, uint16_t pageFormat);
void GraphicApplyPageFormat(GraphicRecord* g);
void GraphicStampDates(GraphicRecord* g);
void GraphicDispose(GraphicRecord* g);
// Releases the article type table of a symbol being edited on a canvas and clears it.
void GraphicReleaseArticles(GraphicRecord* g);
// Disposes the text view of in-place editing and clears it.
void GraphicDisposeTextField(GraphicRecord* g);

// Page views shown in windows: the page is no longer shown, and its drawing record is released unless the page
// keeps it (modified, shown or otherwise in use).
struct GraphicWindowRecord;
void GraphicReleaseShown(GraphicRecord* g);
inline constexpr auto& GraphicDetachPage = GraphicReleaseShown;
void WindowReleaseGraphic(GraphicWindowRecord* w);
inline constexpr auto& GraphicWindowDetachGraphic = WindowReleaseGraphic;
// Marks the page view of every schematic and symbol-editor window for redraw.
void GraphicWindowsInvalidate();

// Document units onto the page view's points from the record's view and page rectangles.
void GraphicMatrixFromView(GraphicRecord* g);
inline constexpr auto& GraphicUpdateTransform = GraphicMatrixFromView;
