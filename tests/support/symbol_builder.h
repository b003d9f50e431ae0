// A library symbol made in memory for tests: a small drawing, a symbol block with its article key, designation,
// two connection labels with their pins, a bare connection point, an article field and two article types.
#pragma once

#include <cstdint>
#include <string>

struct SymbolRecord;

// Fills an empty record; the caller releases it (SymbolRecordRelease).
void BuildTestSymbol(SymbolRecord& record, uint32_t id, uint32_t kind, const std::string& name,
                     const std::string& articleKey);
