// Dynamic text fields and label fields computed from the project record, placeholders, the refresh before saving
// and the field pop-up's codes.
#include <gtest/gtest.h>

#include <string>

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/designations.h"
#include "core/ui_languages.h"
#include "page_elements_testutil.h"
#include "render/fields.h"
#include "support/overrides.h"
#include "support/project_fixture.h"

namespace {

// Checks the texts that dynamic page fields and symbol label fields show, store and offer in the
// pop-up. Most tests add pages or symbol references to an opened test project, point g->owner at a
// page record and compare the computed text with the one stored in the element. Placeholders
// appear when the editing aids are on and turn Pen.textColor red, so tests clear that colour
// before they look at it. Page fields get their mode as an argument, while label fields read the
// global DrawMode, which must be set before the call and put back afterwards. English is set
// because placeholder words depend on the interface language.
struct Fields : PageFixture {
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    void SetUp() override {
        PageFixture::SetUp();
        TestProjectOpen();
        pro.pages = 999;
    }
    void TearDown() override {
        TestProjectClose();
        PageFixture::TearDown();
    }
    // Returns the index of the page record, which is what g->owner holds. It is not the page
    // number: the tests pass the index on and expect the number in the texts.
    uint32_t AddPage(int16_t number) {
        PageRecord r{};
        r.state = kPageUsed;
        r.number = number;
        r.file = number;
        uint32_t i = PgeAdd(r);
        PgeMapRebuild();
        return i;
    }
    // The text the field element of entry i shows on this page.
    std::string Text(int32_t i, uint32_t mode = 0) {
        // The string starts empty, so a getter that writes nothing is seen as an empty text and
        // not as leftover bytes.
        ShortString out{};
        FieldGetText(g, out, Main(Entry(i)), mode);
        return ShortStringToStd(out);
    }
    // Reads the text kept inside the element without computing anything, so comparing it with Text
    // shows what a refresh has really written.
    std::string Stored(int32_t i) {
        ShortString out{};
        FieldGetOwnText(out, Main(Entry(i)));
        return ShortStringToStd(out);
    }
};

} // namespace

TEST_F(Fields, PageAndDocumentFields) {
    AddPage(3);
    uint32_t seven = AddPage(7);
    AddPage(12);
    // Text 4 of the page record is the first title, matching the low digit of field code 0x24.
    PgeSetText(ShortStringFrom("Motor control"), seven, 4);
    ProSetString(ShortStringFrom("Plant 9"), 1, 250);
    pro.url = "/home/u/Projects/Mill.vproj";
    // With the middle page as owner, previous gives 3 and next gives 12. The page count is 3, the
    // number of pages, not the highest page number.
    g->owner = int32_t(seven);
    struct Case {
        uint16_t code;
        const char* text;
        const char* what;
    };
    // Every element holds "own", so the table also shows who wins. Codes in the document and page
    // groups replace it, even with an empty text as for 0x23 and 0x1A, while the unlisted code
    // 0x40 falls back to it.
    const Case cases[] = {
        {0x20, "7", "page number"},
        {0x24, "Motor control", "page title 1"},
        {0x11, "Plant 9", "document string 1"},
        {0x30, "3", "page count"},
        {0x31, "3", "previous page"},
        {0x32, "12", "next page"},
        {0x33, "3", "first page"},
        {0x34, "12", "last page"},
        {0x39, "Mill.vproj", "file name"},
        {0x3A, "page_7", "link target"},
        {0x23, "", "unused page code"},
        {0x1A, "", "document string above 9"},
        {0x40, "own", "unlisted group shows the own text"},
    };
    for (const Case& c : cases) {
        int32_t i = AddField(c.code, "own");
        EXPECT_EQ(Text(i), c.text) << c.what;
    }
}

