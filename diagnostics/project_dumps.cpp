// Dumps of the project's record tables (symbol references, device tags, "=" and "+" names, pin lists, contact slots,
// terminals, connections, article types, cabinet lists), one article of the article master and one page record.
// Every read goes through the bounded table accessors: a missing or damaged record shows as missing, never as bytes
// read past the table.
#include <cstring>

#include "core/contact_slots.h"
#include "core/dates.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/pstring_table.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "diagnostics/app_info.h"
#include "library/articles.h"

namespace {

std::string Str(const ShortString& s) {
    return ShortStringToStd(s);
}

// Keeps the low five bits of the kind and adds 64, so 1 gives 'A', 26 gives 'Z' and 0 gives '@'.
// Higher bits drop out, so 33 also reads 'A'; the callers print the hex value beside the letter
// for that reason.
std::string KindLetter(uint32_t kind) {
    return std::string(1, char(64 + (kind & 31)));
}

// A stored byte shown as a character: printable ASCII as it is, anything else as '.'.
char Printable(uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F ? char(byte) : '.';
}

// Returns field n of the text record at the offset by value, so that callers can use it inside an
// expression without a buffer of their own.
ShortString Text(DataBuffer* texts, uint32_t offset, int n) {
    ShortString s;
    TextGet(texts, offset, n, s, 255);
    return s;
}

// The frame of the dumps over a table with a text table: both head lines; true with the record copied out when
// the index names one.
template <class T> bool TableFrame(std::string& text, DataBuffer* data, DataBuffer* texts, int32_t index, T& record) {
    // A zero from the first head ends the dump before the TEXT line is written. Otherwise both
    // heads appear even for an index that names no record. The index is tested for 1 or more
    // before the cast, since -1 would become 4294967295. On false the callers must not read the
    // record, which they leave uninitialized.
    if (AppInfoTableHead(text, "DATA:", data, index) == 0) return false;
    AppInfoTableHead(text, "TEXT:", texts, index);
    return index >= 1 && TableGet(data, uint32_t(index), record);
}

// Splits a packed connection word: the upper 24 bits are printed as a signed number and the low
// byte as a second one, so 0x00000503 shows 5 and 3, while 0xFFFFFF02 shows -1 and 2. The line is
// left open; the caller adds what follows and the CR.
void ConnectionEnd(AppInfoBlock& block, std::string_view label, uint32_t word) {
    block.Add(label).Add(AppInfoNumber(int32_t(word) >> 8)).Add(AppInfoNumber(word & 0xFF));
}

} // namespace

// Prints the record with its references resolved to readable names beside the raw numbers, then
// its text fields, and last leaves four of the references in the state.
void AppInfoDumpSymRef(std::string& text, AppInfosState& state, int32_t index) {
    SymRef r;
    if (!TableFrame(text, pro.symData, pro.symTexts, index, r)) return;
    ShortString name, key;
    KenGetName(name, r.kenRef, pro.bmk);
    TypGetField(key, r.typRef, 0);
    // The smallest edition keeps no page records and no links to main references: it leaves their lines out.
    bool links = EditionCurrent() != Edition::Fennik;
    AppInfoBlock block;
    block.CR()
        .Line("state  ", AppInfoHex4(r.state))
        .Line("kind   ", AppInfoHex4(r.kind) + " " + KindLetter(r.kind))
        .Number("lage   ", r.lage)
        .Line("sign   ", Str(SymbolGetCode(r.sign)))
        .Line("pt v/h ", AppInfoNumber(r.ptV) + AppInfoNumber(r.ptH));
    if (links) block.Number("pgeRef ", r.pgeRef);
    block.Line("kenRef ", AppInfoNumber(r.kenRef) + " " + Str(name));
    if (links) block.Number("verRef ", r.verRef);
    block.Number("ansRef ", r.ansRef)
        .Number("spzRef ", r.spzRef)
        .Line("typRef ", AppInfoNumber(r.typRef) + " " + Str(key))
        .Number("offset ", r.offset);
    AppInfoAppend(text, block);
    for (int n = 0; n < kSymRefTexts; ++n) {
        AppInfoBlock line;
        line.Line(AppInfoNumber(n) + ":  ", Str(Text(pro.symTexts, r.offset, n)));
        AppInfoAppend(text, line);
    }
    // Reached only after a record was read, so an index without one keeps the values remembered
    // before. The page reference is stored even in the edition whose dump leaves its line out.
    state.remembered[kInfoPage] = int32_t(r.pgeRef);
    state.remembered[kInfoKen] = int32_t(r.kenRef);
    state.remembered[kInfoPins] = int32_t(r.ansRef);
    state.remembered[kInfoTyp] = int32_t(r.typRef);
}

