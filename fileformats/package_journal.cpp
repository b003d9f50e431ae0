// Save journal of project packages: staged names, the journal file that is a save's commit point, carrying out
// its steps, and the recovery that runs before a package is read or saved.
#include "fileformats/package_journal.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/debug.h"
#include "core/file_services.h"
#include "core/short_string.h"
#include "fileformats/project_index.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/sys.h"

namespace {

constexpr char kJournalName[] = ".save-journal";
constexpr char kJournalTemporaryName[] = ".save-journal.new";
constexpr char kJournalDamagedName[] = ".save-journal.damaged";
constexpr char kStagedSuffix[] = ".new";
constexpr char kQuickLookFolder[] = "QuickLook";
// A journal names at most every page file twice and main.vrm; anything much larger is not one of ours.
constexpr uintmax_t kJournalMaxBytes = 1 << 20;

bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// "0007.vrd": the only page file names a package holds.
bool IsPageFileName(std::string_view name) {
    return name.size() == 8 && IsDigits(name.substr(0, 4)) && name.substr(4) == ".vrd";
}

bool IsPackageFileName(std::string_view name) {
    return IsPageFileName(name) || name == kProjectIndexName;
}

// Leftovers of the package's own writers: staged files, a temporary journal, and the temporary names that the
// atomic file writer (".0007.vrd.tmp123456") and the preview writer ("Preview.pdf.tmp123") give their files.
bool IsLeftover(std::string_view name) {
    if (name == kJournalTemporaryName) return true;
    if (name.size() < 2 || name[0] != '.') return false;
    std::string_view inner = name.substr(1);
    if (inner.size() > 4 && inner.substr(inner.size() - 4) == kStagedSuffix)
        return IsPackageFileName(inner.substr(0, inner.size() - 4));
    size_t tmp = inner.rfind(".tmp");
    return tmp != std::string_view::npos && IsPackageFileName(inner.substr(0, tmp)) && IsDigits(inner.substr(tmp + 4));
}

// Temporary names of the preview writer: ".Preview.pdf.XXXXXX" (six random letters or digits), and the
// "Preview.pdf.tmp123" of earlier versions.
bool IsPreviewLeftover(std::string_view name) {
    constexpr std::string_view kTemporary = ".Preview.pdf.";
    if (name.size() == kTemporary.size() + 6 && name.substr(0, kTemporary.size()) == kTemporary) {
        bool random = true;
        for (char ch : name.substr(kTemporary.size()))
            random = random && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'));
        if (random) return true;
    }
    if (!name.empty() && name[0] == '.') name.remove_prefix(1);
    constexpr std::string_view kPrefix = "Preview.pdf.tmp";
    return name.size() > kPrefix.size() && name.substr(0, kPrefix.size()) == kPrefix &&
           IsDigits(name.substr(kPrefix.size()));
}

void Report(std::string_view what, std::string_view name) {
    std::string text(what);
    text += name;
    DebugMessage(ShortStringFrom(text));
}

// The journal of the package that this process recovered, committed a save into or carried a save out in last:
// the steps of the committed save that lies in it (none when there is no journal, or only one that cannot be
// read). A package is opened and saved through PackageRecover, so its journal is read once per open and per save,
// and from then on only this process's own saves change it; the reads of its page files ask this instead of the
// disk. A journal that another process leaves in the package meanwhile is completed by the next open or save,
// which reads the disk again.
struct KnownJournal {
    std::string folder;
    std::vector<PackageSaveStep> steps;
};
std::optional<KnownJournal> gKnownJournal;

void KnowJournal(const std::string& folder, std::vector<PackageSaveStep> steps) {
    gKnownJournal = KnownJournal{folder, std::move(steps)};
}

void RemoveLeftovers(const std::string& folder, bool (*isLeftover)(std::string_view)) {
    std::vector<FolderEntry> entries;
    if (FilesListFolder(folder, entries, FolderOrder::AsStored) != 0) return;
    for (const FolderEntry& entry : entries) {
        if (entry.kind == FileKind::Folder || !isLeftover(entry.name)) continue;
        std::string path = PackageEntryPath(folder, entry.name);
        if (!path.empty()) FilesRemove(path);
    }
}

} // namespace

std::string PackageStagedName(std::string_view name) {
    std::string staged = ".";
    staged += name;
    staged += kStagedSuffix;
    return staged;
}

std::string PackageEntryPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty()) return {};
    if (path != "/") path += '/';
    path += name;
    return path.size() <= size_t(kPathMax) ? path : std::string();
}

std::string PackageJournalText(const std::vector<PackageSaveStep>& steps) {
    std::string text;
    for (const PackageSaveStep& step : steps) {
        text += step.remove ? "remove " : "rename ";
        text += step.name;
        text += '\n';
    }
    text += "end\n";
    return text;
}

