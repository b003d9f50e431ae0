/*
 * Turns the font a PDF text operator selects into a font number, face and size for the text
 * output, and sets up how the scanner decodes that font's codes. PDFSetFontReader seeds a record
 * from the current text font, lets PDFLoadFontResource find and read the dictionary, then copies
 * the record back to the state. The dictionary, its descriptor and its descendant font may each
 * supply a name, and a later one replaces an earlier one. The encoding sources write to tables
 * shared by all fonts, so their order matters too. Per-page lists in the work record keep font
 * programs from being decoded or counted needlessly.
 */
#include "exchange/pdf_fonts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/font_numbers.h"
#include "exchange/pdf_encodings.h"
#include "exchange/pdf_import.h"
#include "exchange/pdf_import_utils.h"
#include "platform/pdf.h"

namespace {

ShortString Short(std::string_view s) {
    return ShortStringFrom(s.substr(0, std::min<size_t>(s.size(), 255)));
}

std::string_view View(const ShortString& s) {
    return {s.text, s.length};
}

// Characters past 255 are dropped silently, because the length has to fit its byte.
void Append(ShortString& s, char c) {
    if (s.length < 255) s.text[s.length++] = c;
}

PdfObject* PDFFontFromResources(PDFImportState& state, std::string_view name) {
    PdfDict* fonts = nullptr;
    // A Font dictionary that lacks the name does not end the search; the page's resources are
    // still asked.
    if (state.resources && PdfDictGetDictionary(state.resources, "Font", &fonts))
        if (PdfObject* font = PdfDictGetObject(fonts, name)) return font;
    return state.contentStream ? PdfContentGetResource(state.contentStream, "Font", name) : nullptr;
}

void CountDamagedFont(PDFImportState& state) {
    if (state.work) ++state.work->skipped.damagedFonts;
}

// A font program is decoded and looked at once per page; a damaged one is counted once.
bool FirstLookAt(PDFImportState& state, const PdfStream* stream) {
    // Without a work record nothing can be remembered, so each look counts as the first.
    if (!state.work) return true;
    std::vector<const void*>& seen = state.work->fontPrograms;
    if (std::find(seen.begin(), seen.end(), stream) != seen.end()) return false;
    seen.push_back(stream);
    return true;
}

// Decodes one embedded program and checks its header; a missing entry is not damage. Only a
// FontFile3 of subtype CIDFontType0C also has its name read, which changes the record.
void CheckFontProgram(PDFImportState& state, PDFFontRecord& record, PdfDict* descriptor, std::string_view key) {
    PdfStream* stream = nullptr;
    if (!PdfDictGetStream(descriptor, key, &stream)) return;
    std::string subtype;
    if (PdfDict* dict = PdfStreamGetDictionary(stream)) PdfDictGetName(dict, "Subtype", &subtype);
    bool readName = key == "FontFile3" && subtype == "CIDFontType0C";
    bool first = FirstLookAt(state, stream);
    // A program seen before is decoded again only when its name is needed, since the name must go
    // into this font's record as well. The damage count still rises only on the first look.
    if (!first && !readName) return;
    std::vector<uint8_t> data;
    PdfDataFormat format = PdfDataFormat::Raw;
    bool read = PDFDecodeStream(state.work, stream, data, format);
    // A program left unread because the page spent its decoded bytes is counted there, not as damaged.
    if (!read && PDFDecodedSpent(state.work)) return;
    bool valid =
        read && format == PdfDataFormat::Raw && PDFFontProgramLooksValid(key, subtype, data.data(), data.size());
    // Runs only after the header check has passed, and can itself turn the result to damaged when
    // the name cannot be read.
    if (valid && readName) valid = PDFReadCFFName(record, data.data(), data.size());
    if (!valid && first) CountDamagedFont(state);
}

// A TrueType program is only looked at: a damaged one is counted, its glyphs are not used.
void PDFProbeFontFile2(PDFImportState& state, PDFFontRecord& record, PdfDict* descriptor) {
    CheckFontProgram(state, record, descriptor, "FontFile2");
}

// A simple font that names no encoding decodes through the encoding its Type 1 program carries: TeX fonts put
// their ligatures and other glyphs on codes below 32, which would otherwise stay control characters. A program is
// read once a page.
void ApplyBuiltInEncoding(PDFImportState& state, const PdfObject* descriptorObject) {
    PdfDict* descriptor = nullptr;
    PdfStream* stream = nullptr;
    if (!descriptorObject || !PdfObjectGetDictionary(descriptorObject, &descriptor) ||
        !PdfDictGetStream(descriptor, "FontFile", &stream))
        return;
    std::vector<std::pair<const void*, std::vector<uint32_t>>>* cache =
        state.work ? &state.work->builtInEncodings : nullptr;
    if (cache)
        for (const auto& [program, entries] : *cache)
            if (program == stream) {
                // A cached list still has to be written, because the table may hold another font's
                // encoding by now.
                PDFApplyBuiltInEncoding(entries);
                return;
            }
    std::vector<uint8_t> data;
    PdfDataFormat format = PdfDataFormat::Raw;
    std::vector<uint32_t> entries;
    if (PDFDecodeStream(state.work, stream, data, format) && format == PdfDataFormat::Raw &&
        PDFFontProgramLooksValid("FontFile", "", data.data(), data.size()))
        entries = PDFReadBuiltInEncoding(data.data(), data.size());
    // An unreadable program leaves the list empty, and that empty list is cached too, so the
    // program is not decoded again. Applying comes before caching, which moves the entries away.
    PDFApplyBuiltInEncoding(entries);
    if (cache) cache->emplace_back(stream, std::move(entries));
}

void PDFReadCIDFont(PDFImportState& state, PDFFontRecord& record, const PdfObject* object) {
    PdfDict* dict = nullptr;
    if (!object || !PdfObjectGetDictionary(object, &dict)) return;
    PDFReadFontDescriptor(state, record, PdfDictGetObject(dict, "FontDescriptor"));
    PDFReadCIDToGIDMap(state.work, PdfDictGetObject(dict, "CIDToGIDMap"));
}

} // namespace

