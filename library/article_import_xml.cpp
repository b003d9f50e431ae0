// Article import from tagged records and from parts XML (a parts list or a spreadsheet of property codes), on top of
// the separated-text import's context, value rules and merge.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "library/article_import.h"
#include "library/articles.h"
#include "platform/files.h"
#include "ui/alerts.h"

namespace {

// Reads articles from tagged lines or from XML into the shared ArtImport context and merges them
// one record at a time. ArtImportXML loads the bytes, ArtImportXMLData settles the encoding and
// the root tag, and the reader for that root walks the tags; ArtImportReadTagged is the
// counterpart for tagged lines. The readers share context.position as their cursor, so a call
// continues where the last one stopped. Fields gather in context.record until ArtImportMerge takes
// them, so it is cleared before an article begins. Deferring is set before the first merge and
// ArtImportFlush follows the last.
constexpr int32_t kMessageUnknownXML = 849;
// Longest name or value the readers keep; further bytes are dropped but still consumed, so the
// cursor stays in step with the file.
constexpr size_t kValueBytes = 255;

void ClearRecord(ArtImport& context) {
    for (ShortString& s : context.record)
        s.length = 0;
    // Field 0 is the status string: one byte of value 0, not an empty string, because the status
    // functions of the article table need a length of 1.
    context.record[0].length = 1;
    context.record[0].text[0] = 0;
}

// A value stored without a number rule, made UTF-8 from the context's encoding.
void StoreText(ArtImport& context, int32_t field, std::string_view value) {
    context.record[size_t(field)] = ArtImportTextUTF8(value, context.encoding);
}

// A value by a number rule, stored only when the rule leaves text.
void StoreScaled(ArtImport& context, int32_t field, std::string_view value, const char* templ, double factor) {
    ShortString text = ArtImportTextUTF8(value, context.encoding);
    ArtImportScaled(text, templ, factor);
    if (text.length > 0) context.record[size_t(field)] = text;
}

void StoreDecimal(ArtImport& context, int32_t field, std::string_view value) {
    ShortString text = ArtImportTextUTF8(value, context.encoding);
    ArtImportDecimal(text);
    if (text.length > 0) context.record[size_t(field)] = text;
}

bool AtEnd(const ArtImport& context) {
    return context.position >= context.bytes.size();
}

// The encoding an XML declaration names; UTF-8, the XML default, otherwise.
TextEncoding XMLDeclaredEncoding(const std::vector<uint8_t>& bytes) {
    std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 200));
    size_t end = head.find("?>");
    if (head.rfind("<?xml", 0) != 0 || end == std::string::npos) return kTextEncodingUTF8;
    // Cut at the end of the declaration, so an encoding name in the document's content cannot be
    // taken for the declared one.
    head.resize(end);
    for (char& c : head)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    for (const char* latin : {"iso-8859-1", "windows-1252", "latin1", "latin-1"})
        if (head.find(latin) != std::string::npos) return kTextEncodingWindowsLatin1;
    if (head.find("macintosh") != std::string::npos) return kTextEncodingMacRoman;
    return kTextEncodingUTF8;
}

struct PropertyCode {
    const char* code;
    int32_t field;
};
constexpr PropertyCode kPropertyCodes[] = {
    {"160040", 4},   {"12000005", 5}, {"12000006", 2}, {"12000007", 8},  {"12000040", 20}, {"12000050", 21},
    {"12000055", 22}, {"12000070", 24}, {"12000140", 11}, {"12000162", 6}, {"13010270", 15},
    {"12000120", 0}, {"12000130", 0}, {"13010390", 0}, {"13010400", 0},  {"12000211", 0},  {"12000212", 0},
    {"12000213", 0},
};

// The field a spreadsheet's property code feeds: 0 for an ignored code, -1 for a code not known.
int32_t PropertyField(const std::string& code) {
    for (const PropertyCode& p : kPropertyCodes)
        if (code == p.code) return p.field;
    // Both bounds have eight characters like the code, so comparing text gives the numeric order:
    // 12600007 is ignored, 12600011 falls through to -1.
    if (code.size() == 8 && code.rfind("126000", 0) == 0 && code >= "12600000" && code <= "12600010") return 0;
    return -1;
}

} // namespace

