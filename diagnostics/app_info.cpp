// The diagnostics viewer's window, its topic list and the value forms and line assembly every dump shares.
#include "diagnostics/app_info.h"

#include <cmath>
#include <cstdio>

#include "core/data_buffer.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/record_array.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "editing/graphic_styles.h"
#include "library/articles.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "ui/dialog_toolkit.h"
#include "ui/menu_build.h"

// Runs a modal viewer whose controls all lead to one path: a handler finds the window's content
// view, reads the chosen topic or index, and AppInfoShow fills the text area. AppInfoTopicText
// picks the dump for the topic, the dump appends blocks of lines, and AppInfoDisplayText turns the
// raw bytes into text the area can show. The handlers share the global state below, which
// AppInfoOpen has to fill before it builds the menu and the controls, because both read the topic
// from it. Dumps may leave indexes in that state, and AppInfoSelectTopic starts from them when the
// topic changes.
AppInfosState appInfos;

// ---- Value forms ----

std::string AppInfoNumber(double v) {
    // Infinities and NaN have no binary exponent to derive a digit count from, so they are
    // answered first. The leading blank keeps them as wide as the signed form.
    if (!std::isfinite(v)) return std::isnan(v) ? " nan" : (v < 0 ? "-inf" : " inf");
    double a = std::fabs(v);
    char buffer[64];
    // Zero passes here with a = 0, where e stays 0 and five digits are printed and then stripped
    // to "0". The lower bound of 1/256 leaves smaller magnitudes to the exponent form.
    if (v == 0 || (a >= 1.0 / 256.0 && a < 2147483648.0)) {
        int e = 0;
        if (a > 0) {
            std::frexp(a, &e); // a = m * 2^e with 0.5 <= m < 1, so 2^(e-1) <= a < 2^e
            e -= 1;
        }
        // 12/39 is close to log10(2), so t approximates the decimal exponent and large values get
        // fewer fraction digits. For 100, e is 6, t is 72/39 = 1 and four digits give "100.0000",
        // which ends as " 100". For 0.005, e is -8, t is -2 and seven digits are printed.
        int t = (12 * e) / 39; // truncated toward zero, as C++ division is
        // At least one fraction digit is needed for the stripping below: the point stops the loop,
        // so the zeros of a whole number such as 100 survive.
        int fraction = std::max(1, 5 - t);
        std::snprintf(buffer, sizeof buffer, "%.*f", fraction, a);
        std::string s(buffer);
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        if (s == "0") return " 0";
        return (v < 0 ? "-" : " ") + s;
    }
    // Trailing zeros stay in this form, so 4294967296 reads " 4.2950e+09".
    std::snprintf(buffer, sizeof buffer, "%.4e", a);
    return (v < 0 ? "-" : " ") + std::string(buffer);
}

std::string AppInfoHex4(uint32_t v) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", unsigned(v & 0xFFFF));
    return buffer;
}

std::string AppInfoHex8(uint32_t v) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "%08X", unsigned(v));
    return buffer;
}

// The leftmost character is bit 31 and the rightmost is bit 0, so 5 ends in "101".
std::string AppInfoBinary32(uint32_t v) {
    std::string s(32, '0');
    for (int bit = 0; bit < 32; ++bit)
        if (v & (1u << bit)) s[size_t(31 - bit)] = '1';
    return s;
}

// Ten digits hold the largest 32-bit value, 4294967295, so the width is the same for small and
// large numbers.
std::string AppInfoUnsigned10(uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%010u", unsigned(v));
    return buffer;
}

// The top byte comes first: 0x41424344 gives "ABCD". Bytes are copied unchanged, and control bytes
// are replaced later by AppInfoDisplayText.
std::string AppInfoCode(uint32_t fourCC) {
    std::string s(4, ' ');
    for (int k = 0; k < 4; ++k)
        s[size_t(k)] = char((fourCC >> (24 - 8 * k)) & 0xFF);
    return s;
}

// ---- Blocks ----

