#include "paydocs/row_templates.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/logsink.h"
#include "data/filter_expr.h"
#include "paydocs/paydoc_rows.h"

namespace {

const QString kNameSh = QStringLiteral("NameSh");
const QString kItems = QStringLiteral("Items");
const QString kUserName = QStringLiteral("UserName");

void Define(data::MemTable& t) {
  t.AddFieldDef(kNameSh, data::FieldType::String, 255);
  t.AddFieldDef(kItems, data::FieldType::Memo);
  t.AddFieldDef(kUserName, data::FieldType::String, 100);
  t.CreateTable();
}

bool HasColumn(const data::MemTable& t, const QString& name, bool text) {
  const int i = t.FindFieldDef(name);
  if (i < 0) return false;
  const data::FieldType type = t.FieldDefs()[size_t(i)].type;
  return !text || data::IsStringType(type) || data::IsTextBlobType(type);
}

QString UserOf(const data::DataSet& t) { return t.FieldByName(kUserName).AsString(); }

void CopyRow(data::DataSet& from, data::MemTable& to) {
  to.Append();
  for (const QString& name : {kNameSh, kItems, kUserName}) to.FieldByName(name).SetValue(from.FieldByName(name).Value());
  to.Post();
}

}  // namespace

TRowTemplates::TRowTemplates() {
  MTListSh.Name = QStringLiteral("MTListSh");
  Define(MTListSh);
  MTListSh.FieldByName(kNameSh).SetDisplayLabel(QStringLiteral("Наименование"));
}

QString TRowTemplates::DefaultFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/temp/TempSh.stbl");
}

QString TRowTemplates::UserFilter() const { return QStringLiteral("[UserName]= ") + data::FilterLiteral(UserName); }

void TRowTemplates::SetUserFilter(bool on) {
  if (on) {
    MTListSh.SetFilter(UserFilter());
    MTListSh.SetFiltered(true);
  } else {
    MTListSh.SetFiltered(false);
  }
  MTListSh.First();
}

bool TRowTemplates::readFile(data::MemTable& into, QString* error) const {
  try {
    into.LoadFromFile(FileName);
  } catch (const data::DataError& e) {
    if (error) *error = e.message();
    return false;
  }
  if (!HasColumn(into, kNameSh, true) || !HasColumn(into, kItems, true) || !HasColumn(into, kUserName, true)) {
    if (error) *error = QStringLiteral("в файле нет таблицы шаблонов");
    return false;
  }
  return true;
}

void TRowTemplates::Open() {
  damaged_ = false;
  MTListSh.SetFiltered(false);
  if (!MTListSh.Active()) MTListSh.Open();
  MTListSh.EmptyTable();
  if (QFileInfo::exists(FileName)) {
    data::MemTable read;
    QString error;
    if (readFile(read, &error)) {
      MTListSh.LoadFromDataSet(read);
    } else {
      damaged_ = true;
      LogLine(QStringLiteral("Файл шаблонов классификации %1 не прочитан: %2").arg(QDir::toNativeSeparators(FileName), error));
    }
  }
  SetUserFilter(true);
}

void TRowTemplates::Append(const QString& name, data::MemTable& rows) {
  const bool filtered = MTListSh.Filtered();
  MTListSh.SetFiltered(false);
  MTListSh.Append();
  MTListSh.FieldByName(kNameSh).SetAsString(name.trimmed());
  MTListSh.FieldByName(kUserName).SetAsString(UserName);
  MTListSh.FieldByName(kItems).SetAsString(EncodeRows(rows));
  MTListSh.Post();
  const data::Bookmark added = MTListSh.GetBookmark();
  if (filtered) SetUserFilter(true);
  if (MTListSh.BookmarkValid(added)) MTListSh.GotoBookmark(added);
}

bool TRowTemplates::Save(QString* error) {
  if (MTListSh.Editing()) MTListSh.Post();
  const data::Bookmark current = MTListSh.IsEmpty() ? 0 : MTListSh.GetBookmark();
  const bool filtered = MTListSh.Filtered();
  struct Restore {
    TRowTemplates& t;
    bool filtered;
    data::Bookmark current;
    ~Restore() {
      if (filtered) t.SetUserFilter(true);
      if (current && t.MTListSh.BookmarkValid(current)) t.MTListSh.GotoBookmark(current);
    }
  } restore{*this, filtered, current};
  MTListSh.SetFiltered(false);

  // The other users' templates as the file holds them now.
  data::MemTable onDisk;
  bool others = false;
  if (QFileInfo::exists(FileName)) {
    QString why;
    others = readFile(onDisk, &why);
    if (!others) {
      damaged_ = true;
      const QString aside = FileName + QStringLiteral(".damaged");
      QFile::remove(aside);
      if (!QFile::copy(FileName, aside)) {
        if (error) *error = QStringLiteral("Не удалось сохранить копию поврежденного файла шаблонов %1").arg(QDir::toNativeSeparators(aside));
        return false;
      }
      LogLine(QStringLiteral("Поврежденный файл шаблонов классификации сохранен как %1").arg(QDir::toNativeSeparators(aside)));
    }
  }
  data::MemTable out;
  Define(out);
  out.Open();
  data::DataSet& source = others ? static_cast<data::DataSet&>(onDisk) : MTListSh;
  for (source.First(); !source.Eof(); source.Next())
    if (UserOf(source) != UserName) CopyRow(source, out);
  for (MTListSh.First(); !MTListSh.Eof(); MTListSh.Next())
    if (UserOf(MTListSh) == UserName) CopyRow(MTListSh, out);

  QDir().mkpath(QFileInfo(FileName).absolutePath());
  QString why;
  if (!out.SaveToFile(FileName, &why)) {
    if (error) *error = QStringLiteral("Не удалось записать файл шаблонов %1: %2").arg(QDir::toNativeSeparators(FileName), why);
    return false;
  }
  return true;
}

void TRowTemplates::DefineRows(data::MemTable& table) {
  table.DeleteTable();
  for (const QString& code : ClassificationFields()) table.AddFieldDef(code, data::FieldType::Smallint);
  table.CreateTable();
}

QString TRowTemplates::EncodeRows(data::MemTable& rows) {
  data::MemTable codes;
  DefineRows(codes);
  codes.Open();
  if (rows.Active()) {
    rows.CheckBrowseMode();
    const data::Bookmark at = rows.IsEmpty() ? 0 : rows.GetBookmark();
    for (rows.First(); !rows.Eof(); rows.Next()) {
      codes.Append();
      for (const QString& code : ClassificationFields())
        if (const data::Field* f = rows.FindField(code)) codes.FieldByName(code).SetValue(f->Value());
      codes.Post();
    }
    if (at) rows.GotoBookmark(at);
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  codes.SaveToStream(buffer);
  return QString::fromUtf8(buffer.data());
}

bool TRowTemplates::DecodeRows(const QString& items, data::MemTable& into) {
  if (!into.Active()) into.Open();
  into.EmptyTable();
  if (items.trimmed().isEmpty()) return false;
  QByteArray bytes = items.toUtf8();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  try {
    into.LoadFromStream(buffer);
  } catch (const data::DataError& e) {
    LogLine(QStringLiteral("Строки шаблона классификации не прочитаны: ") + e.message());
    into.EmptyTable();
    return false;
  }
  into.First();
  return !into.IsEmpty();
}
