// The open project's record: creating and releasing its tables, the title strings and the editing-time clock.
#include "core/project.h"

#include "core/contact_slots.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_extension.h"
#include "core/handle_registry.h"
#include "core/names.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pending_texts.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "platform/sys.h"

#include <cstring>
#include <vector>

// Holds the state of the one open project and the operations that work on it as a whole. Tables
// are created where missing and released together, while the extension store and the print
// settings have release calls of their own. All of these must run before the record is zeroed,
// because zeroing only forgets the handles. The editing clock spans three calls: the start sets
// both time marks, the idle check takes pauses out of the total, and the fold adds the elapsed
// interval to it.
ProjectRecord pro{};

namespace {

// An existing table is left alone with its contents, so creating the tables again fills only the
// gaps.
void CreateTable(DataBuffer*& table, int32_t elementSize) {
    if (!table) table = RecordArrayCreate(elementSize, 0);
}

uint32_t NowSeconds() {
    return SysTicks() / 60;
}

ShortString CutTo(const ShortString& s, int n) {
    if (n < 0) n = 0;
    if (s.length <= n) return s;
    return ShortStringFrom(std::string_view(s.text, size_t(n)));
}

} // namespace

int32_t ProCreateTables() {
    // The smallest edition derives nothing from what is drawn: it keeps the symbol references alone.
    if (EditionCurrent() == Edition::Fennik) {
        CreateTable(pro.symData, kSymRefSize);
        CreateTable(pro.symTexts, kSymRefTexts);
        return 0;
    }
    CreateTable(pro.pgeData, kPageRecordSize);
    CreateTable(pro.pgeTexts, kPageTexts);
    CreateTable(pro.anlData, kNameRecordSize);
    CreateTable(pro.anlNames, kNameTexts);
    CreateTable(pro.ortData, kNameRecordSize);
    CreateTable(pro.ortNames, kNameTexts);
    CreateTable(pro.symData, kSymRefSize);
    CreateTable(pro.symTexts, kSymRefTexts);
    CreateTable(pro.kenData, kKenRecordSize);
    CreateTable(pro.kenNames, kKenTexts);
    CreateTable(pro.pinData, kPinListSize);
    CreateTable(pro.pinLabels, kPinTexts);
    CreateTable(pro.queData, kQueRecordSize);
    CreateTable(pro.queTexts, kQueTexts);
    CreateTable(pro.typData, kTypRecordSize);
    CreateTable(pro.typFields, kTypTexts);
    // The middle edition has no terminal table and no cabinet lists.
    bool middle = EditionCurrent() == Edition::Dornel;
    if (!middle) CreateTable(pro.kleData, kKleRecordSize);
    // The connection table is kept when it exists; the cabinet table is emptied.
    CreateTable(pro.conData, kConRecordSize);
    if (!middle) BoxReset();
    return 0;
}

int32_t ProDisposeTables() {
    PgeDispose();
    AnlDispose();
    OrtDispose();
    SymDispose();
    KenDispose();
    PinDispose();
    QueDispose();
    TypDispose();
    KleDispose();
    BoxDispose();
    pro.conData = ReleaseRef(pro.conData);
    return 0;
}

void ProZeroRecord() {
    // Text changes waiting for tables this record lets go of go with them.
    for (DataBuffer* texts : {pro.pgeTexts, pro.symTexts, pro.kenNames, pro.queTexts, pro.typFields})
        TextDropPending(texts);
    pro = ProjectRecord{};
}

void ProFreePrint() {
    GraphicPrintDispose(pro.print);
    pro.print = nullptr;
}

int32_t ProSetString(const ShortString& text, int i, int n) {
    if (i < 0 || i >= kProTitleCount) return 0;
    pro.titles[i] = CutTo(text, n);
    return 0;
}

int32_t ProGetString(ShortString& out, int i, int n) {
    // Emptied first, so that an index out of range yields an empty string and not the caller's old
    // text.
    out.length = 0;
    if (i < 0 || i >= kProTitleCount) return 0;
    out = CutTo(pro.titles[i], n);
    return 0;
}

