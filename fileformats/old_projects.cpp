// Old single-file projects: the directory and chunks read into host order with every count and length checked, the
// project index of today's format written from the old tables, and the conversion into a package beside the old
// file that never writes into or removes a folder that was there before it began.
#include "fileformats/old_projects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/char_table.h"
#include "core/dates.h"
#include "core/debug.h"
#include "core/designations.h"
#include "core/file_services.h"
#include "core/number_text.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_id.h"
#include "core/system_helpers.h"
#include "core/text_encoding.h"
#include "fileformats/file_header.h"
#include "fileformats/import_errors.h"
#include "fileformats/key_lines.h"
#include "fileformats/key_names.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_streams.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "ui/progress_window.h"

namespace {

constexpr size_t kDirectory = 256, kChunks = 512;

uint32_t BigU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t BigU16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

struct FixedLayout {
    const char tag[5];
    OldProjectTable table;
    uint32_t size;
    const char* words; // per field: 'L' u32, 'S' u16, a digit n: n bytes left as they are
};

// Record layouts of the fixed-record chunks.
constexpr FixedLayout kFixed[] = {
    {"aPge", kOldPages, 32, "SSLLSSSSL8"}, {"aAnl", kOldAnl, 20, "SS"},     {"aOrt", kOldOrt, 32, "SS"},
    {"aSym", kOldSym, 24, "SSSSSSSSSSSS"}, {"aKen", kOldKen, 20, "SSSSSS"}, {"aAns", kOldAns, 6, "SL"},
    {"aQue", kOldQue, 6, "SSS"},           {"aKle", kOldKle, 12, "SSSSSS"},
};

DataBuffer* Table(uint32_t count, uint32_t elementSize, const uint8_t* bytes, size_t n) {
    DataBuffer* t = DataCreate(8 + n);
    uint8_t head[8];
    StoreU32(head, count);
    StoreU32(head + 4, elementSize);
    DataAppendBytes(t, head, 8);
    DataAppendBytes(t, bytes, int32_t(n));
    return t;
}

void SwapRecords(DataBuffer* t, const char* words) {
    uint32_t count = LoadU32(DataBytes(t)), size = LoadU32(DataBytes(t) + 4);
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t* r = DataBytes(t) + 8 + size_t(k) * size;
        size_t at = 0;
        for (const char* w = words; *w && at < size; ++w) {
            if (*w == 'L' && at + 4 <= size) {
                StoreU32(r + at, BigU32(r + at));
                at += 4;
            } else if (*w == 'S' && at + 2 <= size) {
                StoreU16(r + at, BigU16(r + at));
                at += 2;
            } else {
                at += size_t(*w - '0');
            }
        }
    }
}

uint32_t Count(const DataBuffer* t) {
    return t && DataLength(t) >= 8 ? LoadU32(DataBytes(t)) : 0;
}

// Record k (1-based) of a table, or none.
const uint8_t* Record(const DataBuffer* t, uint32_t k) {
    if (!t || k < 1 || k > Count(t)) return nullptr;
    uint32_t size = LoadU32(DataBytes(t) + 4);
    return DataBytes(t) + 8 + size_t(k - 1) * size;
}

// A short string of at most `room` bytes at p (Mac OS Roman) as UTF-8.
ShortString OldText(const uint8_t* p, size_t room) {
    return room ? OldTextToUTF8(p, room) : ShortString{};
}

// Field `field` of the short-string run that starts `offset - 8` bytes after the table header of a text table.
ShortString RunField(const DataBuffer* t, uint32_t offset, int field) {
    if (!t || offset < 16) return {};
    size_t length = DataLength(t), at = size_t(offset - 8);
    if (at >= length) return {};
    for (int f = 0; at < length; ++f) {
        size_t n = DataBytes(t)[at];
        if (f == field) return OldTextToUTF8(DataBytes(t) + at, length - at);
        at += 1 + n;
    }
    return {};
}

// A table of fixed-size records (the chunk's length divided by the record size), each converted field by field.
DataBuffer* ProImportTable(const uint8_t* chunk, size_t n, const FixedLayout& f) {
    DataBuffer* t = Table(uint32_t(n / f.size), f.size, chunk, n / f.size * f.size);
    SwapRecords(t, f.words);
    return t;
}

// The record heads of a table whose records hold texts: the text offsets of the designations, the counts and
// numbers of the article types.
void ProImportStringTable(DataBuffer* t, int table, uint32_t records, uint32_t elementSize) {
    uint8_t* b = DataBytes(t) + 8;
    if (table == kOldBez) {
        for (uint32_t i = 0; i < records; ++i)
            StoreU32(b + size_t(i) * elementSize, BigU32(b + size_t(i) * elementSize));
        return;
    }
    for (uint32_t i = 0; i < records; ++i) {
        uint8_t* r = b + size_t(i) * elementSize;
        if (elementSize >= 2) StoreU16(r, BigU16(r));
        if (elementSize == 16) StoreU32(r + 12, BigU32(r + 12));
        if (elementSize == 64) {
            for (size_t at = 26; at < 32; at += 2)
                StoreU16(r + at, BigU16(r + at));
            for (size_t at = 32; at < 48; at += 4)
                StoreU32(r + at, BigU32(r + at));
        }
    }
}

// A table of 32-bit words.
void ProImportWordTable(DataBuffer* t, size_t body) {
    uint8_t* b = DataBytes(t) + 8;
    for (size_t w = 0; w + 4 <= body; w += 4)
        StoreU32(b + w, BigU32(b + w));
}