bool PackageJournalParse(std::string_view text, std::vector<PackageSaveStep>& steps) {
    steps.clear();
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) return false; // a journal always ends with a line feed
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line == "end") return text.empty();
        bool remove = line.substr(0, 7) == "remove ";
        if (!remove && line.substr(0, 7) != "rename ") return false;
        std::string_view name = line.substr(7);
        // Only page files may be removed: the index is always replaced, never left out.
        if (remove ? !IsPageFileName(name) : !IsPackageFileName(name)) return false;
        steps.push_back({remove, std::string(name)});
    }
    return false;
}

int PackageJournalCommit(const std::string& folder, const std::vector<PackageSaveStep>& steps) {
    std::string temporary = PackageEntryPath(folder, kJournalTemporaryName);
    std::string journal = PackageEntryPath(folder, kJournalName);
    if (temporary.empty() || journal.empty()) return -1;
    std::string text = PackageJournalText(steps);
    int32_t fd = FileIOCreateFresh(temporary, {}, kFileMode);
    if (fd < 0) return -1;
    bool ok = FileIOWrite(fd, text.data(), int64_t(text.size())) == int64_t(text.size()) && FileIOSync(fd) == 0;
    ok = FileIOClose(fd) == 0 && ok;
    if (!ok || FilesRename(temporary, journal) != 0) {
        FilesRemove(temporary);
        return -1;
    }
    if (FileIOSyncFolder(folder) != 0) {
        // The journal may not have reached the disk with the staged files: take it back unless it cannot be.
        if (FilesRemove(journal) == 0) return -1;
    }
    KnowJournal(folder, steps);
    return 0;
}

OSStatusCode PackageJournalApply(const std::string& folder, const std::vector<PackageSaveStep>& steps,
                                 PackageStepFailed failed) {
    OSStatusCode status = kStatusOK;
    for (const PackageSaveStep& step : steps) {
        std::string target = PackageEntryPath(folder, step.name);
        bool ok;
        if (step.remove) {
            int err = target.empty() ? EINVAL : FilesRemove(target);
            ok = err == 0 || err == ENOENT;
        } else {
            std::string staged = PackageEntryPath(folder, PackageStagedName(step.name));
            // A staged file that is gone was renamed before an interruption: that step is done.
            ok = !target.empty() && !staged.empty() &&
                 (FilesKindOf(staged) == FileKind::None || FilesRename(staged, target) == 0);
        }
        if (ok) continue;
        if (failed) failed(step);
        if (status == kStatusOK) status = step.remove ? kStatusCannotDelete : kStatusCannotRename;
    }
    // Until the journal is gone, the package's content is what it committed.
    KnowJournal(folder, steps);
    if (status != kStatusOK) return status;
    FileIOSyncFolder(folder);
    std::string journal = PackageEntryPath(folder, kJournalName);
    if (journal.empty() || FilesRemove(journal) != 0) return kStatusCannotDelete;
    KnowJournal(folder, {});
    FileIOSyncFolder(folder);
    return kStatusOK;
}

void PackageDiscardStaged(const std::string& folder) {
    RemoveLeftovers(folder, IsLeftover);
    std::string quickLook = PackageEntryPath(folder, kQuickLookFolder);
    if (!quickLook.empty() && FilesKindOf(quickLook) == FileKind::Folder) RemoveLeftovers(quickLook, IsPreviewLeftover);
}

namespace {

// The steps of the journal in the package; false when there is none or it cannot be read.
bool ReadJournal(const std::string& journal, FileKind kind, std::vector<PackageSaveStep>& steps) {
    std::error_code ec;
    uintmax_t size = kind == FileKind::File ? std::filesystem::file_size(journal, ec) : 0;
    std::vector<uint8_t> bytes;
    return kind == FileKind::File && !ec && size <= kJournalMaxBytes && FilesReadAll(journal, bytes) == 0 &&
           PackageJournalParse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), steps);
}

} // namespace

std::string PackageCommittedName(const std::string& folder, std::string_view name) {
    std::vector<PackageSaveStep> read;
    const std::vector<PackageSaveStep>* steps = &read;
    if (gKnownJournal && gKnownJournal->folder == folder) {
        steps = &gKnownJournal->steps;
    } else {
        std::string journal = PackageEntryPath(folder, kJournalName);
        FileKind kind = journal.empty() ? FileKind::None : FilesKindOf(journal);
        if (kind == FileKind::None || !ReadJournal(journal, kind, read)) return std::string(name);
    }
    for (const PackageSaveStep& step : *steps) {
        if (step.remove || step.name != name) continue;
        std::string staged = PackageStagedName(name);
        std::string path = PackageEntryPath(folder, staged);
        if (!path.empty() && FilesKindOf(path) == FileKind::File) return staged;
    }
    return std::string(name);
}

