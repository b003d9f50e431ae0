// The DXF import's options dialog answered by scripted users: the extents shown with two decimals, the options
// ticked and unticked, typed areas (with the decimal comma and stray characters), the radios filling the area from
// the extents, the limits or the area entered last, Cancel changing nothing; an import whose dialog is answered;
// and pictures of the dialog in each language.
#include "dxf/dxf_import_dialog.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/object_store.h"
#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "dxf/dxf_import.h"
#include "dxf_testutil.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "ui/dialog_toolkit.h"

namespace {

// Opens the options dialog with a queued script in the user's place. The script is queued before
// the call that opens the dialog, because DXFImportDialog returns only once the script has ended
// it with OK (1) or Cancel (0); what the script reads is copied to locals and checked afterwards.
// Results come back in two places, the context passed in and the global prf.dxfArea, which the
// fixture presets. Context() supplies extents and limits that differ in all four values, so a
// check can tell which of them filled the area.
class DXFImportDialogTest : public ::testing::Test {
protected:
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    // The remembered area is left, bottom, width and height, not two corners: the Own case below
    // turns 5, 6, 70, 80 into limits ending at 5 + 70 = 75 and 6 + 80 = 86.
    Override<float> area0_{prf.dxfArea[0], 5.0f};
    Override<float> area1_{prf.dxfArea[1], 6.0f};
    Override<float> area2_{prf.dxfArea[2], 70.0f};
    Override<float> area3_{prf.dxfArea[3], 80.0f};

