/*
 * Plays the user in modal dialogs: small helpers find controls by tag, edit fields and click the
 * default or cancel button, and two drivers use them on whole lists of dialogs. A driver queues a
 * DialogScript step first and then calls the dialog's `run`, during which the step is given the
 * window. Results come back through local variables the step captures by reference, so they must
 * outlive the run.
 */
#include "support/dialog_driver.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/window_shot.h"
#include "support/test_paths.h"

View* Content(Win* dialog) {
    return WinGetContentView(dialog);
}

View* Control(Win* dialog, int64_t tag) {
    return ViewFindByTag(Content(dialog), tag);
}

std::string Text(Win* dialog, int64_t tag) {
    return ControlGetText(Control(dialog, tag));
}

void TypeKeys(Win* dialog, int64_t tag, const std::string& keys) {
    View* field = Control(dialog, tag);
    ASSERT_NE(field, nullptr);
    ControlSetText(field, "");
    for (char key : keys) {
        // The end is measured again for every key, since a field may alter its text in response to
        // an edit.
        int end = int(ControlGetText(field).size());
        TextViewSetSelection(field, end, end);
        TextViewInsert(field, std::string(1, key));
    }
}

void TypeOver(Win* dialog, int64_t tag, const std::string& text) {
    View* field = Control(dialog, tag);
    ASSERT_NE(field, nullptr);
    // The end is twice the text's byte length, 10 for a five-byte text, so this relies on the
    // selection accepting an end beyond the text.
    TextViewSetSelection(field, 0, int(ControlGetText(field).size()) * 2);
    TextViewInsert(field, text);
}

void PressOK(Win* dialog) {
    ControlClick(WinGetDefaultButton(dialog));
}

void PressCancel(Win* dialog) {
    ControlClick(WinGetCancelButton(dialog));
}

void ExpectCancelGivesZero(std::span<const ShownDialog> runs,
                           const std::function<void(Win*, const ShownDialog&)>& look) {
    for (const ShownDialog& r : runs) {
        // A tag of -1 survives if the step never runs, so a dialog that did not appear fails both
        // tag checks below.
        int64_t okTag = -1, cancelTag = -1;
        DialogScript({[&](Win* d) {
                          okTag = ViewGetTag(WinGetDefaultButton(d));
                          cancelTag = ViewGetTag(WinGetCancelButton(d));
                          if (look) look(d, r);
                          PressCancel(d);
                      },
                      7});
        EXPECT_EQ(r.run(), 0) << r.name;
        EXPECT_EQ(okTag, 1) << r.name;
        EXPECT_EQ(cancelTag, 2) << r.name;
    }
}

void WriteDialogPictures(std::span<const ShownDialog> runs, const std::function<void(Win*)>& prepare,
                         const std::function<void(Win*, const std::string& path)>& look) {
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "dialogs";
    std::filesystem::create_directories(folder);
    struct Language {
        const char* name;
        uint16_t code;
    } languages[] = {{"de", kLanguageGerman}, {"en", kLanguageEnglish}, {"fr", kLanguageFrench}};
    for (const Language& language : languages) {
        // Only the first language entry is replaced, and the override lives for one pass of this
        // loop, so all the dialogs of that pass are built under it.
        Override<uint16_t> ui(UILanguages[0], language.code);
        for (const ShownDialog& r : runs) {
            std::string path = (folder / (std::string(r.name) + "_" + language.name + ".png")).string();
            bool written = false;
            // The order matters: `prepare` changes the window before it is shown, the events are
            // processed so that it is laid out and drawn, and Cancel comes last because it ends
            // the run and the window with it.
            DialogScript({[&](Win* d) {
                              if (prepare) prepare(d);
                              WinShow(d);
                              WinProcessEvents();
                              if (look) look(d, path);
                              written = WriteWindowPNG(d, path);
                              PressCancel(d);
                          },
                          0});
            (void)r.run();
            // The dialog's own result is ignored here; `written` stays false both when the picture
            // fails and when the step never ran.
            EXPECT_TRUE(written) << path;
        }
    }
}
