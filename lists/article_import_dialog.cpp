// The column assignment dialog of the article import: two lists side by side, the article fields on the left and
// the columns of the shown line on the right, whose rows are dragged onto the fields; the line shown, the skip
// option for a title line and the encoding the texts are read in.
#include "lists/article_import_dialog.h"

#include <cstring>
#include <filesystem>

#include "core/number_text.h"
#include "core/short_string.h"
#include "core/status.h"
#include "library/article_import.h"
#include "platform/dialog.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/dialog_toolkit.h"
#include "ui/list_box.h"
#include "ui/popup_menus.h"

namespace {

// The dialog's callbacks capture nothing, so they find the line field, stepper, skip box and
// pop-up again through these ids.
constexpr int64_t kFileText = 5;
constexpr int64_t kLineField = 8;
constexpr int64_t kLineStepper = 9;
constexpr int64_t kSkipBox = 10;
constexpr int64_t kEncodingPopup = 12;
// Must stay equal to the length of kArtImportDialogFields, which is indexed with row - 1 for rows
// 1 to 20; a larger value would read past that array.
constexpr int32_t kFieldRows = 20;

// What the dialog's callbacks share while it runs.
struct AssignDialog {
    ArtImport* context = nullptr;
    Win* window = nullptr;
    ListBox* fields = nullptr;
    ListBox* columns = nullptr;
    // Kept undecoded, so a change of encoding needs only a redraw and no second read of the file.
    std::vector<std::string> line; // the shown line's raw fields
    // The encoding the cells are drawn in while the dialog runs; the context gets its encoding
    // only on OK.
    TextEncoding encoding = kTextEncodingUTF8;
};
// Points at the local state of ArtImportDialog and is set only while that function runs; the
// callbacks reach the lists, the line and the context through it.
AssignDialog* gDialog = nullptr;
// The field list's assignment table: per row of the field list the file column given to that field, 0 none.
int32_t (&ListBoxAssignments)[kFieldAssignSize] = FieldAssign;

// The pop-up's items from 0: Mac OS Roman, Windows Latin 1, Unicode UTF-8.
TextEncoding EncodingOfIndex(int index) {
    return index == 0 ? kTextEncodingMacRoman : index == 1 ? kTextEncodingWindowsLatin1 : kTextEncodingUTF8;
}

// An encoding that is neither of the first two gives 2, so the pop-up then stands on UTF-8.
int IndexOfEncoding(TextEncoding encoding) {
    return encoding == kTextEncodingMacRoman ? 0 : encoding == kTextEncodingWindowsLatin1 ? 1 : 2;
}

// "NN " and the text of column n of the shown line in the chosen encoding, or the underscores when it is empty.
std::string ColumnText(int32_t n, const char* empty) {
    ShortString number = ShortStringFrom("00 ");
    FillNumberTemplate(number, n);
    std::string text = ShortStringToStd(number);
    // Column numbers count from 1 while the vector counts from 0. A number beyond the shown line
    // counts as empty: with 5 fields in the line, column 7 yields its number followed by the
    // placeholder.
    const std::string raw = n >= 1 && size_t(n) <= gDialog->line.size() ? gDialog->line[size_t(n - 1)] : std::string();
    if (raw.empty()) return text + empty;
    return text + ShortStringToStd(ArtImportTextUTF8(raw, gDialog->encoding));
}

std::string FieldLabel(int32_t field) {
    ShortString text;
    GetDialogText(text, kArtImportDialog, 3, field);
    return ShortStringToStd(text);
}

// Supplies the cell texts of both lists on demand, so nothing is copied into the rows and a redraw
// is enough after the line, the encoding or an assignment changes. False means that no text was
// supplied.
bool ArtImportCellText(ListBox* list, int32_t row, int32_t column, std::string& text) {
    if (gDialog == nullptr) return false;
    if (list == gDialog->fields) {
        if (column == 0) {
            // The list row holds the article field number, set when the dialog is built, and that
            // number selects the label.
            text = FieldLabel(ListBoxGetRow(list, row));
            return true;
        }
        if (column == 1) {
            int32_t n = row >= 0 && row < kFieldAssignSize ? ListBoxAssignments[row] : 0;
            // An assigned column keeps its number visible even when the shown line has no text
            // there; the underscores mark a field without an assignment.
            text = n > 0 ? ColumnText(n, "") : std::string(30, '_');
            return true;
        }
        return false;
    }
    if (list == gDialog->columns && column == 1) {
        text = ColumnText(row, "________________");
        return true;
    }
    return false;
}

void Redraw(ListBox* list) {
    if (list && list->listView) ViewInvalidate(list->listView);
}

// Both lists are redrawn because the field list also shows texts of this line beside its
// assignments. The row count is left as it was, so a shorter line shows underscores in its missing
// columns.
void ShowLine(int32_t line) {
    gDialog->line = ArtImportReadLine(*gDialog->context, line);
    Redraw(gDialog->columns);
    Redraw(gDialog->fields);
}

} // namespace

