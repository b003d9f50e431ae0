// Deleting the selection and bringing it back: Delete and the deleting half of Cut, and the undelete that Undo and
// Redo of added or deleted objects use.
#pragma once

#include "core/graphic_record.h"
#include "core/object_store.h"

// Deletes the selected objects on editable layers with the members of the groups they open. Locked objects stay
// selected and counted. On a page the references follow and a deleted bevel gives its corner back to the line it
// cut.
void SelectionDelete(GraphicRecord* g);
// Deletes one entry; on a page the parts that only go with their symbol (rails, fixed label fields, the symbol
// body) are refused with a beep. In a symbol editor a connection field takes its pin and description fields along.
void ObjDeleteChecked(GraphicRecord* g, ObjectEntry* entry);
// Undeletes the selected, unlocked objects on editable layers with their group members; in insert mode the symbols
// cut the wires under them again.
void SelectionUndelete(GraphicRecord* g);
// After a paste or an undelete: the contacts that the deletion of a device unlinked, still without a device, join the
// selected device that now carries its designation again.
void SymRefRelinkDeletedContacts(GraphicRecord* g);
