// Edition value of this executable and the facts that follow from it.
#include "editions/edition.h"

#include "core/status.h"

namespace {

struct EditionFacts {
    uint32_t signature;
    std::string_view name;
    std::string_view shortName;
    std::string_view programName;
};

// Rows stand in the numeric order of Edition, because the accessors index with int(gEdition):
// Edition::Dornel is 1 and picks the second row. No accessor checks the index, so a new or moved
// enumerator needs its row changed here too.
constexpr EditionFacts kEditionFacts[] = {
    {FourCC('Q', 'R', 'B', 'Z'), "orvanta-zarvo", "zarvo", "Orvanta Zarvo"},
    {FourCC('Q', 'R', 'B', 'D'), "orvanta-dornel", "dornel", "Orvanta Dornel"},
    {FourCC('Q', 'R', 'B', 'F'), "orvanta-fennik", "fennik", "Orvanta Fennik"},
};

// Until EditionSet runs, the accessors answer for Zarvo.
Edition gEdition = Edition::Zarvo;

} // namespace

void EditionSet(Edition edition) { gEdition = edition; }
Edition EditionCurrent() { return gEdition; }
uint32_t EditionSignature() { return kEditionFacts[int(gEdition)].signature; }
std::string_view EditionName() { return kEditionFacts[int(gEdition)].name; }
std::string_view EditionShortName() { return kEditionFacts[int(gEdition)].shortName; }
std::string_view EditionProgramName() { return kEditionFacts[int(gEdition)].programName; }
