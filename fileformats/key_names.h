// Keyword tables of the native text formats: each family of codes (dashes, arrows, wire colours, fills, units,
// embedded-data kinds, header words, symbol kinds, contact labels, object and field kinds, list kinds and columns)
// has one writer and one parser here, so that files store names, never table positions. Unknown names read as the
// family's default.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/data_buffer.h"
#include "core/short_string.h"

struct GraphicRecord;

// ---- Name helpers (parts separated by '_')
ShortString NameGetPart(std::string_view text, int n);
int32_t NameGetNumber(std::string_view text, int n);
// From the 0-based index: bytes above the blank that are not '_' (31 kept); the index after the separator.
size_t NameNextToken(std::string_view text, size_t index, ShortString& token);
// Fills the placeholder characters from the right with the decimal digits of a non-negative value; when the digits
// run out the first remaining place gets '0' if no digit was written, and further places are removed.
void NameFillPlaces(ShortString& templ, int32_t value, char placeholder);

// ---- Attribute value names
ShortString DashGetName(uint32_t code);
ShortString DashGetCustomName(GraphicRecord* g, int32_t n);
uint32_t DashFromName(GraphicRecord* g, std::string_view text);
ShortString ArrowGetName(uint16_t arrow);
uint16_t ArrowFromName(std::string_view text);
ShortString WireColorGetName(uint32_t kind);
uint32_t WireColorFromName(std::string_view text);
uint32_t FillFromName(std::string_view text);
// The name of a named hatch kind 9 to 32; empty otherwise.
ShortString HatchGetName(uint32_t kind);
ShortString PatternGetName(uint32_t kind);
uint32_t HatchFromName(std::string_view text);
ShortString PatternGetSizedName(int32_t index, int32_t size);
uint32_t PatternFromName(std::string_view text);
ShortString GradientGetName(uint32_t kind);
uint32_t GradientFromName(std::string_view text);
int32_t DataWriteUnit(DataBuffer* buffer, std::string_view key, int32_t unit);
int32_t UnitCodeFromName(std::string_view text);
ShortString ExtensionKindName(uint32_t tag);
int32_t DataWriteExtensionKind(DataBuffer* buffer, std::string_view key, uint32_t tag);
uint32_t ExtensionKindFromValue(std::string_view text);

// ---- Header value words
int32_t DataWritePaper(DataBuffer* buffer, std::string_view key, int32_t format);
int32_t PaperFromName(std::string_view text);
int32_t DataWriteNorm(DataBuffer* buffer, std::string_view key, uint32_t norm);
uint32_t NormFromName(std::string_view text);
int32_t DataWriteBmk(DataBuffer* buffer, std::string_view key, uint32_t flags);
uint32_t BmkFromName(std::string_view text);
int32_t DataWriteOptions(DataBuffer* buffer, std::string_view key, uint32_t option);
uint32_t OptionsFromName(std::string_view text);
int32_t DataWriteHide(DataBuffer* buffer, std::string_view key, uint32_t hide);
uint32_t HideFromName(std::string_view text);
int32_t DataWriteConnum(DataBuffer* buffer, std::string_view key, uint32_t mode);
uint32_t ConnumFromName(std::string_view text);
int32_t DataWriteGrid(DataBuffer* buffer, std::string_view key, float size);
float GridFromName(std::string_view text);
int32_t DataWriteSide(DataBuffer* buffer, std::string_view key, uint32_t side);
uint32_t SideFromName(std::string_view text);
int32_t DataWriteSymbolId(DataBuffer* buffer, std::string_view key, uint32_t id);
int32_t DataWriteSymbolIdIfAny(DataBuffer* buffer, std::string_view key, uint32_t id);
uint32_t SymbolIdFromText(std::string_view text);
int32_t DataWriteNonZero(DataBuffer* buffer, std::string_view key, int32_t value);

