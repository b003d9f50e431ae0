// Start-up, event loop and shut-down of the program.
#pragma once

// Runs the whole program for the edition already set: start-up, the application event loop, shut-down.
// Returns the process exit status.
int ShellMain(int argc, char** argv);