namespace {
constexpr size_t kBlockMax = 255;
} // namespace

// Excess text is dropped without a signal, and that includes the CR of a line once the block holds
// 255 bytes. A dump with much to print therefore has to split its output over several blocks.
AppInfoBlock& AppInfoBlock::Add(std::string_view s) {
    if (text_.size() >= kBlockMax) return *this;
    size_t room = kBlockMax - text_.size();
    if (s.size() > room) {
        // Cut before a UTF-8 continuation byte so that the block stays valid text.
        size_t n = room;
        // s[n] can be read because s is longer than room. With room for 3 bytes and a two-byte
        // character at offsets 2 and 3, s[3] is a continuation byte, so n drops to 2 and the
        // character is left out whole.
        while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80)
            --n;
        s = s.substr(0, n);
    }
    text_.append(s);
    return *this;
}

AppInfoBlock& AppInfoBlock::Line(std::string_view label, std::string_view value) {
    Add(label);
    Add(value);
    return CR();
}

AppInfoBlock& AppInfoBlock::Number(std::string_view label, double v) {
    return Line(label, AppInfoNumber(v));
}

// No separator is needed between the numbers, since each begins with a blank or a minus sign: 1
// and -2 read " 1-2".
AppInfoBlock& AppInfoBlock::Point(std::string_view label, float x, float y) {
    return Line(label, AppInfoNumber(x) + AppInfoNumber(y));
}

AppInfoBlock& AppInfoBlock::Rect(std::string_view label, const float (&values)[4]) {
    std::string s;
    for (float v : values)
        s += AppInfoNumber(v);
    return Line(label, s);
}

void AppInfoAppend(std::string& text, const AppInfoBlock& block) {
    text += block.Text();
}

// The header is read after the length check, so a null or too short table gives 0 and the caller
// has no record to look up. A negative count is printed as stored but returned as 0.
int32_t AppInfoTableHead(std::string& text, std::string_view title, const DataBuffer* table, int32_t index) {
    AppInfoBlock block;
    block.Add(title);
    if (!table || DataLength(table) < size_t(kRecordArrayHeaderSize)) {
        block.Add("  Nicht vorhanden!");
        AppInfoAppend(text, block);
        return 0;
    }
    int32_t count = RecordArrayHeaderCount(table);
    block.Add(AppInfoNumber(index))
        .Add(" von")
        .Add(AppInfoNumber(count))
        .Add("  bytes")
        .Add(AppInfoNumber(RecordArrayElementSize(table)))
        .Add("  size")
        .Add(AppInfoNumber(double(DataLength(table))))
        .CR();
    AppInfoAppend(text, block);
    return count > 0 ? count : 0;
}

// ---- Topics ----

int32_t AppInfoFirstTopic(uint32_t windowKind) {
    switch (windowKind) {
    case kWindowLibrary:
        return kInfoLibrary;
    case kWindowSymbolEditor:
    case kWindowSchematic:
        return kInfoObject;
    case kWindowDeviceList:
        return kInfoSymbol;
    case kWindowPartsList:
        return kInfoTyp;
    case kWindowTerminalPlan:
        return kInfoKle;
    case kWindowArticles:
        return kInfoArticle;
    default:
        return kInfoPage;
    }
}

