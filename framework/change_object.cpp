#include "framework/change_object.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "common/codec.h"
#include "common/crc.h"
#include "common/format.h"
#include "common/strutils.h"
#include "data/dataset.h"

using data::FieldType;

namespace {

// The controls that carry an editable text, as the class library's edits, combo boxes,
// masked and date edits and memos do.
bool textOf(const QWidget* w, QString& text) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    text = e->text();
    return true;
  }
  if (auto* c = qobject_cast<const QComboBox*>(w)) {
    text = c->currentText();
    return true;
  }
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
    text = s->text();
    return true;
  }
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
    text = p->toPlainText();
    return true;
  }
  if (auto* t = qobject_cast<const QTextEdit*>(w)) {
    text = t->toPlainText();
    return true;
  }
  return false;
}

}  // namespace

QString TChangeObject::CollectText(const QWidget* control) {
  QString out;
  QString own;
  if (textOf(control, own)) out += own;
  for (QObject* child : control->children()) {
    auto* w = qobject_cast<const QWidget*>(child);
    if (!w) continue;
    QString t;
    if (auto* cb = qobject_cast<const QCheckBox*>(w)) out += cb->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    else if (textOf(w, t)) out += t;
    out += CollectText(w);
  }
  return out;
}

QString TChangeObject::CalcCRC(const QWidget* control) const {
  if (!control) return QStringLiteral("0");
  return QString::number(Crc32(win1251::fromUnicode(CollectText(control))));
}

void TChangeObject::CRCToList(const QWidget* control) {
  const QString name = control->objectName();
  const int i = int(names_.indexOf(name));
  if (i >= 0) {
    crcs_[i] = CalcCRC(control);
  } else {
    names_ << name;
    crcs_ << CalcCRC(control);
  }
}

bool TChangeObject::IsChanged(const QWidget* control) const {
  const int i = int(names_.indexOf(control->objectName()));
  return i >= 0 && crcs_[i] != CalcCRC(control);
}

void TChangeObject::DeleteCRCFromList(const QWidget* control) {
  const int i = int(names_.indexOf(control->objectName()));
  if (i < 0) return;
  names_.removeAt(i);
  crcs_.removeAt(i);
}

QString TChangeObject::RecordText(data::DataSet& q) const {
  QString text, last;
  for (int i = 0; i < q.FieldCount(); ++i) {
    const data::Field* f = q.GetField(i);
    bool excluded = false;
    for (const QString& e : ExcludedFields)
      if (e.compare(f->FieldName(), Qt::CaseInsensitive) == 0 || AnsiSameText(e, f->FieldName())) excluded = true;
    if (excluded) continue;
    const FieldType t = f->DataType();
    QString lit;
    if (t == FieldType::String || t == FieldType::WideString) {
      lit = QuotedSqlText(f->AsString());
    } else if (data::IsIntegerType(t) && t != FieldType::AutoInc) {
      lit = f->IsNull() ? QStringLiteral("null") : QLatin1Char('\'') + f->AsString() + QLatin1Char('\'');
    } else if (t == FieldType::Boolean || t == FieldType::BCD) {
      lit = f->IsNull() ? QStringLiteral("null") : QLatin1Char('\'') + f->AsString() + QLatin1Char('\'');
    } else if (t == FieldType::Float) {
      if (f->IsNull()) {
        lit = QStringLiteral("null");
      } else {
        lit = FloatToStr(f->AsFloat());
        lit.replace(QLatin1Char(','), QLatin1Char('.'));
      }
    } else if (t == FieldType::Currency) {
      if (f->IsNull()) {
        lit = QStringLiteral("null");
      } else {
        lit = NormalizeNumberText(f->AsString());
        lit.replace(QLatin1Char(','), QLatin1Char('.'));
      }
    } else if (t == FieldType::Date) {
      const QDate d = f->IsNull() ? QDate(1899, 12, 30) : f->AsDate();
      lit = QLatin1Char('\'') + FormatDateTime(QStringLiteral("DD.MM.YYYY"), d) + QLatin1Char('\'');
    } else if (t == FieldType::DateTime || t == FieldType::TimeStamp) {
      const QDateTime dt = f->IsNull() ? QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC) : f->AsDateTime();
      lit = QLatin1Char('\'') + FormatDateTime(QStringLiteral("YYYYMMDDHHNNSSZZZ"), dt) + QLatin1Char('\'');
    } else {
      lit = last;  // columns of other types repeat the literal before them
    }
    last = lit;
    if (!text.isEmpty()) text += QLatin1Char(',');
    text += lit;
  }
  return text;
}

std::uint32_t TChangeObject::Get_CRC_Rec(data::DataSet& q) const {
  if (!q.Active() || q.IsEmpty()) return 0;
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  StrToStream(RecordText(q), stream);
  return Crc32(stream.data());
}

std::uint32_t TChangeObject::FileCRC(const QString& fileName, int blockSize) const {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  std::uint32_t crc = 0;
  const qint64 size = qMax<qint64>(1, qMin<qint64>(f.size(), qMax(1, blockSize)));
  for (;;) {
    const QByteArray block = f.read(size);
    if (block.isEmpty()) break;
    crc = Crc32(block, crc);
  }
  return crc;
}

std::uint32_t TChangeObject::StreamCRC(QIODevice& stream, int) const {
  const qint64 pos = stream.pos();
  stream.seek(0);
  const QByteArray all = stream.readAll();
  stream.seek(pos);
  return Crc32(all);
}