std::vector<std::string> ArtImportReadLine(ArtImport& context, int32_t line) {
    std::vector<std::string> fields;
    // Each call starts again at the beginning of the data, so lines can be asked for in any order.
    // The context's read position is moved by the call.
    context.position = context.start;
    const std::vector<uint8_t>& b = context.bytes;
    // Lines before it are skipped: each ends at the line end, a NUL byte or the end of the bytes.
    for (int32_t skip = line - 1; skip > 0 && context.position < b.size(); --skip) {
        while (context.position < b.size()) {
            uint8_t c = b[context.position++];
            if (c == 0 || c == context.lineEnd) break;
        }
    }
    if (context.position >= b.size()) return fields;
    std::string value;
    for (;;) {
        uint32_t end = ArtImportReadField(context, value);
        // Fields beyond the 63rd are still read but dropped, so that the reading goes on to the
        // end of the line.
        if (int32_t(fields.size()) < kArtImportShownColumns) fields.push_back(value);
        if (end == 0 || end == context.lineEnd) break;
    }
    // A last field that the end of the bytes cut off empty is no column.
    if (!fields.empty() && fields.back().empty() && context.position >= b.size()) fields.pop_back();
    return fields;
}

void ArtImportApplyAssignments(ArtImport& context, const int32_t* assigned, bool skipFirstLine,
                               TextEncoding encoding) {
    // Old assignments are cleared first, so a file column that no row names ends with 0 in the
    // map.
    std::memset(context.columnMap, 0, sizeof context.columnMap);
    for (int32_t row = 1; row <= kFieldRows; ++row) {
        int32_t n = assigned[row];
        // The table is turned round, from field row to column into column to field. If row 3 holds
        // 2, columnMap[1] becomes kArtImportDialogFields[2], which is 5. Numbers outside 1 to
        // kArtImportColumns are ignored.
        if (n > 0 && n <= kArtImportColumns) context.columnMap[n - 1] = uint8_t(kArtImportDialogFields[row - 1]);
    }
    if (skipFirstLine)
        context.options |= kArtImportSkipFirstLine;
    else
        context.options &= ~kArtImportSkipFirstLine;
    // The values go through the rules of their fields.
    context.options &= ~kArtImportAsRead;
    context.encoding = encoding;
}

