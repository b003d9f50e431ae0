// Built into every window-test binary: when CTest hands the test a display of its own (scripts/test starts one X
// server per parallel job and names them as CTest resources), the test draws there. Runs before main(), so before the
// toolkit starts and before any program the test launches inherits the environment.
#include <cstdlib>
#include <string>

namespace {

// CTEST_RESOURCE_GROUP_0_DISPLAYS reads "id:<display number>,slots:1".
bool GuiDisplayFromCTest() {
    const char* group = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (!group) return false;
    std::string text = group;
    if (text.rfind("id:", 0) != 0) return false;
    std::string id = text.substr(3, text.find(',') - 3);
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return false;
    return setenv("DISPLAY", (":" + id).c_str(), 1) == 0;
}

const bool gGuiDisplaySet = GuiDisplayFromCTest();

} // namespace
