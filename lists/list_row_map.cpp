// List row map: the word table behind a list window's filtered and ordered rows.
#include "lists/list_row_map.h"

#include "core/data_buffer.h"

namespace {

// The last answer of ListRowMapPosition, so that a walk over the shown rows in order (drawing, printing, export)
// goes on from it instead of counting from the top for every row. Any change to any map forgets it.
struct PositionCursor {
    const DataBuffer* map = nullptr;
    int32_t n = 0;
    int32_t position = 0;
};
PositionCursor gCursor;

int32_t Entry(const DataBuffer* map, int32_t position) {
    return LoadI32(DataBytes(map) + 4 * size_t(position));
}

void PutEntry(DataBuffer* map, int32_t position, int32_t value) {
    gCursor = {};
    StoreI32(DataBytes(map) + 4 * size_t(position), value);
}

void SetCount(DataBuffer* map, int32_t n) {
    gCursor = {};
    DataSetLength(map, 4 * (size_t(n) + 1));
    StoreI32(DataBytes(map), n);
}

} // namespace

DataBuffer* ListRowMapCreate(int32_t n) {
    if (n < 0) return nullptr;
    DataBuffer* map = DataCreate(4 * (size_t(n) + 1));
    if (map == nullptr) return nullptr;
    SetCount(map, n);
    return map;
}

void ListRowMapDispose(DataBuffer* map) {
    gCursor = {};
    static_cast<void>(ReleaseRef(map));
}

int32_t ListRowMapCount(const DataBuffer* map) {
    if (map == nullptr || DataLength(map) < 4) return 0;
    return LoadI32(DataBytes(map));
}

void ListRowSet(DataBuffer* map, int32_t position, int32_t value) {
    if (position < 1 || position > ListRowMapCount(map)) return;
    PutEntry(map, position, value);
}

int32_t ListRowGet(const DataBuffer* map, int32_t position) {
    if (position < 1 || position > ListRowMapCount(map)) return 0;
    return Entry(map, position);
}

int32_t ListRowMapPosition(const DataBuffer* map, int32_t n) {
    if (n < 1) return 0;
    int32_t count = ListRowMapCount(map);
    int32_t p = 1, left = n;
    if (map == gCursor.map && gCursor.n >= 1 && n >= gCursor.n) {
        if (n == gCursor.n) return gCursor.position;
        p = gCursor.position + 1;
        left = n - gCursor.n;
    }
    for (; p <= count; ++p) {
        if (Entry(map, p) >= 1 && --left == 0) {
            gCursor = {map, n, p};
            return p;
        }
    }
    return 0;
}

void ListRowMapShift(DataBuffer* map, int32_t v, int32_t d) {
    int32_t count = ListRowMapCount(map);
    for (int32_t p = 1; p <= count; ++p)
        if (Entry(map, p) >= v) PutEntry(map, p, Entry(map, p) + d);
}

int32_t ListRowAppend(DataBuffer* map, int32_t value) {
    if (map == nullptr) return 0;
    int32_t n = ListRowMapCount(map) + 1;
    SetCount(map, n);
    PutEntry(map, n, value);
    return n;
}

int32_t ListRowInsert(DataBuffer* map, int32_t position, int32_t v) {
    int32_t n = ListRowMapCount(map);
    if (position < 1 || position > n) return 0;
    ListRowMapShift(map, v, 1);
    SetCount(map, n + 1);
    for (int32_t p = n + 1; p > position; --p)
        PutEntry(map, p, Entry(map, p - 1));
    PutEntry(map, position, v);
    return position;
}

int32_t ListRowDelete(DataBuffer* map, int32_t position) {
    int32_t n = ListRowMapCount(map);
    if (position < 1 || position > n) return 0;
    int32_t v = Entry(map, position);
    for (int32_t p = position; p < n; ++p)
        PutEntry(map, p, Entry(map, p + 1));
    SetCount(map, n - 1);
    ListRowMapShift(map, v, -1);
    return position;
}

void ListRowMapResize(DataBuffer* map, int32_t n) {
    if (map == nullptr || n < 0) return;
    int32_t old = ListRowMapCount(map);
    SetCount(map, n);
    for (int32_t p = old + 1; p <= n; ++p)
        PutEntry(map, p, 0);
}

void ListRowHide(DataBuffer* map, int32_t position) {
    int32_t v = ListRowGet(map, position);
    if (v > 0) PutEntry(map, position, -v);
}

void ListRowShow(DataBuffer* map, int32_t position) {
    int32_t v = ListRowGet(map, position);
    if (v < 0) PutEntry(map, position, -v);
}

int32_t ListRowShowAll(DataBuffer* map) {
    int32_t n = ListRowMapCount(map);
    for (int32_t p = 1; p <= n; ++p)
        ListRowShow(map, p);
    return n;
}

int32_t ListRowCountShown(const DataBuffer* map) {
    int32_t n = ListRowMapCount(map), shown = 0;
    for (int32_t p = 1; p <= n; ++p)
        if (Entry(map, p) >= 1) ++shown;
    return shown;
}