// ---- Symbol kinds and contacts
uint32_t ContactKindAppendName(ShortString& name, uint32_t code);
uint32_t ContactKindFromName(std::string_view text, int n);
ShortString SymKindGetName(uint32_t kind);
int32_t DataWriteSymKind(DataBuffer* buffer, std::string_view key, uint32_t kind);
inline constexpr auto& SymKindWrite = DataWriteSymKind;
uint32_t SymKindFromName(std::string_view text);
// The two halves of the kind names: main kinds (bit 11) and local kinds, each given the flag base (0x1000 or 0).
ShortString SymKindGetMainName(uint32_t kind);
ShortString SymKindGetLocalName(uint32_t kind);
uint32_t SymKindFromMainName(std::string_view text, uint32_t base);
uint32_t SymKindFromLocalName(std::string_view text, uint32_t base);
// The interruption-point kinds by part 1 of the name ("prv", "nxt", "inp", "out").
uint32_t AbbKindFromName(std::string_view text, uint32_t base);
// base + the code of the last character - 64.
uint32_t NameLetterValue(std::string_view text, uint32_t base);
// The low byte of the digits of part n.
uint32_t NamePartToByte(std::string_view text, int n);
// The decimal digits of the value over the end of the text, right-aligned, never over the first character; digits
// that do not fit are dropped.
void TextSetTailNumber(ShortString& text, uint32_t value);
ShortString ContactLabelGetName(uint32_t word);
int32_t DataWriteContactLabel(DataBuffer* buffer, std::string_view key, uint32_t word);
uint32_t ContactLabelFromName(std::string_view text);
int32_t DataWriteTextFieldKind(DataBuffer* buffer, std::string_view key, uint32_t kind);
uint32_t TextFieldKindFromName(std::string_view text);
int32_t DataWriteRailKind(DataBuffer* buffer, std::string_view key, uint32_t code);
inline constexpr auto& CompKindWrite = DataWriteRailKind;
uint32_t RailKindFromName(std::string_view text);
inline constexpr auto& CompKindFromName = RailKindFromName;
int32_t DataWriteLabelKind(DataBuffer* buffer, std::string_view key, uint32_t kind);
uint32_t LabelKindFromName(std::string_view text);
int32_t DataWriteMark(DataBuffer* buffer, std::string_view key, uint32_t flags);
uint32_t MarkFromName(std::string_view text);

// ---- Object and field kinds
// The "Obj" line for a status word and the code of the object's first item; its length with the LF, 0 for none.
int32_t DataWriteObjKind(DataBuffer* buffer, uint32_t status, uint32_t firstItemCode);
void ObjKindAppendFlags(ShortString& name, uint32_t status);
int32_t DataWriteFeldKind(DataBuffer* buffer, uint32_t kind);
// The "kind" line of a field item from its code (low byte) and its kind word; nothing for codes that have none.
void DataWriteFieldItemKind(DataBuffer* buffer, uint32_t code, uint32_t kind);
uint32_t FeldKindFromName(std::string_view text);
inline constexpr auto& FieldCodeFromName = FeldKindFromName;
// The page and navigation field words from part n; the module field words (base + 9 for "tx1"); the date pattern
// index of part n.
uint32_t FeldPageKindFromName(std::string_view text, int n);
uint32_t FeldModKindFromName(std::string_view text, uint32_t base, int n);
uint32_t DateFormatFromPart(std::string_view text, int n);

// ---- List kinds, choices, columns and article fields
int32_t DataWriteListKind(DataBuffer* buffer, std::string_view key, uint32_t kind);
uint32_t ListKindFromName(std::string_view text);
int32_t WriteListChoice(DataBuffer* buffer, std::string_view key, uint32_t choice);
uint32_t ListChoiceFromName(std::string_view text);
int32_t DataWriteListColumn(DataBuffer* buffer, std::string_view key, uint32_t column);
uint32_t ListColumnFromName(std::string_view text, uint32_t listKind, int n);
void ArticleFieldAppendName(ShortString& name, int32_t field);
int32_t ArticleFieldFromName(std::string_view text, int n);
int32_t DataWriteArticleField(DataBuffer* buffer, std::string_view key, int32_t field);