namespace {

// The drawing record of the inspected window when it is a symbol editor or schematic window that holds one.
GraphicRecord* InspectedGraphic(const AppInfosState& state) {
    // The kind has to be tested before the cast, because other window kinds keep a different
    // record type behind the same pointer.
    uint32_t kind = WindowRecordKind(state.windowRecord);
    if (kind != kWindowSymbolEditor && kind != kWindowSchematic) return nullptr;
    return reinterpret_cast<GraphicWindowRecord*>(state.windowRecord)->graphic;
}

bool RemembersIndex(int32_t topic) {
    // These topics have a slot in the remembered array. Its last slot is 15, so a higher topic let
    // through here would index past the end.
    return (topic >= 1 && topic <= 12) || topic == kInfoExtension;
}

// The index field holds its number as text.
void SetIndexField(View* view, int32_t index) {
    DialogSetText(view, kAppInfoIndexTag, ShortStringFrom(std::to_string(index)));
}

// A handler receives just the control that fired. The content view is where the tag lookups for
// the other controls start.
View* ViewerContent(View* control) {
    Win* window = ViewGetWindow(control);
    return window ? WinGetContentView(window) : nullptr;
}

// The symbol library window, when the library subsystem has one; none until it does.
Win* LibraryWindow() {
    for (Win* w : WinList())
        if (GetWindowKind(w) == kWindowLibrary) return w;
    return nullptr;
}

// Whether the edition has a dump for the topic; the others show an empty text. The middle edition keeps no cabinet
// lists; the smallest keeps no connections and no cabinet lists either, and has no list windows to inspect.
bool TopicInEdition(int32_t topic) {
    Edition edition = EditionCurrent();
    if (edition == Edition::Zarvo) return true;
    if (topic == kInfoCabinet) return false;
    return edition != Edition::Fennik || (topic != kInfoConnection && topic != kInfoWindow);
}

} // namespace

// Topics that need a drawing record give an empty text when the inspected window has none, so a
// change of topic clears what was shown before.
std::string AppInfoTopicText(AppInfosState& state, int32_t index) {
    std::string text;
    text.reserve(1024);
    state.index = index;
    if (!TopicInEdition(state.topic)) return text;
    GraphicRecord* g = InspectedGraphic(state);
    switch (state.topic) {
    case kInfoPage:
        AppInfoDumpPage(text, index);
        break;
    case kInfoObject:
        if (g) AppInfoDumpObjectEntry(text, g, state, index);
        break;
    case kInfoSymbol:
        AppInfoDumpSymRef(text, state, index);
        break;
    case kInfoKen:
        AppInfoDumpKen(text, state, index);
        break;
    case kInfoAnl:
        AppInfoDumpAnl(text, index);
        break;
    case kInfoOrt:
        AppInfoDumpOrt(text, index);
        break;
    case kInfoPins:
        AppInfoDumpPins(text, index);
        break;
    case kInfoQue:
        AppInfoDumpQue(text, index);
        break;
    case kInfoKle:
        AppInfoDumpKle(text, state, index);
        break;
    case kInfoPotential:
        text += "Kein Handle vorhanden!";
        break;
    case kInfoConnection:
        AppInfoDumpConnection(text, index);
        break;
    case kInfoTyp:
        AppInfoDumpTyp(text, index);
        break;
    case kInfoArticle:
        AppInfoDumpArticle(text, artDatabase, index);
        break;
    case kInfoStream:
        if (g) AppInfoDumpStreamBlock(text, g, index);
        break;
    case kInfoExtension:
        if (g) AppInfoDumpExtension(text, g->extensions, index);
        break;
    case kInfoLayer:
        if (g) AppInfoDumpLayer(text, g, index);
        break;
    case kInfoGraphicStyle:
        if (g) AppInfoDumpGraphicStyle(text, g, index);
        break;
    case kInfoPrint:
        if (g) AppInfoDumpPrint(text, g->print);
        break;
    case kInfoUndo:
        if (g) AppInfoDumpUndo(text, g, index);
        break;
    case kInfoGraphicInfos:
        if (g) AppInfoDumpGraphicWindow(text, state.windowRecord);
        break;
    // The application's named styles, kept from start-up to shut-down.
    case kInfoProjectStyle:
        AppInfoDumpProjectStyle(text, StyleList, index);
        break;
    case kInfoProjectExtension:
        AppInfoDumpExtension(text, pro.extensions, index);
        break;
    case kInfoCabinet:
        AppInfoDumpCabinet(text, index);
        break;
    case kInfoProjectData:
        AppInfoDumpProjectTime(text);
        break;
    case kInfoLibrary:
        AppInfoDumpLibraryWindow(text, LibraryWindow());
        break;
    case kInfoWindow: {
        uint32_t kind = WindowRecordKind(state.windowRecord);
        // The test is a range over the window kind numbers, so a new kind placed between these two
        // would also reach the list dump. Other kinds leave the text empty.
        if (kind >= kWindowPageIndex && kind <= kWindowCabinet)
            AppInfoDumpListWindow(text, state.window);
        else if (kind == kWindowArticles)
            AppInfoDumpArticleWindow(text, state.window, artDatabase);
        break;
    }
    case kInfoMachine:
        AppInfoDumpMachine(text);
        break;
    // Number 27, the separator's place in the menu, ends here with an empty text.
    default:
        break;
    }
    return text;
}