// Returns the line's code and leaves the cursor after its newline; 0 means the end of the bytes or
// a line without a code, and the caller stops on either.
int32_t ArtImportReadTaggedLine(ArtImport& context, std::string& value) {
    value.clear();
    const std::vector<uint8_t>& b = context.bytes;
    if (AtEnd(context)) return 0;
    // The block is eight bytes whatever they hold; a short file gives what is left.
    size_t blockEnd = std::min(b.size(), context.position + 8);
    int32_t code = 0;
    // Characters below '0', such as a blank, are skipped, so both "010" and " 10" give 10, and
    // "102" builds up as 1, 10, 102.
    for (size_t i = context.position; i < std::min(blockEnd, context.position + 3); ++i)
        if (b[i] >= '0') code = code * 10 + (b[i] & 15);
    context.position = blockEnd;
    while (!AtEnd(context)) {
        uint8_t c = b[context.position++];
        if (c == 10) break;
        if (c >= 0x20 && value.size() < kValueBytes) value.push_back(char(c));
    }
    return code;
}

// Returns -1, with nothing merged, unless the first line carries code 10; after that, code 100
// opens an article, 268 closes it and the codes between fill its fields.
int32_t ArtImportReadTagged(ArtImport& context) {
    context.position = context.start;
    std::string value;
    if (ArtImportReadTaggedLine(context, value) != 10) return -1;
    context.deferring = true;
    // Records before the first article start are dropped: there is no article for them yet.
    bool inArticle = false;
    for (;;) {
        int32_t code = ArtImportReadTaggedLine(context, value);
        if (code <= 0) break;
        if (code == 100) {
            ClearRecord(context);
            inArticle = true;
            continue;
        }
        if (!inArticle) continue;
        switch (code) {
        case 102: StoreText(context, 4, value); break;
        case 201: StoreText(context, 7, value); break;
        case 203: StoreText(context, 8, value); break;
        case 204: StoreText(context, 5, value); break;
        case 207: StoreText(context, 6, value); break;
        case 209: StoreScaled(context, 9, value, "####0.##", 100); break;
        case 212: StoreText(context, 11, value); break;
        case 215: StoreText(context, 2, value); break;
        case 223: StoreDecimal(context, 14, value); break;
        case 224: StoreDecimal(context, 13, value); break;
        case 225: StoreDecimal(context, 12, value); break;
        case 227: StoreScaled(context, 16, value, "####0.###", 1000000); break;
        case 228: StoreScaled(context, 24, value, "####0.###", 1000); break;
        case 229: StoreDecimal(context, 15, value); break;
        case 231: StoreScaled(context, 20, value, "####0.#", 10); break;
        case 232: StoreScaled(context, 21, value, "####0.#", 10); break;
        case 233: StoreScaled(context, 22, value, "####0.#", 10); break;
        case 268:
            ArtImportMerge(context);
            // Field lines after this are ignored until the next 100, and a repeated 268 cannot
            // merge the same record twice.
            inArticle = false;
            break;
        default: break;
        }
    }
    ArtImportFlush(context);
    return 0;
}

// Returns 0 with the next tag's name, or -1 when the bytes run out. A closing tag keeps its slash,
// as in "/Row", and an XML declaration comes back as "?xml".
int32_t XMLNextTag(ArtImport& context, std::string& name) {
    name.clear();
    const std::vector<uint8_t>& b = context.bytes;
    for (;;) {
        if (AtEnd(context)) return -1;
        uint8_t c = b[context.position++];
        if (c == 0) return 0;
        if (c == '<') break;
    }
    for (;;) {
        if (AtEnd(context)) return -1;
        uint8_t c = b[context.position++];
        if (c == ' ' || c == '>') {
            // The '>' stays for the attribute and text readers to find.
            if (c == '>') --context.position;
            return 0;
        }
        if (name.size() < kValueBytes) name.push_back(char(c));
    }
}