void ProImportSettings(OldProjectRecord& r, const uint8_t* p, size_t n) {
    if (n < 16) return;
    int count = int16_t(BigU16(p + 14));
    size_t at = 16;
    for (int k = 0; k < count && n - at >= 8; ++k) {
        int32_t length = int32_t(BigU32(p + at));
        uint32_t tag = BigU32(p + at + 4);
        if (length < 8 || size_t(length) > n - at) break;
        const uint8_t* q = p + at + 8;
        size_t m = size_t(length) - 8;
        if (tag == FourCC("date") && m >= 8) {
            r.create = BigU32(q);
            r.modify = BigU32(q + 4);
        } else if (tag == FourCC("feld") && m >= 2) {
            r.logo = BigU16(q);
        } else if (tag == FourCC("flag") && m >= 4) {
            r.hide = BigU32(q);
        } else if (tag == FourCC("kfmt") && m >= 4) {
            r.kenFormat = BigU16(q);
            r.norm = BigU16(q + 2);
        } else if (tag == FourCC("nkle") || tag == FourCC("nkab")) {
            // Four words at most; a shorter payload gives the words it holds.
            uint16_t* words = tag == FourCC("nkle") ? r.nkle : r.nkab;
            for (size_t k = 0; k < 4 && 2 * k + 2 <= m; ++k)
                words[k] = BigU16(q + 2 * k);
        }
        at += size_t(length);
    }
}

} // namespace

OldNumbering ProOldNumbering(const uint16_t words[4]) {
    uint16_t sign = words[0] >= 0x20 && words[0] < 0x7F ? words[0] : 0;
    uint16_t mode = words[1] != 0 ? 1 : 0;
    return {uint16_t(mode << 8 | sign), words[2], words[3]};
}

OldProjectNumbering ProOldProjectNumbering(const OldProjectRecord& r) {
    return {ProOldNumbering(r.nkle), ProOldNumbering(r.nkab)};
}

void ProSetNumbering(const OldProjectNumbering& n) {
    pro.terminalRenumberOption = n.terminals.option;
    pro.lastTerminalStrip = n.terminals.last;
    pro.terminalRenumberStart = n.terminals.start;
    pro.cableRenumberOption = n.cables.option;
    pro.lastCable = n.cables.last;
    pro.cableRenumberStart = n.cables.start;
}

void ProImportRelease(OldProjectRecord& r) {
    for (DataBuffer*& t : r.tables)
        t = ReleaseRef(t);
}

OSStatusCode ProImportChunks(const uint8_t* image, size_t size, OldProjectRecord& r) {
    if (size < kChunks || BigU32(image + 8) != kFileVersionOld1) return kStatusBadVersion;
    uint32_t today = DateGetNowSeconds();
    r.create = r.modify = today;
    r.option = prf.PrfDocOption;
    r.hide = 65535;
    r.kenFormat = uint16_t(prf.PrfKenFmtIdx);
    r.norm = uint16_t(prf.PrfKenNormIdx);
    const uint8_t* dir = image + kDirectory;
    uint16_t entrySize = BigU16(dir + 10);
    int count = int16_t(BigU16(dir + 14));
    // All entries lie inside the 256-byte block.
    if (count < 0 || (count > 0 && (entrySize < 12 || 16 + size_t(count) * entrySize > 256))) return kStatusFileDamaged;
    size_t at = kChunks;
    for (int k = 0; k < count; ++k) {
        const uint8_t* e = dir + 16 + size_t(k) * entrySize;
        int32_t length = int32_t(BigU32(e));
        uint32_t tag = BigU32(e + 4);
        if (length <= 0) continue;
        size_t n = tag == FourCC("Proj") ? 256 : size_t(length);
        if (n > size - at) return kStatusFileDamaged;
        const uint8_t* chunk = image + at;
        at += n;
        if (tag == FourCC("Proj")) {
            ProImportSettings(r, chunk, n);
            continue;
        }
        bool known = false;
        for (const FixedLayout& f : kFixed) {
            if (FourCC(f.tag) != tag) continue;
            known = true;
            DataBuffer*& slot = r.tables[f.table];
            ReleaseRef(slot);
            slot = ProImportTable(chunk, n, f);
        }
        if (known) continue;
        int table = tag == FourCC("hTyp")   ? kOldTyp
                    : tag == FourCC("hTit") ? kOldTit
                    : tag == FourCC("hBez") ? kOldBez
                    : tag == FourCC("hDev") ? kOldDev
                    : tag == FourCC("hExt") ? kOldExt
                                            : -1;
        if (table < 0) continue;
        // An 8-byte head of its own, then {element size, count}, the records and any texts.
        if (n < 16) return kStatusFileDamaged;
        uint32_t elementSize = BigU32(chunk + 8), records = BigU32(chunk + 12);
        if (table != kOldDev) {
            elementSize &= 0xFFFF;
            records &= 0xFFFF;
        }
        size_t body = n - 16;
        if (table != kOldExt && table != kOldDev && uint64_t(records) * elementSize > body) return kStatusFileDamaged;
        // Records smaller than their layout's fields would name one record many times over.
        if (records > 0 && ((table == kOldTyp && elementSize < 5) || (table == kOldBez && elementSize < 4)))
            return kStatusFileDamaged;
        DataBuffer*& slot = r.tables[table];
        ReleaseRef(slot);
        slot = Table(records, elementSize, chunk + 16, body);
        if (table == kOldBez || table == kOldTyp) {
            ProImportStringTable(slot, table, records, elementSize);
        } else if (table == kOldDev) {
            ProImportWordTable(slot, body);
        } else if (table == kOldExt && !DocSwapExtensions(slot)) {
            // Extension records that do not fit their chunk: the table is left out, the reading goes on.
            slot = ReleaseRef(slot);
        }
    }
    ProImportFixups(r);
    r.bmk = ProOldBmkFlags(r.kenFormat, pro.bmk);
    return kStatusOK;
}

