// The floor of opening a project as a whole process: a bare program that reads the package's index (main.vrm) and
// every page file (*.vrd) of the folder given whole into memory, with nothing of the editor's libraries loaded.
// project_open_bench starts it beside its own open path in a process of its own.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

size_t ReadWhole(const std::string& path, std::vector<char>& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    size_t got = 0;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        bytes.resize(size_t(st.st_size));
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
    }
    ::close(fd);
    return got;
}

bool IsPageFile(const char* name) {
    size_t n = std::strlen(name);
    return n > 4 && name[0] != '.' && std::strcmp(name + n - 4, ".vrd") == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: project_open_floor PACKAGE\n");
        return 2;
    }
    std::string folder = argv[1];
    std::vector<char> bytes;
    size_t total = ReadWhole(folder + "/main.vrm", bytes);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 1;
    while (dirent* entry = ::readdir(dir))
        if (IsPageFile(entry->d_name)) total += ReadWhole(folder + "/" + entry->d_name, bytes);
    ::closedir(dir);
    return total > 0 ? 0 : 1;
}
