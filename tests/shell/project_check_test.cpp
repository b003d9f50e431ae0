// The designation check over a project's page files, on pages made as an import makes them: symbol blocks with their
// label fields, registered with the project and written into the package. PLC points take the addresses their
// fields show before the PLC cross points and interruption points of any page are linked to them; refusals are
// reported, or turned into remarks when the options ask for it.
#include "shell/project_restore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/bundle_services.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/package_journal.h"
#include "fileformats/page_file.h"
#include "lists/contact_assign.h"
#include "platform/dialog.h"
#include "shell/project_imports.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kDesignationField = 0xC1, kDenotationField = 0xC8, kRemarkField = 0xCD;
constexpr uint32_t kPlcInput = kSymPlcPoint | kContactDigitalInput;
constexpr uint32_t kManualPoint = kSymInterruptIn;          // linked to the point with the same text
constexpr uint32_t kPlcCrossPoint = kSymInterruptIn | 0x11; // linked to the PLC point of its address

// One placed symbol: its kind and one label field.
struct Placed {
    uint32_t kind;
    uint16_t field;
    const char* text;
};

class ProjectCheck : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        UseImportedDesignations();
        package_ = tmp_ / "Works.vrf";
        fs::create_directories(package_);
    }
    // The designation display a project made from drawing files has.
    static void UseImportedDesignations() {
        pro.bmk = kImportedProjectBmk;
        pro.bmkCompact = kImportedProjectBmk;
    }
    // A fresh project for the next case.
    static void Reopen() {
        TestProjectClose();
        TestProjectOpen();
        pro.pages = 999;
        UseImportedDesignations();
    }

    // Page `number` made as an import makes it: one symbol block per entry, the page registered with the project
    // (its symbols get their references), written as its page file and released. The symbols' references.
    std::vector<uint32_t> MakePage(int16_t number, std::initializer_list<Placed> symbols) {
        GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
        EXPECT_NE(g, nullptr);
        if (!g) return {};
        g->pageNumber = number;
        std::vector<int32_t> heads;
        float x = 40;
        for (const Placed& s : symbols) {
            ObjNewSymbolBegin(g, {x - 10, 40, 20, 20}, 0, 0);
            heads.push_back(ObjIndexCount(g));
            SymbItem item{};
            item.head = {kKindSymb, sizeof(SymbItem)};
            item.frame = {x - 10, 40, 20, 20};
            item.kind = s.kind;
            ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, 50});
            FieldItemHead field{};
            field.code = s.field;
            field.frame = {x, 62, 20, 8};
            // A designation field carries the symbol's kind, the other fields its class and their text number (0).
            field.argument = s.field == kDesignationField ? s.kind : s.kind & 0x1F00;
            ObjNewField(g, field, S(s.text), FourCC("sFld"), 0);
            ObjNewSymbolEnd(g);
            x += 40;
        }
        uint32_t page = ProjectAddPage(g);
        EXPECT_NE(page, 0u);
        std::vector<uint32_t> refs;
        for (int32_t head : heads)
            refs.push_back(ItemU32(ObjFindMainItem(g, ObjIndexEntry(g, head + 1)->offset), 24));
        EXPECT_EQ(DocWritePage(package_, g, number), kStatusOK);
        PgeSetFileNumber(page, number);
        PgeDisposeView(page);
        return refs;
    }
    // The kinds of the label field objects page file `number` holds now.
    std::vector<uint16_t> FieldKinds(int16_t number) {
        GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
        std::vector<uint16_t> kinds;
        if (DocReadFile(PackageEntryPath(package_, ShortStringView(PageFileName(number))), g) == kStatusOK)
            for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
                uint8_t kind = ObjStatusKind(ObjIndexEntry(g, i)->status);
                if (KindIsLabelField(kind)) kinds.push_back(kind);
            }
        GraphicDispose(g);
        return kinds;
    }
    std::string Text(uint32_t ref) {
        ShortString s;
        s.length = 0;
        SymRefGetText(s, ref, 0);
        return Str(s);
    }

    TempFolder tmp_;
    std::string package_;
};

TEST_F(ProjectCheck, PlcAndInterruptionPointsOnEarlierPagesFindTheirPartnersOnLaterOnes) {
    std::vector<uint32_t> one =
        MakePage(1, {{kPlcCrossPoint, kDenotationField, "E0.7"}, {kManualPoint, kDenotationField, "L1"}});
    std::vector<uint32_t> two =
        MakePage(2, {{kPlcInput, kDenotationField, "E0.7"}, {kManualPoint, kDenotationField, "L1"}});
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    uint32_t cross = one[0], a = one[1], point = two[0], b = two[1];
    for (uint32_t ref : {cross, a, point, b})
        ASSERT_GE(ref, 1u) << "every symbol was registered";
    EXPECT_EQ(SymRefGetMain(cross), 0u) << "nothing is linked before the check";

    ReportBegin(package_);
    EXPECT_TRUE(ProjectCheckDesignations(package_, 0));
    EXPECT_EQ(ReportErrorCount(), 0);
    EXPECT_EQ(Text(point), "E0.7") << "the PLC point takes its address";
    EXPECT_EQ(SymRefGetMain(cross), point) << "the cross point on page 1 finds the point of page 2";
    EXPECT_EQ(Text(cross), "E0.7");
    EXPECT_EQ(SymRefGetMain(a), b) << "the interruption points with the same text are a pair";
    EXPECT_EQ(SymRefGetMain(b), a);
    TextReportEnd();

    // Checked again, everything is assigned already: nothing changes and nothing is reported.
    ReportBegin(package_);
    EXPECT_FALSE(ProjectCheckDesignations(package_, 0));
    EXPECT_EQ(ReportErrorCount(), 0);
    EXPECT_EQ(SymRefGetMain(cross), point);
    TextReportEnd();
}

