// Pasteboards on GtkClipboard: the program's flavours become MIME targets served from bytes this layer keeps while
// the program owns the clipboard; private pasteboards are plain in-memory item lists.
#include "platform/pasteboard.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "platform/win_internal.h"

namespace {

struct FlavourMime {
    std::string_view flavour;
    std::string_view mime;
};

// The private object stream goes under a vendor type of its own, so that no other program mistakes it for its own.
constexpr std::array<FlavourMime, 7> kFlavourMimes{{
    {kFlavourPDF, "application/pdf"},
    {kFlavourObjects, "application/vnd.brenlow.vrc"},
    {kFlavourPNG, "image/png"},
    {kFlavourJPEG, "image/jpeg"},
    {kFlavourJPEG2000, "image/jp2"},
    {kFlavourText, "text/plain;charset=utf-8"},
    {kFlavourUTF16Text, "text/plain;charset=utf-16"},
}};

// Targets other programs name text and pictures by; each is read as the flavour it stands for.
constexpr std::array<FlavourMime, 8> kMimeAliases{{
    {kFlavourText, "UTF8_STRING"},
    {kFlavourText, "text/plain"},
    {kFlavourText, "STRING"},
    {kFlavourText, "TEXT"},
    {kFlavourJPEG, "image/jpg"},
    {kFlavourJPEG2000, "image/jpx"},
    {kFlavourURL, "text/uri-list"},
    {kFlavourPICT, "image/x-pict"},
}};

// The target of an empty offer.
constexpr const char* kEmptyOfferTarget = "application/x-orvanta-empty-offer";

using Flavours = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

struct MemoryBoard {
    std::vector<Flavours> items;
};

std::map<std::string, MemoryBoard, std::less<>>& MemoryBoards() {
    static std::map<std::string, MemoryBoard, std::less<>> boards;
    return boards;
}

bool gPrivateClipboard = false;
bool gPrivateClipboardFails = false;

// What the program offers on the system clipboard while it owns it. The generation tells a clearing callback of an
// older offer from the current one.
Flavours gOffered;
uint32_t gOfferGeneration = 0;
bool gOwner = false;

} // namespace

struct Pasteboard {
    bool system = false;
    std::string name; // of a private pasteboard
};

std::string PasteboardMimeOfFlavour(std::string_view flavour) {
    for (const FlavourMime& m : kFlavourMimes)
        if (m.flavour == flavour) return std::string(m.mime);
    return {};
}

std::string PasteboardFlavourOfMime(std::string_view mime) {
    for (const FlavourMime& m : kFlavourMimes)
        if (m.mime == mime) return std::string(m.flavour);
    for (const FlavourMime& m : kMimeAliases)
        if (m.mime == mime) return std::string(m.flavour);
    return {};
}

bool PasteboardFlavourConforms(std::string_view flavour, std::string_view general) {
    if (flavour == general) return true;
    if (general == "public.image")
        return flavour == kFlavourPNG || flavour == kFlavourJPEG || flavour == kFlavourJPEG2000 ||
               flavour == kFlavourPICT;
    if (general == "public.plain-text") return flavour == kFlavourText || flavour == kFlavourUTF16Text;
    return false;
}

void PasteboardUsePrivateClipboard(bool on, bool failing) {
    gPrivateClipboard = on;
    gPrivateClipboardFails = on && failing;
    if (!on) MemoryBoards().erase(std::string(kPasteboardClipboard));
}

// ---- The system clipboard

namespace {

GtkClipboard* SystemClipboard() {
    if (!WinEnsureGtk()) return nullptr;
    GdkDisplay* display = gdk_display_get_default();
    return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

void OfferGet(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer) {
    if (info >= gOffered.size()) return;
    const auto& [flavour, bytes] = gOffered[info];
    if (flavour == kFlavourText) {
        std::string text(bytes.begin(), bytes.end());
        gtk_selection_data_set_text(selection, text.c_str(), gint(text.size()));
        return;
    }
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, bytes.data(), gint(bytes.size()));
}

void OfferClear(GtkClipboard*, gpointer generation) {
    // Another program (or a newer offer of ours) took the clipboard.
    if (GPOINTER_TO_UINT(generation) != gOfferGeneration) return;
    gOffered.clear();
    gOwner = false;
}

bool OfferPublish(GtkClipboard* clipboard) {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    for (guint i = 0; i < gOffered.size(); ++i) {
        const std::string& flavour = gOffered[i].first;
        if (flavour == kFlavourText) {
            gtk_target_list_add_text_targets(list, i);
        } else {
            std::string mime = PasteboardMimeOfFlavour(flavour);
            if (!mime.empty()) gtk_target_list_add(list, gdk_atom_intern(mime.c_str(), FALSE), 0, i);
        }
    }
    // An empty offer still takes the clipboard, so that it holds nothing of another program and the next program
    // that takes it tells this one so. Its one target is a private name no flavour maps to and no request is answered
    // under: advertising a flavour here would let a reader (another instance of this program too) offer Paste for
    // bytes that never come.
    const bool empty = gOffered.empty();
    if (empty) gtk_target_list_add(list, gdk_atom_intern(kEmptyOfferTarget, FALSE), 0, 0);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    ++gOfferGeneration;
    bool ok = count > 0 && gtk_clipboard_set_with_data(clipboard, targets, guint(count), OfferGet, OfferClear,
                                                       GUINT_TO_POINTER(gOfferGeneration));
    gtk_target_table_free(targets, count);
    if (ok && !empty) gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    gOwner = ok;
    return ok;
}

std::vector<std::string> SystemFlavours(GtkClipboard* clipboard) {
    std::vector<std::string> flavours;
    if (gOwner) {
        for (const auto& offered : gOffered)
            flavours.push_back(offered.first);
        return flavours;
    }
    GdkAtom* atoms = nullptr;
    gint n = 0;
    if (!gtk_clipboard_wait_for_targets(clipboard, &atoms, &n)) return flavours;
    for (gint i = 0; i < n; ++i) {
        gchar* name = gdk_atom_name(atoms[i]);
        std::string flavour = name ? PasteboardFlavourOfMime(name) : std::string();
        g_free(name);
        if (!flavour.empty() && std::find(flavours.begin(), flavours.end(), flavour) == flavours.end())
            flavours.push_back(flavour);
    }
    g_free(atoms);
    return flavours;
}

bool SystemData(GtkClipboard* clipboard, std::string_view flavour, std::vector<uint8_t>& out) {
    out.clear();
    if (gOwner) {
        for (const auto& [f, bytes] : gOffered)
            if (f == flavour) {
                out = bytes;
                return true;
            }
        return false;
    }
    if (flavour == kFlavourText) {
        gchar* text = gtk_clipboard_wait_for_text(clipboard);
        if (!text) return false;
        out.assign(text, text + std::strlen(text));
        g_free(text);
        return true;
    }
    // The flavour's own target first, then the other names programs give it.
    std::vector<std::string> mimes{PasteboardMimeOfFlavour(flavour)};
    for (const FlavourMime& m : kMimeAliases)
        if (m.flavour == flavour) mimes.emplace_back(m.mime);
    for (const std::string& mime : mimes) {
        if (mime.empty()) continue;
        GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(mime.c_str(), FALSE));
        if (!data) continue;
        gint length = gtk_selection_data_get_length(data);
        const guchar* bytes = gtk_selection_data_get_data(data);
        bool ok = length >= 0 && (bytes || length == 0);
        if (ok) out.assign(bytes, bytes + length);
        gtk_selection_data_free(data);
        if (ok) return true;
    }
    return false;
}

} // namespace

