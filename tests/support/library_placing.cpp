/*
 * Places library symbols on a page for tests and reads back what its label fields show. A path
 * from DefaultLibrarySymbolPath goes to PlaceLibrarySymbol, which returns a one-based entry
 * number. Its failures are recorded without ending the test, so callers must check for 0.
 */
#include "support/library_placing.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "editing/symbol_place.h"
#include "library/symbol_file.h"
#include "render/fields.h"
#include "render/selection.h"
#include "support/test_paths.h"

std::string DefaultLibrarySymbolPath(const char* group, int number) {
    char name[16];
    // Number 1 gives "001.vrs".
    std::snprintf(name, sizeof name, "%03d.vrs", number);
    return std::string(TestBinaryDir()) + "/Symbols.vrl/ET/" + group + "/" + name;
}

int32_t PlaceLibrarySymbol(GraphicRecord* g, const std::string& path, float x, float y) {
    SymbolRecord symbol{};
    if (SymbolReadPath(path, symbol, kSymbolReadLibrary) != kStatusOK) {
        ADD_FAILURE() << "the library symbol " << path << " could not be read";
        return 0;
    }
    const int32_t before = ObjIndexCount(g);
    const bool placed = GraphicPlaceSymbol(g, x, y, symbol);
    // Released before the result is checked, so that a failed placing frees it too.
    SymbolRecordRelease(symbol);
    if (!placed) {
        ADD_FAILURE() << "the library symbol " << path << " was not placed";
        return 0;
    }
    // Searching from the first new entry passes over designation fields already on the page.
    const int32_t head = before + 1;
    GraphicDeselectAll(g);
    for (int32_t i = head; i <= ObjIndexCount(g); ++i)
        if (ObjStatusKind(ObjIndexEntry(g, i)->status) == 0xC1) return i;
    ADD_FAILURE() << "the library symbol " << path << " has no designation field";
    return 0;
}

std::string ShownLabels(GraphicRecord* g, uint8_t code) {
    std::string out;
    // DrawMode is global, so it must be put back before returning.
    const uint32_t mode = DrawMode;
    DrawMode &= ~kModeEditAids;
    bool first = true;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* item = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!item || ItemCode(item) != code) continue;
        ShortString s;
        SymFieldGetDisplayText(g, s, item);
        // The flag keeps empty texts visible: an empty one before "B" gives ",B".
        out += (first ? "" : ",") + std::string(s.text, s.length);
        first = false;
    }
    DrawMode = mode;
    return out;
}