// Walks the bytes once, copying whole UTF-8 characters and replacing what cannot be shown. The
// result may be shorter or longer in lines than the source, since CR and LF each become a line
// break, even side by side.
std::string AppInfoDisplayText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t c = uint8_t(text[i]);
        if (c == '\r' || c == '\n') {
            out += '\n';
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            out += '.';
            ++i;
            continue;
        }
        // The lead byte gives the length of the character; 0 marks a byte that cannot start one,
        // such as a stray continuation byte.
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // The length test comes before any following byte is read, so a character cut off at the
        // end of the text is not read past it. Leads C0 and C1 could start nothing but overlong
        // forms, and those above F4 lie beyond the Unicode range.
        bool whole = n > 0 && i + n <= text.size() && (n < 2 || c >= 0xC2) && (n < 4 || c <= 0xF4);
        for (size_t k = 1; whole && k < n; ++k)
            whole = (uint8_t(text[i + k]) & 0xC0) == 0x80;
        if (whole) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // One byte is consumed, not the expected length, so a good character right after a
            // broken lead still shows: C3 41 gives "?A".
            out += '?';
            ++i;
        }
    }
    return out;
}

void AppInfoShow(View* view, AppInfosState& state, int32_t index) {
    std::string text = AppInfoDisplayText(AppInfoTopicText(state, index));
    if (View* area = ViewFindByTag(view, kAppInfoTextTag)) TextViewSetText(area, text);
}

// Stepper and number field are set to the same index before the text is built, so the three agree.
// A topic with a remembered slot opens at the record another dump pointed at, for example the
// symbol of the object just shown; the others open at 0.
void AppInfoSelectTopic(View* view, AppInfosState& state, int32_t topic) {
    state.topic = topic;
    int32_t index = 0;
    if (RemembersIndex(topic)) index = state.remembered[topic];
    DialogSetIntValue(view, kAppInfoStepperTag, index);
    SetIndexField(view, index);
    DialogInvalidateFrame(view, ViewFindByTag(view, kAppInfoIndexTag));
    AppInfoShow(view, state, index);
}

// The topic number doubles as the text number within the group. The check mark follows
// appInfos.topic, which therefore has to be set before the menu is built.
Menu* AppInfoTopicMenu(int32_t textGroup) {
    Menu* menu = MenuCreate("AppInfos");
    if (!menu) return nullptr;
    for (int32_t topic = 1; topic <= kInfoWindow; ++topic) {
        MenuItem* item = MenuAddItem(menu, textGroup, uint32_t(topic), 0, {});
        if (item && topic == appInfos.topic) MenuItemSetState(item, 1);
    }
    MenuAddSeparator(menu);
    MenuItem* item = MenuAddItem(menu, textGroup, uint32_t(kInfoMachine), 0, {});
    if (item && appInfos.topic == kInfoMachine) MenuItemSetState(item, 1);
    return menu;
}

void AppInfoTopicChosen(View* control) {
    View* view = ViewerContent(control);
    if (!view) return;
    int32_t position = DialogGetPopupIndex(view, kAppInfoTopicTag);
    if (position < 0) return;
    // Menu positions count from 0 and topics from 1. The separator takes position 26, which puts
    // the last item at position 27 and makes it topic 28.
    AppInfoSelectTopic(view, appInfos, position + 1);
}

