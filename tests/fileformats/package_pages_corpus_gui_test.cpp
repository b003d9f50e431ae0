// Project packages of the fullest edition, written here byte by byte as the page file and the project index lay
// them out, whose pages reference each other: coils with their contacts on other pages, terminals and the terminal
// plan that lists them, a cabinet at its location, a PLC module and its points, interruption points and their
// partners, cables, aliases, page-index and device tables. Every page is taken out of its package and opened alone
// in each smaller edition, as its program opens a file, saved unchanged, opened and saved again: both saves must
// hold the lines the page was read with (the file header's time of writing and the stored preview aside). Put back
// into its package, the pages open in the fullest edition as before. The whole package opened and saved in the
// fullest edition keeps its lines as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "editing/selection_commands.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "lists/reference_sync.h"
#include "page_dump_testutil.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "project_dump_testutil.h"
#include "render/selection.h"
#include "shell/page_documents.h"
#include "shell/schematic_hooks.h"
#include "shell/shell_state.h"
#include "support/file_bytes.h"
#include "support/page_document_windows.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"

namespace fs = std::filesystem;

namespace {

// ---- Files as the fullest edition writes them

// The 256-byte file header: length 256 big-endian, the file's tag and text-format version, the fullest edition's
// signature, a LF, the informative lines, zeros, and a LF at byte 255.
std::string FileHeader(const char* tag) {
    std::string h("\x00\x00\x01\x00", 4);
    h += std::string(tag) + "v100QRBZ\n";
    h += "Dec 1, 2026, 9:00:00 AM\n\n\nOrvanta Zarvo\nmaker\nLinux\ntester\n";
    h.resize(255, '\0');
    h += '\n';
    return h;
}

std::string Counted(const std::string& key, const std::string& text) {
    return key + " " + std::to_string(text.size()) + "\n" + text + "\n";
}

std::string Text(const std::string& text) {
    return Counted("text", text);
}

// A placed symbol: its members between the group's head and end; the head's bound is the rectangle that holds
// every member's rectangle, as placing the symbol made it.
std::string Group(const std::string& members) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (size_t at = members.find("\nrect "); at != std::string::npos; at = members.find("\nrect ", at + 1)) {
        double x, y, w, h;
        if (std::sscanf(members.c_str() + at + 6, "%lf %lf %lf %lf", &x, &y, &w, &h) != 4) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + w), y1 = std::max(y1, y + h);
    }
    char bound[96];
    std::snprintf(bound, sizeof bound, "bound %g %g %g %g\n", x0, y0, x1 - x0, y1 - y0);
    return "Obj SBeg\n" + std::string(bound) + "End\n" + members + "Obj SEnd\nEnd\n";
}

// The day a save stamps as the page's last change: the pages are written as last changed today, so that a save
// without a change gives each line as it was read.
std::string Today() {
    PackedDate d = DateGetToday();
    char out[16];
    std::snprintf(out, sizeof out, "%04u-%02u-%02u", unsigned(d >> 16), unsigned((d >> 8) & 0xFF), unsigned(d & 0xFF));
    return out;
}

// One page of a package: A3 landscape (1680 x 1188 units at 4 units to the millimetre), path columns of 100 units,
// dates shown dd.MM.yyyy; the project words as the index has them. `extensions` is the EXTENSION section's body with
// its count, `objects` the OBJECTS section's body with its count.
std::string PageFile(int number, int extensions, const std::string& ext, const std::string& body) {
    int objects = 0;
    for (size_t at = body.find("Obj "); at != std::string::npos; at = body.find("\nObj ", at + 1))
        ++objects;
    std::string t = FileHeader("xDoc");
    // The empty preview: length 8 and 'fEnd'.
    t += std::string("\x00\x00\x00\x08", 4) + "fEnd\n";
    t += "HEADER\nrelease 2\nnumber " + std::to_string(number) + "\nformat A3_quer\ncreate 2026-11-02\nmodify " +
         Today() +
         "\nunit mm\nscale 1\nres 101.6\npaper 0 0 1680 1188\nframe 40 40 1600 1108\npaths 0 0 100 100\nzero 0 0\n"
         "date dd.MM.yyyy\ngrid 10pt\nhide\noption snap grid\nconnum page\nnorm EN 81346-2\nbmk man_pre\n"
         "coding UTF8\nEND\n";
    t += "LAYERS 1\nLayer 1\nused " + std::to_string(objects) + "\nstate std show plot\nname Schematic\nEnd\nEND\n";
    t += "EXTENSION " + std::to_string(extensions) + "\n" + ext + "END\n";
    t += "OBJECTS " + std::to_string(objects) + "\n" + body + "END\nEOF\n";
    return t;
}

// A drawing stream of a placed symbol: a box with one line out of it.
std::string Stream(int number, const std::string& id, const std::string& kind, const std::string& name) {
    return "Ext " + std::to_string(number) + "\ncnt 1\nsymbol " + id + "\nsecs 0\nkind " + kind +
           "\nunit pt\nscale 0\nframe -10-10 20 20\nname " + name +
           "\nstream\npt 0 0\nlsize 0.5\nRect -10-10 20 20\nLine 0 10 0 20\nEnd\n";
}

