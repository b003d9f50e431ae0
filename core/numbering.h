// Automatic numbering: device names generated from letter, running number or position code under the project's
// numbering style and norm; the search for free numbers and indexes; renumbering; wire numbers.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct Designation;

void KenFormatName(Designation& d, uint32_t flags);
int32_t KenNextNumber(uint32_t letter);
uint8_t KenFreeIndex(uint32_t exceptTag, int32_t position, uint32_t letter);
void KenPrepareNumbering(Designation& d, uint32_t flags);
void KenRenumber(uint32_t ref, uint32_t flags);
void SymRefRenumber(uint32_t ref, uint32_t flags);
void SymRefRenumberFresh(uint32_t ref, uint32_t flags);
void SymRefRenumberIfPositional(uint32_t ref, uint32_t flags);
void KenRenumberAll();
void KenCreateForRef(Designation& d, uint32_t ref, uint32_t flags);
void KenCreateForTerminal(Designation& d, uint32_t ref, uint32_t flags);

// Wire numbers (references of kind 0xA0C) keep their number in label 0 of their pin list.
constexpr uint32_t kSymWireNumber = 0xA0C;
void WireAssign(uint32_t ref, uint32_t pins);
void WireCopyFromLeft(uint32_t ref, uint32_t pins);
void WireRenumberLabel(uint32_t ref, uint32_t pins, int32_t base);
uint32_t WireFindByLabel(const ShortString& text, uint32_t except);
