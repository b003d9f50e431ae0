// orvanta-probe articles-in FILE OUT.vra: a separated-text file imported into new article data, written as an
// article database. Prints the recognised layout, the encoding and the counts. The imported file is only read.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/article_file.h"
#include "library/article_import.h"
#include "library/articles.h"

// Imports a separated-text file into the program's shared article data and saves that data under a
// new name. The data is emptied first, then the layout is recognised, the rows are read and the
// database is written, and each step runs only if the one before it succeeded. Wrong usage returns
// 2, a refused file or a failed save 1.
int ProbeCommandArticlesIn(const std::vector<std::string>& a) {
    if (a.size() != 2) {
        std::fputs("usage: orvanta-probe articles-in FILE OUT.vra\n", stderr);
        return 2;
    }
    std::error_code error;
    // Given an error code, absolute() reports a failure there and does not throw. The messages
    // below still show the names as typed.
    std::string in = std::filesystem::absolute(a[0], error).string();
    std::string out = std::filesystem::absolute(a[1], error).string();
    // Starts from an empty table without a file name, so the article count printed at the end
    // comes from this import alone.
    ArtFree();
    artDatabase.file.clear();
    ArtCreateTable();
    ArtIndexRebuild();
    ArtImport context;
    ArtImportBegin(context, in);
    // Must come before the import, since the kind checked next is known only after it.
    if (ArtImportSniff(context) != 0) {
        std::fprintf(stderr, "%s: cannot be read\n", a[0].c_str());
        return 1;
    }
    if (context.kind != kArtImportKindCsv && context.kind != kArtImportKindTxt) {
        std::fprintf(stderr, "%s: not separated text\n", a[0].c_str());
        return 1;
    }
    if (ArtImportTextBytes(context) != 0) {
        std::fprintf(stderr, "%s: column titles not recognised\n", a[0].c_str());
        return 1;
    }
    const char* encoding = context.encoding == kTextEncodingUTF8       ? "utf-8"
                           : context.encoding == kTextEncodingMacRoman ? "mac-roman"
                                                                       : "windows-latin-1";
    // A tab (9) is shown as the letter t and a missing separator (0) as a dash, so the line stays
    // readable; a semicolon is shown as itself.
    char separator = context.separator == 9 ? 't' : context.separator ? char(context.separator) : '-';
    // The output name is set only after the import has succeeded, so a refused file is not saved.
    ArtSetURL(out);
    if (OSStatusCode written = ArtSaveFile(nullptr)) {
        std::fprintf(stderr, "%s: cannot be written (status %d)\n", a[1].c_str(), written);
        return 1;
    }
    // Printed before the import and the articles are released, because the counts come from them.
    std::printf("status 0\nkind %s\nseparator %c\nencoding %s\nupdated %d\nadded %d\narticles %d\n",
                context.kind == kArtImportKindTxt ? "txt" : "csv", separator, encoding, context.updated,
                context.added, ArtRecordCount());
    ArtImportEnd(context);
    ArtFree();
    return 0;
}