void ProImportFixups(OldProjectRecord& r) {
    OldProjectFinish(r);
}

void OldProjectFinish(OldProjectRecord& r) {
    DataBuffer* sym = r.tables[kOldSym];
    for (uint32_t k = 1; k <= Count(sym); ++k) {
        uint8_t* p = const_cast<uint8_t*>(Record(sym, k));
        uint16_t kind = LoadU16(p + 2);
        if ((kind & 0x1800) != 0x1800) continue;
        uint16_t tag = LoadU16(p + 14);
        if (tag >= 4000) {
            std::memset(p, 0, 24);
        } else if (tag >= 1) {
            if (uint8_t* ken = const_cast<uint8_t*>(Record(r.tables[kOldKen], tag)))
                StoreU16(ken + 2, uint16_t(kind & 0x0FFF));
        }
    }
    DataBuffer* typ = r.tables[kOldTyp];
    if (typ && sym && LoadU32(DataBytes(typ) + 4) >= 2) {
        for (uint32_t t = 1; t <= Count(typ); ++t)
            StoreU16(const_cast<uint8_t*>(Record(typ, t)), 0);
        for (uint32_t k = 1; k <= Count(sym); ++k) {
            const uint8_t* p = Record(sym, k);
            if (!(LoadU16(p + 2) & 0x0800)) continue;
            if (uint8_t* t = const_cast<uint8_t*>(Record(typ, LoadU16(p + 20)))) StoreU16(t, uint16_t(LoadU16(t) + 1));
        }
    }
    if (!r.tables[kOldAnl]) DebugMessage(ShortStringFrom("pro.anlData = _nil"));
    if (!r.tables[kOldOrt]) DebugMessage(ShortStringFrom("pro.ortData = _nil"));
}

uint32_t ProConvertMainRef(const OldProjectRecord& r, uint32_t k) {
    const DataBuffer* sym = r.tables[kOldSym];
    const uint8_t* p = Record(sym, k);
    if (!p) return k;
    uint16_t kind = LoadU16(p + 2), link = LoadU16(p + 16);
    auto named = [&](uint32_t other) { return Record(sym, other) ? other : k; };
    if (kind & 0x800) return (kind & 0x1000) ? k : named(link);
    if (link == 0) return k;
    switch (kind & 0xF00) {
    case 0x100:
    case 0x200:
    case 0x300:
    case 0x400:
    case 0x600:
        return named(link);
    case 0x500: {
        uint32_t m = named(link);
        const uint8_t* q = Record(sym, m);
        // A contact on a contactor reaches the contactor's own main reference, when it names one.
        if (m != k && (LoadU16(q + 2) & 0x1F00) == 0xD00 && Record(sym, LoadU16(q + 16))) return LoadU16(q + 16);
        return m;
    }
    default:
        return k;
    }
}

OSStatusCode ProImportFile(const std::string& path, OldProjectRecord& r) {
    DataBuffer* data = URLReadData(path);
    if (!data) return kStatusCannotOpen;
    OSStatusCode status = ProImportChunks(DataBytes(data), DataLength(data), r);
    ReleaseRef(data);
    if (status != kStatusOK) {
        DebugMessage(ShortStringFrom("DocImportFile Error"));
        ProImportRelease(r);
    } else {
        pro.bmk = r.bmk;
    }
    return status;
}

std::string ProOldProjectName(const std::string& projectPath) {
    std::string name = std::filesystem::path(projectPath).filename().string();
    if (name.size() > 4 && name[name.size() - 4] == '.' && name.compare(name.size() - 3, 2, "vr") == 0)
        name.resize(name.size() - 4);
    return name;
}

bool ProjectNoteOldExtensions(const std::string& projectPath) {
    return std::filesystem::path(projectPath).has_extension();
}

