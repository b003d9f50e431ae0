// Article import from separated text: layout and encoding recognition, title keywords, the number rules, and whole
// imports merged into fresh article data (updates, additions, marks, UTF-8 storage and cut lengths).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/short_string.h"
#include "library/article_import.h"
#include "library/articles.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "support/temp_folder.h"

namespace {

// Exercises the article import without a user. Bytes are put straight into an import context,
// recognised for kind, separator, line end and encoding, and then read as separated text, tagged
// records or XML. ArtImportBegin comes first, then the bytes, then the recognition, on which the
// text import relies. Results land in the global article database, which the fixture empties for
// each test, and are looked up by type key. Tests that start from a file also catch the alerts,
// through scripted answers.
ArtImport Recognised(const std::string& bytes) {
    ArtImport context;
    ArtImportBegin(context, "");
    context.bytes.assign(bytes.begin(), bytes.end());
    ArtImportRecognise(context);
    return context;
}

// The number of lines matters to the callers, because the recognition weighs separators against
// line ends.
std::string Lines(const std::string& line, int count, const std::string& end = "\n") {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += line + end;
    return s;
}

} // namespace

TEST(ArtImportRecognise, LayoutFromSeparatorAndLineEndCounts) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t kind, separator, lineEnd;
    };
    // A separator has to occur more often than there are lines. Ten lines "a;b;c" hold 20
    // semicolons and pass, while ten lines "a,b" hold 10 commas and give no separator. Tabs need
    // exactly two a line: nine lines with two and one with three make 21 instead of 20, so the
    // text kind is not chosen.
    const Case cases[] = {
        {"semicolons", Lines("a;b;c", 10), kArtImportKindCsv, ';', 10},
        {"two commas and two semicolons: the earlier wins ties", Lines("a,b,c;d;e", 10), kArtImportKindCsv, ',', 10},
        {"one comma per line does not exceed the line count", Lines("a,b", 10), kArtImportKindCsv, 0, 10},
        {"two tabs a line", Lines("a\tb\tc", 10), kArtImportKindTxt, 9, 10},
        {"one line with a third tab", Lines("a\tb\tc", 9) + "a\tb\tc\td\n", kArtImportKindCsv, 0, 10},
        {"CR LF counts as CR", Lines("a;b;c", 10, "\r\n"), kArtImportKindCsv, ';', 13},
        {"commas in quotes do not count", Lines("\"a,b,c\";d", 10), kArtImportKindCsv, 0, 10},
        {"vertical bars", Lines("a|b|c", 4), kArtImportKindCsv, '|', 10},
        {"tagged records", "10      1\nxyz\n", kArtImportKindTagged, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArtImport context = Recognised(c.bytes);
        EXPECT_EQ(context.kind, c.kind);
        // Tagged records have fixed places and no separator, so its value is left open for them.
        if (c.kind != kArtImportKindTagged) {
            EXPECT_EQ(context.separator, c.separator);
        }
        EXPECT_EQ(context.lineEnd, c.lineEnd);
    }
}

