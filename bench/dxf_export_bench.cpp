// DXF export of one page of about 20,000 objects: the whole file (header, tables, blocks, entities, objects) written
// by the DXF export into memory, side by side with the floor of any DXF writer: the same primitives formatted as bare
// LINE, LWPOLYLINE, CIRCLE and TEXT groups with snprintf into one string.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "dxf/dxf_export.h"

namespace {

void Group(std::string& out, int code, const char* value) {
    char line[64];
    std::snprintf(line, sizeof line, "%3d\r\n", code);
    out += line;
    out += value;
    out += "\r\n";
}

void Real(std::string& out, int code, double v) {
    char value[48];
    std::snprintf(value, sizeof value, "%.6g", v);
    Group(out, code, value);
}

// The primitives as bare entities, y flipped into millimetres, with no tables and no attributes beyond the layer.
std::string BareDXF(const BenchPage& page) {
    std::string out;
    Group(out, 0, "SECTION");
    Group(out, 2, "ENTITIES");
    double s = 0.25, h = page.height;
    for (const BenchPrim& p : page.prims) {
        switch (p.kind) {
        case BenchPrimKind::Line:
            Group(out, 0, "LINE");
            Group(out, 8, "0");
            Real(out, 10, p.x * s);
            Real(out, 20, (h - p.y) * s);
            Real(out, 11, (p.x + p.w) * s);
            Real(out, 21, (h - p.y - p.h) * s);
            break;
        case BenchPrimKind::Rect:
            Group(out, 0, "LWPOLYLINE");
            Group(out, 8, "0");
            Group(out, 90, "4");
            Group(out, 70, "1");
            Real(out, 10, p.x * s);
            Real(out, 20, (h - p.y) * s);
            Real(out, 10, (p.x + p.w) * s);
            Real(out, 20, (h - p.y) * s);
            Real(out, 10, (p.x + p.w) * s);
            Real(out, 20, (h - p.y - p.h) * s);
            Real(out, 10, p.x * s);
            Real(out, 20, (h - p.y - p.h) * s);
            break;
        case BenchPrimKind::Oval:
            Group(out, 0, "CIRCLE");
            Group(out, 8, "0");
            Real(out, 10, (p.x + p.w / 2) * s);
            Real(out, 20, (h - p.y - p.h / 2) * s);
            Real(out, 40, p.w / 2 * s);
            break;
        case BenchPrimKind::Text:
            Group(out, 0, "TEXT");
            Group(out, 8, "0");
            Real(out, 10, p.x * s);
            Real(out, 20, (h - p.y) * s);
            Real(out, 40, p.textSize * 0.75 * s);
            Group(out, 1, p.text.c_str());
            break;
        }
    }
    Group(out, 0, "ENDSEC");
    Group(out, 0, "EOF");
    return out;
}

} // namespace

// Arguments: the number of timed runs (default 7); a folder to write our file into.
int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 7);
    // 8 objects a symbol and 27 for the frame: 50 x 50 symbols make 20,027 objects.
    BenchPage page = BenchMakePage(1, 50, 50);
    GraphicRecord* g = BenchBuildRecord(page);
    std::string ours, bare;
    auto oursRun = [&] {
        DXFExportContext c;
        DXFContextInitPage(c, g, kDXFOptionsPage);
        DXFWriteDocument(c);
        DXFContextDispose(c);
        ours = std::move(c.out);
    };
    auto baselineRun = [&] { bare = BareDXF(page); };
    std::printf("DXF export: one page of %zu objects\n", BenchCountObjects(page));
    BenchCompare("dxf export, 20,000 objects", runs, oursRun, baselineRun, "bare groups");
    std::printf("file sizes: ours %zu bytes, bare groups %zu bytes\n", ours.size(), bare.size());
    if (argc > 2) std::ofstream(std::string(argv[2]) + "/export-ours.dxf", std::ios::binary) << ours;
    GraphicDispose(g);
    return 0;
}
