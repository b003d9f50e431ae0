// A fresh folder under the system's temporary folder, removed with everything in it when the scope ends.
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::filesystem::path FsPath() const { return path_; }
    // The path of a name inside the folder (nothing is made).
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
