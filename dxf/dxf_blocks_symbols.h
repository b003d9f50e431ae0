// DXF import of symbols from blocks and attributes: the symbol kind of an INSERT (from the program's own exchange
// names or the block names of known symbol libraries), the label field each attribute of an open symbol becomes,
// the page and title-block fields of tagged texts outside symbols, and the emitters that place texts, fields and
// label fields for every DXF text reader.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "core/status.h"
#include "dxf/dxf_import_context.h"

// Label field codes.
constexpr uint16_t kFieldDesignation = 0xC1;
constexpr uint16_t kFieldLocation = 0xC3;
constexpr uint16_t kFieldPosition = 0xC4;
constexpr uint16_t kFieldContact = 0xC6;
constexpr uint16_t kFieldArticle = 0xC7;
constexpr uint16_t kFieldDescription = 0xC8;
constexpr uint16_t kFieldText1 = 0xC9;
constexpr uint16_t kFieldRemark = 0xCD;

// Status of imported title-block and page fields: selected and locked.
constexpr uint32_t kDXFFieldStatus = 0x500000;

// SymKind of the INSERT just read (context text: its XDATA string; tagName: its block name); 0 without the
// object-definition option.
uint32_t DXFSymbolKind(const DXFImportContext& c);
uint32_t DXFOwnSymbolKind(const ShortString& xdata);
uint32_t DXFForeignSymbolKind(const ShortString& blockName);
uint32_t DXFLibrarySymbolKind(const ShortString& blockName);
uint32_t DXFBoxSymbolKind(const ShortString& blockName);
// Index of an article field name ("typHersteller" 3, ...); 0 for any other.
uint32_t DXFArticleFieldIndex(const ShortString& name);

// The label field an attribute of the open symbol becomes (context tagName: the tag, text: the value).
void DXFSymbolAttrib(DXFImportContext& c, FloatRect box);
// A tagged text outside symbols: a page or title-block field.
void DXFTaggedText(DXFImportContext& c, const FloatRect& box);
inline constexpr auto& DXFMapTitleBlock = DXFTaggedText;
// The field code of a tag of the program's own export and of a title block; both place the field and fill the
// document strings and the page number their rows name.
void DXFOwnPageField(DXFImportContext& c, const FloatRect& box, uint32_t status);
void DXFEcsPageField(DXFImportContext& c, const FloatRect& box, uint32_t status);
void DXFTitleBlockField(DXFImportContext& c, const FloatRect& box, uint32_t status);

// Emitters: a text object; a field object showing the text or a document or page field (only for a text that
// begins above a blank); a label field of the open symbol; a connection field; a designation field.
void DXFEmitText(DXFImportContext& c, const FloatRect& box, const uint8_t* bytes, int32_t length);
void DXFEmitFeld(DXFImportContext& c, const FloatRect& box, uint16_t fieldCode, uint32_t status);
void DXFEmitField(DXFImportContext& c, const FloatRect& box, uint32_t kind, uint16_t code, uint32_t tag);
void DXFEmitAns(DXFImportContext& c, const FloatRect& box, FloatPoint reference, int32_t connection);
void DXFEmitKen(DXFImportContext& c, const FloatRect& box);
uint32_t DXFKenKind(const DXFImportContext& c);
