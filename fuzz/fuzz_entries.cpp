// The readers as the fuzz targets and the regression test drive them. Every entry starts from the same state (a
// fresh, empty project), so that an input does the same thing whatever ran before it, and releases what it made.
#include "fuzz/fuzz_entries.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/dates.h"
#include "core/edition.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "dxf/dxf_import.h"
#include "editing/clipboard.h"
#include "exchange/legacy_documents.h"
#include "exchange/legacy_pages.h"
#include "exchange/pdf_import.h"
#include "exchange/pdf_interpreter.h"
#include "exchange/pdf_placement.h"
#include "exchange/svg_import.h"
#include "fileformats/clip_file.h"
#include "render/selection.h"
#include "fileformats/file_header.h"
#include "fileformats/key_lines.h"
#include "fileformats/key_names.h"
#include "fileformats/old_clippings.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_projects.h"
#include "fileformats/page_file.h"
#include "fileformats/preview_thumbnail.h"
#include "fileformats/page_sections.h"
#include "fileformats/project_index.h"
#include "fileformats/project_package.h"
#include "library/article_import.h"
#include "library/article_file.h"
#include "library/articles.h"
#include "library/old_symbols.h"
#include "library/symbol_file.h"
#include "platform/file_io.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "platform/text.h"
#include "render/drawing_stream.h"
#include "render/stream_drawing.h"
#include "render/stream_objects.h"
#include "render/translation.h"

namespace {

// Inputs larger than the readers take (their sizes are 32-bit) are cut.
int32_t FuzzSize(size_t size) {
    return int32_t(std::min<size_t>(size, INT32_MAX));
}

DataBuffer* FuzzNoPreview(GraphicRecord*) {
    return nullptr;
}

void FuzzOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    EditionSet(Edition::Zarvo);
    // A written page carries no preview: drawing one is the renderer's business, not the reader's.
    DocSetPreviewMaker(FuzzNoPreview);
}

// Text laid out by one input leaves layouts and fonts in the text engine's caches; they are forgotten when the
// input is done, so that the next input starts from the same state and the run's memory stays flat.
struct FuzzTextCaches {
    FuzzTextCaches() = default;
    FuzzTextCaches(const FuzzTextCaches&) = delete;
    FuzzTextCaches& operator=(const FuzzTextCaches&) = delete;
    ~FuzzTextCaches() { TextCachesForget(); }
};

// The empty project every input starts from, disposed again afterwards.
struct FuzzProject {
    FuzzProject() {
        FuzzOnce();
        ProZeroRecord();
        PgeMapClear();
        pro.hide = 65535;
        ProCreateTables();
        ProjectExtCreate();
        PenReset();
    }
    ~FuzzProject() {
        ProDisposeTables();
        ProjectExtFree();
        ProZeroRecord();
        PgeMapClear();
    }
};

// A descriptor of an anonymous in-memory file, holding the bytes (if any) and positioned at its start.
struct FuzzMemoryFile {
    int fd = -1;
    FuzzMemoryFile(const uint8_t* data, size_t size) {
        fd = ::memfd_create("fuzz", MFD_CLOEXEC);
        if (fd < 0) return;
        if (size > 0 && FileIOWrite(fd, data, int64_t(size)) != int64_t(size)) {
            ::close(fd);
            fd = -1;
            return;
        }
        ::lseek(fd, 0, SEEK_SET);
    }
    ~FuzzMemoryFile() {
        if (fd >= 0) ::close(fd);
    }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd); }
};

// A PDF of one empty page, whose document takes the streams that inline images become while a content is read.
std::string BlankPdf() {
    const char* objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t k = 0; k < std::size(objects); ++k) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

void FuzzFeedPage(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzProject project;
    GraphicRecord* g = GraphicCreatePage(0, 0);
    if (!g) return;
    if (DocReadImage(data, FuzzSize(size), g) == kStatusOK) {
        DocReadFinish(g);
        // What was read is written back: the number writer sees every value the reader let through.
        FuzzMemoryFile out(nullptr, 0);
        if (out.fd >= 0 && DocWriteOpenFile(out.fd, g) == kStatusOK) FileIOSeek(out.fd, 0, kFileSeekSet);
    }
    GraphicDispose(g);
}

