// Marker labels: counting the rows that get a label, laying a sheet out, and the print job.
#include "lists/labels.h"

#include <algorithm>
#include <cmath>

#include "core/current_context.h"
#include "core/number_text.h"
#include "core/page_format.h"
#include "core/short_string.h"
#include "core/status.h"
#include "core/symbol_refs.h"
#include "core/text_measure.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "lists/device_list.h"
#include "lists/label_formats.h"
#include "lists/list_print.h"
#include "lists/list_window.h"
#include "platform/gfx.h"
#include "platform/print.h"
#include "platform/text.h"
#include "render/render_state.h"
#include "render/text_lines.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"

// Prints marker labels for rows of the device list, or a sheet of consecutive numbers when the
// format names no column. LabelPrint asks through the dialog hook, LabelPrintFormat checks the
// format and counts the labels, LabelPrintJob runs the print session, and LabelPrintSheet draws
// what LabelLayoutSheet has placed. The steps share the job fields of the format: the count, the
// last row taken and the start position. LabelCount has to run before each job, because laying out
// moves the row on and the job takes its number of labels from the count.
LabelDialogHook LabelPrintDialogHook = nullptr;

namespace {

// The font a label falls back on when the format's font number names no face.
constexpr int32_t kFontArial = -18400;

// Negative columns or rows count as 0, so the product cannot turn positive from two negative
// values.
int32_t Total(const LabelFormat* f) {
    return std::max(0, int32_t(f->columns)) * std::max(0, int32_t(f->rows));
}

// Only the column bits decide; the marked-only flag may be set without changing the result.
bool Numbering(const LabelFormat* f) {
    return (f->source & kLabelSourceColumnMask) == 0;
}

// The next row after the format's next row that has a label; its text, and the format's next row moved onto it.
// Empty when no row is left.
std::string LabelDrawNextRow(LabelFormat* f, ListWindowRecord* r) {
    // The next row holds the last row taken, 0 at the start, and is raised before it is read. With
    // row 1 empty and row 2 "K1", the first call returns "K1" and leaves 2, so the next call
    // begins at row 3.
    while (r && f->nextRow < r->rowCount) {
        ++f->nextRow;
        std::string text = LabelRowText(f, r, f->nextRow);
        if (!text.empty()) return text;
    }
    return {};
}

// The program's texts for the two things a label job tells the user, in the interface language.
struct LabelNote {
    const char* text[3];
};
const LabelNote kCannotPrint = {{"Die Etiketten können nicht gedruckt werden.", "The labels cannot be printed.",
                                 "Les étiquettes ne peuvent pas être imprimées."}};
// Indexed by the number of the LabelFormatFault, so the order must follow that enum; the empty
// first entry stands for None.
const LabelNote kFaultTexts[] = {
    {{"", "", ""}},
    {{"Das Formular hat keine Spalten.", "The form has no columns.", "Le formulaire n'a pas de colonnes."}},
    {{"Das Formular hat keine Zeilen.", "The form has no rows.", "Le formulaire n'a pas de rangs."}},
    {{"Breite und Höhe der Etiketten fehlen.", "The labels have no width or height.",
      "Les étiquettes n'ont pas de largeur ou de hauteur."}},
    {{"Das Papier hat keine Breite oder Höhe.", "The paper has no width or height.",
      "Le papier n'a pas de largeur ou de hauteur."}},
};
const LabelNote kNotPlaced = {{"Nicht alle Etiketten passten auf den Bogen.", "Not every label fitted on the sheet.",
                               "Toutes les étiquettes n'ont pas trouvé de place sur la feuille."}};
const LabelNote kNotPlacedCount = {{"Nicht gedruckt:", "Not printed:", "Non imprimées\u00A0:"}};

const char* Text(const LabelNote& note) {
    uint16_t language = UILanguageCount > 0 ? UILanguages[0] : kLanguageEnglish;
    // The texts are stored as German, English, French. Any other interface language, or none at
    // all, gets English.
    return note.text[language == kLanguageGerman ? 0 : language == kLanguageFrench ? 2 : 1];
}

} // namespace

LabelFormatFault LabelFormatCheck(const LabelFormat* f) {
    // A missing format is reported as one without columns. The first fault found is the one
    // returned.
    if (!f || f->columns < 1) return LabelFormatFault::NoColumns;
    if (f->rows < 1) return LabelFormatFault::NoRows;
    // Written as a negated comparison so that NaN is refused too; a test for "<= 0" would let it
    // pass.
    if (!(f->labelWidth > 0) || !(f->labelHeight > 0)) return LabelFormatFault::NoLabelSize;
    if (!(f->sheetWidth > 0) || !(f->sheetHeight > 0)) return LabelFormatFault::NoSheetSize;
    return LabelFormatFault::None;
}