// Besides printing the record, this recounts its uses and compares them with the stored count, so
// the dump also serves as a consistency check on that field.
void AppInfoDumpKen(std::string& text, AppInfosState& state, int32_t index) {
    KenRecord r;
    if (!TableFrame(text, pro.kenData, pro.kenNames, index, r)) return;
    // The two key characters are packed with the first one in the high byte: 0x4142 shows "AB",
    // and 0x4100 shows "A." because the zero byte is not printable.
    std::string keys = {Printable(uint8_t(r.keys >> 8)), Printable(uint8_t(r.keys & 0xFF))};
    AppInfoBlock block;
    block.CR()
        .Number("used  ", r.used)
        .Line("kind  ", AppInfoHex4(r.kind) + " " + KindLetter(r.kind))
        .Line("keys  ", AppInfoHex4(r.keys) + " " + keys)
        .Number("number", r.number)
        .Number("anlRef", r.anlRef)
        .Number("ortRef", r.ortRef)
        .Number("offset", r.offset);
    AppInfoAppend(text, block);

    AppInfoBlock name;
    name.Line("ken  ", Str(Text(pro.kenNames, r.offset, 0)));
    AppInfoAppend(text, name);
    // The recount goes over the project and does not rely on the stored field. If the record says
    // 3 and the count finds 2, the extra line shows 2 and a beep sounds. The difference is only
    // reported: r is a local copy and nothing is written back.
    uint32_t uses = KenCountUses(uint32_t(index));
    if (int32_t(uses) != r.used) {
        AppInfoBlock warning;
        warning.Line("> used count:", AppInfoNumber(uses) + " !");
        AppInfoAppend(text, warning);
        Beep();
    }
    ShortString designation;
    KenGetDesignation(designation, uint32_t(index), 0, pro.bmk, false);
    AppInfoBlock last;
    last.Add(Str(designation));
    AppInfoAppend(text, last);
    // Both references are kept only when the record was read; the early return above leaves the
    // earlier ones in place.
    state.remembered[kInfoAnl] = int32_t(r.anlRef);
    state.remembered[kInfoOrt] = int32_t(r.ortRef);
}

namespace {

// Shared body of the two name dumps below, which differ only in their pair of tables and in the
// label. The length is printed on its own line so that an empty name or trailing blanks can be
// noticed.
void DumpName(std::string& text, DataBuffer* data, DataBuffer* names, int32_t index, std::string_view label) {
    NameRecord r;
    if (!TableFrame(text, data, names, index, r)) return;
    AppInfoBlock block;
    block.CR().Number("state ", r.state).Number("used  ", r.used).Number("offset", r.offset);
    AppInfoAppend(text, block);
    ShortString name = Text(names, r.offset, 0);
    AppInfoBlock two;
    two.Number("length", name.length).Line(label, Str(name));
    AppInfoAppend(text, two);
}

} // namespace

void AppInfoDumpAnl(std::string& text, int32_t index) {
    DumpName(text, pro.anlData, pro.anlNames, index, "anl  ");
}

void AppInfoDumpOrt(std::string& text, int32_t index) {
    DumpName(text, pro.ortData, pro.ortNames, index, "ort  ");
}

