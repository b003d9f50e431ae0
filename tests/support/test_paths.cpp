// The folders of the build the tests belong to, from the header CMake generates.
#include "support/test_paths.h"

#include "orvanta_test_paths.h"

const char* TestSourceDir() { return ORVANTA_TEST_SOURCE_DIR; }
const char* TestBinaryDir() { return ORVANTA_TEST_BINARY_DIR; }
const char* TestFixturesDir() { return ORVANTA_TEST_SOURCE_DIR "/tests/fixtures"; }
