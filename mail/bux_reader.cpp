#include "mail/bux_reader.h"

#include <QDir>
#include <QFileInfo>

#include "common/codec.h"
#include "common/format.h"
#include "common/strutils.h"
#include "core/app_settings.h"
#include "data/field.h"
#include "data/memtable.h"
#include "mail/mail_packet.h"

namespace {

constexpr char kFieldEnd = '\x02';
constexpr char kRecordEnd = '\x03';
// Before this day the reader rounds the sums and marks treasury payers.
const QDate kRoundingEnds(2025, 3, 1);

// Column numbers of the rows (0 is TypeId, k is Field<k>).
enum Column { cType = 0, cOrg = 1, cDocRef = 2, cDocKey = 3, cAccount = 6, cText = 7, cKind = 11, cState = 15,
              cSum = 16, cLineSum = 13, cLetter = 22, cFirstRef = 27, cLastRef = 31 };

QString FieldText(QByteArrayView bytes) { return TrimBlanks(win1251::toUnicode(bytes)); }

int RowType(const QStringList& row) { return row[cType].isEmpty() ? -1 : row[cType].toInt(); }

// A header as the file itself gives it, for the detail lines that a "V" file lacks.
struct HeaderFields {
  QString Org, Key, Sum;
};

QList<HeaderFields> FileHeaders(const QByteArray& bytes) {
  QList<HeaderFields> headers;
  qsizetype start = 0;
  for (qsizetype end = bytes.indexOf(kRecordEnd); end >= 0; start = end + 1, end = bytes.indexOf(kRecordEnd, start)) {
    // Every field ends with 02 once one is put before the record's 03.
    const QList<QByteArray> fields = (bytes.mid(start, end - start) + kFieldEnd).split(kFieldEnd);
    auto field = [&](int n) { return n <= fields.size() - 1 ? FieldText(fields[n - 1]) : QString(); };
    if (field(1) != QLatin1String("1")) continue;
    HeaderFields h{field(2), field(4), field(17)};
    if (h.Sum.isEmpty()) h.Sum = QStringLiteral("0,00");
    headers.append(h);
  }
  return headers;
}

int FirstRecordFields(const QByteArray& bytes) {
  const qsizetype end = bytes.indexOf(kRecordEnd);
  const QByteArrayView first = end < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(end);
  return int(first.count(kFieldEnd)) + (end < 0 ? 0 : 1);
}

class Reader {
 public:
  Reader(TBuxFile& file, const TBuxReadContext& context)
      : file_(file), columns_(file.FieldCount + 1) {
    const QString name = QFileInfo(context.FileName).fileName();
    letter_ = name.isEmpty() ? QChar() : name[0].toUpper();
  }

  void Read(const QByteArray& bytes) {
    QByteArray field;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
      const char c = bytes[i];
      if (c == kFieldEnd || c == kRecordEnd) {
        AddField(field, c == kRecordEnd);
        field.clear();
      } else {
        field.append(c);
        if (i == size - 1) AddField(field, false);
      }
    }
    if (inserting_) Post();
  }

 private:
  void AddField(const QByteArray& bytes, bool recordEnds) {
    if (!inserting_) {
      row_ = QStringList(columns_, QString());
      column_ = 0;
      inserting_ = true;
    }
    if (column_ >= columns_)
      throw EMailPacketError(QStringLiteral("Неверный формат файла (в записи %1 больше %2 полей)")
                                 .arg(QString::number(file_.Rows.size() + 1), QString::number(columns_)));
    QString text = FieldText(bytes);
    if (column_ == cText) text.truncate(kBuxField7Length);
    row_[column_++] = text;
    if (recordEnds) Post();
  }

  void Post() {
    inserting_ = false;
    if (!row_[cType].isEmpty() && !IsWholeNumber(row_[cType]))
      throw EMailPacketError(QStringLiteral("Неверный тип записи \"%1\" в строке %2").arg(row_[cType], QString::number(file_.Rows.size() + 1)));
    file_.Rows.append(row_);
    if (RowType(row_) == 1) HeaderPosted(file_.Rows.last());
  }

  void HeaderPosted(QStringList& header) {
    const QString kind01 = QStringLiteral("01");
    if (file_.FieldCount == 22) {
      if (letter_ == u'H') {
        header[cLetter] = QStringLiteral("0");
      } else if (letter_ == u'V') {
        header[cLetter] = QStringLiteral("1");
        header[cKind] = kind01;
      } else {
        header[cKind] = kind01;
        header[cLetter] = QStringLiteral("0");
      }
    } else if (file_.FieldCount == 32) {
      if (letter_ != u'E') header[cKind] = kind01;
      // Appending moves the rows: work on a copy of the header.
      const QStringList posted = header;
      for (int k = cFirstRef; k <= cLastRef; ++k) {
        const QString value = posted[k];
        if (value.isEmpty()) continue;
        const QStringList parts = value.split(u'*');
        QStringList ref(columns_, QString());
        ref[cType] = QStringLiteral("3");
        ref[1] = posted[cOrg];
        ref[2] = posted[cDocKey];
        for (int p = 0; p < 3 && p < parts.size(); ++p) ref[3 + p] = parts[p];
        file_.Rows.append(ref);
      }
    }
  }

