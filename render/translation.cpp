/*
 * Keeps a dictionary of source texts and translations in the global Translation record, and swaps
 * texts for their translations as they are drawn. TranslationInit installs the hooks and reads
 * just the title; TranslationSync later loads the whole text or unloads it, depending on the On
 * bit. TranslateUTF8 converts a text and hands it to TranslateText, which strips the suffix, masks
 * digits, searches the entries and then puts digits and suffix back. Unknown texts are appended in
 * memory and counted; TranslationUnload writes them out before dropping the text. A lookup keeps
 * its scratch in the same record, so two lookups must not overlap.
 */
#include "render/translation.h"

#include "core/char_table.h"
#include "core/data_buffer.h"
#include "core/file_services.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "platform/locale.h"
#include "render/render_state.h"

TranslationDict Translation;

namespace {

// TranslateText leaves a text alone while the pen has exactly this colour.
constexpr uint32_t kPlaceholderRed = 0xFF0101;
// Bounds both the saved suffix and the saved digits of one lookup.
constexpr size_t kMaxSaved = 15;

// Units from 0x8000 up turn negative, so a "< 32" test on the result groups them with the control
// characters; 0xFEFF, for example, becomes -257.
int16_t Signed(char16_t c) {
    return int16_t(uint16_t(c));
}

// Position just after the next '*' (or '>') that follows a line feed, from p on; npos when none.
size_t AfterNextLineStart(const std::u16string& data, size_t p, char16_t mark) {
    // Moves on by one line feed at a time, so blank lines are passed correctly: in "\n\n*A" the
    // first line feed is followed by another, the second by the mark, and the result is 3. A line
    // feed that ends the data gives npos.
    while (p < data.size()) {
        size_t lf = data.find(u'\n', p);
        if (lf == std::u16string::npos || lf + 1 >= data.size()) return std::u16string::npos;
        if (data[lf + 1] == mark) return lf + 2;
        p = lf + 1;
    }
    return std::u16string::npos;
}

// Compares the key in place with the entry at p, without copying the entry out.
bool TranslationKeyMatch(const std::u16string& data, size_t p, const char16_t* key, int32_t k) {
    for (int32_t i = 0; i < k; ++i) {
        if (p + size_t(i) >= data.size()) return false;
        char16_t c = key[i];
        // A key character below 32, such as a CR line break, matches whatever stands at that
        // position, but it still takes up one position.
        if (Signed(c) < 32) continue;
        if (data[p + size_t(i)] != c) return false;
    }
    size_t after = p + size_t(k);
    // The entry's key must end here too, otherwise "Line" would match the entry "Line width".
    return after >= data.size() || Signed(data[after]) < 32;
}

// Length of the translation starting at p: up to the line feed before the next entry, trailing blanks and line
// breaks left out.
size_t TranslationLength(const std::u16string& data, size_t p) {
    if (p >= data.size()) return 0;
    // For an entry without a translation, p stands on the line feeds before the next "*"; the
    // trimming below then brings end back to p and the length is 0.
    size_t end = data.find(u"\n*", p);
    if (end == std::u16string::npos) end = data.size();
    while (end > p && uint16_t(data[end - 1]) <= 32)
        --end;
    return end - p;
}

// Trailing line feeds go first, so one blank line separates the entries: "Title" and the key
// "Open" give "Title\n\n*Open\n>". The text ends right after ">", and the next append supplies the
// line feeds.
void TranslationAppendEntry(const std::u16string& key) {
    std::u16string& data = Translation.data;
    while (!data.empty() && data.back() == u'\n')
        data.pop_back();
    data += u"\n\n*";
    data += key;
    data += u"\n>";
}

// Takes the trailing blanks, digits and punctuation off the text into the record's suffix, so that they stay out
// of the key.
void TranslationSplitSuffix(TranslationDict& d, std::u16string& text) {
    d.suffix.clear();
    // "Layer 12:" becomes "Layer" with the suffix " 12:". A full stop ends the loop, so "Nr. 5"
    // keeps "Nr." as its key.
    while (!text.empty() && d.suffix.size() < kMaxSaved && uint16_t(text.back()) <= 0x40 && text.back() != u'.') {
        d.suffix.insert(d.suffix.begin(), text.back());
        text.pop_back();
    }
}

// Digits become '#', so that one entry serves every number; the digits are saved the last one first.
void TranslationMaskDigits(TranslationDict& d, std::u16string& text) {
    d.digits.clear();
    // Runs from the end: "A4 sheet of 12 mm" becomes "A# sheet of ## mm" with digits "214". Beyond
    // 15 digits, those further to the front stay in the key as they are.
    for (size_t i = text.size(); i-- > 0 && d.digits.size() < kMaxSaved;) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            d.digits.push_back(text[i]);
            text[i] = u'#';
        }
    }
}