void FuzzFeedIndex(const uint8_t* data, size_t size) {
    FuzzProject project;
    if (ProReadImage(data, FuzzSize(size)) != kStatusOK) return;
    ProReadFinish();
    FuzzMemoryFile out(nullptr, 0);
    if (out.fd < 0) return;
    KeyWriter w;
    KeyWriterInit(w, out.fd, kProjectIndexRelease, kTextEncodingUTF8);
    if (ProWriteFile(w) == kStatusOK) FileIOSeek(out.fd, 0, kFileSeekSet);
}

void FuzzFeedKeyLines(const uint8_t* data, size_t size) {
    FuzzProject project;
    GraphicRecord* g = GraphicCreatePage(0, 0);
    if (!g) return;
    KeyReader r;
    KeyReaderInit(r, -1, data, FuzzSize(size));
    r.position = 0;
    r.record = g;
    static std::vector<float> points(2 * kReaderPointMax);
    int32_t linesRead = 0;
    while (ReadKeyLine(r) > 0 || r.key.length > 0) {
        // Every value is also taken as a dash list, which a real page does for one key only: the page's dash
        // styles start afresh now and then, so that looking one up does not grow with the whole input.
        if (++linesRead % 64 == 0) {
            GraphicDisposeStyles(g);
            GraphicCreateStyles(g);
        }
        std::string_view value = ShortStringView(r.value);
        DataFormatFloat(float(KeyNumberFromText(value)));
        DataFormatInt(KeyReaderValueInt(r));
        float rect[4];
        KeyReaderReadRectMapped(r, rect);
        for (float v : rect)
            DataFormatFloat(v);
        r.tokenPosition = 1;
        ReadObjectAttribute(r, true);
        FillKindFromText(value);
        DashFromName(g, value);
        DateParseYMD(KeyLineShort(r.value));
        if (KeyIs(r, "data")) {
            KeyReaderGetData(r, KeyReaderValueInt(r));
        } else if (KeyIs(r, "text")) {
            ShortString text;
            KeyReaderGetText(r, text, KeyReaderValueInt(r));
        } else if (KeyIs(r, "pts")) {
            int32_t count = 0;
            KeyReaderReadPoints(r, points.data(), &count);
        }
        if (r.damaged) break;
    }
    GraphicDispose(g);
    // The same bytes through the descriptor's line readers, which every line moves on by at least one byte. The
    // buffered reader must hand out the lines the single-line reader does and leave the descriptor where it does.
    FuzzMemoryFile in(data, size);
    if (in.fd < 0) return;
    struct Line {
        int64_t got;
        ShortString key, value;
    } first[8];
    int32_t count = 0;
    while (count < 8 && (first[count].got = FileReadKeyLine(in.fd, first[count].key, first[count].value)) > 0)
        ++count;
    int64_t position = FileIOSeek(in.fd, 0, kFileSeekCurrent);
    FileIOSeek(in.fd, 0, kFileSeekSet);
    KeyLineFile lines;
    KeyLineFileInit(lines, in.fd);
    Line line;
    for (int32_t n = 0; n < count; ++n) {
        line.got = KeyLineFileRead(lines, line.key, line.value);
        if (line.got != first[n].got || ShortStringView(line.key) != ShortStringView(first[n].key) ||
            ShortStringView(line.value) != ShortStringView(first[n].value))
            __builtin_trap();
    }
    if (count < 8 && KeyLineFileRead(lines, line.key, line.value) > 0) __builtin_trap();
    if (KeyLineFileSync(lines) != position) __builtin_trap();
    while (KeyLineFileRead(lines, line.key, line.value) > 0) {
    }
}

void FuzzFeedHeader(const uint8_t* data, size_t size) {
    FuzzOnce();
    FuzzMemoryFile in(data, size);
    if (in.fd < 0) return;
    uint8_t header[kFileHeaderSize];
    FileReadHeader(in.fd, header);
    FileReadKind(in.Path());
    ReleaseRef(DocReadPreview(in.fd));
    // The file manager's thumbnail of the same bytes as a page file: its preview found and drawn small.
    if (DataBuffer* preview = ThumbnailReadPreview(in.Path())) {
        GfxImageRelease(ThumbnailFromPreview(DataBytes(preview), DataLength(preview), 32));
        ReleaseRef(preview);
    }
}

