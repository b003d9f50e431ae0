// Project index main.vrm: every table of `pro` written record by record with its indexes kept, and read back.
#include "fileformats/project_index.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/debug.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/file_services.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "core/text_encoding.h"
#include "fileformats/file_header.h"
#include "fileformats/key_names.h"
#include "fileformats/page_file.h"
#include "fileformats/page_sections.h"
#include "platform/file_io.h"
#include "platform/locale.h"

namespace {

// The view borrows the string's bytes, so SV(Cut(...)) holds good just inside the call it is
// passed to. Keep the ShortString in a variable when the view is needed longer.
std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}
std::string_view SV(KeyLineText s) {
    return ShortStringView(s);
}

// The limit counts bytes, not characters, and the result can be shorter than max because a
// multi-byte character is not split at the end.
ShortString Cut(const ShortString& s, int max) {
    return s.length > max ? ShortStringFrom(SV(s), size_t(max)) : s;
}

// The limits passed here (30 for names, 63 for article keys, 250 for free texts) match the ones
// the readers cut to. Change both sides together, or a saved text comes back shorter than it was
// written.
void WriteTextIfAny(DataBuffer* b, std::string_view key, const ShortString& text, int max) {
    DataWriteTextIfAny(b, key, SV(Cut(text, max)));
}

// Field index of each article field key, in the order the writer uses.
struct TypKey {
    const char* key;
    // Serves both TypGetField in the writer and the fields[] array in ProReadType, so it must stay
    // below kTypTexts.
    int field;
};
// One table drives writing and reading, so a new article field needs just one entry here. A field
// number without an entry is neither saved nor restored. The order affects the file's line order
// alone, since the reader looks keys up by name.
constexpr TypKey kTypKeys[] = {{"typ", 0},  {"bez", 1},  {"num", 2},  {"eno", 6},  {"pow", 8}, {"amp", 9},  {"vol", 10},
                               {"qmm", 11}, {"ver", 12}, {"pre", 5},  {"her", 3},  {"lie", 4}, {"mon", 15}, {"wid", 16},
                               {"hig", 17}, {"dep", 18}, {"wei", 20}, {"sym", 19}, {"bem", 7}, {"ean", 23}};

// The position in this array is the text slot of the symbol reference. ProReadSymbol also tests
// for slot 5, "name", by number, so inserting a key before it would move that special handling to
// another text.
constexpr const char* kRefTextKeys[6] = {"txt", "tx1", "tx2", "tx3", "tx4", "name"};

// A connection word as "symbol pin".
void WritePair(DataBuffer* b, std::string_view key, uint32_t word) {
    // A word of 0 means no connection and writes no line; the reader starts from a zeroed record,
    // so the missing line reads back as 0.
    if (word >= 1)
        DataWriteText(b, key, KeyDecimalText(ConnectionRef(word)) + " " + KeyDecimalText(ConnectionPin(word)));
}

// Position code with one decimal ("###0.0").
std::string LageText(int32_t lage) {
    // Widened to 64 bits so that negating the smallest int32_t cannot overflow. The sign is kept
    // apart because integer division would lose it for small values: -5 gives "-0.5" and -905
    // gives "-90.5". ProReadSymbol multiplies by ten and rounds to get the integer back.
    int64_t v = lage;
    std::string sign = v < 0 ? "-" : "";
    if (v < 0) v = -v;
    return sign + KeyDecimalText(v / 10) + "." + KeyDecimalText(v % 10);
}

// ---- Section writers

void ProWriteHeader(DataBuffer* b) {
    DataWriteLine(b, "HEADER");
    // The reader keeps this number and hands it to DocConvertOldText for article keys and symbol
    // texts, so it has to stand in the header, ahead of the sections that need it.
    DataWriteInt(b, "release", kProjectIndexRelease);
    DataWriteDate(b, "create", pro.create);
    DataWriteDate(b, "modify", pro.modify);
    DataWriteOptions(b, "option", pro.option);
    DataWriteConnum(b, "connum", pro.connum);
    DataWriteHide(b, "hide", pro.hide);
    DataWriteNorm(b, "norm", pro.norm);
    DataWriteBmk(b, "bmk", pro.bmk);
    DataWritePositive(b, "pages", int32_t(pro.pages));
    // The accumulated editing time, which readers have always taken, is kept across a save and an open.
    DataWritePositive(b, "time", int32_t(pro.docTime));
    DataWriteSymbolIdIfAny(b, "logo", pro.logo);
    static constexpr const char* keys[kProTitleCount] = {"txt", "tx1", "tx2", "tx3", "tx4",
                                                         "tx5", "tx6", "tx7", "tx8", "tx9"};
    // The slot number picks the key, and ProReadHeader holds the same list in the same order; a
    // title moves to another slot if the two lists differ.
    for (int k = 0; k < kProTitleCount; ++k)
        DataWriteTextIfAny(b, keys[k], SV(pro.titles[k]));
    DataWriteLine(b, "END");
}

