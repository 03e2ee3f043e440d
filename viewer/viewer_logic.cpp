#include "viewer/viewer_logic.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "common/codec.h"
#include "common/file_errors.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/work_folder.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "core/fileutils.h"
#include "core/ini_file.h"
#include "viewer/dbf_table.h"
#include "viewer/tx_data.h"

namespace lumbrel {

namespace {

QString settingsFile() { return ProgramFolder() + QStringLiteral("/lumbrel.ini"); }

// The extension with its dot, as the class library takes it from a file name.
QString fileExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  return dot > slash ? name.mid(dot) : QString();
}

QByteArray readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(path, file.errorString());
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw EFOpenError(path, file.errorString());
  return bytes;
}

// The table file and the halves of a split beside a container.
struct TableFiles {
  QString table, firstHalf, secondHalf;
};

TableFiles tableFilesOf(const QString& containerPath) {
  const QFileInfo info(containerPath);
  const QString base = info.absolutePath() + u'/' + DbfBaseName(info.fileName());
  TableFiles files{base + QStringLiteral("p_.DBF"), base + QStringLiteral("p1.DBF"), base + QStringLiteral("p2.DBF")};
  // A container whose own name is one of these would be overwritten or taken for a half.
  const QString container = info.absoluteFilePath();
  for (const QString& f : {files.table, files.firstHalf, files.secondHalf})
    if (f == container)
      throw EDbfError(info.fileName(), QStringLiteral("имя контейнера совпадает с именем рабочего файла таблицы"));
  return files;
}

// One half of a split table: the header with the half's record count, the records and the
// end-of-file mark.
QByteArray tableHalf(const QByteArray& table, const DbfTable& header, quint32 first, quint32 count) {
  QByteArray half;
  const qsizetype recordBytes = qsizetype(count) * header.recordLength();
  half.reserve(header.headerLength() + recordBytes + 1);
  half += QByteArrayView(table).first(kDbfRecordCountAt);
  uchar n[4];
  qToLittleEndian<quint32>(count, n);
  half += QByteArrayView(reinterpret_cast<const char*>(n), 4);
  half += QByteArrayView(table).sliced(kDbfHeaderLengthAt, header.headerLength() - kDbfHeaderLengthAt);
  half += QByteArrayView(table).sliced(header.headerLength() + qsizetype(first) * header.recordLength(), recordBytes);
  half += '\x1A';
  return half;
}

// Deletes the files of a run that are not to stay, on every path.
class RemoveOnExit {
 public:
  ~RemoveOnExit() {
    for (const QString& f : files) QFile::remove(f);
  }
  QStringList files;
};

}  // namespace

std::optional<QString> GetSwitchValue(const QString& switchText, const QStringList& parameters) {
  for (const QString& p : parameters)
    if (p.contains(switchText)) return p.mid(switchText.size());
  return std::nullopt;
}

std::optional<QString> GetSwitchValue(const QString& switchText) {
  return GetSwitchValue(switchText, QCoreApplication::arguments().mid(1));
}

