// Restoring a project from the page files of its package: readable pages registered and written back, unreadable
// ones moved to the trash and reported, the page limit raised to fit the pages found.
#include "shell/project_restore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/bundle_services.h"
#include "core/graphic_record.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "editing/apply_page_fields.h"
#include "fileformats/import_errors.h"
#include "fileformats/package_journal.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_index.h"
#include "fileformats/project_package.h"
#include "platform/dialog.h"
#include "render/cabinet_lists.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "shell/page_actions.h"
#include "shell/project_imports.h"
#include "shell/project_lifecycle.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "texts/text_lookup.h"

namespace fs = std::filesystem;

namespace {

const std::string kCorpus = std::string(TestSourceDir()) + "/tests/corpus/";

// A file-check line of the report: 1 OK, 2 in the trash.
std::string Line(int32_t kind, int32_t number) {
    ShortString text;
    text.length = 0;
    GetMiscText(text, 32, kind);
    FillNumberTemplate(text, number);
    return ShortStringToStd(text);
}

class ProjectRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestProjectOpen();
        pro.pages = 999;
        const char* data = std::getenv("XDG_DATA_HOME");
        savedData_ = data ? data : "";
        hadData_ = data != nullptr;
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        package_ = home_ / "Works.vrf";
        fs::create_directories(package_);
    }
    void TearDown() override {
        if (hadData_)
            setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        TestProjectClose();
    }
    void Put(const std::string& source, const std::string& name) {
        fs::copy_file(source, fs::path(package_) / name, fs::copy_options::overwrite_existing);
    }
    // The report's file name in the user interface's language.
    std::string ReportName() {
        ShortString name;
        name.length = 0;
        GetFileDialogText(name, 10, 15);
        return ShortStringToStd(name) + ".txt";
    }
    std::string Report() {
        std::ifstream in(home_ / ReportName(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempFolder home_;
    std::string package_;
    std::string savedData_;
    bool hadData_ = false;
};

TEST_F(ProjectRestoreTest, ReadablePagesComeBackAndAnUnreadableOneGoesToTheTrashAsOneError) {
    Put(kCorpus + "sample_project.vrf/0001.vrd", "0001.vrd");
    Put(kCorpus + "sample_project.vrf/0002.vrd", "0002.vrd");
    Put(kCorpus + "damaged_truncated.vrd", "0004.vrd");
    Override<int (*)(const ShortString&)> open(ReportOpenFile, [](const ShortString&) { return 0; });

    ReportBegin(package_);
    EXPECT_EQ(ProjectRestoreFromFiles(package_), 0);
    EXPECT_NE(PgeMapGet(1), 0u);
    EXPECT_NE(PgeMapGet(2), 0u);
    EXPECT_EQ(PgeMapGet(4), 0u);
    EXPECT_EQ(PgeGetFileNumber(PgeMapGet(2)), 2);
    EXPECT_EQ(ReportErrorCount(), 1);
    EXPECT_FALSE(fs::exists(fs::path(package_) / "0004.vrd"));
    EXPECT_TRUE(fs::exists(home_ / "data/Trash/files/0004.vrd")) << "the damaged page is kept in the trash";
    EXPECT_TRUE(fs::exists(home_ / "data/Trash/info/0004.vrd.trashinfo"));
    EXPECT_TRUE(fs::exists(fs::path(package_) / "main.vrm")) << "the index is written";

    AlertScript(1);
    ReportEnd();
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the user is told where the report is";
    EXPECT_NE(AlertLastShown().message.find("1"), std::string::npos) << AlertLastShown().message;
    std::string report = Report();
    EXPECT_EQ(report.rfind("Works.vrf\r\r", 0), 0u) << report;
    EXPECT_NE(report.find("\r" + Line(1, 1) + "\r" + Line(1, 2) + "\r" + Line(2, 4) + "\r"), std::string::npos)
        << report;
}

TEST_F(ProjectRestoreTest, APageBeyondTheLimitRaisesItToItsClassAndACleanRestoreReportsNothing) {
    Put(kCorpus + "sample_project.vrf/0001.vrd", "1500.vrd");
    ReportBegin(package_);
    EXPECT_EQ(ProjectRestoreFromFiles(package_), 0);
    EXPECT_NE(PgeMapGet(1500), 0u);
    EXPECT_EQ(pro.pages, 1999u);
    EXPECT_EQ(ReportErrorCount(), 0);
    ReportEnd();
    EXPECT_FALSE(fs::exists(home_ / ReportName())) << "no errors, no report";
}

TEST_F(ProjectRestoreTest, OnlyAPackageCanBeRestored) {
    std::ofstream(home_ / "Works.txt") << "x";
    AlertScript(1);
    ProjectRestoreChoose(home_ / "Works.txt");
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_NE(AlertLastShown().message.find("Works.txt"), std::string::npos);
    // A cancelled rebuild question leaves the package alone.
    AlertScript(2);
    ProjectRestoreChoose(package_);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_FALSE(fs::exists(fs::path(package_) / "main.vrm"));
}

// ---- Pages that keep their texts

// A project of two pages as the program writes it: page 2 holds device K1, made first so that its tag comes before
// the terminal strip's; page 1 holds the page fields of texts 4 to 7 and of its "=" and "+" names, the terminals
// X1 and a terminal-strip table of X1. What page 1 shows, kept to compare with.
class PageTextsTest : public ProjectRestoreTest {
protected:
    static constexpr int kFieldItems[] = {4, 5, 6, 7, 10, 11};

    struct Shown {
        std::vector<std::string> texts;  // page texts 4 to 7, "=" and "+" names
        std::vector<std::string> strip;  // per table row: the terminal's tag and position code
        std::vector<std::string> fields; // the page fields' own texts in the page file, in the order above
    };

    void SetUp() override {
        ProjectRestoreTest::SetUp();
        pro.bmk = pro.bmkCompact = kImportedProjectBmk;
    }

    // Page `number` with symbols of these kinds and designations, registered with the project; the drawing stays.
    GraphicRecord* MakePage(int16_t number, std::initializer_list<std::pair<uint32_t, const char*>> symbols) {
        GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
        g->pageNumber = number;
        float x = 40;
        for (const auto& [kind, designation] : symbols) {
            ObjNewSymbolBegin(g, {x - 10, 40, 20, 20}, 0, 0);
            SymbItem item{};
            item.head = {kKindSymb, sizeof(SymbItem)};
            item.frame = {x - 10, 40, 20, 20};
            item.kind = kind;
            ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, 50});
            FieldItemHead field{};
            field.code = 0xC1;
            field.frame = {x, 62, 20, 8};
            field.argument = kind;
            ObjNewField(g, field, S(designation), FourCC("sFld"), 0);
            ObjNewSymbolEnd(g);
            x += 100;
        }
        EXPECT_NE(ProjectAddPage(g), 0u);
        return g;
    }
    // Writes the page as the save does: computed texts stored into its fields first.
    void Write(GraphicRecord* g) {
        GraphicRefreshFields(g);
        ASSERT_EQ(DocWritePage(package_, g, g->pageNumber), kStatusOK);
        PgeSetFileNumber(uint32_t(g->owner), g->pageNumber);
    }
    void Build() {
        GraphicRecord* two = MakePage(2, {{kSymMain | kSymDevice, "-K1"}});
        Write(two);
        GraphicRecord* one = MakePage(1, {{kSymMain | kSymTerminal, "-X1"}, {kSymMain | kSymTerminal, "-X1"}});
        auto page = uint32_t(one->owner);
        const char* texts[] = {"Motor 3", "Drawn by A.B.", "Rev. c", "Plant hall"};
        for (int n = 4; n <= 7; ++n)
            PgeSetText(S(texts[n - 4]), page, n);
        EditApplyPageAnl(S("A1"), page, pro.bmk);
        EditApplyPageOrt(S("L2"), page, pro.bmk);
        float y = 200;
        for (int n : kFieldItems) {
            TextItemHead head{};
            head.code = kMainItemBit | kKindFeld;
            head.frame = {400, y, 200, 12};
            head.fieldCode = uint16_t(kFieldGroupPage | n);
            ObjNewText(one, head, "", FourCC('f', 'e', 'l', 'd'), 0);
            y += 20;
        }
        uint32_t strip = SymRefGetKen(2);
        ASSERT_EQ(SymRefGetKen(3), strip) << "both terminals on X1";
        ASSERT_EQ(strip, 2u) << "the strip's tag comes after K1's";
        ListGetTemplate(kListKle);
        ListCreate(one, kListKle, 0, 80);
        uint8_t* list = ObjFindMainItem(one, ObjIndexEntry(one, ObjIndexCount(one))->offset);
        ItemSetU16(list, offsetof(ListItemHead, number), uint16_t(strip));
        ObjListRefresh(one, ObjIndexEntry(one, ObjIndexCount(one)), false);
        Write(one);
        ASSERT_EQ(ProWriteMain(package_), kStatusOK);
        original_ = Show(1, one);
        ASSERT_EQ(original_.strip.size(), 2u) << "the table lists both terminals";
        ASSERT_EQ(original_.texts[4], "A1");
        PgeDisposeView(PgeMapGet(2));
        PgeDisposeView(PgeMapGet(1));
    }

    // What page `number` shows with the project as it is, its table as the drawing `g` holds it (read from the page
    // file when none), and the page fields' texts of its page file.
    Shown Show(int16_t number, GraphicRecord* g = nullptr) {
        Shown out;
        uint32_t page = PgeMapGet(uint32_t(number));
        for (int n : {4, 5, 6, 7}) {
            ShortString text;
            text.length = 0;
            PgeGetText(text, page, n);
            out.texts.push_back(Str(text));
        }
        ShortString name;
        name.length = 0;
        PgeGetAnlText(name, page, 0);
        out.texts.push_back(Str(name));
        name.length = 0;
        PgeGetOrtText(name, page, 0);
        out.texts.push_back(Str(name));

        GraphicRecord* file = GraphicCreatePage(uint16_t(number), 0);
        EXPECT_EQ(DocReadFile(PackageEntryPath(package_, ShortStringView(PageFileName(number))), file), kStatusOK);
        for (int32_t i = 1; i <= ObjIndexCount(file); ++i) {
            ObjectEntry* e = ObjIndexEntry(file, i);
            uint8_t* item = ObjFindMainItem(file, e->offset);
            if (ObjStatusKind(e->status) != kKindFeld || !item) continue;
            ShortString text;
            FieldGetOwnText(text, item);
            out.fields.push_back(Str(text));
        }
        GraphicRecord* table = g ? g : file;
        if (!g) {
            // The rows as a page shown again computes them.
            file->owner = int32_t(page);
            for (int32_t i = 1; i <= ObjIndexCount(file); ++i)
                if (ObjStatusKind(ObjIndexEntry(file, i)->status) == kKindList)
                    ObjListRefresh(file, ObjIndexEntry(file, i), false);
        }
        for (int32_t i = 1; i <= ObjIndexCount(table); ++i) {
            ObjectEntry* e = ObjIndexEntry(table, i);
            if (ObjStatusKind(e->status) != kKindList) continue;
            uint8_t* list = ObjFindMainItem(table, e->offset);
            for (int32_t row = 1; row <= ItemI32(list, offsetof(ListItemHead, rows)); ++row) {
                uint32_t terminal = ListGetRowRef(list, row);
                if (terminal == 0) continue;
                uint32_t ref = KleGetSym(terminal);
                ShortString tag;
                tag.length = 0;
                SymRefGetKenName(tag, ref, 0);
                out.strip.push_back(Str(tag) + " @" + std::to_string(SymRefGetLage(ref)));
            }
        }
        GraphicDispose(file);
        return out;
    }

    Shown original_;
};

