#include "mail/update_container.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "common/codec.h"
#include "common/strutils.h"
#include "core/fileutils.h"
#include "core/secret.h"
#include "core/winapierror.h"
#include "mail/mail_packet.h"

namespace {

const QString kProgramPrefix = QStringLiteral("ORVANE0");

bool AllDigits(QByteArrayView bytes) {
  for (const char c : bytes)
    if (c < '0' || c > '9') return false;
  return true;
}

void RenameFile(const QString& from, const QString& to) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    throw EWinAPIError::ForFile(errno, from);
}

}  // namespace

TUpdateContainer ParseUpdateContainer(const QByteArray& bytes) {
  TUpdateContainer c;
  if (bytes.size() < kUpdateContainerHead || bytes[0] != 'Y') return c;
  const qint64 a = qFromLittleEndian<qint64>(bytes.constData() + 1);
  const qint64 b = qFromLittleEndian<qint64>(bytes.constData() + 9);
  const qint64 rest = bytes.size() - kUpdateContainerHead;
  // Compared part by part, so that no sum of received numbers can wrap.
  if (a < 0 || b < 0 || a > rest || b != rest - a) return c;
  c.IsContainer = true;
  c.Note = bytes.mid(kUpdateContainerHead, a);
  c.Setup = bytes.mid(kUpdateContainerHead + a, b);
  return c;
}

bool DecodeUpdateNote(const QByteArray& note, QString& text) {
  QByteArray plain;
  try {
    if (!SecDecodeTextBytes(note, plain)) return false;
  } catch (const std::exception&) {
    return false;
  }
  text = win1251::toUnicode(plain);
  return true;
}

bool IsSetupProgram(const QByteArray& setup) {
  return setup.startsWith("MZP") && setup.size() >= 6 && AllDigits(QByteArrayView(setup).last(6));
}

bool IsAcceptedContainer(const TUpdateContainer& container) {
  QString note;
  return container.IsContainer && DecodeUpdateNote(container.Note, note) && IsSetupProgram(container.Setup);
}

QString UpdateNumberText(const QString& fileName) {
  QString name = QFileInfo(fileName).completeBaseName().toUpper();
  name.remove(kProgramPrefix);
  name = TrimBlanks(name);
  return IsNumber(name) ? name : QString();
}

TUpdatePacket ReadUpdatePacket(const QString& fileName, const QByteArray& bytes) {
  const qsizetype size = bytes.size();
  if (size < 8 || StrToIntDef(QString::fromLatin1(bytes.right(8)), 0) == 0)
    throw EMailPacketError(QStringLiteral("Файл ") + fileName + QStringLiteral(" с обновлением ПО поврежден!"));
  TUpdatePacket p;
  p.FileName = fileName;
  p.Packet = bytes;
  if (size >= 11) {
    const QString version = QString::fromLatin1(bytes.mid(size - 11, 3));
    if (IsInteger(version)) p.Version = StrToIntDef(version, 0);
  }
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype at = name.indexOf(kProgramPrefix, 0, Qt::CaseInsensitive);
  if (at >= 0) p.Number = StrToIntDef(name.mid(at + kProgramPrefix.size(), 8), 0);
  return p;
}

QString UpdateSiblingName(const QString& fileName, const QString& extension) {
  const QFileInfo fi(fileName);
  return fi.dir().filePath(fi.completeBaseName() + extension);
}

TUpdateUnpack UnpackUpdateContainerFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw EWinAPIError::ForFile(QFile::exists(fileName) ? EACCES : ENOENT, fileName);
  const TUpdateContainer c = ParseUpdateContainer(f.readAll());
  f.close();
  TUpdateUnpack r;
  if (!c.IsContainer) return r;
  const QString copy = UpdateSiblingName(fileName, QStringLiteral(".upd1"));
  const QString note = UpdateSiblingName(fileName, QStringLiteral(".about"));
  RenameFile(fileName, copy);
  try {
    WriteFileAtomically(note, c.Note);
    WriteFileAtomically(fileName, c.Setup);
  } catch (...) {
    QFile::remove(note);
    RenameFile(copy, fileName);
    throw;
  }
  r.Unpacked = true;
  r.NoteFile = note;
  r.Accepted = IsAcceptedContainer(c);
  r.KeptCopy = copy;
  if (r.Accepted && QFile::remove(copy)) r.KeptCopy.clear();
  return r;
}
