// Plant ("=") and location ("+") names: two tables that behave alike, written once over a description of the side.
#include "core/names.h"

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"
#include "texts/text_lookup.h"

namespace {

// Keeps the plant and location name tables in step with the pages and device tags that refer to
// them. A Side selects the tables, the sign and the reference field, and the public functions hand
// their Side to shared helpers. Names are referred to by position, counted from 1, so deleting one
// moves the later ones down and Delete renumbers the references in pages and tags. Use counts are
// kept by hand: an index that is stored needs a use added, and one that is dropped must be
// released. An index held in a local variable has to be corrected after any release that deletes.
struct Side {
    // References to the project's own pointers, so that Dispose replaces them in the project and
    // not in a copy.
    DataBuffer*& data;
    DataBuffer*& names;
    char sign;
    bool anl; // true for "=", false for "+"
};

Side AnlSide() {
    return {pro.anlData, pro.anlNames, '=', true};
}
Side OrtSide() {
    return {pro.ortData, pro.ortNames, '+', false};
}

uint32_t PageRef(const Side& s, uint32_t page) {
    return s.anl ? PgeGetAnl(page) : PgeGetOrt(page);
}
uint32_t TagRef(const Side& s, const KenRecord& k) {
    return s.anl ? k.anlRef : k.ortRef;
}
void SetTagRef(const Side& s, KenRecord& k, uint32_t v) {
    (s.anl ? k.anlRef : k.ortRef) = v;
}

uint32_t Count(const Side& s) {
    return TableCount(s.data);
}

int16_t Used(const Side& s, uint32_t i) {
    return TableField(s.data, i, &NameRecord::used);
}

void AddUses(const Side& s, uint32_t i, int delta) {
    TableChange<NameRecord>(s.data, i, [&](NameRecord& r) { r.used = int16_t(r.used + delta); });
}

// AnlShiftOffsets and its "+" twin: the name offsets behind a changed name move by the change.
void ShiftOffsets(const Side& s, uint32_t offset, int32_t change) {
    TableShiftOffsets<NameRecord>(s.data, offset, change);
}

uint32_t Find(const Side& s, const ShortString& text, uint32_t page) {
    // An empty text means the name the given page already has; the result is then that page's
    // reference, unchecked.
    if (text.length == 0) return PageRef(s, page);
    uint32_t n = Count(s);
    for (uint32_t i = 1; i <= n; ++i) {
        NameRecord r;
        TableGet(s.data, i, r);
        if (TextEquals(s.names, r.offset, 0, text)) return i;
    }
    return 0;
}

uint32_t Append(const Side& s, const ShortString& text) {
    if (!s.data || !s.names) return 0;
    int32_t offset = PStringTableAppendString(s.names, text);
    if (offset < 1) return 0;
    // The record starts with one use, which belongs to the caller; adding another for the same
    // holder would count it twice.
    NameRecord r{0, 1, uint32_t(offset)};
    return TableAppend(s.data, r);
}

uint32_t FindOrAdd(const Side& s, const ShortString& text, uint32_t page) {
    uint32_t i = Find(s, text, page);
    // The range test also covers a page reference returned for an empty text. Found or appended,
    // the index comes back with exactly one new use.
    if (i >= 1 && i <= Count(s)) {
        AddUses(s, i, 1);
        return i;
    }
    if (text.length > 0) return Append(s, text);
    return 0;
}

// AnlDelete and its "+" twin, which the releases call when a name has no holder left.
void Delete(const Side& s, uint32_t i) {
    NameRecord r;
    if (!TableGet(s.data, i, r)) return;
    // The record still holds the offset at this point. The text is removed first, then the offsets
    // behind it move by the same change, so that the remaining records keep pointing at their own
    // names.
    int32_t change = TextDeleteRecord(s.names, r.offset);
    ShiftOffsets(s, r.offset, change);
    TableDelete(s.data, i);
    uint32_t pages = PgeCount();
    for (uint32_t p = 1; p <= pages; ++p) {
        uint32_t ref = PageRef(s, p);
        // With name 2 deleted, a reference to 3 becomes 2. A reference to the deleted name itself
        // is not altered here.
        if (ref > i) {
            if (s.anl)
                PgeSetAnl(p, ref - 1);
            else
                PgeSetOrt(p, ref - 1);
        }
    }
    uint32_t tags = KenCount();
    for (uint32_t k = 1; k <= tags; ++k) {
        KenRecord t;
        KenGetRecord(k, t);
        // Tags follow the same rule as pages and are written back only when their reference moved.
        if (TagRef(s, t) > i) {
            SetTagRef(s, t, TagRef(s, t) - 1);
            KenPut(k, t);
        }
    }
}

void Release(const Side& s, uint32_t i) {
    if (i < 1 || i > Count(s)) return;
    AddUses(s, i, -1);
    // Name 1 stays in the table even without uses; ReleaseCheck makes no such exception.
    if (Used(s, i) < 1 && i >= 2) Delete(s, i);
}

int ReleaseCheck(const Side& s, uint32_t i) {
    if (i < 1 || i > Count(s)) return 0;
    AddUses(s, i, -1);
    // The result 1 tells the caller that later names have moved down, so that it can lower an
    // index it still holds.
    if (Used(s, i) <= 0) {
        Delete(s, i);
        return 1;
    }
    return 0;
}

uint32_t Replace(const Side& s, const ShortString& text, uint32_t newIndex, uint32_t oldIndex) {
    if (newIndex == oldIndex) return oldIndex;
    // Comparing the count before and after shows whether Release deleted the old name: with old 2
    // and new 5, the new index becomes 4.
    uint32_t before = Count(s);
    Release(s, oldIndex);
    // Deleting the old name moves every later name down by one; the new index follows its name.
    if (Count(s) < before && oldIndex < newIndex) --newIndex;
    // A typed text takes precedence over newIndex and is appended without a search for an equal
    // name.
    if (text.length > 0) return Append(s, text);
    if (newIndex >= 1 && newIndex <= Count(s)) AddUses(s, newIndex, 1);
    return newIndex;
}

void GetText(const Side& s, ShortString& out, uint32_t i, uint32_t flags) {
    out.length = 0;
    NameRecord r;
    if (!TableGet(s.data, i, r)) return;
    ShortString name;
    TextGet(s.names, r.offset, 0, name, kNameMax);
    // An empty name gives an empty text, without a lone sign.
    if (name.length == 0) return;
    if (flags & kBmkShowSigns) {
        out.text[0] = s.sign;
        out.length = 1;
    }
    for (int k = 0; k < name.length && out.length < 255; ++k)
        out.text[out.length++] = name.text[k];
}

void Dispose(const Side& s) {
    s.data = ReleaseRef(s.data);
    s.names = ReleaseRef(s.names);
}

// Another tag already carries the name the tag would move to.
bool Conflict(const Side& s, uint32_t nameOffset, uint32_t tagAnl, uint32_t tagOrt) {
    ShortString name;
    KenGetNameAt(nameOffset, name);
    // The tag being moved still carries its old index while this runs, so it does not match itself
    // as long as the old and new index differ.
    uint32_t n = KenCount();
    for (uint32_t k = 1; k <= n; ++k) {
        KenRecord t;
        KenGetRecord(k, t);
        if (t.kind == 0) continue;
        if (s.anl) {
            if (t.anlRef != tagAnl) continue;
            // A named tag conflicts with one of the same name under the same plant, whatever the
            // location. A nameless tag is told apart only by its two references, so both must
            // match.
            if (name.length > 0 ? KenNameEquals(name, t.offset) : t.ortRef == tagOrt) return true;
        } else {
            // On the location side a named tag has no conflict; only nameless tags are compared,
            // by plant and location together.
            if (name.length > 0) return false;
            if (t.anlRef == tagAnl && t.ortRef == tagOrt) return true;
        }
    }
    return false;
}

// AnlMoveTags and its "+" twin: the page's device tags move from the old name to the new one.
uint32_t MoveTags(const Side& s, uint32_t page, uint32_t oldIndex, uint32_t newIndex) {
    uint32_t skipped = 0;
    uint32_t refs = SymRefCount();
    for (uint32_t i = 1; i <= refs; ++i) {
        SymRef r;
        SymRefGetRecord(i, r);
        // Both bits of 0x1800 must be set; a reference with just one of them does not move its
        // tag.
        if (r.pgeRef != page || (r.kind & 0x1800) != 0x1800) continue;
        KenRecord t;
        // A tag with several references on the page moves once: after the first, its index is no
        // longer oldIndex.
        if (!KenGetRecord(r.kenRef, t) || TagRef(s, t) != oldIndex) continue;
        bool conflict = s.anl ? AnlConflict(t.offset, newIndex, t.ortRef) : OrtConflict(t.offset, t.anlRef, newIndex);
        // A conflicting tag keeps the old name and its use of it, which also keeps that name from
        // being deleted afterwards.
        if (conflict) {
            ++skipped;
            continue;
        }
        SetTagRef(s, t, newIndex);
        KenPut(r.kenRef, t);
        // One use passes from the old name to the new. The plain decrement does not delete, so
        // both indexes stay valid throughout the loop.
        if (s.anl) {
            AnlRetain(newIndex);
            AnlDecrement(oldIndex);
        } else {
            OrtRetain(newIndex);
            OrtDecrement(oldIndex);
        }
        // The tag's references on other pages show the new name at their next refresh.
        SymRefMarkSameKen(0, r.kenRef);
    }
    return skipped;
}

void SetPageRef(const Side& s, uint32_t page, uint32_t index) {
    if (s.anl)
        PgeSetAnl(page, index);
    else
        PgeSetOrt(page, index);
}

uint32_t SetPageText(const Side& s, const ShortString& text, uint32_t page) {
    uint32_t newIndex = FindOrAdd(s, text, 0);
    if (newIndex < 1) return 0;
    uint32_t oldIndex = PageRef(s, page);
    SetPageRef(s, page, newIndex);
    uint32_t count = 0;
    // The page itself accounts for one use of the old name; only a second use means that tags may
    // have to move.
    if (oldIndex != newIndex && (s.anl ? AnlGetUsed(oldIndex) : OrtGetUsed(oldIndex)) >= 2)
        count = MoveTags(s, page, oldIndex, newIndex);
    // If the page already had this name, this takes back the use that FindOrAdd added. Otherwise
    // it gives up the page's use, and it must come after the page has its new reference.
    ReleaseCheck(s, oldIndex);
    return count;
}

uint32_t SetRange(const Side& s, const ShortString& typed, uint32_t first, uint32_t last) {
    ShortString text = typed;
    // The cleaning works on a copy, so the caller's text stays as typed; a result of 0 ends the
    // call before a name is added.
    if (AnlCleanText(text, pro.bmk) == 0) return 0;
    uint32_t newIndex = FindOrAdd(s, text, 0);
    if (newIndex < 1 || first > last) return 0;
    uint32_t result = 0;
    // FindOrAdd has already counted one use, which the first changed page takes over. Three
    // changed pages therefore add only two more.
    bool useTaken = false;
    // The slot limit bounds the loop even when last is far larger than the page map.
    for (uint32_t n = first; n <= last && n < uint32_t(kPageMapSlots); ++n) {
        uint32_t p = PgeMapGet(n);
        // Numbers without a page are gaps in the numbering and are skipped.
        if (p == 0) continue;
        uint32_t oldIndex = PageRef(s, p);
        if (oldIndex == newIndex) continue;
        SetPageRef(s, p, newIndex);
        if (useTaken) AddUses(s, newIndex, 1);
        useTaken = true;
        if (Used(s, oldIndex) >= 2 && MoveTags(s, p, oldIndex, newIndex) > 0) result = 1;
        // Deleting a lower name moves the new one down: with old 2 and new 5, the following pages
        // must receive 4. Delete has already corrected the pages set so far.
        if (ReleaseCheck(s, oldIndex) && oldIndex < newIndex) --newIndex;
    }
    // No page took the name: give back the use that finding or adding it counted.
    if (!useTaken) ReleaseCheck(s, newIndex);
    return result;
}

uint32_t ForNumber(const Side& s, uint32_t number) {
    // An empty table gets its first name from a field label, and Append counts the use for the new
    // page.
    if (Count(s) == 0) {
        ShortString label;
        GetFieldLabel(label, 184, s.anl ? 42 : 43);
        return Append(s, label);
    }
    // Otherwise the new page takes over the name of the nearest page below its number.
    uint32_t index = PageRef(s, PgeNearestBelow(number));
    if (index >= 1 && index <= Count(s)) AddUses(s, index, 1);
    return index;
}

} // namespace

