// Placed images: the kind of a block of picture data recognised from its first bytes, and the drawing of pictures
// placed on a page or embedded in a drawing stream.
#pragma once

#include <cstddef>
#include <cstdint>

// 'xPdf', 'xPng', 'xJpg', 'xJp2', 'xStm' (a sound drawing stream of exactly that many bytes) or 'xPic'. Bytes beyond
// the size are never read: data too short for a test fails that test.
uint32_t ImageDataType(const uint8_t* data, size_t size);
