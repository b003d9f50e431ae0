// A page file inserted into a project whose reference numbers differ from those of the project it was written in:
// every symbol gets references of this project, and the links between the page's symbols are made again here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/page_file.h"
#include "lists/contact_assign.h"
#include "render/fields.h"
#include "shell/page_actions.h"
#include "shell/project_restore.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/xref_page.h"

namespace {

constexpr uint32_t kLetterK = 11;
constexpr uint32_t kCoil = kSymMain | kSymContactor | 1;
constexpr uint32_t kContact = kSymContact | 1;
constexpr uint32_t kMainDevice = kSymMain | kSymDevice;
constexpr uint32_t kAlias = kSymAliasDevice;

struct Field {
    uint8_t code;
    uint32_t kind;
    const char* text;
};

class PageInsertLinks : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        path_ = folder_ / "page.vrd";
    }

    // A symbol of that kind at (x, y) with its label fields; the entry number of its head.
    static int32_t Draw(GraphicRecord* g, uint32_t kind, float x, float y, std::initializer_list<Field> fields) {
        int32_t head = DrawSymbolHead(g, kind, x, y, 0);
        for (const Field& f : fields) {
            FieldItemHead h{};
            h.code = f.code;
            h.frame = {x, y + 12, 20, 8};
            h.argument = f.kind;
            ObjNewField(g, h, S(f.text), FourCC('s', 'F', 'l', 'd'), 0);
        }
        ObjNewSymbolEnd(g);
        return head;
    }
    static uint8_t* SymbOf(GraphicRecord* g, int32_t head) {
        return ObjFindMainItem(g, ObjIndexEntry(g, head + 1)->offset);
    }
    static uint32_t RefOf(GraphicRecord* g, int32_t head) {
        return ItemU32(SymbOf(g, head), offsetof(SymbItem, symbol));
    }
    // The symbol's first label field of that code.
    static uint8_t* FieldOf(GraphicRecord* g, int32_t head, uint8_t code) {
        for (int32_t i = head + 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) == kKindSymbolEnd) break;
            if (ObjStatusKind(e->status) == code) return ObjFindMainItem(g, e->offset);
        }
        return nullptr;
    }
    static std::string Shown(GraphicRecord* g, int32_t head, uint8_t code) {
        uint8_t* item = FieldOf(g, head, code);
        if (!item) return "<none>";
        ShortString text;
        text.length = 0;
        SymFieldGetText(text, item, pro.bmk);
        return Str(text);
    }
    // The heads of the page's symbols in drawing order.
    static std::vector<int32_t> Heads(GraphicRecord* g) {
        std::vector<int32_t> heads;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!(e->status & kStatusDeleted) && ObjStatusKind(e->status) == kKindBegSymbol) heads.push_back(i);
        }
        return heads;
    }
    // A page of devices, registered in the open project, so that the project's first references are taken.
    GraphicRecord* DevicesPage(int16_t number, std::initializer_list<const char*> names) {
        GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
        g->pageNumber = number;
        float x = 40;
        for (const char* name : names) {
            Draw(g, kMainDevice, x, 50, {{0xC1, kMainDevice, name}});
            x += 60;
        }
        EXPECT_NE(ProjectAddPage(g), 0u);
        return g;
    }

    TempFolder folder_;
    std::string path_;
};