std::string LabelRowText(const LabelFormat* f, ListWindowRecord* r, int32_t row) {
    if (!f || !r || row < 1 || row > r->rowCount) return {};
    int32_t ref = GerRowRecord(r, row);
    // A row without a reference gives no label, and the test also keeps 0 or less from being
    // turned into an unsigned reference number below.
    if (ref < 1) return {};
    if ((f->source & kLabelSourceMarkedOnly) && !(SymRefGetFlags(uint32_t(ref)) & kGerMarked)) return {};
    ShortString text{};
    GerCellText(text, uint32_t(ref), f->source & kLabelSourceColumnMask);
    return ShortStringToStd(text);
}

int32_t LabelCount(LabelFormat* f, ListWindowRecord* r) {
    int32_t count = 0;
    if (Numbering(f)) {
        count = Total(f);
    } else {
        // Counts with the same LabelRowText that the layout uses to skip rows, so the count and
        // the labels placed agree. Without a list the count is 0.
        for (int32_t row = 1; r && row <= r->rowCount; ++row)
            if (!LabelRowText(f, r, row).empty()) ++count;
    }
    // The field holds 16 bits, so it stops at 32767, while the returned count is not cut.
    f->count = int16_t(std::min<int32_t>(count, INT16_MAX));
    // Without this reset a second job would go on after the last row of the previous one and find
    // no text.
    f->nextRow = 0;
    f->pages = 1;
    return count;
}

int32_t LabelLayoutSheet(LabelFormat* f, ListWindowRecord* r, int32_t left, std::vector<LabelPlacement>* placed) {
    if (f->rows < 1 || f->columns < 1) return left;
    bool numbering = Numbering(f);
    int32_t position = 0;
    FloatRect rect{f->leftMargin, f->topMargin, f->labelWidth, f->labelHeight};
    for (int32_t row = 0; row < f->rows; ++row) {
        for (int32_t column = 0; column < f->columns; ++column) {
            ++position;
            // Numbering ignores both the start position and the labels left: a form of 4 by 10
            // always gets the numbers 1 to 40.
            if (numbering) {
                ShortString number = ShortStringFrom("#####");
                FillNumberTemplate(number, position);
                if (placed) placed->push_back({position, rect, ShortStringToStd(number)});
                --left;
            } else if (position - 1 >= f->start && left > 0) {
                std::string text = LabelDrawNextRow(f, r);
                if (!text.empty() && placed) placed->push_back({position, rect, text});
                --left;
            }
            // The rectangle moves on for skipped positions as well. With a margin of 5, a width of
            // 40 and a gap of 2, the columns begin at 5, 47 and 89.
            rect.x += f->labelWidth + f->horizontalGap;
        }
        rect.x = f->leftMargin;
        rect.y += f->labelHeight + f->verticalGap;
    }
    return left;
}

// A label's text, centred on one line in its rect, cut at the end when it is too long.
void LabelDrawText(const std::string& text, const FloatRect& rect, TextFont* font) {
    TextColor black{};
    // The vertical position handed over lies 70 percent down the rectangle: y 10 and height 20
    // give 24.
    TextDrawLine(rect.x, rect.y + 0.7f * rect.h, rect.w, rect.h, text, font, &black, 0.5f, TextTruncation::End);
}

int32_t LabelPrintSheet(LabelFormat* f, ListWindowRecord* r, int32_t left, uint16_t destination) {
    std::vector<LabelPlacement> placed;
    // The layout runs before the context is tested, so the format's next row and the remaining
    // count move on even when nothing can be drawn.
    left = LabelLayoutSheet(f, r, left, &placed);
    GfxContext* ctx = CurrentContext;
    if (!ctx) return left;
    if (destination == kLabelDestinationPreview) {
        GfxSetGrayStrokeColor(ctx, 0, 1);
        GfxSetLineWidth(ctx, 0.1);
        // The outlines cover every position, also those before the start. The stepping must stay
        // the same as in LabelLayoutSheet, or texts and outlines drift apart.
        FloatRect rect{f->leftMargin, f->topMargin, f->labelWidth, f->labelHeight};
        for (int32_t row = 0; row < f->rows; ++row) {
            for (int32_t column = 0; column < f->columns; ++column) {
                GfxStrokeRect(ctx, GfxRect{rect.x, rect.y, rect.w, rect.h});
                rect.x += f->labelWidth + f->horizontalGap;
            }
            rect.x = f->leftMargin;
            rect.y += f->labelHeight + f->verticalGap;
        }
    }
    // Points to millimetres.
    float size = float(f->size > 0 ? f->size : 10) * 254.0f / 720.0f;
    // A size of 0 or less is taken as 10 points, which gives about 3.53 mm. One font serves the
    // whole sheet and is released after the last label.
    TextFont* font = FontCreateCTFont(f->font, f->face & (kFaceBold | kFaceItalic), size);
    if (!font) font = FontCreateCTFont(kFontArial, f->face & (kFaceBold | kFaceItalic), size);
    for (const LabelPlacement& p : placed)
        LabelDrawText(p.text, p.rect, font);
    if (font) TextFontRelease(font);
    return left;
}

