// The numbers a page file gave its symbols' references and contact slots, kept for a page document whose edition
// gives the references numbers of its own when the page opens. The file's numbers are those of the project the page
// was saved in; saving the page writes them back in place of the edition's, so that a page opened and saved
// unchanged keeps the numbers its project knows it by. A symbol placed after opening has no file number and is
// written with its own.
#pragma once

#include <cstdint>

struct GraphicRecord;

// The edition's number `own` stands for the file's number `file`: a symbol reference, or a contact slot.
void FileNumbersKeepSymbol(GraphicRecord* g, uint32_t own, uint32_t file);
void FileNumbersKeepSlot(GraphicRecord* g, uint32_t own, uint32_t file);
// A symbol's main reference as the file gave it.
void FileNumbersKeepMain(GraphicRecord* g, uint32_t ownSymbol, uint32_t fileMain);

// The number to write for the edition's number: the file's when the page came with it, else `own`.
uint32_t FileNumberOfSymbol(const GraphicRecord* g, uint32_t own);
uint32_t FileNumberOfSlot(const GraphicRecord* g, uint32_t own);
// The main reference to write for a symbol whose main reference is `ownMain`: the file number of that main
// reference when it is another symbol's; the file's main reference of the symbol when it is its own main reference
// or has none here (its main reference lies on a page that is not open).
uint32_t FileNumberOfMain(const GraphicRecord* g, uint32_t ownSymbol, uint32_t ownMain);

// Forgets what was kept for the record (when it is released).
void FileNumbersForget(const GraphicRecord* g);