TEST_F(Fields, PageDatesFollowTheirDateAndTheDateFormat) {
    uint32_t page = AddPage(4);
    g->owner = int32_t(page);
    PgeSetCreate(page, DatePack(2024, 5, 6));
    PgeSetModify(page, DatePack(2025, 11, 30));
    // The format table is global, so the entry is saved here and put back at the end of the test.
    ShortString saved = DateFormatTable[3];
    DateFormatTable[3] = ShortStringFrom("yyyy-MM-dd");
    // The high byte of the code selects the entry of DateFormatTable and the low byte the field: 3
    // << 8 | 0x2C is 0x32C, the creation date in format 3.
    int32_t created = AddField(uint16_t(0x2C | 3 << 8));
    int32_t modified = AddField(uint16_t(0x2D | 3 << 8));
    EXPECT_EQ(Text(created), "2024-05-06");
    EXPECT_EQ(Text(modified), "2025-11-30");
    EXPECT_EQ(Text(created), "2024-05-06") << "asked again";
    // Texts already made must not outlive a change of the date or of the format.
    PgeSetCreate(page, DatePack(2024, 5, 7));
    EXPECT_EQ(Text(created), "2024-05-07");
    DateFormatTable[3] = ShortStringFrom("dd.MM.yyyy");
    EXPECT_EQ(Text(created), "07.05.2024");
    // The modification date itself has not changed since it was last asked for; the new format
    // alone must be enough to renew its text.
    EXPECT_EQ(Text(modified), "30.11.2025");
    DateFormatTable[3] = saved;
}

// A neighbour is the nearest page number in use, not the number plus or minus one: with pages 2
// and 5, the page after 2 is 5.
TEST_F(Fields, NeighboursThatDoNotExistShowADash) {
    uint32_t low = AddPage(2);
    uint32_t high = AddPage(5);
    int32_t previous = AddField(0x31);
    int32_t next = AddField(0x32);
    g->owner = int32_t(low);
    EXPECT_EQ(Text(previous), "-");
    EXPECT_EQ(Text(next), "5");
    g->owner = int32_t(high);
    EXPECT_EQ(Text(next), "-");
}

TEST_F(Fields, PageCountWithoutNumberedPagesIsZero) {
    // A page with number 0 exists in the table but is left out of the count.
    uint32_t page = AddPage(0);
    g->owner = int32_t(page);
    EXPECT_EQ(Text(AddField(0x30)), "0");
}

TEST_F(Fields, WithoutAPageEveryFieldShowsItsOwnTextOrItsPlaceholder) {
    // Owner 0 stands for no page, so there is nothing to compute from and the stored text is the
    // only source.
    g->owner = 0;
    EXPECT_EQ(Text(AddField(0x20, "stored")), "stored");
    int32_t empty = AddField(0x31);
    EXPECT_EQ(Text(empty), "");
    // Cleared first, so that the red found below must have been set by this very call.
    Pen.textColor = 0;
    EXPECT_EQ(Text(empty, kModeEditAids), "< ###");
    EXPECT_EQ(Pen.textColor, 0xFF0101u);
}

// An empty document string shows its red placeholder while the editing aids are on: the names of the title
// texts for items 0 to 8, nothing for the items without a title text.
TEST_F(Fields, EveryDocumentStringHasItsPlaceholder) {
    g->owner = int32_t(AddPage(1));
    const char* expected[16] = {"Schematic Number",
                                "Project",
                                "Client",
                                "Schematic Text 4",
                                "Schematic Text 5",
                                "Schematic Text 6",
                                "Schematic Text 7",
                                "Schematic Text 8",
                                "Schematic Text 9",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                ""};
    for (uint16_t item = 0; item < 16; ++item) {
        // The low digit of the code is the number of the document string, so this loop covers 0x10
        // to 0x1F.
        int32_t i = AddField(uint16_t(0x10 | item));
        EXPECT_EQ(Text(i), "") << "item " << item << " without the editing aids";
        Pen.textColor = 0;
        EXPECT_EQ(Text(i, kModeEditAids), expected[item]) << "item " << item;
        // The colour turns red even for items 9 to 15, whose placeholder is empty.
        EXPECT_EQ(Pen.textColor, 0xFF0101u) << "item " << item;
    }
    // A document string that holds a text shows it, not the placeholder.
    ProSetString(S("Works 7"), 1, 250);
    EXPECT_EQ(Text(AddField(0x11), kModeEditAids), "Works 7");
}