// ---- Either kind

Pasteboard* PasteboardCreate(std::string_view name) {
    auto board = std::make_unique<Pasteboard>();
    if (name == kPasteboardClipboard && !gPrivateClipboard) {
        if (!SystemClipboard()) return nullptr;
        board->system = true;
    } else {
        if (name == kPasteboardClipboard && gPrivateClipboardFails) return nullptr;
        board->name = std::string(name);
        MemoryBoards()[board->name];
    }
    return board.release();
}

void PasteboardRelease(Pasteboard* board) {
    delete board;
}

int32_t PasteboardClear(Pasteboard* board) {
    if (!board) return kPasteboardFailed;
    if (!board->system) {
        MemoryBoards()[board->name].items.clear();
        return kPasteboardOK;
    }
    GtkClipboard* clipboard = SystemClipboard();
    if (!clipboard) return kPasteboardFailed;
    gOffered.clear();
    // An empty offer still makes this program the owner, so nothing of another program stays behind.
    return OfferPublish(clipboard) ? kPasteboardOK : kPasteboardFailed;
}

int32_t PasteboardPutItemFlavour(Pasteboard* board, int32_t item, std::string_view flavour, const void* data,
                                 size_t n) {
    if (!board || item < 1 || (n > 0 && !data)) return kPasteboardFailed;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!board->system) {
        MemoryBoard& memory = MemoryBoards()[board->name];
        if (size_t(item) > memory.items.size()) memory.items.resize(size_t(item));
        memory.items[size_t(item) - 1].emplace_back(std::string(flavour), std::vector<uint8_t>(bytes, bytes + n));
        return kPasteboardOK;
    }
    GtkClipboard* clipboard = SystemClipboard();
    if (item != 1 || !clipboard || (flavour != kFlavourText && PasteboardMimeOfFlavour(flavour).empty()))
        return kPasteboardFailed;
    if (!gOwner) gOffered.clear();
    std::erase_if(gOffered, [&](const auto& offered) { return offered.first == flavour; });
    gOffered.emplace_back(std::string(flavour), std::vector<uint8_t>(bytes, bytes + n));
    return OfferPublish(clipboard) ? kPasteboardOK : kPasteboardFailed;
}

int32_t PasteboardGetItemCount(Pasteboard* board) {
    if (!board) return 0;
    if (!board->system) return int32_t(MemoryBoards()[board->name].items.size());
    GtkClipboard* clipboard = SystemClipboard();
    if (!clipboard) return 0;
    if (gOwner) return gOffered.empty() ? 0 : 1;
    return SystemFlavours(clipboard).empty() ? 0 : 1;
}

std::vector<std::string> PasteboardCopyItemFlavours(Pasteboard* board, int32_t item) {
    std::vector<std::string> flavours;
    if (!board || item < 1) return flavours;
    if (!board->system) {
        MemoryBoard& memory = MemoryBoards()[board->name];
        if (size_t(item) <= memory.items.size())
            for (const auto& f : memory.items[size_t(item) - 1])
                flavours.push_back(f.first);
        return flavours;
    }
    GtkClipboard* clipboard = SystemClipboard();
    if (item != 1 || !clipboard) return flavours;
    return SystemFlavours(clipboard);
}

bool PasteboardCopyItemFlavourData(Pasteboard* board, int32_t item, std::string_view flavour,
                                   std::vector<uint8_t>& out) {
    out.clear();
    if (!board || item < 1) return false;
    if (!board->system) {
        MemoryBoard& memory = MemoryBoards()[board->name];
        if (size_t(item) > memory.items.size()) return false;
        for (const auto& [f, bytes] : memory.items[size_t(item) - 1])
            if (f == flavour) {
                out = bytes;
                return true;
            }
        return false;
    }
    GtkClipboard* clipboard = SystemClipboard();
    if (item != 1 || !clipboard) return false;
    return SystemData(clipboard, flavour, out);
}
