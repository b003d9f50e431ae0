// Automatic attachment of device parts to their heads, PLC point numbering and the first labels of wire numbers.
#include "lists/part_attach.h"

#include <algorithm>
#include <vector>

#include "core/contact_slots.h"
#include "core/device_tags.h"
#include "core/graphic_record.h"
#include "core/number_text.h"
#include "core/numbering.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"

namespace {

constexpr uint32_t kPartMask = 0x1F00;
constexpr uint32_t kAliasWireNumber = 0x20C;

struct Ref {
    uint32_t index;
    SymRef r;
};

// The page's references that attaching and numbering read (its parts, PLC modules and points and the heads its
// parts look for), ascending, through the lists the table keeps by page rather than a walk over every reference of
// the table or of the page: the others pass none of the tests below, and those that do keep their order.
std::vector<Ref> PageRefs(uint32_t page) {
    std::vector<Ref> refs;
    for (uint32_t i : SymRefsAttachingOfPage(page)) {
        SymRef r;
        if (SymRefGetRecord(i, r)) refs.push_back({i, r});
    }
    return refs;
}

// The places in the page's references of those that can be a head: every head has a tag made for itself. The
// searches below walk these alone, from the last to the first, as a walk over every reference of the page would
// meet them; the others never pass a head's test.
class Heads {
public:
    explicit Heads(const std::vector<Ref>& refs) : refs_(refs) {
        for (size_t k = 0; k < refs.size(); ++k)
            if (refs[k].r.kind & kSymOwnTag) places_.push_back(k);
    }
    // After the reference at place k was read again: in or out as its tag now says.
    void Update(size_t k) {
        auto at = std::lower_bound(places_.begin(), places_.end(), k);
        bool in = at != places_.end() && *at == k;
        bool head = (refs_[k].r.kind & kSymOwnTag) != 0;
        if (head && !in) places_.insert(at, k);
        if (!head && in) places_.erase(at);
    }
    // Calls f(ref) for each, last to first.
    template <class F> void ForEachBackwards(F f) const {
        for (auto it = places_.rbegin(); it != places_.rend(); ++it)
            f(refs_[*it]);
    }

private:
    const std::vector<Ref>& refs_;
    std::vector<size_t> places_;
};

// 16-bit arithmetic as the points are stored.
int16_t Add16(int32_t a, int32_t b) {
    return int16_t(a + b);
}

void LinkToHead(uint32_t p, uint32_t h) {
    if (h < 1) return;
    uint32_t tag = SymRefGetKen(h);
    if (tag < 1) return;
    SymRefSetMain(p, h, 0);
    SymRefMoveKen(p, tag);
}

uint32_t FindCableHead(const Heads& heads, const SymRef& p) {
    int32_t bestAbove = 32000, bestLeft = 32000;
    uint32_t result = 0;
    heads.ForEachBackwards([&](const Ref& e) {
        const SymRef& h = e.r;
        if ((h.kind & kPartMask) != (kSymOwnTag | kSymCable)) return;
        if (h.ptH - 8 < p.ptH && p.ptH < h.ptH + 8 && p.ptV > h.ptV && p.ptV - h.ptV < bestAbove) {
            bestAbove = p.ptV - h.ptV;
            result = e.index;
        }
        if (h.ptV - 8 < p.ptV && p.ptV < h.ptV + 8 && p.ptH > h.ptH && p.ptH - h.ptH < bestLeft) {
            bestLeft = p.ptH - h.ptH;
            result = e.index;
        }
    });
    return result;
}

// The nearest head to the left in the same row among those the filter accepts.
template <class Accept> uint32_t FindRowHead(const Heads& heads, const SymRef& p, Accept accept) {
    int32_t best = 32000;
    uint32_t result = 0;
    heads.ForEachBackwards([&](const Ref& e) {
        const SymRef& h = e.r;
        if (!accept(h)) return;
        if (h.ptV - 8 < p.ptV && p.ptV < h.ptV + 8 && p.ptH > h.ptH && p.ptH - h.ptH < best) {
            best = p.ptH - h.ptH;
            result = e.index;
        }
    });
    return result;
}

uint32_t FindContactorHead(const Heads& heads, const SymRef& p) {
    int32_t best = 32000;
    uint32_t result = 0;
    heads.ForEachBackwards([&](const Ref& e) {
        const SymRef& h = e.r;
        uint32_t cls = h.kind & 0x700;
        if ((h.kind & 0x1800) != 0x1800 || (h.kind & 0x1F) != (p.kind & 0x1F)) return;
        if (cls != 0x500 && cls != 0x400) return;
        if (h.ptH < p.ptH - 59 || h.ptH > p.ptH + 20) return;
        int16_t d = Add16(p.ptV - h.ptV, cls == 0x500 ? 161 : 21);
        if (d >= 1 && d < best) {
            best = d;
            result = e.index;
        }
    });
    return result;
}

void AttachContactorPart(uint32_t p, uint32_t h) {
    if (h < 1) return;
    uint32_t tag = SymRefGetKen(h);
    if (tag < 1) return;
    SymRefSetMain(p, h, 0);
    if (SymRefGetKen(p) == tag) return;
    // The contacts linked to the part's own slots follow the part to its new tag.
    uint32_t n = QueCount();
    for (uint32_t q = 1; q <= n; ++q) {
        if (QueGetOwner(q) != p) continue;
        uint32_t contact = QueGetContact(q);
        if (contact < 1 || contact > SymRefCount()) continue;
        SymRefSetKen(contact, tag);
        SymRefSetFlags(contact, kSymMarkTag);
    }
    SymRefMoveKen(p, tag);
}

uint32_t FindModuleHead(const Heads& heads, const SymRef& p) {
    int32_t left = 0, top = 0, right = p.ptH + 40, bottom = p.ptV + 8;
    uint32_t result = 0;
    heads.ForEachBackwards([&](const Ref& e) {
        const SymRef& h = e.r;
        if ((h.kind & kPartMask) != (kSymOwnTag | kSymPlcModule)) return;
        if (left <= h.ptH && h.ptH < right && top <= h.ptV && h.ptV < bottom) {
            result = e.index;
            left = h.ptH - 8;
            top = h.ptV - 8;
        }
    });
    return result;
}

bool InArea(const PlcArea& a, const SymRef& q) {
    return a.left <= q.ptH && q.ptH < a.right && a.top <= q.ptV && q.ptV < a.bottom;
}

} // namespace

