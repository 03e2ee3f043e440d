#include "adapter/ebook_elements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "adapter/library_path.h"

std::vector<XmlProperty> DomenTypeItem::properties() {
  return {XmlProperty::integer(QStringLiteral("DomenCode"), DomenCode), XmlProperty::text(QStringLiteral("DomenName"), DomenName)};
}

std::vector<XmlProperty> EDocTypeItem::properties() {
  return {XmlProperty::integer(QStringLiteral("EDocCode"), EDocCode), XmlProperty::text(QStringLiteral("EDocName"), EDocName),
          XmlProperty::text(QStringLiteral("DateBegin"), DateBegin, kShortTextLength),
          XmlProperty::text(QStringLiteral("DateEnd"), DateEnd, kShortTextLength)};
}

std::vector<XmlProperty> EDocViewItem::properties() {
  return {XmlProperty::integer(QStringLiteral("ViewCode"), ViewCode), XmlProperty::text(QStringLiteral("ViewName"), ViewName),
          XmlProperty::text(QStringLiteral("ExecCode"), ExecCode)};
}

std::vector<XmlProperty> EDocDetailItem::properties() {
  return {XmlProperty::integer(QStringLiteral("EDocCode"), EDocCode), XmlProperty::integer(QStringLiteral("ViewCode"), ViewCode),
          XmlProperty::integer(QStringLiteral("CountSign"), CountSign),
          XmlProperty::text(QStringLiteral("DateBegin"), DateBegin, kShortTextLength),
          XmlProperty::text(QStringLiteral("DateEnd"), DateEnd, kShortTextLength)};
}

std::vector<XmlProperty> TBooks::properties() {
  return {XmlProperty::collectionOf(QStringLiteral("DomenType"), &DomenType),
          XmlProperty::collectionOf(QStringLiteral("EDocType"), &EDocType),
          XmlProperty::collectionOf(QStringLiteral("EDocView"), &EDocView),
          XmlProperty::collectionOf(QStringLiteral("EDocDetail"), &EDocDetail)};
}

void TBooks::LoadFromFile(const QString& fileName) {
  QString path = QDir::current().filePath(fileName);
  if (!QFileInfo(path).isFile()) {
    const QFileInfo library(LibraryFilePath());
    path = library.dir().filePath(library.completeBaseName() + QStringLiteral(".xml"));
    if (library.fileName().isEmpty() || !QFileInfo(path).isFile()) return;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  DeserializeObject(*this, QByteArrayView(file.readAll()));
}

void FillCardFromBooks(TEDocInfo& card) {
  TBooks book;
  book.LoadFromFile(QString::fromLatin1(kBookFileName));
  for (const auto& t : book.EDocType) {
    if (t->EDocCode != card.DocType.DocTypeId) continue;
    card.DocType.DocName = t->EDocName;
    break;
  }
  for (TDomen* domen : {&card.DocSource.Domen, &card.Addressee.Domen}) {
    for (const auto& d : book.DomenType) {
      if (d->DomenCode != domen->DomenId) continue;
      domen->SetDomenName(d->DomenName);
      break;
    }
  }
  for (const auto& d : book.EDocDetail) {
    if (d->EDocCode != card.DocType.DocTypeId) continue;
    card.ViewDoc.ViewCode = d->ViewCode;
    card.CountSign = d->CountSign;
    break;
  }
  for (const auto& v : book.EDocView) {
    if (v->ViewCode != card.ViewDoc.ViewCode) continue;
    card.ViewDoc.ViewName = v->ExecCode.trimmed().isEmpty() ? v->ViewName : v->ExecCode;
    break;
  }
}
