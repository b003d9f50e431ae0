// The file's numbers of a page document's references, by drawing record.
#include "core/file_numbers.h"

#include <unordered_map>

namespace {

struct Numbers {
    std::unordered_map<uint32_t, uint32_t> symbols, slots;
    // By the edition's symbol reference: the file's main reference.
    std::unordered_map<uint32_t, uint32_t> mains;
};

std::unordered_map<const GraphicRecord*, Numbers>& Kept() {
    static std::unordered_map<const GraphicRecord*, Numbers> kept;
    return kept;
}

const Numbers* Find(const GraphicRecord* g) {
    auto it = Kept().find(g);
    return it == Kept().end() ? nullptr : &it->second;
}

uint32_t Lookup(const std::unordered_map<uint32_t, uint32_t>& map, uint32_t own) {
    auto it = map.find(own);
    return it == map.end() ? own : it->second;
}

} // namespace

void FileNumbersKeepSymbol(GraphicRecord* g, uint32_t own, uint32_t file) {
    if (g && own != 0) Kept()[g].symbols[own] = file;
}

void FileNumbersKeepSlot(GraphicRecord* g, uint32_t own, uint32_t file) {
    if (g && own != 0) Kept()[g].slots[own] = file;
}

void FileNumbersKeepMain(GraphicRecord* g, uint32_t ownSymbol, uint32_t fileMain) {
    if (g && ownSymbol != 0) Kept()[g].mains[ownSymbol] = fileMain;
}

uint32_t FileNumberOfSymbol(const GraphicRecord* g, uint32_t own) {
    const Numbers* n = Find(g);
    return n && own != 0 ? Lookup(n->symbols, own) : own;
}

uint32_t FileNumberOfSlot(const GraphicRecord* g, uint32_t own) {
    const Numbers* n = Find(g);
    return n && own != 0 ? Lookup(n->slots, own) : own;
}

uint32_t FileNumberOfMain(const GraphicRecord* g, uint32_t ownSymbol, uint32_t ownMain) {
    const Numbers* n = Find(g);
    if (!n || ownSymbol == 0) return ownMain;
    // A main reference of another symbol of the open pages is written with its own file number; a symbol that is
    // its own main reference, or whose main reference lies on a page that is not open, with the file's.
    if (ownMain != 0 && ownMain != ownSymbol) return Lookup(n->symbols, ownMain);
    auto it = n->mains.find(ownSymbol);
    return it != n->mains.end() ? it->second : ownMain;
}

void FileNumbersForget(const GraphicRecord* g) {
    Kept().erase(g);
}
