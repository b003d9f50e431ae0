/*
 * Turns an article's text fields into numbers for the layout and picks the entries of a cabinet
 * list that take room on a rail. CabListArticleRefs and CabGetPositionNumber walk the list with
 * the same width test, so the collected references and the position numbers agree on which entries
 * count.
 */
#include "render/rail_articles.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/number_text.h"
#include "core/project_lists.h"
#include "core/record_array.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"

int32_t TypGetMountingCode(uint32_t type) {
    ShortString s;
    TypGetField(s, type, kArticleMounting);
    std::string text = ShortStringToStd(s);
    if (text == "A-FL") return 17;
    if (text == "A-FC") return 18;
    if (text == "A-FR") return 19;
    if (text == "A-A") return 20;
    if (text == "A-B") return 21;
    return 0;
}

float TypGetDimension(uint32_t type, int field, float scale) {
    ShortString s;
    TypGetField(s, type, field);
    if (s.length == 0) return 0;
    return float(TextLeadingNumber(ShortStringView(s))) * scale;
}

float SymRefGetArticleWidth(uint32_t reference) {
    return TypGetDimension(SymRefGetTyp(reference), kArticleWidth, 1.0f);
}

uint32_t SymRefGetArticleSymbolId(uint32_t reference) {
    ShortString code;
    SymRefGetTypField(code, reference, kArticleSymbol);
    return code.length ? SymbolGetSign(code) : 0;
}

bool RectIsHorizontal(const FloatRect& r) {
    return std::fabs(r.w) > std::fabs(r.h);
}

DataBuffer* CabListArticleRefs(uint32_t list) {
    uint32_t offset = CabGetListOffset(list);
    if (!offset) return nullptr;
    // A list that exists but has no such entry still gives a buffer, holding just word 0.
    DataBuffer* out = WordListCreate(1);
    WordListAppend(out, 0);
    uint32_t n = CabGetWord(offset);
    for (uint32_t j = 1; j <= n; ++j) {
        uint32_t ref = CabGetEntry(offset, j);
        if (ref && SymRefGetArticleWidth(ref) > 0) WordListAppend(out, int32_t(ref));
    }
    return out;
}

void CabGetPositionNumber(ShortString& out, uint32_t list, uint32_t reference) {
    out.length = 0;
    uint32_t offset = CabGetListOffset(list);
    if (!offset || !reference) return;
    uint32_t n = CabGetWord(offset);
    int32_t counter = 0;
    uint32_t lastTag = 0;
    bool first = true;
    for (uint32_t j = 1; j <= n; ++j) {
        uint32_t ref = CabGetEntry(offset, j);
        // Entries skipped here leave lastTag alone, so an article without width between two
        // entries of one device does not split their number.
        if (!ref || SymRefGetArticleWidth(ref) <= 0) continue;
        uint32_t tag = SymRefGetKen(ref);
        // Tags 7, 7, 9, 7 give 1, 1, 2, 3: a device that comes back later gets a new number. The
        // flag starts the count at 1 even when the first tag is 0.
        if (first || tag != lastTag) ++counter;
        first = false;
        lastTag = tag;
        if (ref == reference) {
            FillNumberTemplateText(out, "#####", counter);
            return;
        }
    }
}