bool ArtImportDialog(ArtImport& context) {
    AssignDialog state;
    state.context = &context;
    state.encoding = context.encoding;
    state.fields = ListBoxCreate(FourCC("LPro"), ListDrop, 20);
    state.columns = ListBoxCreate(FourCC("LArt"), ListDrag, 20);
    // The window is created only when both lists exist.
    Win* dialog = state.fields && state.columns ? DialogCreate(GfxRect{0, 0, 700, 600}, kArtImportDialog, 8) : nullptr;
    if (dialog == nullptr) {
        ListBoxDispose(state.fields);
        ListBoxDispose(state.columns);
        return false;
    }
    state.window = dialog;
    gDialog = &state;
    // The table is global and outlives the dialog, so assignments left from an earlier run are
    // removed before the lists are shown.
    for (int32_t& word : ListBoxAssignments)
        word = 0;
    ListBoxSetColumnCount(state.fields, 3);
    ListBoxSetColumn(state.fields, 0, 120, 0x2001);
    ListBoxSetColumn(state.fields, 1, 160, 0x201);
    ListBoxSetColumn(state.fields, 2, 24, 0x113);
    ListBoxSetRowCount(state.fields, kFieldRows);
    for (int32_t row = 1; row <= kFieldRows; ++row)
        ListBoxSetRow(state.fields, row, kArtImportDialogFields[row - 1]);
    // The first line decides how many columns the list offers and is also stored as the context's
    // column count, even if the dialog is cancelled later.
    state.line = ArtImportReadLine(context, 0);
    int32_t shown = int32_t(state.line.size());
    context.columns = shown;
    ListBoxSetColumnCount(state.columns, 2);
    ListBoxSetColumn(state.columns, 0, 24, 0x14);
    ListBoxSetColumn(state.columns, 1, 200, 0x601);
    ListBoxSetRowCount(state.columns, shown);
    // These rows carry no value of their own, since the cell text is found from the row number,
    // which is the file column.
    for (int32_t row = 1; row <= shown; ++row)
        ListBoxSetRow(state.columns, row, 0);
    ListBoxCellText = ArtImportCellText;

    DialogSetTitleItem(dialog, kArtImportDialog, 1);
    DialogSetSizeLimits(dialog, 700, 700, 600, 1000);
    View* content = WinGetContentView(dialog);
    // The lower controls are placed from the content height: at 600 the lists run from 80 to 482
    // and the controls start at 500.
    double h = ViewGetBounds(content).h;
    ShortString file = ShortStringFrom(std::filesystem::path(context.url).filename().string());
    GetDialogText(file, kArtImportDialog, 8, 5);
    DialogAddText(content, GfxRect{20, 40, 400, 20}, kFileText, file, 0);
    DialogAddLabel(content, GfxRect{500, 40, 116, 20}, kArtImportDialog, 7, 2);
    DialogAddIntField(
        content, GfxRect{620, 40, 36, 20}, kLineField, 1,
        [](View* field, int event, void*) {
            if (event != 1 && event != 2) return;
            // The number is held to 1 to 99 and passed on to the stepper, so the next step starts
            // from the typed line.
            int value = FieldCheckInt(field, 1, 99, 2);
            View* content = WinGetContentView(gDialog->window);
            DialogSetIntValue(content, kLineStepper, value);
            ShowLine(value);
        },
        nullptr);
    View* stepper = DialogAddStepper(content, GfxRect{660, 40, 20, 20}, kLineStepper, 1, 99, 1, 1);
    DialogSetHandler(
        stepper,
        [](View* control, int, void*) {
            // The opposite direction of the field's callback: the stepped number is written into
            // the field before the line is shown.
            int value = ControlGetValue(control);
            if (value < 1) return;
            ShortString text = ShortStringFrom(std::to_string(value));
            DialogSetText(WinGetContentView(gDialog->window), kLineField, text);
            ShowLine(value);
        },
        nullptr);
    ListBoxBuildViews(content, GfxRect{20, 80, 360, h - 198}, state.fields);
    ListBoxBuildViews(content, GfxRect{400, 80, 280, h - 198}, state.columns);
    // Rows of the column list are dropped on the field list.
    state.columns->dropView = state.fields->listView;
    DialogAddCheckBox(content, GfxRect{280, h - 100, 410, 20}, kArtImportDialog, int32_t(kSkipBox),
                      (context.options & kArtImportSkipFirstLine) ? 1 : 0);
    DialogSetAutoresize(content, kSkipBox, 8);
    View* label = DialogAddLabel(content, GfxRect{20, h - 100, 76, 20}, kArtImportDialog, 11, 1);
    if (label) ViewSetAutoresizing(label, 8);
    View* popup = DialogAddPopup(content, GfxRect{100, h - 100, 140, 20}, kEncodingPopup,
                                 PopupTextCoding(nullptr, context.encoding));
    DialogSetPopupIndex(content, kEncodingPopup, IndexOfEncoding(context.encoding));
    DialogSetAutoresize(content, kEncodingPopup, 8);
    DialogSetHandler(
        popup,
        [](View*, int, void*) {
            // Only the display changes here; the columns and their assignments do not depend on
            // the encoding.
            gDialog->encoding =
                EncodingOfIndex(DialogGetPopupIndex(WinGetContentView(gDialog->window), kEncodingPopup));
            Redraw(gDialog->columns);
            Redraw(gDialog->fields);
        },
        nullptr);
    DialogAddOKButton(
        dialog, kArtImportDialog,
        [](View* ok, int, void*) {
            View* content = WinGetContentView(ViewGetWindow(ok));
            // The choices are taken from the controls and the table before the dialog ends.
            // Cancelling never comes here, so the context's map, options and encoding stay as they
            // were.
            ArtImportApplyAssignments(*gDialog->context, ListBoxAssignments, DialogGetIntValue(content, kSkipBox) != 0,
                                      EncodingOfIndex(DialogGetPopupIndex(content, kEncodingPopup)));
            DialogEnd(ViewGetWindow(ok), 1);
        },
        nullptr);
    DialogAddCancelButton(dialog, kArtImportDialog);
    ListBoxInstallHandlers(dialog, state.columns);
    ListBoxFitColumns(state.fields);
    ListBoxFitColumns(state.columns);
    // The callbacks use the local state during this call. Afterwards the cell text hook and
    // gDialog are cleared before the lists are disposed, so neither is left pointing at the ended
    // dialog.
    int result = DialogRun(dialog);
    ListBoxCellText = nullptr;
    gDialog = nullptr;
    ListBoxDispose(state.fields);
    ListBoxDispose(state.columns);
    return result == 1;
}

// Null whenever the dialog is not running, so a caller must check the result.
ListBox* ArtImportDialogColumnList() {
    return gDialog ? gDialog->columns : nullptr;
}