void FuzzFeedStream(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzProject project;
    // Statuses are not asked for here: every walk runs over the bytes whether or not an earlier one found damage.
    static_cast<void>(StreamCheck(data, size));
    GraphicRecord* g = GraphicCreatePage(0, 0);
    if (g) {
        if (StreamToObjectsPlaced(g, data, size, 10, 10, 100, 50, 30) == kStatusOK) {
            DataBuffer* back = StreamCreate(0, 0, 0, 0, 1, 0, 0);
            if (back) {
                StreamAddObjects(g, back);
                ReleaseRef(back);
            }
        }
        GraphicDispose(g);
    }
    if (GfxContext* ctx = GfxBitmapContextCreate(48, 48)) {
        static_cast<void>(StreamDraw(ctx, data, size, FloatRect{0, 0, 48, 48}, 30, 0, true));
        GfxContextRelease(ctx);
    }
    DataBuffer* copy = DataCreate(size);
    if (copy) {
        DataAppendBytes(copy, data, FuzzSize(size));
        static_cast<void>(StreamTransform(copy, AffineMatrix{2, 0, 0, -2, 5, 5}, 45, 2, 2, 0));
        StreamGetBounds(copy);
        StreamGetName(copy);
        ReleaseRef(copy);
    }
}

void FuzzFeedTranslation(const uint8_t* data, size_t size) {
    FuzzOnce();
    PenReset();
    Translation = TranslationDict{};
    std::u16string text;
    if (TranslationNormalise(std::vector<uint8_t>(data, data + size), text)) {
        TranslationReadTitle(text);
        TextLongestLetterRun(text.data(), int32_t(std::min<size_t>(text.size(), INT32_MAX)));
        // No file behind it: look-ups that add entries are never written anywhere.
        Translation.data = std::move(text);
        Translation.loaded = true;
        Translation.state = kTranslationAvailable | kTranslationOn;
        for (const char16_t* sample : {u"Motor 12", u"(Pumpe) 3.", u"Schütz K1-3", u"Aa", u"Not-Aus 24 V"}) {
            std::u16string t = sample;
            TranslateText(t);
        }
        std::string utf8 = "Hauptschalter 400 V";
        TranslateUTF8(utf8, 40);
    }
    Translation = TranslationDict{};
}

void FuzzFeedPdf(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    PdfDoc* doc = PdfDocCreateWithData(data, size);
    if (!doc) return;
    if (PdfDict* catalog = PdfDocGetCatalog(doc)) PdfDictGetKeys(catalog);
    size_t pages = std::min<size_t>(PdfDocGetPageCount(doc), 3);
    for (size_t n = 1; n <= pages; ++n) {
        PdfPage* page = PdfDocGetPage(doc, n);
        if (!page) continue;
        for (PdfBox box : {PdfBox::Media, PdfBox::Crop, PdfBox::Bleed, PdfBox::Trim, PdfBox::Art})
            PdfPageGetBoxRect(page, box);
        PdfPageGetRotationAngle(page);
        if (PdfContent* content = PdfContentCreateWithPage(page)) {
            std::vector<uint8_t> bytes;
            PdfContentCopyData(content, &bytes);
            if (PdfDict* resources = PdfContentGetResources(content)) {
                PdfDict* xobjects = nullptr;
                if (PdfDictGetDictionary(resources, "XObject", &xobjects)) {
                    for (const std::string& key : PdfDictGetKeys(xobjects)) {
                        PdfStream* stream = nullptr;
                        PdfDataFormat format;
                        if (PdfDictGetStream(xobjects, key, &stream)) PdfStreamCopyData(stream, &bytes, &format);
                    }
                }
            }
            PdfContentRelease(content);
        }
        if (GfxContext* ctx = GfxBitmapContextCreate(32, 32)) {
            PdfPageDraw(ctx, page);
            GfxContextRelease(ctx);
        }
        // The page through the whole import: fonts, encodings, images, forms, patterns, shadings and layers are
        // read from the document's own resources.
        if (GraphicRecord* g = GraphicCreatePage(1, 0xFFFF)) {
            PDFImportPage(g, doc, int32_t(n), 0);
            GraphicDispose(g);
            PenReset();
        }
    }
    PdfDocRelease(doc);
}