// The translation of `length` characters at p replaces the key: cut to the limit when longer than 256 characters,
// trailing control characters dropped, line feeds turned into the CR line break of the program's texts.
void TranslationCopy(const TranslationDict& d, size_t p, size_t length, std::u16string& text) {
    // Lengths count UTF-16 units. With a limit of 256 a translation of 300 is cut to 256, while
    // one of 200 stays whole even under a limit of 50.
    if (length > 256 && d.limit < length) length = d.limit;
    std::u16string copy = d.data.substr(p, length);
    while (!copy.empty() && Signed(copy.back()) < 32)
        copy.pop_back();
    for (char16_t& c : copy)
        if (c == u'\n') c = u'\r';
    text = copy;
}

void TranslationAppendSuffix(const TranslationDict& d, std::u16string& text) {
    text += d.suffix;
}

} // namespace

bool TranslationNormalise(const std::vector<uint8_t>& bytes, std::u16string& out) {
    out.clear();
    if (bytes.empty() || bytes.size() % 2 != 0) return false;
    // Big-endian data shows by its byte order mark or by a zero first byte, as in 00 41 for "A".
    // The size check above guarantees that two bytes exist.
    bool swap = (bytes[0] == 0xFE && bytes[1] == 0xFF) || bytes[0] == 0;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint16_t lo = bytes[i], hi = bytes[i + 1];
        out.push_back(char16_t(swap ? (lo << 8 | hi) : (hi << 8 | lo)));
    }
    // Drops the CR of each CR LF pair; a CR on its own stays. A byte order mark also stays in the
    // text, and TranslationReadTitle steps over it.
    if (bytes.size() > 2) {
        std::u16string kept;
        kept.reserve(out.size());
        for (size_t i = 0; i < out.size(); ++i)
            if (!(out[i] == u'\r' && i + 1 < out.size() && out[i + 1] == u'\n')) kept.push_back(out[i]);
        out.swap(kept);
    }
    return true;
}

void TranslationReadTitle(const std::u16string& data) {
    size_t start = (!data.empty() && data[0] == char16_t(0xFEFF)) ? 1 : 0;
    std::u16string title;
    // With a byte order mark the index bound ends the title at 31 units, without one the size
    // bound does.
    for (size_t i = start; i < data.size() && i < 32 && title.size() < 31; ++i) {
        if (Signed(data[i]) < 32) break;
        title.push_back(data[i]);
    }
    std::string utf8;
    if (!LocaleUTF16ToUTF8(title, utf8)) utf8.clear();
    while (utf8.size() > 255)
        utf8.pop_back();
    Translation.title = ShortStringFrom(utf8);
}

// Data and the loaded flag change only after the whole file has been read and decoded, so an
// earlier return leaves the record as it was.
void TranslationLoadFile() {
    ShortString path;
    if (Translation.url.empty() || URLGetPath(Translation.url, path, false) < 1) return;
    DataBuffer* raw = URLReadData(Translation.url);
    if (!raw) return;
    // The bytes are copied so that the buffer can be released before decoding, which may return
    // early.
    std::vector<uint8_t> bytes(DataBytes(raw), DataBytes(raw) + DataLength(raw));
    ReleaseRef(raw);
    std::u16string text;
    if (!TranslationNormalise(bytes, text)) return;
    Translation.data.swap(text);
    Translation.loaded = true;
}

// Uses the full load to get at the first line. Unlike TranslationUnload it drops the text without
// writing anything back.
int TranslationLoadTitle() {
    if (Translation.url.empty()) return 0;
    TranslationLoadFile();
    if (!Translation.loaded) return 0;
    TranslationReadTitle(Translation.data);
    Translation.data.clear();
    Translation.loaded = false;
    return 1;
}

void TranslationInit() {
    Translation = TranslationDict{};
    // The hooks go in even when no dictionary is remembered; TranslateUTF8 returns at once while
    // nothing is loaded.
    RenderTranslationPrepare = TranslationSync;
    RenderTranslationRelease = TranslationUnload;
    RenderTranslate = TranslateUTF8;
    std::string value;
    if (!PrfCopyAppValue(kPrfTranslateURL, value) || value.empty()) return;
    Translation.url = value;
    if (TranslationLoadTitle()) Translation.state |= kTranslationAvailable;
}

// Repeated calls are cheap, since a loaded text is not read again.
void TranslationSync() {
    if (Translation.state & kTranslationOn) {
        if (!Translation.loaded) TranslationLoadFile();
    } else {
        TranslationUnload();
    }
}

bool TranslationWriteBack() {
    std::vector<uint8_t> bytes;
    bytes.reserve(Translation.data.size() * 2);
    // Low byte first, whatever order the file had; a byte order mark kept in the text comes out as
    // FF FE.
    for (char16_t c : Translation.data) {
        bytes.push_back(uint8_t(uint16_t(c) & 0xFF));
        bytes.push_back(uint8_t(uint16_t(c) >> 8));
    }
    DataBuffer* buffer = DataCreate(0);
    if (!buffer) return false;
    DataAppendBytes(buffer, bytes.data(), int32_t(bytes.size()));
    bool ok = URLWriteData(Translation.url, buffer) == 0;
    ReleaseRef(buffer);
    // The added count is cleared only once the write has succeeded.
    if (ok) Translation.state &= ~(kTranslationModified | kTranslationAddedMask);
    return ok;
}