void AppInfoDumpPins(std::string& text, int32_t index) {
    PinList r;
    if (!TableFrame(text, pro.pinData, pro.pinLabels, index, r)) return;
    AppInfoBlock block;
    block.CR().Number("state ", r.state).Number("count ", r.count).Number("offset", r.offset);
    AppInfoAppend(text, block);
    // Labels are fetched by the record's offset and a position counted from zero, with the stored
    // count as the limit. A count of 0 prints no label lines.
    for (int n = 0; n < r.count; ++n) {
        ShortString label;
        PinGetLabelAt(r.offset, n, label);
        AppInfoBlock line;
        line.Line("ans ", Str(label));
        AppInfoAppend(text, line);
    }
}

// Prints the record, then the pin list it refers to, then its own texts. The pin part is optional
// and the texts follow whether or not it was printed.
void AppInfoDumpQue(std::string& text, int32_t index) {
    QueRecord r;
    if (!TableFrame(text, pro.queData, pro.queTexts, index, r)) return;
    AppInfoBlock block;
    block.CR()
        .Line("kind   ", AppInfoHex4(uint16_t(r.kind)))
        .Number("symRef ", r.symRef)
        .Number("symVer ", r.symVer)
        .Number("ansRef ", r.ansRef)
        .Number("offset ", r.offset);
    AppInfoAppend(text, block);
    PinList pins;
    // A reference of 0 means there is no pin list to look up. The order of the two tests matters,
    // because pins is uninitialized until PinGetRecord has succeeded; if either fails, only the
    // pin lines are skipped.
    if (r.ansRef && PinGetRecord(r.ansRef, pins)) {
        AppInfoBlock count;
        count.Number("pins count", pins.count);
        AppInfoAppend(text, count);
        for (int n = 0; n < pins.count; ++n) {
            ShortString label;
            PinGetLabelAt(pins.offset, n, label);
            AppInfoBlock line;
            line.Line("pin ", Str(label));
            AppInfoAppend(text, line);
        }
    }
    for (int n = 0; n < kQueTexts; ++n) {
        AppInfoBlock line;
        line.Line(Str(Text(pro.queTexts, r.offset, n)));
        AppInfoAppend(text, line);
    }
}

// This table has no text table beside it, so the head line and the index test are written out here
// in place of TableFrame. The four packed connection words each need a CR after them, since
// ConnectionEnd does not close its line.
void AppInfoDumpKle(std::string& text, AppInfosState& state, int32_t index) {
    if (AppInfoTableHead(text, "DATA:", pro.kleData, index) == 0) return;
    KleRecord r;
    if (index < 1 || !TableGet(pro.kleData, uint32_t(index), r)) return;
    AppInfoBlock block;
    block.CR().Line("state  ", AppInfoHex4(r.state)).Number("symRef ", r.symRef);
    ConnectionEnd(block, "kleAns ", r.kleAns);
    block.CR();
    ConnectionEnd(block, "kabAns ", r.kabAns);
    block.CR();
    ConnectionEnd(block, "extAns ", r.extAns);
    block.CR();
    ConnectionEnd(block, "intAns ", r.intAns);
    block.CR().Number("brige1 ", r.brige1).Number("brige2 ", r.brige2);
    AppInfoAppend(text, block);
    state.remembered[kInfoSymbol] = int32_t(r.symRef);
}