LabelJobResult LabelPrintJob(LabelFormat* f, ListWindowRecord* r) {
    LabelJobResult result;
    // This status remains when the user leaves the print dialog without printing.
    result.status = kStatusCancel;
    PrintSession* session = PrintSessionCreate();
    if (!session) {
        result.status = kStatusPrintFailed;
        return result;
    }
    // The default settings: a label sheet has nothing to do with the list's own print record. The paper is the
    // sheet the form describes (A4 in the built-in forms), whatever the locale's default paper is: on a smaller
    // paper the sheet, scaled to the paper's width, would lose its top and bottom rows of labels.
    static_cast<void>(PrintSessionSetPageFormat(session, nullptr));
    static_cast<void>(PrintSessionSetPaperSize(session, f->sheetWidth, f->sheetHeight));
    static_cast<void>(PrintSessionSetSettings(session, nullptr));
    ShortString name{};
    GetListText(name, kWindowDeviceList, 10, 16);
    PrintSessionSetJobName(session, ShortStringToStd(name));
    // The defaults are read back and only the page range is changed, so the other settings stay as
    // the session set them.
    PrintSettingsValues settings = PrintSessionGetSettings(session);
    settings.firstPage = 1;
    settings.lastPage = uint32_t(std::max<int16_t>(f->pages, 1));
    static_cast<void>(PrintSessionSetSettings(session, &settings));
    if (PrintSessionPrintDialog(session)) {
        result.destination = PrintSessionDestination(session);
        PrintFormatValues format = PrintSessionGetPageFormat(session);
        int32_t left = f->count;
        int32_t placedCount = 0;
        // The job has one page; labels that do not fit on it are reported as not placed rather
        // than carried to a second sheet.
        int status = PrintSessionRunJob(session, 1, [&](GfxContext* ctx, int) {
            RenderPassScope pass(ctx);
            CurrentContextScope current(ctx);
            if (PrintFitSheet(format, ctx, f->sheetWidth, f->sheetHeight) == 0) {
                // The difference before and after the sheet is what it used up; it feeds both the
                // result and the new start position.
                int32_t before = left;
                left = LabelPrintSheet(f, r, left, result.destination);
                placedCount += before - left;
            }
            return 0;
        });
        // A positive status is passed on as it is, a negative one becomes the general print
        // failure.
        result.status = status == 0 ? kStatusOK : status > 0 ? int32_t(status) : int32_t(kStatusPrintFailed);
        result.printed = placedCount;
        // Numbering deducts every position, so the rest can fall below 0 once the count was cut:
        // 40000 positions against 32767 leave -7233, reported as 0.
        result.notPlaced = std::max(0, left);
        if (result.status == kStatusOK && result.destination == kLabelDestinationPrinter) {
            int32_t start = std::max<int32_t>(f->start, 0) + placedCount;
            // On a sheet of 24, start 5 with 10 labels placed gives 15; start 20 with 4 placed
            // reaches 24 and returns to 0.
            f->start = int16_t(start >= Total(f) ? 0 : start);
        }
    }
    PrintSessionRelease(session);
    return result;
}

int32_t LabelPrintFormat(ListWindowRecord* r, int32_t number) {
    LabelFormat* f = LabelFormatGet(number);
    if (!f) return kStatusOK;
    if (LabelFormatFault fault = LabelFormatCheck(f); fault != LabelFormatFault::None) {
        AlertNote(Text(kCannotPrint), Text(kFaultTexts[int(fault)]));
        // The user has already been told, so the status returned differs from a print failure.
        return kStatusSilent;
    }
    f->listWindow = 0;
    LabelCount(f, r);
    LabelJobResult result = LabelPrintJob(f, r);
    // Cancelling is no error and shows no message.
    if (result.status != kStatusOK && result.status != kStatusCancel) {
        ShortString heading{};
        GetListText(heading, kWindowDeviceList, 10, 16);
        AlertFileError(ShortStringToStd(heading), kMessagePrintError, result.status);
    } else if (result.status == kStatusOK && result.notPlaced > 0) {
        AlertNote(Text(kNotPlaced), std::string(Text(kNotPlacedCount)) + " " + std::to_string(result.notPlaced));
    }
    return result.status;
}

int32_t LabelPrint(ListWindowRecord* r) {
    if (LabelFormatCurrent < 1) LabelFormatCurrent = 1;
    // Without an installed dialog nothing is printed. The current format number is read only after
    // the dialog returns, so a choice made there takes effect.
    if (LabelPrintDialogHook && LabelPrintDialogHook(r) == 1)
        static_cast<void>(LabelPrintFormat(r, LabelFormatCurrent));
    return 0;
}
