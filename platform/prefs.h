// Preferences: typed values under ASCII keys, kept per edition in the user's configuration folder.
// The file ($XDG_CONFIG_HOME/orvanta/<domain>.conf) is read once, when first needed, and written only by
// PrefsSynchronize, to a temporary name that is then renamed over it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The values are read and changed only on the thread that started the program: from any other thread a getter finds
// nothing, a setter stores nothing and PrefsSynchronize gives EPERM. Work done apart takes what it needs with it.

// Names the preferences domain (the edition's short name, e.g. "zarvo"); the file is read again on the next access.
void PrefsSetDomain(std::string_view domain);
// Uses the given file instead of the one of the domain (tests); an empty path goes back to the domain's file.
void PrefsSetFilePath(std::string_view path);
// The file that is read and written; empty when no domain is set.
std::string PrefsFilePath();

// Getters leave `value` unchanged and return false when the key is missing or holds another type.
// Keys are ASCII letters, digits, '.', '_' and '-'; any other key is neither stored nor found.
bool PrefsGetInt(std::string_view key, int32_t& value);
bool PrefsGetDouble(std::string_view key, double& value);
bool PrefsGetFloat(std::string_view key, float& value);
bool PrefsGetString(std::string_view key, std::string& value);        // UTF-8 text
bool PrefsGetData(std::string_view key, std::vector<uint8_t>& value); // bytes, stored as base64
bool PrefsHasKey(std::string_view key);

// Setters return false for a key that cannot be stored, or for text that is not valid UTF-8.
bool PrefsSetInt(std::string_view key, int32_t value);
bool PrefsSetDouble(std::string_view key, double value);
bool PrefsSetFloat(std::string_view key, float value); // kept so that it reads back as the same float
bool PrefsSetString(std::string_view key, std::string_view value);
bool PrefsSetData(std::string_view key, const void* bytes, size_t size);
void PrefsRemove(std::string_view key);

// Writes the preferences when they changed since they were read or last written; makes the folder when needed.
// 0 on success (also when nothing had to be written), else a positive errno value.
int PrefsSynchronize();
// Forgets the values in memory without writing them; the next access reads the file again.
void PrefsDiscard();
