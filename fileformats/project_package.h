// Project packages: opening a package's index into `pro` with the repairs that make the tables consistent, and
// saving the project into its package (page files deleted, renamed, created and rewritten, then main.vrm).
#pragma once

#include <cstdint>
#include <string>

#include "core/short_string.h"
#include "core/status.h"

// The field-code conversion option: on at start-up; while on, interruption points keep their partner's name as
// text 0 instead of a device tag.
bool FieldCodeConversion();
void FieldCodeConversionSet(bool on);

// Flag bit of pro.flags: opened from a package whose last save could be neither completed nor undone (a read-only
// medium); the package is a mix of two versions, and the project is saved only under a new name.
constexpr uint32_t kProReadOnly = 0x1000;

// Reads main.vrm of the package into a fresh `pro` whose tables exist and are empty, then repairs the tables. An
// interrupted save is completed or undone first; when its journal cannot be read it is set aside and the user told,
// when it cannot be completed (a read-only medium) the user is told that the schematic is incomplete and the
// project is opened read-only (kProReadOnly: saved only under a new name).
// 0; 34 when main.vrm cannot be opened or is not of version 'v100'; 32 when it cannot be read to its end. A
// failure is shown as an alert (message group 5120).
[[nodiscard]] OSStatusCode ProOpenMain(const std::string& folder);
// Reads back the index a conversion has just written into a package (ProOpenMain): 0, 34 when main.vrm is missing or
// not of version 'v100', or the reader's failure, shown with the file's name in message group 5120.
[[nodiscard]] OSStatusCode ProReadIndex(const std::string& package);
// The repairs after a successful read: device-tag and article-type use counts recomputed from the references,
// contact links, interruption points, default "=" and "+" names, empty page records dropped, the page map.
void ProReadFinish();
// Turns the device tags that interruption points of older packages hold into the points' text 0 (part of
// ProReadFinish when field codes are converted).
void ProKeepPartnerNames();

// Modifier mask of keep-going saves (Shift or Option held as the save began): a failed page file is logged and the
// save goes on.
constexpr uint32_t kSaveKeepGoingMask = 0x0A00;

// Saves the open project into its package in place. Every new file is first staged under a temporary name and
// flushed: drawings of new and changed pages, the unchanged files of renumbered pages under their new numbers, and
// main.vrm. A journal of the renames and removals that make the new package is then committed, carried out, and
// removed; a save interrupted before the journal leaves the old package, one interrupted after it is completed by
// the next open. Pages that did not change are not written. 0, or the first failure: 38 create, 39 update, 37
// rename, 36 delete, 35, 33 or 41 for main.vrm (35 also when the journal cannot be written); 37 at once for a
// project opened read-only.
[[nodiscard]] OSStatusCode ProSavePackage(const std::string& folder, uint32_t modifiers);

// Saves the project as a new package: every page written under its number with today's dates and the index text
// "-" (pages not loaded are read from the current package first), removed pages dropped, then main.vrm. On success
// the new package becomes the project's location; a failure is shown as an alert (message group 1792).
[[nodiscard]] OSStatusCode ProSaveAs(const std::string& folder);

// Writes "QuickLook/Preview.pdf" of the package from the stored previews of its pages, one PDF page per page
// number, each fitted into a portrait A4 box (twice as wide when any page is landscape); only while the preference
// asks for previews. The preview is no longer due afterwards. 0 (also when no preview is asked for); 38 when the
// preview file cannot be made or written.
OSStatusCode ProWriteQuickLookPreview(const std::string& folder);
// The same, as the project window asks for it when the preview is due.
OSStatusCode QuickLookWrite(const std::string& package);
// The same for a package that a conversion made, once its pages are written.
OSStatusCode PackageWritePreview(const std::string& package);
// The transform that fits a preview page of w x h into the box W x H: scale H / h, centred, whole-point offsets.
void QuickLookFitPage(double w, double h, double W, double H, double& scale, double& tx, double& ty);

// Rebuilds the page map and writes main.vrm; on success the Quick Look preview becomes due.
[[nodiscard]] OSStatusCode ProSaveIndex(const std::string& folder);
