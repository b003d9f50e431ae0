/*
 * Walks one object's items, picks those whose whole code matches the rail or duct code, and turns
 * each type word into a small index through the mapping its caller passes in.
 */
#include "render/sub_item_kinds.h"

#include "core/data_buffer.h"
#include "core/object_items.h"

namespace {

// The type word (offset 40) of the rail (0xD1) or duct (0xD2) items.
template <class Map> int32_t LastTypeIndex(GraphicRecord* g, ObjectEntry* entry, uint16_t kind, Map map) {
    if (!g || !entry) return 0;
    int32_t result = 0;
    for (uint8_t* p = ObjItemFirst(g, entry->offset); p; p = ObjItemNext(g, entry->offset, p)) {
        constexpr size_t kType = offsetof(RailItem, type);
        if (ItemCode(p) != kind || !ItemHas(p, kType, sizeof(uint32_t))) continue;
        // A type outside the mapping gives 0 and leaves the earlier result standing, so rail types
        // 35, 32, 7 give 2, not 0.
        if (int32_t k = map(ItemU32(p, kType))) result = k;
    }
    return result;
}

} // namespace

int32_t SymbolRailKind(GraphicRecord* g, ObjectEntry* entry) {
    return LastTypeIndex(g, entry, 0xD1, [](uint32_t type) { return type == 35 ? 1 : type == 32 ? 2 : 0; });
}

int32_t SymbolConduitWidthItem(GraphicRecord* g, ObjectEntry* entry) {
    return LastTypeIndex(g, entry, 0xD2, [](uint32_t type) {
        switch (type) {
        case 30:
            return 1;
        case 40:
            return 2;
        case 60:
            return 3;
        case 80:
            return 4;
        case 100:
            return 5;
        default:
            return 0;
        }
    });
}
