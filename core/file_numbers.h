// The numbers a page file gave its symbols' references and contact slots, kept for a page document whose edition
// gives the references numbers of its own when the page opens. The file's numbers are those of the project the page
// was saved in; saving the page writes them back in place of the edition's, so that a page opened and saved
// unchanged keeps the numbers its project knows it by. A symbol placed after opening has no file number and is
// written with its own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry_types.h"

struct GraphicRecord;

// What a list table's head said in the file: the source parameter, the first entry and the rows, which are numbers
// of the project the page was saved in. The edition fills the table from its own tables to show it; saving it
// unchanged writes the file's. A table is known by its frame, kind and row source.
struct FileListHead {
    FloatRect frame;
    uint32_t kind;
    uint16_t choice;
    uint16_t number;
    int32_t first;
    std::vector<int32_t> rows;
};

// The edition's number `own` stands for the file's number `file`: a symbol reference, or a contact slot.
void FileNumbersKeepSymbol(GraphicRecord* g, uint32_t own, uint32_t file);
void FileNumbersKeepSlot(GraphicRecord* g, uint32_t own, uint32_t file);
// A symbol's main reference as the file gave it.
void FileNumbersKeepMain(GraphicRecord* g, uint32_t ownSymbol, uint32_t fileMain);
// The main reference the file wrote for the symbol the file numbered `fileSymbol`, when the reader took another one
// (a main reference is read as its own main reference): kept until the page's references are numbered by the
// edition, when FileNumberReadMain hands it on, and then forgotten (FileNumbersForgetRead).
void FileNumbersReadMain(GraphicRecord* g, uint32_t fileSymbol, uint32_t fileMain);
// The main reference the file wrote for the symbol it numbered `fileSymbol`; `read` when the reader took it as
// written.
uint32_t FileNumberReadMain(const GraphicRecord* g, uint32_t fileSymbol, uint32_t read);
void FileNumbersForgetRead(GraphicRecord* g);

// The number to write for the edition's number: the file's when the page came with it, else `own`.
uint32_t FileNumberOfSymbol(const GraphicRecord* g, uint32_t own);
uint32_t FileNumberOfSlot(const GraphicRecord* g, uint32_t own);
// The main reference to write for a symbol whose main reference is `ownMain`: the file number of that main
// reference when it is another symbol's; the file's main reference of the symbol when it is its own main reference
// or has none here (its main reference lies on a page that is not open). A page the edition did not number (the
// smallest edition numbers nothing) writes the main reference its file wrote.
uint32_t FileNumberOfMain(const GraphicRecord* g, uint32_t ownSymbol, uint32_t ownMain);

// The head of a list table item (an objList item with its rows) as read, before the edition fills it.
void FileNumbersKeepList(GraphicRecord* g, const uint8_t* listItem);
// The file's head of the list table item, when the page came with it and the table still has the frame, kind and
// row source it was read with; none otherwise.
const FileListHead* FileNumbersListHead(const GraphicRecord* g, const uint8_t* listItem);

// Forgets what was kept for the record (when it is released).
void FileNumbersForget(const GraphicRecord* g);