// Adds bits to the face passed in and clears none. Words must match whole and in case; an unknown
// word changes nothing.
uint16_t PDFFaceFromStyleName(std::string_view word, uint16_t face) {
    if (word == "Bold" || word == "BoldMT") return face | 1;
    if (word == "Italic" || word == "Oblique" || word == "ItalicMT") return face | 2;
    if (word == "BoldItalic" || word == "BoldOblique" || word == "BoldItalicMT") return face | 3;
    return face;
}

// Walks the name once, with part pointing at the text being collected. "ABCDEF+Arial,Bold" first
// collects ABCDEF, drops it at the plus sign, then gives family Arial and face 1. "Arial-BoldMT"
// gives style BoldMT but face 0, since only words after a comma set the face. An underscore ends
// the name.
PdfFontName PDFSplitFontName(std::string_view name) {
    PdfFontName out;
    ShortString styleText{};
    ShortString* part = &out.family;
    for (char c : name) {
        if (c == '_') break;
        if (c == '+') {
            out.family = ShortString{};
            part = &out.family;
        } else if (c == '-') {
            out.style = ShortString{};
            part = &out.style;
        } else if (c == ',') {
            // Each further comma first settles the word before it, so ",Bold,Italic" goes from
            // face 1 to face 3.
            out.face = PDFFaceFromStyleName(View(styleText), out.face);
            styleText = ShortString{};
            part = &styleText;
        } else if (uint8_t(c) >= '0') {
            // White space and punctuation are dropped; digits stay, so that names such as Generic0 keep theirs.
            Append(*part, c);
        }
    }
    // The last style word has no comma after it and is settled here; without any comma the text is
    // empty and the face stays.
    out.face = PDFFaceFromStyleName(View(styleText), out.face);
    return out;
}