// In the project it comes from, the page's coil -K1 has its contact, and the device -Q1 its second symbol; the
// page file stores the reference numbers of that project. The receiving project has taken those numbers for devices
// of its own. After the insert, each symbol and field of the page names a reference of this project, on the new
// page, and the contact and the second symbol name their own coil and device, not what the old numbers mean here.
TEST_F(PageInsertLinks, AnInsertedPageLinksItsSymbolsAnewInTheReceivingProject) {
    {
        GraphicRecord* g = GraphicCreatePage(1, 0);
        g->pageNumber = 1;
        Draw(g, kContact, 100, 100, {{0xC4, kContact, ""}});
        Draw(g, kAlias, 200, 100, {{0xC1, kAlias, ""}});
        Draw(g, kCoil, 500, 100, {{0xC1, kSymMain | kSymContactor | kLetterK, "-K1"}, {0xC6, 1, ""}});
        Draw(g, kMainDevice, 700, 100, {{0xC1, kMainDevice, "-Q1"}});
        ASSERT_NE(ProjectAddPage(g), 0u);
        std::vector<int32_t> heads = Heads(g);
        ASSERT_EQ(heads.size(), 4u);
        uint32_t contact = RefOf(g, heads[0]), alias = RefOf(g, heads[1]), coil = RefOf(g, heads[2]),
                 device = RefOf(g, heads[3]);
        ASSERT_EQ(QueAssignToDevice(contact, coil, 1), 0);
        ASSERT_NE(SymRefLinkMain(alias, device), 0u);
        ASSERT_EQ(SymRefGetMain(contact), coil);
        ASSERT_EQ(SymRefGetMain(alias), device);
        GraphicRefreshFields(g);
        ASSERT_EQ(Shown(g, heads[1], 0xC1), "-Q1") << "the second symbol shows its device";
        ASSERT_EQ(DocWriteFile(path_, g), kStatusOK);
    }
    ShortString position;
    position.length = 0;
    {
        GraphicRecord* g = PgeGetView(PgeMapGet(1));
        SymRefGetMainLageText(position, RefOf(g, Heads(g)[0]), 0);
    }
    ASSERT_NE(Str(position).find('.'), std::string::npos) << Str(position);
    const std::string column = Str(position).substr(Str(position).find('.'));
    ASSERT_EQ(Str(position), "1" + column) << "the contact names its coil's page and column";
    // Into a project whose first references are devices of its own; then the page as saved from there into a
    // third one, whose file holds the words that the first insert gave.
    for (const char* round : {"from the first project", "from the receiving project"}) {
        SCOPED_TRACE(round);
        TearDown();
        SetUp();
        DevicesPage(1, {"-A1", "-A2", "-A3", "-A4", "-A5", "-A6", "-A7"});

        ASSERT_EQ(PageInsertFile(path_, 5), kStatusOK);
        uint32_t page = PgeMapGet(5);
        ASSERT_NE(page, 0u);
        GraphicRecord* g = PgeGetView(page);
        ASSERT_NE(g, nullptr);
        std::vector<int32_t> heads = Heads(g);
        ASSERT_EQ(heads.size(), 4u);
        uint32_t contact = RefOf(g, heads[0]), alias = RefOf(g, heads[1]), coil = RefOf(g, heads[2]),
                 device = RefOf(g, heads[3]);

        for (int32_t head : heads) {
            uint32_t ref = RefOf(g, head);
            SCOPED_TRACE(head);
            ASSERT_GE(ref, 1u);
            EXPECT_EQ(SymRefGetPage(ref), page) << "the symbol's reference lies on the inserted page";
            EXPECT_EQ(ItemU32(SymbOf(g, head), offsetof(SymbItem, reference)), SymRefGetMain(ref))
                << "the symbol's main-reference word names this project's main reference";
            for (uint8_t code : {uint8_t(0xC1), uint8_t(0xC4)}) {
                if (uint8_t* field = FieldOf(g, head, code)) {
                    EXPECT_EQ(ItemU32(field, offsetof(FieldItemHead, reference)), ref) << "field " << int(code);
                }
            }
        }
        EXPECT_EQ(SymRefGetMain(contact), coil) << "the contact belongs to its coil";
        EXPECT_EQ(SymRefGetMain(alias), device) << "the second symbol belongs to its device";
        EXPECT_EQ(Shown(g, heads[2], 0xC1), "-K1");
        EXPECT_EQ(Shown(g, heads[1], 0xC1), "-Q1") << "the second symbol names its device, not an -A here";
        position.length = 0;
        SymRefGetMainLageText(position, contact, 0);
        EXPECT_EQ(Str(position), "5" + column) << "the coil's page and column";
        EXPECT_EQ(Shown(g, heads[0], 0xC4), Str(position)) << "the contact shows where its coil lies";
        ASSERT_EQ(DocWriteFile(path_, g), kStatusOK);
    }
}

} // namespace
