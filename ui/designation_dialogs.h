// Dialogs that edit the electrical naming of a project: a new "=" or "+" name for a range of pages, the renumbering
// of terminals or cables, the potential of a connection point or a connection number, and the kind and connection
// numbers of cross-references. The callers fill the record with the current values and apply it only when the dialog
// ends with 1; nothing is written on Cancel.
#pragma once

#include <cstdint>

#include "core/short_string.h"
#include "ui/value_dialogs.h"

struct Menu;

struct NameRangeRecord {
    int32_t kind; // 10 "=" name, 11 "+" name
    int32_t firstPage;
    int32_t lastPage;
    uint32_t maximumLength; // bytes, the length byte included
    ShortString name;
};

struct RenumberRecord {
    uint32_t kind;     // device-tag kind: 0x300 terminal strips, 0x200 cables
    int32_t selection; // device tag index, 0 all
    uint16_t first;    // first number
    uint16_t reserve;  // reserve sign in the low byte, numbering in the high byte (0 all, 1 only in number fields)
};

struct CrossRefRecord {
    uint16_t code;          // in: class bits 8-10 and kind bits 0-4; out: the kind alone
    uint16_t unused;        // not touched
    uint8_t numbers[4][16]; // the connection numbers, short strings of at most 15 bytes
};
static_assert(sizeof(CrossRefRecord) == 68);

struct ContactRefRecord {
    uint16_t code; // kind bits 0-4, numbering bits 5-7, contact number bits 8-15
};

// Dialog 8410 ("=") or 8411 ("+"): 1 OK, 0 Cancel.
int DialogNameRange(NameRangeRecord& record, int32_t dialogId);
// Dialog 8420 (terminals) or 8421 (cables).
int DialogRenumber(RenumberRecord& record, int32_t dialogId);
// Dialog 8610 (potential) or 8620 (connection number); the record's name is the text.
int DialogRunConnectionText(NameDialogRecord& record, int32_t dialogId);
inline constexpr auto& DialogRunText = DialogRunConnectionText;
// Dialog 8630 (create) or 8631 (change).
int DialogRunCrossRef(CrossRefRecord& record, int32_t dialogId);
inline constexpr auto& DialogRunCrossReference = DialogRunCrossRef;
// Dialog 8640.
int DialogRunContactRef(ContactRefRecord& record, int32_t dialogId);
inline constexpr auto& DialogRunNumber = DialogRunContactRef;
// The "Renumber" pop-up: "All" (tag 0), a separator, and the device tags of the record's kind sorted by name, each
// tagged with its index; the record's selection checked ("All" when it names none of them).
Menu* RenumberPopupCreate(int32_t menuId, const RenumberRecord& record);

// The contact-kind pop-up's item (0-based) for a kind code and back: codes 1 to 19 are items 0 to 18, 30 and 31 the
// items after the separator. The codes 27 and 28, which documents may hold for the analog input and output, read as
// items 17 and 18.
int ContactKindItem(int32_t kind);
int32_t ContactKindCode(int item);
