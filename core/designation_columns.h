// Designation columns: the texts of a symbol reference that label fields, list windows and exports show, and the
// comparisons by which lists sort references.
#pragma once

#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/short_string.h"

// Field texts of a symbol reference (or of a contact slot where noted).
void KenGetDesignationCol(ShortString& out, uint32_t ref, uint32_t flags);
void KenGetOrtCol(ShortString& out, uint32_t ref, uint32_t flags);
void SymRefGetPinLabelCol(ShortString& out, uint32_t ref, int n);
void SymRefGetArticleField(ShortString& out, uint32_t ref, int n);
void SymRefGetTextCol(ShortString& out, uint32_t ref, uint32_t code);
void SymRefGetFieldText(ShortString& out, uint32_t ref, uint32_t code, int n);
void SymRefGetFieldTextByCode(ShortString& out, uint32_t ref, uint32_t code);

// Comparisons of references: -1, 0 or 1.
int SymRefCompareByKey(uint32_t a, uint32_t b, uint32_t flags);
// The designation order of the connection list: the designations as the flags show them, in the order of their bytes;
// 0 for two references that show the same designation, so that the list's next key (the pin) decides.
int KenCompareDesignation(uint32_t a, uint32_t b, uint32_t flags);
int KenCompareLetterNumber(uint32_t a, uint32_t b);
int KenCompareLetterPosition(uint32_t a, uint32_t b);
int KenComparePageLetterColumn(uint32_t a, uint32_t b);
int KenCompareNames(uint32_t a, uint32_t b);
int SymRefCompareTypKey(uint32_t a, uint32_t b);
// The article-number order of the lists (SymRefCompareTypKey).
int SymRefCompareArticle(uint32_t a, uint32_t b);
int SymRefCompareTextN(uint32_t a, uint32_t b, int n);
int SymRefComparePinLabel(uint32_t a, uint32_t b);
int ConnectionComparePinLabel(uint32_t wordA, uint32_t wordB);
int ConnectionComparePin(uint32_t wordA, uint32_t wordB);
// A text against field n of an article type: -1, 0 or 1. Options: kCompareCaseInsensitive ignores the case of
// ASCII letters, kCompareNumerically compares runs of digits by their value. 0 when the type has no such field.
constexpr uint32_t kCompareCaseInsensitive = 1;
constexpr uint32_t kCompareNumerically = 64;
// Leading digits read as hexadecimal digits; 0x70000000 for a label that does not begin with a digit.
uint32_t PinSortKey(const ShortString& label);

// Sorted insertion into a word list of indexes whose first word is 0.
void SymRefInsertByKey(DataBuffer* list, uint32_t ref, uint32_t flags);
void SymRefInsertByText0(DataBuffer* list, uint32_t ref);
// The last reference in the list (before its first word) that holds the tag; 0 none, -1 for a tag below 1.
int32_t WordListFindKen(DataBuffer* list, int32_t tag);
