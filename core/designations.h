// Designations: parsing "=plant+location-device:pin" texts, the display flags that decide how they are shown
// and numbered, and resolving a parsed designation against the project's name and tag tables.
#pragma once

#include <cstdint>

#include "core/short_string.h"

// BmkFlags bits.
constexpr uint32_t kBmkStyleMask = 0x7; // numbering style: 0 manual, 2 numbered, 4 by path, 5 by page
constexpr uint32_t kBmkStyleNumbered = 2;
constexpr uint32_t kBmkStyleByPath = 4;
constexpr uint32_t kBmkStyleByPage = 5;
constexpr uint32_t kBmkPositional = 0x4;      // styles 4 to 7
constexpr uint32_t kBmkFreshIndex = 0x80;     // with a positional style: renumbering takes a fresh index
constexpr uint32_t kBmkShowSigns = 0x10;      // "=", "+", "-" in front of the parts
constexpr uint32_t kBmkCapitals = 0x400;      // typed a-z become capitals
constexpr uint32_t kBmkNormTerminals = 0x800; // terminals and cables numbered by the compact form
constexpr uint32_t kBmkShowOrt = 0x2000;
constexpr uint32_t kBmkShowAnl = 0x4000;
constexpr uint32_t kBmkNameOnly = 0x10000; // matching: compare device names alone

// Longest part of a designation ("=", "+", "-" or ":") kept by the parser, in bytes.
constexpr int kDesignationPartMax = 30;
// Longest name taken whole in manual mode.
constexpr int kDesignationNameMax = 31;

// A parsed designation; a working record that is never stored.
struct Designation {
    uint8_t letter1;     // first letter of the device name (a character, or a letter code 1..26 taken from a tag)
    uint8_t letter2;     // second letter, or '.'
    uint8_t char3;       // third character; in numbering the index
    uint8_t dot;         // '.' when a dot was seen (EN style)
    int32_t number;      // device number: the digits of the name
    int32_t position;    // the number again after parsing; a position code before numbering
    uint32_t tag;        // index of a matching device tag, 0 none
    uint32_t anl;        // index of the "=" name, 0 not found
    uint32_t ort;        // index of the "+" name, 0 not found
    ShortString name;    // "-" part
    ShortString anlText; // "=" part
    ShortString ortText; // "+" part
    ShortString pinText; // ":" part
};

// Parsing and flags.
bool KenParseDesignation(Designation& out, const ShortString& text, uint32_t flags);
uint32_t KenCompactFlags(uint32_t flags);
void ProSetBmkFlags(uint32_t flags);
uint32_t BmkFlagsForKind(uint32_t flags, uint32_t kind);
// Designation display flags from an old designation format code, starting from the current flags: the low three
// bits choose the mode (0, 1, 2, 3 give 0, 0x4012, 4, 5; 4 to 7 keep it), bits 0x10, 0x400 and 0x800 are added.
uint32_t ProOldBmkFlags(uint16_t formatCode, uint32_t current);
// The same from the project's bmk, stored as its bmk (an old page brings its format into the shared record).
uint32_t BmkFlagsFromOld(uint32_t old);
// All digits of the text as one number; below 10 and with a page: a column on that page.
int32_t KenNumberFromText(const ShortString& text, uint32_t page);
// Removes every character below 'A' that is neither a digit nor '.'; capitals first with 0x400. New length.
int AnlCleanText(ShortString& text, uint32_t flags);
int OrtCleanText(ShortString& text, uint32_t flags);

// Resolving against the open project.
void KenResolveForRef(Designation& d, uint32_t ref, uint32_t page, uint32_t flags);
void KenResolveForTag(Designation& d, uint32_t tag, uint32_t page, uint32_t flags);
// The "=" and "+" names found on the page, the number as a position code there and the designation completed.
void KenResolveForPage(Designation& d, uint32_t page, uint32_t flags);
// Whether a freshly parsed device name stands as typed: in the styles that name a device by its place, a name typed
// with its own number is the user's choice; only a letter alone (or a letter with its index) is completed.
bool KenNameKeptAsTyped(const Designation& d, uint32_t flags);
// As KenResolveForPage, but a name kept as typed (KenNameKeptAsTyped) is not completed: the name a renamed device
// shows reads as that device's name. Result: true when the name was kept, so that the completed reading of
// KenResolveForPage may still name another device.
bool KenResolveTypedForPage(Designation& d, uint32_t page, uint32_t flags);
// Looks a parsed designation up on the page the way a rename stores names: find(d) with the name as typed when a
// rename keeps it so, and, when that gives `missing`, with the name completed for the page.
template <class Result, class Find>
Result KenLookUpTyped(const Designation& parsed, uint32_t page, uint32_t flags, Result missing, Find find) {
    Designation d = parsed;
    if (KenResolveTypedForPage(d, page, flags)) {
        Result found = find(d);
        if (found != missing) return found;
        d = parsed;
        KenResolveForPage(d, page, flags);
    }
    return find(d);
}
// A designation with a device part brought to the form the display flags' numbering style gives it
// (KenFormatName); a designation without one, or under manual numbering, stays as it is.
void KenCompleteDesignation(Designation& d, uint32_t flags);
void KenResolveDesignation(Designation& d, uint32_t page, uint32_t flags);
// Message number of the first part that was not found (0 when everything was), with the text to show.
int32_t KenDesignationMissing(const Designation& d, ShortString& out);
// The check of a typed designation: the same message number and text.
int32_t KenCheckDesignation(const Designation& d, ShortString& out);
constexpr int32_t kMsgAnlNotFound = 12305;
constexpr int32_t kMsgOrtNotFound = 12306;
constexpr int32_t kMsgDesignationNotFound = 12307;

// Writing a designation into device tags.
uint32_t KenCreate(const Designation& d, uint32_t kind);
// A new device tag made from a parsed designation for a symbol of that kind (KenCreate).
uint32_t KenNewFromDesignation(const Designation& d, uint32_t kind);
void KenApplyDesignation(uint32_t tag, const Designation& d);
