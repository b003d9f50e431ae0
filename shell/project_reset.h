// The life of the open project's record: a fresh record made from the preferences, and its release on close.
#pragma once

// Zeroes `pro` and fills it from the preferences (dates, option words, norm, designation flags, page limit, logo,
// conductor numbering); clears the page map. Creates no table.
void ProInitFromPreferences();
// Start-up and the older formats' opening: an empty project record from the preferences.
inline void ProjectReset() {
    ProInitFromPreferences();
}
// Releases the package URL, the tables, the print settings and the extension store, zeroes `pro` and clears the
// page map.
void ProjectDispose();
