// The window record of schematic and symbol-editor windows: what the shown drawing record, the zoom and the
// window's current attributes need. Views and bars are platform objects owned by the window.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/window_record.h"

struct GraphicRecord;
struct ItemBar;
struct View;       // platform view
struct WinOverlay; // platform overlay layer

// Part flags (WindowRecord::partFlags): each set bit shows a part of a drawing window.
constexpr uint32_t kWindowPartStyleBar = 0x20;
constexpr uint32_t kWindowPartZoomBoxClicks = 0x40; // the zoom box takes clicks (it is always drawn)
constexpr uint32_t kWindowPartThumbs = 0x80;        // page thumbnails, left column (schematic window)
constexpr uint32_t kWindowPartToolColumn = 0x100;
constexpr uint32_t kWindowPartInfoBar = 0x200;
constexpr uint32_t kWindowPartRulers = 0x400;
constexpr uint32_t kWindowPartLayers = 0x800; // layer list, right column (schematic window)
constexpr uint32_t kWindowPartFindBar = 0x1000;
constexpr uint32_t kWindowPartToolbar = 0x2000;
constexpr uint32_t kWindowPartInfoFieldOpen = 0x40000; // an info-bar field is open

struct GraphicWindowRecord {
    WindowRecord head;      // kind 2 (symbol editor) or 3 (schematic)
    WinOverlay* overlay;    // clear overlay over the content: transient marks are drawn into it
    View* contentView;      // content view; every part but the page view draws into it
    GraphicRecord* graphic; // the shown drawing record, not owned; none while no page is shown
    View* pageView;         // the view that draws the drawing record
    View* hScroll;          // scroll bars of the page view
    View* vScroll;
    View* barField;   // text view opened over a bar item; none when no bar field is open
    ItemBar* toolBar; // item bars
    ItemBar* styleBar;
    ItemBar* toolColumn; // the bar of tools: item tool + 1 shows the current tool
    ItemBar* infoBar;
    ItemBar* findBar;
    int16_t zoomIndex;    // 0 fit the page, else a zoom step
    int16_t zoomPercent;  // derived from the zoom step
    uint32_t option;      // view options: DrawMode bits
    uint32_t tool;        // current tool 0 to 18
    FloatPoint rulerMark; // mouse position the rulers' marks show
    float rotateAngle;    // angle of the rotate command
    float scalePercent;   // factor of the scale command
    float cornerRadius;   // radius of new rounded rectangles
    uint16_t sizeMetric;  // 1 millimetres, 0 points
    int16_t lineCount;    // lines of the multi-line tool
    float lineDeltaX;     // distance between those lines
    float lineDeltaY;
    // The window pen: the attributes new objects receive.
    uint16_t lineDash; // line kind
    uint16_t lineCaps;
    float lineSize; // line width in document units
    uint32_t lineColor;
    uint16_t lineFore; // begin arrow code
    uint16_t lineBack; // end arrow code
    uint16_t fillKind;
    uint16_t fillWide;
    uint32_t fillColor;
    uint32_t gradColors; // fill colour of built-in gradient fills
    int16_t textFont;
    int16_t textFace;
    float textSize;
    uint16_t textJust;
    uint16_t textLine; // line spacing in 1/256 of the size
    uint32_t textColor;
    uint32_t copyFlags;    // attribute groups Style Copy picked up: 0x1000 line, 0x2000 fill, 0x4000 text
    int16_t fieldMode;     // the open bar field: 0 none, 3 an info-bar field, 4 a find-bar field
    int16_t fieldItem;     // the open field's item: 112 find text, 113 replacement; an info field's item index
    uint32_t displayFlags; // designation display flags (BmkFlags)
    // Layer list panel at the right edge (part flag kWindowPartLayers).
    ItemBar* layerBar; // the four cells above the rows
    View* layerScroll; // vertical scroll bar of the rows
    int32_t layerScrollValue;
    float layerPanelWidth; // 252 when the window is made; dragging the left edge changes it
    float layerRowHeight;  // 22
    FloatRect layerFrame;  // the panel's rectangle in the content view, set by the window's layout
    // Page thumbnail column at the left edge (part flag kWindowPartThumbs).
    View* thumbScroll;
    int32_t thumbScrollValue;
    float thumbWidth;       // 176
    float thumbStep;        // 120, the height of one page's cell
    FloatRect thumbCurrent; // frame of the shown page's thumbnail
    FloatRect thumbFrame;   // the column's rectangle in the content view, set by the window's layout
    int32_t previousPage;   // the page number shown before the current one; 0 none
};