TEST_F(Fields, AspectFieldFollowsTheLabelMask) {
    uint32_t page = AddPage(1);
    g->owner = int32_t(page);
    // All bits are set except 0x0002, the one for the "=" field. The placeholder still appears
    // with the editing aids on, so the field can be found and edited on the page.
    g->flags = 0xFFFF & ~0x0002;
    int32_t i = AddField(0x2A);
    EXPECT_EQ(Text(i), "");
    std::string placeholder = Text(i, kModeEditAids);
    ASSERT_FALSE(placeholder.empty());
    EXPECT_EQ(placeholder[0], '=');
    EXPECT_EQ(Pen.textColor, 0xFF0101u);
}

TEST_F(Fields, PathNumberFromTheElementsPosition) {
    uint32_t page = AddPage(12);
    g->owner = int32_t(page);
    g->pfad = {40, 0, 100, 0};                    // path columns 100 wide from x = 40
    int32_t i = AddField(0x38, "", 330, 100, 40); // centre 350: path 3
    pro.bmk = 2;
    // The path is the whole part of (350 - 40) / 100 = 3.1. Numbering mode 2 puts a dot between
    // page 12 and path 3, and mode 4 joins them to "123".
    EXPECT_EQ(Text(i), "12.3");
    pro.bmk = 4;
    EXPECT_EQ(Text(i), "123");
}

TEST_F(Fields, DeviceCountCountsPlcPoints) {
    uint32_t page = AddPage(1);
    g->owner = int32_t(page);
    // An empty string leaves text 1 unset, so a reference without the text can be made as well.
    auto addRef = [](uint32_t kind, const char* text1) {
        SymRef r{};
        r.kind = kind;
        uint32_t i = SymRefAdd(r);
        if (*text1) SymRefSetText(ShortStringFrom(text1), i, 1);
    };
    addRef(0x610, "I0.0");
    addRef(0x611, "");
    addRef(0x105, "x"); // not a PLC point
    // Kinds 0x610 and 0x611 are both counted here, whether or not they have a text, and 0x105 is
    // left out.
    EXPECT_EQ(Text(AddField(0x80)), "2");
    EXPECT_EQ(Text(AddField(0x89)), "1");
    EXPECT_EQ(Text(AddField(0x85)), "0");
}

TEST_F(Fields, RefreshStoresComputedTextsWithoutPlaceholders) {
    uint32_t page = AddPage(7);
    g->owner = int32_t(page);
    int32_t number = AddField(0x20, "old");
    int32_t previous = AddField(0x31, "old"); // no previous page: "-"
    int32_t own = AddField(0, "typed");
    int32_t title = AddField(0x24, "stale"); // empty title: stored empty, no placeholder
    // The editing aids are switched on deliberately: with them the empty title would display a
    // placeholder, and the refresh must not write that into the element.
    PenSetMode(kModeEditAids);
    GraphicRefreshFields(g);
    PenSetMode(0);
    EXPECT_EQ(Stored(number), "7");
    EXPECT_EQ(Stored(previous), "-");
    // Code 0 has no source to compute from, so the typed text survives the refresh.
    EXPECT_EQ(Stored(own), "typed");
    EXPECT_EQ(Stored(title), "");
}

TEST_F(Fields, EditableCodes) {
    struct Case {
        uint16_t code;
        bool editable;
    };
    // The document string and the page number, title, aspect and date codes can be edited. Counts,
    // neighbours and the path are derived from other data and cannot, nor can page codes without a
    // field, such as 0x23.
    const Case cases[] = {{0x00, true},  {0x15, true},  {0x20, true},  {0x23, false}, {0x24, true},
                          {0x2A, true},  {0x2D, true},  {0x2E, false}, {0x2F, false}, {0x30, false},
                          {0x38, false}, {0x80, false}, {0x40, false}};
    for (const Case& c : cases)
        EXPECT_EQ(FieldIsEditable(c.code), c.editable) << std::hex << c.code;
}

