// DXF import tests of texts, blocks and dimensions: multi-entity runs and what they leave.
#include "dxf_page_run_testutil.h"

#include "render/drawing_stream.h"

// Builds the next context completely before it replaces the old one, since the carried state is
// taken out of the old context, which the final move destroys. The appended EOF is what ends the
// loop in Run.
void DXFPageRun::Reset(const std::string& groups) {
    auto next = std::make_unique<DXFTestContext>(groups + DXFGroups({{0, "EOF"}}), g, options);
    DXFImportContext& c = next->c;
    if (t) {
        std::swap(c.blocks, t->c.blocks);
        std::swap(c.handleMap, t->c.handleMap);
        // Only the insideSymbol bit comes from the previous context; the other option bits are
        // taken afresh from the options member.
        c.options = (c.options & ~DXFImportOptions::insideSymbol) | (t->c.options & DXFImportOptions::insideSymbol);
        c.symbolKind = t->c.symbolKind;
        c.symbolOrigin = t->c.symbolOrigin;
        c.kenPrefix = t->c.kenPrefix;
        c.lastTag = t->c.lastTag;
        c.ownerHandle = t->c.ownerHandle;
    }
    c.attribMode = attribMode;
    c.scale = scale;
    c.scaleX = scale;
    // Negative because page y runs down: with scale 1 and offsetY 1000, a DXF y of 100 lands at
    // 900.
    c.scaleY = -scale;
    c.offsetX = offsetX;
    c.offsetY = offsetY;
    t = std::move(next);
}

// The first name is read here, then each dispatch has to leave the next entity's name in the
// context. A result of zero or less stops the run before EOF.
int32_t DXFPageRun::Run(const std::string& groups, DXFPass pass, DataBuffer* stream) {
    Reset(groups);
    int32_t result = DXFReadGroupName(t->c);
    while (result > 0 && !DXFNameIs(t->c.entityName, "EOF"))
        result = DXFDispatchEntity(t->c, pass, stream);
    return result;
}

void DXFPageRun::DefineBlock(const std::string& name, const std::string& groups) {
    DataBuffer* s = StreamCreate(0, 0, 0, 0, 0x41430001u + uint32_t(t->c.blocks.size()), 0, 0);
    ShortString blockName = ShortStringFrom(name);
    StreamAddName(s, blockName);
    StreamAddOrigin(s, 0, 0);
    // Blocks are read without the page's offset, from the stream pen's start state.
    float x = offsetX, y = offsetY;
    // Reset copies these members into the context, so they must be zero before Run and are put
    // back after it.
    offsetX = offsetY = 0;
    StreamResetPen(0);
    Run(groups, DXFPass::Block, s);
    offsetX = x, offsetY = y;
    StreamAddMark(s, kStmEnd);
    StreamUpdateBounds(s, false);
    // Run has replaced the context, so t->c is looked up again here; the earlier blocks were
    // swapped into it.
    t->c.blocks.push_back(DXFBlockRecord{blockName, s});
}

uint8_t* DXFPageRun::Attribute(int32_t i, uint16_t code) const {
    ObjectEntry* e = Entry(i);
    for (uint8_t* item = e ? ObjItemFirst(g, e->offset) : nullptr; item; item = ObjItemNext(g, e->offset, item))
        if (ItemCode(item) == code) return item;
    return nullptr;
}

std::string DXFPageRun::Text(int32_t i) const {
    uint8_t* item = Main(i);
    if (!item) return {};
    // The cast keeps only the low byte of the item code, which is the kind.
    uint8_t kind = uint8_t(ItemCode(item));
    if (kind == kKindText || kind == kKindFeld)
        return std::string(reinterpret_cast<const char*>(ItemTextBytes(item)), size_t(ItemTextLength(item)));
    return ShortStringToStd(ItemShortString(item, sizeof(FieldItemHead)));
}

std::vector<std::string> DXFStreamTexts(const DataBuffer* s) {
    std::vector<std::string> texts;
    const uint8_t* bytes = DataBytes(s);
    size_t limit = StreamLimit(bytes, DataLength(s));
    // An offset of 0 from StreamNextOffset ends the walk.
    for (size_t at = kStreamHeaderSize; at; at = StreamNextOffset(bytes, limit, at)) {
        if (!StreamItemSpan(bytes, limit, at)) break;
        if (ItemCode(bytes + at) == kStmText) texts.push_back(ShortStringToStd(StreamItemText(bytes + at)));
    }
    return texts;
}
