// The text field a window opens over an edit field of one of its item bars.
#include "editing/bar_edit_field.h"

#include <utility>

#include "core/graphic_window.h"
#include "platform/textview.h"
#include "ui/item_bar.h"
#include "ui/text_field.h"

View* BarEditFieldOpen(GraphicWindowRecord* w, ItemBar* bar, const ShortString& text, int32_t item, int16_t mode,
                       const TextViewHandlers& handlers, BarFieldFilter filter) {
    View* field = ItemBarEditField(bar, text, item);
    if (!field) return nullptr;
    w->barField = field;
    w->fieldMode = mode;
    w->fieldItem = int16_t(item);
    TextViewSetHandlers(field, handlers);
    TextViewSetTypingFilter(field, [field, filter = std::move(filter)](int, const std::string& typed) {
        std::string current = TextViewGetText(field);
        int start = 0, end = 0;
        TextViewGetSelection(field, &start, &end);
        // Typing over a selection replaces it: only the rest counts towards the length.
        if (end > start && size_t(end) <= current.size()) current.erase(size_t(start), size_t(end - start));
        return filter(current, typed);
    });
    TextFieldSetFocus(field, true);
    TextFieldSelectAll(field);
    return field;
}