// The package's pages and index.
struct Package {
    std::string name;
    std::string index;
    std::map<int, std::string> pages; // by page number
};

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void WritePackage(const Package& p, const fs::path& folder) {
    fs::create_directories(folder);
    WriteFile(folder / "main.vrm", p.index);
    for (const auto& [number, bytes] : p.pages) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.vrd", number);
        WriteFile(folder / name, bytes);
    }
}

std::string IndexHeader(int pages) {
    std::string t = FileHeader("xPro");
    t += "HEADER\nrelease 1\ncreate 2026-11-02\nmodify 2026-12-01\noption snap grid\nconnum page\nhide\n"
         "norm EN 81346-2\nbmk man_pre\npages 999\ntxt Pump station\nEND\n";
    t += "PAGES " + std::to_string(pages) + "\n";
    for (int p = 1; p <= pages; ++p)
        t += "Pge " + std::to_string(p) + "\nnum " + std::to_string(p) + "\nfmt A3_quer\ncre 2026-11-02\nmod " +
             Today() + "\nanl A1\nort S1\nEnd\n";
    t += "END\n";
    return t;
}

std::string N(int n) {
    return std::to_string(n);
}

// The page number field every page carries; it is the page's first object, so it also sets the section's text
// attributes for the fields after it.
std::string PageNumberField(int number) {
    return "Obj Feld\ntfont Helvetica\ntsize 9\ntline 1\nkind Pge_num\nrect 1500 60 60 12\n" + Text(N(number)) +
           "End\n";
}

// A designation field of symbol reference `sym`.
std::string Ken(int sym, int x, int y, const std::string& text) {
    return "Obj sKen\nsym " + N(sym) + "\nrect " + N(x) + " " + N(y) + " 30 9\n" + Text(text) + "End\n";
}

// A symbol body: the reference point, its kind, frame, reference, main reference and drawing stream.
std::string Symb(int x, int y, const std::string& kind, int sym, int ref, int ext, const std::string& typ = "") {
    return "Obj Symb\npt " + N(x) + " " + N(y) + "\nkind " + kind + "\nrect " + N(x - 10) + " " + N(y - 20) +
           " 20 40\nsym " + N(sym) + "\nref " + N(ref) + "\next " + N(ext) + "\n" +
           (typ.empty() ? "" : "typ " + typ + "\n") + "End\n";
}

// A symbol reference of the index: its library symbol, kind, position code and point (the page's own point, y down
// the page), page, main reference and device tag, and any further lines.
std::string Sym(int i, const std::string& sign, const std::string& kind, const std::string& lage, int x, int y,
                int page, int main, int ken, const std::string& rest = "") {
    std::string t = "Sym " + N(i) + "\nsign " + sign + "\nkind " + kind + "\nlage " + lage + "\npt " + N(x) + " " +
                    N(1188 - y) + "\npge " + N(page) + "\n";
    if (main) t += "sym " + N(main) + "\n";
    if (ken) t += "ken " + N(ken) + "\n";
    return t + rest + "End\n";
}