TEST(ArtImportRecognise, UTF8IsRecognisedAtAnyLengthWithOrWithoutMarkAndEightBitByItsBytes) {
    const std::string utf8Line = "Typ;H\xC3\xB6he\n";
    const std::string macLine = "Typ;H\x9Ahe\n";   // o umlaut in Mac OS Roman
    const std::string latinLine = "Typ;H\xF6he\n"; // o umlaut in Windows Latin 1
    struct Case {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        size_t start;
    };
    // Valid UTF-8 is found wherever it stands, even behind the tenth line. Plain ASCII fits every
    // encoding here and is expected as Windows Latin 1, unless a mark decides for UTF-8. The
    // mark's three bytes are skipped, hence the start of 3.
    const Case cases[] = {
        {"one short UTF-8 line", utf8Line, kTextEncodingUTF8, 0},
        {"UTF-8 beyond the tenth line", Lines("a;b", 12) + utf8Line, kTextEncodingUTF8, 0},
        {"a mark and plain ASCII", "\xEF\xBB\xBFTyp;Preis\n", kTextEncodingUTF8, 3},
        {"Mac OS Roman after ten lines", Lines("a;b", 10) + macLine, kTextEncodingMacRoman, 0},
        {"a short Latin 1 file", latinLine, kTextEncodingWindowsLatin1, 0},
        {"plain ASCII", Lines("a;b", 3), kTextEncodingWindowsLatin1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArtImport context = Recognised(c.bytes);
        EXPECT_EQ(context.encoding, c.encoding);
        EXPECT_EQ(context.start, c.start);
    }
}

TEST(ArtImportClassifyTitle, TitlesByTheirFirstThreeBytes) {
    struct Case {
        const char* title;
        int32_t field;
    };
    // Three bytes decide, so Profondeur goes to field 7 by its "Pro" while Preis goes to 9 by its
    // "Pre". An umlaut takes two of the three bytes in UTF-8 and is not matched in Latin 1, so
    // titles must be converted before they are classified. Leading blanks are not skipped.
    const Case cases[] = {
        {"Typ", 4},
        {"TYPE", 4},
        {"Bezeichnung", 5},
        {"Preis", 9},
        {"Profondeur", 7},
        {"H\xC3\xB6he", 21},
        {"H\xF6he", 0},
        {"h [mm]", 21},
        {"B", 20},
        {"Breite", 20},
        {"D\xC3\xA9signation", 0},
        {" Typ", 0},
        {"E-Nummer", 10},
        {"EAN", 27},
        {"Gewicht", 24},
        {"xyz", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ArtImportClassifyTitle(c.title), c.field);
    }
}

TEST(ArtImportNumbers, DecimalAndScaledRules) {
    struct Case {
        const char* text;
        int rule; // 0 decimal, else the factor of the price (100), weight (1000) or size (10) rule
        const char* result;
    };
    // A price of 12,5 is scaled to 1250 and written as 12.50. Zero and negative values become
    // empty, and text without a number at its start stays as it is. Halves go to the even
    // neighbour: 0,25 times 10 is 2.5, rounded to 2 and written as 0.2.
    const Case cases[] = {
        {"12,5", 100, "12.50"},
        {"0", 100, ""},
        {"-3", 100, ""},
        {"EUR 3", 100, "EUR 3"},
        {"1,2346", 1000, "1.235"},
        {"0,06", 10, "0.1"},
        {"0,25", 10, "0.2"},
        {"400", 0, "400"},
        {"0,0", 0, ""},
        {"2,5", 0, "2.5"},
        {"", 0, ""},
        {"kW", 0, "kW"},
        // A comma in the first place is never the decimal point: the value has no number at its start and is 0.
        {",5", 0, ""},
        {",5", 100, ""},
        {",5", 1000, ""},
        {",5", 10, ""},
        // Only the last comma becomes the point.
        {"1,5,5", 0, "1,5.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.rule));
        ShortString text = ShortStringFrom(c.text);
        // The text is changed in place. Mask and factor belong together: 100 goes with two decimal
        // places, 1000 with three and 10 with one.
        if (c.rule == 0)
            ArtImportDecimal(text);
        else
            ArtImportScaled(text, c.rule == 100 ? "####0.##" : c.rule == 1000 ? "####0.###" : "####0.#", c.rule);
        EXPECT_EQ(ShortStringToStd(text), c.result);
    }
}

namespace {

// Starts each test with an empty table and without an assignment hook, so a file with unknown
// titles cannot be imported unless the test sets one.
class ArtImportData : public ::testing::Test {
protected:
    void SetUp() override {
        ArtFree();
        artDatabase.file.clear();
        ArtCreateTable();
        ArtIndexRebuild();
        // Setting a hook returns the former one, which is kept here and put back in TearDown.
        before = ArtImportSetAssignHook(nullptr);
    }
    void TearDown() override {
        ArtImportSetAssignHook(before);
        ArtFree();
    }
    // Runs the whole path for separated text and returns 0 for success or -1 if nothing was
    // imported. The context stays with the caller, who reads the counts from it and may pass it in
    // again.
    int32_t Import(const std::string& bytes, ArtImport& context) {
        ArtImportBegin(context, "");
        context.bytes.assign(bytes.begin(), bytes.end());
        ArtImportRecognise(context);
        return ArtImportTextBytes(context);
    }
    static std::string Field(const char* key, int32_t field) {
        int32_t record = ArtFindRecord(ShortStringFrom(key), 4);
        if (!record) return "<none>";
        ShortString s;
        ArtGetField(s, record, field);
        return ShortStringToStd(s);
    }
    // Decoding from UTF-8 succeeds only for well-formed bytes, so a character cut in half makes
    // this false.
    static bool ValidUTF8(const std::string& s) {
        std::string unused;
        return LocaleDecodeToUTF8(s, kTextEncodingUTF8, unused);
    }
    ArtImportAssignHook before = nullptr;
};

// The assignment a user would make: column 1 the type, 2 the denotation, 3 the price, 4 the width, 5 the group.
bool AssignFiveColumns(ArtImport& context) {
    // The position in the list is the column counted from 0, and the value is the article field it
    // fills.
    const uint8_t map[] = {4, 5, 9, 20, 2};
    std::copy(std::begin(map), std::end(map), context.columnMap);
    // The first line holds titles the import does not know, so it must be skipped or it would
    // become an article itself.
    context.options = kArtImportSkipFirstLine;
    // True accepts the assignment and lets the import go on.
    return true;
}

} // namespace

TEST_F(ArtImportData, KnownTitlesStoreValuesAsReadAndUpdateOrAddByCaseFreeKey) {
    int32_t old = ArtAppendRecord();
    // The low digit holds the colour and 0x10 the check mark. The import replaces 0x10 by 0x20 and
    // leaves the 3, which gives the 0x23 expected below.
    ArtSetFlagsChar(old, 0x13); // colour 3 and the check mark
    ArtFillField(ShortStringFrom("K1"), old, 4);
    ArtFillField(ShortStringFrom("Old"), old, 5);
    ArtFillField(ShortStringFrom("Relays"), old, 2);

    ArtImport context;
    std::string file = "Typ;Bezeichnung;Preis;Gruppe\n"
                       "k1;Contactor;12,5;Motors\n"
                       "K2;Breaker;3;Feeds\n"
                       "K2;Breaker 2;;\n"
                       ";no key;1;\n"
                       "K3;last line without end;1;";
    // The first row finds K1 in spite of its small letter and updates it, the second adds K2, the
    // third updates K2, the fourth has no key and is passed over, and the fifth adds K3. That
    // makes two updates and two additions, and three records with the one that was there.
    ASSERT_EQ(Import(file, context), 0);
    EXPECT_EQ(context.updated, 2);
    EXPECT_EQ(context.added, 2);
    EXPECT_EQ(Field("K1", 5), "Contactor");
    EXPECT_EQ(Field("K1", 9), "12,5") << "stored as read";
    EXPECT_EQ(Field("K1", 2), "Relays") << "an import never changes an existing article's group";
    EXPECT_EQ(ArtGetFlags(old), 0x23) << "the dash mark, the colour kept, the check mark off";
    EXPECT_EQ(Field("K2", 5), "Breaker 2");
    EXPECT_EQ(Field("K2", 9), "3") << "an empty value never empties a field";
    EXPECT_EQ(Field("K2", 2), "Feeds");
    EXPECT_EQ(Field("K3", 5), "last line without end") << "the last line counts without its line end";
    EXPECT_EQ(ArtRecordCount(), 3);
}

// However the file ends, its last line is imported once and no empty article follows it.
TEST_F(ArtImportData, TheLastLineCountsWithOrWithoutItsLineEnd) {
    struct Case {
        const char* what;
        const char* lineEnd; // between the lines
        const char* ending;  // after the last line
    } cases[] = {
        {"LF", "\n", "\n"},
        {"CR LF", "\r\n", "\r\n"},
        {"CR", "\r", "\r"},
        {"no line end", "\n", ""},
        {"no line end after a separator", "\n", ";"},
        {"CR LF, the last line without", "\r\n", ""},
        {"two line ends", "\n", "\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // K1 and K2 from the case before would be updated instead of added, so each case starts
        // with an empty table.
        ArtFree();
        ArtCreateTable();
        ArtIndexRebuild();
        std::string file =
            std::string("Typ;Bezeichnung;Preis") + c.lineEnd + "K1;Relay;1" + c.lineEnd + "K2;Lamp;2" + c.ending;
        ArtImport context;
        ASSERT_EQ(Import(file, context), 0);
        EXPECT_EQ(Field("K2", 5), "Lamp");
        // Two records also show that the title line did not become an article.
        EXPECT_EQ(ArtRecordCount(), 2) << "no empty article after the last line";
    }
}

TEST_F(ArtImportData, EveryStoredValueIsUTF8ConvertedFromTheFilesEncoding) {
    struct Case {
        const char* what;
        std::string file;
        std::string denotation;
    };
    // Some literals are split because a hex escape takes in all hex digits that follow: in one
    // piece, the f of "fter" would be read as part of the escape.
    const Case cases[] = {
        // Windows Latin 1 with known titles: values are stored "as read", yet made UTF-8.
        {"Latin 1, as read",
         "Typ;Bezeichnung;Preis\nA1;Schalter f\xFCr L\xFC"
         "fter;1\n",
         "Schalter f\xC3\xBCr L\xC3\xBC"
         "fter"},
        // Mac OS Roman is recognised after ten lines.
        {"Mac OS Roman", "Typ;Bezeichnung;Preis\n" + Lines("X;y;1", 10) + "A1;M\x9Fhle;1\n", "M\xC3\xBChle"},
        {"UTF-8 with a mark", "\xEF\xBB\xBFTyp;Bezeichnung;Preis\nA1;\xCE\xA9 Widerstand;1\n", "\xCE\xA9 Widerstand"},
        {"short UTF-8",
         "Typ;Bezeichnung;Preis\nA1;Gr\xC3\xB6\xC3\x9F"
         "e;1\n",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArtFree();
        ArtCreateTable();
        ArtIndexRebuild();
        ArtImport context;
        ASSERT_EQ(Import(c.file, context), 0);
        // The expected bytes are UTF-8 whatever the file used: Latin 1 FC and Mac OS Roman 9F both
        // end up as C3 BC.
        EXPECT_EQ(Field("A1", 5), c.denotation);
    }
}

TEST_F(ArtImportData, LongValuesAreCutAtACharacterBoundary) {
    // 200 o-umlauts: 200 bytes in Latin 1, 400 in UTF-8; and 130 in UTF-8, whose 255th byte starts a character.
    std::string latin(200, '\xF6');
    std::string utf8;
    for (int i = 0; i < 130; ++i)
        utf8 += "\xC3\xB6";
    struct Case {
        const char* what;
        std::string file;
        size_t length;
    };
    // A short string holds 255 bytes, but a cut there would keep only the first half of the 128th
    // umlaut. The value ends at 254, which is 127 whole characters of two bytes.
    const Case cases[] = {
        {"Latin 1 grown past 255 bytes", "Typ;Bezeichnung;Preis\nA1;" + latin + ";1\n", 254},
        {"UTF-8 longer than 255 bytes", "Typ;Bezeichnung;Preis\nA1;" + utf8 + ";1\n", 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArtFree();
        ArtCreateTable();
        ArtIndexRebuild();
        ArtImport context;
        ASSERT_EQ(Import(c.file, context), 0);
        std::string value = Field("A1", 5);
        EXPECT_EQ(value.size(), c.length);
        // The length alone would not show a cut in the wrong place, so the bytes are decoded as
        // well.
        EXPECT_TRUE(ValidUTF8(value));
    }
}

TEST_F(ArtImportData, UnknownTitlesNeedTheAssignmentAndThenTheNumberRulesApply) {
    ArtImport context;
    std::string file = "Article;Name;Cost;Width;Group\n"
                       "P1;Pump;12,5;45,25;Motors\n"
                       "P2;Valve;0;-3;Fluids\n"
                       "P3;Spare;on request;wide;\n";
    // The titles are unknown and the fixture has removed the hook, so there is no one to say which
    // column is which.
    EXPECT_EQ(Import(file, context), -1) << "no assignment, nothing imported";
    EXPECT_EQ(ArtRecordCount(), 0);

    ArtImportSetAssignHook(AssignFiveColumns);
    // The same context is used again, and the import begins it anew.
    ASSERT_EQ(Import(file, context), 0);
    EXPECT_EQ(context.added, 3);
    EXPECT_EQ(Field("P1", 9), "12.50");
    // 45,25 times 10 is 452.5, which goes to the even 452 and is written with one decimal place.
    EXPECT_EQ(Field("P1", 20), "45.2") << "halves round to even";
    // The price 0 of P2 and, below, its width -3 count as not given and are stored as empty.
    EXPECT_EQ(Field("P2", 9), "");
    EXPECT_EQ(Field("P2", 20), "");
    EXPECT_EQ(Field("P3", 9), "on request");
    EXPECT_EQ(Field("P2", 2), "Fluids") << "a new article takes its group";
}

TEST_F(ArtImportData, UpdateOnlySkipsRowsThatWouldAdd) {
    int32_t old = ArtAppendRecord();
    ArtSetFlagsChar(old, 0);
    ArtFillField(ShortStringFrom("K1"), old, 4);
    ArtImport context;
    // The steps of Import are written out here because the callback has to be in the context
    // before the rows are read.
    ArtImportBegin(context, "");
    std::string file = "Typ;Bezeichnung;Preis\nK1;new text;1\nK9;never added;1\n";
    context.bytes.assign(file.begin(), file.end());
    // Asked in place of a user's choice. K1 exists and takes its new text, while K9 would have to
    // be added and is left out.
    context.updateOnly = [] { return true; };
    ArtImportRecognise(context);
    ASSERT_EQ(ArtImportTextBytes(context), 0);
    EXPECT_EQ(context.updated, 1);
    EXPECT_EQ(context.added, 0);
    EXPECT_EQ(Field("K1", 5), "new text");
    EXPECT_EQ(Field("K9", 5), "<none>");
}

TEST_F(ArtImportData, QuotedValuesHoldSeparatorsAndLineEnds) {
    ArtImport context;
    // The type holds a comma and the denotation a line end, a comma and doubled quotes. Taken as
    // layout, these would break the row into extra columns and lines.
    ASSERT_EQ(Import("Typ,Bezeichnung\n\"Q,1\",\"two\nlines, and \"\"quotes\"\"\"\n", context), 0);
    EXPECT_EQ(Field("Q,1", 5), "two\nlines, and quotes") << "a doubled quote inside quotes reads as nothing";
}

namespace {

// What the alerts of a command said (up to two), title and text in one line each.
std::vector<std::string> ToldBy(const std::function<void()>& command) {
    std::vector<std::string> told;
    // Two answers are laid ready although the callers expect at most one alert, so that a second
    // one is recorded and fails the check on the count.
    for (int i = 0; i < 2; ++i)
        AlertScriptWith([&](const AlertSpec& a) {
            told.push_back(a.message + " | " + a.informative);
            return 1;
        });
    command();
    // Answers left unused are taken off so that no later alert meets them.
    std::vector<std::string> kept = told;
    // The scripted answers refer to a local list, so none may be left once this function has
    // returned.
    while (AlertScriptedLeft() > 0)
        AlertRun(AlertSpec{});
    return kept;
}

} // namespace

TEST_F(ArtImportData, FilesThatCannotBeImportedAreToldByTheirKindAndUnreadableOnesWithTheOpenAlert) {
    TempFolder temp;
    struct Case {
        const char* name;
        const char* said;
    };
    // All files that exist hold the same importable text, so a refusal can come only from the
    // file's name. The extension is recognised in capitals too.
    const Case cases[] = {
        {"tool.EXE", "Windows Programm"},     {"sheet.xlsx", "Excel"},          {"sheet.xls", "Excel"},
        {"noextension", "Dateiendung fehlt"}, {"base.mdb", "nicht importiert"}, {"missing.csv", "missing.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = temp / c.name;
        // The last case is left unwritten on purpose: its name would be accepted, but the file
        // cannot be opened, and the alert names it.
        if (std::string(c.name) != "missing.csv") FilesWriteAtomic(path, "Typ;Bezeichnung;Preis\nA;b;1\n");
        std::vector<std::string> told = ToldBy([&] { EXPECT_EQ(ArtImportFile(path), -1); });
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(c.said), std::string::npos) << told[0];
    }
    EXPECT_EQ(ArtRecordCount(), 0);
}

TEST_F(ArtImportData, AnImportReportsItsCountsOnceAndNothingWhenNothingChanged) {
    TempFolder temp;
    std::string path = temp / "Articles.CSV";
    // A1 and A2 are added and the third row changes A1 again, so the report must say one changed
    // and two added.
    FilesWriteAtomic(path, "Typ;Bezeichnung;Preis\nA1;one;1\nA2;two;2\nA1;one again;3\n");
    std::vector<std::string> told = ToldBy([&] { EXPECT_EQ(ArtImportTextFile(path) == 0, true); });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("1 Datens\xC3\xA4tze ge\xC3\xA4ndert und 2 Datens\xC3\xA4tze"), std::string::npos)
        << told[0];
    EXPECT_EQ(ArtRecordCount(), 2);

    // The only row has no key. With nothing changed and nothing added there are no counts to tell,
    // so no alert may appear.
    FilesWriteAtomic(path, "Typ;Bezeichnung;Preis\n;no key;1\n");
    EXPECT_TRUE(ToldBy([&] { ArtImportFile(path); }).empty());
}

namespace {

// A tagged record line: the code padded with blanks to eight bytes, then the value.
std::string Tag(int code, const std::string& value) {
    std::string block = std::to_string(code);
    // Fills up with blanks to the eight bytes after which the value begins. A longer code would be
    // cut.
    block.resize(8, ' ');
    return block + value + "\n";
}

// The blank behind the tag's name is needed, since a tab there keeps the part from being
// recognised.
std::string Part(const std::string& attributes) {
    return "<part " + attributes + "/>\n";
}

} // namespace

TEST_F(ArtImportData, TaggedRecordsAddArticlesByTheirCodesAndEndAtABlankCode) {
    // In this data an article runs from code 100 to code 268, with its key under 102. The blank
    // line stands before the third article, which must therefore not be read.
    std::string file = "10      1\n" + Tag(100, "") + Tag(102, "K-1") + Tag(204, "Sch\xFCtz") + Tag(209, "12,5") +
                       Tag(227, "0,0025") + Tag(231, "45") + Tag(268, "") + Tag(100, "") + Tag(102, "K-2") +
                       Tag(268, "") + "   \n" + Tag(100, "") + Tag(102, "K-3") + Tag(268, "");
    ArtImport context;
    ArtImportBegin(context, "");
    context.bytes.assign(file.begin(), file.end());
    ArtImportRecognise(context);
    // Stops here if the kind is wrong, as the tagged reader below is called directly and would
    // otherwise hide a recognition error.
    ASSERT_EQ(context.kind, kArtImportKindTagged);
    ASSERT_EQ(ArtImportReadTagged(context), 0);
    EXPECT_EQ(context.added, 2);
    EXPECT_EQ(Field("K-1", 5), "Sch\xC3\xBCtz") << "Latin 1 made UTF-8";
    EXPECT_EQ(Field("K-1", 9), "12.50");
    // This value is multiplied by 1000: 0,0025 becomes 2.5 and is written with three decimal
    // places.
    EXPECT_EQ(Field("K-1", 16), "2.500");
    EXPECT_EQ(Field("K-1", 20), "45.0");
    EXPECT_EQ(Field("K-3", 5), "<none>") << "a line of blanks ends the records";

    // A file that does not begin with record 10 imports nothing; the last value may end with the file.
    ArtImportBegin(context, "");
    // The records themselves are well formed. Only the first code, 11 instead of 10, makes the
    // reader refuse the data.
    std::string other = Tag(11, "") + Tag(100, "") + Tag(102, "K-9") + Tag(268, "");
    context.bytes.assign(other.begin(), other.end());
    EXPECT_EQ(ArtImportReadTagged(context), -1);
    std::string value;
    ArtImportBegin(context, "");
    std::string last = "204     no line end";
    context.bytes.assign(last.begin(), last.end());
    // Returns the code and puts the rest of the line into value. The next call finds the data used
    // up and returns 0.
    EXPECT_EQ(ArtImportReadTaggedLine(context, value), 204);
    EXPECT_EQ(value, "no line end");
    EXPECT_EQ(ArtImportReadTaggedLine(context, value), 0);
}

TEST_F(ArtImportData, PartsXMLTakesEveryPartWithTheGermanDescription) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<partsmanagement>\n";
    // A long run of parts, with the last of them looked up below, shows that reading does not stop
    // early.
    for (int i = 1; i <= 400; ++i)
        xml += Part("P_ARTICLE_TYPENR=\"T" + std::to_string(i) + "\" P_ARTICLE_WEIGHT=\"1500\"");
    xml += Part("P_ARTICLE_TYPENR=\"X\"");
    // The description lists languages separated by semicolons, and the text behind de_DE@ is
    // taken. The unknown attribute is passed over without spoiling the others.
    xml += Part("P_ARTICLE_TYPENR=\"D1\" P_ARTICLE_DESCR1=\"en_US@Contactor;de_DE@Sch\xC3\xBCtz;\" "
                "P_ARTICLE_MANUFACTURER=\"A &amp; B\" P_ARTICLE_PURCHASEPRICE_1=\"7,5\" P_UNKNOWN=\"x\"");
    xml += Part("P_ARTICLE_TYPENR=\"D2\" P_ARTICLE_DESCR1=\"en_US@Contactor;\"");
    xml += "<part\tP_ARTICLE_TYPENR=\"TAB\"/>\n</partsmanagement>\n";
    ArtImport context;
    ArtImportBegin(context, "");
    context.bytes.assign(xml.begin(), xml.end());
    ASSERT_EQ(ArtImportXMLData(context), 0);
    // The 400 numbered parts, D1 and D2 count. X has a key of one byte, and the part with a tab
    // behind its name is not seen as a part.
    EXPECT_EQ(context.added, 402) << "every part with a key of two bytes or more";
    // The weight is divided by 1000 here, so 1500 becomes 1.500.
    EXPECT_EQ(Field("T400", 24), "1.500");
    EXPECT_EQ(Field("X", 4), "<none>");
    EXPECT_EQ(Field("D1", 5), "Sch\xC3\xBCtz");
    // The entity is stored as it stands in the file and is not turned into a plain ampersand.
    EXPECT_EQ(Field("D1", 7), "A &amp; B");
    EXPECT_EQ(Field("D1", 9), "7.50");
    // D2 has only an English description. The article is added all the same, with the field empty
    // rather than filled from another language.
    EXPECT_EQ(Field("D2", 5), "");
    EXPECT_EQ(Field("TAB", 4), "<none>") << "only a blank or '>' ends a tag name";
}

TEST_F(ArtImportData, PartsXMLInLatin1IsStoredAsUTF8) {
    // The declaration names ISO-8859-1, where the single byte FC is the umlaut. It must come out
    // as the two bytes C3 BC.
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<partsmanagement>\n" +
                      Part("P_ARTICLE_TYPENR=\"L1\" P_ARTICLE_SUPPLIER=\"M\xFCller\"") + "</partsmanagement>\n";
    ArtImport context;
    ArtImportBegin(context, "");
    context.bytes.assign(xml.begin(), xml.end());
    ASSERT_EQ(ArtImportXMLData(context), 0);
    EXPECT_EQ(Field("L1", 8), "M\xC3\xBCller");
}

TEST_F(ArtImportData, SpreadsheetXMLMapsColumnsByTheFirstRowsPropertyCodes) {
    // Puts the cells into a row without any column numbers, so a cell's column follows from its
    // place alone. Empty cells therefore have to be written out.
    auto row = [](std::initializer_list<const char*> cells) {
        std::string s = "<Row>";
        for (const char* c : cells)
            s += std::string("<Cell><Data ss:Type=\"String\">") + c + "</Data></Cell>";
        return s + "</Row>\n";
    };
    // The codes in the first row lead to fields 4, 5 and 20, while the column headed x has no
    // field. The second row is passed over, the third gives the article W1, and the last has no
    // key.
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook>\n" + row({"x", "160040", "12000005", "12000040"}) +
                      row({"", "R2", "never read", "1"}) + row({"", "W1", "Motor  ", "12,34"}) +
                      row({"", "", "no key", "1"}) + "</Workbook>\n";
    ArtImport context;
    ArtImportBegin(context, "");
    context.bytes.assign(xml.begin(), xml.end());
    ASSERT_EQ(ArtImportXMLData(context), 0);
    EXPECT_EQ(context.added, 1);
    // The blanks behind the value are taken off.
    EXPECT_EQ(Field("W1", 5), "Motor");
    EXPECT_EQ(Field("W1", 20), "12.3");
    EXPECT_EQ(Field("R2", 4), "<none>");
}

TEST_F(ArtImportData, XMLOfAnotherKindIsToldAndChangesNothing) {
    TempFolder temp;
    std::string path = temp / "other.XML";
    // The part itself is one the import could read. The surrounding element decides, and catalog
    // is not a kind it knows.
    FilesWriteAtomic(path, "<?xml version=\"1.0\"?><catalog><part P_ARTICLE_TYPENR=\"T1\"/></catalog>");
    std::vector<std::string> told = ToldBy([&] { EXPECT_EQ(ArtImportFile(path), -1); });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("XML"), std::string::npos) << told[0];
    EXPECT_EQ(ArtRecordCount(), 0);

    // The same part inside partsmanagement is imported, which shows that the refusal above was due
    // to the outer element.
    FilesWriteAtomic(path, "<partsmanagement><part P_ARTICLE_TYPENR=\"T1\"/></partsmanagement>");
    told = ToldBy([&] { EXPECT_EQ(ArtImportFile(path), 0); });
    ASSERT_EQ(told.size(), 1u) << "the counts";
    EXPECT_EQ(ArtRecordCount(), 1);
}

TEST_F(ArtImportData, ARowUpdatesTheFirstAddedOfEqualKeysWhateverTheDisplayOrder) {
    // The two keys differ only in case and so count as equal for the import. Nothing keeps such a
    // pair from being stored.
    int32_t first = ArtAppendRecord();
    ArtSetFlagsChar(first, 0);
    ArtFillField(ShortStringFrom("dup"), first, 4);
    int32_t second = ArtAppendRecord();
    ArtSetFlagsChar(second, 0);
    ArtFillField(ShortStringFrom("DUP"), second, 4);
    // The later article is shown first.
    ArtIndexRemove(1);
    // Row 1 was the first article. Put back as row 2, it now stands behind the second, so display
    // order and order of adding differ.
    ArtIndexInsert(first, 2);
    ASSERT_EQ(ArtRecordAt(1), second);
    ArtImport context;
    ASSERT_EQ(Import("Typ;Bezeichnung;Preis\nDup;updated;1\n", context), 0);
    ShortString s;
    // The lookup finds the first article by its order of adding, the same one the import has just
    // updated.
    ArtGetField(s, ArtFindRecord(ShortStringFrom("dup"), 4), 5);
    EXPECT_EQ(ShortStringToStd(s), "updated");
    ArtGetField(s, ArtRecordAt(1), 5);
    EXPECT_EQ(ShortStringToStd(s), "") << "the article shown first is the later one and stays";
    EXPECT_EQ(context.updated, 1);
}
