// A text dump of the open project and a sample project holding every kind of record.
#include "project_dump_testutil.h"

#include <sstream>

#include "core/contact_slots.h"
#include "core/dates.h"
#include "core/device_tags.h"
#include "core/graphic_extension.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "render/drawing_stream.h"

namespace {

// Quotes stand around each text so that an empty one still shows as "" and spaces at either end
// can be seen.
std::string T(const ShortString& s) {
    return "\"" + ShortStringToStd(s) + "\"";
}

// Resolves a pin reference to its labels, since the number itself depends on the order in which
// texts were made. Each label is quoted and followed by a comma, so an empty one still counts: the
// sample contactor gives ["A1","","A2",].
std::string Pins(uint32_t p) {
    std::string out = "[";
    for (int k = 0; k < PinGetCount(p); ++k) {
        ShortString l;
        PinGetLabel(l, p, k);
        out += T(l) + ",";
    }
    return out + "]";
}

} // namespace

// Text offsets and pin references are never printed as numbers, only the texts behind them,
// because a project read back may store its texts elsewhere. Links between records (pgeRef,
// kenRef, symRef and the like) are printed as plain indexes, so two dumps are equal only if the
// records also keep their order.
std::string DumpProject() {
    std::ostringstream o;
    o << "option " << pro.option << " connum " << pro.connum << " hide " << pro.hide << " norm " << pro.norm << " bmk "
      << pro.bmk << " create " << pro.create << " modify " << pro.modify << " pages " << pro.pages << " logo "
      << pro.logo << " time " << pro.docTime << "\n";
    // Empty titles are printed too, so a title that moved to another slot shows as a difference.
    for (int k = 0; k < kProTitleCount; ++k)
        o << "title " << k << " " << T(pro.titles[k]) << "\n";
    ShortString t;
    // Record numbers in these tables run from 1 up to and including the count.
    for (uint32_t i = 1; i <= AnlCount(); ++i) {
        AnlGetText(t, i, 0);
        o << "anl " << i << " " << T(t) << " used " << AnlGetUsed(i) << "\n";
    }
    for (uint32_t i = 1; i <= OrtCount(); ++i) {
        OrtGetText(t, i, 0);
        o << "ort " << i << " " << T(t) << " used " << OrtGetUsed(i) << "\n";
    }
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        PageRecord r;
        PgeGet(i, r);
        o << "page " << i << " state " << r.state << " fmt " << r.format << " num " << r.number << " file " << r.file
          << " cre " << r.create << " mod " << r.modify << " anl " << r.anlRef << " ort " << r.ortRef;
        for (int k = 0; k < kPageTexts; ++k) {
            PgeGetTextAt(r.offset, k, t);
            o << " " << T(t);
        }
        o << "\n";
    }
    for (uint32_t i = 1; i <= TypCount(); ++i) {
        o << "typ " << i << " used " << TypGetUsed(i);
        for (int k = 0; k < kTypTexts; ++k) {
            TypGetField(t, i, k);
            o << " " << T(t);
        }
        o << "\n";
    }
    for (uint32_t i = 1; i <= KenCount(); ++i) {
        KenRecord r;
        KenGetRecord(i, r);
        // The name is reached through the offset in the record just read, so KenGetRecord has to
        // come first.
        KenGetNameAt(r.offset, t);
        o << "ken " << i << " used " << r.used << " kind " << r.kind << " keys " << r.keys << " num " << r.number
          << " anl " << r.anlRef << " ort " << r.ortRef << " " << T(t) << "\n";
    }
    for (uint32_t i = 1; i <= SymRefCount(); ++i) {
        SymRef r;
        SymRefGetRecord(i, r);
        o << "sym " << i << " state " << r.state << " kind " << r.kind << " lage " << r.lage << " pge " << r.pgeRef
          << " ver " << r.verRef << " ken " << r.kenRef << " pins " << Pins(r.ansRef) << " spz " << r.spzRef << " typ "
          << r.typRef << " pt " << r.ptH << "," << r.ptV << " sign " << r.sign;
        for (int k = 0; k < kSymRefTexts; ++k) {
            SymRefGetText(t, i, k);
            o << " " << T(t);
        }
        o << "\n";
    }
    for (uint32_t q = 1; q <= QueCount(); ++q) {
        QueRecord r;
        QueGetRecord(q, r);
        o << "que " << q << " kind " << r.kind << " owner " << r.symRef << " contact " << r.symVer << " pins "
          << Pins(r.ansRef);
        for (int k = 0; k < kQueTexts; ++k) {
            QueGetText(t, q, k);
            o << " " << T(t);
        }
        o << "\n";
    }
    for (uint32_t i = 1; i <= KleCount(); ++i) {
        KleRecord r;
        KleGetRecord(i, r);
        o << "kle " << i << " " << r.state << " " << r.symRef << " " << r.kleAns << " " << r.kabAns << " " << r.extAns
          << " " << r.intAns << " " << r.brige1 << " " << r.brige2 << "\n";
    }
    for (uint32_t i = 1; i <= ConCount(); ++i) {
        ConRecord r;
        TableGet(pro.conData, i, r);
        o << "con " << i << " " << r.state << " " << r.sym << " " << r.fst << " " << r.sec << "\n";
    }
    for (uint32_t i = 1; i <= CabGetListCount(); ++i) {
        uint32_t offset = CabGetListOffset(i);
        o << "box " << i << ":";
        // The word at the list's offset is its entry count, and entries are numbered from 1. They
        // are printed with their flag bits: the sample's break 0x10000000 appears as 268435456.
        for (uint32_t j = 1; j <= CabGetWord(offset); ++j)
            o << " " << *CabGetEntryPtr(offset, int32_t(j));
        o << "\n";
    }
    int32_t n = GraphicExtCount(pro.extensions);
    for (int32_t i = 1; i <= n; ++i) {
        ExtensionHead* h = GraphicExtRecord(pro.extensions, i);
        o << "ext " << i << " type " << h->type << " uses " << h->uses << " size " << h->size << " data";
        const uint8_t* d = GraphicExtData(pro.extensions, i);
        // The test of d covers a record without data, whose line then ends after "data". The cast
        // to int makes the bytes print as numbers: the image's first byte 0x89 gives 137, where a
        // uint8_t would be written as a raw character.
        for (int32_t k = 0; d && k < GraphicExtDataSize(pro.extensions, i); ++k)
            o << " " << int(d[k]);
        o << "\n";
    }
    return o.str();
}