// Package one, a motor starter on five pages: the main circuit on page 1 with the three main contacts of -K1, a
// motor and its three terminals; the coil -K1 on page 2; an auxiliary contact of -K1 on page 3; the terminal plan of
// -X1 on page 4 in a group with its title; the cabinet -U1 at the location +S1 on page 5, listing -K1 and -M1.
Package MotorStarter() {
    Package p;
    p.name = "Starter.vrf";
    const std::string streams = Stream(1, "ETD001", "LKon_L1", "Main contact") +
                                Stream(2, "ETM001", "MGer_M", "Motor") + Stream(3, "ETX001", "MKle_X", "Terminal");
    // Page 1: the PE bar, a graphic symbol of no device (reference 1, main reference 0); the main contacts
    // (references 3 to 5, main reference the coil 6, which is on page 2); the motor -M1 (reference 2, a main
    // reference: the file gives it the main reference 0) with its article and pins; its terminals -X1:1 to -X1:3
    // (references 8 to 10, terminal records 1 to 3).
    std::string b = PageNumberField(1);
    b += "Obj Feld\nkind Pge_cnt\nrect 1560 60 60 12\n" + Text("5") + "End\n";
    b += "Obj Line\nljoin 1\nlsize 0.5\nline 100 1000 1500 1000\nEnd\n";
    b += Group(Symb(110, 980, "lCom", 1, 0, 1));
    const char* poles[] = {"L1", "L2", "L3"};
    for (int k = 0; k < 3; ++k) {
        const int x = 200 + 100 * k;
        b += Group(Symb(x, 900, std::string("LKon_") + poles[k], 3 + k, 6, 1) + Ken(3 + k, x + 10, 920, "-K1") +
                   "Obj sLge\nsym " + N(3 + k) + "\nrect " + N(x + 10) + " 870 25 9\n" + Text("/2.3") + "End\n");
    }
    std::string motor = Symb(320, 540, "MGer_M", 2, 0, 2, "1LE1001") + Ken(2, 350, 540, "-M1") +
                        "Obj sTyp\nkind typ\nsym 2\nrect 350 530 40 9\n" + Text("1LE1001") + "End\n";
    for (int k = 0; k < 3; ++k)
        motor += "Obj sAns\npt " + N(310 + 10 * k) + " 560\nkind " + N(k) + "\nsym 2\nrect " + N(300 + 12 * k) +
                 " 565 10 9\n" + Text(std::string(1, char('U' + k))) + "End\n";
    b += Group(motor);
    for (int k = 0; k < 3; ++k) {
        const int x = 200 + 100 * k;
        b += Group(Symb(x, 660, "MKle_X", 8 + k, 0, 3) + Ken(8 + k, x + 10, 640, "-X1"));
    }
    p.pages[1] = PageFile(1, 3, streams, b);

    // Page 2: the coil -K1 (reference 6) with its article and its contact image: slots 1 to 4, where its three main
    // contacts on page 1 and its auxiliary contact on page 3 stand.
    std::string c = PageNumberField(2);
    c += Group(Symb(300, 800, "MKon_K", 6, 0, 1, "3RT2015-1BB41") + Ken(6, 320, 810, "-K1") +
               "Obj sQue\nkind L1_1\nque 1\nrect 300 760 25 9\n" + Text("/1.2") + "End\n" +
               "Obj sQue\nkind L2_3\nque 2\nrect 300 750 25 9\n" + Text("/1.3") + "End\n" +
               "Obj sQue\nkind L3_5\nque 3\nrect 300 740 25 9\n" + Text("/1.4") + "End\n" +
               "Obj sQue\nkind NO_13\nque 4\nrect 300 730 25 9\n" + Text("/3.5") + "End\n");
    p.pages[2] = PageFile(2, 1, Stream(1, "ETD005", "MKon_K", "Contactor"), c);

    // Page 3: the auxiliary contact of -K1 (reference 7).
    std::string d = PageNumberField(3);
    d += Group(Symb(500, 740, "LKon_NO", 7, 6, 1) + Ken(7, 520, 740, "-K1"));
    p.pages[3] = PageFile(3, 1, Stream(1, "ETD002", "LKon_NO", "Make contact"), d);

    // Page 4: the terminal plan of the project's terminals (records 1 to 6 of its list), numbered from 3, with its
    // title and frame in a group.
    std::string e = PageNumberField(4);
    e += "Obj GBeg\nEnd\n";
    e += "Obj Text\ntsize 14\nrect 100 1060 300 20\n" + Text("Terminal plan -X1") + "End\n";
    e += "Obj Rect\nljoin 1\nlsize 0.5\nfkind 0\nrect 100 300 600 750\nEnd\n";
    e += "Obj GEnd\nEnd\n";
    e += "Obj List\nrect 120 320 560 700\nkind Kle\nlst 0\nheader 20\nheight 12\nchoice all\nnumber 3\ncolumns 2\n"
         "first 1\ncount 6\nrow 1\nrow 2\nrow 3\nrow 4\nrow 5\nrow 6\nend\n";
    e += "column ger_ken\nwidth 200\ntsize 9\ntitle\ntsize 10\ntlines 1\n" + Text("Terminal") + "end\n";
    e += "column kle_ken\nwidth 200\ntsize 9\ntitle\ntsize 10\ntlines 1\n" + Text("Target") + "end\n";
    e += "End\n";
    p.pages[4] = PageFile(4, 0, "", e);

    // Page 5: the cabinet -U1 (reference 21 of the package) at +S1: a mounting plate with one top-hat rail.
    std::string f = PageNumberField(5);
    f += Group("Obj Work\npt 100 860\nrect 100 300 1200 560\nkind mCom_A\nsym 21\next 0\nort S1\nlabel ken\n"
               "scale 1\nwidth 35\ntyp Mounting plate 300x140\ncomps 1\nend\n"
               "comp rail\nrect 140 510 1120 140\ncolor &00FFFFFF\nort S1\nfirst 1\ncount 2\nlabel 35\nturn 0\n"
               "space 18\nwidth 35\nend\nEnd\n" +
               Ken(21, 80, 860, "-U1"));
    p.pages[5] = PageFile(5, 0, "", f);

    std::string t = IndexHeader(5);
    t += "TYPES 3\nTyp 1\ncnt 1\ntyp 3RT2015-1BB41\nbez Contactor 3 kW\nEnd\nTyp 2\ncnt 1\ntyp 1LE1001\nbez Motor "
         "1.1 kW\nEnd\nTyp 3\ncnt 1\ntyp Mounting plate 300x140\nEnd\nEND\n";
    t += "KENNZEICHEN 4\n"
         "Ken 1\nused 5\nkind MKon_K\nanl A1\nort S1\ntxt K1\nEnd\n"
         "Ken 2\nused 1\nkind MGer_M\nanl A1\nort S1\ntxt M1\nEnd\n"
         "Ken 3\nused 3\nkind MKle_X\nanl A1\nort S1\ntxt X1\nEnd\n"
         "Ken 4\nused 1\nkind mCom_A\nanl A1\nort S1\ntxt U1\nEnd\nEND\n";
    t += "SYMBOLS 21\n";
    t += Sym(1, "ETD001", "lCom", "1.1", 110, 980, 1, 0, 0);
    t += Sym(2, "ETM001", "MGer_M", "1.3", 320, 540, 1, 0, 2, "typ 1LE1001\nans U\nans V\nans W\n");
    for (int k = 0; k < 3; ++k)
        t += Sym(3 + k, "ETD001", std::string("LKon_") + poles[k], "1." + N(2 + k), 200 + 100 * k, 900, 1, 6, 1);
    t += Sym(6, "ETD005", "MKon_K", "2.3", 300, 800, 2, 0, 1,
             "typ 3RT2015-1BB41\nque L1_1\nsym 3\nend\nque L2_3\nsym 4\nend\nque L3_5\nsym 5\nend\nque NO_13\nsym "
             "7\nend\n");
    t += Sym(7, "ETD002", "LKon_NO", "3.5", 500, 740, 3, 6, 1);
    for (int k = 0; k < 3; ++k)
        t += Sym(8 + k, "ETX001", "MKle_X", "1." + N(2 + k), 200 + 100 * k, 660, 1, 0, 3, "kle " + N(1 + k) + "\n");
    for (int i = 11; i <= 20; ++i)
        t += "Sym " + N(i) + "\nEnd\n";
    t += Sym(21, "ETL001", "mCom_A", "5.1", 100, 860, 5, 0, 4, "typ Mounting plate 300x140\nbox 1\n");
    t += "END\nKLEMMEN 3\nKle 1\nkle 8 1\nEnd\nKle 2\nkle 9 1\nEnd\nKle 3\nkle 10 1\nEnd\nEND\n";
    t += "CONNECT 0\nEND\n";
    t += "CABINET 1\nBox S1\ncnt 2\nsym 6\nsym 2\nEnd\nEND\n";
    t += "EXTENSION 0\nEND\nEOF\n";
    p.index = t;
    return p;
}

