// Article database file (vra): the text format 'v100' with its COLUMNS and ARTICLES sections, the older chunked
// formats 'v001' and 'v002' that are read and converted, loading on demand and the file's location.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/status.h"

// One item of the article master window's list header, as the COLUMNS section stores it.
struct ArtColumn {
    uint16_t id; // field code in bits 0-4, the column's two marks in bits 12 and 13
    float width; // points
    bool shown;  // the column is visible
};

// Remembers an absolute form of the path as the database file.
void ArtSetURL(const std::string& path);
// Loads the chosen file, else the one the preferences remember (PrfArticleURL); 5 when neither is known. On failure
// frees the data and forgets the file for this run (the remembered one is asked for again next time).
[[nodiscard]] OSStatusCode ArtOpenDatabase();
inline constexpr auto& ArticleRead = ArtOpenDatabase;
// By the file's version: 0, 16 (other version), 32 (the data end early), 34 (no file or unreadable header).
[[nodiscard]] OSStatusCode ArtLoadFile();
// True when the data in memory was read from its file (or saved into it) and the file has been written or replaced
// since: its size or time of writing differ. Data made in memory, or none, never counts as changed on disk.
bool ArtChangedOnDisk();
// The data in memory no longer stands for its file (it is being freed).
void ArtForgetFileStamp();
// Writes the database to its file (under a temporary name, renamed into place once complete) and clears the
// modified mark on success. `header` is the article master window's list header, none without the window.
// 5 no file chosen, 35 cannot be created, -1 header not written, 41 the rest not written.
[[nodiscard]] OSStatusCode ArtSaveFile(const std::vector<ArtColumn>* header);
[[nodiscard]] OSStatusCode ArtWriteFile(const std::vector<ArtColumn>* header, int32_t fd);
// The sections into a buffer.
void ArtWriteColumns(DataBuffer* buffer, const std::vector<ArtColumn>& header);
void ArtWriteArticles(DataBuffer* buffer);
// At quit: the file's location goes into the preferences (a run without one keeps the remembered one) and the data
// is freed.
void ArtCloseDatabase();
inline void ArticleStoreAndRelease() {
    ArtCloseDatabase();
}

// The readers behind ArtLoadFile.
[[nodiscard]] OSStatusCode ArtReadTextFile(const std::string& path);
[[nodiscard]] OSStatusCode ArtReadOldFile(const std::string& path);

// The field code of a tag ("typ" 4), -1 for none; the tag of a field code, empty for none.
int32_t ArtFieldFromTag(const std::string& tag);
const char* ArtTagOfField(int32_t field);
