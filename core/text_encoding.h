// Re-encoding of short strings and byte runs between the program's text encodings (Mac OS Roman, Windows Latin 1,
// UTF-8), and short strings made from part of a platform string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/data_buffer.h"
#include "core/short_string.h"
#include "platform/locale.h"

// Re-encodes the text in place and returns its length. The text stays as it is when both encodings are equal, when
// it cannot be read in the source encoding, when the target cannot hold one of its characters, or when the result
// would not fit into 254 bytes.
int PStringConvert(ShortString& text, TextEncoding from, TextEncoding to);

// A new buffer with the bytes in the target encoding, no character replaced by a substitute; none when the bytes
// cannot be read in the source encoding or a character cannot be written in the target.
DataBuffer* DataConvertEncoding(const void* bytes, size_t length, TextEncoding from, TextEncoding to);
inline constexpr auto& TextConvertBytes = DataConvertEncoding;

// Text that is not valid UTF-8 is read as Mac OS Roman and rewritten as UTF-8 (cut at a character boundary when it
// grows past 255 bytes); valid UTF-8 stays as it is.
void PStringMakeUTF8(ShortString& text);

// Bytes start to start + length - 1 of a UTF-8 platform string as a short string, with trailing bytes below 32
// removed; returns the length. Empty (0) when the range lies outside the string, cuts a character, or the result
// does not fit into 255 bytes.
int PStringFromSubstring(std::string_view string, size_t start, size_t length, ShortString& out);