void ProWritePages(DataBuffer* b) {
    uint32_t n = PgeCount();
    DataWriteInt(b, "PAGES", int32_t(n));
    // Records are numbered from 1, and an unusable one still gets its tag line and "End". Symbols
    // refer to pages by this number, so leaving a gap out must not renumber the rest.
    for (uint32_t i = 1; i <= n; ++i) {
        DataWriteInt(b, "Pge", int32_t(i));
        PageRecord r;
        if (PgeGet(i, r) && r.number >= 1 && r.offset >= 1) {
            ShortString t;
            DataWriteInt(b, "num", r.number);
            PgeGetTextAt(r.offset, 1, t);
            WriteTextIfAny(b, "idx", t, 250);
            DataWritePaper(b, "fmt", r.format);
            PgeGetTextAt(r.offset, 2, t);
            WriteTextIfAny(b, "vis", t, 250);
            DataWriteDate(b, "cre", r.create);
            DataWriteDate(b, "mod", r.modify);
            // Plant and location references are written as names, not as table numbers. The reader
            // looks the name up or adds it, so the numbers may differ after loading while the
            // references still lead to the same names.
            AnlGetText(t, r.anlRef, 0);
            WriteTextIfAny(b, "anl", t, 30);
            OrtGetText(t, r.ortRef, 0);
            WriteTextIfAny(b, "ort", t, 30);
            static constexpr const char* keys[4] = {"txt", "tx1", "tx2", "tx3"};
            for (int k = 0; k < 4; ++k) {
                PgeGetTextAt(r.offset, 4 + k, t);
                WriteTextIfAny(b, keys[k], t, 250);
            }
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

void ProWriteTypes(DataBuffer* b) {
    uint32_t n = TypCount();
    DataWriteInt(b, "TYPES", int32_t(n));
    for (uint32_t i = 1; i <= n; ++i) {
        DataWriteInt(b, "Typ", int32_t(i));
        // An entry without text storage is written as an empty record, which ProReadType
        // recognises by finding no known key and then leaves unstored.
        if (TypGetOffset(i) >= 1) {
            DataWriteInt(b, "cnt", TypGetUsed(i));
            for (const TypKey& k : kTypKeys) {
                ShortString t;
                TypGetField(t, i, k.field);
                // Field 0 is the article key. It gets the 63-byte limit that ProWriteSymbols uses
                // for its "typ" line, so that the key in a symbol still equals the key in this
                // table when TypFindByKey compares them.
                WriteTextIfAny(b, k.key, t, k.field == 0 ? 63 : 250);
            }
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

void ProWriteKennzeichen(DataBuffer* b) {
    uint32_t n = KenCount();
    DataWriteInt(b, "KENNZEICHEN", int32_t(n));
    for (uint32_t i = 1; i <= n; ++i) {
        DataWriteInt(b, "Ken", int32_t(i));
        KenRecord r;
        // An entry no longer in use keeps its number as an empty record, because symbols store
        // their "ken" reference as a plain record number.
        if (KenGetRecord(i, r) && r.offset >= 1 && r.used >= 1) {
            DataWriteInt(b, "used", r.used);
            DataWriteSymKind(b, "kind", r.kind);
            uint8_t fun = uint8_t(r.keys >> 8), idx = uint8_t(r.keys & 0x6F);
            // "fun" must come before "idx": the reader assigns the whole key word on "fun",
            // clearing the low byte, and then adds "idx" to it.
            if (fun >= 0x31) DataWriteText(b, "fun", std::string(1, char(fun)));
            if (idx >= 0x31) DataWriteText(b, "idx", std::string(1, char(idx)));
            DataWritePositive(b, "num", r.number);
            ShortString t;
            AnlGetText(t, r.anlRef, 0);
            WriteTextIfAny(b, "anl", t, 30);
            OrtGetText(t, r.ortRef, 0);
            WriteTextIfAny(b, "ort", t, 30);
            KenGetNameAt(r.offset, t);
            WriteTextIfAny(b, "txt", t, 30);
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// Contact slots have no section of their own; they are written inside the symbol that owns them.
// The whole slot table is scanned for each symbol written, so the time grows with symbols times
// slots. Slots keep their table order within one owner.
void WriteContactSlots(DataBuffer* b, uint32_t owner) {
    uint32_t n = QueCount();
    for (uint32_t q = 1; q <= n; ++q) {
        QueRecord r;
        if (!QueGetRecord(q, r) || r.symRef != owner) continue;
        DataWriteContactLabel(b, "que", uint16_t(r.kind));
        DataWritePositive(b, "sym", int32_t(r.symVer));
        int16_t pins = PinGetCount(r.ansRef);
        for (int k = 0; k < pins; ++k) {
            ShortString label;
            PinGetLabel(label, r.ansRef, k);
            DataWriteText(b, "pin", SV(Cut(label, 30)));
        }
        // The position is the slot's text number, and ProReadContact assigns the same four keys to
        // texts[0] to texts[3].
        static constexpr const char* keys[4] = {"num", "tx1", "tx2", "tx3"};
        for (int k = 0; k < 4; ++k) {
            ShortString t;
            QueGetText(t, q, k);
            WriteTextIfAny(b, keys[k], t, 250);
        }
        // Lower case on purpose of the format: "end" closes the contact block, while "End" closes
        // the symbol around it. ProReadContact compares exactly, so the two must not be confused.
        DataWriteLine(b, "end");
    }
}

void ProWriteSymbols(DataBuffer* b) {
    uint32_t n = SymRefCount();
    DataWriteInt(b, "SYMBOLS", int32_t(n));
    for (uint32_t i = 1; i <= n; ++i) {
        DataWriteInt(b, "Sym", int32_t(i));
        SymRef r;
        if (SymRefGetRecord(i, r) && r.kind >= 1) {
            DataWriteMark(b, "mark", r.state);
            DataWriteSymbolId(b, "sign", r.sign);
            DataWriteSymKind(b, "kind", r.kind);
            DataWriteText(b, "lage", LageText(r.lage));
            float pt[2] = {float(r.ptH), float(r.ptV)};
            DataWritePoint(b, "pt", pt);
            DataWritePositive(b, "pge", int32_t(r.pgeRef));
            DataWritePositive(b, "sym", int32_t(r.verRef));
            DataWritePositive(b, "ken", int32_t(r.kenRef));
            // The article key and the texts depend on text storage, whereas the pin labels below
            // hang on ansRef and are written regardless of it.
            if (r.offset >= 1) {
                ShortString t;
                // The article is stored by its key rather than its number; ProReadSymbol turns it
                // back into a reference with TypFindByKey.
                TypGetField(t, r.typRef, 0);
                WriteTextIfAny(b, "typ", t, 63);
                for (int k = 0; k < kSymRefTexts; ++k) {
                    SymRefGetText(t, i, k);
                    WriteTextIfAny(b, kRefTextKeys[k], t, 250);
                }
            }
            int16_t pins = PinGetCount(r.ansRef);
            for (int k = 0; k < pins; ++k) {
                ShortString label;
                PinGetLabel(label, r.ansRef, k);
                DataWriteText(b, "ans", SV(Cut(label, 30)));
            }
            // One reference field, spzRef, goes out under a key that depends on the symbol class:
            // class 0x600 writes "mod", class 0xB00 writes "kle". The reader accepts the four keys
            // alike and puts the value into spzRef, so a class without a case here loses the
            // reference on saving.
            switch (r.kind & kSymClassMask) {
            case 0x100:
                DataWritePositive(b, "abb", int32_t(r.spzRef));
                break;
            case 0x600:
                DataWritePositive(b, "mod", int32_t(r.spzRef));
                break;
            case 0x800:
                DataWritePositive(b, "box", int32_t(r.spzRef));
                break;
            case 0xB00:
                DataWritePositive(b, "kle", int32_t(r.spzRef));
                break;
            default:
                break;
            }
            // Nested before the symbol's "End", since the reader takes the owner of a contact from
            // the symbol record it is in.
            WriteContactSlots(b, i);
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

void ProWriteKlemmen(DataBuffer* b) {
    uint32_t n = KleCount();
    DataWriteInt(b, "KLEMMEN", int32_t(n));
    for (uint32_t i = 1; i <= n; ++i) {
        DataWriteInt(b, "Kle", int32_t(i));
        KleRecord r;
        if (KleGetRecord(i, r)) {
            // Bit 0x4000 is the one state bit the file carries; other bits of state are not saved
            // and read back as 0.
            if (r.state & 0x4000) DataWriteText(b, "state", "lck");
            WritePair(b, "kle", r.kleAns);
            WritePair(b, "kab", r.kabAns);
            WritePair(b, "ext", r.extAns);
            WritePair(b, "int", r.intAns);
            DataWriteNonZero(b, "br1", r.brige1);
            DataWriteNonZero(b, "br2", r.brige2);
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// Wire ends are saved as symbol number and pin, so they depend on the symbol numbering that
// ProWriteSymbols preserves by writing empty records.
void ProWriteConnects(DataBuffer* b) {
    uint32_t n = ConCount();
    DataWriteInt(b, "CONNECT", int32_t(n));
    for (uint32_t i = 1; i <= n; ++i) {
        DataWriteInt(b, "Con", int32_t(i));
        ConRecord r;
        if (TableGet(pro.conData, i, r)) {
            if (r.state & 0x4000) DataWriteText(b, "state", "lck");
            DataWritePositive(b, "sym", int32_t(r.sym));
            WritePair(b, "fst", r.fst);
            WritePair(b, "sec", r.sec);
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// Every list is written, also when its "+" entry has no name, so that the reader's numbering by order keeps each
// list with its entry.
void ProWriteCabinet(DataBuffer* b) {
    uint32_t n = CabGetListCount();
    DataWriteInt(b, "CABINET", int32_t(n));
    for (uint32_t i = 1; i <= n; ++i) {
        ShortString name;
        OrtGetText(name, i, 0);
        DataWriteText(b, "Box", SV(Cut(name, 30)));
        uint32_t offset = CabGetListOffset(i);
        // The first word at a list's offset is its entry count. An entry without a list has offset
        // 0 and still writes "cnt" with 0, because the reader creates a list at "cnt"; without
        // that line the lists after it would move up by one.
        uint32_t count = offset ? CabGetWord(offset) : 0;
        DataWriteInt(b, "cnt", int32_t(count));
        for (uint32_t j = 1; j <= count; ++j) {
            // A missing entry is written as 0, which reads back as a space, so the number of "sym"
            // lines always equals "cnt".
            const uint32_t* entry = CabGetEntryPtr(offset, int32_t(j));
            uint32_t e = entry ? *entry : 0;
            if (e & kCabRowBreak) {
                DataWriteText(b, "sym", "break");
            } else {
                // The flag bit 0x08000000 travels as a minus sign: reference 12 with the flag is
                // written as -12, and ProReadBoxList sets the bit again for a negative number.
                int32_t v = int32_t(e & kCabRefMask);
                DataWriteInt(b, "sym", (e & 0x08000000) ? -v : v);
            }
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// Builds a section in a fresh buffer and writes it in one piece.
void WriteSection(KeyWriter& w, bool exists, void (*body)(DataBuffer*)) {
    // An absent table writes no section at all, so the reader neither grows nor fills that table.
    if (!exists) return;
    DataBuffer* b = KeyWriterOpenBuffer(w);
    if (!b) {
        // The status separates the failures: -2 means no buffer was available and becomes
        // kStatusWriteError in ProWriteFile, while -1 means the file did not take the data and
        // becomes kStatusSectionNotWritten.
        w.status = -2;
        return;
    }
    body(b);
    KeyWriterFlush(w);
}

} // namespace

OSStatusCode ProWriteFile(KeyWriter& w) {
    if (FileWriteHeader(w.fd, kFileTypeProject, kFileVersionText) < 1) {
        w.status = -1;
        return kStatusSectionNotWritten;
    }
    // The order is part of the format, as the reader works in one pass. The header supplies the
    // release and the bmk flags used by later sections, TYPES must precede SYMBOLS so that article
    // keys can be found, and SYMBOLS must precede KLEMMEN, whose records set a link in their
    // symbol.
    WriteSection(w, true, ProWriteHeader);
    WriteSection(w, pro.pgeData != nullptr, ProWritePages);
    WriteSection(w, pro.typData != nullptr, ProWriteTypes);
    WriteSection(w, pro.kenData != nullptr, ProWriteKennzeichen);
    WriteSection(w, pro.symData != nullptr, ProWriteSymbols);
    WriteSection(w, pro.kleData != nullptr, ProWriteKlemmen);
    WriteSection(w, pro.conData != nullptr, ProWriteConnects);
    WriteSection(w, pro.boxData != nullptr, ProWriteCabinet);
    // The extension section reports into the same status: an index whose logo did not reach the file is not a
    // complete save.
    DocWriteExtensions(w, pro.extensions);
    // The end mark is what makes a file count as complete: ProReadImage returns success at "EOF"
    // and nowhere else, so a file cut short at any earlier line is reported as damaged.
    if (FileWriteLine(w.fd, "EOF") < 1) w.status = -1;
    if (w.status == 0) return kStatusOK;
    return w.status == -1 ? kStatusSectionNotWritten : kStatusWriteError;
}

OSStatusCode ProWriteMain(const std::string& folder) {
    int32_t fd = FolderCreateFile(folder, ShortStringFrom(kProjectIndexName));
    if (fd < 0) return kStatusCannotCreate;
    KeyWriter w;
    KeyWriterInit(w, fd, kProjectIndexRelease, kTextEncodingUTF8);
    OSStatusCode status = ProWriteFile(w);
    // An incomplete index never replaces the one in place.
    if (status != kStatusOK) FileIOAbandon(fd);
    // Closing can fail as well, and then a save that looked good so far is reported as not
    // written. An earlier failure keeps its own status. The abandon above has to come before this,
    // while the descriptor is still open.
    if (FileClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    return status;
}

// ---- Reading

namespace {

struct IndexReader {
    KeyReader r;
    // Stays 0 until the header's "release" line has been read.
    int32_t release = 0;
};

// A line whose key was read still counts when ReadKeyLine returns 0 or less, so a last line is
// handled before the loop ends. The loops stop when there is neither a positive result nor a key.
bool NextLine(KeyReader& r) {
    int32_t result = ReadKeyLine(r);
    return result > 0 || r.key.length > 0;
}

// A section's record count, bounded by the data: every record takes at least its tag line and "End".
bool SectionCount(const KeyReader& r, int32_t& n) {
    // The count comes from the file and decides how far a table is grown, so it is checked before
    // any memory is asked for. "Pge", "End" and their two line ends take 8 bytes: with 80 bytes
    // left, 10 records are possible and a count of 11 is refused. A negative count is refused too.
    n = KeyReaderValueInt(r);
    uint32_t left = r.size > int32_t(r.position) ? uint32_t(r.size) - r.position : 0;
    return n >= 0 && uint32_t(n) <= left / 8;
}

// Digit-run reader of connection pairs: two calls give the symbol part and the pin part.
struct DigitRuns {
    std::string_view text;
    size_t at = 0;
    // The first character that is not a digit ends the number and is consumed, so "18 3" gives 18
    // and then 3, while two spaces between them would give 18 and then 0. At the end of the text
    // the result is 0.
    uint32_t Next() {
        uint32_t v = 0;
        while (at < text.size()) {
            char c = text[at++];
            if (c < '0' || c > '9') break;
            v = v * 10 + uint32_t(c - '0');
            // Held at 24 bits so that the next multiplication by ten cannot overflow and ReadPair
            // can shift the symbol part left by 8 within 32 bits.
            if (v > 0xFFFFFF) v = 0xFFFFFF;
        }
        return v;
    }
};

// Rebuilds the connection word with the symbol in the upper 24 bits and the pin in the low byte:
// "18 3" becomes 18 * 256 + 3 = 4611. Just the low 8 bits of the pin are kept, so it cannot spill
// into the symbol number.
uint32_t ReadPair(const KeyReader& r) {
    DigitRuns runs{SV(r.value)};
    uint32_t ref = runs.Next();
    uint32_t pin = runs.Next();
    return (ref << 8) + (pin & 0xFF);
}

// A record with no name, or an empty one, refers to entry 1 of the table. That use is counted
// through retain, just as a name that was given is taken through findOrAdd. The two function
// pointers must belong to the same table.
uint32_t NameIndexOrFirst(uint32_t (*findOrAdd)(const ShortString&, uint32_t), uint32_t (*retain)(uint32_t), bool given,
                          const ShortString& name) {
    if (given && name.length > 0) return findOrAdd(Cut(name, 30), 0);
    retain(1);
    return 1;
}

bool ProReadHeader(IndexReader& x) {
    KeyReader& r = x.r;
    static constexpr const char* titles[kProTitleCount] = {"txt", "tx1", "tx2", "tx3", "tx4",
                                                           "tx5", "tx6", "tx7", "tx8", "tx9"};
    while (NextLine(r)) {
        std::string_view key = SV(r.key), value = SV(r.value);
        if (key == "END") {
            // The page limit is raised to at least 999 once the header is complete: a stored 120
            // becomes 999, a stored 2000 stays. It is done at "END" so that it also covers a
            // header without a "pages" line.
            if (pro.pages < 999) pro.pages = 999;
            return true;
        }
        if (key == "release")
            x.release = KeyReaderValueInt(r);
        else if (key == "create")
            pro.create = DateParseYMD(KeyLineShort(r.value));
        else if (key == "modify")
            pro.modify = DateParseYMD(KeyLineShort(r.value));
        else if (key == "option")
            pro.option = OptionsFromName(value);
        else if (key == "connum")
            pro.connum = ConnumFromName(value);
        else if (key == "hide")
            pro.hide = HideFromName(value);
        else if (key == "norm")
            pro.norm = NormFromName(value);
        else if (key == "bmk")
            ProSetBmkFlags(BmkFromName(value));
        else if (key == "pages")
            pro.pages = uint32_t(std::max(0, KeyReaderValueInt(r)));
        else if (key == "logo")
            pro.logo = SymbolIdFromText(value);
        else if (key == "time")
            pro.docTime = uint32_t(std::max(0, KeyReaderValueInt(r)));
        else
            for (int k = 0; k < kProTitleCount; ++k)
                if (key == titles[k]) pro.titles[k] = KeyLineShort(r.value);
    }
    DebugMessage(ShortStringFrom("ProReadHeader"));
    return false;
}

// Reads the tag lines of a table section up to its "END"; `record` reads one record's keys up to its "End" and
// returns false when the data ended inside it.
template <class F> bool ReadRecords(KeyReader& r, std::string_view tag, int32_t n, const char* name, F record) {
    while (NextLine(r)) {
        if (KeyIs(r, "END")) return true;
        // Lines that are not a record tag are passed over until the next tag or "END", so stray
        // lines between records do no harm.
        if (!KeyIs(r, tag)) continue;
        int32_t i = KeyReaderValueInt(r);
        // A number outside 1..n is passed on as 0. The record reader must still consume its lines
        // up to "End", or they would be taken for lines of the section, but it stores no record
        // under that number.
        if (!record(i >= 1 && i <= n ? uint32_t(i) : 0)) break;
    }
    DebugMessage(ShortStringFrom(name));
    return false;
}

// A key of three bytes as one word (the first byte lowest); a key of another length gives 0, which no key's word is.
constexpr uint32_t KeyWord(const char (&key)[4]) {
    // Evaluated at compile time so that keys can serve as case labels. "End" has the bytes 45, 6E,
    // 64 in hex and gives 0x00646E45; the array size of 4 counts the terminating zero.
    return uint32_t(uint8_t(key[0])) | uint32_t(uint8_t(key[1])) << 8 | uint32_t(uint8_t(key[2])) << 16;
}
uint32_t KeyWord(KeyLineText key) {
    if (key.length != 3) return 0;
    // Read as unsigned bytes so that a byte of 0x80 or more is not sign-extended into the upper
    // part of the word.
    const auto* b = reinterpret_cast<const uint8_t*>(key.text);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
}

// The bytes a short string made of the text and cut to at most max bytes keeps (never ending inside a character).
std::string_view CutAtCharacter(std::string_view text, size_t max) {
    if (text.size() <= max) return text;
    // If the first byte left out is a UTF-8 continuation byte (binary 10xxxxxx), the cut would
    // split a character, so it moves back to that character's first byte. For the bytes 61 62 C3
    // B6 and max 3, text[3] is B6, so n drops to 2 and "ab" remains.
    size_t n = max;
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// The value a pure reading of a text gave the last time, for records that repeat their neighbours' values (the
// texts are views into the index's bytes, which outlive the section).
template <class T> struct LastReading {
    std::string_view text;
    T value{};
    // Tells "nothing read yet" from "the last text was empty"; without it a first empty text would
    // equal the default view and return T{} without calling read.
    bool held = false;
    template <class F> T Read(std::string_view t, F read) {
        if (!held || t != text) {
            text = t;
            value = read(t);
            held = true;
        }
        return value;
    }
};

// The plant or location name a record gives, taken into its table as NameIndexOrFirst takes it. A name found in the
// table is kept with its index: while one section is read names are only added behind the others, so the same name
// finds the same record again, and taking it once more only counts one more use of it.
struct NameReading {
    uint32_t (*findOrAdd)(const ShortString&, uint32_t);
    uint32_t (*retain)(uint32_t);
    uint32_t (*count)();
    ShortString name;
    // 0 means that no name is held, whatever the name field still contains.
    uint32_t index = 0;
    uint32_t Take(bool given, std::string_view text) {
        text = CutAtCharacter(text, 255);
        if (!given || text.empty()) return NameIndexOrFirst(findOrAdd, retain, false, name);
        std::string_view cut = CutAtCharacter(text, 30);
        // The shortcut for a run of records with the same name: the table is not searched, but
        // retain still runs, because each record has to be counted as a use.
        if (index >= 1 && !cut.empty() && cut == SV(name)) return retain(index);
        ShortString key = ShortStringFrom(cut);
        // The count before and after shows whether findOrAdd added the name. A name just added is
        // not kept: its first record adds it, the second finds it and keeps the index, and the
        // third is the first to take the shortcut.
        uint32_t before = count();
        uint32_t found = findOrAdd(key, 0);
        bool kept = found >= 1 && !cut.empty() && count() == before;
        index = kept ? found : 0;
        if (kept) name = key;
        return found;
    }
};

// Lives for one PAGES section, created in ProReadImage, and is handed to ProReadPage for each
// record so that neighbouring pages with equal names, formats or dates skip repeated lookups and
// parsing.
struct PageReading {
    NameReading anl{AnlFindOrAdd, AnlRetain, AnlCount};
    NameReading ort{OrtFindOrAdd, OrtRetain, OrtCount};
    LastReading<int16_t> format;
    LastReading<PackedDate> create, modify;
};

bool ProReadPage(KeyReader& r, uint32_t i, PageReading& last) {
    PageRecord p{};
    // Views into the index's bytes, taken into the tables at the record's end.
    std::string_view texts[kPageTexts];
    std::string_view anl, ort;
    bool hasAnl = false, hasOrt = false, any = false;
    while (NextLine(r)) {
        std::string_view value = SV(r.value);
        switch (KeyWord(r.key)) {
        case KeyWord("End"):
            // A record with an invalid number or with no lines is consumed without storing
            // anything. The test comes before the names are taken, so such a record adds no use to
            // the plant and location tables.
            if (i == 0 || !any) return true;
            p.anlRef = last.anl.Take(hasAnl, anl);
            p.ortRef = last.ort.Take(hasOrt, ort);
            // The file holds neither the used flag nor the file number; both follow from the page
            // number. A record without a "num" line keeps number 0 and is stored without the flag.
            if (p.number > 0) {
                p.state |= kPageUsed;
                p.file = p.number;
            }
            // The texts go in first because the page record has to carry the offset they were
            // given.
            p.offset = PgeAppendTextRecord(texts);
            PgePut(i, p);
            return true;
        case KeyWord("num"): {
            // A page file name holds four digits: a number beyond them would name another page's file.
            int32_t number = KeyReaderValueInt(r);
            if (number < 1 || number > kPageNumberMax) {
                r.damaged = true;
                return false;
            }
            p.number = int16_t(number);
            break;
        }
        case KeyWord("fmt"):
            p.format = last.format.Read(value, [](std::string_view t) { return int16_t(PaperFromName(t)); });
            break;
        case KeyWord("cre"):
            p.create = last.create.Read(value, [](std::string_view t) { return DateParseYMD(CutAtCharacter(t, 255)); });
            break;
        case KeyWord("mod"):
            p.modify = last.modify.Read(value, [](std::string_view t) { return DateParseYMD(CutAtCharacter(t, 255)); });
            break;
        case KeyWord("anl"):
            anl = value, hasAnl = true;
            break;
        case KeyWord("ort"):
            ort = value, hasOrt = true;
            break;
        case KeyWord("idx"):
            // The slot numbers must agree with those ProWritePages passes to PgeGetTextAt: 1 and 2
            // here, 4 to 7 for "txt" to "tx3". Slots 0 and 3 have no key and stay empty.
            texts[1] = CutAtCharacter(value, kPageTextMax);
            break;
        case KeyWord("vis"):
            texts[2] = CutAtCharacter(value, kPageTextMax);
            break;
        case KeyWord("txt"):
            texts[4] = CutAtCharacter(value, kPageTextMax);
            break;
        case KeyWord("tx1"):
            texts[5] = CutAtCharacter(value, kPageTextMax);
            break;
        case KeyWord("tx2"):
            texts[6] = CutAtCharacter(value, kPageTextMax);
            break;
        case KeyWord("tx3"):
            texts[7] = CutAtCharacter(value, kPageTextMax);
            break;
        default:
            break;
        }
        // An unknown key also counts, so a page record with any line at all before "End" is
        // stored. ProReadType differs: there, just the keys it knows make a record worth storing.
        any = true;
    }
    return false;
}

bool ProReadType(IndexReader& x, uint32_t i) {
    KeyReader& r = x.r;
    TypRecord t{};
    ShortString fields[kTypTexts];
    bool any = false;
    while (NextLine(r)) {
        std::string_view key = SV(r.key);
        if (key == "End") {
            if (i == 0 || !any) return true;
            // The fields are collected first and put into the table at "End", when it is certain
            // that the record is complete and has a valid number; a record cut off by the end of
            // the data leaves no storage behind.
            t.offset = TypAppendFields();
            for (int k = 0; k < kTypTexts; ++k)
                if (fields[k].length) TypSetFieldAtRaw(fields[k], t.offset, k);
            TypPut(i, t);
            return true;
        }
        if (key == "cnt") {
            t.used = int16_t(std::clamp(KeyReaderValueInt(r), -32768, 32767));
            any = true;
            continue;
        }
        for (const TypKey& k : kTypKeys)
            if (key == k.key) {
                ShortString v = KeyLineShort(r.value);
                // The key is converted before it is cut, in the same order as the "typ" line in
                // ProReadSymbol. Both sides must do the same, or symbols would no longer find
                // their article.
                if (k.field == 0) DocConvertOldText(x.release, v);
                fields[k.field] = Cut(v, k.field == 0 ? 63 : 250);
                any = true;
            }
    }
    return false;
}

bool ProReadKen(KeyReader& r, uint32_t i) {
    KenRecord k{};
    ShortString name, anl, ort;
    bool hasAnl = false, hasOrt = false, any = false;
    while (NextLine(r)) {
        std::string_view key = SV(r.key);
        if (key == "End") {
            if (i == 0 || !any) return true;
            k.anlRef = NameIndexOrFirst(AnlFindOrAdd, AnlRetain, hasAnl, anl);
            k.ortRef = NameIndexOrFirst(OrtFindOrAdd, OrtRetain, hasOrt, ort);
            // When no index came with the record and bmk flag 0x4 is set, the index is taken from
            // the name's last character, provided that a dot or the function letter stands before
            // it. For "K12.3" with function K, the key word 0x4B00 gains 0x33 and becomes 0x4B33.
            // This needs the header's flags to have been read.
            if ((k.keys & 0x6F) == 0 && (pro.bmk & 0x4) && name.length >= 5) {
                uint8_t before = uint8_t(name.text[name.length - 2]);
                if (before == '.' || before == uint8_t(k.keys >> 8))
                    k.keys = uint16_t(k.keys + uint8_t(name.text[name.length - 1]));
            }
            k.offset = KenAppendName();
            if (name.length) KenSetNameAt(k.offset, name);
            KenPut(i, k);
            return true;
        }
        any = true;
        if (key == "used")
            k.used = int16_t(std::clamp(KeyReaderValueInt(r), -32768, 32767));
        else if (key == "kind")
            k.kind = SymKindFromName(SV(r.value));
        else if (key == "fun")
            k.keys = uint16_t(r.value.length ? uint8_t(r.value.text[0]) << 8 : 0);
        else if (key == "idx")
            k.keys = uint16_t(k.keys + (r.value.length ? uint8_t(r.value.text[0]) : 0));
        else if (key == "num")
            k.number = int16_t(std::clamp(KeyReaderValueInt(r), -32768, 32767));
        else if (key == "anl")
            anl = KeyLineShort(r.value), hasAnl = true;
        else if (key == "ort")
            ort = KeyLineShort(r.value), hasOrt = true;
        else if (key == "txt")
            name = Cut(KeyLineShort(r.value), 30);
    }
    return false;
}

bool ProReadContact(KeyReader& r, uint32_t owner) {
    QueRecord q{};
    q.symRef = owner;
    // The label stands on the "que" line itself, so it must be taken before the loop reads the
    // next line into r.
    q.kind = int16_t(ContactLabelFromName(SV(r.value)));
    ShortString texts[kQueTexts];
    while (NextLine(r)) {
        std::string_view key = SV(r.key);
        if (key == "end") {
            q.offset = QueAppendTextRecord();
            for (int k = 0; k < kQueTexts; ++k)
                if (texts[k].length) QueSetTextAt(q.offset, k, texts[k]);
            // A contact inside a symbol with an invalid number (owner 0) is read to its "end" but
            // gets no slot. The slot is appended before its symbol is stored, which works because
            // it refers to the symbol by number.
            if (owner) QueAppend(q);
            return true;
        }
        // Pin labels build up one at a time: PinAppendLabel receives the reference so far, 0 at
        // the start, and its result replaces it, so several "pin" lines end up under one reference
        // in file order.
        if (key == "sym")
            q.symVer = uint32_t(std::max(0, KeyReaderValueInt(r)));
        else if (key == "pin")
            q.ansRef = PinAppendLabel(q.ansRef, Cut(KeyLineShort(r.value), 30));
        else if (key == "num")
            texts[0] = Cut(KeyLineShort(r.value), 250);
        else if (key == "tx1")
            texts[1] = Cut(KeyLineShort(r.value), 250);
        else if (key == "tx2")
            texts[2] = Cut(KeyLineShort(r.value), 250);
        else if (key == "tx3")
            texts[3] = Cut(KeyLineShort(r.value), 250);
    }
    return false;
}

bool ProReadSymbol(IndexReader& x, uint32_t i) {
    KeyReader& r = x.r;
    SymRef s{};
    ShortString texts[kSymRefTexts];
    bool any = false;
    while (NextLine(r)) {
        std::string_view key = SV(r.key);
        if (key == "End") {
            if (i == 0 || !any) return true;
            // A symbol that names itself as its "sym" reference is stored with none, so that
            // following verRef cannot lead straight back to the same record.
            if (s.verRef == i) s.verRef = 0;
            s.offset = SymRefAppendTextRecord();
            for (int k = 0; k < kSymRefTexts; ++k)
                if (texts[k].length) SymRefSetTextAt(s.offset, k, texts[k]);
            SymRefPut(i, s);
            return true;
        }
        any = true;
        // Marks are combined, so several "mark" lines add up; the other keys in this chain that
        // hold a single value let the last line win.
        if (key == "mark")
            s.state = uint16_t(s.state | MarkFromName(SV(r.value)));
        else if (key == "sign")
            s.sign = SymbolIdFromText(SV(r.value));
        else if (key == "kind")
            s.kind = SymKindFromName(SV(r.value));
        else if (key == "lage")
            s.lage = KeyNumberClamp<int32_t>(std::round(KeyNumberFromText(SV(r.value)) * 10.0));
        else if (key == "pt") {
            // Each call takes the next number of the line, so the horizontal value has to be read
            // first. The clamp comes before the conversion because converting a float outside the
            // range of int16_t is undefined in C++.
            s.ptH = int16_t(std::clamp(KeyReaderNextNumber(r), -32768.0f, 32767.0f));
            s.ptV = int16_t(std::clamp(KeyReaderNextNumber(r), -32768.0f, 32767.0f));
        } else if (key == "pge")
            s.pgeRef = uint32_t(std::max(0, KeyReaderValueInt(r)));
        else if (key == "sym")
            s.verRef = uint32_t(std::max(0, KeyReaderValueInt(r)));
        else if (key == "ken")
            s.kenRef = uint32_t(std::max(0, KeyReaderValueInt(r)));
        else if (key == "typ") {
            ShortString k = KeyLineShort(r.value);
            DocConvertOldText(x.release, k);
            s.typRef = TypFindByKey(Cut(k, 63));
        } else if (key == "ans")
            s.ansRef = PinAppendLabel(s.ansRef, Cut(KeyLineShort(r.value), 30));
        else if (key == "abb" || key == "mod" || key == "box" || key == "kle")
            s.spzRef = uint32_t(std::max(0, KeyReaderValueInt(r)));
        else if (key == "que") {
            // Hands the reader over to the contact block, which consumes lines through its "end";
            // this loop then goes on with the symbol. False means the data ended inside the block,
            // so the symbol is incomplete too and is not stored.
            if (!ProReadContact(r, i)) return false;
        } else {
            for (int k = 0; k < kSymRefTexts; ++k)
                if (key == kRefTextKeys[k]) {
                    ShortString v = KeyLineShort(r.value);
                    // Slot 5 is "name". It is converted before the cut so that the 250-byte limit
                    // applies to the converted text.
                    if (k == 5) PStringMakeUTF8(v);
                    texts[k] = Cut(v, 250);
                }
        }
    }
    return false;
}

bool ProReadKlemme(KeyReader& r, uint32_t i) {
    KleRecord k{};
    while (NextLine(r)) {
        std::string_view key = SV(r.key);
        if (key == "End") {
            // Unlike pages or symbols, a record with no lines is stored as a zeroed one, as long
            // as its number is valid.
            if (i == 0) return true;
            // The owning symbol is not a line of its own in the file; it is the symbol part of the
            // "kle" connection. With "kle" as "18 3" the record belongs to symbol 18, and the link
            // set below makes symbol 18 point back to this record. The symbols must therefore be
            // loaded already.
            k.symRef = ConnectionRef(k.kleAns);
            KlePut(i, k);
            if (k.symRef) SymRefSetLink(k.symRef, i);
            return true;
        }
        if (key == "state")
            k.state = SV(r.value) == "lck" ? 0x4000 : 0;
        else if (key == "kle")
            k.kleAns = ReadPair(r);
        else if (key == "kab")
            k.kabAns = ReadPair(r);
        else if (key == "ext")
            k.extAns = ReadPair(r);
        else if (key == "int")
            k.intAns = ReadPair(r);
        else if (key == "br1")
            k.brige1 = int16_t(std::clamp(KeyReaderValueInt(r), -32768, 32767));
        else if (key == "br2")
            k.brige2 = int16_t(std::clamp(KeyReaderValueInt(r), -32768, 32767));
    }
    return false;
}

bool ProReadConnect(KeyReader& r, uint32_t i) {
    ConRecord c{};
    while (NextLine(r)) {
        std::string_view key = SV(r.key);
        if (key == "End") {
            // Number 0, given for a tag outside the section's count, is skipped; an empty record
            // with a valid number is stored as zeros.
            if (i) ConPut(i, c);
            return true;
        }
        if (key == "state")
            c.state = SV(r.value) == "lck" ? 0x4000 : 0;
        else if (key == "sym")
            c.sym = uint32_t(std::max(0, KeyReaderValueInt(r)));
        else if (key == "fst")
            c.fst = ReadPair(r);
        else if (key == "sec")
            c.sec = ReadPair(r);
    }
    return false;
}

// One "sym" line of a cabinet list into the list: a space, a row break or a symbol reference (negative: the entry
// with bit 27).
void ProReadBoxList(KeyReader& r, uint32_t list) {
    std::string_view value = SV(r.value);
    uint32_t entry;
    if (value == "space" || value == "0")
        entry = 0;
    else if (value == "break" || value == "268435456")
        entry = kCabRowBreak;
    else {
        int32_t v = KeyReaderValueInt(r);
        // Negated in 64 bits, since the smallest int32_t has no positive counterpart in 32. For
        // -12 the entry becomes 12 with bit 27 set, 0x0800000C, the reverse of what
        // ProWriteCabinet does.
        entry = v < 0 ? (uint32_t(-int64_t(v)) & kCabRefMask) | 0x08000000 : uint32_t(v);
    }
    CabAppendEntry(list, entry);
}

bool ProReadCabinet(KeyReader& r) {
    // Lists are numbered by the order in which they are added, so lists left from before would
    // shift each new one away from its entry.
    BoxReset();
    uint32_t list = 0; // offset of the list being read
    int32_t left = 0;
    while (NextLine(r)) {
        std::string_view key = SV(r.key);
        if (key == "END") return true;
        if (key == "Box" || key == "End") {
            // Closes the current list for entries: "sym" lines before the next "cnt" are ignored.
            // The name on the "Box" line is not used, as a list belongs to its entry by position.
            left = 0;
        } else if (key == "cnt") {
            list = CabAddList();
            // The count is an upper limit, not a size to allocate: with "cnt" 2, a third "sym"
            // line is dropped, and fewer lines give a shorter list. A negative count acts like 0.
            // That is why this section gets by without SectionCount.
            left = KeyReaderValueInt(r);
        } else if (key == "sym" && left > 0 && list) {
            --left;
            ProReadBoxList(r, list);
        }
    }
    DebugMessage(ShortStringFrom("ProReadCabinet"));
    return false;
}

} // namespace

// Fills the tables of `pro` directly, section by section, and undoes nothing on failure: after
// kStatusFileDamaged the sections read before the fault are still there, and the caller has to
// discard them.
OSStatusCode ProReadImage(const uint8_t* image, int32_t size) {
    if (!image || size < 1) return kStatusFileDamaged;
    IndexReader x;
    KeyReaderInit(x.r, -1, image, size);
    KeyReader& r = x.r;
    while (NextLine(r)) {
        std::string_view key = SV(r.key);
        if (key == "EOF") return r.damaged ? kStatusFileDamaged : kStatusOK;
        bool ok = true;
        int32_t n = 0;
        // Checks the count before growing the table and leaves it in n for ReadRecords. When it
        // returns false, the && in the branches below keeps the records from being read.
        auto grow = [&](void (*g)(uint32_t)) {
            if (!SectionCount(r, n)) return false;
            g(uint32_t(n));
            return true;
        };
        if (key == "HEADER") {
            ok = ProReadHeader(x);
        } else if (key == "PAGES") {
            PageReading last;
            ok = grow(PgeGrow) &&
                 ReadRecords(r, "Pge", n, "ProReadPages", [&](uint32_t i) { return ProReadPage(r, i, last); });
        } else if (key == "TYPES") {
            ok = grow(TypGrow) &&
                 ReadRecords(r, "Typ", n, "ProReadTypes", [&](uint32_t i) { return ProReadType(x, i); });
        } else if (key == "KENNZEICHEN") {
            ok = grow(KenGrow) &&
                 ReadRecords(r, "Ken", n, "ProReadKennzeichen", [&](uint32_t i) { return ProReadKen(r, i); });
        } else if (key == "SYMBOLS") {
            ok = grow(SymRefGrow) &&
                 ReadRecords(r, "Sym", n, "ProReadSymbols", [&](uint32_t i) { return ProReadSymbol(x, i); });
        } else if (key == "KLEMMEN") {
            ok = grow(KleGrow) &&
                 ReadRecords(r, "Kle", n, "ProReadKlemmen", [&](uint32_t i) { return ProReadKlemme(r, i); });
        } else if (key == "CONNECT" || key == "WIRING") {
            // Both section names hold the same records; ProWriteConnects uses "CONNECT".
            ok = grow(ConGrow) &&
                 ReadRecords(r, "Con", n, "ProReadConnects", [&](uint32_t i) { return ProReadConnect(r, i); });
        } else if (key == "CABINET") {
            ok = ProReadCabinet(r);
        } else if (key == "EXTENSION") {
            // The extension reader works on a copy because it needs its own extension list and
            // release. Its position must be copied back, or the main loop would read the
            // extension's lines again, and its damage mark is merged so that it is not lost with
            // the copy.
            KeyReader ext = r;
            ext.extensions = pro.extensions;
            ext.release = kProjectIndexRelease;
            ok = DocReadExtensions(ext) > 0;
            r.position = ext.position;
            r.damaged = r.damaged || ext.damaged;
            if (!ok) DebugMessage(ShortStringFrom("ProReadExtension"));
        }
        // A top-level key that matches no branch leaves ok true and is skipped, so an unknown
        // section passes line by line until a known key turns up. A damage mark set anywhere below
        // ends the reading here even when the section reader returned true.
        if (!ok || r.damaged) return kStatusFileDamaged;
    }
    // The data ended without an "EOF" line.
    return kStatusFileDamaged;
}

namespace {

// The whole file in one memory block, from its start; none when it cannot be read.
DataBuffer* ProReadData(int32_t fd) {
    FileSeek(fd, 0, kFileSeekSet);
    return FileReadAll(fd);
}

} // namespace

OSStatusCode ProReadFile(int32_t fd) {
    // A file too large for the format, or whose content memory cannot hold, is a damaged file.
    DataBuffer* data = ProReadData(fd);
    if (!data) return kStatusFileDamaged;
    OSStatusCode status = kStatusFileDamaged;
    // Building the tables can run out of memory part-way. The exception is caught here so that the
    // block is still released below and the caller sees an ordinary status.
    try {
        status = ProReadImage(DataBytes(data), int32_t(DataLength(data)));
    } catch (const std::bad_alloc&) {
        status = kStatusFileDamaged;
    }
    // Released after the reading is over, because the readers work with views into this block. The
    // descriptor is not closed here and stays with the caller.
    ReleaseRef(data);
    return status;
}