TEST_F(Fields, PopupItemsAndCodesBothWays) {
    EXPECT_EQ(FieldMenuItemToCode(21, 0), 0x24);
    // The second argument goes into the high byte as the date format: item 17 is code 0x2C, so
    // format 3 gives 0x32C.
    EXPECT_EQ(FieldMenuItemToCode(17, 3), 0x32C);
    EXPECT_EQ(FieldMenuItemToCode(31, 0), 0x38);
    EXPECT_EQ(FieldMenuItemToCode(36, 0), 0x43);
    EXPECT_EQ(FieldMenuItemToCode(12, 0), 0); // a separator

    int32_t i = AddField(0x20);
    ObjectEntry* e = Entry(i);
    // FieldSetCode and FieldGetPopupItem are given only the graphic and work on its selection, so
    // both the element's status bit and the selection count are set by hand.
    e->status |= kStatusSelected;
    g->selCount = 1;
    // The result is 1 for a change. Setting the same code again gives 0, as checked a few lines
    // below.
    EXPECT_EQ(FieldSetCode(g, FieldMenuItemToCode(21, 0)), 1);
    EXPECT_EQ(ObjGetFieldCode(g, e), 0x24);
    EXPECT_EQ(FieldGetPopupItem(g), 21);
    EXPECT_EQ(FieldSetCode(g, 0x24), 0); // unchanged
    struct Case {
        uint16_t code;
        int32_t item;
    };
    // Code 0x35 has no entry in the pop-up and gives item 0. Code 0 does have one, item 1.
    const Case reverse[] = {{0x00, 1}, {0x13, 6}, {0x2F, 15}, {0x2C, 17}, {0x34, 30}, {0x39, 32}, {0x35, 0}};
    for (const Case& c : reverse) {
        ObjSetFieldCode(g, e, c.code);
        EXPECT_EQ(FieldGetPopupItem(g), c.item) << std::hex << c.code;
    }
}