void PgeAttachParts(uint32_t page) {
    std::vector<Ref> refs = PageRefs(page);
    Heads heads(refs);
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        SymRef p;
        if (!SymRefGetRecord(it->index, p)) continue;
        uint32_t i = it->index;
        switch (p.kind & kPartMask) {
        case kSymCable:
            LinkToHead(i, FindCableHead(heads, p));
            break;
        case kSymTerminal:
            LinkToHead(i, FindRowHead(heads, p, [](const SymRef& h) {
                           return (h.kind & kPartMask) == (kSymOwnTag | kSymTerminal);
                       }));
            break;
        case kSymDevice: {
            auto head = [](const SymRef& h) { return (h.kind & kPartMask) == (kSymOwnTag | kSymDevice); };
            uint32_t h =
                FindRowHead(heads, p, [&](const SymRef& c) { return head(c) && (c.kind & 0x1F) == (p.kind & 0x1F); });
            if (h == 0) h = FindRowHead(heads, p, head);
            LinkToHead(i, h);
            break;
        }
        case kSymContactor:
            AttachContactorPart(i, FindContactorHead(heads, p));
            break;
        case kSymPlcModule:
            LinkToHead(i, FindModuleHead(heads, p));
            break;
        default:
            break;
        }
        // Later parts see the heads as they are now.
        SymRefGetRecord(i, it->r);
        heads.Update(size_t(refs.rend() - it) - 1);
    }
}

PlcArea PlcModuleArea(uint32_t m, uint32_t page) {
    SymRef mod{};
    SymRefGetRecord(m, mod);
    PlcArea a{Add16(mod.ptH, -8), Add16(mod.ptV, -8), 32000, 32000};
    std::vector<Ref> refs = PageRefs(page);
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        const SymRef& n = it->r;
        if (it->index == m || (n.kind & 0xF00) != kSymPlcModule) continue;
        if (n.ptH > a.left + 40 && n.ptH < a.right)
            a.right = Add16(n.ptH, -8);
        else if (a.left < n.ptH && n.ptH < a.left + 8 && a.top + 8 < n.ptV && n.ptV < a.bottom)
            a.bottom = Add16(n.ptV, -8);
    }
    return a;
}

void PlcModuleNumberPoints(uint32_t m, uint32_t page) {
    SymRef mod;
    if (!SymRefGetRecord(m, mod) || mod.kind == 0) return;
    PlcArea area = PlcModuleArea(m, page);
    int n = 0;
    for (const Ref& q : PageRefs(page)) {
        if ((q.r.kind & kPartMask) != kSymPlcPoint || !InArea(area, q.r)) continue;
        SymRefSetKind(q.index, kSymPlcPoint + uint32_t(n));
        SymRefSetLink(q.index, m);
        ShortString text;
        SymRefGetText(text, q.index, 0);
        bool numbered = false;
        for (int k = 0; k < text.length; ++k)
            numbered |= text.text[k] == '#';
        if (numbered) {
            text.text[text.length - 1] = '#';
            FillNumberTemplateRadix(text, n, '#');
            SymRefSetText(text, q.index, 0);
        }
        SymRefMarkText(q.index, 0);
        uint32_t tag = SymRefGetKen(m);
        if (SymRefGetKen(q.index) != tag) {
            SymRefSetKen(q.index, tag);
            uint32_t partner = SymRefGetMain(q.index);
            if (partner >= 1) SymRefSetKen(partner, tag);
        }
        if (++n > 255) break;
    }
}

void SymRefLinkPagePLC(uint32_t page) {
    std::vector<Ref> refs = PageRefs(page);
    Heads heads(refs);
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        SymRef p;
        if (!SymRefGetRecord(it->index, p) || (p.kind & kPartMask) != kSymPlcModule) continue;
        LinkToHead(it->index, FindModuleHead(heads, p));
        SymRefGetRecord(it->index, it->r);
        heads.Update(size_t(refs.rend() - it) - 1);
    }
    PgeNumberPlcModules(page);
}

void PgeNumberPlcModules(uint32_t page) {
    for (const Ref& m : PageRefs(page))
        if ((m.r.kind & kSymClassMask) == kSymPlcModule) PlcModuleNumberPoints(m.index, page);
}

void GraphicAttachIfRequested(GraphicRecord* g) {
    if (!(RefreshFlags & kRefreshAttach)) return;
    // A page without parts or PLC modules has nothing to attach or number.
    if (g && g->owner > 0 && SymRefPageHasAttaching(uint32_t(g->owner))) {
        PgeAttachParts(uint32_t(g->owner));
        PgeNumberPlcModules(uint32_t(g->owner));
    }
    RefreshFlags &= uint16_t(~kRefreshAttach);
}

void WireNumberInitLabel(uint32_t r) {
    uint32_t kind = SymRefGetKind(r), pins = SymRefGetPins(r);
    if (!pins) return;
    if (kind == kAliasWireNumber)
        WireAliasTakeLabel(r, pins);
    else if (kind == kSymWireNumber)
        WireNumberRenumber(r, pins);
}
