// The device list's article pop-up: the article keys that a reference's library symbol proposes, the articles of
// the master data's groups it names, and the article dialog as its last item; the choice becomes the reference's
// article type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pstring_table.h"
#include "core/short_string.h"

struct ListWindowRecord;

struct ArticleMenuItem {
    std::string text; // a key, or "type | data" of a master article
    bool checked;     // the item's key is the current one
};

// The items before the dialog item: the keys in order; a key "<G>" with G of at least two characters stands for
// every master article of group G that has a type, as "type | data", and ends the walk when it added any.
std::vector<ArticleMenuItem> GerArticleMenuFill(const PStringTable* types, const ShortString& current);
// The key of an item: its text up to the first " |".
ShortString GerArticleMenuKey(const std::string& item);
// Makes the key the reference's article type (none for an empty key or a group); a type made or changed by it
// takes its fields from the master data. Redraws the lists and pages that show the reference's article.
void GerApplyArticleKey(uint32_t ref, const ShortString& key);
// The pop-up at the top-right corner of the current cell of the article column, for references whose kind
// carries an article; the last item runs the article dialog on the master data. True when a key was chosen.
bool GerArticleMenu(ListWindowRecord* r, uint32_t ref);
