// Renumbering: device names formed anew, devices numbered anew per letter, connection designations of terminal
// strips and cables counted anew, and page numbers changed with everything that depends on a page's position codes.
#pragma once

#include <cstdint>

void DocRenameAll(uint32_t f, uint32_t page);
inline constexpr auto& KenReformatAll = DocRenameAll;
void KenRenumberDevices(uint32_t f);
// tag < 1: every terminal (or cable) tag, each from s; o: only labels made of digits are renumbered.
void TerminalsRenumber(int32_t tag, int32_t s, bool o, uint32_t f);
void CablesRenumber(int32_t tag, int32_t s, bool o, uint32_t f);

void PgeShiftPositions(uint32_t page, int32_t d10);
void PgeShiftNumber(uint32_t page, int32_t d);
// The page's number becomes n; returns n minus the old number (0 when it was n already).
int32_t PgeSetNumber(uint32_t page, int32_t n);
void PgeMoveRange(int32_t a, int32_t b, int32_t t);
void PgeShiftMarked(int32_t d);