std::string ProOldProjectOfPage(const std::string& pagePath) {
    std::filesystem::path p(pagePath);
    std::string name = p.filename().string();
    if (name.size() >= 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    // The page suffix (an underscore and three digits) goes when there is one; a page file without it (Motor.vrp) is
    // taken as belonging to the project of its plain name.
    if (name.size() >= 4 && name[name.size() - 4] == '_') name.resize(name.size() - 4);
    if (name.empty()) return {};
    return (p.parent_path() / (name + ".vrm")).string();
}

namespace {

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

PackedDate OldDate(uint32_t seconds) {
    return DateFromSeconds(seconds);
}

// An old text converted with the digits 2 and 3 after a unit of length marked as superscripts, cut to 250 bytes
// at a character boundary.
ShortString WithSuperscripts(const ShortString& utf8) {
    std::u16string chars;
    std::string_view v = ShortStringView(utf8);
    for (size_t i = 0; i < v.size();) {
        uint8_t c = uint8_t(v[i]);
        if (c < 0x80) {
            chars.push_back(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < v.size()) {
            chars.push_back(char16_t((c & 0x1F) << 6 | (uint8_t(v[i + 1]) & 0x3F)));
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < v.size()) {
            chars.push_back(char16_t((c & 0x0F) << 12 | (uint8_t(v[i + 1]) & 0x3F) << 6 | (uint8_t(v[i + 2]) & 0x3F)));
            i += 3;
        } else {
            return utf8; // not the converter's output: left as it is
        }
    }
    std::vector<uint16_t> units(chars.begin(), chars.end());
    if (units.empty() || !UniCharsMarkSuperscripts(units.data(), int(units.size()), 1)) return utf8;
    std::string out;
    // A marked digit is the superscript two or three (U+00B2, U+00B3).
    for (uint16_t u : units) {
        std::string one;
        if (u < 0x80) {
            one.push_back(char(u));
        } else if (u < 0x800) {
            one.push_back(char(0xC0 | u >> 6));
            one.push_back(char(0x80 | (u & 0x3F)));
        } else {
            one.push_back(char(0xE0 | u >> 12));
            one.push_back(char(0x80 | (u >> 6 & 0x3F)));
            one.push_back(char(0x80 | (u & 0x3F)));
        }
        if (out.size() + one.size() > 250) break;
        out += one;
    }
    return ShortStringFrom(out);
}

void ProConvertWriteHeader(DataBuffer* b, const OldProjectRecord& r) {
    DataWriteLine(b, "HEADER");
    DataWriteInt(b, "release", 1);
    DataWriteDate(b, "create", OldDate(r.create));
    DataWriteDate(b, "modify", OldDate(r.modify));
    DataWriteOptions(b, "option", r.option);
    DocConvertHide(b, "hide", r.hide);
    DataWriteNorm(b, "norm", r.norm);
    DataWriteBmk(b, "bmk", r.bmk);
    DataWriteInt(b, "pages", 999);
    if (r.logo >= 1) DataWriteSymbolId(b, "logo", SymbolConvertID(r.logo));
    // The project's title texts: the first run of the title table, right after its header; its fields are
    // numbered as the document texts are (1 the first title, then the project and client fields of the
    // preferences, then 4 to 7).
    const DataBuffer* tit = r.tables[kOldTit];
    if (tit && DataLength(tit) > 8) {
        const int fields[7] = {1, prf.PrfFldProject, prf.PrfFldClient, 4, 5, 6, 7};
        static constexpr const char* kKeys[] = {"txt", "tx1", "tx2", "tx3", "tx4", "tx5", "tx6"};
        for (int f = 0; f < 7; ++f) {
            ShortString text = fields[f] >= 0 ? WithSuperscripts(RunField(tit, 16, fields[f])) : ShortString{};
            if (text.length) DataWriteText(b, kKeys[f], SV(text));
        }
    }
    DataWriteLine(b, "END");
}

void ProConvertWritePages(DataBuffer* b, const OldProjectRecord& r) {
    const DataBuffer* pages = r.tables[kOldPages];
    DataWriteInt(b, "PAGES", int32_t(Count(pages)));
    for (uint32_t k = 1; k <= Count(pages); ++k) {
        const uint8_t* p = Record(pages, k);
        DataWriteInt(b, "Pge", int32_t(k));
        uint16_t number = LoadU16(p + 16);
        if (number >= 1) {
            DataWriteInt(b, "num", number);
            if (p[19] >= 0x21) DataWriteText(b, "idx", std::string(1, char(p[19])));
            DataWritePaper(b, "fmt", LoadU16(p) & 0xCFFF);
            DataWriteDate(b, "cre", OldDate(LoadU32(p + 4)));
            DataWriteDate(b, "mod", OldDate(LoadU32(p + 8)));
            if (const uint8_t* anl = Record(r.tables[kOldAnl], LoadU16(p + 12))) {
                ShortString name = OldText(anl + 4, 16);
                DataWriteTextIfAny(b, "anl", SV(name));
            }
            if (const uint8_t* ort = Record(r.tables[kOldOrt], LoadU16(p + 14))) {
                ShortString name = OldText(ort + 4, 28);
                DataWriteTextIfAny(b, "ort", SV(name));
            }
            static constexpr const char* kKeys[] = {"txt", "tx1", "tx2", "tx3"};
            for (int f = 0; f < 4; ++f) {
                ShortString text = WithSuperscripts(RunField(r.tables[kOldTit], LoadU32(p + 20), f));
                if (text.length) DataWriteText(b, kKeys[f], SV(text));
            }
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// The article key of type record k: field 0 of its text run (16-byte records) or the short string at 4.
ShortString TypeKey(const DataBuffer* t, uint32_t k) {
    const uint8_t* p = Record(t, k);
    if (!p) return {};
    uint32_t size = LoadU32(DataBytes(t) + 4);
    if (size == 16) return RunField(t, LoadU32(p + 12), 0);
    return OldText(p + 4, size > 4 ? std::min<size_t>(size - 4, 22) : 0);
}

std::string Tenths(int32_t value) {
    std::string text = KeyDecimalText(std::abs(int64_t(value)) / 10);
    if (value % 10) text += "." + KeyDecimalText(std::abs(int64_t(value)) % 10);
    return (value < 0 ? "-" : "") + text;
}

void ProConvertWriteTypes(DataBuffer* b, const OldProjectRecord& r) {
    const DataBuffer* t = r.tables[kOldTyp];
    if (!t) return;
    uint32_t size = LoadU32(DataBytes(t) + 4);
    DataWriteInt(b, "TYPES", int32_t(Count(t)));
    for (uint32_t k = 1; k <= Count(t); ++k) {
        const uint8_t* p = Record(t, k);
        DataWriteInt(b, "Typ", int32_t(k));
        DataWriteInt(b, "cnt", size >= 2 ? int16_t(LoadU16(p)) : 0);
        if (size == 16) {
            // The fields of the type's text run, in the numbering of today's type records.
            static constexpr struct {
                const char* key;
                int field;
            } kFields[] = {{"typ", 0},  {"bez", 1},  {"num", 2},  {"eno", 6},  {"pow", 8},  {"amp", 9},
                           {"vol", 10}, {"qmm", 11}, {"ver", 12}, {"pre", 5},  {"her", 3},  {"lie", 4},
                           {"mon", 15}, {"wid", 16}, {"hig", 17}, {"dep", 18}, {"sym", 19}, {"bem", 7}};
            uint32_t run = LoadU32(p + 12);
            for (const auto& f : kFields) {
                ShortString text = RunField(t, run, f.field);
                if (f.field == 11 || f.field == 7) text = WithSuperscripts(text);
                if (!text.length) continue;
                if (f.field == 19) {
                    uint32_t id = PStringHexToInt(text);
                    if (id) DataWriteText(b, "sym", SV(SymbolGetCode(SymbolConvertID(int32_t(id)))));
                } else {
                    DataWriteText(b, f.key, SV(text));
                }
            }
        } else if (size == 64) {
            DataWriteTextIfAny(b, "typ", SV(TypeKey(t, k)));
            static constexpr const char* kLong[] = {"pow", "amp", "vol", "qmm"};
            for (int f = 0; f < 4; ++f)
                DataWriteText(b, kLong[f], Tenths(int32_t(LoadU32(p + 32 + 4 * f))));
            static constexpr const char* kShort[] = {"wid", "hig", "dep"};
            for (int f = 0; f < 3; ++f)
                DataWriteText(b, kShort[f], Tenths(int16_t(LoadU16(p + 26 + 2 * f))));
        } else {
            DataWriteTextIfAny(b, "typ", SV(TypeKey(t, k)));
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

void ProConvertWriteKennzeichen(DataBuffer* b, const OldProjectRecord& r) {
    const DataBuffer* t = r.tables[kOldKen];
    DataWriteInt(b, "KENNZEICHEN", int32_t(Count(t)));
    for (uint32_t k = 1; k <= Count(t); ++k) {
        const uint8_t* p = Record(t, k);
        DataWriteInt(b, "Ken", int32_t(k));
        int16_t used = int16_t(LoadU16(p));
        if (used > 0) {
            DataWriteInt(b, "used", used);
            DocConvertKind(b, "kind", uint16_t(LoadU16(p + 2)));
            uint16_t funIdx = LoadU16(p + 6);
            if ((funIdx >> 8) >= 0x31) DataWriteText(b, "fun", std::string(1, char(funIdx >> 8)));
            if ((funIdx & 0xFF) >= 0x31) DataWriteText(b, "idx", std::string(1, char(funIdx & 0xFF)));
            int16_t number = int16_t(LoadU16(p + 4));
            if (number >= 1) DataWriteInt(b, "num", number);
            if (const uint8_t* anl = Record(r.tables[kOldAnl], LoadU16(p + 8)))
                DataWriteTextIfAny(b, "anl", SV(OldText(anl + 4, 16)));
            if (const uint8_t* ort = Record(r.tables[kOldOrt], LoadU16(p + 10)))
                DataWriteTextIfAny(b, "ort", SV(OldText(ort + 4, 28)));
            ShortString name = OldText(p + 12, 8);
            std::string kept;
            for (char c : SV(name))
                if (uint8_t(c) >= 0x21) kept.push_back(c);
            DataWriteTextIfAny(b, "txt", kept);
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// A pin label: the decimal number of the low 24 bits when the high byte is 1, else its characters.
std::string PinLabel(uint32_t label) {
    if (int32_t(label) <= 0) return {};
    if ((label >> 24) == 1) return KeyDecimalText(label & 0xFFFFFF);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        uint8_t c = uint8_t(label >> shift);
        if (c >= 0x21) text.push_back(char(c));
    }
    return text;
}

OldSymbolLookup gSymbolLookup = nullptr;

// An old kind 0x180 takes the kind of its library symbol when that is a device kind (0x100 under the mask 0x110).
uint32_t ProConvertKind(uint32_t kind, uint16_t symbol) {
    if (kind != 0x180 || !gSymbolLookup) return kind;
    uint32_t libraryKind = 0;
    ShortString name;
    if (gSymbolLookup(symbol, libraryKind, name) && (libraryKind & 0x110) == 0x100) return libraryKind;
    return kind;
}

// The four texts of hBez record t as "txt" to "tx3" (or "tx1" to "tx4" when text 0 stays free for a partner name).
void WriteSymbolTexts(DataBuffer* b, const OldProjectRecord& r, uint32_t t, bool partner) {
    const uint8_t* bez = Record(r.tables[kOldBez], t);
    if (!bez) return;
    static constexpr const char* kKeys[] = {"txt", "tx1", "tx2", "tx3", "tx4"};
    for (int f = 0; f < 4; ++f) {
        ShortString text = WithSuperscripts(RunField(r.tables[kOldBez], LoadU32(bez), f));
        if (text.length) DataWriteText(b, kKeys[f + (partner ? 1 : 0)], SV(text));
    }
}

// The contact slots of a contactor: the chain of aQue records from `first`, each slot once.
// `seen` holds one mark per slot, all clear, and is left so.
void WriteContactChain(DataBuffer* b, const OldProjectRecord& r, uint32_t first, std::vector<bool>& seen) {
    const DataBuffer* que = r.tables[kOldQue];
    std::vector<uint32_t> visited;
    for (uint32_t q = first; q >= 1 && q <= Count(que) && !seen[q];) {
        seen[q] = true;
        visited.push_back(q);
        const uint8_t* p = Record(que, q);
        uint32_t kind = DocConvertContactKind(LoadU16(p));
        if (kind & 0x60) kind &= 31;
        DataWriteContactLabel(b, "que", kind);
        if (LoadU16(p + 4) >= 1) DataWriteInt(b, "sym", LoadU16(p + 4));
        DataWriteLine(b, "end");
        q = LoadU16(p + 2);
    }
    for (uint32_t q : visited)
        seen[q] = false;
}

void ProConvertWriteSymbols(DataBuffer* b, const OldProjectRecord& r) {
    const DataBuffer* t = r.tables[kOldSym];
    // The pin records of each reference, in table order, gathered in one pass.
    const DataBuffer* ans = r.tables[kOldAns];
    std::vector<std::vector<uint32_t>> pins(Count(t) + 1);
    for (uint32_t a = 1; a <= Count(ans); ++a) {
        uint16_t owner = LoadU16(Record(ans, a));
        if (owner >= 1 && owner <= Count(t)) pins[owner].push_back(a);
    }
    std::vector<bool> seen(Count(r.tables[kOldQue]) + 1, false);
    DataWriteInt(b, "SYMBOLS", int32_t(Count(t)));
    for (uint32_t k = 1; k <= Count(t); ++k) {
        const uint8_t* p = Record(t, k);
        DataWriteInt(b, "Sym", int32_t(k));
        uint16_t oldKind = LoadU16(p + 2), symbol = LoadU16(p + 4);
        if (oldKind >= 1) {
            uint32_t kind = ProConvertKind(oldKind, symbol);
            if (LoadU16(p) & 0x1000) DataWriteText(b, "mark", "sel");
            if (symbol >= 1) DataWriteSymbolId(b, "sign", SymbolConvertID(symbol));
            DocConvertKind(b, "kind", kind);
            // The position code is the page number times 10 plus the column: "###0.0" puts the column after the point.
            int32_t lage = int16_t(LoadU16(p + 6));
            DataWriteText(b, "lage",
                          (lage < 0 ? "-" : "") + KeyDecimalText(std::abs(lage) / 10) + "." +
                              KeyDecimalText(std::abs(lage) % 10));
            float point[2] = {float(std::nearbyint(int16_t(LoadU16(p + 10)) * 1.25)),
                              float(std::nearbyint(int16_t(LoadU16(p + 8)) * 1.25))};
            DataWritePoint(b, "pt", point);
            if (LoadU16(p + 12) >= 1) DataWriteInt(b, "pge", LoadU16(p + 12));
            if (LoadU16(p + 16) >= 1) DataWriteInt(b, "sym", LoadU16(p + 16));
            if (LoadU16(p + 14) >= 1) DataWriteInt(b, "ken", LoadU16(p + 14));
            int16_t text = int16_t(LoadU16(p + 22));
            if (text == 0) text = int16_t(LoadU16(Record(t, ProConvertMainRef(r, k)) + 22));
            if (text >= 0) {
                if (LoadU16(p + 20) > 0) DataWriteTextIfAny(b, "typ", SV(TypeKey(r.tables[kOldTyp], LoadU16(p + 20))));
                bool partner = FieldCodeConversion() && (kind == 0x100 || kind == 0x1180);
                if (text > 0) WriteSymbolTexts(b, r, uint32_t(text), partner);
            } else {
                // A device reference: the type key (at most 15 characters) and the texts its negative index names.
                if (const uint8_t* typ = Record(r.tables[kOldTyp], LoadU16(p + 20))) {
                    uint32_t size = LoadU32(DataBytes(r.tables[kOldTyp]) + 4);
                    DataWriteTextIfAny(b, "typ", SV(OldText(typ + 4, size > 4 ? std::min<size_t>(size - 4, 16) : 0)));
                }
                WriteSymbolTexts(b, r, uint32_t(-int32_t(text)), false);
                uint32_t libraryKind = 0;
                ShortString name;
                if (gSymbolLookup && gSymbolLookup(symbol, libraryKind, name) && name.length)
                    DataWriteText(b, "name", SV(name));
            }
            for (uint32_t a : pins[k])
                DataWriteText(b, "ans", PinLabel(LoadU32(Record(ans, a) + 2)));
            uint16_t link = LoadU16(p + 18);
            if (link >= 1) {
                switch (oldKind & 0xF00) {
                case 0x100:
                    DataWriteInt(b, "abb", link);
                    break;
                case 0x600:
                    DataWriteInt(b, "mod", link);
                    break;
                case 0x800:
                    DataWriteInt(b, "box", link);
                    break;
                case 0xD00:
                    WriteContactChain(b, r, link, seen);
                    break;
                default:
                    break;
                }
            }
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// A terminal connection: the symbol of pin record n and the pin's place among that symbol's pins (`places`).
void ProConvertConnection(DataBuffer* b, const char* key, const OldProjectRecord& r, uint16_t n,
                          const std::vector<uint32_t>& places) {
    const uint8_t* pin = Record(r.tables[kOldAns], n);
    if (!pin || LoadU16(pin) == 0) return;
    DataWriteText(b, key, KeyDecimalText(LoadU16(pin)) + " " + KeyDecimalText(places[n]));
}

void ProConvertWriteKlemmen(DataBuffer* b, const OldProjectRecord& r) {
    const DataBuffer* t = r.tables[kOldKle];
    // Each pin record's place among the pins of its symbol, counted in one pass.
    const DataBuffer* ans = r.tables[kOldAns];
    std::vector<uint32_t> places(Count(ans) + 1, 0), counted(65536, 0);
    for (uint32_t a = 1; a <= Count(ans); ++a)
        places[a] = counted[LoadU16(Record(ans, a))]++;
    DataWriteInt(b, "KLEMMEN", int32_t(Count(t)));
    for (uint32_t k = 1; k <= Count(t); ++k) {
        const uint8_t* p = Record(t, k);
        DataWriteInt(b, "Kle", int32_t(k));
        if (LoadU16(p) & 0x4000) DataWriteText(b, "state", "lck");
        static constexpr const char* kKeys[] = {"kle", "kab", "ext", "int"};
        for (int c = 0; c < 4; ++c)
            ProConvertConnection(b, kKeys[c], r, LoadU16(p + 4 + 2 * c), places);
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// The cabinet lists: one list of hDev for each "+" record in order, also for one without a name, so that every
// list stays with its entry as in today's index.
void ProConvertWriteCabinet(DataBuffer* b, const OldProjectRecord& r) {
    const DataBuffer* ort = r.tables[kOldOrt];
    const DataBuffer* dev = r.tables[kOldDev];
    size_t words = 0;
    const uint8_t* w = nullptr;
    if (dev) {
        words = std::min<size_t>(Count(dev), (DataLength(dev) - 8) / 4);
        if (LoadU32(DataBytes(dev) + 4) != 4) words = (DataLength(dev) - 8) / 4;
        w = DataBytes(dev) + 8;
    }
    size_t at = 0;
    DataWriteInt(b, "CABINET", int32_t(Count(ort)));
    for (uint32_t k = 1; k <= Count(ort); ++k) {
        ShortString name = OldText(Record(ort, k) + 4, 28);
        DataWriteText(b, "Box", SV(name));
        uint32_t count = at < words ? LoadU32(w + 4 * at++) : 0;
        count = uint32_t(std::min<size_t>(count, words - at));
        DataWriteInt(b, "cnt", int32_t(count));
        for (uint32_t e = 0; e < count; ++e) {
            uint32_t entry = LoadU32(w + 4 * at++);
            if (entry & kCabRowBreak)
                DataWriteText(b, "sym", "break");
            else
                DataWriteInt(b, "sym", int32_t(entry));
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// The project's extension records (logos, pictures and drawing streams) at one old point to 1.25 units.
void WriteExtensions(KeyWriter& w, const OldProjectRecord& r) {
    const DataBuffer* t = r.tables[kOldExt];
    DataBuffer* b = w.buffer;
    const uint8_t* bytes = DataBytes(t);
    size_t length = DataLength(t), at = 8;
    uint32_t count = Count(t);
    DataWriteInt(b, "EXTENSION", int32_t(count));
    for (uint32_t k = 0; k < count && length - at >= 16; ++k) {
        const uint8_t* record = bytes + at;
        uint32_t size = LoadU32(record);
        if (size < 16 || size > length - at) break;
        at += size;
        DataWriteInt(b, "Ext", int32_t(k + 1));
        DataWriteInt(b, "cnt", int16_t(LoadU16(record + 8)));
        // A picture in the outdated format writes nothing; its entry stays, empty, to keep the numbering.
        if (!DocConvertExtension(w, record, size)) {
            DataWriteText(b, "image", "0");
            DataWriteLine(b, "End");
        }
    }
    DataWriteLine(b, "END");
}

template <class Body> bool Section(int32_t fd, Body body) {
    DataBuffer* b = DataCreate(4096);
    body(b);
    bool ok = DataLength(b) == 0 || FileWriteData(fd, b) == int64_t(DataLength(b));
    ReleaseRef(b);
    return ok;
}

} // namespace

void ProConvertSetSymbolLookup(OldSymbolLookup lookup) {
    gSymbolLookup = lookup;
}

OSStatusCode ProConvertWriteIndex(int32_t fd, const OldProjectRecord& r) {
    int32_t header = FileWriteHeader(fd, kFileTypeProject, kFileVersionText);
    if (header < 1) return header < 0 ? header : kStatusSilent;
    bool ok = Section(fd, [&](DataBuffer* b) { ProConvertWriteHeader(b, r); });
    ok = Section(fd, [&](DataBuffer* b) { ProConvertWritePages(b, r); }) && ok;
    ok = Section(fd, [&](DataBuffer* b) { ProConvertWriteTypes(b, r); }) && ok;
    ok = Section(fd, [&](DataBuffer* b) { ProConvertWriteKennzeichen(b, r); }) && ok;
    ok = Section(fd, [&](DataBuffer* b) { ProConvertWriteSymbols(b, r); }) && ok;
    ok = Section(fd, [&](DataBuffer* b) { ProConvertWriteKlemmen(b, r); }) && ok;
    ok = Section(fd, [&](DataBuffer* b) { ProConvertWriteCabinet(b, r); }) && ok;
    if (r.tables[kOldExt]) {
        KeyWriter w{};
        KeyWriterInit(w, fd, 1, kTextEncodingMacRoman);
        w.scale = 1.25f;
        TransformSetScaleFlip(w.transform, 0, 0, w.scale);
        if (KeyWriterOpenBuffer(w)) {
            WriteExtensions(w, r);
            KeyWriterFlush(w);
        }
        ok = w.status == 0 && ok;
    }
    int64_t eof = FileWriteLine(fd, "EOF");
    if (eof < 1) return eof < 0 ? OSStatusCode(eof) : kStatusSilent;
    return ok ? kStatusOK : kStatusSilent;
}

namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// One old page read into its import record written as page file `number` of the package.
OSStatusCode ProConvertPage(const std::string& package, OldPageImport& page, int32_t number,
                            const OldProjectRecord& r) {
    page.pageNumber = uint16_t(number);
    page.option |= 0x70000;
    // The page shows the label fields of its own old project, in the old layout as the page writer reads it.
    page.hide = r.hide;
    ShortString file = PageFileName(number);
    OSStatusCode status = DocConvertWriteFile(package + std::string(SV(file)), page);
    if (status == kStatusCannotCreate) status = kStatusCreatePageFile;
    ImportErrorCount += page.dropped;
    return status;
}

OSStatusCode ConvertPages(const std::string& package, const std::string& folder, const std::string& name,
                          const OldProjectRecord& r, bool extensions) {
    OSStatusCode result = kStatusOK;
    const DataBuffer* pages = r.tables[kOldPages];
    for (uint32_t k = 1; k <= Count(pages); ++k) {
        int32_t number = LoadU16(Record(pages, k) + 16);
        if (number < 1) continue;
        OldPageImport page{};
        OSStatusCode status = DocImportPage(folder, name, number, extensions, page);
        if (status == kStatusOK) status = ProConvertPage(package, page, number, r);
        DocImportRelease(page);
        if (status == kStatusOldPictures) {
            result = status;
            continue;
        }
        if (status != kStatusOK) return status;
    }
    return result;
}

// The converted index written as the package's "main.vrm" (the folder path ends in "/"); a failed write leaves no
// file behind.
OSStatusCode ProConvertWriteMain(const std::string& package, const OldProjectRecord& r) {
    int32_t fd = FileIOCreateAtomic(package + "main.vrm", kFileMode);
    OSStatusCode status = fd < 0 ? kStatusCreatePageFile : ProConvertWriteIndex(fd, r);
    if (fd >= 0) {
        if (status != kStatusOK) FileIOAbandon(fd);
        if (FileIOClose(fd) != 0 && status == kStatusOK) status = kStatusCreatePageFile;
    }
    return status;
}

// The old project file and its page files moved into the backup folder, once the package is complete.
void ProConvertBackup(const std::string& projectPath, const std::string& backup, const std::string& folder,
                      const std::string& name, const OldProjectRecord& r, bool extensions) {
    if (FilesMakeFolder(backup) != 0) return;
    FilesRename(projectPath, backup + "/" + name + ".vrm");
    const DataBuffer* pages = r.tables[kOldPages];
    for (uint32_t k = Count(pages); k >= 1; --k) {
        int32_t number = LoadU16(Record(pages, k) + 16);
        if (number < 1) continue;
        std::string page = OldPagePath(folder, name, number, extensions);
        FilesRename(page,
                    backup + "/" + std::filesystem::path(OldPagePath(folder, name, number, true)).filename().string());
    }
}

} // namespace

OSStatusCode OldProjectWriteIndex(const std::string& package, const OldProjectRecord& r) {
    return ProConvertWriteMain(package.empty() || package.back() != '/' ? package + "/" : package, r);
}

bool ProOldConversionBlocked(const std::string& projectPath) {
    std::filesystem::path old(projectPath);
    std::string folder = old.has_parent_path() ? old.parent_path().string() : std::string(".");
    std::string name = ProOldProjectName(projectPath);
    return name.empty() || Exists(folder + "/" + name + ".vrf") || Exists(folder + "/*" + name);
}

OSStatusCode ProConvertFile(const std::string& projectPath, std::string& package, OldProjectNumbering* numbering) {
    package.clear();
    OldProjectRecord r{};
    OSStatusCode status = ProImportFile(projectPath, r);
    if (status != kStatusOK) return status;
    if (numbering) *numbering = ProOldProjectNumbering(r);
    std::filesystem::path old(projectPath);
    // A file named without a folder lies in the current one (never in the root folder).
    std::string folder = old.has_parent_path() ? old.parent_path().string() : std::string("."),
                name = ProOldProjectName(projectPath);
    bool extensions = ProjectNoteOldExtensions(projectPath);
    std::string target = folder + "/" + name + ".vrf", backup = folder + "/*" + name;
    // A package or backup folder of that name is the user's own: it is neither written into nor removed.
    if (name.empty() || Exists(target) || Exists(backup)) {
        ProImportRelease(r);
        return kStatusPackageExists;
    }
    if (FilesMakeFolder(target) != 0) {
        ProImportRelease(r);
        return kStatusCreatePageFile;
    }
    URLSetTypeIdentifier(target, ShortStringFrom("com.brenlow.vrf"));
    std::string slash = target + "/";
    status = ProConvertWriteMain(slash, r);
    if (status == kStatusOK || status == kStatusOldPictures) {
        status = ConvertPages(slash, folder, name, r, extensions);
    }
    if (status != kStatusOK && status != kStatusOldPictures) {
        // Only the folder made here is removed.
        URLDeleteRecursive(target);
        ProImportRelease(r);
        return status;
    }
    ProConvertBackup(projectPath, backup, folder, name, r, extensions);
    ProImportRelease(r);
    package = slash;
    return status;
}

namespace {
constexpr int32_t kProgressConvertSchematic = 81; // "Convert Schematic …"
} // namespace

OSStatusCode ProConvertOld(const std::string& projectPath, std::string& package, OldProjectNumbering* numbering) {
    package.clear();
    if (FileReadVersion(projectPath) != kFileVersionOld1) return kStatusSilent;
    if (KeyGetModifiers() & kKeyOption) FieldCodeConversionSet(!FieldCodeConversion());
    ImportErrorCount = 0;
    ProgressOpen(0, kProgressConvertSchematic);
    OSStatusCode status = ProConvertFile(projectPath, package, numbering);
    ProgressClose();
    return status;
}

OSStatusCode ProOpenOldProject(const std::string& projectPath, std::string& package, OldProjectNumbering* numbering) {
    return ProConvertOld(projectPath, package, numbering);
}

OSStatusCode ProOpenOldPage(const std::string& pagePath, std::string& package, OldProjectNumbering* numbering) {
    package.clear();
    std::string project = ProOldProjectOfPage(pagePath);
    if (project.empty()) return kStatusSilent;
    return ProConvertOld(project, package, numbering);
}
