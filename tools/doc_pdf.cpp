// orvanta-doc-pdf: lays a short plain-text document out as an A4 PDF with pango and cairo. The build runs it to make
// the bundle documents the program opens (the symbol editor's guide "Info.pdf", the user's guide and the short
// instructions in each language).
//
//   orvanta-doc-pdf INPUT.txt OUTPUT.pdf
//
// The input is UTF-8 text in a few line forms:
//   "# Title"     the document's title (also the PDF's title); large, at the top of its page
//   "## Heading"  a section heading; never left alone at the foot of a page
//   "- item"      an item of a list, with a bullet and a hanging indent
//   "---"         a page break
//   other lines   paragraph text; lines that follow each other join into one paragraph, an empty line ends it
// Pages break between lines of a paragraph when it does not fit; each page carries its number at the foot.
// The PDF is written to a temporary name beside the output and renamed into place, so a failed run leaves no
// half-written document. Exit status 0 on success, 1 with a message on standard error otherwise.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A4 in points, and the margins of the text block.
constexpr double kPageWidth = 595.276, kPageHeight = 841.89;
constexpr double kMarginLeft = 70, kMarginRight = 70, kMarginTop = 72, kMarginBottom = 80;
constexpr double kTextWidth = kPageWidth - kMarginLeft - kMarginRight;
constexpr double kBulletIndent = 16;
constexpr const char* kFamily = "DejaVu Sans, Sans";

enum class BlockKind { Title, Heading, Paragraph, Item, PageBreak };

struct Block {
    BlockKind kind;
    std::string text;
};

struct Style {
    double size;       // points
    bool bold;
    double before;     // space above, points
    double after;      // space below
    double indent;     // left indent of every line
};

Style StyleOf(BlockKind kind) {
    switch (kind) {
    case BlockKind::Title:
        return {20, true, 0, 14, 0};
    case BlockKind::Heading:
        return {13, true, 12, 5, 0};
    case BlockKind::Item:
        return {10.5, false, 0, 4, kBulletIndent};
    default:
        return {10.5, false, 0, 8, 0};
    }
}

std::string Trimmed(const std::string& line) {
    size_t begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    size_t end = line.find_last_not_of(" \t\r");
    return line.substr(begin, end - begin + 1);
}

std::vector<Block> Parse(std::istream& in) {
    std::vector<Block> blocks;
    std::string line;
    bool open = false; // the last block is a paragraph or item that the next text line continues
    while (std::getline(in, line)) {
        std::string text = Trimmed(line);
        if (text.empty()) {
            open = false;
        } else if (text == "---") {
            blocks.push_back({BlockKind::PageBreak, {}});
            open = false;
        } else if (text.rfind("## ", 0) == 0) {
            blocks.push_back({BlockKind::Heading, Trimmed(text.substr(3))});
            open = false;
        } else if (text.rfind("# ", 0) == 0) {
            blocks.push_back({BlockKind::Title, Trimmed(text.substr(2))});
            open = false;
        } else if (text.rfind("- ", 0) == 0) {
            blocks.push_back({BlockKind::Item, Trimmed(text.substr(2))});
            open = true;
        } else if (open) {
            blocks.back().text += " " + text;
        } else {
            blocks.push_back({BlockKind::Paragraph, text});
            open = true;
        }
    }
    return blocks;
}

class Writer {
public:
    explicit Writer(cairo_t* cr) : cr_(cr) {}

    void Write(const std::vector<Block>& blocks) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Block& b = blocks[i];
            if (b.kind == BlockKind::PageBreak) {
                if (y_ > kMarginTop) NewPage();
                continue;
            }
            Style style = StyleOf(b.kind);
            PangoLayout* layout = Layout(b, style);
            // What must fit below on this page, else the block starts the next one: a paragraph's first two lines
            // (the rest flows on), a heading with the first two lines of what follows it.
            double keep = b.kind == BlockKind::Heading || b.kind == BlockKind::Title ? LayoutHeight(layout)
                                                                                    : FirstLinesHeight(layout, 2);
            if (b.kind == BlockKind::Heading && i + 1 < blocks.size() && blocks[i + 1].kind != BlockKind::PageBreak) {
                PangoLayout* next = Layout(blocks[i + 1], StyleOf(blocks[i + 1].kind));
                keep += style.after + FirstLinesHeight(next, 2);
                g_object_unref(next);
            }
            if (y_ > kMarginTop) {
                if (y_ + style.before + keep > kPageHeight - kMarginBottom)
                    NewPage();
                else
                    y_ += style.before;
            }
            Place(layout, style, b.kind == BlockKind::Item);
            g_object_unref(layout);
            y_ += style.after;
        }
        Footer();
        cairo_show_page(cr_);
    }

