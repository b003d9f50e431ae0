// Applying edited texts: a text committed into a label field of a placed symbol becomes a change of the project's
// tables (device tags, links, slots, pins, texts). Results are 0 or the message number of the refusal.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"

struct Designation;

// Refusals of the text application.
constexpr int32_t kMessageDesignationUsed = 12290;
constexpr int32_t kMessageDesignationNotDeletable = 12292;
constexpr int32_t kMessageDesignationInvalid = 12293;
constexpr int32_t kMessageLocationInName = 12295;
constexpr int32_t kMessageUnknownSymbolKind = 12296;
constexpr int32_t kMessageWireNumberUsed = 13825;
constexpr int32_t kMessageNoSuchWire = 13826;
constexpr int32_t kMessageTextNotChangeable = 8450;
constexpr int32_t kMessagePlcDesignationUsed = 12802;

// The commit of a label field on a page: applies the text by field kind, stores it in the field on success and
// rewrites the marked label fields. A refusal is shown with the typed text and returned; the field keeps its text.
int32_t EditApplyLabelField(GraphicRecord* g, ObjectEntry* entry, const ShortString& text);
int32_t EditApplyKenField(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags);
int32_t EditApplyOrtField(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags);
// The device list's "+" location column (EditApplyOrtField).
int32_t EditSetLocation(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags);
int32_t EditApplyLgeField(ShortString& text, uint32_t ref, uint32_t page, uint32_t flags);
// The commits of a typed designation (0xC1), "+" location (0xC3) and position (0xC4) field.
int32_t EditApplyDesignation(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags);
int32_t EditApplyLocation(const ShortString& text, uint32_t ref, uint32_t page, uint32_t flags);
int32_t EditApplyPosition(ShortString& text, uint32_t ref, uint32_t page, uint32_t flags);
int32_t EditApplyConnection(const ShortString& text, uint32_t ref, uint32_t kindWord);
int32_t EditApplyWireNumber(const ShortString& text, uint32_t ref, int pin);
// The connection list's "Wire" column (EditApplyWireNumber).
int32_t EditSetWireNumber(const ShortString& text, uint32_t ref, int pin);
void EditApplyArticleField(const ShortString& text, uint32_t ref, int field);
int32_t EditApplyDenotation(const ShortString& text, uint32_t ref);
void EditApplyText0(const ShortString& text, uint32_t ref);
void EditApplySymbolText(const ShortString& text, uint32_t ref, int n);
void EditApplySlotPin(const ShortString& text, uint32_t slot, int pin);
void EditApplySlotText(const ShortString& text, uint32_t slot, int n);
// Denotation parts of internal interruption points and PLC points, also used alone by the page check.
int32_t EditApplyManualPoint(const ShortString& text, uint32_t ref);
int32_t EditApplyPlcCrossPoint(const ShortString& text, uint32_t ref);
int32_t EditApplyPlcPoint(const ShortString& text, uint32_t ref);
// Links an alias or auxiliary switchgear symbol to its device: it takes the device's tag and the device's first free
// slot of the alias (30) or auxiliary (31) contact kind; an alias also takes the device's pins.
void EditLinkAuxiliary(uint32_t ref, uint32_t main);
// The text the designation editor of a label field starts with.
void EditGetDesignationText(ShortString& out, uint32_t ref, uint32_t flags);
// What the list windows redraw after a label field was applied: device lists the columns of the mask, parts lists
// are rebuilt for 0x400, terminal and connection lists redraw for any of 0x1E0.
void ListWindowsRefreshColumns(uint32_t mask);
// The same refresh under the name the list windows give it.
inline constexpr auto& ListRefreshWindows = ListWindowsRefreshColumns;
// The designation stored in a label field applied again (the page check after an import): interruption points,
// cables, wire numbers and terminals join a matching tag or take the designation; devices must have a tag.
int32_t EditApplyStoredPoint(const ShortString& text, uint32_t ref, uint32_t page);
int32_t EditApplyStoredCableOrTerminal(const ShortString& text, uint32_t ref, uint32_t page);
int32_t EditApplyStoredDevice(const ShortString& text, uint32_t ref, uint32_t page);
// The designation a drawing file shows for a device (an SVG page read back): the device takes the tag named as shown,
// without the completion a new name gets on its page, so that a device the file brings back finds the tag it had
// (which other pages' contacts may carry) or takes that name again.
int32_t EditApplyShownDevice(const ShortString& text, uint32_t ref, uint32_t page);
// While it lives, stored designations are read with the signs of the display flags their page was written with (a
// page inserted from a project of another designation format): a "-" the page's format put in front of a manual name
// is not taken as part of the name.
class StoredDesignationFlags {
public:
    explicit StoredDesignationFlags(uint32_t written);
    ~StoredDesignationFlags();
    StoredDesignationFlags(const StoredDesignationFlags&) = delete;
    StoredDesignationFlags& operator=(const StoredDesignationFlags&) = delete;

private:
    uint64_t previous_;
};
// The "^2" of designation messages.
void EditDesignationMessageText(const Designation& d, ShortString& out, uint32_t flags);