// Package two, a pump control on four pages: page 1 holds the pump -M2 fed through the cable -W1 and an
// interruption point to page 2 (its partner there); page 2 holds the partner point, the PLC input card -A1 whose
// contact image lists its two inputs, and an alias of -M2; page 3 the two PLC inputs of -A1 and a wire number; page
// 4 the page index and the device list of the project. The card -A2 (page 2) and the lamp -P1 (page 3) are devices
// named by their own designation whose kind is written in lower case ("mMod_K", "mGer_P"): a case the saves keep.
Package PumpControl() {
    Package p;
    p.name = "Pumps.vrf";
    std::string a = PageNumberField(1);
    a += "Obj Line\nljoin 1\nlsize 0.5\nline 100 900 1400 900\nEnd\n";
    a += Group(Symb(300, 700, "MGer_M", 1, 0, 1, "1LE1002") + Ken(1, 330, 700, "-M2"));
    a += Group(Symb(300, 820, "MKab_W", 2, 0, 2) + Ken(2, 330, 820, "-W1") +
               "Obj sBez\nkind 0\nsym 2\nrect 330 810 60 9\n" + Text("4G1.5") + "End\n");
    a += Group(Symb(1400, 900, "LAbb_nxt", 3, 0, 3) + "Obj sLge\nsym 3\nrect 1410 900 25 9\n" + Text("/2.1") + "End\n" +
               "Obj sBez\nkind abb\nsym 3\nrect 1410 910 30 9\n" + Text("L1") + "End\n");
    a += "Obj GBeg\nbound 100 200 400 20\nEnd\nObj Text\nrect 100 200 400 20\n" + Text("Pump 1 main circuit") +
         "End\nObj GEnd\nEnd\n";
    p.pages[1] = PageFile(1, 3,
                          Stream(1, "ETM002", "MGer_M", "Motor") + Stream(2, "ETW001", "MKab_W", "Cable") +
                              Stream(3, "ETP002", "LAbb_nxt", "Next page"),
                          a);

    std::string b = PageNumberField(2);
    b += Group(Symb(100, 900, "LAbb_prv", 4, 3, 1) + "Obj sLge\nsym 4\nrect 110 900 25 9\n" + Text("/1.9") + "End\n" +
               "Obj sBez\nkind abb\nsym 4\nrect 110 910 30 9\n" + Text("L1") + "End\n");
    b += Group(Symb(500, 700, "MMod_K", 5, 0, 2, "6ES7 221-1BF32") + Ken(5, 530, 700, "-A1") +
               "Obj sQue\nkind DI_1\nque 1\nrect 500 640 25 9\n" + Text("/3.2") + "End\n" +
               "Obj qBez\nkind 0\nque 1\nrect 540 640 40 9\n" + Text("I0.0") + "End\n" +
               "Obj sQue\nkind DI_2\nque 2\nrect 500 630 25 9\n" + Text("/3.4") + "End\n" +
               "Obj qBez\nkind 0\nque 2\nrect 540 630 40 9\n" + Text("I0.1") + "End\n");
    b += Group(Symb(900, 700, "LGer", 6, 1, 3) + Ken(6, 930, 700, "-M2") + "Obj sLge\nsym 6\nrect 930 690 25 9\n" +
               Text("/1.3") + "End\n");
    b += Group(Symb(200, 500, "mMod_K", 10, 0, 4) + Ken(10, 230, 500, "-A2"));
    p.pages[2] =
        PageFile(2, 4,
                 Stream(1, "ETP001", "LAbb_prv", "Previous page") + Stream(2, "ETI003", "MMod_K", "Input card") +
                     Stream(3, "ETM003", "LGer", "Alias") + Stream(4, "ETI004", "mMod_K", "Spare card"),
                 b);

    std::string c = PageNumberField(3);
    for (int k = 0; k < 2; ++k) {
        const int x = 200 + 200 * k;
        c += Group(Symb(x, 800, "LMod_DI", 7 + k, 5, 1) + Ken(7 + k, x + 30, 800, "-A1") + "Obj sLge\nsym " + N(7 + k) +
                   "\nrect " + N(x + 30) + " 790 25 9\n" + Text("/2.5") + "End\n");
    }
    c += Group(Symb(700, 600, "MKab_L", 9, 0, 2) + "Obj sAns\npt 700 600\nkind 0\nsym 9\nrect 710 600 20 9\n" +
               Text("101") + "End\n");
    c += Group(Symb(1000, 300, "mGer_P", 11, 0, 3) + Ken(11, 1030, 300, "-P1"));
    p.pages[3] = PageFile(3, 3,
                          Stream(1, "ETI001", "LMod_DI", "PLC input") + Stream(2, "ETW002", "MKab_L", "Wire") +
                              Stream(3, "ETL002", "mGer_P", "Lamp"),
                          c);

    std::string d = PageNumberField(4);
    d += "Obj List\nrect 100 600 700 400\nkind Pge\nlst 0\nheader 20\nheight 12\nchoice all\ncolumns 2\nfirst 1\n"
         "count 4\nrow 1\nrow 2\nrow 3\nrow 4\nend\n"
         "column pge_num\nwidth 100\ntitle\ntsize 10\ntlines 1\n" +
         Text("Page") + "end\ncolumn pge_txt\nwidth 400\ntsize 9\ntitle\ntsize 10\ntlines 1\n" + Text("Title") +
         "end\nEnd\n";
    d += "Obj List\nrect 900 600 700 400\nkind Ger\nlst 0\nheader 20\nheight 12\nchoice ken\nnumber 1\ncolumns 2\n"
         "first 1\ncount 3\nrow 1\nrow 2\nrow 5\nend\n"
         "column ger_ken\nwidth 200\ntsize 9\ntitle\ntsize 10\ntlines 1\n" +
         Text("Device") + "end\ncolumn art_typ\nwidth 300\ntsize 9\ntitle\ntsize 10\ntlines 1\n" + Text("Type") +
         "end\nEnd\n";
    p.pages[4] = PageFile(4, 0, "", d);

    std::string t = IndexHeader(4);
    t += "TYPES 2\nTyp 1\ncnt 1\ntyp 1LE1002\nbez Motor 2.2 kW\nEnd\nTyp 2\ncnt 1\ntyp 6ES7 221-1BF32\nbez Input "
         "card\nEnd\nEND\n";
    t += "KENNZEICHEN 5\n"
         "Ken 1\nused 2\nkind MGer_M\nanl A1\nort S1\ntxt M2\nEnd\n"
         "Ken 2\nused 1\nkind MKab_W\nanl A1\nort S1\ntxt W1\nEnd\n"
         "Ken 3\nused 3\nkind MMod_K\nanl A1\nort S1\ntxt A1\nEnd\n"
         "Ken 4\nused 1\nkind mMod_K\nanl A1\nort S1\ntxt A2\nEnd\n"
         "Ken 5\nused 1\nkind mGer_P\nanl A1\nort S1\ntxt P1\nEnd\nEND\n";
    t += "SYMBOLS 11\n";
    t += Sym(1, "ETM002", "MGer_M", "1.3", 300, 700, 1, 0, 1, "typ 1LE1002\n");
    t += Sym(2, "ETW001", "MKab_W", "1.3", 300, 820, 1, 0, 2, "txt 4G1.5\n");
    t += Sym(3, "ETP002", "LAbb_nxt", "1.9", 1400, 900, 1, 0, 0, "txt L1\nabb 4\n");
    t += Sym(4, "ETP001", "LAbb_prv", "2.1", 100, 900, 2, 3, 0, "txt L1\nabb 3\n");
    t += Sym(5, "ETI003", "MMod_K", "2.5", 500, 700, 2, 0, 3,
             "typ 6ES7 221-1BF32\nque DI_1\nsym 7\nnum I0.0\nend\nque DI_2\nsym 8\nnum I0.1\nend\n");
    t += Sym(6, "ETM003", "LGer", "2.9", 900, 700, 2, 1, 1);
    for (int k = 0; k < 2; ++k)
        t +=
            Sym(7 + k, "ETI001", "LMod_DI", "3." + N(2 + 2 * k), 200 + 200 * k, 800, 3, 5, 3, "mod " + N(1 + k) + "\n");
    t += Sym(9, "ETW002", "MKab_L", "3.7", 700, 600, 3, 0, 0, "ans 101\n");
    t += Sym(10, "ETI004", "mMod_K", "2.2", 200, 500, 2, 0, 4);
    t += Sym(11, "ETL002", "mGer_P", "3.6", 1000, 300, 3, 0, 5);
    t += "END\nKLEMMEN 0\nEND\nCONNECT 1\nCon 1\nsym 9\nfst 1 1\nsec 7 1\nEnd\nEND\nCABINET 0\nEND\n";
    t += "EXTENSION 0\nEND\nEOF\n";
    p.index = t;
    return p;
}

