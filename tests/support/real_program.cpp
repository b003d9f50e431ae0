#include "support/real_program.h"

#include <filesystem>

#include "support/test_paths.h"

namespace xinput {

void CopySampleProject(const std::string& to, bool secondPage) {
    namespace fs = std::filesystem;
    const std::string corpus = std::string(TestSourceDir()) + "/tests/corpus";
    fs::copy(corpus + "/sample_project.vrf", to, fs::copy_options::recursive);
    if (secondPage) fs::copy_file(corpus + "/page_with_group.vrd", to + "/0002.vrd", fs::copy_options::overwrite_existing);
}

std::map<std::string, std::string> LanguageEnvironment(const ProgramLanguage& language) {
    return {{"LANGUAGE", language.language}, {"LANG", language.lang}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}};
}

} // namespace xinput
