// DXF export sections: the HEADER variables, the TABLES that define every name the entities use, the two layout
// blocks and picture blocks of BLOCKS, and the fixed dictionaries and layouts of OBJECTS.
#include <algorithm>
#include <array>
#include <string_view>

#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/project.h"
#include "dxf/dxf_entities_out.h"
#include "dxf/dxf_export.h"
#include "fileformats/pdf_export.h"
#include "render/line_styles.h"

namespace {

// ---- HEADER

// The 198 variables in file order.
constexpr std::string_view kHeaderOrder[] = {
    "ACADVER",      "ACADMAINTVER", "DWGCODEPAGE",     "INSBASE",       "EXTMIN",        "EXTMAX",
    "LIMMIN",       "LIMMAX",       "ORTHOMODE",       "REGENMODE",     "FILLMODE",      "QTEXTMODE",
    "MIRRTEXT",     "LTSCALE",      "ATTMODE",         "TEXTSIZE",      "TRACEWID",      "TEXTSTYLE",
    "CLAYER",       "CELTYPE",      "CECOLOR",         "CELTSCALE",     "DISPSILH",      "DIMSCALE",
    "DIMASZ",       "DIMEXO",       "DIMDLI",          "DIMRND",        "DIMDLE",        "DIMEXE",
    "DIMTP",        "DIMTM",        "DIMTXT",          "DIMCEN",        "DIMTSZ",        "DIMTOL",
    "DIMLIM",       "DIMTIH",       "DIMTOH",          "DIMSE1",        "DIMSE2",        "DIMTAD",
    "DIMZIN",       "DIMBLK",       "DIMASO",          "DIMSHO",        "DIMPOST",       "DIMAPOST",
    "DIMALT",       "DIMALTD",      "DIMALTF",         "DIMLFAC",       "DIMTOFL",       "DIMTVP",
    "DIMTIX",       "DIMSOXD",      "DIMSAH",          "DIMBLK1",       "DIMBLK2",       "DIMSTYLE",
    "DIMCLRD",      "DIMCLRE",      "DIMCLRT",         "DIMTFAC",       "DIMGAP",        "DIMJUST",
    "DIMSD1",       "DIMSD2",       "DIMTOLJ",         "DIMTZIN",       "DIMALTZ",       "DIMALTTZ",
    "DIMUPT",       "DIMDEC",       "DIMTDEC",         "DIMALTU",       "DIMALTTD",      "DIMTXSTY",
    "DIMAUNIT",     "DIMADEC",      "DIMALTRND",       "DIMAZIN",       "DIMDSEP",       "DIMATFIT",
    "DIMFRAC",      "DIMLDRBLK",    "DIMLUNIT",        "DIMLWD",        "DIMLWE",        "DIMTMOVE",
    "LUNITS",       "LUPREC",       "SKETCHINC",       "FILLETRAD",     "AUNITS",        "AUPREC",
    "MENU",         "ELEVATION",    "PELEVATION",      "THICKNESS",     "LIMCHECK",      "CHAMFERA",
    "CHAMFERB",     "CHAMFERC",     "CHAMFERD",        "SKPOLY",        "TDCREATE",      "TDUCREATE",
    "TDUPDATE",     "TDUUPDATE",    "TDINDWG",         "TDUSRTIMER",    "USRTIMER",      "ANGBASE",
    "ANGDIR",       "PDMODE",       "PDSIZE",          "PLINEWID",      "SPLFRAME",      "SPLINETYPE",
    "SPLINESEGS",   "HANDSEED",     "SURFTAB1",        "SURFTAB2",      "SURFTYPE",      "SURFU",
    "SURFV",        "UCSBASE",      "UCSNAME",         "UCSORG",        "UCSXDIR",       "UCSYDIR",
    "UCSORTHOREF",  "UCSORTHOVIEW", "UCSORGTOP",       "UCSORGBOTTOM",  "UCSORGLEFT",    "UCSORGRIGHT",
    "UCSORGFRONT",  "UCSORGBACK",   "PUCSBASE",        "PUCSNAME",      "PUCSORG",       "PUCSXDIR",
    "PUCSYDIR",     "PUCSORTHOREF", "PUCSORTHOVIEW",   "PUCSORGTOP",    "PUCSORGBOTTOM", "PUCSORGLEFT",
    "PUCSORGRIGHT", "PUCSORGFRONT", "PUCSORGBACK",     "USERI1",        "USERI2",        "USERI3",
    "USERI4",       "USERI5",       "USERR1",          "USERR2",        "USERR3",        "USERR4",
    "USERR5",       "WORLDVIEW",    "SHADEDGE",        "SHADEDIF",      "TILEMODE",      "MAXACTVP",
    "PINSBASE",     "PLIMCHECK",    "PEXTMIN",         "PEXTMAX",       "PLIMMIN",       "PLIMMAX",
    "UNITMODE",     "VISRETAIN",    "PLINEGEN",        "PSLTSCALE",     "TREEDEPTH",     "CMLSTYLE",
    "CMLJUST",      "CMLSCALE",     "PROXYGRAPHICS",   "MEASUREMENT",   "CELWEIGHT",     "ENDCAPS",
    "JOINSTYLE",    "LWDISPLAY",    "INSUNITS",        "HYPERLINKBASE", "STYLESHEET",    "XEDIT",
    "CEPSNTYPE",    "PSTYLEMODE",   "FINGERPRINTGUID", "VERSIONGUID",   "EXTNAMES",      "PSVPSCALE",
};
// Adding a variable takes two steps: its name here with this count raised, and a value, either in
// a row of kHeaderValues or in a branch of WriteHeaderVariable. A name with no value goes out as a
// bare group 9, and no check catches that.
static_assert(std::size(kHeaderOrder) == 198);

// Fixed values: groups "code:text" (a string group) or "code#n" (an integer group), separated by '|', and the
// variables that take them. Variables whose value comes from the file are absent here.
struct HeaderValue {
    // The text of a string group runs to the next '|', so it cannot contain one. Numbers that must
    // keep their exact spelling, such as "0.000000000", are stored as string groups and copied as
    // they stand.
    std::string_view groups;
    std::string_view names; // blank-separated
};
// The rows are searched from the top and the first one that lists a name wins, so a name belongs
// in one row only. The order of rows does not affect the file; kHeaderOrder alone sets that.
constexpr HeaderValue kHeaderValues[] = {
    {"1:AC1015", "ACADVER"},
    {"3:ANSI_1252", "DWGCODEPAGE"},
    {"70#0",
     "ORTHOMODE QTEXTMODE DISPSILH DIMTOL DIMLIM DIMTIH DIMTOH DIMSE1 DIMSE2 DIMTAD DIMZIN DIMSHO DIMALT DIMTOFL "
     "DIMTIX DIMSOXD DIMSAH DIMCLRD DIMCLRE DIMCLRT DIMJUST DIMSD1 DIMSD2 DIMTZIN DIMALTZ DIMALTTZ DIMUPT DIMAUNIT "
     "DIMADEC DIMAZIN DIMDSEP DIMFRAC DIMTMOVE LUNITS AUNITS AUPREC LIMCHECK SKPOLY ANGDIR PDMODE SPLFRAME "
     "UCSORTHOVIEW PUCSORTHOVIEW USERI1 USERI2 USERI3 USERI4 USERI5 PLIMCHECK UNITMODE VISRETAIN CMLJUST "
     "PROXYGRAPHICS MEASUREMENT"},
    {"70#1",
     "REGENMODE FILLMODE MIRRTEXT ATTMODE DIMASO DIMTOLJ DIMDEC DIMTDEC LUPREC USRTIMER WORLDVIEW TILEMODE PLINEGEN "
     "PSLTSCALE"},
    {"70#2", "DIMALTD DIMALTU DIMALTTD DIMLUNIT"},
    {"70#3", "DIMATFIT SHADEDGE"},
    {"70#6", "ACADMAINTVER SPLINETYPE SURFTAB1 SURFTAB2 SURFTYPE SURFU SURFV"},
    {"70#8", "SPLINESEGS"},
    {"70#64", "MAXACTVP"},
    {"70#70", "SHADEDIF"},
    {"70#3020", "TREEDEPTH"},
    {"70#-3", "DIMLWD DIMLWE"},
    {"40:0.0",
     "DIMASZ DIMTP DIMTM DIMTVP DIMALTRND FILLETRAD ELEVATION PELEVATION THICKNESS CHAMFERA CHAMFERB CHAMFERC "
     "CHAMFERD PDSIZE PLINEWID USERR1 USERR2 USERR3 USERR4 USERR5 PSVPSCALE"},
    {"40:1.0", "LTSCALE TRACEWID CELTSCALE DIMSCALE DIMRND DIMDLE DIMEXE DIMTSZ DIMLFAC DIMTFAC CMLSCALE"},
    {"40:2.5", "TEXTSIZE"},
    {"40:3.5", "DIMTXT"},
    {"40:0.0625", "DIMEXO"},
    {"40:0.38", "DIMDLI"},
    {"40:0.09", "DIMCEN DIMGAP"},
    {"40:25.4", "DIMALTF"},
    {"40:0.1", "SKETCHINC"},
    {"40:0.000000000", "TDCREATE TDUCREATE TDUPDATE TDUUPDATE TDINDWG TDUSRTIMER"},
    {"50:0.0", "ANGBASE"},
    {"10:0.0|20:0.0|30:0.0",
     "INSBASE UCSORG UCSORGTOP UCSORGBOTTOM UCSORGLEFT UCSORGRIGHT UCSORGFRONT UCSORGBACK PUCSORG PUCSORGTOP "
     "PUCSORGBOTTOM PUCSORGLEFT PUCSORGRIGHT PUCSORGFRONT PUCSORGBACK PINSBASE"},
    {"10:1.0|20:0.0|30:0.0", "UCSXDIR PUCSXDIR"},
    {"10:0.0|20:1.0|30:0.0", "UCSYDIR PUCSYDIR"},
    {"10:1.000000E+20|20:1.000000E+20|30:1.000000E+20", "PEXTMIN"},
    {"10:-1.000000E+20|20:-1.000000E+20|30:-1.000000E+20", "PEXTMAX"},
    {"7:STANDARD", "TEXTSTYLE"},
    {"7:Standard", "DIMTXSTY"},
    {"8:0", "CLAYER"},
    {"6:Continuous", "CELTYPE"},
    {"62#256", "CECOLOR"},
    {"2:Standard", "DIMSTYLE CMLSTYLE"},
    {"1:.", "MENU"},
    {"1:", "DIMBLK DIMPOST DIMAPOST DIMBLK1 DIMBLK2 DIMLDRBLK HYPERLINKBASE STYLESHEET"},
    {"2:", "UCSBASE UCSNAME UCSORTHOREF PUCSBASE PUCSNAME PUCSORTHOREF FINGERPRINTGUID VERSIONGUID"},
    {"370#0", "CELWEIGHT"},
    {"280#1", "ENDCAPS JOINSTYLE"},
    {"290#0", "LWDISPLAY"},
    {"290#1", "XEDIT PSTYLEMODE EXTNAMES"},
    {"380#0", "CEPSNTYPE"},
};

// Compares whole blank-separated words. A plain substring search would be wrong here, because
// "DIMBLK" also occurs inside "DIMBLK1" and "UCSORG" inside "PUCSORG".
bool NameListHas(std::string_view names, std::string_view name) {
    size_t at = 0;
    while (at < names.size()) {
        size_t end = names.find(' ', at);
        // The last name has no blank after it, so its end is the end of the list; the step past it
        // then ends the loop.
        if (end == std::string_view::npos) end = names.size();
        if (names.substr(at, end - at) == name) return true;
        at = end + 1;
    }
    return false;
}

// Reads the integers of the group lists in this file: an optional minus and then digits, with no
// check for other characters or overflow. "-3" gives -3, "3020" builds up as 3, 30, 302, 3020, and
// an empty text gives 0.
int32_t ParseInt(std::string_view s) {
    int32_t v = 0;
    bool negative = !s.empty() && s[0] == '-';
    for (char ch : s.substr(negative ? 1 : 0))
        v = v * 10 + (ch - '0');
    return negative ? -v : v;
}

// Writes "code:text" and "code#n" groups separated by '|'.
void WriteGroupList(DXFExportContext& c, std::string_view groups) {
    size_t at = 0;
    // Every group must contain a ':' or '#', because the mark found below is used as an index
    // without a check. The list therefore must not be empty or end in '|': with "70#0|" the loop
    // would run once more on an empty group.
    while (at <= groups.size()) {
        size_t end = groups.find('|', at);
        if (end == std::string_view::npos) end = groups.size();
        std::string_view group = groups.substr(at, end - at);
        // The first mark alone splits the group, so the text after it may hold further marks. "1:"
        // is valid and writes group 1 with an empty text.
        size_t mark = group.find_first_of(":#");
        int32_t code = ParseInt(group.substr(0, mark));
        if (group[mark] == ':')
            DXFWriteGroupString(c, code, group.substr(mark + 1));
        else
            DXFWriteGroupInt(c, code, ParseInt(group.substr(mark + 1)));
        at = end + 1;
    }
}

// Writes the name as group 9 and then its value groups. Values that depend on the drawing come
// from the context in the branches below; the other names are looked up in kHeaderValues.
void WriteHeaderVariable(DXFExportContext& c, std::string_view name) {
    DXFWriteGroupString(c, 9, "$" + std::string(name));
    auto point2 = [&c](FloatPoint p) {
        DXFWriteGroupReal(c, 10, p.x);
        DXFWriteGroupReal(c, 20, p.y);
    };
    // The extents are three-dimensional points and need a group 30, which is constant because the
    // drawing is flat. The limits below are two-dimensional and stop after group 20.
    if (name == "EXTMIN" || name == "EXTMAX") {
        point2(name == "EXTMIN" ? c.extMin : c.extMax);
        DXFWriteGroupString(c, 30, "0.0");
    } else if (name == "LIMMIN" || name == "PLIMMIN") {
        // Model space and paper space share one pair of limits, so the two variables of each pair
        // come out equal.
        point2(c.limMin);
    } else if (name == "LIMMAX" || name == "PLIMMAX") {
        point2(c.limMax);
    } else if (name == "INSUNITS") {
        DXFWriteGroupInt(c, 70, c.insUnits);
    } else if (name == "HANDSEED") {
        // The handles used by later sections are not known yet, so this is a placeholder of fixed
        // width. What is patched in must also be five characters long, or the bytes after it would
        // be damaged.
        DXFWriteGroupString(c, 5, "0FFFF");
        // The count is taken after the group is written, so it lies past the text and its line
        // end. With 1007 bytes written, the text starts at offset 1000.
        c.handSeedPos = DXFWritten(c) - 7; // the five characters before CR LF
    } else {
        for (const HeaderValue& v : kHeaderValues)
            if (NameListHas(v.names, name)) {
                WriteGroupList(c, v.groups);
                return;
            }
    }
}

// The 198 variables in file order; $HANDSEED's place is kept for the patch at the end.
void DXFWriteHeaderVariables(DXFExportContext& c) {
    for (std::string_view name : kHeaderOrder)
        WriteHeaderVariable(c, name);
}

// ---- TABLES

void TableBegin(DXFExportContext& c, std::string_view name, std::string_view handle, int32_t count) {
    // The record count goes into the head before any record exists, and this code does not go back
    // to correct it. Each table writer must therefore know its exact number beforehand, by
    // constant, by formula or by a counting pass.
    DXFWriteGroupString(c, 0, "TABLE");
    DXFWriteGroupString(c, 2, name);
    DXFWriteGroupString(c, 5, handle);
    DXFWriteGroupString(c, 100, "AcDbSymbolTable");
    DXFWriteGroupInt(c, 70, count);
}

void TableEnd(DXFExportContext& c) {
    DXFWriteGroupString(c, 0, "ENDTAB");
}

// Record head: fixed handle when given, else the next running handle.
void RecordBegin(DXFExportContext& c, std::string_view type, std::string_view handle, std::string_view subclass) {
    // The fixed handles in this file are hexadecimal texts from 1 to 23, and other records refer
    // to several of them by value. Handles must be unique in a DXF file, so the running handles
    // have to stay clear of that range.
    DXFWriteGroupString(c, 0, type);
    if (handle.empty())
        DXFWriteHandle(c);
    else
        DXFWriteGroupString(c, 5, handle);
    DXFWriteGroupString(c, 100, "AcDbSymbolTableRecord");
    DXFWriteGroupString(c, 100, subclass);
}

// Without a drawing the sheet is empty, and the sizes derived from it in the viewport and the
// layouts come out as zero.
FloatRect SheetOf(const DXFExportContext& c) {
    return c.drawing ? PageSheetRect(c.drawing) : FloatRect{0, 0, 0, 0};
}

void DXFWriteVportTable(DXFExportContext& c) {
    FloatRect sheet = SheetOf(c);
    TableBegin(c, "VPORT", "7", 1);
    RecordBegin(c, "VPORT", "15", "AcDbViewportTableRecord");
    DXFWriteGroupString(c, 2, "*ACTIVE");
    DXFWriteGroupInt(c, 70, 0);
    WriteGroupList(c, "10:0.0|20:0.0|11:1.0|21:1.0");
    // The view is centred on the middle of the scaled sheet: a width of 400 at a scale of 0.5 is
    // 200 units in the file, so the centre lies at 100.
    DXFWriteGroupReal(c, 12, double(sheet.w) * c.scale * 0.5);
    DXFWriteGroupReal(c, 22, double(sheet.h) * c.scale * 0.5);
    WriteGroupList(c, "13:0.0|23:0.0|14:1.0|24:1.0|15:10.0|25:10.0|16:0.0|26:0.0|36:1.0|17:0.0|27:0.0|37:0.0");
    DXFWriteGroupReal(c, 40, double(sheet.w) * c.scale);
    WriteGroupList(c, "41:1.41|42:50.0|43:0.0|44:0.0|50:0.0|51:0.0|71#0|72#100|73#1|74#3|75#0|76#0|77#0|78#0|281#0|"
                      "65#1|110:0.0|120:0.0|130:0.0|111:1.0|121:0.0|131:0.0|112:0.0|122:1.0|132:0.0|79#0|146:0.0");
    TableEnd(c);
}

// Kinds 1 to 12 sit at index kind - 1, and the last entry belongs to kind 33. Inserting a picture
// in the middle would shift the descriptions of the kinds after it.
constexpr std::string_view kLtypePictures[13] = {
    ". . . . . . . . . . . .", "_ _ _ _ _ _ _ _ _ _ _ _", "__ __ __ __ __ __ __ __", "___ ___ ___ ___ ___ ___",
    "_ . _ . _ . _ . _ . _ .", "__ . __ . __ . __ . __ ", "___ . ___ . ___ . ___ .", "__ __ . __ __ . __ __ .",
    "__ . . __ . . __ . . __", "___ . . ___ . . ___ . .", "____ . . ____ . . ____ ", "__ __ . . __ __ . . __ ",
    "_ _ _ _ _ _ _ _ _ _ _ _"};

// The description of a built-in dash kind (1 to 12 and 33); "" for the others.
std::string_view DXFLtypePicture(int32_t kind) {
    if (kind >= 1 && kind <= 12) return kLtypePictures[kind - 1];
    return kind == 33 ? kLtypePictures[12] : std::string_view();
}

// Writes one dash pattern as a line type with a running handle. The name must be the one
// DXFLineTypeName returns for the same dash, since entities refer to line types by name.
void DXFWriteLtypeRecord(DXFExportContext& c, const DashPattern& p, const std::string& name, std::string_view picture) {
    RecordBegin(c, "LTYPE", "", "AcDbLinetypeTableRecord");
    DXFWriteGroupString(c, 2, name);
    DXFWriteGroupInt(c, 70, 0);
    DXFWriteGroupString(c, 3, picture);
    DXFWriteGroupInt(c, 72, 65);
    // Group 73 must equal the number of group 49 entries that follow, so the clamped count serves
    // both. A count of 12 writes ten lengths, and a negative one writes none.
    int32_t n = std::clamp(p.count, 0, 10);
    DXFWriteGroupInt(c, 73, n);
    // The period and the single lengths take the same scale, so their proportion is kept in the
    // file.
    DXFWriteGroupReal(c, 40, double(p.period) * c.scale);
    for (int32_t k = 0; k < n; ++k) {
        // The pattern keeps positive lengths; the file marks every second one, a gap, negative.
        double length = double(p.lengths[k]) * c.scale;
        DXFWriteGroupReal(c, 49, (k & 1) ? -length : length);
        // Each length needs its own group 74; 0 marks a plain dash or gap without an embedded
        // shape or text.
        DXFWriteGroupInt(c, 74, 0);
    }
}

// For the line types without a pattern: no elements and a total length of zero. They take fixed
// handles, unlike the dash records.
void WriteFixedLtype(DXFExportContext& c, std::string_view name, std::string_view handle, std::string_view picture) {
    RecordBegin(c, "LTYPE", handle, "AcDbLinetypeTableRecord");
    DXFWriteGroupString(c, 2, name);
    DXFWriteGroupInt(c, 70, 0);
    DXFWriteGroupString(c, 3, picture);
    DXFWriteGroupInt(c, 72, 65);
    DXFWriteGroupInt(c, 73, 0);
    DXFWriteGroupString(c, 40, "0.0");
}

void DXFWriteLtypeTable(DXFExportContext& c) {
    // Three fixed records, twelve dash kinds, kind 33 and the drawing's dashes.
    TableBegin(c, "LTYPE", "4", 16 + c.dashStyles);
    // ByBlock and ByLayer are the reserved names through which an entity inherits its line type.
    // Continuous is the one that the layer records and $CELTYPE name.
    WriteFixedLtype(c, "ByBlock", "11", "");
    WriteFixedLtype(c, "ByLayer", "12", "");
    WriteFixedLtype(c, "Continuous", "13", "Solid line");
    // The names of these twelve records, of the record for 33 and of the drawing's own dashes must
    // cover what DXFLineTypeName can return. The number of records must also stay equal to the sum
    // passed to TableBegin above.
    for (int32_t kind = 1; kind <= 12; ++kind) {
        DashPattern p{};
        DashForKind(p, 1.0f, kind);
        DXFWriteLtypeRecord(c, p, DXFNumberedName("dash_0000", uint32_t(kind)), DXFLtypePicture(kind));
    }
    // Kind 33 is spelled out here instead of coming from DashForKind: two lengths of 8 in a period
    // of 16. At a scale of 0.5 the file gets a period of 8, a dash of 4 and a gap of -4.
    DashPattern wide{2, 16, {8, 8}};
    DXFWriteLtypeRecord(c, wide, "dash_0033", DXFLtypePicture(33));
    // The drawing's own dashes go under the name the entities use for them: their dash value 256 + N.
    RecordArray* styles = c.drawing ? c.drawing->styles : nullptr;
    for (int32_t n = 1; n <= c.dashStyles; ++n) {
        DashPattern p{};
        // A dash that cannot be read still gets a record, with an empty pattern. Skipping it would
        // make the table's count wrong and leave entities that use its name without a definition.
        if (!StyleGetDash(styles, p, n)) p = {};
        // The third dash of the drawing, for example, is written under number 259. It has no
        // description, as the pictures cover built-in kinds only.
        DXFWriteLtypeRecord(c, p, DXFNumberedName("dash_0000", uint32_t(256 + n)), "");
    }
    TableEnd(c);
}

// Layers written after "0": not deleted, and their file name is not "0".
bool LayerIsWritten(DXFExportContext& c, int32_t i) {
    // DXFWriteLayerTable relies on this test before it dereferences the record and indexes
    // layerNames, so the null check and the bounds check must stay. It reads c.drawing unchecked;
    // without a drawing the caller's count is 0 and the test is not reached.
    GraphicLayer* layer = LayerRecord(c.drawing->layers, i);
    if (!layer || (layer->bits & kLayerDeleted)) return false;
    // A layer whose file name is "0" shares the fixed record at the head of the table; a second
    // record of that name would be a duplicate.
    return size_t(i) < c.layerNames.size() && c.layerNames[size_t(i)] != "0";
}

void DXFWriteLayerRecord(DXFExportContext& c, const GraphicLayer& layer, const std::string& name);

void DXFWriteLayerTable(DXFExportContext& c) {
    int32_t count = c.drawing ? LayerCount(c.drawing) : 0;
    int32_t written = 0;
    // The first pass only counts, because the table head needs the number. Both passes use the
    // same test, so the count and the records agree; a condition added to one alone would break
    // that.
    for (int32_t i = 1; i < count; ++i)
        if (LayerIsWritten(c, i)) ++written;
    TableBegin(c, "LAYER", "2", 1 + written);
    RecordBegin(c, "LAYER", "14", "AcDbLayerTableRecord");
    // Handle 1D in group 390 is the plot style placeholder that DXFWriteStyleObjects writes in
    // OBJECTS. The records of the other layers point to it too, so the handle must change in all
    // these places together.
    WriteGroupList(c, "2:0|70#0|62#7|6:Continuous|290#1|370#-3|390:1D");
    for (int32_t i = 1; i < count; ++i) {
        if (!LayerIsWritten(c, i)) continue;
        DXFWriteLayerRecord(c, *LayerRecord(c.drawing->layers, i), c.layerNames[size_t(i)]);
    }
    TableEnd(c);
}

void DXFWriteLayerRecord(DXFExportContext& c, const GraphicLayer& layer, const std::string& name) {
    RecordBegin(c, "LAYER", "", "AcDbLayerTableRecord");
    DXFWriteGroupString(c, 2, name);
    // This bit decides whether the layer's own colour, flags and plot setting are used. Without it
    // the layer is written with flags 0, colour 7 and plotting on.
    bool dxf = (layer.bits & kLayerDXF) != 0;
    // A colour number outside 1 to 255 would make readers refuse the layer; such a layer shows in white.
    int32_t colour = dxf ? layer.color : 7;
    // Negative numbers down to -255 pass, since DXF uses the sign to mark a layer that is switched
    // off. So -5 stays -5, while 0 and 300 both become 7.
    if (colour == 0 || colour < -255 || colour > 255) colour = 7;
    // Only the low seven bits of the flags reach the file: 0x84 is written as 4.
    DXFWriteGroupInt(c, 70, dxf ? layer.flags & 0x7F : 0);
    DXFWriteGroupInt(c, 62, colour);
    DXFWriteGroupString(c, 6, "Continuous");
    // The condition groups as (!dxf || plot bit) ? 1 : 0, so a layer without DXF properties is
    // plotted whatever its plot bit says.
    DXFWriteGroupInt(c, 290, !dxf || (layer.bits & kLayerPlot) ? 1 : 0);
    DXFWriteGroupInt(c, 370, -3);
    DXFWriteGroupString(c, 390, "1D");
}

// Pairs a text style name used in the file with the font file that readers load for it.
struct StyleFont {
    std::string_view name, file;
};
constexpr StyleFont kStyleFonts[] = {
    {"Arial", "arial.ttf"},        {"ArialB", "arialbd.ttf"},      {"ArialBI", "arialbi.ttf"},
    {"ArialI", "ariali.ttf"},      {"ArialN", "arialn.ttf"},       {"ArialNB", "arialnb.ttf"},
    {"ArialNBI", "arialnbi.ttf"},  {"ArialNI", "arialni.ttf"},     {"Helvetica", "arial.ttf"},
    {"HelveticaB", "arialbd.ttf"}, {"HelveticaBI", "arialbi.ttf"}, {"HelveticaI", "ariali.ttf"},
    {"Courier", "cour.ttf"},       {"CourierB", "courbd.ttf"},     {"CourierBI", "courbi.ttf"},
    {"CourierI", "couri.ttf"},     {"Times", "times.ttf"},         {"TimesB", "timesbd.ttf"},
    {"TimesBI", "timesbi.ttf"},    {"TimesI", "timesi.ttf"},       {"Symbol", "symbol.ttf"},
};

void DXFWriteStyleRecord(DXFExportContext& c, std::string_view name, std::string_view file, std::string_view handle) {
    RecordBegin(c, "STYLE", handle, "AcDbTextStyleTableRecord");
    DXFWriteGroupString(c, 2, name);
    // A height of 0.0 in group 40 leaves the height open, so that each text brings its own.
    WriteGroupList(c, "70#0|40:0.0|41:1.0|50:0.0|71#0|42:0.0");
    DXFWriteGroupString(c, 3, file);
    DXFWriteGroupString(c, 4, "");
}

void DXFWriteStyleTable(DXFExportContext& c) {
    // One more than the fonts, for STANDARD: 21 fonts give a count of 22.
    TableBegin(c, "STYLE", "3", int32_t(std::size(kStyleFonts)) + 1);
    // STANDARD needs the fixed handle 17 because the dimension style refers to it through its
    // group 340. The font styles are found by name and can take running handles.
    DXFWriteStyleRecord(c, "STANDARD", "TXT.SHX", "17");
    for (const StyleFont& f : kStyleFonts)
        DXFWriteStyleRecord(c, f.name, f.file, "");
    TableEnd(c);
}

// A table without records still gets its head, with a count of 0, and its end.
void WriteEmptyTable(DXFExportContext& c, std::string_view name, std::string_view handle) {
    TableBegin(c, name, handle, 0);
    TableEnd(c);
}

void DXFWriteViewTable(DXFExportContext& c) {
    WriteEmptyTable(c, "VIEW", "5");
}

void DXFWriteUcsTable(DXFExportContext& c) {
    WriteEmptyTable(c, "UCS", "6");
}

void DXFWriteAppidTable(DXFExportContext& c) {
    TableBegin(c, "APPID", "8", 1);
    RecordBegin(c, "APPID", "16", "AcDbRegAppTableRecord");
    // ACAD is the application name under which the standard extended data of entities is
    // registered.
    DXFWriteGroupString(c, 2, "ACAD");
    DXFWriteGroupInt(c, 70, 0);
    TableEnd(c);
}

void DXFWriteDimstyleTable(DXFExportContext& c) {
    TableBegin(c, "DIMSTYLE", "9", 1);
    // This table carries a second subclass mark and a group 71 after the common head, which
    // TableBegin does not write.
    DXFWriteGroupString(c, 100, "AcDbDimStyleTable");
    DXFWriteGroupInt(c, 71, 0);
    // RecordBegin cannot be used here: a DIMSTYLE record is the exception that carries its handle
    // in group 105 instead of 5.
    DXFWriteGroupString(c, 0, "DIMSTYLE");
    DXFWriteGroupString(c, 105, "18");
    DXFWriteGroupString(c, 100, "AcDbSymbolTableRecord");
    DXFWriteGroupString(c, 100, "AcDbDimStyleTableRecord");
    WriteGroupList(c, "2:Standard|70#0|3:|4:|40:1.0|41:3.0|42:2.0|43:10.0|44:2.0|45:0.0|46:0.0|47:0.0|48:0.0|"
                      "71#0|72#0|73#0|74#0|75#0|76#0|77#1|78#0|79#0|140:3.5|141:-1.0|142:0.0|143:25.4|144:1.0|"
                      "145:1.0|146:1.0|147:0.5|148:0.0|170#0|171#2|172#0|173#0|174#0|175#0|176#0|177#0|178#0|"
                      "179#0|271#4|272#4|273#2|274#2|275#0|276#0|277#2|278#46|279#0|280#0|281#0|282#0|283#1|"
                      "284#0|285#0|286#0|288#0|340:17|341:0|342:0|343:0|344:0|371#-2|372#-2");
    TableEnd(c);
}

// The picture blocks of a store: records of type 'xStm' in use, numbered by their place in the store.
template <class F> void ForEachPictureBlock(RecordArray* store, F&& visit) {
    // Records count from 1 up to and including the count, and a null store visits nothing. The
    // visitor gets the place in the store, not a running number: if only records 1 and 4 qualify,
    // it sees 1 and 4. Counting, the block records and the blocks all use this walk, which keeps
    // their numbers and names in step.
    int32_t count = store ? GraphicExtCount(store) : 0;
    for (int32_t i = 1; i <= count; ++i) {
        ExtensionHead* head = GraphicExtRecord(store, i);
        if (head && head->type == kExtStream && head->uses >= 1) visit(i);
    }
}

// The name is built from the template and the store number, the same pair that
// DXFWriteStreamBlocks passes on for the block itself. The 0 in group 340 says that no layout
// belongs to this block.
void DXFWriteBlockRecord(DXFExportContext& c, std::string_view templ, int32_t i) {
    RecordBegin(c, "BLOCK_RECORD", "", "AcDbBlockTableRecord");
    DXFWriteGroupNumbered(c, 2, templ, uint32_t(i));
    DXFWriteGroupString(c, 340, "0");
}

void DXFWriteBlockRecordTable(DXFExportContext& c) {
    RecordArray* own = c.drawing ? c.drawing->extensions : nullptr;
    // The count holds every record that follows, the project's pictures too.
    int32_t pictures = 0;
    ForEachPictureBlock(own, [&](int32_t) { ++pictures; });
    ForEachPictureBlock(pro.extensions, [&](int32_t) { ++pictures; });
    // The two extra records are the model space and paper space blocks.
    TableBegin(c, "BLOCK_RECORD", "1", pictures + 2);
    // The two layout blocks and their layouts refer to each other by handle: A and B name layouts
    // 20 and 21 in group 340, and WriteLayout points back to A and B in its last group 330.
    RecordBegin(c, "BLOCK_RECORD", "A", "AcDbBlockTableRecord");
    WriteGroupList(c, "2:*Model_Space|340:20");
    RecordBegin(c, "BLOCK_RECORD", "B", "AcDbBlockTableRecord");
    WriteGroupList(c, "2:*Paper_Space|340:21");
    // Both stores number their records from 1, so separate templates keep a drawing picture and a
    // project picture with the same number apart.
    ForEachPictureBlock(own, [&](int32_t i) { DXFWriteBlockRecord(c, "SYM_0000", i); });
    ForEachPictureBlock(pro.extensions, [&](int32_t i) { DXFWriteBlockRecord(c, "EXT_0000", i); });
    TableEnd(c);
}

// ---- BLOCKS and OBJECTS

void WriteLayoutBlock(DXFExportContext& c, std::string_view name, std::string_view begin, std::string_view end,
                      bool paper) {
    // Writes a block with nothing in it: ENDBLK follows the head at once. The two parts are
    // separate objects and need a handle each.
    DXFWriteGroupString(c, 0, "BLOCK");
    DXFWriteGroupString(c, 5, begin);
    DXFWriteGroupString(c, 100, "AcDbEntity");
    // Group 67 marks paper space. It is left out for model space, where 0 is the default, and must
    // appear in the BLOCK and the ENDBLK alike.
    if (paper) DXFWriteGroupInt(c, 67, 1);
    DXFWriteGroupString(c, 8, "0");
    DXFWriteGroupString(c, 100, "AcDbBlockBegin");
    DXFWriteGroupString(c, 2, name);
    DXFWriteGroupInt(c, 70, 0);
    WriteGroupList(c, "10:0.0|20:0.0|30:0.0");
    DXFWriteGroupString(c, 3, name);
    DXFWriteGroupString(c, 1, "");
    DXFWriteGroupString(c, 0, "ENDBLK");
    DXFWriteGroupString(c, 5, end);
    DXFWriteGroupString(c, 100, "AcDbEntity");
    if (paper) DXFWriteGroupInt(c, 67, 1);
    DXFWriteGroupString(c, 8, "0");
    DXFWriteGroupString(c, 100, "AcDbBlockEnd");
}

void DXFWriteModelSpaceBlock(DXFExportContext& c) {
    WriteLayoutBlock(c, "*Model_Space", "D", "E", false);
}

void DXFWritePaperSpaceBlock(DXFExportContext& c) {
    // The handles are hexadecimal, so 10 is the one directly after F.
    WriteLayoutBlock(c, "*Paper_Space", "F", "10", true);
}

// The picture blocks of one store, named after the template and their number.
void DXFWriteStreamBlocks(DXFExportContext& c, RecordArray* store, std::string_view templ) {
    ForEachPictureBlock(store, [&](int32_t i) { DXFWriteStreamBlock(c, store, templ, i); });
}

// The picture blocks of the drawing, then those of the project (logos).
void DXFWriteExtensionBlocks(DXFExportContext& c) {
    // The stores and templates must match those of DXFWriteBlockRecordTable, so that every picture
    // block has a block record of the same name.
    DXFWriteStreamBlocks(c, c.drawing ? c.drawing->extensions : nullptr, "SYM_0000");
    DXFWriteStreamBlocks(c, pro.extensions, "EXT_0000");
}

// The owner as reactor, and as owner handle so that readers need not guess it.
void Reactors(DXFExportContext& c, std::string_view owner) {
    DXFWriteGroupString(c, 102, "{ACAD_REACTORS");
    DXFWriteGroupString(c, 330, owner);
    DXFWriteGroupString(c, 102, "}");
    DXFWriteGroupString(c, 330, owner);
}

// Starts a dictionary up to its subclass mark; the caller adds the entries as pairs of name (group
// 3) and handle (group 350). An empty owner is for the root dictionary, which has owner 0 and no
// reactors. The type is a parameter because a dictionary with a default entry has its own type but
// the same first subclass.
void DictionaryHead(DXFExportContext& c, std::string_view type, std::string_view handle, std::string_view owner) {
    DXFWriteGroupString(c, 0, type);
    DXFWriteGroupString(c, 5, handle);
    if (owner.empty())
        DXFWriteGroupString(c, 330, "0");
    else
        Reactors(c, owner);
    DXFWriteGroupString(c, 100, "AcDbDictionary");
}

// Writes the model layout (handle 20) or the paper layout (21) with the same sequence of groups.
// Only the model layout carries the scaled sheet size; the paper layout has zeros there.
void WriteLayout(DXFExportContext& c, bool model) {
    FloatRect sheet = SheetOf(c);
    DXFWriteGroupString(c, 0, "LAYOUT");
    DXFWriteGroupString(c, 5, model ? "20" : "21");
    Reactors(c, "1E");
    DXFWriteGroupString(c, 100, "AcDbPlotSettings");
    WriteGroupList(c, "1:|2:|4:|6:|40:0.0|41:0.0|42:0.0|43:0.0");
    if (model) {
        DXFWriteGroupReal(c, 44, double(sheet.w) * c.scale);
        DXFWriteGroupReal(c, 45, double(sheet.h) * c.scale);
    } else {
        WriteGroupList(c, "44:0.0|45:0.0");
    }
    WriteGroupList(c, "46:0.0|47:0.0|48:0.0|49:0.0|140:0.0|141:0.0|142:1.0|143:1.0");
    DXFWriteGroupInt(c, 70, model ? 1216 : 0);
    DXFWriteGroupInt(c, 72, model ? 1 : 0);
    // The AcDbLayout mark inside this list ends the plot settings and begins the layout data.
    // Codes such as 1 and 70 occur on both sides with different meanings, so groups must not move
    // across it.
    WriteGroupList(c, "73#0|74#0|7:|75#0|147:1.0|148:0.0|149:0.0|100:AcDbLayout");
    // These names must equal the entries of dictionary 1E in DXFWriteLayoutObjects, which lists
    // the layouts by name and handle.
    DXFWriteGroupString(c, 1, model ? "Model" : "Layout1");
    WriteGroupList(c, "70#0|71#0|10:0.0|20:0.0|11:0.0|21:0.0|12:0.0|22:0.0|32:0.0|14:0.0|24:0.0|34:0.0|15:0.0|"
                      "25:0.0|35:0.0|146:0.0|13:0.0|23:0.0|33:0.0|16:0.0|26:0.0|36:0.0|17:0.0|27:0.0|37:0.0|76#0");
    DXFWriteGroupString(c, 330, model ? "A" : "B");
    WriteGroupList(c, "331:0|345:0|346:0");
}

// The root dictionary, the group dictionary and the multiline style dictionary.
void DXFWriteRootDictionaries(DXFExportContext& c) {
    // The root dictionary has to be the first object of the section, as readers start from it. Its
    // entries are handles of objects written here and in the two functions below, so a new or
    // renumbered object needs its entry changed here as well.
    DictionaryHead(c, "DICTIONARY", "19", "");
    WriteGroupList(c, "280#0|281#1|3:ACAD_GROUP|350:1A|3:ACAD_MLINESTYLE|350:1B|3:ACAD_LAYOUT|350:1E|"
                      "3:ACAD_PLOTSETTINGS|350:22|3:ACAD_PLOTSTYLENAME|350:1F|3:ACAD_WIPEOUT_VARS|350:23");
    DictionaryHead(c, "DICTIONARY", "1A", "19");
    WriteGroupList(c, "280#0|281#1");
    DictionaryHead(c, "DICTIONARY", "1B", "19");
    // The one entry is the multiline style 1C, the style that $CMLSTYLE names in the header.
    WriteGroupList(c, "280#0|281#1|3:Standard|350:1C");
}

// The multiline style, the plot style name dictionary and its placeholder.
void DXFWriteStyleObjects(DXFExportContext& c) {
    DXFWriteGroupString(c, 0, "MLINESTYLE");
    DXFWriteGroupString(c, 5, "1C");
    Reactors(c, "1B");
    // Group 71 gives the number of lines in the style, and each takes three groups: offset, colour
    // and line type. Here there are two, at 0.5 and -0.5; another line needs its three groups and
    // a higher count.
    WriteGroupList(c, "100:AcDbMlineStyle|2:Standard|70#0|3:|62#0|51:90.0|52:90.0|71#2|49:0.5|62#256|6:BYLAYER|"
                      "49:-0.5|62#256|6:BYLAYER");
    // The default in group 340 and the entry Normal are the same placeholder, 1D, which is also
    // the plot style of the layers.
    DictionaryHead(c, "ACDBDICTIONARYWDFLT", "1F", "19");
    WriteGroupList(c, "281#1|3:Normal|350:1D|100:AcDbDictionaryWithDefault|340:1D");
    // The placeholder consists of its type, handle and owner only; it exists so that references to
    // 1D find an object.
    DXFWriteGroupString(c, 0, "ACDBPLACEHOLDER");
    DXFWriteGroupString(c, 5, "1D");
    Reactors(c, "1F");
}

// The two layouts, the layout and plot settings dictionaries, and the wipeout variables.
void DXFWriteLayoutObjects(DXFExportContext& c) {
    WriteLayout(c, true);
    WriteLayout(c, false);
    // The layouts stand before the dictionary that owns them. That works because the links are
    // handles, which may point forward or back in the file.
    DictionaryHead(c, "DICTIONARY", "1E", "19");
    WriteGroupList(c, "280#0|281#1|3:Layout1|350:21|3:Model|350:20");
    DictionaryHead(c, "DICTIONARY", "22", "19");
    WriteGroupList(c, "280#0|281#1");
    DXFWriteGroupString(c, 0, "WIPEOUTVARIABLES");
    DXFWriteGroupString(c, 5, "23");
    DXFWriteGroupString(c, 330, "19");
    WriteGroupList(c, "100:AcDbWipeoutVariables|70#1");
}

} // namespace