// The graphic window record of a window, none unless it is a schematic or symbol-editor window with a record.
GraphicWindowRecord* GraphicWindowRecordOf(Win* window);
// The number of the page a schematic window shows; for any other window, or while no page is shown, the lowest
// page number in use (1 when none).
int32_t WindowGetPageNumber(Win* window);
// The designation display flags (BmkFlags) in force for a window: its record's when it has a drawing window record,
// else the project's.
uint32_t KenGetDisplayFlags(Win* window);
// Schematic windows only: the window's view-option word becomes the project's, the mask bits of the preference
// PrfDocOption follow the window's word, and the project is marked modified. Other kinds: nothing.
void WindowSyncViewFlag(GraphicWindowRecord* w, uint32_t mask);
// The project's schematic window: the first window, front to back, whose record is of kind 3; none when none.
Win* GraphicSchematicWindow();
// When the window shows its page thumbnails (part flags 128 or more): redraws the current page's thumbnail (through
// the installed handler; without one the window's parts) and drops the page's cached preview so that it is made
// again.
void WindowRefreshThumbnail(Win* window);

// ---- Redraws

// Marks a rect (page-view coordinates) of the page view of the window that shows the record for redraw; nothing when
// no window with a page view shows it.
void GraphicInvalRect(const GraphicRecord* g, const FloatRect& rect);
// The page view's frame in the content view, grown by the ruler width 16 on the left and top when the rulers show.
void GraphicWindowPageFrame(const GraphicWindowRecord* w, FloatRect& out);

// What the document model asks of a drawing window's item bars and of the menu bar. The bars and the menus are the
// shell's, above the document model, so the shell installs the handlers at start-up; a handler left null does
// nothing.
struct GraphicWindowHooks {
    void (*redrawInfoBar)(const GraphicWindowRecord* w) = nullptr;                   // the whole object-info bar
    void (*redrawToolbarItem)(const GraphicWindowRecord* w, int32_t item) = nullptr; // one toolbar item
    void (*refreshPageList)(const GraphicWindowRecord* w) = nullptr;                 // the window's page list
    void (*redrawFormatItems)(const GraphicRecord* g) = nullptr; // the paper-format items of the toolbar
    // The state of the menu items: with a drawing, the menus that follow its selection, when its window is the front
    // window; without one, every menu for the front window.
    void (*updateMenus)(GraphicRecord* g) = nullptr;
    // The current page's thumbnail redrawn and its cached preview dropped (WindowRefreshThumbnail).
    void (*refreshThumbnail)(Win* window) = nullptr;
};
// Installs the handlers; the previous set is returned so that a caller (a test) can put it back.
GraphicWindowHooks GraphicWindowHooksInstall(const GraphicWindowHooks& hooks);
// Marks the whole object-info bar of the window for redraw, through the installed handler.
void GraphicWindowRedrawInfoBar(const GraphicWindowRecord* w);
// Redraws the paper-format items of the toolbar of the window that shows the record, through the installed handler.
void GraphicWindowRedrawFormatItems(const GraphicRecord* g);
// Marks one item of the window's toolbar for redraw (139: the page number), through the installed handler.
void GraphicWindowRedrawToolbarItem(const GraphicWindowRecord* w, int32_t item);
// Rebuilds the window's list of pages after page numbers changed, through the installed handler.
void WindowRefreshPageList(const GraphicWindowRecord* w);
// Brings the menus up to date after a change, through the installed handler: the menus that follow the drawing's
// selection, or with none every menu for the front window (a list window's change).
void GraphicWindowUpdateMenus(GraphicRecord* g);