std::string ProGetCFString(int i) {
    if (i < 0 || i >= kProTitleCount) return {};
    return ShortStringToStd(pro.titles[i]);
}

int32_t ProTimeStart() {
    pro.timeStart = pro.timeDelay = NowSeconds();
    return 0;
}

int32_t ProTimeCheckIdle() {
    if (!(pro.flags & kProWindowOpen)) return 0;
    uint32_t now = NowSeconds();
    // The fold later adds the whole interval since timeStart, pauses included, so a pause is
    // subtracted in advance and docTime may wrap below zero for a while. With docTime 100,
    // timeStart 1000 and a pause from 1200 to 1500, docTime becomes -200; a fold at 1600 gives
    // -200 + 600 = 400.
    uint32_t gap = now - pro.timeDelay;
    pro.timeDelay = now;
    // A pause of more than three minutes is not editing time.
    if (gap >= 181) pro.docTime -= gap;
    return 0;
}

int32_t ProTimeFold() {
    // An unmodified project returns without moving timeStart, so the interval keeps running and
    // counts in full at a later fold.
    if (!(pro.flags & kProModified)) return 0;
    uint32_t now = NowSeconds();
    // docTime is read as signed because the idle check may have taken it below zero; a total still
    // negative is stored as 0.
    int64_t total = int64_t(int32_t(pro.docTime)) + int64_t(now) - int64_t(pro.timeStart);
    pro.docTime = total < 0 ? 0 : uint32_t(total);
    pro.timeStart = now;
    return 0;
}

int32_t ProjectExtCreate() {
    if (!pro.extensions) pro.extensions = ExtensionStoreCreate();
    return 0;
}

int32_t ProjectExtFree() {
    pro.extensions = ExtensionStoreDispose(pro.extensions);
    return 0;
}

int32_t ProjectExtPutStream(const DataBuffer* stream, uint32_t slot) {
    if (!pro.extensions || !stream) return 0;
    int32_t n = int32_t(DataLength(stream));
    // Rounds the data up to a multiple of four: 5 bytes take 8, which makes a record of 16 + 8 =
    // 24 bytes.
    int32_t padded = (n + 3) & ~3;
    ExtensionHead head{uint32_t(kProjectExtHeadSize + padded), kExtStream, 1, 0, 0};
    // Slot 0 or a slot without a record gives an offset below 1, and the stream is appended as a
    // new record.
    int32_t offset = slot >= 1 ? GraphicExtOffset(pro.extensions, int32_t(slot)) : 0;
    if (offset < 1) {
        ExtensionHead appended{uint32_t(kProjectExtHeadSize), kExtStream, 1, 0, 0};
        GraphicExtAppendRecord(pro.extensions, appended, DataBytes(stream), n);
        return 0;
    }
    // The record keeps its place: its head and data are replaced, the later records move by the change.
    ExtensionHead* old = GraphicExtRecord(pro.extensions, int32_t(slot));
    // `old` points into the store's own bytes, so its size and decoded handle are dealt with
    // before the range is replaced.
    int32_t oldSize = int32_t(old->size);
    HandleRelease(old->decoded);
    // Filled with zeros, so the padding behind the data is defined.
    std::vector<uint8_t> bytes(size_t(kProjectExtHeadSize + padded), 0);
    std::memcpy(bytes.data(), &head, sizeof head);
    if (n > 0) std::memcpy(bytes.data() + kProjectExtHeadSize, DataBytes(stream), size_t(n));
    DataReplaceRange(pro.extensions, offset, oldSize, bytes.data(), int32_t(bytes.size()));
    return 0;
}

int32_t ProjectExtClearSlot(uint32_t slot) {
    if (!pro.extensions || slot < 1 || int32_t(slot) > GraphicExtCount(pro.extensions)) return 0;
    if (GraphicExtRelease(pro.extensions, int32_t(slot)) < 1) GraphicExtFree(pro.extensions, int32_t(slot));
    return 0;
}
