// The sample package with a contact drawn anew on its second page: typed designation, the links it makes, and the
// position texts in the page file and in the package's preview, which the test renders into the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "lists/apply_texts.h"
#include "lists/reference_sync.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

uint32_t FirstRefOfClass(uint32_t cls) {
    for (uint32_t i = 1; i <= SymRefCount(); ++i)
        if ((SymRefGetKind(i) & kSymClassMask) == cls) return i;
    return 0;
}

void Field(GraphicRecord* g, uint8_t code, uint32_t kind, uint32_t ref, float x, float y) {
    FieldItemHead h{};
    h.code = code;
    h.frame = {x, y, 60, 10};
    h.argument = kind;
    h.reference = ref;
    ObjNewField(g, h, ShortStringFrom(""), FourCC('s', 'F', 'l', 'd'), 0);
}

// A symbol: its frame, the symbol element and label fields below it.
int32_t Symbol(GraphicRecord* g, uint32_t kind, uint32_t ref, float x, float y, uint32_t selected) {
    ObjNewSymbolBegin(g, {x - 10, y - 10, 80, 50}, 0, selected);
    int32_t head = ObjIndexCount(g);
    SymbItem item{};
    item.head = {kKindSymb, sizeof(SymbItem)};
    item.frame = {x - 10, y - 10, 20, 20};
    item.kind = kind;
    item.symbol = int32_t(ref);
    ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, y});
    return head;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SampleProjectXref, AContactTypedOnPageTwoShowsItsCoilInThePageFileAndThePreview) {
    OpenTestProject project;
    TempFolder temp;
    std::string folder = temp / "sample.vrf";
    fs::copy(std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf", folder, fs::copy_options::recursive);
    ASSERT_EQ(ProOpenMain(folder), 0);
    pro.url = folder;
    uint32_t page1 = PgeMapGet(1), page2 = PgeMapGet(2);
    ASSERT_EQ(DocLoadPage(page1), 0);
    ASSERT_EQ(DocLoadPage(page2), 0);
    GraphicRecord* g1 = PgeGetView(page1);
    GraphicRecord* g2 = PgeGetView(page2);
    // The sample's sheets carry no paper size of their own: they take their page's format, so that their previews
    // show the sheet.
    GraphicSetPageFormat(g1, uint16_t(PgeGetFormat(page1)));
    GraphicSetPageFormat(g2, uint16_t(PgeGetFormat(page2)));
    uint32_t coil = FirstRefOfClass(kSymContactor);
    ASSERT_GE(coil, 1u);
    uint32_t slot = QueFindByOwner(0, coil);
    ASSERT_GE(slot, 1u);
    // The stored contact goes, so that the coil's slot is free for the one drawn anew.
    SymRefDelete(QueGetContact(slot));
    ASSERT_EQ(QueGetContact(slot), 0u);

    // Page 1: the coil's own symbol, as a page read from its file holds it: designation and contact mirror.
    Symbol(g1, SymRefGetKind(coil), coil, 200, 300, 0);
    Field(g1, 0xC1, SymRefGetKind(coil), coil, 200, 320);
    Field(g1, 0xC6, 1, slot, 200, 335);
    ObjNewSymbolEnd(g1);

    // Page 2: a contact of the slot's kind placed and registered; its designation typed into its designation field.
    int32_t head = Symbol(g2, kSymContact | 2, 0, 300, 200, kStatusSelected);
    Field(g2, 0xC1, kSymContact | 11, 0, 300, 220);
    Field(g2, 0xC4, kSymContact, 0, 300, 235);
    ObjNewSymbolEnd(g2);
    SymRefSyncView(g2);
    uint32_t contact = ItemU32(ObjFindMainItem(g2, ObjIndexEntry(g2, head + 1)->offset), 24);
    ASSERT_GE(contact, 1u);
    ShortString coilName;
    SymRefGetKenName(coilName, coil, 0);
    // The sample's device tags carry plain numbered names; typed names are formed the same way.
    ProSetBmkFlags((pro.bmk & ~kBmkStyleMask) | kBmkStyleNumbered);
    ASSERT_EQ(EditApplyLabelField(g2, ObjIndexEntry(g2, head + 2), coilName), 0);
    EXPECT_EQ(SymRefGetMain(contact), coil) << "the typed designation linked the contact to its coil";
    EXPECT_EQ(QueGetContact(slot), contact);

    ShortString coilCode, contactCode;
    LageText(coilCode, SymRefGetLage(coil), pro.bmk);
    LageText(contactCode, SymRefGetLage(contact), pro.bmk);
    PgeSetFlags(page1, kPageModified);
    PgeSetFlags(page2, kPageModified);
    Override<uint32_t> quickLook(prf.PrfAppOption, prf.PrfAppOption | 0x400);
    ASSERT_EQ(ProSavePackage(folder, 0), 0);
    ProWriteQuickLookPreview(folder);

    // The page files store the texts their fields show.
    std::string file2 = ReadFile(folder + "/0002.vrd"), file1 = ReadFile(folder + "/0001.vrd");
    EXPECT_NE(file2.find(Str(coilCode)), std::string::npos) << "the contact's position field names the coil";
    EXPECT_NE(file1.find(Str(contactCode)), std::string::npos) << "the coil's mirror names the contact";

    // The package preview, each page drawn into a PNG in the build folder to be looked at.
    PdfDoc* doc = PdfDocCreateWithFile(folder + "/QuickLook/Preview.pdf");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PdfDocGetPageCount(doc), 2u);
    for (size_t n = 1; n <= 2; ++n) {
        PdfPage* page = PdfDocGetPage(doc, n);
        PdfRect box = PdfPageGetBoxRect(page, PdfBox::Media);
        const double scale = 2;
        GfxContext* ctx = GfxBitmapContextCreate(int(box.width * scale), int(box.height * scale));
        ASSERT_NE(ctx, nullptr);
        GfxSetGrayFillColor(ctx, 1, 1);
        GfxFillRect(ctx, {0, 0, box.width * scale, box.height * scale});
        GfxScaleCTM(ctx, scale, scale);
        EXPECT_TRUE(PdfPageDraw(ctx, page));
        GfxImage* image = GfxBitmapContextCreateImage(ctx);
        EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/sample_xref_preview_" +
                                                    std::to_string(n) + ".png"));
        GfxImageRelease(image);
        GfxContextRelease(ctx);
    }
    PdfDocRelease(doc);
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeDisposeView(i);
}

} // namespace