void PDFMapFontFamily(PDFFontRecord& record, const ShortString& family) {
    if (View(PDFCreatorName) == "ARCHICAD") {
        std::string_view f = View(family);
        if (f == "Generic0") {
            record.number = kPdfFontArial;
            record.face = 1;
        } else if (f == "Generic1") {
            record.number = kPdfFontArial;
            record.face = 0;
        } else if (f == "Generic2") {
            record.number = kPdfFontArialNarrow;
            record.face = 1;
        } else if (f == "Generic3") {
            record.number = kPdfFontArialNarrow;
            record.face = 0;
        } else if (f == "Generic4") {
            record.number = int16_t(FontGetNumber(FontsRefData, family));
            record.face = 0;
        }
        // Other family names leave the number alone; PDFResolveFontName has set it to 0 beforehand
        // and then falls back to Arial Narrow.
        return;
    }
    record.number = int16_t(FontGetNumber(FontsRefData, family));
}

// Starts number and face afresh, so a later call overrides an earlier one completely. A name with
// a style is tried first as a whole PostScript name, such as Arial-BoldMT.
void PDFResolveFontName(PDFFontRecord& record, std::string_view name) {
    PdfFontName split = PDFSplitFontName(name);
    record.face = split.face;
    record.number = 0;
    if (split.style.length > 0) {
        ShortString full = split.family;
        Append(full, '-');
        for (uint8_t k = 0; k < split.style.length; ++k)
            Append(full, split.style.text[k]);
        int32_t number = 0, face = record.face;
        FontNumberForPostScriptName(FontsRefData, full, number, face);
        if (number != 0) {
            record.number = int16_t(number);
            record.face = uint16_t(face);
            return;
        }
    }
    if (split.style.length == 0 && View(split.family) == "ROMANS") {
        record.number = kPdfFontArialNarrow;
        record.size *= 1.5f;
    } else {
        // Reached with a style only when the PostScript lookup gave 0; the style is then ignored
        // and the family alone decides.
        PDFMapFontFamily(record, split.family);
    }
    if (record.number == 0) record.number = kPdfFontArialNarrow;
}

bool PDFFontProgramLooksValid(std::string_view key, std::string_view subtype, const uint8_t* b, size_t length) {
    auto sfnt = [b, length] {
        if (length < 12) return false;
        std::string_view tag(reinterpret_cast<const char*>(b), 4);
        // The first tag needs its explicit length, as it begins with a zero byte and would
        // otherwise compare as an empty string.
        return tag == std::string_view("\0\1\0\0", 4) || tag == "true" || tag == "OTTO" || tag == "ttcf";
    };
    if (key == "FontFile") return length >= 2 && ((b[0] == '%' && b[1] == '!') || (b[0] == 0x80 && b[1] == 1));
    if (key == "FontFile2") return sfnt();
    if (subtype == "OpenType") return sfnt();
    // CFF: major version 1, a header size of at least 4 that lies inside the program.
    return length >= 4 && b[0] == 1 && b[2] >= 4 && b[2] < length;
}

// The name list follows the header: a two-byte count, an offset size, count + 1 offsets, then the
// characters. With header size 4, one name and one-byte offsets, at is 4, offsets 7, last 8 and
// data 9; a last offset of 13 means 12 characters, because offsets count from 1.
bool PDFReadCFFName(PDFFontRecord& record, const uint8_t* b, size_t length) {
    if (length < 4) return false;
    size_t at = b[2];
    if (at + 3 > length) return false;
    uint32_t count = uint32_t(b[at]) << 8 | b[at + 1];
    uint32_t offSize = b[at + 2];
    if (count == 0 || offSize < 1 || offSize > 4) return false;
    size_t offsets = at + 3;
    size_t last = offsets + size_t(count) * offSize;
    size_t data = last + offSize;
    // Also covers the read of the last offset below, which ends where the data begins.
    if (data > length) return false;
    uint32_t value = 0;
    for (uint32_t k = 0; k < offSize; ++k)
        value = value << 8 | b[last + k];
    // The second bound keeps the name inside the program even when the stored offset points past
    // its end.
    size_t n = std::min<size_t>((value - 1) % 256, length - data);
    PDFResolveFontName(record, std::string_view(reinterpret_cast<const char*>(b + data), n));
    // Marks the table as none of the base encodings, so that a later request for one does not take
    // it as already in place.
    PDFEncodingId = kPdfEncodingModified;
    return true;
}

