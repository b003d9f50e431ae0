// Start-up, event loop and shut-down of the program.
#include "shell/startup.h"

int ShellMain(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}