void FuzzFeedImage(const uint8_t* data, size_t size) {
    FuzzOnce();
    std::span<const uint8_t> bytes(data, size);
    if (GfxImage* image = GfxImageCreateWithData(bytes)) {
        GfxImageGetSizeInPoints(image);
        GfxImageRelease(image);
    }
}

void FuzzFeedDxfGroup(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    FuzzMemoryFile in(data, size);
    if (in.fd < 0) return;
    // A new page without format: the whole import runs, with every option that makes it read more.
    GraphicRecord* g = GraphicCreatePage(1, 0xFFFF);
    if (!g) return;
    GraphicAddDefaultLayer(g);
    uint32_t options =
        DXFImportOptions::ShowFillings | DXFImportOptions::ShowLineWeight | DXFImportOptions::ObjectDefinition;
    (void)DXFImportDescriptor(in.fd, g, options, "fuzz.dxf", 0);
    GraphicDispose(g);
}

void FuzzFeedPdfContent(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    GraphicRecord* g = GraphicCreatePage(1, 0);
    if (!g) return;
    // A page of 612 x 792 points without resources: the content alone is read, painted and placed on the sheet.
    // The page belongs to a blank document of each input's own, which holds the input's inline images.
    static const std::string blank = BlankPdf();
    PdfDoc* doc = PdfDocCreateWithData(blank.data(), blank.size());
    auto work = std::make_unique<PdfImportWork>();
    PDFResetPen(*work);
    PDFImportState state;
    state.page = doc ? PdfDocGetPage(doc, 1) : nullptr;
    state.drawing = g;
    state.work = work.get();
    state.mediaBox = {0, 0, 612, 792};
    state.unitScale = kPdfUnitScale;
    state.lineWidth = 1;
    state.textSize = 1;
    state.fillKind = 1;
    PDFRunContent(state, data, 0, size);
    PDFRotateObjects(g, state.mediaBox, 90);
    PDFFitObjects(g, state.mediaBox, state.unitScale);
    GraphicDispose(g);
    if (doc) PdfDocRelease(doc);
    PenReset();
}

void FuzzFeedSvg(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    // A new page without format: the root sets it up; every element reader runs on what the input holds.
    GraphicRecord* g = GraphicCreatePage(0, 0xFFFF);
    if (!g) return;
    static_cast<void>(SVGImportData(g, data, int32_t(std::min<size_t>(size, size_t(kSVGMaxFileBytes))), nullptr));
    GraphicDispose(g);
}

void FuzzFeedSymbol(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    // The current symbol file, read for the library and for a symbol window (which splits rail components into
    // blocks of their own); what the library read is written back.
    for (int32_t options : {kSymbolReadLibrary, kSymbolReadWindow}) {
        SymbolRecord record{};
        if (SymbolReadImage(data, FuzzSize(size), record, options) == kStatusOK && options == kSymbolReadLibrary) {
            FuzzMemoryFile out(nullptr, 0);
            if (out.fd >= 0) static_cast<void>(SymbolWriteRecord(record, out.fd));
        }
        SymbolRecordRelease(record);
    }
    // The older binary symbol file: its chunks after the header, and the kind its blocks give.
    if (size >= size_t(kFileHeaderSize)) {
        OldSymbolRecord old{};
        if (OldSymbolReadChunks(old, data, size, size_t(kFileHeaderSize)) == kStatusOK) OldSymbolKind(old);
        OldSymbolRecordRelease(old);
    }
}

