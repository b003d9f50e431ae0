// The article types of a symbol being edited.
#include "editing/symbol_articles.h"

#include "core/graphic_record.h"

void GraphicReleaseArticles(GraphicRecord* g) {
    if (g) g->articles = ReleaseRef(g->articles);
}