QByteArray ReadFileText(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString ViewerLogic::StyleSheetPath(const QString& kind) const {
  const IniFile ini(settingsFile());
  const QString section = QStringLiteral("XSLFile");
  QString path =
      ini.ValueExists(section, kind) ? ini.ReadString(section, kind, QString()) : QStringLiteral("XSL/%1.xslt").arg(kind);
  path.replace(u'\\', u'/');
  if (path.isEmpty()) return {};
  return QDir::cleanPath(QDir::isRelativePath(path) ? ProgramFolder() + u'/' + path : path);
}

QByteArray ViewerLogic::GetStyleSheet(const QString& kind, QString* usedKind) const {
  const QString own = document_.GetDocKind();
  const QString chosen = own == QLatin1String("UNKNOW") ? kind : own;
  if (usedKind) *usedKind = chosen;
  // The settings reader takes a missing file for an empty one.
  if (!QFileInfo(settingsFile()).isFile()) return {};
  return ReadFileText(StyleSheetPath(chosen));
}

DocumentRoute ViewerLogic::ShowDocument(const QString& parameter) {
  Landscape = false;
  ReportZoom = 100;
  SaveFolder.clear();
  Kind.clear();
  Caption = BaseCaption();

  QString path = parameter;
  if (parameter.endsWith(QLatin1String("###"))) {
    path.chop(3);
    Landscape = true;
  } else if (parameter.endsWith(QLatin1String("#+#"))) {
    path.chop(3);
    ReportZoom = 93;
  } else if (const qsizetype at = parameter.indexOf(QLatin1String("#++")); at >= 0) {
    path = parameter.left(at);
    SaveFolder = parameter.mid(at + 3);
  }

  document_.LoadFromFile(path);
  const QString name = document_.DataFileName;
  const QString ext = AnsiUpperCase(fileExtension(name));
  Caption += QStringLiteral(" [файл - ") + name + u']';

  DocumentRoute route;
  route.containerPath = path;
  if (ext == QLatin1String(".QRP")) {
    route.kind = DocumentRoute::Kind::Report;
    return route;
  }
  if (ext == QLatin1String(".DBF") || (document_.Card.ViewDoc.ViewCode == 4 && !ext.contains(QLatin1String(".XLS")))) {
    Kind = QStringLiteral("dbf");
    route.xml = DbfToXml(path);
    route.xsl = GetStyleSheet(Kind, &route.styleKind);
    return route;
  }

  route.xml = document_.GetPrintXml();
  const QString work = GetWorkFolder();
  if (QFile::exists(work + QStringLiteral("SAVE_XML.999")))
    WriteFileAtomically(work + QStringLiteral("eXML_ansi.XML"), route.xml);
  if (name.startsWith(QLatin1String("SPFS")) || name.startsWith(QLatin1String("SPFR"))) {
    const TEDocInfo& card = document_.Card;
    route.xml = BuildTXData(route.xml, card.Addressee.OrgInfo.OrgName().trimmed(), name, card.DocNum(), card.DocDate(),
                            card.DocSource.OrgInfo.OrgName().trimmed());
    route.xsl = GetStyleSheet(QStringLiteral("TXData"), &route.styleKind);
  } else if (QByteArrayView(route.xml).first(std::min<qsizetype>(500, route.xml.size())).contains("<BLRWBL")) {
    route.xsl = GetStyleSheet(QStringLiteral("BLRWBL"), &route.styleKind);
  } else {
    route.xsl = GetStyleSheet(QString(), &route.styleKind);
  }
  return route;
}

QByteArray ViewerLogic::DbfToXml(const QString& containerPath) {
  if (!QFileInfo(containerPath).isFile()) return {};
  const TableFiles files = tableFilesOf(containerPath);
  const QString tableName = QFileInfo(files.table).fileName();

  QByteArray container = readWhole(containerPath);
  QByteArray table, signs;
  {
    QBuffer source(&container), data(&table), signList(&signs);
    source.open(QIODevice::ReadOnly);
    data.open(QIODevice::WriteOnly);
    signList.open(QIODevice::WriteOnly);
    CSExtractDataFromXMLEDoc(source, data);
    CSExtractSignsFromXMLEDoc(source, signList);
  }
  RemoveOnExit cleanup;
  cleanup.files << files.table;
  WriteFileAtomically(files.table, table);

  if (QFile::exists(files.secondHalf)) {
    // The second run on the container: the half the first run left is the table.
    QFile::remove(files.table);
    if (!QFile::rename(files.secondHalf, files.table))
      throw EFCreateError(files.table, QStringLiteral("Не удалось переименовать \"%1\".").arg(files.secondHalf));
    Caption += QStringLiteral(" part2");
  } else {
    if (table.size() > kDbfLanguageDriverAt && table[kDbfLanguageDriverAt] == '\0') {
      table[kDbfLanguageDriverAt] = char(kDbfRussianDos);
      WriteFileAtomically(files.table, table);
    }
    const DbfTable header(table, tableName);
    if (header.recordCount() > kDbfRecordsPerRun) {
      const QByteArray first = tableHalf(table, header, 0, kDbfRecordsPerRun);
      const QByteArray second = tableHalf(table, header, kDbfRecordsPerRun, header.recordCount() - kDbfRecordsPerRun);
      cleanup.files << files.firstHalf;
      WriteFileAtomically(files.firstHalf, first);
      WriteFileAtomically(files.secondHalf, second);
      QFile::remove(files.table);
      WriteFileAtomically(files.table, first);
      Caption += QStringLiteral(" part1");
    }
  }

  const DbfTable read(readWhole(files.table), tableName);
  QByteArray signsText;
  if (const auto doc = XmlDocument::parse(signs))
    if (const XmlNode* element = FindXMLElem(doc->root(), QStringLiteral("Signs"), false)) signsText = WriteXmlElement(*element);
  return DbfToDataPacket(read, signsText);
}

}  // namespace lumbrel
