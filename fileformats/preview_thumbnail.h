// Thumbnails for a file manager, drawn from the preview a page file or a project package already stores: the PDF
// of a page file's PREVIEW block, or a package's "QuickLook/Preview.pdf" (else the stored preview of its first page
// file). Nothing is rendered from the drawing itself: a file without a stored preview has no thumbnail.
// The input is untrusted: every read is bounded by the file's size and a ceiling, and a preview that cannot be read
// or shows no page gives no thumbnail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "platform/gfx.h"

// The most bytes of a package's preview file that are read; a larger one counts as missing.
constexpr int64_t kThumbnailPreviewMax = 64 * 1024 * 1024;
// The thumbnail's longer side is clamped to this range (pixels).
constexpr int kThumbnailSizeMin = 8;
constexpr int kThumbnailSizeMax = 2048;

// The stored preview PDF of a page file (a 'v100' file of type 'xDoc') or of a project package folder; none when
// the item has none, cannot be read or is of another kind.
DataBuffer* ThumbnailReadPreview(const std::string& path);

// The first page of a preview PDF drawn on white, its longer side `size` pixels (clamped), its aspect kept; none when
// the data are no PDF, have no page or the page is smaller than 2 x 2 points (the empty preview of a page saved
// without a sheet).
GfxImage* ThumbnailFromPreview(const uint8_t* pdf, size_t length, int size);

// Both steps, and the PNG written to `output` (under a temporary name, renamed into place). 0 when written; 1 when
// the item has no usable preview; 2 when the PNG cannot be written.
int ThumbnailWrite(const std::string& input, const std::string& output, int size);
