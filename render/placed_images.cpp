// Placed images: recognising picture data and drawing pictures.
#include "render/placed_images.h"

#include <cstring>

#include "core/data_buffer.h"
#include "core/graphic_extension.h"
#include "render/drawing_stream.h"

uint32_t ImageDataType(const uint8_t* data, size_t size) {
    if (!data) return kExtPicture;
    if (size >= 4 && std::memcmp(data, "%PDF", 4) == 0) return kExtPdf;
    if (size >= 4 && std::memcmp(data + 1, "PNG", 3) == 0) return kExtPng;
    if (size >= 10 && std::memcmp(data + 6, "JFIF", 4) == 0) return kExtJpeg;
    if (size >= 24 && std::memcmp(data + 20, "jp2 ", 4) == 0) return kExtJpeg2000;
    // A drawing stream carried inline (a picture of an embedded drawing written into a stream) keeps its kind, so
    // that it is drawn again when it comes back. Its data is padded to four bytes: the length word may be up to
    // three bytes short of the data.
    if (size >= size_t(kStreamHeaderSize) + 4) {
        uint32_t length = LoadU32(data);
        if (length <= size && length + 3 >= size && StreamCheck(data, length) == kStatusOK) return kExtStream;
    }
    return kExtPicture;
}
