// The file's numbers of a page document's references, by drawing record.
#include "core/file_numbers.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "core/geometry.h"
#include "core/object_items.h"

namespace {

// The numbers a page's file gave, and what the page writes for numbers of its own: a reference the file gave no
// number (a symbol placed after opening) is written with a number above all of the file's, taken once and kept, so
// that it never stands for another reference of the page. A page the edition did not number keeps its own.
struct Kind {
    std::unordered_map<uint32_t, uint32_t> file; // by the edition's number
    std::unordered_map<uint32_t, uint32_t> added;
    uint32_t highest = 0; // the highest number written so far

    void Keep(uint32_t own, uint32_t number) {
        file[own] = number;
        highest = std::max(highest, number);
    }
    uint32_t Written(uint32_t own) {
        if (own == 0 || file.empty()) return own;
        if (auto it = file.find(own); it != file.end()) return it->second;
        auto [it, made] = added.emplace(own, highest + 1);
        if (made) highest = it->second;
        return it->second;
    }
    bool Has(uint32_t own) const { return file.count(own) != 0; }
};

struct Numbers {
    Kind symbols, slots;
    // By the edition's symbol reference: the file's main reference.
    std::unordered_map<uint32_t, uint32_t> mains;
    // By the file's symbol reference: the main reference the file wrote where the reader took another.
    std::unordered_map<uint32_t, uint32_t> read;
    std::vector<FileListHead> lists;
};

bool SameTable(const FileListHead& kept, const ListItemHead& a) {
    return RectEqual(kept.frame, a.frame) && kept.kind == a.kind && kept.choice == a.choice;
}

std::unordered_map<const GraphicRecord*, Numbers>& Kept() {
    static std::unordered_map<const GraphicRecord*, Numbers> kept;
    return kept;
}

Numbers* Find(const GraphicRecord* g) {
    auto it = Kept().find(g);
    return it == Kept().end() ? nullptr : &it->second;
}


} // namespace

void FileNumbersKeepSymbol(GraphicRecord* g, uint32_t own, uint32_t file) {
    if (g && own != 0) Kept()[g].symbols.Keep(own, file);
}

void FileNumbersKeepSlot(GraphicRecord* g, uint32_t own, uint32_t file) {
    if (g && own != 0) Kept()[g].slots.Keep(own, file);
}

void FileNumbersKeepMain(GraphicRecord* g, uint32_t ownSymbol, uint32_t fileMain) {
    if (g && ownSymbol != 0) Kept()[g].mains[ownSymbol] = fileMain;
}

void FileNumbersReadMain(GraphicRecord* g, uint32_t fileSymbol, uint32_t fileMain) {
    if (g && fileSymbol != 0) Kept()[g].read[fileSymbol] = fileMain;
}

uint32_t FileNumberReadMain(const GraphicRecord* g, uint32_t fileSymbol, uint32_t read) {
    const Numbers* n = Find(g);
    if (!n) return read;
    auto it = n->read.find(fileSymbol);
    return it == n->read.end() ? read : it->second;
}

void FileNumbersForgetRead(GraphicRecord* g) {
    auto it = Kept().find(g);
    if (it != Kept().end()) it->second.read.clear();
}

uint32_t FileNumberOfSymbol(const GraphicRecord* g, uint32_t own) {
    Numbers* n = Find(g);
    return n ? n->symbols.Written(own) : own;
}

uint32_t FileNumberOfSlot(const GraphicRecord* g, uint32_t own) {
    Numbers* n = Find(g);
    return n ? n->slots.Written(own) : own;
}

uint32_t FileNumberOfMain(const GraphicRecord* g, uint32_t ownSymbol, uint32_t ownMain) {
    Numbers* n = Find(g);
    if (!n || ownSymbol == 0) return ownMain;
    // A main reference of another symbol of the open pages is written with the number its own page's file gave it
    // (the references of all open pages are numbered together); a symbol that is its own main reference, or whose
    // main reference lies on a page that is not open, with the file's.
    if (ownMain != 0 && ownMain != ownSymbol) {
        if (!n->symbols.Has(ownMain))
            for (auto& [other, numbers] : Kept())
                if (other != g && numbers.symbols.Has(ownMain)) return numbers.symbols.Written(ownMain);
        return n->symbols.Written(ownMain);
    }
    auto it = n->mains.find(ownSymbol);
    if (it != n->mains.end()) return it->second;
    auto read = n->read.find(ownSymbol);
    return read != n->read.end() ? read->second : ownMain;
}

void FileNumbersKeepList(GraphicRecord* g, const uint8_t* listItem) {
    ListItemHead a{};
    if (!g || !ItemLoad(listItem, a)) return;
    FileListHead kept{a.frame, a.kind, a.choice, a.number, a.first, {}};
    const int32_t room = int32_t((ItemSize(listItem) - sizeof(ListItemHead)) / 4);
    for (int32_t k = 0; k < a.rows && k < room; ++k)
        kept.rows.push_back(ItemI32(listItem, sizeof(ListItemHead) + 4 * size_t(k)));
    Kept()[g].lists.push_back(std::move(kept));
}

const FileListHead* FileNumbersListHead(const GraphicRecord* g, const uint8_t* listItem) {
    const Numbers* n = Find(g);
    ListItemHead a{};
    if (!n || !ItemLoad(listItem, a)) return nullptr;
    for (const FileListHead& kept : n->lists)
        if (SameTable(kept, a)) return &kept;
    return nullptr;
}

void FileNumbersForget(const GraphicRecord* g) {
    Kept().erase(g);
}
