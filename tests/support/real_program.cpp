/*
 * Prepares what a separately started program needs: a project folder copied from the corpus and
 * the language variables. It also works out, from the window's size on screen, the areas where
 * tests may point and click.
 */
#include "support/real_program.h"

#include <algorithm>
#include <filesystem>

#include "support/test_paths.h"

namespace xinput {

void CopySampleProject(const std::string& to, bool secondPage) {
    namespace fs = std::filesystem;
    const std::string corpus = std::string(TestSourceDir()) + "/tests/corpus";
    fs::copy(corpus + "/sample_project.vrf", to, fs::copy_options::recursive);
    if (secondPage)
        fs::copy_file(corpus + "/page_with_group.vrd", to + "/0002.vrd", fs::copy_options::overwrite_existing);
}

std::map<std::string, std::string> LanguageEnvironment(const ProgramLanguage& language) {
    // A set LC_ALL would override LANG, and an empty value counts as unset.
    return {{"LANGUAGE", language.language}, {"LANG", language.lang}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}};
}

SchematicLayout SchematicLayoutOf(XSession& x, XWindow schematic) {
    SchematicLayout layout;
    layout.frame = x.Frame(schematic);
    const int w = layout.frame.w, h = layout.frame.h;
    // The vertical scroll bar takes the right edge, the zoom cell and the horizontal scroll bar the bottom.
    constexpr int kScrollBar = 24;
    // The sizes are capped and then cut at the scroll bars: a client width of 1000 gives min(900,
    // 736) = 736, and one of 1300 gives 900.
    layout.pageView = {240, 170, std::min(900, w - 240 - kScrollBar), std::min(700, h - 170 - kScrollBar)};
    layout.horizontalRuler = {225, 130, std::min(1000, w - 225 - kScrollBar), 14};
    layout.verticalRuler = {205, 160, 14, std::min(800, h - 160 - kScrollBar)};
    layout.rest = {w - 150, 12};
    return layout;
}

} // namespace xinput
