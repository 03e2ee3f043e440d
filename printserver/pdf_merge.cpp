#include "printserver/pdf_merge.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace brinly {

namespace {

void load(QPDF& pdf, const char* description, const QByteArray& bytes) {
  pdf.setSuppressWarnings(true);
  pdf.processMemoryFile(description, bytes.constData(), size_t(bytes.size()));
}

std::vector<QPDFPageObjectHelper> pagesOf(QPDF& pdf) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  if (pages.empty()) throw PdfError("the PDF has no pages");
  return pages;
}

// The page as it is shown: the trim box, turned by /Rotate and scaled by /UserUnit.
QSizeF shownSize(QPDFPageObjectHelper& page) {
  const QPDFObjectHandle::Rectangle box = page.getTrimBox().getArrayAsRectangle();
  QSizeF size(std::abs(box.urx - box.llx), std::abs(box.ury - box.lly));
  QPDFObjectHandle object = page.getObjectHandle();
  QPDFObjectHandle rotate = object.getKey("/Rotate");
  const int turn = rotate.isInteger() ? ((rotate.getIntValueAsInt() % 360) + 360) % 360 : 0;
  if (turn == 90 || turn == 270) size.transpose();
  QPDFObjectHandle unit = object.getKey("/UserUnit");
  if (unit.isNumber() && unit.getNumericValue() > 0) size *= unit.getNumericValue();
  return size;
}

// Pages whose shown sizes differ by less than half a point share an overlay page.
qint64 sizeKey(const QSizeF& s) { return qint64(std::lround(s.width() * 2)) << 32 | qint64(std::lround(s.height() * 2)); }

// What the placement of an overlay on a page depends on: the overlay, its name there, the
// page's box and the page's turn and unit.
std::string placementKey(int overlay, const std::string& name, const QPDFObjectHandle::Rectangle& box,
                         QPDFObjectHandle page) {
  std::string key = std::to_string(overlay) + ' ' + name;
  for (const double v : {box.llx, box.lly, box.urx, box.ury}) key += ' ' + std::to_string(v);
  for (const char* entry : {"/Rotate", "/UserUnit"}) {
    QPDFObjectHandle value = page.getKey(entry);
    key += ' ' + (value.isNumber() ? std::to_string(value.getNumericValue()) : std::string("-"));
  }
  return key;
}

void overlay(QPDF& pdf, std::vector<QPDFPageObjectHelper>& pages, QPDF& marks, const OverlayMaker& makeOverlay,
             QByteArray& markBytes) {
  QList<QSizeF> sizes;
  std::map<qint64, int> sizeIndex;
  std::vector<int> pageSize;
  pageSize.reserve(pages.size());
  for (QPDFPageObjectHelper& page : pages) {
    const QSizeF size = shownSize(page);
    const auto [it, added] = sizeIndex.emplace(sizeKey(size), int(sizes.size()));
    if (added) sizes.append(size);
    pageSize.push_back(it->second);
  }
  markBytes = makeOverlay(sizes);
  load(marks, "marks", markBytes);
  std::vector<QPDFPageObjectHelper> markPages = pagesOf(marks);
  if (markPages.size() < size_t(sizes.size())) throw PdfError("an overlay page is missing");

  std::vector<QPDFObjectHandle> forms(size_t(sizes.size()));
  const QPDFObjectHandle open = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, "q\n"));
  // The closing stream places the overlay by its name on the page, the page's box and turn:
  // pages alike in all of these share it.
  std::map<std::string, QPDFObjectHandle> closings;
  for (size_t i = 0; i < pages.size(); ++i) {
    QPDFPageObjectHelper& page = pages[i];
    const int index = pageSize[i];
    QPDFObjectHandle& form = forms[size_t(index)];
    if (!form.isInitialized()) form = pdf.copyForeignObject(markPages[size_t(index)].getFormXObjectForPage());

    // Resources may be shared between pages: each marked page gets its own shallow copy.
    QPDFObjectHandle object = page.getObjectHandle();
    QPDFObjectHandle resources = object.getKey("/Resources");
    resources = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    int suffix = 0;
    const std::string name = resources.getUniqueResourceName("/OrvMark", suffix);
    xobjects.replaceKey(name, form);
    object.replaceKey("/Resources", resources);

    const QPDFObjectHandle::Rectangle box = page.getTrimBox().getArrayAsRectangle();
    QPDFObjectHandle& closing = closings[placementKey(index, name, box, object)];
    if (!closing.isInitialized()) {
      const std::string place = page.placeFormXObject(form, name, box, true, true, true);
      closing = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, "\nQ\n" + place + "\n"));
    }
    page.addPageContents(open, true);
    page.addPageContents(closing, false);
  }
}

}  // namespace

QByteArray StampPdf(const QByteArray& doc, const OverlayMaker& makeOverlay, const QByteArray& after) {
  try {
    QPDF pdf;
    load(pdf, "document", doc);
    QPDFPageDocumentHelper helper(pdf);
    helper.pushInheritedAttributesToPage();
    std::vector<QPDFPageObjectHelper> pages = pagesOf(pdf);

    // The sources of copied objects must live until the result is written.
    QPDF marks, tail;
    QByteArray markBytes;
    if (makeOverlay) overlay(pdf, pages, marks, makeOverlay, markBytes);
    if (!after.isEmpty()) {
      load(tail, "appended pages", after);
      for (QPDFPageObjectHelper& page : pagesOf(tail)) helper.addPage(page, false);
    }

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
  } catch (const PdfError&) {
    throw;
  } catch (const std::exception& e) {
    throw PdfError(e.what());
  }
}

int PdfPageCount(const QByteArray& bytes) {
  try {
    QPDF pdf;
    load(pdf, "document", bytes);
    return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
  } catch (const std::exception& e) {
    throw PdfError(e.what());
  }
}

}  // namespace brinly