TEST_F(ProjectCheck, AnAddressTakenTwiceIsReportedOrBecomesARemark) {
    struct Case {
        const char* what;
        uint32_t options;
        int32_t errors;
        std::vector<uint16_t> secondPage; // the label field kinds page 2 holds afterwards
    } cases[] = {
        {"reported", 0, 1, {kDenotationField}},
        {"made a remark", kCheckRemarkUnassigned, 0, {kRemarkField}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        uint32_t first = MakePage(1, {{kPlcInput, kDenotationField, "E1.0"}}).at(0);
        uint32_t second = MakePage(2, {{kPlcInput, kDenotationField, "E1.0"}}).at(0);
        ReportBegin(package_);
        EXPECT_TRUE(ProjectCheckDesignations(package_, c.options));
        EXPECT_EQ(ReportErrorCount(), c.errors);
        EXPECT_EQ(Text(first), "E1.0");
        EXPECT_EQ(Text(second), "") << "the second point gets nothing";
        EXPECT_EQ(FieldKinds(1), std::vector<uint16_t>{kDenotationField}) << "the accepted field stays";
        EXPECT_EQ(FieldKinds(2), c.secondPage);
        TextReportEnd();
    }
}

TEST_F(ProjectCheck, AuxiliariesJoinTheDeviceOfTheirDesignationFromAnyPage) {
    // The auxiliary stands on page 1, its device on page 2; a second auxiliary names a device that is not there.
    std::vector<uint32_t> one =
        MakePage(1, {{kSymAliasDevice, kDesignationField, "-F7"}, {kSymAliasDevice, kDesignationField, "-F99"}});
    uint32_t device = MakePage(2, {{kSymDevice, kDesignationField, "-F7"}}).at(0);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_NE(SymRefGetKen(device), 0u) << "the device has its tag from its own page";
    EXPECT_EQ(SymRefGetKen(one[0]), 0u);

    ReportBegin(package_);
    EXPECT_TRUE(ProjectCheckDesignations(package_, 0));
    EXPECT_EQ(SymRefGetKen(one[0]), SymRefGetKen(device)) << "the auxiliary belongs to the device";
    EXPECT_EQ(SymRefGetKen(one[1]), 0u);
    EXPECT_EQ(ReportErrorCount(), 1) << "the auxiliary left without device is told";
    TextReportEnd();
}

TEST_F(ProjectCheck, AfterAnImportTheCheckRunsAsTheSourceAsks) {
    // Two PLC points with one address: one error, which only the DXF check reports.
    struct Case {
        const char* what;
        bool svg;
        uint32_t options;
        bool checked;
        bool report;
    } cases[] = {
        {"DXF without the symbol option", false, 0x400, false, false},
        {"DXF with the symbol option", false, 0x400 | kCheckAfterDXFImport, true, true},
        {"SVG", true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        fs::remove_all(tmp_.FsPath() / "report");
        fs::create_directories(tmp_.FsPath() / "report");
        package_ = (tmp_.FsPath() / "report" / "Works.vrf").string();
        fs::create_directories(package_);
        uint32_t first = MakePage(1, {{kPlcInput, kDenotationField, "E3.0"}}).at(0);
        MakePage(2, {{kPlcInput, kDenotationField, "E3.0"}});
        static int opened;
        opened = 0;
        Override<int (*)(const ShortString&)> open(ReportOpenFile, [](const ShortString&) {
            ++opened;
            return 0;
        });
        if (c.report) AlertScript(1);
        if (c.svg)
            ProjectCheckAfterSVG(package_);
        else
            ProjectCheckAfterImport(package_, c.options);
        EXPECT_EQ(Text(first), c.checked ? "E3.0" : "");
        EXPECT_EQ(fs::exists(fs::path(package_) / "main.vrm"), c.checked) << "the changed pages are written again";
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(tmp_.FsPath() / "report"))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, c.report ? 1u : 0u) << "the error report beside the package";
        EXPECT_EQ(AlertScriptedLeft(), 0u) << "the user is told where the report is";
        EXPECT_EQ(opened, c.report ? 1 : 0) << "and the report is opened for them";
    }
}

} // namespace