TEST_F(PageTextsTest, ARestoredPageKeepsItsTextsNamesAndStripAlsoInItsRewrittenFile) {
    Build();
    ASSERT_EQ(original_.fields,
              (std::vector<std::string>{"Motor 3", "Drawn by A.B.", "Rev. c", "Plant hall", "A1", "L2"}))
        << "the page file's fields hold what the page shows";
    fs::remove(fs::path(package_) / "main.vrm");
    TestProjectClose();
    TestProjectOpen();
    pro.pages = 999;
    pro.bmk = pro.bmkCompact = kImportedProjectBmk;

    // The restore as the File menu runs it, without its window.
    ReportBegin(package_);
    ASSERT_EQ(ProjectRestoreFromFiles(package_), 0);
    if (ProjectCheckDesignations(package_, 0)) ProjectRewritePages(package_, 0);
    EXPECT_EQ(ReportErrorCount(), 0);
    Shown restored = Show(1);
    EXPECT_EQ(restored.texts, original_.texts);
    EXPECT_EQ(restored.strip, original_.strip);
    EXPECT_EQ(restored.fields, original_.fields) << "the rewritten page file keeps its fields' texts";

    // Rewritten unconditionally, as with the Option key: the page file still keeps them.
    ProjectRewritePages(package_, 0);
    EXPECT_EQ(Show(1).fields, original_.fields);

    // The project index written by the restore, opened again, gives the same page.
    TestProjectClose();
    TestProjectOpen();
    ASSERT_EQ(ProOpenMain(package_), kStatusOK);
    Shown reopened = Show(1);
    EXPECT_EQ(reopened.texts, original_.texts);
    EXPECT_EQ(reopened.strip, original_.strip);
}