void FuzzFeedArticles(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    // The article database is read from its file by name (an older file leaves a copy of itself beside it), so
    // the input goes into a folder of this process's own, in memory where the system has such a folder.
    namespace fs = std::filesystem;
    struct Folder {
        fs::path path;
        Folder() {
            std::error_code error;
            fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path(error);
            path = base / ("orvanta-fuzz-articles-" + std::to_string(::getpid()));
            fs::create_directories(path, error);
        }
        ~Folder() {
            std::error_code error;
            fs::remove_all(path, error);
        }
    };
    static const Folder own;
    const fs::path& folder = own.path;
    fs::path file = folder / "articles.vra";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out) return;
    }
    ArtSetURL(file.string());
    if (ArtOpenDatabase() == kStatusOK) {
        // What was read is listed, looked up and written back.
        ShortString field;
        for (int32_t i = 1; i <= ArtIndexCount(); ++i)
            for (int32_t f : {2, 5, 23})
                ArtGetFieldAt(field, i, f);
        FuzzMemoryFile out(nullptr, 0);
        if (out.fd >= 0) static_cast<void>(ArtWriteFile(nullptr, out.fd));
    }
    ArtFree();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path() != file) fs::remove(entry.path(), error);
}

void FuzzFeedScrap(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzProject project;
    // A page and a symbol canvas take blocks differently (a canvas turns placed symbols into plain objects).
    for (GraphicRecord* g : {GraphicCreatePage(0, 0), GraphicCreateCanvas(1)}) {
        if (!g) continue;
        if (ScrapPaste(g, data, size, 0)) {
            // What was pasted is copied again and pasted back: the writer walks every block the reader let in, and
            // the reader every block the writer wrote.
            GraphicSelectAll(g);
            std::vector<uint8_t> again = ScrapStreamCreate(FloatRect{0, 0, 10, 10});
            ScrapAppendSelection(g, again);
            static_cast<void>(ScrapPaste(g, again.data(), again.size(), 0));
        }
        GraphicDispose(g);
    }
}

void FuzzFeedClip(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzProject project;
    GraphicRecord* g = GraphicCreatePage(0, 0);
    if (!g) return;
    FloatRect frame{};
    if (ClipReadImage(data, FuzzSize(size), g, frame) == kStatusOK) {
        FuzzMemoryFile out(nullptr, 0);
        KeyWriter w;
        KeyWriterInit(w, out.fd, kPageFileRelease, kTextEncodingUTF8);
        w.record = g;
        if (out.fd >= 0) static_cast<void>(ClipWrite(w, g));
    }
    GraphicDispose(g);
}

namespace {

// The assignment the fuzzer's imports use: column i + 1 into field i + 2, so that every value rule is reached.
bool FuzzAssignEveryColumn(ArtImport& context) {
    for (int32_t i = 0; i < kArtImportColumns; ++i)
        context.columnMap[i] = uint8_t(i < 30 ? i + 2 : 0);
    context.options = kArtImportSkipFirstLine;
    return true;
}

} // namespace

void FuzzFeedArticleImport(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    ArtImportAssignHook before = ArtImportSetAssignHook(FuzzAssignEveryColumn);
    // Separated text with the titles as the file gives them, then with the first byte flipped so that they are not
    // known; then the same bytes as tagged records and as XML.
    for (int pass = 0; pass < 4; ++pass) {
        ArtFree();
        ArtCreateTable();
        ArtIndexRebuild();
        ArtImport context;
        ArtImportBegin(context, "");
        context.bytes.assign(data, data + size);
        if (pass == 1 && size > 0) context.bytes[0] = uint8_t(context.bytes[0] ^ 0x20);
        ArtImportRecognise(context);
        if (pass < 2)
            static_cast<void>(ArtImportTextBytes(context));
        else if (pass == 2)
            static_cast<void>(ArtImportReadTagged(context));
        else
            static_cast<void>(ArtImportXMLData(context));
        ShortString field;
        for (int32_t i = 1; i <= ArtIndexCount(); ++i)
            for (int32_t f = 2; f < kArtFields; ++f)
                ArtGetFieldAt(field, i, f);
        FuzzMemoryFile out(nullptr, 0);
        if (out.fd >= 0) static_cast<void>(ArtWriteFile(nullptr, out.fd));
        ArtImportEnd(context);
    }
    ArtFree();
    ArtImportSetAssignHook(before);
}