// The extents, limits and units in the context must be final before this call, since their values
// are written straight away. Only $HANDSEED keeps a position for later, in c.handSeedPos.
void DXFWriteHeaderSection(DXFExportContext& c) {
    DXFWriteGroupString(c, 0, "SECTION");
    DXFWriteGroupString(c, 2, "HEADER");
    DXFWriteHeaderVariables(c);
    DXFWriteGroupString(c, 0, "ENDSEC");
}

// The dash count and the layer file names must be complete before this call, as these tables
// define the names that entities use later.
void DXFWriteTablesSection(DXFExportContext& c) {
    DXFWriteGroupString(c, 0, "SECTION");
    DXFWriteGroupString(c, 2, "TABLES");
    DXFWriteVportTable(c);
    // The line types must stand before the layers, because a layer record names its line type.
    DXFWriteLtypeTable(c);
    DXFWriteLayerTable(c);
    DXFWriteStyleTable(c);
    DXFWriteViewTable(c);
    DXFWriteUcsTable(c);
    DXFWriteAppidTable(c);
    DXFWriteDimstyleTable(c);
    DXFWriteBlockRecordTable(c);
    DXFWriteGroupString(c, 0, "ENDSEC");
}

// The picture stores must not change between the tables and this section. Both walk them anew and
// select by type and use count, so a picture released in between would leave a block record
// without a block.
void DXFWriteBlocksSection(DXFExportContext& c) {
    DXFWriteGroupString(c, 0, "SECTION");
    DXFWriteGroupString(c, 2, "BLOCKS");
    DXFWriteModelSpaceBlock(c);
    DXFWritePaperSpaceBlock(c);
    DXFWriteExtensionBlocks(c);
    DXFWriteGroupString(c, 0, "ENDSEC");
}