// The typed number is copied to the stepper, so that the next step goes on from it.
// AppInfoIndexStepped does the reverse and writes the field.
void AppInfoIndexTyped(View* control) {
    View* view = ViewerContent(control);
    if (!view) return;
    int32_t index = DialogGetInt(view, kAppInfoIndexTag);
    DialogSetIntValue(view, kAppInfoStepperTag, index);
    AppInfoShow(view, appInfos, index);
}

void AppInfoIndexStepped(View* control) {
    View* view = ViewerContent(control);
    if (!view) return;
    int32_t index = DialogGetIntValue(view, kAppInfoStepperTag);
    SetIndexField(view, index);
    DialogInvalidateFrame(view, ViewFindByTag(view, kAppInfoIndexTag));
    AppInfoShow(view, appInfos, index);
}

void AppInfoClose(View* control) {
    if (Win* window = ViewGetWindow(control)) DialogEnd(window, 1);
}

void AppInfoOpen(Win* window, int32_t dialogId) {
    // Clears the remembered indexes too, so nothing carries over from a window inspected earlier.
    appInfos = AppInfosState{};
    appInfos.window = window;
    appInfos.windowRecord = WindowGetRecord(window);
    uint32_t kind = WindowRecordKind(appInfos.windowRecord);
    appInfos.topic = AppInfoFirstTopic(kind);
    // The page topic starts at the page PgeFindShown gives, and below, the object topic starts at
    // the drawing's selection index.
    appInfos.remembered[kInfoPage] = int32_t(PgeFindShown());
    if (GraphicRecord* g = InspectedGraphic(appInfos)) appInfos.remembered[kInfoObject] = g->selIndex;

    constexpr double kWidth = 340, kHeight = 530;
    Win* dialog = DialogCreate(GfxRect{0, 0, kWidth, kHeight}, dialogId, 8);
    if (!dialog) return;
    View* view = WinGetContentView(dialog);
    View* ok = DialogAddOKButton(
        dialog, dialogId, [](View* button, int, void*) { AppInfoClose(button); }, nullptr);
    // The viewer only shows: Escape closes it as its one button does.
    WinSetCancelButton(dialog, ok);

    View* popup = DialogAddPopup(view, GfxRect{20, 20, 200, 20}, kAppInfoTopicTag, AppInfoTopicMenu(kAppInfoTextGroup));
    DialogSetHandler(
        popup, [](View* control, int, void*) { AppInfoTopicChosen(control); }, nullptr);
    ViewSetAutoresizing(popup, 2);
    // The inverse of the position + 1 in AppInfoTopicChosen.
    DialogSetPopupIndex(view, kAppInfoTopicTag, appInfos.topic - 1);

    View* field = DialogAddIntField(
        view, GfxRect{240, 20, 60, 20}, kAppInfoIndexTag, 0,
        [](View* control, int event, void*) {
            if (event != 0) AppInfoIndexTyped(control);
        },
        nullptr);
    ViewSetAutoresizing(field, 1);
    View* stepper = DialogAddStepper(view, GfxRect{304, 20, 20, 20}, kAppInfoStepperTag, 0, 99999, 0, 1);
    DialogSetHandler(
        stepper, [](View* control, int, void*) { AppInfoIndexStepped(control); }, nullptr);
    ViewSetAutoresizing(stepper, 1);

    View* area = DialogAddTextBox(view, GfxRect{20, 60, 300, 400});
    if (area) {
        // AppInfoShow finds the area by this tag; without it the text would be built and not
        // shown.
        ViewSetTag(area, kAppInfoTextTag);
        TextViewSetEditable(area, false);
        TextViewSetFont(area, "", 11, false, false);
        ViewSetAutoresizing(area, 2 | 16);
    }
    // Has to follow the creation of the controls, which it finds by their tags, and precede the
    // modal run, so that the window opens filled.
    AppInfoSelectTopic(view, appInfos, appInfos.topic);
    DialogRun(dialog);
}