// Rewriting the pages with Shift cleans them up: what lies wholly outside the sheet is removed and counted with the
// objects the reading of pages left out; the symbols and what lies on the sheet stay. Without Shift all stays.
TEST_F(PageTextsTest, RewritingWithShiftRemovesWhatLiesOutsideTheSheet) {
    GraphicRecord* g = MakePage(1, {{kSymMain | kSymDevice, "-K1"}});
    GraphicSetPageFormat(g, 1);
    ObjNewLine(g, 100, 100, 200, 100, 0);
    ObjNewLine(g, 90000, 90000, 90100, 90000, 0);
    Write(g);
    ASSERT_EQ(ProWriteMain(package_), kStatusOK);
    PgeDisposeView(PgeMapGet(1));
    // The kinds of the page file's objects, in order.
    auto kinds = [&] {
        GraphicRecord* file = GraphicCreatePage(1, 0);
        EXPECT_EQ(DocReadFile(PackageEntryPath(package_, ShortStringView(PageFileName(1))), file), kStatusOK);
        std::vector<int> out;
        for (int32_t i = 1; i <= ObjIndexCount(file); ++i)
            if (!(ObjIndexEntry(file, i)->status & kStatusDeleted))
                out.push_back(ObjStatusKind(ObjIndexEntry(file, i)->status));
        GraphicDispose(file);
        return out;
    };
    const std::vector<int> all = kinds();
    ASSERT_GE(all.size(), 3u);
    ASSERT_EQ(all.back(), all[all.size() - 2]) << "two lines last";
    Override<uint32_t> errors(ImportErrorCount, 0);
    ASSERT_EQ(ProjectRewritePages(package_, 0), kStatusOK);
    EXPECT_EQ(kinds(), all);
    EXPECT_EQ(ImportErrorCount, 0u);
    ASSERT_EQ(ProjectRewritePages(package_, kSaveShiftKey), kStatusOK);
    EXPECT_EQ(kinds(), std::vector<int>(all.begin(), all.end() - 1)) << "the line outside the sheet is gone";
    EXPECT_EQ(ImportErrorCount, 1u);
}