void TranslationUnload() {
    // Without this return, a dictionary that is not loaded could be written back as an empty file.
    // The write has to come before the clear because it takes its bytes from data.
    if (!Translation.loaded) return;
    if (Translation.state & kTranslationAddedMask) TranslationWriteBack();
    Translation.data.clear();
    Translation.loaded = false;
}

void TranslationClose() {
    // Unloading comes first because the write-back needs the url and the count, which the next
    // line resets.
    TranslationUnload();
    Translation = TranslationDict{};
}

void TranslationGetTitle(ShortString& out) {
    out = (Translation.state & kTranslationAvailable) ? Translation.title : ShortString();
}

void TranslationShutdown() {
    // The write-back needs the url, so it is cleared last. With no dictionary available the stored
    // preference stays untouched.
    TranslationUnload();
    if ((Translation.state & kTranslationAvailable) && !Translation.url.empty()) {
        ShortString path;
        if (URLGetPath(Translation.url, path, false) > 0) PrfSetAppString(kPrfTranslateURL, ShortStringToStd(path));
    }
    Translation.url.clear();
}

int32_t TextLongestLetterRun(const char16_t* text, int32_t n) {
    int32_t best = 0, run = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Anything but a letter restarts the count: "ab1cde" gives 3.
        run = UniCharIsLetter(uint16_t(text[i])) ? run + 1 : 0;
        if (run > best) best = run;
    }
    return best;
}

int32_t TranslateText(std::u16string& text) {
    int32_t n = int32_t(text.size());
    TranslationDict& d = Translation;
    // A text that is not looked up is returned unchanged, with its present length.
    if (!d.loaded || Pen.textColor == kPlaceholderRed || n < 2) return n;
    if (!(Signed(text[0]) > 0x40 || text[0] == u'(')) return n;

    TranslationSplitSuffix(d, text);
    // A text such as "(12)" goes into the suffix entirely; it is restored and neither looked up
    // nor collected.
    if (text.empty()) {
        TranslationAppendSuffix(d, text);
        return int32_t(text.size());
    }
    // Masking follows the suffix split, so digits in the suffix use up none of the 15 saved
    // places.
    TranslationMaskDigits(d, text);

    const std::u16string& data = d.data;
    size_t p = data.find(u'*');
    bool matched = false;
    if (p != std::u16string::npos) ++p;
    while (p != std::u16string::npos && p < data.size()) {
        if (!TranslationKeyMatch(data, p, text.data(), int32_t(text.size()))) {
            p = AfterNextLineStart(data, p, u'*');
            continue;
        }
        // Set even when the translation is still empty, so that the key is not appended again. The
        // text then stays as it was and gets its digits back below.
        matched = true;
        p = AfterNextLineStart(data, p, u'>');
        size_t length = p == std::u16string::npos ? 0 : TranslationLength(data, p);
        if (length > 0) TranslationCopy(d, p, length, text);
        break;
    }
    // Texts without three letters in a row, such as "mm", are not collected.
    if (!matched && !data.empty() && TextLongestLetterRun(text.data(), int32_t(text.size())) >= 3) {
        TranslationAppendEntry(text);
        d.state |= kTranslationModified;
        // The count stops at 0xFFFF; one more would carry into bit 16.
        if ((d.state & kTranslationAddedMask) < kTranslationAddedMask) d.state += 1;
    }

    // Digits return from the right, last one first: "214" turns "Blatt A# zu ## mm" into "Blatt A4
    // zu 12 mm". Surplus digits are dropped and surplus "#" stay. The suffix follows afterwards,
    // so a "#" in it is not taken for a masked digit.
    size_t next = 0;
    for (size_t i = text.size(); i-- > 0 && next < d.digits.size();)
        if (text[i] == u'#') text[i] = d.digits[next++];
    TranslationAppendSuffix(d, text);
    return int32_t(text.size());
}

void TranslateUTF8(std::string& utf8, int32_t lengthLimit) {
    if (!Translation.loaded || utf8.empty()) return;
    std::u16string text;
    if (!LocaleUTF8ToUTF16(utf8, text)) return;
    // Set anew for each text, because TranslationCopy reads the limit from the record.
    Translation.limit = lengthLimit > 0 ? uint32_t(lengthLimit) : 256;
    TranslateText(text);
    std::string out;
    // When the conversion back fails, the caller keeps the source text.
    if (LocaleUTF16ToUTF8(text, out)) utf8.swap(out);
}

void TranslationReset() {
    TranslationClose();
    Translation.state &= ~(kTranslationAvailable | kTranslationOn);
    Translation.url.clear();
}
