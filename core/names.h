// Plant ("=") and location ("+") names of the open project: anlData and ortData with one name each, counted uses,
// and the changes of a page's name that carry the device tags of the page along.
#pragma once

#include <cstdint>

#include "core/short_string.h"

// One "=" or "+" name, 8 bytes.
struct NameRecord {
    uint16_t state;  // not used, 0
    int16_t used;    // number of holders (pages and device tags)
    uint32_t offset; // byte offset of the name in the name table
};
static_assert(sizeof(NameRecord) == 8);
using AnlRecord = NameRecord;
using OrtRecord = NameRecord;

constexpr int kNameMax = 30;

// "=" names.
uint32_t AnlCount();
uint32_t AnlFind(const ShortString& text, uint32_t page);
uint32_t AnlFindOrAdd(const ShortString& text, uint32_t page);
uint32_t AnlAppend(const ShortString& text);
uint32_t AnlRetain(uint32_t i);
void AnlDecrement(uint32_t i);
void AnlRelease(uint32_t i);
uint32_t AnlReplace(const ShortString& text, uint32_t newIndex, uint32_t oldIndex);
int16_t AnlGetUsed(uint32_t i);
void AnlGetText(ShortString& out, uint32_t i, uint32_t flags);
void AnlDispose();

// "+" names: the same operations on ortData.
uint32_t OrtCount();
uint32_t OrtFind(const ShortString& text, uint32_t page);
uint32_t OrtFindOrAdd(const ShortString& text, uint32_t page);
uint32_t OrtAppend(const ShortString& text);
uint32_t OrtRetain(uint32_t i);
void OrtDecrement(uint32_t i);
void OrtRelease(uint32_t i);
uint32_t OrtReplace(const ShortString& text, uint32_t newIndex, uint32_t oldIndex);
int16_t OrtGetUsed(uint32_t i);
void OrtGetText(ShortString& out, uint32_t i, uint32_t flags);
void OrtDispose();

// Conflict tests for moving a device tag to another name.
bool AnlConflict(uint32_t nameOffset, uint32_t newAnl, uint32_t tagOrt);
bool OrtConflict(uint32_t nameOffset, uint32_t tagAnl, uint32_t newOrt);

// Page names.
uint32_t PgeSetAnlText(const ShortString& text, uint32_t page);
uint32_t PgeSetOrtText(const ShortString& text, uint32_t page);
uint32_t PgeSetAnlRange(const ShortString& text, uint32_t first, uint32_t last);
uint32_t PgeSetOrtRange(const ShortString& text, uint32_t first, uint32_t last);
// The name a new page with that number takes, with one use added.
uint32_t PgeAnlForNumber(uint32_t number);
uint32_t PgeOrtForNumber(uint32_t number);