// The lines of a page file from its HEADER on: all of it but the file header's time of writing and the preview.
std::vector<std::string> PageLines(const std::string& bytes) {
    size_t at = bytes.find("\nHEADER\n");
    std::string rest = at == std::string::npos ? bytes : bytes.substr(at + 1);
    std::vector<std::string> lines;
    for (size_t from = 0; from < rest.size();) {
        size_t end = rest.find('\n', from);
        if (end == std::string::npos) end = rest.size();
        lines.push_back(rest.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// Where two files' lines part: the first line that differs on either side, with its neighbours; empty when equal.
std::string LinesDifference(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    if (want == got) return {};
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i])
        ++i;
    auto around = [&](const std::vector<std::string>& v) {
        std::string out;
        for (size_t k = i >= 3 ? i - 3 : 0; k < std::min(v.size(), i + 4); ++k)
            out += (k == i ? "  > " : "    ") + v[k] + "\n";
        return out;
    };
    return "line " + std::to_string(i + 1) + ", read:\n" + around(want) + "saved:\n" + around(got);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

// The lines two views of a package do not share, each under the page or table it belongs to.
std::string ViewDifference(const std::string& want, const std::string& got) {
    const std::vector<std::string> a = Lines(want), b = Lines(got);
    std::string out, page;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "", y = i < b.size() ? b[i] : "";
        if (x.rfind("page ", 0) == 0 && x.find(' ', 5) == std::string::npos) page = x;
        if (x != y) out += page + "\n  before: " + x + "\n  after:  " + y + "\n";
    }
    return out;
}

// The package opened in the fullest edition with every page read and bound to its page record: the project's tables
// and each page's objects as the fullest edition holds them.
std::string FullestEditionView(const fs::path& package) {
    const Edition edition = EditionCurrent();
    EditionSet(Edition::Zarvo);
    TestProjectOpen();
    // The date patterns of a German start-up, which hold the pages' own.
    for (int i = 0; i < kDateFormatCount; ++i)
        DateFormatTable[i] = ShortStringFrom(kDateFormatBuiltIn[i]);
    std::string out;
    EXPECT_EQ(ProOpenMain(package.string()), kStatusOK) << package;
    std::vector<GraphicRecord*> pages;
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        GraphicRecord* page = GraphicCreatePage(0, 0);
        EXPECT_EQ(DocReadPage(package.string(), page, PgeGetFileNumber(i)), kStatusOK) << i;
        PgeSetView(i, page);
        page->owner = int32_t(i);
    }
    out = DumpProject();
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        out += "page " + std::to_string(i) + "\n" + DumpPage(PgeGetView(i));
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeDisposeView(i);
    TestProjectClose();
    EditionSet(edition);
    return out;
}

class PackagePagesCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::string(TestBinaryDir()) + "/package_pages_corpus/";
        fs::create_directories(folder_);
    }
    void TearDown() override {
        if (edition_.Running()) edition_.Stop();
        EditionSet(Edition::Zarvo);
    }

    int Answer(const AlertSpec& a) {
        alerts_.push_back(a.message + " / " + a.informative);
        return 1;
    }

    // The file opened alone in the edition, as the program opens the files it is given, saved there unchanged and
    // closed; what went wrong, empty when nothing did.
    std::string OpenSaveClose(Edition edition, const std::string& path, const std::string& shot) {
        alerts_.clear();
        edition_.Start(edition, temp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
        ShellOpenFiles({path});
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        std::string problem;
        std::vector<Win*> windows = PageDocumentWindows();
        if (windows.size() != 1) {
            problem = "opened " + std::to_string(windows.size()) + " windows";
        } else {
            Win* window = windows[0];
            if (WinIsModified(window)) problem = "opened and not touched, yet modified";
            if (!shot.empty()) {
                EXPECT_TRUE(WriteWindowPNG(window, folder_ + shot));
            }
            if (DocSave(window) != kStatusOK) problem += " the save failed";
        }
        if (!alerts_.empty()) problem += " alert: " + alerts_[0];
        edition_.Stop();
        return problem;
    }

    TempFolder temp_;
    std::string folder_;
    std::vector<std::string> alerts_;
    PageDocumentEdition edition_;
};

