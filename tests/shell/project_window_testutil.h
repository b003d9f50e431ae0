// A project opened by the File menu in the program's own schematic window, for the tests that import into it and
// read its menus: the front page's objects and selection, the project's pages, the alerts shown, screenshots.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ui_languages.h"
#include "shell/exchange_commands.h"
#include "shell/project_lifecycle.h"
#include "support/overrides.h"
#include "support/temp_folder.h"

struct GraphicRecord;

class ProjectWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A copy of the sample project opened in its window.
    void OpenSample();
    // The drawing the project window shows.
    GraphicRecord* Shown();
    int32_t Live();
    int32_t LiveSelected();
    // The page numbers in use.
    std::vector<int32_t> Pages();
    // Counts the alerts shown from now on into alerts_, answering each with its first button.
    void CountAlerts();
    // The project window written as NAME.png into the build folder.
    void Screenshot(const std::string& name);

    TempFolder tmp_;
    std::vector<std::string> alerts_;
    Override<uint16_t> english_{UILanguages[0], kLanguageEnglish};

private:
    SchematicWindowOps savedOps_;
};
