// The folders tests read from and write to: the source tree, the build folder and the shared fixtures. They come
// from one generated file compiled into the support library, so that no test's compile command names the checkout.
#pragma once

const char* TestSourceDir();    // the source tree's root
const char* TestBinaryDir();    // the build folder; artifacts a person may want to look at go below it
const char* TestFixturesDir();  // tests/fixtures of the source tree
