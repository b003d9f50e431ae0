// Opening an old resource library: it is moved aside under "*" + its name, converted into a library package under
// its former name with the progress window running over every group, remembered and opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/preferences_record.h"
#include "core/status.h"
#include "core/symbol_id.h"
#include "library/library_folder.h"
#include "library/library_window.h"
#include "library/old_library.h"
#include "platform/dialog.h"
#include "support/file_bytes.h"
#include "support/overrides.h"
#include "support/rsrc_fork.h"
#include "support/temp_folder.h"
#include "ui/progress_window.h"

namespace fs = std::filesystem;

namespace {

// gtest runs TearDown before the members are destroyed, so the URL released there is the one the
// test left in prf, and the temporary folder still exists at that point.
class OldLibraryOpen : public ::testing::Test {
protected:
    TempFolder folder;
    Override<uint32_t> url{prf.PrfLibraryURL, 0};
    Override<int32_t> sector{prf.PrfLibSector, 0};
    Override<int32_t> group{prf.PrfLibGroup, 0};
    Override<bool> keepOpen{libraryOpen};
    void TearDown() override {
        // The observer set by a test captures that test's locals by reference. They are gone once
        // the body returns, so it has to be cleared before anything else steps the progress.
        ProgressSetStepObserver({});
        LibraryStateInit(libraryState);
        PrfURLRelease(prf.PrfLibraryURL);
        SymbolInitSectorPrefixes();
    }
};

} // namespace

TEST_F(OldLibraryOpen, TheOldFileIsKeptAndTheNewLibraryOpens) {
    std::string path = folder / "Old.vrl";
    std::vector<uint8_t> fork = Fork({{Tag("SBER"), 0, "Elektrotechnik", {}}, {Tag("Gru1"), 0, "A Motoren", {}}});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(fork.data()), std::streamsize(fork.size()));
    int steps = 0;
    // Starts below the range of the bar, so the check for 127 also fails when no bar was up during
    // a step.
    double last = -1;
    ProgressSetStepObserver([&] {
        ++steps;
        if (ProgressCurrentBar()) last = ControlGetProgress(ProgressCurrentBar());
    });

    ASSERT_EQ(LibraryOpenResourceLibrary(path), kStatusOK);
    EXPECT_EQ(ReadBytes(folder / "*Old.vrl"), std::string(fork.begin(), fork.end()))
        << "the old library stays whole beside the new one";
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(LibraryGetPath(), path + "/") << "the new library is remembered";
    EXPECT_TRUE(libraryOpen);
    EXPECT_EQ(libraryState.sectorCount, 4);
    // Four sectors of 32 groups make 128 steps. The count is a lower bound, so extra steps do not
    // fail it.
    EXPECT_GE(steps, 128) << "one step per group of the four sectors";
    EXPECT_EQ(last, 127) << "the bar stands at its end when the last group is done";

    EXPECT_EQ(LibraryOpenResourceLibrary(folder / "missing.vrl"), kStatusSilent);
}

TEST_F(OldLibraryOpen, AnOldFileChosenAsTheLibraryIsConvertedAndShown) {
    std::string path = folder / "Alt.vrl";
    std::vector<uint8_t> fork = Fork({{Tag("SBER"), 0, "Schaltschrank", {}}, {Tag("Gru1"), 0, "A Motoren", {}}});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(fork.data()), std::streamsize(fork.size()));
    std::vector<std::string> alerts;
    AlertScriptWith([&](const AlertSpec& a) {
        alerts.push_back(a.message + " | " + a.informative);
        return 1;
    });

    // What File > Open Library and a library named on the command line hand on.
    LibraryOpenURL(path);
    // gtest evaluates the streamed message only when the check fails, so front() is not reached
    // while the list is empty.
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    // Uses up answers still scripted so that they do not reach a later test. It comes after the
    // check because the handler adds each alert it answers to the list.
    while (AlertScriptedLeft() > 0)
        AlertRun(AlertSpec{});
    EXPECT_EQ(ReadBytes(folder / "*Alt.vrl"), std::string(fork.begin(), fork.end()));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(LibraryGetPath(), path + "/") << "the new library is remembered";
    EXPECT_TRUE(libraryOpen);
    ASSERT_NE(LibraryWindowRef, nullptr) << "the library window shows it";
    ShortString name;
    LibrarySectorName(libraryState.sectors, libraryState.currentSector, name, true);
    EXPECT_EQ(ShortStringToStd(name), "Schaltschrank");
    // TearDown does not close the window, so the test does it here, while the library state is
    // still loaded.
    LibraryCloseWindow();
}