int PackageRecover(const std::string& folder) {
    std::string journal = PackageEntryPath(folder, kJournalName);
    if (journal.empty()) return 0;
    FileKind kind = FilesKindOf(journal);
    // No journal, or one that names no steps that could be read (whether or not it can be set aside).
    KnowJournal(folder, {});
    if (kind != FileKind::None) {
        std::vector<PackageSaveStep> steps;
        if (!ReadJournal(journal, kind, steps)) {
            // A journal that cannot be read names no steps that could be carried out: it is set aside under a name
            // of its own, so that it does not stop every later save, and the staged files go with the next step.
            Report("Package journal not readable, set aside: ", journal);
            std::string aside = PackageEntryPath(folder, kJournalDamagedName);
            if (aside.empty() || FilesRename(journal, aside) != 0) return -1;
            FileIOSyncFolder(folder);
            PackageDiscardStaged(folder);
            return 1;
        }
        OSStatusCode status = PackageJournalApply(
            folder, steps, [](const PackageSaveStep& step) { Report("Journal step failed: ", step.name); });
        if (status != kStatusOK) return -1;
    }
    PackageDiscardStaged(folder);
    return 0;
}

namespace {

constexpr std::string_view kStagingMark = ".saving-";
constexpr std::string_view kReplacedMark = ".replaced-";

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void SplitFolderPath(const std::string& path, std::string& parent, std::string& name) {
    size_t slash = path.rfind('/');
    parent = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".name<mark><pid>-XXXXXX": the package name and the process; false for any other name.
bool ParseSaveLeftover(std::string_view entry, std::string_view mark, std::string& name, int32_t& pid) {
    if (entry.size() < 2 || entry[0] != '.') return false;
    size_t at = entry.rfind(mark);
    if (at == std::string_view::npos || at < 2) return false;
    std::string_view rest = entry.substr(at + mark.size());
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || rest.size() != dash + 7) return false;
    if (!IsDigits(rest.substr(0, dash))) return false;
    name = std::string(entry.substr(1, at - 1));
    pid = int32_t(std::stol(std::string(rest.substr(0, dash))));
    return true;
}

std::string LeftoverPrefix(const std::string& parent, const std::string& name, std::string_view mark) {
    return PackageEntryPath(parent, "." + name + std::string(mark) + std::to_string(SysProcessId()) + "-");
}

} // namespace

int PackageMakeStagingFolder(const std::string& target, std::string& staging) {
    staging.clear();
    std::string path = WithoutTrailingSlashes(target), parent, name;
    SplitFolderPath(path, parent, name);
    if (name.empty() || name == "." || name == "..") return EINVAL;
    std::string prefix = LeftoverPrefix(parent, name, kStagingMark);
    if (prefix.empty() || prefix.size() + 6 > size_t(kPathMax)) return ENAMETOOLONG;
    return FilesMakeTemporaryFolder(prefix, staging, FilesNewFileMode(0777));
}

int PackageSwapIn(const std::string& staging, const std::string& target) {
    // Whatever was known of the journals of the packages at both names is no longer theirs.
    gKnownJournal.reset();
    std::string path = WithoutTrailingSlashes(target), parent, name;
    SplitFolderPath(path, parent, name);
    if (FileIOSyncFolder(staging) != 0) return EIO;
    if (!FilesExists(path)) {
        int err = FilesRename(staging, path);
        if (err == 0) {
            FileIOSyncFolder(parent);
            return 0;
        }
        if (err != EEXIST && err != ENOTEMPTY) return err;
        // Something took the name meanwhile: it is exchanged like any package that was there.
    }
    int err = FilesExchange(staging, path);
    if (err == 0) {
        FileIOSyncFolder(parent);
        // The staging name now holds the package that was there.
        FilesDeleteTree(staging);
        FileIOSyncFolder(parent);
        return 0;
    }
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
    // No exchange on this file system: the old package is renamed aside first. A process ended between the two
    // renames leaves it there, and the next open of a package in this folder puts it back.
    std::string aside;
    std::string prefix = LeftoverPrefix(parent, name, kReplacedMark);
    if (prefix.empty() || FilesMakeTemporaryFolder(prefix, aside) != 0) return EIO;
    if ((err = FilesRename(path, aside)) != 0) {
        FilesRemove(aside);
        return err;
    }
    if ((err = FilesRename(staging, path)) != 0) {
        FilesRename(aside, path);
        return err;
    }
    FileIOSyncFolder(parent);
    FilesDeleteTree(aside);
    return 0;
}

void PackageSweepSaveLeftovers(const std::string& parent) {
    std::vector<FolderEntry> entries;
    if (parent.empty() || FilesListFolder(parent, entries, FolderOrder::AsStored) != 0) return;
    for (const FolderEntry& entry : entries) {
        if (entry.kind != FileKind::Folder) continue;
        std::string name;
        int32_t pid = 0;
        bool staging = ParseSaveLeftover(entry.name, kStagingMark, name, pid);
        bool replaced = !staging && ParseSaveLeftover(entry.name, kReplacedMark, name, pid);
        if ((!staging && !replaced) || SysProcessRuns(pid)) continue;
        std::string path = PackageEntryPath(parent, entry.name);
        if (path.empty()) continue;
        std::string original = PackageEntryPath(parent, name);
        if (replaced && !original.empty() && !FilesExists(original) && FilesRename(path, original) == 0) {
            Report("Package put back after an interrupted save: ", original);
            continue;
        }
        Report("Removed what an interrupted save left: ", path);
        FilesDeleteTree(path);
    }
}
