// The readers of the PDF import that the content interpreter hands text, fonts, XObjects, patterns, shadings and
// marked content to.
#pragma once

#include "exchange/pdf_import_state.h"

// The hooks with every reader of the import filled in; inline images stay skipped and counted.
PdfImportHooks PDFReaderHooks();
