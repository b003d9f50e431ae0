// Object items: the out-of-line readers of item payloads whose length depends on the item (point lists, texts,
// short strings), each bounded by the item's own size word.
#include "core/object_items.h"

#include <algorithm>
#include <cstring>

// Copies variable-length payloads between items and vectors or short strings, first cutting each
// count to the room the item's size word leaves.
std::vector<FloatPoint> ItemPoints(const uint8_t* item) {
    int32_t n = ItemPointCount(item);
    std::vector<FloatPoint> points(size_t(std::max(n, 0)));
    if (n > 0) std::memcpy(points.data(), item + 4, points.size() * sizeof(FloatPoint));
    return points;
}

void ItemSetPoints(uint8_t* item, const FloatPoint* points, int32_t n) {
    // The item keeps its size: surplus points are dropped, and with fewer points the remaining
    // ones keep their old values.
    n = std::min(n, ItemPointCount(item));
    if (n > 0 && points) std::memcpy(item + 4, points, size_t(n) * sizeof(FloatPoint));
}

int32_t ItemCountedLength(const uint8_t* item, size_t lengthAt, size_t headSize) {
    if (!item || ItemSize(item) < headSize) return 0;
    int32_t room = int32_t(ItemSize(item) - headSize);
    // A 40-byte text item has 16 bytes behind its 24-byte head, so a stored length of 50 gives 16
    // and -1 gives 0.
    return std::clamp<int32_t>(ItemI16(item, lengthAt), 0, room);
}

int32_t ItemTextLength(const uint8_t* item) {
    return ItemCountedLength(item, offsetof(TextItemHead, length), sizeof(TextItemHead));
}

ShortString ItemShortString(const uint8_t* item, size_t at, size_t max) {
    ShortString s{};
    // Rejecting these offsets also keeps the unsigned subtraction below from wrapping.
    if (!item || at < 4 || at >= ItemSize(item)) return s;
    size_t n = std::min<size_t>({item[at], ItemSize(item) - at - 1, max, 255});
    PStringFromBytes(s, item + at + 1, n);
    return s;
}

void ItemSetShortString(uint8_t* item, size_t at, const ShortString& s, size_t max) {
    if (!item || at < 4 || at >= ItemSize(item)) return;
    size_t n = std::min<size_t>({s.length, ItemSize(item) - at - 1, max, 255});
    item[at] = uint8_t(n);
    // Bytes behind a shorter string stay as they were; only the length byte marks its end.
    std::memcpy(item + at + 1, s.text, n);
}