TEST_F(PackagePagesCorpus, EveryPageOpenedAloneInASmallerEditionIsSavedAsItWasRead) {
    for (const Package& package : {MotorStarter(), PumpControl()}) {
        SCOPED_TRACE(package.name);
        const fs::path original = temp_ / package.name;
        WritePackage(package, original);
        const std::string before = FullestEditionView(original);
        for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
            const std::string name = edition == Edition::Dornel ? "dornel" : "fennik";
            SCOPED_TRACE(name);
            const fs::path back = temp_ / (name + "-" + package.name);
            WritePackage(package, back);
            for (const auto& [number, bytes] : package.pages) {
                SCOPED_TRACE("page " + std::to_string(number));
                const std::string first = temp_ / (name + "1.vrd"), second = temp_ / (name + "2.vrd");
                WriteFile(first, bytes);
                // The main circuit as the edition shows it alone: the contacts keep the designation of their coil.
                const std::string shot = number == 1 ? name + "-" + package.name + "-page1.png" : "";
                EXPECT_EQ(OpenSaveClose(edition, first, shot), "");
                fs::copy_file(first, second, fs::copy_options::overwrite_existing);
                EXPECT_EQ(OpenSaveClose(edition, second, ""), "");
                EXPECT_TRUE(LinesDifference(PageLines(bytes), PageLines(ReadBytes(first))).empty())
                    << LinesDifference(PageLines(bytes), PageLines(ReadBytes(first))) << "first save";
                EXPECT_TRUE(LinesDifference(PageLines(bytes), PageLines(ReadBytes(second))).empty())
                    << LinesDifference(PageLines(bytes), PageLines(ReadBytes(second))) << "second save";
                char file[16];
                std::snprintf(file, sizeof file, "%04d.vrd", number);
                fs::copy_file(second, back / file, fs::copy_options::overwrite_existing);
            }
            const std::string after = FullestEditionView(back);
            EXPECT_TRUE(after == before) << ViewDifference(before, after);
        }
    }
}

TEST_F(PackagePagesCorpus, APackageOpenedAndSavedInTheFullestEditionKeepsItsLines) {
    for (const Package& package : {MotorStarter(), PumpControl()}) {
        SCOPED_TRACE(package.name);
        const fs::path original = temp_ / package.name;
        WritePackage(package, original);
        TestProjectOpen();
        ASSERT_EQ(ProOpenMain(original.string()), kStatusOK);
        for (uint32_t i = 1; i <= PgeCount(); ++i) {
            GraphicRecord* page = GraphicCreatePage(0, 0);
            ASSERT_EQ(DocReadPage(original.string(), page, PgeGetFileNumber(i)), kStatusOK) << i;
            PgeSetView(i, page);
            page->owner = int32_t(i);
        }
        // Every page is new to the copy, so that the save gives each its file there.
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeSetFileNumber(i, 0);
        const fs::path copy = temp_ / ("saved-" + package.name);
        fs::create_directories(copy);
        EXPECT_EQ(ProSavePackage(copy.string(), 0), kStatusOK);
        TestProjectClose();
        EXPECT_TRUE(LinesDifference(PageLines(package.index), PageLines(ReadBytes(copy / "main.vrm"))).empty())
            << LinesDifference(PageLines(package.index), PageLines(ReadBytes(copy / "main.vrm"))) << "main.vrm";
        for (const auto& [number, bytes] : package.pages) {
            char file[16];
            std::snprintf(file, sizeof file, "%04d.vrd", number);
            EXPECT_TRUE(LinesDifference(PageLines(bytes), PageLines(ReadBytes(copy / file))).empty())
                << LinesDifference(PageLines(bytes), PageLines(ReadBytes(copy / file))) << file;
        }
    }
}

// Each page loaded as the program loads the pages of the open project holds what reading its file and refreshing every
// object gives (the load may leave out a refresh that would change nothing).
TEST_F(PackagePagesCorpus, APageLoadedFromThePackageHoldsWhatReadingAndRefreshingItsFileGives) {
    for (const Package& package : {MotorStarter(), PumpControl()}) {
        SCOPED_TRACE(package.name);
        const fs::path path = temp_ / package.name;
        WritePackage(package, path);
        TestProjectOpen();
        ASSERT_EQ(ProOpenMain(path.string()), kStatusOK);
        pro.url = path.string();
        for (uint32_t i = 1; i <= PgeCount(); ++i) {
            ASSERT_EQ(DocLoadPage(i), kStatusOK) << i;
            const std::string loaded = DumpPage(PgeGetView(i));
            GraphicRecord* page = GraphicCreatePage(uint16_t(PgeGetNumber(i)), uint16_t(PgeGetFormat(i)));
            page->owner = int32_t(i);
            ASSERT_EQ(DocReadPage(path.string(), page, PgeGetFileNumber(i)), kStatusOK) << i;
            DocRefreshPageObjects(page);
            EXPECT_EQ(loaded, DumpPage(page)) << "page " << i;
            GraphicDispose(page);
        }
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
    }
}