// The references registered from the page files make the cabinet lists anew: one list per "+" location, each with the
// devices of its location in kind and position order, then its terminals; the index written keeps them.
TEST_F(PageTextsTest, ARestoredProjectBuildsItsCabinetListsFromItsPages) {
    Build();
    fs::remove(fs::path(package_) / "main.vrm");
    TestProjectClose();
    TestProjectOpen();
    pro.pages = 999;
    pro.bmk = pro.bmkCompact = kImportedProjectBmk;
    ReportBegin(package_);
    ASSERT_EQ(ProjectRestoreFromFiles(package_), 0);
    EXPECT_EQ(ReportErrorCount(), 0);
    ReportEnd();
    auto lists = [] {
        std::vector<std::vector<uint32_t>> out;
        for (uint32_t i = 1; i <= CabGetListCount(); ++i) {
            std::vector<uint32_t> entries;
            uint32_t offset = CabGetListOffset(i);
            for (uint32_t j = 1; offset && j <= CabGetWord(offset); ++j)
                entries.push_back(CabGetEntry(offset, j));
            out.push_back(entries);
        }
        return out;
    };
    std::vector<std::vector<uint32_t>> built = lists();
    ASSERT_EQ(built.size(), size_t(OrtCount()));
    // What a recalculation gives from the same references.
    CabRebuild();
    EXPECT_EQ(lists(), built);
    size_t equipment = 0;
    for (const auto& list : built)
        equipment += list.size();
    EXPECT_GE(equipment, 2u) << "K1 and the terminals of X1 are in the lists";

    TestProjectClose();
    TestProjectOpen();
    ASSERT_EQ(ProOpenMain(package_), kStatusOK);
    EXPECT_EQ(lists(), built) << "the index keeps the lists";
}