TEST_F(Fields, LabelMaskDecidesWhichLabelsShow) {
    struct Case {
        uint8_t kind;
        uint32_t argument;
        uint32_t mask;
        bool shown;
    };
    // For 0xC1, 0xC4, 0xC7 and 0xCB the deciding bit is 1 << (kind - 0xC1): 0xCB gives 1 << 10 =
    // 0x0400. Kind 0xCF differs, as with argument 3 it also goes by 0x0400. Kind 0xC4 shows with
    // argument 0x600 but stays hidden with 0x700 or 0, even when every mask bit is set.
    const Case cases[] = {
        {0xC1, 0, 0x0001, true},      {0xC1, 0, 0xFFFE, false},    {0xC7, 0, 0x0040, true},
        {0xCB, 0, 0x0400, true},      {0xCB, 0, 0x0100, false},    {0xCF, 3, 0x0400, true},
        {0xCF, 3, 0x0200, false},     {0xC4, 0x600, 0x0008, true}, {0xC4, 0x700, 0xFFFF, false},
        {0xC4, 0x000, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        FieldItemHead head{c.kind, 0, {0, 0, 10, 10}, c.argument, 0};
        ObjNewField(g, head, ShortString{}, FourCC("sTx1"), 0);
        g->flags = c.mask;
        EXPECT_EQ(SymFieldIsShown(g, Main(Last())) != 0, c.shown) << std::hex << int(c.kind) << " " << c.mask;
    }
}

TEST_F(Fields, LabelTextsBeginningWithALessThanSignShowOnlyWithTheAids) {
    uint32_t page = AddPage(1);
    g->owner = int32_t(page);
    FieldItemHead head{0xCD, 0, {0, 0, 10, 10}, 0, 0};
    ObjNewField(g, head, ShortStringFrom("<hidden note"), FourCC("sBem"), 0);
    ShortString out{};
    // The label functions take no mode argument, so the global is set directly before each call.
    DrawMode = 0;
    SymFieldGetDisplayText(g, out, Main(Last()));
    EXPECT_EQ(out.length, 0);
    DrawMode = kModeEditAids;
    Pen.textColor = 0;
    SymFieldGetDisplayText(g, out, Main(Last()));
    EXPECT_EQ(ShortStringToStd(out), "<hidden note");
    EXPECT_EQ(Pen.textColor, 0xFF0101u);
    DrawMode = 0;
}

TEST_F(Fields, DamagedItemsGiveEmptyTexts) {
    int32_t i = AddField(0, "abc");
    uint8_t* item = Main(Entry(i));
    // The 16-bit text length lies at byte 22 of the item. The element holds three characters, so a
    // length of 30000 would lead far outside it; both readers give an empty text instead.
    StoreI16(item + 22, 30000); // a length far beyond the item
    EXPECT_EQ(Stored(i), "");
    EXPECT_EQ(Text(i), "");
    ShortString out{};
    // The element is a page field and not a label, which the function reports with -1.
    EXPECT_EQ(SymFieldGetText(out, item, 0), -1); // no label field
}

TEST_F(Fields, LabelTextsComeFromTheReferenceAndAreRefreshed) {
    uint32_t page = AddPage(1);
    g->owner = int32_t(page);
    SymRef r{};
    r.kind = 0x105;
    r.pgeRef = page;
    uint32_t ref = SymRefAdd(r);
    SymRefSetText(ShortStringFrom("Pump"), ref, 1);
    // The last value of the head links the label to its symbol reference. That is where "Pump"
    // comes from, while the stored "old" only matters until the refresh.
    FieldItemHead tx1{0xC9, 0, {0, 0, 40, 10}, 0, ref};
    ObjNewField(g, tx1, ShortStringFrom("old"), FourCC("sTx1"), 0);
    int32_t text1 = LastIndex();
    FieldItemHead ken{0xC1, 0, {0, 20, 40, 10}, 0x105, ref};
    ObjNewField(g, ken, ShortStringFrom("-K9"), FourCC("sKen"), 0);
    int32_t tag = LastIndex();
    FieldItemHead tx2{0xCA, 0, {0, 40, 40, 10}, 0, ref};
    ObjNewField(g, tx2, ShortStringFrom("kept"), FourCC("sTx2"), 0);
    int32_t text2 = LastIndex();

    ShortString out{};
    DrawMode = 0;
    SymFieldGetDisplayText(g, out, Main(Entry(text1)));
    EXPECT_EQ(ShortStringToStd(out), "Pump");
    DrawMode = kModeEditAids;
    // On display the stored "kept" is not used as a fallback: the linked reference decides, and
    // since it has no text 2 the placeholder is shown.
    SymFieldGetDisplayText(g, out, Main(Entry(text2)));
    EXPECT_EQ(ShortStringToStd(out), "Text 2"); // the reference has no text 2: placeholder
    EXPECT_EQ(Pen.textColor, 0xFF0101u);
    DrawMode = 0;

    // The refresh treats the three labels differently: text 1 takes the reference's text, the
    // device tag is emptied because the reference has none, and the empty text 2 does not
    // overwrite what is stored.
    GraphicRefreshFields(g);
    EXPECT_EQ(ShortStringToStd(SymFieldStoredText(Main(Entry(text1)))), "Pump");
    EXPECT_EQ(ShortStringToStd(SymFieldStoredText(Main(Entry(tag)))), "");       // no device tag: cleared
    EXPECT_EQ(ShortStringToStd(SymFieldStoredText(Main(Entry(text2)))), "kept"); // free texts keep theirs
}

TEST_F(Fields, CanvasShowsStoredTextsOrRedPlaceholders) {
    g->kind = kGraphicCanvas;
    FieldItemHead bem{0xCD, 0, {0, 0, 40, 10}, 0, 0};
    // The head has reference 0: on a canvas the label shows its own stored text and needs no
    // symbol reference.
    ObjNewField(g, bem, ShortString{}, FourCC("sBem"), 0);
    ShortString out{};
    Pen.textColor = 0;
    EXPECT_EQ(SymFieldGetCanvasText(g, Main(Last()), out), 1);
    EXPECT_EQ(ShortStringToStd(out), "General");
    EXPECT_EQ(Pen.textColor, 0xFF0101u);
    ObjNewField(g, bem, ShortStringFrom("Note"), FourCC("sBem"), 0);
    Pen.textColor = 0;
    SymFieldGetCanvasText(g, Main(Last()), out);
    EXPECT_EQ(ShortStringToStd(out), "Note");
    // A stored text leaves the pen colour alone; only the placeholder changes it to red.
    EXPECT_EQ(Pen.textColor, 0u);
}

// A fitted label frame is as wide as its text needs, at least the minimum for its kind, one text size high.
TEST_F(Fields, FittedFramesGrowWithTheText) {
    Pen.textSize = 10;
    Pen.font = 0;
    // The stored frame is 5 wide, narrower than either result, so both widths must come from the
    // text passed in and the minimum.
    FieldItemHead pin{0xC5, 0, {100, 100, 5, 10}, 0, 0};
    ObjNewField(g, pin, ShortString{}, FourCC("sAns"), 0);
    FloatRect shortFrame, longFrame;
    SymFieldFitFrame(Main(Last()), shortFrame, ShortStringFrom("1"), 2, 0);
    SymFieldFitFrame(Main(Last()), longFrame, ShortStringFrom("terminal 12345"), 2, 0);
    EXPECT_EQ(shortFrame.h, 10);
    // The text "1" has one character, but the minimum counts two: 13 + 2.5 = 15.5, divided by 5 is
    // 3.1, rounded to 3, which gives 15.
    EXPECT_GE(shortFrame.w, 15); // two characters: 5 x rint((2 x 10 x 0.65 + 2.5) / 5)
    EXPECT_GT(longFrame.w, shortFrame.w + 30);
}

TEST_F(Fields, ContactPositionPlaceholdersOnASymbolCanvas) {
    g->kind = kGraphicCanvas;
    pro.bmk = 2;
    struct Case {
        uint32_t canvasKind;
        uint32_t argument;
        const char* pinLabel; // of a 'qPin' field right after the position field; none when empty
        const char* text;
    };
    // The argument's second byte holds the number. For a PLC module it is written before the dot
    // with three digits, so 12 << 8 gives "012.0", and for a contactor behind it. When that byte
    // is 0, the contactor takes the first character of a pin label of at least two characters, so
    // "13" gives 1.
    const Case cases[] = {
        {0xE00, 12 << 8, "", "012.0"}, // PLC module: slot 12
        {0xD00, 3 << 8, "", "000.3"},  // contactor: contact 3
        {0xD00, 0, "13", "000.1"},     // contactor: first character of the pin label
        {0xD00, 0, "4", "000.0"},      // a one-character pin label is not used
        {0x100, 0, "", ""},            // other kinds: nothing
    };
    for (const Case& c : cases) {
        g->symKind = c.canvasKind;
        FieldItemHead que{0xC6, 0, {0, 0, 40, 10}, c.argument, 0};
        ObjNewField(g, que, ShortString{}, FourCC("sQue"), 0);
        // The index is taken before the pin field is added, because that field then becomes the
        // last one.
        int32_t position = LastIndex();
        // The pin label is looked up in the field that follows the position field, so the order of
        // the two matters. Fields from earlier rounds stay on the canvas but lie before this one
        // and cannot supply a label.
        if (*c.pinLabel) {
            FieldItemHead pin{0xCE, 0, {0, 10, 40, 10}, 0, 0};
            ObjNewField(g, pin, ShortStringFrom(c.pinLabel), FourCC("qPin"), 0);
        }
        ShortString out{};
        SymFieldGetCanvasText(g, Main(Entry(position)), out);
        EXPECT_EQ(ShortStringToStd(out), c.text) << std::hex << c.canvasKind << " " << c.argument;
    }
}

// The smallest edition derives nothing: labels show their stored text whatever their reference says, empty ones a
// red mask while editing; page fields show the drawing's own number and dates, or their stored text.
struct PlainFields : Fields {
    void SetUp() override {
        Fields::SetUp();
        // The edition is switched only after the base fixture has opened the project.
        EditionSet(Edition::Fennik);
    }
    void TearDown() override {
        // The edition is global state, so it is set to Zarvo again before the base fixture closes
        // the project.
        EditionSet(Edition::Zarvo);
        // Label leaves DrawMode at the mode of its last call, so it is cleared here for the tests
        // that follow.
        DrawMode = 0;
        Fields::TearDown();
    }
    // Adds a new field on each call, so the new element is the last one afterwards. The pen colour
    // is cleared first and handed back through colour: 0 means a real or empty text, red a
    // placeholder.
    std::string Label(uint8_t kind, uint32_t argument, const char* stored, uint32_t ref, uint32_t mode,
                      uint32_t* colour = nullptr) {
        FieldItemHead head{kind, 0, {0, 0, 40, 10}, argument, ref};
        ObjNewField(g, head, ShortStringFrom(stored), FourCC("sFld"), 0);
        ShortString out{};
        DrawMode = mode;
        Pen.textColor = 0;
        SymFieldGetDisplayText(g, out, Main(Last()));
        if (colour) *colour = Pen.textColor;
        return ShortStringToStd(out);
    }
};

TEST_F(PlainFields, LabelsShowTheirStoredTextOrTheirMask) {
    uint32_t page = AddPage(1);
    g->owner = int32_t(page);
    SymRef r{};
    r.kind = 0x105;
    r.pgeRef = page;
    uint32_t ref = SymRefAdd(r);
    // The reference does have a text 1, and each case is linked to it, so "old" in the second case
    // shows that the reference is ignored in this edition.
    SymRefSetText(ShortStringFrom("Pump"), ref, 1);
    // In the designation mask the low part of the argument is the letter's place in the alphabet:
    // 0x800 | 11 gives K, the eleventh letter. Without the 0x800 flag the letter becomes a
    // question mark, although the reference is the same.
    struct Case {
        uint8_t kind;
        uint32_t argument;
        const char* stored;
        uint32_t mode;
        const char* shown;
    } const cases[] = {
        {0xC1, 0x105, "-K1", 0, "-K1"},                 // the stored designation, not the reference's
        {0xC9, 0, "old", 0, "old"},                     // a free text keeps its own, though the reference has one
        {0xC1, 0x800 | 11, "", kModeEditAids, "-K###"}, // the letter from the field's own flags
        {0xC1, 0x105, "", kModeEditAids, "-?###"},      // no designation flag: a question mark
        {0xC1, 0x800 | 11, "", 0, ""},                  // without the editing aids nothing
        {0xC4, 0, "", kModeEditAids, "/###.#"},
        {0xC6, 0, "", kModeEditAids, "/###.#"},
        {0xC5, 0, "", kModeEditAids, "##"},
        {0xCE, 0, "", kModeEditAids, "##"},
        {0xCD, 0, "", kModeEditAids, "General"},
        {0xC2, 0, "", kModeEditAids, ""}, // an "=" field has no mask
    };
    // Each case adds exactly one field, so the second case, the free text "old", will be two
    // places behind the current last element. Inserting a case before it would break this index.
    const int32_t freeText = LastIndex() + 2;
    for (const Case& c : cases) {
        uint32_t colour = 0;
        EXPECT_EQ(Label(c.kind, c.argument, c.stored, ref, c.mode, &colour), c.shown) << std::hex << int(c.kind);
        // Red is expected only where nothing is stored and something is shown. The empty "=" field
        // shows nothing and leaves the colour at 0.
        bool placeholder = c.stored[0] == 0 && c.shown[0] != 0;
        EXPECT_EQ(colour, placeholder ? 0xFF0101u : 0u) << std::hex << int(c.kind);
    }
    // Two symbols may show one designation, and a refresh changes no stored text.
    Label(0xC1, 0x105, "-K1", ref, 0);
    GraphicRefreshFields(g);
    EXPECT_EQ(ShortStringToStd(SymFieldStoredText(Main(Last()))), "-K1");
    EXPECT_EQ(ShortStringToStd(SymFieldStoredText(Main(Entry(freeText)))), "old");
}

TEST_F(PlainFields, PageFieldsComeFromTheDrawingOrTheirStoredText) {
    // No page record is linked, so the number and date can only come from the graphic itself.
    g->owner = 0;
    g->pageNumber = 42;
    g->createDate = DatePack(2024, 3, 5);
    g->flags = 0x0002; // "=" shown, "+" not
    // The stored "x" must lose against the drawing's own page number, 42.
    int32_t number = AddField(kFieldGroupPage | 0, "x");
    int32_t text1 = AddField(kFieldGroupPage | 1, "Motors");
    int32_t plant = AddField(kFieldGroupPage | 10, "=A1");
    // The "+" bit is not in g->flags, so the stored "+S1" is not shown, while "=A1" above passes
    // its bit.
    int32_t place = AddField(kFieldGroupPage | 11, "+S1");
    int32_t created = AddField(kFieldGroupPage | 12, "");
    int32_t count = AddField(kFieldGroupDocument | 0, "7");
    int32_t own = AddField(0, "own");
    EXPECT_EQ(Text(number), "42");
    EXPECT_EQ(Text(text1), "Motors");
    EXPECT_EQ(Text(plant), "=A1");
    EXPECT_EQ(Text(place), "");
    ShortString date{};
    // The expected text is made with format 0, the one a code without a high byte selects, so the
    // check does not depend on how that format is written.
    DateFormatText(date, g->createDate, 0);
    EXPECT_EQ(Text(created), ShortStringToStd(date));
    EXPECT_EQ(Text(count), "7") << "no page count without pages";
    EXPECT_EQ(Text(own), "own");
    // The label mask hides this field's text but not its placeholder, even though "+S1" is still
    // stored.
    EXPECT_NE(Text(place, kModeEditAids), "") << "an empty field shows its placeholder while editing";
}

// An empty location label shows the location's word of the interface language, cut to the length that keeps the
// word readable: "Ort", "Loc" (English), "Lieu" (French).
TEST_F(Fields, AnEmptyLocationLabelShowsTheLocationWordOfTheLanguage) {
    FieldItemHead head{0xC3, 0, {0, 0, 10, 10}, 0, 0};
    ObjNewField(g, head, ShortString{}, FourCC("sOrt"), 0);
    const std::pair<uint16_t, const char*> cases[] = {
        {kLanguageGerman, "+Ort"}, {kLanguageEnglish, "+Loc"}, {kLanguageFrench, "+Lieu"}};
    for (const auto& [language, placeholder] : cases) {
        // The same field is used for all three languages, so the word must be looked up on each
        // call and not kept from the one before.
        UILanguages[0] = language;
        EXPECT_EQ(ShortStringToStd(SymFieldPlaceholder(Main(Last()), kBmkShowSigns)), placeholder) << language;
        // Without kBmkShowSigns the leading sign is dropped. Adding 1 to the pointer skips the
        // "+", so "+Loc" is compared as "Loc".
        EXPECT_EQ(ShortStringToStd(SymFieldPlaceholder(Main(Last()), 0)), placeholder + 1) << language;
    }
}