uint32_t AnlCount() {
    return Count(AnlSide());
}
uint32_t AnlFind(const ShortString& text, uint32_t page) {
    return Find(AnlSide(), text, page);
}
uint32_t AnlFindOrAdd(const ShortString& text, uint32_t page) {
    return FindOrAdd(AnlSide(), text, page);
}
uint32_t AnlAppend(const ShortString& text) {
    return Append(AnlSide(), text);
}
// The index is returned unchanged, so the call can stand where the index is stored.
uint32_t AnlRetain(uint32_t i) {
    AddUses(AnlSide(), i, 1);
    return i;
}
// Lowers the count without deleting at zero, so no index changes; AnlRelease may delete and
// renumber.
void AnlDecrement(uint32_t i) {
    AddUses(AnlSide(), i, -1);
}
void AnlRelease(uint32_t i) {
    Release(AnlSide(), i);
}
uint32_t AnlReplace(const ShortString& text, uint32_t n, uint32_t o) {
    return Replace(AnlSide(), text, n, o);
}
int16_t AnlGetUsed(uint32_t i) {
    return Used(AnlSide(), i);
}
void AnlGetText(ShortString& out, uint32_t i, uint32_t flags) {
    GetText(AnlSide(), out, i, flags);
}
void AnlDispose() {
    Dispose(AnlSide());
}