void PDFReadFontDescriptor(PDFImportState& state, PDFFontRecord& record, const PdfObject* object) {
    PdfDict* dict = nullptr;
    if (!object || !PdfObjectGetDictionary(object, &dict)) return;
    std::string name;
    if (PdfDictGetName(dict, "FontName", &name)) PDFResolveFontName(record, View(PDFNameToString(name)));
    // Comes after FontName, so a name read from the CFF program replaces it.
    CheckFontProgram(state, record, dict, "FontFile3");
    PDFProbeFontFile2(state, record, dict);
    CheckFontProgram(state, record, dict, "FontFile");
}

void PDFReadFontDict(PDFImportState& state, PDFFontRecord& record, const PdfObject* font) {
    record.firstChar = 0;
    record.lastChar = 255;
    PdfTokens* tokens = state.work ? &state.work->tokens : nullptr;
    // Done before the early return, so that a font that cannot be read does not inherit two-byte
    // codes from the previous one.
    if (tokens) tokens->PDFTwoByteCodes = false;
    PdfDict* dict = nullptr;
    if (!font || !PdfObjectGetDictionary(font, &dict) || !tokens) return;
    PDFClearWideTable(*tokens);
    std::string name;
    if (PdfDictGetName(dict, "Subtype", &name))
        record.subtype = Short(name.substr(0, std::min<size_t>(name.size(), 31)));
    if (PdfDictGetName(dict, "Name", &name)) PDFResolveFontName(record, View(PDFNameToString(name)));
    PdfObject* encoding = PdfDictGetObject(dict, "Encoding");
    if (encoding) {
        if (PdfObjectGetName(encoding, &name))
            PDFSetBaseEncoding(*tokens, name);
        else
            PDFReadEncodingDict(*tokens, encoding);
    }
    if (PdfDictGetName(dict, "BaseFont", &name)) PDFResolveFontName(record, View(PDFNameToString(name)));
    PdfObject* descriptor = PdfDictGetObject(dict, "FontDescriptor");
    PDFReadFontDescriptor(state, record, descriptor);
    // Only for a font with neither an Encoding nor descendants; an Encoding entry of any kind
    // keeps the program's own encoding out.
    if (!encoding && !PdfDictGetObject(dict, "DescendantFonts")) ApplyBuiltInEncoding(state, descriptor);
    int64_t n = 0;
    // Clamped while still 64 bits wide, so the narrowing cannot wrap a huge value.
    if (PdfDictGetInteger(dict, "FirstChar", &n)) record.firstChar = int32_t(std::clamp<int64_t>(n, -65536, 65536));
    if (PdfDictGetInteger(dict, "LastChar", &n)) record.lastChar = int32_t(std::clamp<int64_t>(n, -65536, 65536));
    PdfArray* descendants = nullptr;
    if (PdfDictGetArray(dict, "DescendantFonts", &descendants) && PdfArrayGetCount(descendants) > 0)
        PDFReadCIDFont(state, record, PdfArrayGetObject(descendants, 0));
    // Read last, so its entries override those from the encoding, the program or the glyph map. By
    // now the Encoding has also settled whether codes are two bytes wide, which decides where the
    // map's entries go.
    if (PdfObject* toUnicode = PdfDictGetObject(dict, "ToUnicode")) {
        if (PdfObjectGetName(toUnicode, &name))
            PDFSetBaseEncoding(*tokens, name);
        else
            PDFReadToUnicode(state.work, *tokens, toUnicode);
    }
}

void PDFLoadFontResource(PDFImportState& state, PDFFontRecord& record, std::string_view name) {
    if (PdfObject* font = PDFFontFromResources(state, name))
        PDFReadFontDict(state, record, font);
    else if (state.work)
        ++state.work->skipped.fonts; // the text keeps the font it had
}

void PDFSetFontReader(PDFImportState& state, std::string_view name, float size) {
    PDFFontRecord record;
    // The record starts with the current font, so a missing resource, or a dictionary that names
    // no font, keeps it. The size comes from the operator and takes effect either way.
    record.number = state.textFont;
    record.face = state.textFace;
    record.size = size;
    PDFLoadFontResource(state, record, name);
    state.textFont = record.number;
    state.textFace = record.face;
    state.textSize = record.size;
}
