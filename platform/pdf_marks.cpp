// Link annotations and named destinations written into a finished PDF document with qpdf.
#include "platform/pdf_marks.h"

// qpdf's smart pointers are plain std::shared_ptr here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>

// Reads a finished PDF from memory, adds link annotations to its pages and a tree of named
// destinations to its catalog, then writes the whole document back into the same vector. A link
// with a url gets a URI action; one without points by name into that tree. Pages count from 0, and
// entries for pages the document lacks are skipped. The vector is replaced only after the writer
// has finished, so a failure in parsing or writing gives false with the input bytes intact.
bool PdfAddMarks(std::vector<uint8_t>* bytes, const std::vector<PdfMarkLink>& links,
                 const std::vector<PdfMarkDestination>& destinations) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // qpdf reads objects from this buffer as they are needed and makes no copy, so the vector
        // must stay unchanged until the writer is done.
        pdf.processMemoryFile("output", reinterpret_cast<const char*>(bytes->data()), bytes->size());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // At most four decimals, trailing zeros trimmed: 72.50004 is written as 72.5.
        auto number = [](double v) { return QPDFObjectHandle::newReal(v, 4, true); };
        for (const PdfMarkLink& link : links) {
            if (link.page < 0 || size_t(link.page) >= pages.size()) continue;
            QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
            annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
            annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
            QPDFObjectHandle rect = QPDFObjectHandle::newArray();
            rect.appendItem(number(link.x));
            rect.appendItem(number(link.y));
            // A /Rect holds two opposite corners, not a size: x 10 with w 50 gives 60 here.
            rect.appendItem(number(link.x + link.w));
            rect.appendItem(number(link.y + link.h));
            annot.replaceKey("/Rect", rect);
            QPDFObjectHandle border = QPDFObjectHandle::newArray();
            for (int i = 0; i < 3; ++i)
                border.appendItem(QPDFObjectHandle::newInteger(0));
            annot.replaceKey("/Border", border);
            if (!link.url.empty()) {
                QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
                action.replaceKey("/Type", QPDFObjectHandle::newName("/Action"));
                action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
                action.replaceKey("/URI", QPDFObjectHandle::newString(link.url));
                annot.replaceKey("/A", action);
            } else {
                annot.replaceKey("/Dest", QPDFObjectHandle::newString(link.destination));
            }
            QPDFObjectHandle page = pages[size_t(link.page)].getObjectHandle();
            // Annotations already on the page are kept. A new array can be filled after it is
            // attached, because handles share the array they refer to.
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!annots.isArray()) {
                annots = QPDFObjectHandle::newArray();
                page.replaceKey("/Annots", annots);
            }
            annots.appendItem(pdf.makeIndirectObject(annot));
        }
        if (!destinations.empty()) {
            // A name tree's leaf lists its names in byte order.
            std::vector<const PdfMarkDestination*> sorted;
            for (const PdfMarkDestination& d : destinations)
                if (d.page >= 0 && size_t(d.page) < pages.size()) sorted.push_back(&d);
            std::sort(sorted.begin(), sorted.end(),
                      [](const PdfMarkDestination* a, const PdfMarkDestination* b) { return a->name < b->name; });
            QPDFObjectHandle names = QPDFObjectHandle::newArray();
            for (const PdfMarkDestination* d : sorted) {
                QPDFObjectHandle target = QPDFObjectHandle::newArray();
                target.appendItem(pages[size_t(d->page)].getObjectHandle());
                // /XYZ takes left, top and zoom; the null zoom keeps the viewer's current one.
                target.appendItem(QPDFObjectHandle::newName("/XYZ"));
                target.appendItem(number(d->x));
                target.appendItem(number(d->y));
                target.appendItem(QPDFObjectHandle::newNull());
                // Names and targets alternate in one flat array, so two destinations give four
                // items.
                names.appendItem(QPDFObjectHandle::newString(d->name));
                names.appendItem(target);
            }
            QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
            dests.replaceKey("/Names", names);
            QPDFObjectHandle catalog = pdf.getRoot();
            // The catalog's /Names may hold trees of other kinds, so an existing dictionary is
            // kept and only its /Dests is replaced.
            QPDFObjectHandle nameDictionary = catalog.getKey("/Names");
            if (!nameDictionary.isDictionary()) {
                nameDictionary = QPDFObjectHandle::newDictionary();
                catalog.replaceKey("/Names", nameDictionary);
            }
            nameDictionary.replaceKey("/Dests", pdf.makeIndirectObject(dests));
        }
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setStaticID(false);
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        bytes->assign(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
        return true;
    } catch (...) {
        return false;
    }
}