uint32_t OrtCount() {
    return Count(OrtSide());
}
uint32_t OrtFind(const ShortString& text, uint32_t page) {
    return Find(OrtSide(), text, page);
}
uint32_t OrtFindOrAdd(const ShortString& text, uint32_t page) {
    return FindOrAdd(OrtSide(), text, page);
}
uint32_t OrtAppend(const ShortString& text) {
    return Append(OrtSide(), text);
}
uint32_t OrtRetain(uint32_t i) {
    AddUses(OrtSide(), i, 1);
    return i;
}
void OrtDecrement(uint32_t i) {
    AddUses(OrtSide(), i, -1);
}
void OrtRelease(uint32_t i) {
    Release(OrtSide(), i);
}
uint32_t OrtReplace(const ShortString& text, uint32_t n, uint32_t o) {
    return Replace(OrtSide(), text, n, o);
}
int16_t OrtGetUsed(uint32_t i) {
    return Used(OrtSide(), i);
}
void OrtGetText(ShortString& out, uint32_t i, uint32_t flags) {
    GetText(OrtSide(), out, i, flags);
}
void OrtDispose() {
    Dispose(OrtSide());
}

// The new index is the second argument here, while OrtConflict takes it as the third; both keep
// the order plant, location.
bool AnlConflict(uint32_t nameOffset, uint32_t newAnl, uint32_t tagOrt) {
    return Conflict(AnlSide(), nameOffset, newAnl, tagOrt);
}
bool OrtConflict(uint32_t nameOffset, uint32_t tagAnl, uint32_t newOrt) {
    return Conflict(OrtSide(), nameOffset, tagAnl, newOrt);
}

// Returns how many tag references were left on the old name because of a conflict.
uint32_t PgeSetAnlText(const ShortString& text, uint32_t page) {
    return SetPageText(AnlSide(), text, page);
}
uint32_t PgeSetOrtText(const ShortString& text, uint32_t page) {
    return SetPageText(OrtSide(), text, page);
}
// Returns 1 when at least one tag kept its old name, not a number of tags.
uint32_t PgeSetAnlRange(const ShortString& t, uint32_t f, uint32_t l) {
    return SetRange(AnlSide(), t, f, l);
}
uint32_t PgeSetOrtRange(const ShortString& t, uint32_t f, uint32_t l) {
    return SetRange(OrtSide(), t, f, l);
}
uint32_t PgeAnlForNumber(uint32_t number) {
    return ForNumber(AnlSide(), number);
}
uint32_t PgeOrtForNumber(uint32_t number) {
    return ForNumber(OrtSide(), number);
}
