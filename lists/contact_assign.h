// Contact-slot assignment: a contact or PLC point given the designation of a contactor or the address of a module
// input/output is linked to a free slot of the right contact kind on that device, takes the device's tag and
// exchanges texts and connection designations with the slot. Results are message numbers, 0 success.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct Designation;

// Contact kinds in bits 0-4 of a contact word.
constexpr int kContactGeneral = 0;
constexpr int kContactMainFirst = 10;
constexpr int kContactMain3Phase = 14;
constexpr int kContactMain4Phase = 15;
constexpr int kContactDigitalInput = 16;
constexpr int kContactDigitalOutput = 17;
constexpr int kContactAnalogInput = 18;
constexpr int kContactAnalogOutput = 19;

// Result messages (group 13568).
constexpr int32_t kMessageNoDevice = 13570;
constexpr int32_t kMessageNoMainContacts = 13572;
constexpr int32_t kMessageMainContactsTaken = 13573;
constexpr int32_t kMessageNoContactMissing = 13574;
constexpr int32_t kMessageNoSuchContact = 13575;
constexpr int32_t kMessageNoFreeContact = 13576;
constexpr int32_t kMessageNoFreeSuchContact = 13577;
constexpr int32_t kMessageModuleIONotFound = 13602;
constexpr int32_t kMessageModuleIOTaken = 13605;
constexpr int32_t kMessageModuleIODigitalInput = 13606;
constexpr int32_t kMessageModuleIODigitalOutput = 13607;
constexpr int32_t kMessageModuleIOAnalogInput = 13608;
constexpr int32_t kMessageModuleIOAnalogOutput = 13609;

// How SymRefNumberPins numbers the pins of a contact from the slot's contact word.
enum class PinNumbering { Auxiliary, Plc };

int32_t QueAssignByDesignation(const Designation& d, uint32_t r, uint32_t flags);
// A contact typed with a designation assigned to a free slot of the contactor it names (QueAssignByDesignation).
inline int32_t QueAssignContact(const Designation& d, uint32_t r, uint32_t flags) {
    return QueAssignByDesignation(d, r, flags);
}
int32_t QueAssignToDevice(uint32_t r, uint32_t o, int k);
// On success `address` becomes the slot's own text 0; the caller stores it as the point's text 0.
int32_t QueAssignModuleIO(ShortString& address, uint32_t r, int k);
// A bound PLC point assigned to the module input or output its text names (QueAssignModuleIO).
inline int32_t QueAssignPlcPoint(ShortString& address, uint32_t r, int k) {
    return QueAssignModuleIO(address, r, k);
}
void QueLinkContact(uint32_t r, uint32_t o, uint32_t q);

// r's partner becomes the owner o (all field marks); slots of an earlier owner that held r are freed; r takes o's tag.
void SymRefLinkToOwner(uint32_t r, uint32_t o);
void SymRefTakeSlotPins(uint32_t r, uint32_t slotPins);
void SymRefTakeSlotTexts(uint32_t r, uint32_t q);
void SymRefNumberPins(uint32_t r, int16_t word, PinNumbering mode);
// Texts 0 to 4: a's non-empty texts go to b, a's empty ones are filled from b.
void SymRefExchangeTexts(uint32_t a, uint32_t b);
// Every reference with a partner link that carries tag t gets text n.
void SymRefSetTextForTag(const ShortString& text, uint32_t t, int n);
inline constexpr auto& SymRefSetTextOfTagged = SymRefSetTextForTag;