    // Built anew on each call, so a test can let the dialog change its copy and still compare with
    // the starting values.
    static DXFImportContext Context() {
        DXFImportContext c;
        // Exact in a float and midway between 10.12 and 10.13, so the two-decimal field has to
        // round; the tests expect 10.13.
        c.extMinX = 10.125f;
        c.extMinY = -20;
        c.extMaxX = 110.125f;
        c.extMaxY = 30;
        c.limMinX = 0;
        c.limMinY = 0;
        c.limMaxX = 420;
        c.limMaxY = 297;
        c.options =
            DXFImportOptions::ShowLineWeight | DXFImportOptions::ObjectDefinition | DXFImportOptions::ShowFillings;
        return c;
    }
};

TEST_F(DXFImportDialogTest, ShowsTheExtentsAndTheOptionsOfTheContext) {
    DXFImportContext c = Context();
    std::string x, y, w, h;
    // Row 0 is the expected answer, so the start value is one that no row has.
    int radio = -1;
    int boxes[5] = {};
    DialogScript({[&](Win* d) {
                      x = Text(d, 12);
                      y = Text(d, 14);
                      w = Text(d, 16);
                      h = Text(d, 18);
                      radio = DialogGetRadioRow(Content(d), 7);
                      for (int i = 0; i < 5; ++i)
                          boxes[i] = DialogGetIntValue(Content(d), 20 + i);
                      PressOK(d);
                  },
                  0});
    ASSERT_EQ(DXFImportDialog(c, kDXFImportDialogId), 1);
    EXPECT_EQ(x, "10.13");
    EXPECT_EQ(y, "-20");
    // The third and fourth fields hold sizes, not the far corner: 110.125 - 10.125 = 100 and 30 -
    // (-20) = 50.
    EXPECT_EQ(w, "100");
    EXPECT_EQ(h, "50");
    EXPECT_EQ(radio, 0) << "Bounds chosen";
    EXPECT_EQ(boxes[0], 0) << "True to scale";
    EXPECT_EQ(boxes[1], 1) << "Show line weight";
    EXPECT_EQ(boxes[2], 0) << "Original dimensioning";
    EXPECT_EQ(boxes[3], 1) << "Object definition";
    EXPECT_EQ(boxes[4], 1) << "Show fillings";
    // Untouched fields are no edited area, even though the extents had more decimals than the fields show.
    EXPECT_FALSE(c.options & DXFImportOptions::AreaEdited);
    EXPECT_EQ(prf.dxfArea[2], 70.0f);
    EXPECT_EQ(c.options & kDXFDialogOptions,
              DXFImportOptions::ShowLineWeight | DXFImportOptions::ObjectDefinition | DXFImportOptions::ShowFillings);
    // OK writes the shown area into the limits even when nobody edited it, and takes the rounded
    // value: the tolerance would not let 10.125 pass for 10.13.
    EXPECT_NEAR(c.limMinX, 10.13f, 1e-4);
    EXPECT_NEAR(c.limMaxY, 30.0f, 1e-4);
}

TEST_F(DXFImportDialogTest, OkTakesTheBoxesAndTheArea) {
    struct Case {
        const char* what;
        std::function<void(Win*)> act;
        uint32_t options; // the dialog bits afterwards
        bool edited;      // the area counts as changed
        float limits[4];  // limMinX, limMinY, limMaxX, limMaxY afterwards
    } cases[] = {
        {"boxes flipped",
         [](Win* d) {
             // The boxes start as 0, 1, 0, 1, 1. Flipping all but number 23 gives 1, 0, 1, 1, 0,
             // the three options expected below.
             ControlClick(Control(d, 20));
             ControlClick(Control(d, 21));
             ControlClick(Control(d, 22));
             ControlClick(Control(d, 24));
         },
         DXFImportOptions::TrueToScale | DXFImportOptions::OriginalDimensioning | DXFImportOptions::ObjectDefinition,
         false,
         {10.13f, -20, 110.13f, 30}},
        {"typed area with a decimal comma and stray letters",
         [](Win* d) {
             // Stray letters are dropped and the comma counts as a point, leaving 1.5, -2, 40 and
             // 30.25. The far corner is then 1.5 + 40 = 41.5 and -2 + 30.25 = 28.25.
             TypeKeys(d, 12, "1,5");
             TypeKeys(d, 14, "-2a");
             TypeKeys(d, 16, "x40");
             TypeKeys(d, 18, "30.25");
         },
         DXFImportOptions::ShowLineWeight | DXFImportOptions::ObjectDefinition | DXFImportOptions::ShowFillings,
         true,
         {1.5f, -2, 41.5f, 28.25f}},
        {"Model fills the limits",
         [](Win* d) { ControlClickCell(Control(d, 7), 1); },
         DXFImportOptions::ShowLineWeight | DXFImportOptions::ObjectDefinition | DXFImportOptions::ShowFillings,
         true,
         {0, 0, 420, 297}},
        {"Own fills the area entered last",
         [](Win* d) { ControlClickCell(Control(d, 7), 2); },
         DXFImportOptions::ShowLineWeight | DXFImportOptions::ObjectDefinition | DXFImportOptions::ShowFillings,
         true,
         {5, 6, 75, 86}},
    };
    for (const Case& k : cases) {
        DXFImportContext c = Context();
        // An edited area is stored here on OK, so each case needs the values put back: after the
        // Model case the Own radio would otherwise fill in 0, 0, 420, 297.
        prf.dxfArea[0] = 5;
        prf.dxfArea[1] = 6;
        prf.dxfArea[2] = 70;
        prf.dxfArea[3] = 80;
        std::string typed;
        DialogScript({[&](Win* d) {
                          k.act(d);
                          typed = Text(d, 14);
                          PressOK(d);
                      },
                      0});
        ASSERT_EQ(DXFImportDialog(c, kDXFImportDialogId), 1) << k.what;
        EXPECT_EQ(c.options & kDXFDialogOptions, k.options) << k.what;
        EXPECT_EQ(bool(c.options & DXFImportOptions::AreaEdited), k.edited) << k.what;
        EXPECT_NEAR(c.limMinX, k.limits[0], 1e-3) << k.what;
        EXPECT_NEAR(c.limMinY, k.limits[1], 1e-3) << k.what;
        EXPECT_NEAR(c.limMaxX, k.limits[2], 1e-3) << k.what;
        EXPECT_NEAR(c.limMaxY, k.limits[3], 1e-3) << k.what;
        if (k.edited) {
            EXPECT_NEAR(prf.dxfArea[0], k.limits[0], 1e-3) << k.what;
            // Stored as a height, so the lower limit is taken off again: 28.25 - (-2) = 30.25 for
            // the typed area.
            EXPECT_NEAR(prf.dxfArea[3], k.limits[3] - k.limits[1], 1e-3) << k.what;
        } else {
            EXPECT_EQ(prf.dxfArea[2], 70.0f) << k.what;
        }
        // The extents stay what the file said: the placement uses them.
        EXPECT_EQ(c.extMinX, 10.125f) << k.what;
        EXPECT_EQ(c.extMaxY, 30.0f) << k.what;
    }
}

TEST_F(DXFImportDialogTest, CancelChangesNothing) {
    DXFImportContext c = Context();
    DialogScript({[&](Win* d) {
                      ControlClick(Control(d, 20));
                      TypeKeys(d, 16, "5");
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DXFImportDialog(c, kDXFImportDialogId), 0);
    EXPECT_EQ(c.options, Context().options);
    // This tells Cancel from an OK without edits, which would have replaced 420 by the right edge
    // of the extents, 110.13.
    EXPECT_EQ(c.limMaxX, 420.0f);
    EXPECT_EQ(prf.dxfArea[2], 70.0f);
}

// The dialog as the import shows it: a drawing without a sheet of the program's own asks; Cancel adds nothing,
// "True to scale" places the 100 mm wide drawing at four page units per millimetre.
TEST_F(DXFImportDialogTest, TheImportAsksAndFollowsTheAnswer) {
    // The import reaches the dialog only through this hook, so the real dialog is put in here and
    // taken out again after the second import.
    DXFSetImportDialog([](DXFImportContext& c) { return DXFImportDialog(c, kDXFImportDialogId); });
    std::string text = DXFGroups(
        {{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "4"},     {9, "$EXTMIN"}, {10, "0"},       {20, "0"},
         {9, "$EXTMAX"}, {10, "100"},   {20, "50"},       {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},
         {8, "0"},       {10, "0"},     {20, "0"},        {11, "100"},   {21, "50"},     {0, "ENDSEC"},   {0, "EOF"}});
    GraphicRecord* page = DXFTestNewPage();
    DialogScript({[](Win* d) { PressCancel(d); }, 0});
    EXPECT_EQ(DXFTestImport(text, page), kStatusCancel);
    EXPECT_EQ(ObjIndexCount(page), 0);
    // An empty queue shows that the dialog did open and use up the script.
    EXPECT_EQ(DialogScriptedLeft(), 0u);

    DialogScript({[](Win* d) {
                      ControlClick(Control(d, 20));
                      PressOK(d);
                  },
                  0});
    // Passed by reference: the box ticked in the dialog comes back to the caller in it.
    uint32_t options = 0;
    {
        DXFTextFile file(text);
        EXPECT_EQ(DXFImportDescriptor(file.fd, page, options, "drawing.dxf", 0), kStatusOK);
    }
    DXFSetImportDialog(nullptr);
    EXPECT_TRUE(options & DXFImportOptions::TrueToScale);
    ASSERT_EQ(ObjIndexCount(page), 1);
    ObjectEntry* e = ObjIndexEntry(page, 1);
    EXPECT_NEAR(e->right - e->left, 400, 2);
    GraphicDispose(page);
}

TEST_F(DXFImportDialogTest, ReturnAndEscapeAnswerOkAndCancelAndItIsPicturedInEachLanguage) {
    DXFImportContext c = Context();
    // The call captures c by reference, so c has to outlive both helpers, and a later run sees
    // whatever an earlier one left in it.
    const ShownDialog runs[] = {{"dxf_import_8220", [&] { return DXFImportDialog(c, kDXFImportDialogId); }}};
    ExpectCancelGivesZero(runs);
    WriteDialogPictures(runs);
}

} // namespace