private:
    PangoLayout* Layout(const Block& b, const Style& style) {
        PangoLayout* layout = pango_cairo_create_layout(cr_);
        PangoFontDescription* font = pango_font_description_from_string(kFamily);
        pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
        pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_width(layout, int((kTextWidth - style.indent) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (b.kind == BlockKind::Paragraph || b.kind == BlockKind::Item) pango_layout_set_spacing(layout, 2 * PANGO_SCALE);
        pango_layout_set_text(layout, b.text.c_str(), -1);
        return layout;
    }

    static double LayoutHeight(PangoLayout* layout) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        return double(logical.height) / PANGO_SCALE;
    }

    static double FirstLinesHeight(PangoLayout* layout, int lines) {
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        double bottom = 0;
        int n = 0;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            bottom = double(logical.y + logical.height) / PANGO_SCALE;
        } while (++n < lines && pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        return bottom;
    }

    // Draws the layout line by line from y_, going on to a new page where a line would cross the bottom margin.
    void Place(PangoLayout* layout, const Style& style, bool bullet) {
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        double origin = y_; // where the layout's top would stand on this page
        bool first = true;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            double top = origin + double(logical.y) / PANGO_SCALE;
            double height = double(logical.height) / PANGO_SCALE;
            if (top + height > kPageHeight - kMarginBottom && top > kMarginTop) {
                NewPage();
                origin = kMarginTop - double(logical.y) / PANGO_SCALE;
                top = kMarginTop;
            }
            double baseline = origin + double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            cairo_move_to(cr_, kMarginLeft + style.indent + double(logical.x) / PANGO_SCALE, baseline);
            pango_cairo_show_layout_line(cr_, line);
            if (bullet && first) {
                cairo_new_path(cr_);
                cairo_arc(cr_, kMarginLeft + kBulletIndent / 2 - 2, baseline - style.size * 0.32, 1.8, 0, 6.283185307);
                cairo_fill(cr_);
            }
            first = false;
            y_ = top + height;
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
    }

    void Footer() {
        PangoLayout* layout = pango_cairo_create_layout(cr_);
        PangoFontDescription* font = pango_font_description_from_string(kFamily);
        pango_font_description_set_absolute_size(font, 9 * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        std::string number = std::to_string(page_);
        pango_layout_set_text(layout, number.c_str(), -1);
        int w = 0, h = 0;
        pango_layout_get_size(layout, &w, &h);
        cairo_move_to(cr_, (kPageWidth - double(w) / PANGO_SCALE) / 2, kPageHeight - kMarginBottom / 2 - 6);
        pango_cairo_show_layout(cr_, layout);
        g_object_unref(layout);
    }

    void NewPage() {
        Footer();
        cairo_show_page(cr_);
        ++page_;
        y_ = kMarginTop;
    }

    cairo_t* cr_;
    double y_ = kMarginTop;
    int page_ = 1;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvanta-doc-pdf INPUT.txt OUTPUT.pdf\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orvanta-doc-pdf: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Block> blocks = Parse(in);
    std::string output = argv[2];
    std::string temporary = output + ".tmp";
    cairo_surface_t* surface = cairo_pdf_surface_create(temporary.c_str(), kPageWidth, kPageHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "orvanta-doc-pdf: cannot write %s\n", temporary.c_str());
        cairo_surface_destroy(surface);
        return 1;
    }
    for (const Block& b : blocks)
        if (b.kind == BlockKind::Title) {
            cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, b.text.c_str());
            break;
        }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Orvanta");
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    Writer(cr).Write(blocks);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS || std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "orvanta-doc-pdf: cannot write %s: %s\n", output.c_str(), cairo_status_to_string(status));
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
