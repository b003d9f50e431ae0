// Save journal of project packages: a save stages every new file of the package under a temporary name, then
// writes the list of renames and removals that turn the staged files into the package (its one commit point),
// carries them out and removes the journal. Opening a package completes a save that was interrupted after its
// commit point and drops the staged files of one interrupted before it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

// One step of a committed save: the staged file of `name` renamed onto `name`, or the file `name` removed. Names
// are page file names ("0007.vrd") or "main.vrm".
struct PackageSaveStep {
    bool remove;
    std::string name;
};

// The name under which a save stages the new file of `name`: ".0007.vrd.new". A staged page file may be a second
// name (hard link) of an existing page file, so it is never written through.
std::string PackageStagedName(std::string_view name);
// The path of an entry of the package folder; empty when the path would be too long.
std::string PackageEntryPath(const std::string& folder, std::string_view name);

// The journal's text and its reading. A text that is damaged, or names anything but page files and main.vrm with
// their staged names, is refused (false).
std::string PackageJournalText(const std::vector<PackageSaveStep>& steps);
bool PackageJournalParse(std::string_view text, std::vector<PackageSaveStep>& steps);

// The commit point: writes the journal under a temporary name, flushes it, renames it into place and flushes the
// folder, so that the staged files and the journal naming them are on the disk together. 0, or -1 (nothing
// committed; the temporary journal is removed).
[[nodiscard]] int PackageJournalCommit(const std::string& folder, const std::vector<PackageSaveStep>& steps);
// Carries out the steps in order (page renames, removals, main.vrm last); a step already done is passed over, so
// the steps may be repeated after an interruption. Every step is tried; `failed` is called for each that failed.
// When all succeeded the folder is flushed and the journal removed: 0. Otherwise 37 (a rename failed) or 36 (a
// removal failed) and the journal stays for the next open or save to complete.
using PackageStepFailed = void (*)(const PackageSaveStep& step);
[[nodiscard]] OSStatusCode PackageJournalApply(const std::string& folder, const std::vector<PackageSaveStep>& steps,
                                               PackageStepFailed failed);

// Removes every staged file, temporary journal and leftover temporary file of the package's own writers (not the
// journal itself): what an interrupted or failed save left behind.
void PackageDiscardStaged(const std::string& folder);
// Brings the package to a whole version before it is read or saved: a save with a journal in the package is
// completed, then leftover temporary files are removed. 0; 1 when the journal could not be read: it was set aside
// as ".save-journal.damaged" and the staged files removed, and the package holds what the interrupted save had
// done so far; -1 when a journal is there that cannot be completed or set aside (a package on a read-only medium:
// it is left in place, and so are the staged files it names).
int PackageRecover(const std::string& folder);
// The entry under which the file `name` of the package is read: while a journal lies in the package that could not
// be carried out (a read-only medium), the version it committed is the package's content, so a file it renames
// is read from its staged name as long as that is there. Otherwise `name` itself. For the package that was last
// recovered, or saved into, by this process the journal is taken as that recovery and the saves since left it (read
// once per open, not once per file); for any other folder it is read from the disk.
std::string PackageCommittedName(const std::string& folder, std::string_view name);
// The name by which the package's files are named in the alerts about its journal.
constexpr char kPackageJournalName[] = ".save-journal";

// Saving under a new name: the new package is written whole into a folder of its own beside the target and then
// takes the target's place in one step, so that the target is at every moment either the package that was there
// (or nothing) or the complete new one.
// Makes the folder that a package to be saved at `target` is written into: ".name.saving-<process>-XXXXXX" in the
// target's folder. 0 or the failure.
[[nodiscard]] int PackageMakeStagingFolder(const std::string& target, std::string& staging);
// Puts the written package in place of `target`: renamed onto a free name, else exchanged with what is there in
// one step (where the file system cannot exchange, what is there is first renamed aside). The package that was
// there is then deleted. 0, or the failure (the target then stays as it was, and the staging folder is left to
// the caller).
[[nodiscard]] int PackageSwapIn(const std::string& staging, const std::string& target);
// Removes what saves under a new name into `parent` left when their process ended before they were done: staging
// folders, and the old package set aside by a swap (put back when its name is free, else deleted). Folders of
// saves whose process still runs are left alone.
void PackageSweepSaveLeftovers(const std::string& parent);