// Expects the cursor inside a tag, after its name. Returns 1 with one attribute, 0 at the end of
// the tag and -1 when the bytes run out, so a loop on a positive result reads the whole tag.
int32_t XMLNextAttribute(ArtImport& context, std::string& name, std::string& value) {
    name.clear();
    value.clear();
    const std::vector<uint8_t>& b = context.bytes;
    for (;;) {
        if (AtEnd(context)) return -1;
        uint8_t c = b[context.position++];
        if (c == 0) return 0;
        if (c == '>') return 0;
        if (c == '=') break;
        if (c >= 0x21 && name.size() < kValueBytes) name.push_back(char(c));
    }
    for (;;) {
        if (AtEnd(context)) return -1;
        uint8_t c = b[context.position++];
        if (c == 0) return 0;
        if (c == '"') break;
    }
    for (;;) {
        if (AtEnd(context)) return -1;
        uint8_t c = b[context.position++];
        if (c == '"') return 1;
        if (value.size() < kValueBytes) value.push_back(char(c));
    }
}

// Skips the rest of the opening tag, then collects up to the next '<' and leaves that unread, so
// XMLNextTag can start on the closing tag.
int32_t XMLElementText(ArtImport& context, std::string& text) {
    text.clear();
    const std::vector<uint8_t>& b = context.bytes;
    for (;;) {
        if (AtEnd(context)) return -1;
        if (b[context.position++] == '>') break;
    }
    for (;;) {
        if (AtEnd(context)) return -1;
        uint8_t c = b[context.position];
        if (c == '<') return 0;
        ++context.position;
        if (text.size() < kValueBytes) text.push_back(char(c));
    }
}

// Returns -2 for a parts list, -3 for a workbook and -1 when the bytes end without either name;
// the first match decides, at whatever depth it stands.
int32_t ArtImportXMLRoot(ArtImport& context) {
    context.position = 0;
    std::string name;
    int32_t result;
    for (;;) {
        int32_t r = XMLNextTag(context, name);
        if (r < 0) {
            result = r;
            break;
        }
        if (name == "partsmanagement") {
            result = -2;
            break;
        }
        if (name == "Workbook") {
            result = -3;
            break;
        }
    }
    context.position = 0;
    return result;
}

// Takes the German text from a list of entries, each a language, '@', a text and ';'. In
// "en_US@Relay;de_DE@Motor;" the first '@' is at 5 and the ';' at 11, so the search resumes at 12,
// finds de_DE and stores Motor. An entry without its ';' ends the search and leaves field 5 alone.
void ArtImportDescription(ArtImport& context, std::string_view value) {
    size_t i = 0;
    while (i < value.size()) {
        size_t at = value.find('@', i);
        if (at == std::string_view::npos) return;
        std::string_view code = value.substr(i, std::min<size_t>(at - i, 15));
        size_t end = value.find(';', at + 1);
        if (end == std::string_view::npos) return;
        if (code == "de_DE") {
            StoreText(context, 5, value.substr(at + 1, end - at - 1));
            return;
        }
        i = end + 1;
    }
}

// Reads the attributes of one part tag, in whatever order they come, and merges them as an
// article. The result is XMLNextAttribute's last one, so -1 tells ArtImportParts that the bytes
// ran out.
int32_t ArtImportPart(ArtImport& context) {
    ClearRecord(context);
    size_t keyLength = 0;
    std::string name, value;
    int32_t r;
    while ((r = XMLNextAttribute(context, name, value)) > 0) {
        if (name.empty()) continue;
        if (name == "P_ARTICLE_TYPENR") {
            StoreText(context, 4, value);
            keyLength = value.size();
        } else if (name == "P_ARTICLE_ORDERNR") {
            StoreText(context, 6, value);
        } else if (name == "P_ARTICLE_CODELETTER") {
            StoreText(context, 2, value);
        } else if (name == "P_ARTICLE_DESCR1") {
            ArtImportDescription(context, value);
        } else if (name == "P_ARTICLE_MANUFACTURER") {
            StoreText(context, 7, value);
        } else if (name == "P_ARTICLE_SUPPLIER") {
            StoreText(context, 8, value);
        } else if (name == "P_ARTICLE_PURCHASEPRICE_1") {
            StoreScaled(context, 9, value, "####0.##", 100);
        } else if (name == "P_ARTICLE_WIDTH") {
            StoreText(context, 20, value);
        } else if (name == "P_ARTICLE_HEIGHT") {
            StoreText(context, 21, value);
        } else if (name == "P_ARTICLE_DEPTH") {
            StoreText(context, 22, value);
        } else if (name == "P_ARTICLE_WEIGHT") {
            // The value counts thousandths: 1500 is 1.500.
            StoreScaled(context, 24, value, "####0.###", 1);
        }
    }
    if (keyLength >= 2) ArtImportMerge(context);
    return r;
}

