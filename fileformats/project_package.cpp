// Project packages: opening the index with its repairs, and saving the index.
#include "fileformats/project_package.h"

#include "core/contact_slots.h"
#include "core/device_tags.h"
#include "core/file_services.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "fileformats/file_header.h"
#include "fileformats/project_index.h"
#include "platform/file_io.h"
#include "texts/text_lookup.h"

namespace {
bool gFieldCodeConversion = true;
}

bool FieldCodeConversion() {
    return gFieldCodeConversion;
}

void FieldCodeConversionSet(bool on) {
    gFieldCodeConversion = on;
}

OSStatusCode ProOpenMain(const std::string& folder) {
    int32_t fd = FolderOpenFile(folder, ShortStringFrom(kProjectIndexName), kFileReadOnly);
    if (fd < 1) return kStatusCannotOpen;
    uint8_t header[kFileHeaderSize];
    OSStatusCode status = kStatusCannotOpen;
    if (FileReadHeader(fd, header) == kFileVersionText) status = ProReadFile(fd);
    FileClose(fd);
    if (status == kStatusOK) ProReadFinish();
    return status;
}

void ProReadFinish() {
    // Device-tag uses are counted again from the references; a reference to a tag that does not exist loses it.
    uint32_t tags = KenCount();
    for (uint32_t k = 1; k <= tags; ++k) {
        KenRecord r;
        if (KenGetRecord(k, r)) {
            r.used = 0;
            KenPut(k, r);
        }
    }
    uint32_t refs = SymRefCount();
    for (uint32_t i = 1; i <= refs; ++i) {
        SymRef s;
        if (!SymRefGetRecord(i, s) || s.kenRef == 0) continue;
        KenRecord k;
        if (KenGetRecord(s.kenRef, k) && k.offset >= 1) {
            KenRetain(s.kenRef);
        } else {
            s.kenRef = 0;
            SymRefPut(i, s);
        }
    }
    // Contact links.
    uint32_t slots = QueCount();
    for (uint32_t q = 1; q <= slots; ++q) {
        QueRecord r;
        if (QueGetRecord(q, r) && r.symVer != 0) SymRefSetLink(r.symVer, q);
    }
    // Interruption points keep their partner's name as text 0.
    if (FieldCodeConversion()) {
        for (uint32_t i = 1; i <= refs; ++i) {
            SymRef s;
            if (!SymRefGetRecord(i, s) || (s.kind & 0xF7F) != 0x100) continue;
            SymRefSetKind(i, 0x100);
            if (s.kenRef) {
                ShortString name;
                KenGetNameAt(KenGetNameOffset(s.kenRef), name);
                SymRefSetText(name, i, 0);
                KenDeleteIfUnused(s.kenRef);
                SymRefGetRecord(i, s);
                s.kenRef = 0;
                SymRefPut(i, s);
            }
        }
    }
    if (AnlCount() == 0) {
        ShortString label;
        GetFieldLabel(label, 184, 42);
        AnlAppend(label);
    }
    if (OrtCount() == 0) {
        ShortString label;
        GetFieldLabel(label, 184, 43);
        OrtAppend(label);
    }
    PgeDropUnnumbered();
    PgeMapRebuild();
    TypRecount();
}

OSStatusCode ProSaveIndex(const std::string& folder) {
    PgeMapRebuild();
    OSStatusCode status = ProWriteMain(folder);
    if (status == kStatusOK) pro.flags |= kProPreviewDue;
    return status;
}