// These objects use fixed handles throughout and take none from the running sequence. The block
// records and layers already refer to some of them, so the section is needed even for an empty
// drawing.
void DXFWriteObjectsSection(DXFExportContext& c) {
    DXFWriteGroupString(c, 0, "SECTION");
    DXFWriteGroupString(c, 2, "OBJECTS");
    DXFWriteRootDictionaries(c);
    DXFWriteStyleObjects(c);
    DXFWriteLayoutObjects(c);
    DXFWriteGroupString(c, 0, "ENDSEC");
}

// Gives the name under which DXFWriteLtypeTable defines a dash, or an empty text when the table
// has no record for it. With three dashes in the drawing, 12, 33 and 257 to 259 have names, while
// 0, 13, 256 and 260 give an empty text.
std::string DXFLineTypeName(const DXFExportContext& c, uint32_t dash) {
    if ((dash >= 1 && dash <= 12) || dash == 33) return DXFNumberedName("dash_0000", dash);
    if (dash > 256 && int32_t(dash - 256) <= c.dashStyles) return DXFNumberedName("dash_0000", dash);
    return "";
}

// Maps a font number and face bits to a style name from kStyleFonts, or to STANDARD for a font not
// listed. A new base name here needs its four forms in that table.
std::string DXFTextStyleName(int32_t font, int32_t face) {
    std::string base;
    switch (font) {
    case -25408:
        base = "ArialN";
        break;
    case -18400:
        base = "Arial";
        break;
    case 20:
        base = "Times";
        break;
    case 21:
    case 4684:
        base = "Helvetica";
        break;
    case 22:
        base = "Courier";
        break;
    case 23:
        // Returns before the suffixes are added, since the style table holds Symbol in one form
        // only.
        return "Symbol";
    default:
        return "STANDARD"; // the table has no bold or italic forms of the standard style
    }
    if (face & 0x01) base += 'B';
    if (face & 0x02) base += 'I';
    return base;
}
