// The Special menu's commands: the connection toggles, the designation format and renumbering, renaming the "=" and
// "+" names of pages, terminal and cable renumbering, the numbering modes, re-linking interruption points and the
// circuit paths of a page.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct GraphicRecord;
struct Menu;

// The display flags the designation-format item makes of the old ones: 1 manual, 2 numbered, 3 by norm, 4 by path,
// 5 by page (the last three keep prefix and capitals), 6, 8 and 9 switch the terminal form, the prefix and the
// capitals. Other items give the old flags.
uint32_t KenFormatFlags(uint32_t old, int item);

// Menu handlers; each acts on the front document window when it is of a kind the item serves.
void SpecialToggleTrace();
void SpecialToggleBreak();
void SpecialKenFormatChoose(int item);
void SpecialKenRenumber();
void SpecialRenameAnl();
void SpecialRenameOrt();
void SpecialRenumberTerminals();
void SpecialRenumberCables();
void SpecialConNumberChoose(int item);
void SpecialSPSNumberChoose(int item);
void SpecialRelinkInterruptions();
void SpecialPfadChoose(int item);
// The single-page editions' Enter References: the front page document's references entered anew.
void SpecialEnterReferences();

// The designations of every device formed anew by the flags (one page, or every page for 0).
void KenApplyFormat(uint32_t flags, uint32_t page);
// The designation labels of the record's page and the list windows that show designations, rewritten.
void GraphicRefreshKenLabels(GraphicRecord* g);
void KenRefreshListWindows();
// Gives the name to every page from the first to the last number; true when a name could not be moved because
// designations would become identical.
bool AnlRenamePages(const ShortString& name, int32_t first, int32_t last);
bool OrtRenamePages(const ShortString& name, int32_t first, int32_t last);
// The interruption points of one page record linked again to their partners.
void SymRefRelinkPage(uint32_t page);
// The position code of a point on the record's page: page number x 10 plus the path column it lies in.
int32_t SymRefPathCode(const GraphicRecord* g, float x);
// Every symbol reference on the record's page takes the position code of its reference point; the page's path
// strip is redrawn and the device lists' position columns follow. The number of codes that changed.
int32_t PfadApply(GraphicRecord* g);
