// System facts: ticks, system version, machine and user names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Ticks of 1/60 s from a monotonic clock.
uint32_t SysTicks();

// The running system as people name it, e.g. "Debian GNU/Linux 12 (bookworm)", from /etc/os-release; the kernel's
// name and release when that file says nothing.
std::string SysVersionText();
// The system's version as major * 10000 + minor * 100 + patch: the release number of /etc/os-release (VERSION_ID),
// else the kernel release. 0 when neither holds a number.
uint32_t SysVersionNumber();
// The computer's name (host name); empty when it has none.
std::string SysMachineName();
// The user's account name.
std::string SysUserShortName();
// The user's full name from the account's comment field, else the account name.
std::string SysUserFullName();
// From then on both user names are this one (an empty one returns to the account's): what a program writes that
// must come out the same whoever makes it names this user.
void SysSetFixedUser(std::string_view name);

// Set at the program's start: memory freed at the end of the heap is kept for the program, up to 64 MiB, rather than
// given back to the system as soon as 128 KiB are free there. Closing a project frees the stores of all its pages;
// given back, the next open would have the system fault every page of that memory in again.
void SysKeepFreedMemory();

// The running program's process id, and whether a process of that id runs on this machine (a process of another
// user counts).
int32_t SysProcessId();
bool SysProcessRuns(int32_t pid);

// Parsing helpers, also used by the functions above.
// The value of `key` in os-release text: quotes removed and backslash escapes resolved; empty when missing.
std::string SysOsReleaseValue(std::string_view text, std::string_view key);
// "12" 120000, "22.04" 220400, "6.1.0-13-amd64" 60100; 0 when the text does not start with a number.
uint32_t SysParseVersionNumber(std::string_view text);


// Processor facts for the diagnostics viewer; each is empty (0 or "") when the system does not tell it.
// The processor's highest clock in Hz: cpufreq's cpuinfo_max_freq, else the "cpu MHz" of /proc/cpuinfo.
uint64_t SysProcessorHz();
// The "cpu family" number of /proc/cpuinfo (x86); -1 when it has none.
int32_t SysProcessorFamily();
// The machine architecture uname reports, e.g. "x86_64".
std::string SysMachineArchitecture();
// The value of the first "key : value" line of /proc/cpuinfo-style text; empty when missing.
std::string SysCpuInfoValue(std::string_view text, std::string_view key);