TEST_F(PageTextsTest, AnInsertedPageKeepsItsTextsAndStrip) {
    Build();
    std::string file = PackageEntryPath(package_, ShortStringView(PageFileName(1)));
    TestProjectClose();
    TestProjectOpen();
    pro.pages = 999;
    pro.bmk = pro.bmkCompact = kImportedProjectBmk;
    // A page of the project before it takes the first device tag, so that the strip's index names another device.
    MakePage(3, {{kSymMain | kSymDevice, "-K7"}, {kSymMain | kSymDevice, "-K8"}});

    ASSERT_EQ(PageInsertFile(file, 5), kStatusOK);
    uint32_t page = PgeMapGet(5);
    ASSERT_NE(page, 0u);
    GraphicRecord* g = PgeGetView(page);
    ASSERT_NE(g, nullptr);
    for (int n = 4; n <= 7; ++n) {
        ShortString text;
        text.length = 0;
        PgeGetText(text, page, n);
        EXPECT_EQ(Str(text), original_.texts[size_t(n - 4)]) << "page text " << n;
    }
    GraphicRefreshFields(g);
    std::vector<std::string> fields;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (ObjStatusKind(e->status) != kKindFeld || !item) continue;
        ShortString text;
        FieldGetOwnText(text, item);
        fields.push_back(Str(text));
    }
    ASSERT_EQ(fields.size(), 6u);
    for (size_t n = 0; n < 4; ++n)
        EXPECT_EQ(fields[n], original_.fields[n]) << "a save keeps the field of page text " << n + 4;
    // The table lists the inserted page's own terminals, not the terminals of whatever tag has its old index.
    std::vector<std::string> strip;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) != kKindList) continue;
        uint8_t* list = ObjFindMainItem(g, e->offset);
        for (int32_t row = 1; row <= ItemI32(list, offsetof(ListItemHead, rows)); ++row)
            if (uint32_t terminal = ListGetRowRef(list, row))
                strip.push_back(std::to_string(SymRefGetPage(KleGetSym(terminal))));
    }
    EXPECT_EQ(strip, (std::vector<std::string>{std::to_string(page), std::to_string(page)}));
}

TEST_F(PageTextsTest, ARestoredAliasFindsItsDeviceByLinkNumberAndGivesItItsDenotation) {
    // Device K1 and an alias of it without a designation of its own, whose denotation field shows the device's.
    GraphicRecord* g = GraphicCreatePage(1, 0);
    g->pageNumber = 1;
    const struct {
        uint32_t kind;
        uint16_t code;
        uint32_t argument;
        const char* text;
    } symbols[] = {{kSymMain | kSymDevice, 0xC1, kSymMain | kSymDevice, "-K1"},
                   {kSymAliasDevice, 0xC8, kSymAliasDevice, "Pump 4"}};
    float x = 40;
    for (const auto& k : symbols) {
        ObjNewSymbolBegin(g, {x - 10, 40, 20, 20}, 0, 0);
        SymbItem item{};
        item.head = {kKindSymb, sizeof(SymbItem)};
        item.frame = {x - 10, 40, 20, 20};
        item.kind = k.kind;
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, 50});
        FieldItemHead field{};
        field.code = k.code;
        field.frame = {x, 62, 20, 8};
        field.argument = k.argument;
        ObjNewField(g, field, S(k.text), FourCC("sFld"), 0);
        ObjNewSymbolEnd(g);
        x += 100;
    }
    ASSERT_NE(ProjectAddPage(g), 0u);
    const uint32_t device = 1, alias = 2;
    ASSERT_EQ(SymRefGetKind(alias) & 0xFFF, kSymAliasDevice);
    SymRefLinkMain(alias, device);
    SymRefSetText(S("Pump 4"), device, 0);
    Write(g);
    ASSERT_EQ(ProWriteMain(package_), kStatusOK);
    PgeDisposeView(PgeMapGet(1));
    fs::remove(fs::path(package_) / "main.vrm");
    TestProjectClose();
    TestProjectOpen();
    pro.pages = 999;
    pro.bmk = pro.bmkCompact = kImportedProjectBmk;

    ReportBegin(package_);
    ASSERT_EQ(ProjectRestoreFromFiles(package_), 0);
    if (ProjectCheckDesignations(package_, 0)) ProjectRewritePages(package_, 0);
    uint32_t restoredDevice = 0, restoredAlias = 0;
    for (uint32_t r = 1; r <= SymRefCount(); ++r) {
        if ((SymRefGetKind(r) & 0xFFF) == (kSymMain | kSymDevice)) restoredDevice = r;
        if ((SymRefGetKind(r) & 0xFFF) == kSymAliasDevice) restoredAlias = r;
    }
    ASSERT_NE(restoredDevice, 0u);
    ASSERT_NE(restoredAlias, 0u);
    EXPECT_EQ(SymRefGetMain(restoredAlias), restoredDevice);
    EXPECT_EQ(SymRefGetKen(restoredAlias), SymRefGetKen(restoredDevice)) << "the alias names its device";
    ShortString text;
    text.length = 0;
    SymRefGetText(text, restoredDevice, 0);
    EXPECT_EQ(Str(text), "Pump 4");
}

} // namespace