// Expects a project without records, because literals such as anlRef = 1 and AnlRetain(1) count on
// "A1" being the first name. Records are added in the order of their dependence: names, pages,
// types and tags come before the references that store their indexes.
void FillSampleProject() {
    // KeysOfTheSampleAreWrittenAsNames looks for the saved form of several values set here, so
    // changing one breaks that test: connum 2 is expected as "page", norm 2 as "EN 81346-2" and
    // bmk 0x4415 as "bks_pre_anl_upr".
    pro.option = 0x918;
    pro.connum = 2;
    pro.hide = 0x80BE | 0x8000;
    pro.norm = 2;
    pro.bmk = 0x4415;
    pro.create = DatePack(2024, 1, 2);
    pro.modify = DatePack(2025, 3, 4);
    pro.pages = 1500;
    pro.docTime = 3725;
    pro.logo = SymbolGetSign(ShortStringFrom("ETA001"));
    // The dash takes more than one byte in UTF-8, so this title also checks that such text
    // survives saving.
    pro.titles[0] = ShortStringFrom("Plant Nord – Halle 3");
    pro.titles[9] = ShortStringFrom("last title");

    uint32_t anl1 = AnlAppend(ShortStringFrom("A1"));
    uint32_t ort1 = OrtAppend(ShortStringFrom("S1"));
    uint32_t ort2 = OrtAppend(ShortStringFrom("Cabinet 2"));
    (void)anl1;

    // Pages: one with texts and its own names, one plain; uses of names counted by hand below.
    PageRecord p{};
    p.state = kPageUsed;
    p.format = 9;
    p.number = 1;
    p.file = 1;
    p.create = DatePack(2024, 5, 6);
    p.modify = DatePack(2024, 5, 7);
    p.anlRef = 1;
    p.ortRef = ort1;
    uint32_t page1 = PgeAdd(p);
    PgeSetText(ShortStringFrom("Index text"), page1, 1);
    PgeSetText(ShortStringFrom("vis"), page1, 2);
    PgeSetText(ShortStringFrom("Title 0"), page1, 4);
    PgeSetText(ShortStringFrom("Title 3"), page1, 7);
    // Page 2 is made from the same variable, so it keeps page 1's state, dates and anlRef and
    // differs in number, file, format and ortRef.
    p.number = 2;
    p.file = 2;
    p.format = 0;
    p.ortRef = ort2;
    uint32_t page2 = PgeAdd(p);
    PgeSetText(ShortString{}, page2, 1);

    uint32_t typ1 = TypAdd(ShortStringFrom("3RT2015-1BB41"));
    TypSetField(ShortStringFrom("Contactor 3 kW"), typ1, 1);
    TypSetField(ShortStringFrom("4011209"), typ1, 23);
    TypSetField(ShortStringFrom("0.35"), typ1, 20);

    // A device tag of a contactor and one of a terminal strip.
    KenRecord k{};
    k.used = 2; // the contactor and its contact
    k.kind = 0x1D03;
    // The letters pack to 0x4D61. Neither 0x4D nor 0x61 has bit 0x10 or 0x80 set, so both come
    // back whole; a letter such as 'q' (0x71) would lose a bit.
    k.keys = uint16_t(('M' << 8) | 'a'); // index letters keep their bits outside 0x10 and 0x80
    k.number = 5;
    k.anlRef = 1;
    k.ortRef = ort2;
    uint32_t tag1 = KenAdd(k, ShortStringFrom("K5"));
    k.kind = 0x1B18;
    k.keys = 0;
    k.number = 2;
    k.used = 1;
    k.ortRef = ort1;
    uint32_t tag2 = KenAdd(k, ShortStringFrom("X2"));

    // References: a contactor with a type, pins and a contact slot; a contact in that slot; an interruption pair; a
    // terminal with its record; a cabinet part.
    SymRef s{};
    s.state = 0x1000;
    s.kind = 0x1D03;
    // Saved in tenths: 123 is expected in the index as "lage 12.3".
    s.lage = 123;
    s.pgeRef = page1;
    s.kenRef = tag1;
    s.typRef = typ1;
    s.ptH = 120;
    s.ptV = -40;
    s.sign = SymbolGetSign(ShortStringFrom("ETA001"));
    // The middle label is empty on purpose, as the keys test looks for a bare "ans " line. The
    // third append's result is not stored, so this relies on a list keeping its reference while it
    // grows.
    s.ansRef = PinAppendLabel(PinAppendLabel(0, ShortStringFrom("A1")), ShortStringFrom(""));
    PinAppendLabel(s.ansRef, ShortStringFrom("A2"));
    uint32_t contactor = SymRefAdd(s);
    SymRefSetText(ShortStringFrom("Motor pump"), contactor, 0);
    SymRefSetText(ShortStringFrom("name é"), contactor, 5);
    // Starting from an empty record keeps the contactor's type, pins and sign out of the contact.
    s = SymRef{};
    s.kind = 0x1502;
    s.lage = 241;
    s.pgeRef = page2;
    s.verRef = contactor;
    s.kenRef = tag1;
    s.ptH = -5;
    s.ptV = 7;
    uint32_t contact = SymRefAdd(s);
    // Slot and contact point at each other: QueSetContact stores the contact in the slot, and
    // SymRefSetLink below stores the slot in the contact. Both records must exist before either
    // link can be set.
    uint32_t slot = QueAdd(contactor, int16_t(0x0D22));
    QueSetContact(slot, contact, 0);
    QueSetPins(slot, PinAppendLabel(PinAppendLabel(0, ShortStringFrom("13")), ShortStringFrom("14")));
    QueSetText(ShortStringFrom("slot text"), slot, 0);
    QueSetText(ShortStringFrom("tx3"), slot, 3);
    SymRefSetLink(contact, slot);
    s = SymRef{};
    s.kind = 0x1101;
    s.pgeRef = page1;
    s.lage = 19;
    uint32_t out = SymRefAdd(s);
    s.kind = 0x1102;
    s.pgeRef = page2;
    // The second half of the pair can name the first at once, but the first gets its link only
    // after the second has an index.
    s.verRef = out;
    s.spzRef = out;
    uint32_t in = SymRefAdd(s);
    SymRefSetLink(out, in);
    s = SymRef{};
    s.kind = 0x1B18;
    s.pgeRef = page2;
    s.kenRef = tag2;
    uint32_t terminal = SymRefAdd(s);
    KleRecord kr{};
    kr.state = 0x4000;
    kr.symRef = terminal;
    // A connection point packs the reference's index above the low byte and a number into it. The
    // terminal is the fifth reference, so this is (5 << 8) | 1 = 1281, which the index shows as
    // "kle 5 1".
    kr.kleAns = (terminal << 8) | 1;
    kr.kabAns = (contact << 8) | 2;
    kr.brige1 = 3;
    kr.brige2 = -1;
    uint32_t kle = TableAppend(pro.kleData, kr);
    SymRefSetLink(terminal, kle);
    s = SymRef{};
    s.kind = 0x1801;
    s.pgeRef = page1;
    uint32_t part = SymRefAdd(s);
    ConRecord c{0x4000, 0, contact, (contactor << 8) | 1, (terminal << 8) | 1};
    ConAppend(c);
    ConAppend(ConRecord{});

    // Uses of names: pages and tags.
    AnlRetain(1);
    AnlRetain(1);
    AnlRetain(1);    // pages 1 and 2, tags 1 and 2 (one use came with the append)
    OrtRetain(ort1); // page 1, tag 2
    OrtRetain(ort2); // page 2, tag 1

    // Cabinet lists, one per "+" name: a space, a break, a reference shown the other way round.
    BoxReset();
    uint32_t l1 = CabAddList();
    CabAppendEntry(l1, part);
    CabAppendEntry(l1, 0);
    CabAppendEntry(l1, 0x10000000);
    // The contactor is reference 1, and with this flag the index is expected to hold "sym -1".
    CabAppendEntry(l1, contactor | 0x08000000);
    // This list stays empty, so its dump line ends at the colon.
    CabAddList();

    // Project extensions: the logo drawing and an image.
    DataBuffer* stream = StreamCreate(0, 0, 40, 20, pro.logo, 12345, 0);
    StreamAddName(stream, ShortStringFrom("Logo"));
    StreamAddOrigin(stream, 0, 0);
    StreamSetLineSize(stream, 0.5f);
    StreamAddRect(stream, 1, 2, 30, 10);
    StreamSetTextFont(stream, 21, 1);
    StreamAddText(stream, 2, 3, 20, 8, ShortStringFrom("ACME"));
    StreamAddMark(stream, kStmEnd);
    // The length can be set only after the last part and the end mark have been added, and before
    // the stream goes into the project.
    StreamSetLength(stream);
    ProjectExtPutStream(stream, 0);
    // Gives up the reference held since StreamCreate; the stream must not be used below.
    ReleaseRef(stream);
    // The PNG signature contains CR, LF and 0x1A, so it comes back whole only if the data block is
    // read by its length and not by lines.
    const uint8_t image[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    ExtensionHead head{16, kExtPng, 2, 0, 0};
    GraphicExtAppendRecord(pro.extensions, head, image, 8);
}
