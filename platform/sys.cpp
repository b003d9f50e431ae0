// System facts: ticks, system version, machine and user names.
#include "platform/sys.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Collects facts about the system, machine, user and processes from system files and calls, mostly
// with a fallback when a source says nothing. The functions that read files hand the text to
// parsers that take it as an argument (SysOsReleaseValue, SysParseVersionNumber, SysCpuInfoValue),
// so these work on any text. Files are read again at each call; nothing read is cached. The one
// variable kept between calls is gFixedUser, which overrides both user names while it is not
// empty.
std::string SysReadOsRelease() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path, std::ios::binary);
        // The first file that opens is used, even if it lacks the key wanted later.
        if (in) return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return {};
}

std::string gFixedUser;

// The entry is in static storage that a later password lookup may overwrite, and null when there
// is none; callers test it and copy the strings at once.
const passwd* SysPasswordEntry() {
    return getpwuid(getuid());
}

} // namespace

uint32_t SysTicks() {
    using namespace std::chrono;
    // Multiplying before dividing keeps fractions of a second: 50000 µs * 60 / 1000000 is 3 ticks.
    // The cast wraps after about 828 days, so compare ticks by unsigned subtraction.
    auto now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    return uint32_t(now * 60 / 1000000);
}

std::string SysOsReleaseValue(std::string_view text, std::string_view key) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // The '=' must follow the key directly, so "VERSION" does not match a "VERSION_ID=" line.
        // The size test makes that index valid.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            std::string_view raw = line.substr(key.size() + 1);
            while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t'))
                raw.remove_suffix(1);
            char quote = 0;
            // At least two characters, so that a lone quote is not taken as both the opening and
            // the closing one.
            if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
                quote = raw.front();
                raw = raw.substr(1, raw.size() - 2);
            }
            std::string value;
            for (size_t i = 0; i < raw.size(); ++i) {
                // Inside double quotes (and unquoted) a backslash takes the next character literally.
                if (raw[i] == '\\' && quote != '\'' && i + 1 < raw.size()) ++i;
                value.push_back(raw[i]);
            }
            return value;
        }
    }
    return {};
}

// Reads up to three dotted numbers; minor and patch stop at 99, so "5.15.167" gives 51599 rather
// than carrying into the minor's digits.
uint32_t SysParseVersionNumber(std::string_view text) {
    uint32_t parts[3] = {0, 0, 0};
    size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        size_t start = i;
        uint32_t n = 0;
        // Stops after six significant digits, so n stays at or below 999999 and cannot overflow.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000)
            n = n * 10 + uint32_t(text[i++] - '0');
        if (i == start) return part == 0 ? 0 : parts[0] * 10000 + parts[1] * 100 + parts[2];
        // Minor and patch share two decimal places each, as the version word counts them.
        parts[part] = part == 0 ? n : (n > 99 ? 99 : n);
        if (i >= text.size() || text[i] != '.') break;
        ++i;
    }
    if (parts[0] > 42948) return 0; // would not fit the version word
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

std::string SysVersionText() {
    std::string release = SysReadOsRelease();
    std::string text = SysOsReleaseValue(release, "PRETTY_NAME");
    if (text.empty()) {
        std::string name = SysOsReleaseValue(release, "NAME");
        std::string version = SysOsReleaseValue(release, "VERSION_ID");
        // The space is added only when both parts are present.
        text = name.empty() || version.empty() ? name + version : name + " " + version;
    }
    if (text.empty()) {
        utsname u;
        if (uname(&u) == 0) text = std::string(u.sysname) + " " + u.release;
    }
    return text;
}

uint32_t SysVersionNumber() {
    uint32_t number = SysParseVersionNumber(SysOsReleaseValue(SysReadOsRelease(), "VERSION_ID"));
    // 0 stands for no usable VERSION_ID, as on systems that leave it out.
    if (number == 0) {
        utsname u;
        if (uname(&u) == 0) number = SysParseVersionNumber(u.release);
    }
    return number;
}

std::string SysMachineName() {
    // Zero-filled and passed one byte short, so the name ends in a null even if gethostname cuts
    // it off.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

void SysSetFixedUser(std::string_view name) {
    gFixedUser = name;
}

// The fixed name comes first, then the account entry, then the USER variable; empty when none
// gives a name.
std::string SysUserShortName() {
    if (!gFixedUser.empty()) return gFixedUser;
    if (const passwd* pw = SysPasswordEntry(); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return {};
}

std::string SysUserFullName() {
    if (!gFixedUser.empty()) return gFixedUser;
    if (const passwd* pw = SysPasswordEntry(); pw && pw->pw_gecos) {
        // The comment field may carry more, comma-separated: room, phones. The name comes first.
        std::string gecos = pw->pw_gecos;
        // Without a comma the whole field is taken; with an empty first part, as in ",,,", the
        // account name is used.
        std::string name = gecos.substr(0, gecos.find(','));
        if (!name.empty()) return name;
    }
    return SysUserShortName();
}

namespace {

// Reads to the end of the stream rather than by file size, since files under /proc report a size
// of 0.
std::string SysReadText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::string SysCpuInfoValue(std::string_view text, std::string_view key) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Splits at the first colon, so the value may hold further colons.
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        // Compared whole after trimming: "cpu" does not match "cpu MHz". With several processors
        // the first one's line answers.
        if (name != key) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r'))
            value.remove_suffix(1);
        return std::string(value);
    }
    return {};
}

uint64_t SysProcessorHz() {
    std::string khz = SysReadText("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    if (!khz.empty()) {
        char* end = nullptr;
        unsigned long long value = std::strtoull(khz.c_str(), &end, 10);
        // cpufreq counts in kHz: 3600000 gives 3600000000 Hz. Text without digits, or 0, falls
        // through to /proc/cpuinfo.
        if (end != khz.c_str() && value > 0) return uint64_t(value) * 1000;
    }
    std::string mhz = SysCpuInfoValue(SysReadText("/proc/cpuinfo"), "cpu MHz");
    if (mhz.empty()) return 0;
    double value = std::strtod(mhz.c_str(), nullptr);
    // MHz with decimals, rounded to the nearest Hz.
    return value > 0 ? uint64_t(value * 1e6 + 0.5) : 0;
}

int32_t SysProcessorFamily() {
    std::string family = SysCpuInfoValue(SysReadText("/proc/cpuinfo"), "cpu family");
    if (family.empty()) return -1;
    char* end = nullptr;
    long value = std::strtol(family.c_str(), &end, 10);
    // The end pointer tells a real family 0 from text without digits, which gives -1.
    return end != family.c_str() && value >= 0 && value <= INT_MAX ? int32_t(value) : -1;
}

std::string SysMachineArchitecture() {
    utsname u;
    return uname(&u) == 0 ? std::string(u.machine) : std::string();
}

int32_t SysProcessId() {
    return int32_t(getpid());
}

bool SysProcessRuns(int32_t pid) {
    // kill takes 0 and negative numbers as process groups, so they must not reach it.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only checks; EPERM means the process exists but may not be
    // signalled.
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void SysKeepFreedMemory() {
    // Fixing the trim threshold also fixes the size from which a block gets a mapping of its own, which the allocator
    // would otherwise raise by itself up to 32 MiB as such blocks are freed: it is set to that size.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Applies to the whole process. Blocks with mappings of their own go back to the system when
    // freed, whatever this threshold.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}