void ArtImportParts(ArtImport& context) {
    std::string name;
    // Every part is taken, however many the file holds.
    for (;;) {
        if (XMLNextTag(context, name) < 0) break;
        if (name != "part") continue;
        int32_t r = ArtImportPart(context);
        ++context.counter;
        if (r < 0) break;
    }
}

void ArtImportWorkbook(ArtImport& context) {
    // Maps a column to its field, filled from the codes in row 1. Unfilled slots are 0, so unknown
    // and ignored codes both end up skipped.
    int32_t slots[32] = {};
    int32_t row = 0, column = 0;
    std::string name, text;
    while (XMLNextTag(context, name) >= 0) {
        if (name == "Row") {
            ClearRecord(context);
            ++row;
            column = 0;
        } else if (name == "Data") {
            // Counts Data elements from 1 in the current row; columns from 31 on share the last
            // slot, which keeps the index inside the array.
            column = std::min(column + 1, 31);
            if (XMLElementText(context, text) < 0) break;
            if (row == 1) {
                int32_t field = PropertyField(text);
                if (field >= 0) slots[column] = field;
            } else if (row >= 3 && !text.empty()) {
                int32_t field = slots[column];
                // Field 0 must not be written: ClearRecord put the status character there.
                if (field == 0) continue;
                ShortString value = ArtImportTextUTF8(text, context.encoding);
                if (field >= 20 && field <= 22) {
                    ArtImportScaled(value, "####0.#", 10);
                } else if (field == 24) {
                    ArtImportScaled(value, "####0.###", 1000);
                } else {
                    while (value.length > 0 && value.text[value.length - 1] == ' ')
                        --value.length;
                }
                if (value.length > 0) context.record[size_t(field)] = value;
            }
        } else if (name == "/Row") {
            // The closing tag completes the record; a row cut off before it is not merged.
            if (row >= 3) ArtImportMerge(context);
        }
    }
}

int32_t ArtImportXMLData(ArtImport& context) {
    context.position = 0;
    context.encoding = XMLDeclaredEncoding(context.bytes);
    int32_t root = ArtImportXMLRoot(context);
    ClearRecord(context);
    if (root != -2 && root != -3) return -1;
    context.deferring = true;
    if (root == -2)
        ArtImportParts(context);
    else
        ArtImportWorkbook(context);
    ArtImportFlush(context);
    return 0;
}

// The whole file in the context's bytes; -1 when it cannot be read.
int32_t ArtImportXMLFile(ArtImport& context) {
    return FilesReadAll(context.url, context.bytes) != 0 ? -1 : 0;
}

int32_t ArtImportXML(const std::string& path) {
    ArtImport context;
    ArtImportBegin(context, path);
    context.updateOnly = ArtImportOptionKeyHeld;
    int32_t result = -1;
    if (ArtImportXMLFile(context) != 0) {
        AlertFileError(path, kMessageOpenError, 34);
    } else if (!artDatabase.articles) {
        result = -1;
    } else {
        // Old import marks go first, so that the marks afterwards show this import alone.
        ArtImportClearMarks();
        result = ArtImportXMLData(context);
        if (result != 0) AlertFileMessage(path, kMessageUnknownXML);
        ArtImportReport(context);
    }
    // Runs on all three paths, to pair with ArtImportBegin.
    ArtImportEnd(context);
    return result;
}
