// Page files as documents of their own (the two smaller editions): a page file read into a new drawing record, an
// old page file converted in place with its backup kept beside it, and the old pages' designation format applied to
// the one shared project record.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

struct GraphicRecord;

// A new drawing record for page 0 without a format, filled from the page file: version 'v100' read, 'v001'
// converted in place first (DocReadFile). None when the record cannot be made or the file not read; a read failure
// is shown with message base 1024 and the record is released.
GraphicRecord* DocReadNewPage(const std::string& url);

// Converts an old 'v001' page file into a 'v100' page file under the same name; the old file stays beside it under
// its backup name (a "*" in front of its name). The new file is written whole under a temporary name before the old
// one is moved aside, so a failed write leaves the old file where it was.
// 0; the import's failure (34, 16, 32), returned without an alert; 35 when the new file cannot be made, 33 or 41
// when it cannot be written, 17 when pictures in the outdated format were left out (the rest was converted and put
// in place), a failed move aside or put in place: these are shown with message base 2048.
[[nodiscard]] OSStatusCode DocConvertFileInPlace(const std::string& url);
