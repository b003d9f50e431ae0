// Identity through documents: every native file an edition writes (page files, clippings, symbols, articles)
// carries that edition's signature in its header, and a page written by any edition opens in all three.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "fileformats/clip_file.h"
#include "fileformats/file_header.h"
#include "fileformats/page_file.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "library/symbol_file.h"
#include "support/file_bytes.h"
#include "support/graphic_handle.h"
#include "support/project_fixture.h"
#include "support/symbol_builder.h"
#include "support/temp_folder.h"

namespace {

// One row per edition. The name serves both as the stem of the files written under it and as the
// label in failure messages.
struct EditionCase {
    Edition edition;
    const char* name;
    const char* signature;
};
// The signatures are written out as literals, so the tests compare the file bytes with fixed text
// and not with a value taken from the code under test. The second test walks this table twice,
// giving nine writer and reader pairs.
const EditionCase kEditions[] = {
    {Edition::Zarvo, "fullest", "QRBZ"}, {Edition::Dornel, "middle", "QRBD"}, {Edition::Fennik, "smallest", "QRBF"}};

// The edition, the preview maker, the pen and the article table are global, so the fixture sets
// them up before a test and puts them back afterwards.
class EditionSignatures : public ::testing::Test {
protected:
    TempFolder temp;
    void SetUp() override {
        EditionSet(Edition::Zarvo);
        TestProjectOpen();
        // This maker returns null instead of a preview, and DocWriteFile still has to report
        // kStatusOK with it.
        DocSetPreviewMaker([](GraphicRecord*) -> DataBuffer* { return nullptr; });
        PenReset();
        Pen.lineWidth = 1;
    }
    void TearDown() override {
        DocSetPreviewMaker(nullptr);
        ArtFree();
        TestProjectClose();
        // The loops end on the last edition of the table, so the edition is set back for whatever
        // test runs next.
        EditionSet(Edition::Zarvo);
    }
    // The signature bytes of a file's header.
    static std::string Signature(const std::string& path) {
        // The signature occupies bytes 12 to 15, so a file needs at least 16 bytes. A shorter one
        // gives an empty string, which fails the comparison, where substr would throw below 12
        // bytes.
        std::string bytes = ReadBytes(path);
        return bytes.size() >= 16 ? bytes.substr(12, 4) : "";
    }
    // Object indices start at 1. A deleted object can still have an index entry, so the status bit
    // decides what counts.
    static int32_t Objects(GraphicRecord* g) {
        int32_t n = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            if (!(ObjIndexEntry(g, i)->status & kStatusDeleted)) ++n;
        return n;
    }
};

TEST_F(EditionSignatures, EveryFileAnEditionWritesCarriesItsSignature) {
    for (const EditionCase& e : kEditions) {
        EditionSet(e.edition);
        std::string prefix = temp / e.name;

        GraphicHandle g = NewTestPage(2, kPaperA4);
        GraphicAddDefaultLayer(g.get());
        ObjNewRect(g.get(), 10, 10, 100, 40, 0);
        // The status bit and selCount are set together by hand, so the graphic consistently has
        // one selected object when the clipping is written.
        ObjIndexEntry(g.get(), 1)->status |= kStatusSelected;
        g->selCount = 1;
        ASSERT_EQ(DocWriteFile(prefix + ".vrd", g.get()), kStatusOK) << e.name;
        ASSERT_EQ(ClipWriteFile(prefix + ".vrc", g.get()), kStatusOK) << e.name;

        SymbolRecord symbol{};
        BuildTestSymbol(symbol, 0x45544101, 0xD01, "Contactor", "K-1");
        ASSERT_EQ(SymbolSaveRecord(prefix + ".vrs", symbol), kStatusOK) << e.name;
        SymbolRecordRelease(symbol);

        // Drops the table left by the previous edition, so each pass saves exactly one record.
        ArtFree();
        ArtCreateTable();
        int32_t record = ArtAppendRecord();
        ArtFillField(S("K-1"), record, 4);
        ArtIndexRebuild();
        // ArtSaveFile takes no path, so the target has to be set before it is called.
        ArtSetURL(prefix + ".vra");
        std::vector<ArtColumn> header = {{4, 80, false}};
        ASSERT_EQ(ArtSaveFile(&header), kStatusOK) << e.name;

        for (const char* extension : {".vrd", ".vrc", ".vrs", ".vra"})
            EXPECT_EQ(Signature(prefix + extension), e.signature) << e.name << extension;
    }
}

TEST_F(EditionSignatures, APageWrittenByAnyEditionOpensInEveryEdition) {
    for (const EditionCase& writer : kEditions) {
        EditionSet(writer.edition);
        // Page number 5 and A3 landscape differ from the 0 and 0xFFFF given to the reading page,
        // so a match below must come from the file.
        GraphicHandle g = NewTestPage(5, uint16_t(kPaperA3 | kPaperLandscape));
        GraphicAddDefaultLayer(g.get());
        ObjNewRect(g.get(), 10, 10, 100, 40, 0);
        ObjNewOval(g.get(), {200, 10, 40, 40}, 0);
        std::string path = temp / (std::string(writer.name) + ".vrd");
        ASSERT_EQ(DocWriteFile(path, g.get()), kStatusOK) << writer.name;
        EXPECT_EQ(Signature(path), writer.signature);
        for (const EditionCase& reader : kEditions) {
            // The edition changes between writing and reading, while the file on disk stays the
            // one the writer made.
            EditionSet(reader.edition);
            GraphicHandle read = NewTestPage(0, 0xFFFF);
            EXPECT_EQ(DocReadFile(path, read.get()), kStatusOK) << writer.name << " read by " << reader.name;
            EXPECT_EQ(read->pageNumber, 5) << writer.name << " read by " << reader.name;
            EXPECT_EQ(read->pageFormat, kPaperA3 | kPaperLandscape) << writer.name << " read by " << reader.name;
            EXPECT_EQ(Objects(read.get()), 2) << writer.name << " read by " << reader.name;
        }
    }
}

} // namespace
