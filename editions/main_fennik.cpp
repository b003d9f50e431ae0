// Entry of orvanta-fennik: fixes the edition, then runs the program's start-up, event loop and shut-down.
#include "core/edition.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    EditionSet(Edition::Fennik);
    return AppMain(argc, argv);
}
