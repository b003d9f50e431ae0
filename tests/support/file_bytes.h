// Whole files as bytes, for tests that compare what the program wrote with what they expect.
#pragma once

#include <filesystem>
#include <string>

// Every byte of the file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Writes the bytes as the whole file, replacing it.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// The bytes two saves of one unchanged document share: all of the file but what names the moment of the save, the
// text lines of a page file's header (which also name the system and the user) and the creation date of a preview
// PDF, which is stamped to the second.
std::string SavedBytes(const std::filesystem::path& path);
