// A text dump of the open project's record and every table, field by field with cross-references resolved to
// the texts they name, so that two projects can be compared whatever order their text records were made in.
#pragma once

#include <string>

std::string DumpProject();
// Fills the open project (tables created) with every kind of record: names, pages, article types, device tags,
// references of every class with pins, texts and contact slots, terminals, connections, cabinet lists and project
// extensions (a drawing stream and an image).
void FillSampleProject();
