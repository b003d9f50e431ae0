// Text changes of a project text table that wait for one rebuild of the table. A changed text in the middle of a
// text table moves every later record of the table and every offset stored behind it, so a run of changes over many
// records (renaming, renumbering, replacing) would move the whole table once per change. Such changes wait here,
// keyed by record offset and field, and the text readers of project_tables.h see them; the table is rebuilt in one
// pass and the owner's offsets moved once when anything else next touches the table's bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/data_buffer.h"
#include "core/pstring_table.h"
#include "core/record_array.h"
#include "core/short_string.h"

// Moves the offsets the owner table stores as a rebuild moved their records.
using TextOffsetMapper = void (*)(const PStringShift& shift);

// Tables with waiting changes, program-wide; the readers skip every look-up while it is 0.
extern int32_t TextPendingTables;

// The waiting text of a field (its bytes valid until the table's waiting changes next change); false when the field
// has no waiting change.
bool TextPendingField(const DataBuffer* texts, uint32_t offset, int field, std::string_view& text);
bool TextHasPending(const DataBuffer* texts);
// Sets text `field` of the record at the offset: the last record of the table at once, any other record once the
// table is next rebuilt. mapOwner moves the owner's stored offsets at that rebuild. Fields outside the table change
// nothing, as a direct change leaves them.
void TextSetDeferred(DataBuffer* texts, uint32_t offset, int field, const ShortString& text, TextOffsetMapper mapOwner);
// While changes of the table wait, a change of a field or the removal of a record other than the last one waits with
// them (true; the table's bytes and offsets stay as they are until the rebuild); false when none waits and the change
// is to be made at once.
bool TextDefer(DataBuffer* texts, uint32_t offset, int field, const ShortString& text);
bool TextDeferRemoval(DataBuffer* texts, uint32_t offset);
// Rebuilds the table with every waiting change and moves the owner's offsets; nothing when none waits.
void TextFlush(DataBuffer* texts);
// Forgets the waiting changes of fields changed at once, of a record that goes, or of every record of a table that
// goes.
void TextDropPendingFields(const DataBuffer* texts, uint32_t offset, int first, int count);
void TextDropPendingRecord(const DataBuffer* texts, uint32_t offset);
void TextDropPending(const DataBuffer* texts);