  TBuxFile& file_;
  const int columns_;
  QChar letter_;
  QStringList row_;
  int column_ = 0;
  bool inserting_ = false;
};

void AddMissingDetails(TBuxFile& file, const QList<HeaderFields>& headers) {
  for (const HeaderFields& h : headers) {
    bool found = false;
    for (const QStringList& row : file.Rows)
      if (RowType(row) == 2 && row[cDocRef] == h.Key) {
        found = true;
        break;
      }
    if (found) continue;
    QStringList detail(file.FieldCount + 1, QString());
    detail[cType] = QStringLiteral("2");
    detail[1] = h.Org;
    detail[2] = h.Key;
    for (int k = 3; k <= 12; ++k) detail[k] = QStringLiteral("0");
    detail[cLineSum] = h.Sum;
    file.Rows.append(detail);
  }
}

void RoundSums(TBuxFile& file, const TBuxReadContext& context) {
  TFormatSettings dot = FormatSettings();
  dot.DecimalSeparator = u'.';
  dot.ThousandSeparator = QChar();
  auto round = [&](QString& value, const QString& notice) {
    double v = 0;
    if (!TryStrToFloat(value, v, dot)) return;
    const double r = RoundMoney(v);
    if (r == v) return;
    const QString rounded = FloatToStr(r, dot);
    file.Notices.append(notice + value + QStringLiteral(" округлена до:") + rounded);
    value = rounded;
  };
  for (QStringList& row : file.Rows) {
    const int type = RowType(row);
    if (type == 1 && row[cState] == QLatin1String("0")) {
      if (context.IsTreasuryPayerAccount && context.IsTreasuryPayerAccount(row[cAccount]))
        row[cState] = QStringLiteral("3");
      round(row[cSum], QStringLiteral("Сумма документа"));
    } else if (type == 2) {
      round(row[cLineSum], QStringLiteral("Сумма детальной строки"));
    }
  }
}

}  // namespace

int TBuxFile::ItemColumns() const { return BadFormat ? 0 : qMin(FieldCount, kBuxItemFields) + 1; }

TBuxFile ReadBuxFile(const QByteArray& bytes, const TBuxReadContext& context) {
  TBuxFile file;
  file.FieldCount = FirstRecordFields(bytes);
  if (file.FieldCount != 22 && file.FieldCount != 23 && file.FieldCount != 32) {
    file.BadFormat = true;
    file.ErrorLine = QStringLiteral("Неверный формат файла (разделителей %1)").arg(file.FieldCount);
    return file;
  }
  const QList<HeaderFields> headers = FileHeaders(bytes);
  Reader(file, context).Read(bytes);
  const QString name = QFileInfo(context.FileName).fileName();
  if (name.startsWith(u'V', Qt::CaseInsensitive)) AddMissingDetails(file, headers);
  if (context.Today < kRoundingEnds) RoundSums(file, context);
  return file;
}

namespace {

void FillTable(data::MemTable& table, const TBuxFile& file, int columns) {
  table.Open();
  for (const QStringList& row : file.Rows) {
    table.Append();
    if (!row[cType].isEmpty()) table.GetField(0)->SetAsInteger(row[cType].toInt());
    for (int k = 1; k < columns; ++k) table.GetField(k)->SetAsString(row[k]);
    table.Post();
  }
  table.First();
}

void DefineTable(data::MemTable& table, int fields, int size) {
  table.DeleteTable();
  table.AddFieldDef(QStringLiteral("TypeId"), data::FieldType::Integer);
  for (int k = 1; k <= fields; ++k) table.AddFieldDef(QStringLiteral("Field%1").arg(k), data::FieldType::String, size);
  table.CreateTable();
}

}  // namespace

void FillBuxMemTable(const TBuxFile& file, data::MemTable& table) {
  DefineTable(table, file.FieldCount, 256);
  FillTable(table, file, file.FieldCount + 1);
}

void FillBuxItemTable(const TBuxFile& file, data::MemTable& item) {
  DefineTable(item, kBuxItemFields, 256);
  FillTable(item, file, file.ItemColumns());
}

QString BuxDumpFileName(const QString& settingsFile) {
  const QFileInfo fi(settingsFile);
  return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_CDSBYX.stbl"));
}

bool BuxRecordNeedsOrgCheck(bool allBudget, const QVariant& field1, int currentOrganization) {
  if (!allBudget || !field1.isValid() || field1.isNull()) return false;
  const QString text = field1.toString();
  if (!IsInteger(text)) return false;
  return StrToIntDef(text, 0) != currentOrganization;
}

std::optional<QString> BuxOrgSkipNotice(const QVariantList& parameters, int currentOrganization) {
  auto value = [&](int position) { return position <= parameters.size() ? parameters[position - 1].toString() : QString(); };
  if (StrToIntDef(value(2), 0) != 1) return std::nullopt;
  return QStringLiteral(" >>>>  Заявка № %1 не загружена, т.к. УНК=%2 не соответствует требуемому УНК Orvane  = %3 в бюджете %4")
      .arg(value(7), value(5), QString::number(currentOrganization), QString::number(StrToIntDef(value(4), 0)));
}