// Shows the symbol that carries the connection, by its place and its pin 0, and then both ends,
// each as raw numbers followed by the readable text in brackets.
void AppInfoDumpConnection(std::string& text, int32_t index) {
    if (AppInfoTableHead(text, "DATA:", pro.conData, index) == 0) return;
    ConRecord r;
    if (index < 1 || !TableGet(pro.conData, uint32_t(index), r)) return;
    ShortString lage, pin, end;
    SymRefGetLageText(lage, r.sym, pro.bmk);
    SymRefGetPinLabel(pin, r.sym, 0);
    AppInfoBlock first;
    first.Line("state ", AppInfoHex4(r.state))
        .Line("Pfad  : ", Str(lage))
        .Line("Leiter:", AppInfoNumber(r.sym) + " (" + Str(pin) + ")");
    AppInfoAppend(text, first);
    // Both ends are put in an array parallel to their labels, so one loop formats them alike; the
    // two arrays must keep the same order.
    uint32_t ends[2] = {r.fst, r.sec};
    const char* labels[2] = {"Ziel 1:", "Ziel 2:"};
    for (int k = 0; k < 2; ++k) {
        ConGetEndText(end, ends[k], pro.bmk);
        AppInfoBlock block;
        ConnectionEnd(block, labels[k], ends[k]);
        block.Add(" (").Add(Str(end)).Add(")").CR();
        AppInfoAppend(text, block);
    }
}

void AppInfoDumpTyp(std::string& text, int32_t index) {
    TypRecord r;
    if (!TableFrame(text, pro.typData, pro.typFields, index, r)) return;
    AppInfoBlock block;
    block.CR()
        .Line("state ", AppInfoHex4(r.state))
        .Number("used  ", r.used)
        .Number("index ", r.index)
        .Number("piece ", r.piece)
        .Number("offset ", r.offset);
    AppInfoAppend(text, block);
    for (int n = 0; n < kTypTexts; ++n) {
        AppInfoBlock line;
        line.Line(AppInfoNumber(n) + ":  ", Str(Text(pro.typFields, r.offset, n)));
        AppInfoAppend(text, line);
    }
}

void AppInfoDumpArticle(std::string& text, const ArtDatabase& database, int32_t index) {
    if (AppInfoTableHead(text, "DATA:", database.articles, index) == 0) return;
    // Records here are reached through an offset and are not copied out as a struct. An index
    // below 1 is turned into offset 0, so the single test that follows covers both a bad index and
    // a record that was not found.
    int32_t offset = index >= 1 ? PStringTableRecordOffset(database.articles, index) : 0;
    if (offset < 1) return;
    ShortString status;
    PStringTableGet(database.articles, offset, 0, status);
    AppInfoBlock head;
    // Field 0 is shown as data, not as text: its first byte in hex and then its length. An empty
    // field gives 0 for the byte. The cast to uint8_t keeps a byte such as 0x80 from being widened
    // as a negative number. The loop below therefore starts at field 1.
    head.Line("Status: ", AppInfoHex4(status.length > 0 ? uint8_t(status.text[0]) : 0) + AppInfoNumber(status.length));
    AppInfoAppend(text, head);
    for (int n = 1; n < 32; ++n) {
        ShortString field;
        PStringTableGet(database.articles, offset, n, field);
        AppInfoBlock line;
        line.Line(AppInfoNumber(n) + ": ", Str(field));
        AppInfoAppend(text, line);
    }
}

void AppInfoDumpCabinet(std::string& text, int32_t index) {
    // The cabinet lists are a word list {list count, 0, lists...}; the head line reads its first two words.
    if (AppInfoTableHead(text, "DATA:", pro.boxData, index) == 0) return;
    // The same index selects the cabinet list and the "+" name printed above it, so list 3 belongs
    // to name record 3. Offset 0 stands for no list and ends the dump after the head line.
    uint32_t offset = index >= 1 ? CabGetListOffset(uint32_t(index)) : 0;
    if (offset == 0) return;
    uint32_t count = CabGetWord(offset);
    ShortString ort;
    OrtGetText(ort, uint32_t(index), 0);
    AppInfoBlock head;
    head.Line("ort ", Str(ort)).Number("count ", count);
    AppInfoAppend(text, head);
    for (uint32_t j = 1; j <= count; ++j) {
        const uint32_t* p = CabGetEntryPtr(offset, int32_t(j));
        // The count comes from the list itself, so a missing entry ends the loop early even if the
        // count promises more.
        if (!p) break;
        uint32_t entry;
        std::memcpy(&entry, p, 4);
        // A fresh template is built on each pass, because filling it overwrites the zeros with the
        // entry's number.
        ShortString number = ShortStringFrom("000:  ");
        FillNumberTemplate(number, int64_t(j));
        AppInfoBlock line;
        line.Add(Str(number));
        // The order of the tests decides the reading: a nonzero reference wins whatever the other
        // bits hold. Without one, 0x10 in the top byte is a break and a word that is zero
        // throughout is a space. Any other word adds nothing after its number.
        uint32_t ref = entry & kCabRefMask;
        if (ref != 0)
            line.Line("symRef", AppInfoNumber(ref) + "  (typRef" + AppInfoNumber(SymRefGetTyp(ref)) + ")");
        else if ((entry >> 24) == 0x10)
            line.Line("break");
        else if (entry == 0)
            line.Line("space");
        AppInfoAppend(text, line);
    }
}