void FuzzFeedOldPage(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    // The older binary page: read, written as today's page file, and that file read into a page.
    OldPageImport page{};
    if (DocImportImage(data, FuzzSize(size), page) == kStatusOK) {
        FuzzMemoryFile out(nullptr, 0);
        if (out.fd >= 0) {
            OSStatusCode written = DocConvertWrite(page, out.fd);
            if ((written == kStatusOK || written == kStatusOldPictures) && ::lseek(out.fd, 0, SEEK_SET) == 0) {
                if (GraphicRecord* g = GraphicCreatePage(1, 0)) {
                    static_cast<void>(DocRead(out.fd, g));
                    GraphicDispose(g);
                }
            }
        }
    }
    DocImportRelease(page);
}

void FuzzFeedOldClip(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    OldClipImport clip{};
    if (ClipImportChunks(data, FuzzSize(size), clip) == kStatusOK) {
        FuzzMemoryFile out(nullptr, 0);
        if (out.fd >= 0) static_cast<void>(ClipWriteConverted(out.fd, clip));
    }
    OldClipRelease(clip);
}

void FuzzFeedLegacy(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    FuzzOnce();
    size = FuzzSize(size);
    // The same bytes as a legacy page file and as a legacy document file.
    if (GraphicRecord* g = GraphicCreatePage(1, 0)) {
        static_cast<void>(LegacyReadPage(g, data, size));
        GraphicDispose(g);
    }
    OldProjectRecord r{};
    if (LegacyParseDocument(r, data, size) == kStatusOK) {
        FuzzMemoryFile out(nullptr, 0);
        if (out.fd >= 0) static_cast<void>(ProConvertWriteIndex(out.fd, r));
    }
    ProImportRelease(r);
}

void FuzzFeedOldProject(const uint8_t* data, size_t size) {
    FuzzTextCaches texts;
    // The older single-file project: read and written as today's project index, which is then read as an index.
    std::vector<uint8_t> index;
    {
        FuzzProject project;
        OldProjectRecord r{};
        if (ProImportChunks(data, FuzzSize(size), r) == kStatusOK) {
            FuzzMemoryFile out(nullptr, 0);
            if (out.fd >= 0 && ProConvertWriteIndex(out.fd, r) == kStatusOK) {
                int64_t length = ::lseek(out.fd, 0, SEEK_END);
                if (length > 0 && ::lseek(out.fd, 0, SEEK_SET) == 0) {
                    index.resize(size_t(length));
                    if (FileIORead(out.fd, index.data(), length) != length) index.clear();
                }
            }
        }
        ProImportRelease(r);
    }
    if (!index.empty()) FuzzFeedIndex(index.data(), index.size());
}

std::span<const FuzzTarget> FuzzTargets() {
    static constexpr FuzzTarget targets[] = {
        {"fuzz_page", FuzzFeedPage},
        {"fuzz_index", FuzzFeedIndex},
        {"fuzz_keylines", FuzzFeedKeyLines},
        {"fuzz_header", FuzzFeedHeader},
        {"fuzz_stream", FuzzFeedStream},
        {"fuzz_translation", FuzzFeedTranslation},
        {"fuzz_pdf", FuzzFeedPdf},
        {"fuzz_image", FuzzFeedImage},
        {"fuzz_dxf", FuzzFeedDxfGroup},
        {"fuzz_pdf_import", FuzzFeedPdfContent},
        {"fuzz_svg", FuzzFeedSvg},
        {"fuzz_symbol", FuzzFeedSymbol},
        {"fuzz_articles", FuzzFeedArticles},
        {"fuzz_scrap", FuzzFeedScrap},
        {"fuzz_clip", FuzzFeedClip},
        {"fuzz_article_import", FuzzFeedArticleImport},
        {"fuzz_oldpage", FuzzFeedOldPage},
        {"fuzz_oldclip", FuzzFeedOldClip},
        {"fuzz_legacy", FuzzFeedLegacy},
        {"fuzz_oldproject", FuzzFeedOldProject},
    };
    return targets;
}

void FuzzSetUp() {
    PdfSetDecodedCeiling(uint64_t(2) << 20);
}
