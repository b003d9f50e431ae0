// Classic resources: a reader of the resource-fork format (resource map, type list, reference lists and names) for
// the older symbol files and libraries. The fork is found in an AppleDouble "._name" file beside the file, in the
// file's resource-fork extended attribute, or in the file itself (a bare resource file). Read-only; every offset is
// checked against the fork's length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RsrcFile; // one opened resource fork

// The fork of the file at `path`; none when none of the three places holds a valid resource fork.
RsrcFile* RsrcOpen(std::string_view path);
// A fork from bytes already in memory (a bare resource file's content); none when they are no valid fork.
RsrcFile* RsrcOpenBytes(std::vector<uint8_t> bytes);
void RsrcClose(RsrcFile* file);

// The data of the resource, true when it exists.
bool RsrcGet(const RsrcFile* file, uint32_t type, int16_t id, std::vector<uint8_t>& data);
// The resource's name as stored (Mac OS Roman bytes, empty when it has none); true when the resource exists.
bool RsrcGetName(const RsrcFile* file, uint32_t type, int16_t id, std::string& name);
bool RsrcExists(const RsrcFile* file, uint32_t type, int16_t id);
