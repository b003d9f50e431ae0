// SVG export of pages of about 5,000, 10,000 and 20,000 objects (the benchmark page of 25 x 25, 35 x 35 and 50 x 50
// symbols) written into memory, side by side with a bare writer of the same primitives: one element per line,
// rectangle, oval and text with its geometry, stroke or fill colour, width, font family, size and escaped text, the
// numbers by to_chars, all into one string. Process processor time; the ratio stays flat from size to size when the
// export grows linearly. Usage: svg_export_bench [RUNS]
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "exchange/svg_export.h"

namespace {

void Number(std::string& out, float value) {
    char text[32];
    out.append(text, size_t(std::to_chars(text, text + sizeof text, value).ptr - text));
}

void Attribute(std::string& out, std::string_view name, float value) {
    out += name;
    out += '"';
    Number(out, value);
    out += "\" ";
}

void Color(std::string& out, std::string_view name, uint32_t color) {
    static const char kHex[] = "0123456789abcdef";
    out += name;
    out += "\"#";
    for (int shift = 20; shift >= 0; shift -= 4)
        out += kHex[(color >> shift) & 15];
    out += "\" ";
}

void Escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// The floor of an SVG writer for the page: its elements and attributes, nothing else.
size_t BareWriter(const BenchPage& page) {
    std::string out;
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    Attribute(out, "width=", page.width);
    Attribute(out, "height=", page.height);
    out += ">\n";
    for (const BenchPrim& p : page.prims) {
        switch (p.kind) {
        case BenchPrimKind::Line:
            out += "<line ";
            Attribute(out, "x1=", p.x);
            Attribute(out, "y1=", p.y);
            Attribute(out, "x2=", p.x + p.w);
            Attribute(out, "y2=", p.y + p.h);
            Color(out, "stroke=", p.color);
            Attribute(out, "stroke-width=", p.lineWidth);
            out += "/>\n";
            break;
        case BenchPrimKind::Rect:
            out += "<rect ";
            Attribute(out, "x=", p.x);
            Attribute(out, "y=", p.y);
            Attribute(out, "width=", p.w);
            Attribute(out, "height=", p.h);
            Color(out, "stroke=", p.color);
            Attribute(out, "stroke-width=", p.lineWidth);
            out += "fill=\"none\" />\n";
            break;
        case BenchPrimKind::Oval:
            out += "<ellipse ";
            Attribute(out, "cx=", p.x + p.w / 2);
            Attribute(out, "cy=", p.y + p.h / 2);
            Attribute(out, "rx=", p.w / 2);
            Attribute(out, "ry=", p.h / 2);
            Color(out, "stroke=", p.color);
            Attribute(out, "stroke-width=", p.lineWidth);
            out += "fill=\"none\" />\n";
            break;
        case BenchPrimKind::Text:
            out += "<text ";
            Attribute(out, "x=", p.x);
            Attribute(out, "y=", p.y + p.textSize);
            out += "font-family=\"";
            Escaped(out, "Helvetica");
            out += "\" ";
            Attribute(out, "font-size=", p.textSize);
            Color(out, "fill=", p.color);
            out += ">";
            Escaped(out, p.text);
            out += "</text>\n";
            break;
        }
    }
    out += "</svg>\n";
    return out.size();
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 7);
    {
        // The text layout cache grows to hold the largest page's lines over a few exports; grown once here, it
        // serves every size alike.
        BenchPage page = BenchMakePage(1, 50, 50);
        GraphicRecord* g = BenchBuildRecord(page);
        for (int i = 0; i < 6; ++i) {
            SVGWriter w;
            SVGPageToData(w, g);
        }
        GraphicDispose(g);
    }
    for (int side : {25, 35, 50}) {
        BenchPage page = BenchMakePage(1, side, side);
        GraphicRecord* g = BenchBuildRecord(page);
        size_t ours = 0, bare = 0;
        std::printf("SVG export: one page of %zu objects\n", BenchCountObjects(page));
        std::string name = "svg export " + std::to_string(BenchCountObjects(page));
        BenchCompare(
            name.c_str(), runs,
            [&] {
                SVGWriter w;
                SVGPageToData(w, g);
                ours = w.out.size();
            },
            [&] { bare = BareWriter(page); }, "bare writer");
        std::printf("  %zu bytes written, %zu by the bare writer\n", ours, bare);
        GraphicDispose(g);
    }
    return 0;
}