// The values of the lines `key` of the page file's objects of kind `object` ("Obj Symb"), in file order.
std::vector<std::string> ObjectValues(const std::string& bytes, const std::string& object, const std::string& key) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : PageLines(bytes)) {
        if (line.rfind("Obj ", 0) == 0) inside = line == object;
        if (inside && line.rfind(key + " ", 0) == 0) out.push_back(line.substr(key.size() + 1));
    }
    return out;
}

// The first entry of the page whose kind is `kind`, from `from` on; 0 when none is.
int32_t EntryOfKind(GraphicRecord* g, uint32_t kind, int32_t from = 1) {
    for (int32_t i = from; i <= ObjIndexCount(g); ++i)
        if (ObjStatusKind(ObjIndexEntry(g, i)->status) == kind) return i;
    return 0;
}

// The numbers a page document writes for its references. A symbol placed after the page opened takes a number no
// reference of the file has; a contact whose coil is a symbol of another open document names the coil by the number
// the coil's file gave it.
TEST_F(PackagePagesCorpus, APageDocumentWritesTheNumbersOfItsFileAndNewOnesBesideThem) {
    const Package package = MotorStarter();
    const std::string circuit = temp_ / "circuit.vrd", coils = temp_ / "coils.vrd", contacts = temp_ / "contacts.vrd";
    WriteFile(circuit, package.pages.at(1));
    WriteFile(coils, package.pages.at(2));
    WriteFile(contacts, package.pages.at(3));
    alerts_.clear();
    edition_.Start(Edition::Dornel, temp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
    // The main circuit alone: its references 1 to 5 and 8 to 10 are the edition's 1 to 8, and the terminal copied
    // last is the edition's 9, which the file gave the second terminal.
    ShellOpenFiles({circuit});
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
    ASSERT_EQ(PageDocumentWindows().size(), 1u);
    Win* window = PageDocumentWindows()[0];
    GraphicRecord* g = PageDocumentGraphic(window);
    int32_t head = 0;
    for (int32_t i = EntryOfKind(g, kKindBegSymbol); i > 0; i = EntryOfKind(g, kKindBegSymbol, i + 1))
        head = i;
    ASSERT_GT(head, 0);
    GraphicDeselectAll(g);
    for (int32_t i = head; i <= EntryOfKind(g, kKindSymbolEnd, head); ++i)
        ObjIndexEntry(g, i)->status |= kStatusSelected;
    GraphicRecountSelection(g);
    GraphicDuplicateSelection(g, 0);
    SymRefSyncView(g);
    GraphicDeselectAll(g);
    EXPECT_EQ(DocSave(window), kStatusOK);
    EXPECT_EQ(DocDisposeWindow(window), kStatusOK);
    const std::string saved = ReadBytes(circuit);
    std::vector<std::string> symbols = ObjectValues(saved, "Obj Symb", "sym");
    EXPECT_EQ(symbols, (std::vector<std::string>{"1", "3", "4", "5", "2", "8", "9", "10", "11"})) << saved;
    EXPECT_EQ(ObjectValues(saved, "Obj sKen", "sym").back(), "11") << "the copy's designation field names the copy";

    // The contact's page first, then its coil's: the edition numbers the contact 1 and the coil 2, which the coil's
    // file numbers 6 and names so to the contacts.
    ShellOpenFiles({contacts, coils});
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
    Win* contactWindow = nullptr;
    for (Win* w : PageDocumentWindows())
        if (WindowCopyProxyURL(w) == contacts) contactWindow = w;
    ASSERT_NE(contactWindow, nullptr);
    GraphicRecord* c = PageDocumentGraphic(contactWindow);
    const int32_t contact = EntryOfKind(c, kKindSymb);
    ASSERT_GT(contact, 0);
    const uint32_t own = ItemU32(ObjFindMainItem(c, ObjIndexEntry(c, contact)->offset), offsetof(SymbItem, symbol));
    EXPECT_NE(SymRefGetMain(own), 0u) << "the contact is linked to its coil";
    EXPECT_EQ(DocSave(contactWindow), kStatusOK);
    EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
    edition_.Stop();
    const std::string contactBytes = ReadBytes(contacts);
    EXPECT_EQ(ObjectValues(contactBytes, "Obj Symb", "sym"), std::vector<std::string>{"7"});
    EXPECT_EQ(ObjectValues(contactBytes, "Obj Symb", "ref"), std::vector<std::string>{"6"});
}

} // namespace
