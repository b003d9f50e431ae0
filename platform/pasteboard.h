// Pasteboards: the system clipboard (GtkClipboard, one target per flavour) and private in-memory pasteboards. The
// program names flavours by their type identifiers ("com.adobe.pdf", "public.png", ...); the layer maps them to the
// MIME targets other programs offer and take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


struct Pasteboard;

constexpr int32_t kPasteboardOK = 0;
constexpr int32_t kPasteboardFailed = -1;

// The general clipboard's name; every other name makes a private pasteboard that lives in this process only.
constexpr std::string_view kPasteboardClipboard = "com.apple.pasteboard.clipboard";

// Flavours the program writes or takes.
constexpr std::string_view kFlavourPDF = "com.adobe.pdf";
constexpr std::string_view kFlavourObjects = "com.brenlow.vrc";
constexpr std::string_view kFlavourPNG = "public.png";
constexpr std::string_view kFlavourJPEG = "public.jpeg";
constexpr std::string_view kFlavourJPEG2000 = "public.jpeg-2000";
constexpr std::string_view kFlavourText = "public.utf8-plain-text";
constexpr std::string_view kFlavourUTF16Text = "public.utf16-plain-text";
constexpr std::string_view kFlavourURL = "public.url";
constexpr std::string_view kFlavourPICT = "com.apple.pict";

// The MIME target of a flavour ("" for none) and the flavour of a target ("" for none).
std::string PasteboardMimeOfFlavour(std::string_view flavour);
std::string PasteboardFlavourOfMime(std::string_view mime);
// Whether a flavour conforms to a more general one: every image flavour to "public.image", every text flavour to
// "public.plain-text".
bool PasteboardFlavourConforms(std::string_view flavour, std::string_view general);

// A reference to a pasteboard by name; none when the system clipboard cannot be reached (no display). Release it.
Pasteboard* PasteboardCreate(std::string_view name);
void PasteboardRelease(Pasteboard* board);
// Empties the pasteboard and makes this program its owner: 0, or -1.
int32_t PasteboardClear(Pasteboard* board);
// Puts one flavour on item `item` (1-based; the system clipboard holds one item): 0, or -1.
int32_t PasteboardPutItemFlavour(Pasteboard* board, int32_t item, std::string_view flavour, const void* data,
                                      size_t n);
// Items on the pasteboard (0 when it is empty).
int32_t PasteboardGetItemCount(Pasteboard* board);
// The flavours of an item, in the order they were put (the system clipboard's in the order its owner lists them).
std::vector<std::string> PasteboardCopyItemFlavours(Pasteboard* board, int32_t item);
// The bytes of one flavour of an item; false when they cannot be had.
bool PasteboardCopyItemFlavourData(Pasteboard* board, int32_t item, std::string_view flavour, std::vector<uint8_t>& out);

// For tests: while set, the general clipboard is a private pasteboard of this process, and `failing` makes creating
// it fail as a clipboard that cannot be reached does.
void PasteboardUsePrivateClipboard(bool on, bool failing = false);