// Has three outcomes after the head lines: an index with a record dumps that page, index 0 goes on
// to the project's own titles, and a negative index or a missing record prints nothing more.
void AppInfoDumpPage(std::string& text, int32_t index) {
    if (AppInfoTableHead(text, "DATA:", pro.pgeData, index) == 0) return;
    AppInfoTableHead(text, "TEXT:", pro.pgeTexts, index);
    PageRecord r;
    if (index >= 1 && TableGet(pro.pgeData, uint32_t(index), r)) {
        // A packed date that is zero or negative as a signed number leaves the template unfilled,
        // so an unset date shows the letters yyyy-mm-dd. The low 16 bits follow in hex either way,
        // which keeps the raw value visible.
        auto date = [](PackedDate d) {
            ShortString templ = ShortStringFrom(" yyyy-mm-dd ");
            if (int32_t(d) >= 1) DateFillTemplate(templ, d);
            return ShortStringToStd(templ) + AppInfoHex4(d & 0xFFFF);
        };
        AppInfoBlock block;
        block.CR()
            .Line("state  ", AppInfoHex4(r.state))
            .Line("format ", AppInfoHex4(uint16_t(r.format)))
            .Number("number ", r.number)
            .Number("file   ", r.file)
            .Line("create ", date(r.create))
            .Line("modify ", date(r.modify))
            .Number("anlRef ", r.anlRef)
            .Number("ortRef ", r.ortRef)
            .Number("context", r.context)
            .Number("preview", r.preview)
            .Number("offset ", r.offset);
        AppInfoAppend(text, block);
        for (int n = 0; n < kPageTexts; ++n) {
            AppInfoBlock line;
            line.Line(AppInfoNumber(n) + ":  ", Str(Text(pro.pgeTexts, r.offset, n)));
            AppInfoAppend(text, line);
        }
        // The table order is the order of the output, not that of the bit values. A state of
        // 0x1100 lists Extant and Select; bits without an entry here can be seen only in the hex
        // state line above.
        static constexpr struct {
            uint16_t bit;
            const char* name;
        } kBits[] = {{0x100, "Extant"},  {0x200, "Create"},  {0x400, "Change"},  {0x800, "Modify"},
                     {0x1000, "Select"}, {0x8000, "Delete"}, {0x2000, "Visible"}};
        AppInfoBlock bits;
        bits.CR();
        for (const auto& b : kBits)
            if (r.state & b.bit) bits.Line(b.name);
        AppInfoAppend(text, bits);
        return;
    }
    // A positive index whose record could not be read also arrives here and must not fall into the
    // project part, which belongs to index 0 alone.
    if (index != 0) return;
    // The title strings of the project record and the record's size.
    for (int n = 0; n < 8; ++n) {
        AppInfoBlock line;
        line.Line("Pro" + AppInfoNumber(n) + ":  ", Str(pro.titles[n]));
        AppInfoAppend(text, line);
    }
    AppInfoBlock size;
    size.Number("projectRec size:", double(sizeof(ProjectRecord)));
    AppInfoAppend(text, size);
}
