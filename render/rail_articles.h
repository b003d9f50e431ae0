// Article helpers of the cabinet layout: sizes and mounting of a device's article, and the devices of a cabinet
// list that take room on a rail, with their position numbers.
#pragma once

#include <cstdint>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/short_string.h"

// Article field numbers of the layout.
constexpr int kArticleMounting = 15;
constexpr int kArticleWidth = 16;
constexpr int kArticleHeight = 17;
constexpr int kArticleSymbol = 19;

// Mounting codes of accessories: "A-FL" 17, "A-FC" 18, "A-FR" 19, "A-A" 20, "A-B" 21; 0 for every other text.
int32_t TypGetMountingCode(uint32_t type);
inline constexpr auto& ArticleMountingType = TypGetMountingCode;
// The field's text read as a leading decimal number (0 when there is none) times the scale.
float TypGetDimension(uint32_t type, int field, float scale);
inline constexpr auto& ArticleFieldNumber = TypGetDimension;
// Article width of the reference's type in millimetres.
float SymRefGetArticleWidth(uint32_t reference);
// The library symbol named by the article's "Symbol" field; 0 when empty.
uint32_t SymRefGetArticleSymbolId(uint32_t reference);
// True when |width| > |height|.
bool RectIsHorizontal(const FloatRect& r);

// A new word list (word 0 is 0) of the references of cabinet list `list` whose article width is above 0; none
// when the list does not exist. The caller releases it.
DataBuffer* CabListArticleRefs(uint32_t list);
// The reference's position number in the list ("#####"): consecutive entries of one device share a number. Empty
// when the reference is not in the list.
void CabGetPositionNumber(ShortString& out, uint32_t list, uint32_t reference);
