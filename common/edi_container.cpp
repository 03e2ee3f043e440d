#include "common/edi_container.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/codec.h"
#include "common/file_errors.h"

std::vector<XmlProperty> EDI::properties() {
  return {XmlProperty::text(QStringLiteral("FileName1"), FileName1), XmlProperty::text(QStringLiteral("Data1"), Data1),
          XmlProperty::text(QStringLiteral("FileName2"), FileName2), XmlProperty::text(QStringLiteral("Data2"), Data2)};
}

QByteArray EDI::ToXml() { return SerializeObject(*this, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"); }

namespace {

QString pack(QByteArray bytes, const Vossel& library) {
  QBuffer source(&bytes);
  source.open(QIODevice::ReadOnly);
  QByteArray packed;
  QBuffer dest(&packed);
  dest.open(QIODevice::WriteOnly);
  library.CSMimeEncodeAndPack(source, dest);
  return QString::fromLatin1(packed);
}

}  // namespace

void PackText(const QString& text, QString& packed, const Vossel& library) {
  packed = pack(win1251::fromUnicode(text), library);
}

void PackFile(const QString& fileName, QString& packed, const Vossel& library) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(fileName, file.errorString());
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw EFOpenError(fileName, file.errorString());
  packed = pack(std::move(bytes), library);
}

void MakeEDIContainer(const QString& fileName1, const QString& fileName2, const QString& outFileName, QString& written,
                      const Vossel& library) {
  written.clear();
  EDI edi;
  const QFileInfo first(fileName1);
  PackText(first.fileName(), edi.FileName1, library);
  PackFile(fileName1, edi.Data1, library);
  PackText(QFileInfo(fileName2).fileName(), edi.FileName2, library);
  PackFile(fileName2, edi.Data2, library);
  const QByteArray xml = edi.ToXml();
  const QString out = outFileName.isEmpty() ? first.path() + QStringLiteral("/_") + first.fileName() : outFileName;
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly)) throw EFCreateError(out, file.errorString());
  if (file.write(xml) != xml.size() || !file.commit()) throw EFCreateError(out, file.errorString());
  written = out;
}
