// Whole files as bytes, for tests that compare what the program wrote with what they expect.
#pragma once

#include <filesystem>
#include <string>

// Every byte of the file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Writes the bytes as the whole file, replacing it.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
