// Reading symbols of the open library: by identifier (for placing, logos, rails and exports), the current symbol of
// the library state, old identifiers of converted projects; the project's logo slot; the symbol kinds that carry
// article types and a symbol's article key.
#pragma once

#include <cstdint>
#include <string>

#include "core/pstring_table.h"
#include "core/short_string.h"
#include "core/status.h"
#include "library/library_folder.h"
#include "library/symbol_file.h"

// ---- By identifier from the open library; -1 (record untouched) when no library is open.
// The whole symbol with its preview: 0, or 34 when its file cannot be opened or is not 'v100', or 32.
[[nodiscard]] OSStatusCode LibraryGetSymbol(SymbolRecord& record, uint32_t id);
// Only its preview (a one-page PDF), null when there is no such symbol or it has none: the pictures of the articles
// on a cabinet's rails.
DataBuffer* LibraryGetSymbolPreview(uint32_t id);
// A number that changes whenever the file of the symbol changes (its path, size or time of writing); 0 when the open
// library has no such symbol: what a picture read through LibraryGetSymbolPreview is kept by.
uint64_t LibraryGetSymbolVersion(uint32_t id);
// Only its article types.
[[nodiscard]] OSStatusCode LibraryGetSymbolTypes(SymbolRecord& record, uint32_t id);
[[nodiscard]] OSStatusCode LibraryGetTypes(SymbolRecord& record, uint32_t id);
// The library's current symbol into the record: 1 when there is one and it was read, else 0.
int32_t LibraryGetChosenSymbol(SymbolRecord& record);
// True when the library window's current symbol was read (LibraryGetChosenSymbol).
bool LibraryCopyCurrentSymbol(SymbolRecord& record);

// ---- From group folders
// 0; 1 when the file cannot be opened or is not 'v100'; 32 when it is damaged.
[[nodiscard]] OSStatusCode LibraryReadSymbol(const std::string& groupPath, SymbolRecord& record, uint32_t id);
[[nodiscard]] OSStatusCode LibraryReadCurrentSymbol(LibraryState& state, SymbolRecord& record);
// A symbol named by an old 16-bit identifier, in the library the library state shows; -1 without a path.
[[nodiscard]] OSStatusCode LibraryLoadSymbol(SymbolRecord& record, OldSymbolId oldId);

// ---- The project's logo
// With an id: the library symbol's drawing goes into the slot when it could be read (else the slot stays);
// without one the slot is cleared. The slot.
uint32_t ProjectExtLoadSymbol(uint32_t id, uint32_t slot);
// A new project's store: one empty record, then the logo of the project record into slot 1.
int32_t ProjectExtResetLogo();

// ---- Kinds and article keys
// The main kinds carry article types, except the interruption points.
bool SymKindHasArticles(uint32_t kind);
// Entry 0 of the article types, cut to 63 bytes; empty without types.
ShortString SymbolArticleKey(const PStringTable* types);
