#include "paydocs/classif_directories.h"

#include <memory>

#include "core/dm.h"
#include "data/dataset.h"

namespace {

const QString kSeparator = QStringLiteral("\r\n\t");
const QString kClassifCode = QStringLiteral("-130");

const QStringList kChapterSql = {
    QStringLiteral("select distinct Coalesce(CHAPTERCODE, 0) as Chapter, NAME"),
    QStringLiteral("from CHAPTER"),
    QStringLiteral("where Budget = :BUDGET"),
    QStringLiteral("order by 1"),
};
const QStringList kSectSql = {
    QStringLiteral("select distinct Coalesce(SECTION, 0) as Section, Coalesce(SUBSECTION, 0) as SubSection,"),
    QStringLiteral("  Coalesce(DVIEW, 0) as DView, Coalesce(PARAGRAPH, 0) as Paragraph, NAME"),
    QStringLiteral("from V_NSI1"),
    QStringLiteral("where COALESCE(Budget, :Budget)  = :Budget"),
    QStringLiteral("order by 1, 2, 3, 4"),
};
const QStringList kProgSql = {
    QStringLiteral("select distinct Coalesce(PROGRAM, 0) as Program, Coalesce(SUBPROGRAM, 0) as SubProgram, NAME"),
    QStringLiteral("from V_NSI2"),
    QStringLiteral("where COALESCE(Budget, :Budget)  = :Budget"),
    QStringLiteral("order by 1, 2"),
};
const QStringList kArticleSql = {
    QStringLiteral("select distinct Coalesce(Article, 0) as Article, Coalesce(SubArticle, 0) as SubArticle,"),
    QStringLiteral("  Coalesce(Item, 0) as Item, Name, ReestrCode, GroupingLevel"),
    QStringLiteral("from v_NSI3"),
    QStringLiteral("where COALESCE(Budget, :Budget)  = :Budget"),
    QStringLiteral("order by 1, 2, 3"),
};

bool Usable(const data::DataSet* row) { return row && row->Active() && !row->IsEmpty(); }

void AppendText(QString& text, const QString& message) {
  if (!text.isEmpty()) text += kSeparator;
  text += message;
}

struct Shared {
  QPointer<TDM> dm;
  std::unique_ptr<TClassifDirectories> dirs;
};
Shared& shared() {
  static Shared s;
  return s;
}

}  // namespace

void AppendErrorCodeOnce(QString& codes, const QString& code) {
  for (const QString& c : codes.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (c.trimmed() == code) return;
  if (!codes.isEmpty() && !codes.endsWith(QLatin1Char(';'))) codes += QLatin1Char(';');
  codes += code + QLatin1Char(';');
}

TClassifDirectories::TClassifDirectories(TDM& dm) : dm_(dm) {
  QrTemp.Name = QStringLiteral("QrTemp");
  QrTemp.Database = &dm.IBDB;
  QrTemp.Transaction = &dm.IBTransactRead;
  ListCol.Add(QStringLiteral("chapter"), kChapterSql);
  ListCol.Add(QStringLiteral("sect"), kSectSql);
  ListCol.Add(QStringLiteral("prog"), kProgSql);
  ListCol.Add(QStringLiteral("article"), kArticleSql);
  MTChapter.Name = QStringLiteral("MTChapter");
  MTSect.Name = QStringLiteral("MTSect");
  MTProg.Name = QStringLiteral("MTProg");
  MTArticle.Name = QStringLiteral("MTArticle");
}

void TClassifDirectories::Load() {
  ReloadChapters();
  if (!MTSect.Active()) LoadDirectory(QStringLiteral("sect"), MTSect);
  if (!MTProg.Active()) LoadDirectory(QStringLiteral("prog"), MTProg);
  if (!MTArticle.Active()) LoadDirectory(QStringLiteral("article"), MTArticle);
}

void TClassifDirectories::ReloadChapters() {
  if (dm_.Budget != loadedBudget_ || !MTChapter.Active()) LoadDirectory(QStringLiteral("chapter"), MTChapter);
}

void TClassifDirectories::LoadDirectory(const QString& name, data::MemTable& table) {
  QrTemp.Close();
  TStringsItem* select = ListCol.FindList(name);
  if (!select) return;
  QrTemp.SetSQL(select->List);
  const bool chapter = name.compare(QStringLiteral("chapter"), Qt::CaseInsensitive) == 0;
  // The other directories are read with the budget the chapters were read for.
  const int budget = chapter || loadedBudget_ < 0 ? dm_.Budget : loadedBudget_;
  if (data::Param* p = QrTemp.GetParams().FindParam(QStringLiteral("BUDGET"))) p->SetAsInteger(budget);
  QrTemp.Open();
  struct Close {
    data::Query& q;
    ~Close() { q.Close(); }
  } close{QrTemp};
  table.DeleteTable();
  table.LoadFromDataSet(QrTemp);
  table.First();
  if (chapter) loadedBudget_ = budget;
}

data::MemTable* TClassifDirectories::GroupTable(int group) {
  switch (group) {
    case cgChapter: return &MTChapter;
    case cgSect: return &MTSect;
    case cgProg: return &MTProg;
    case cgArticle: return &MTArticle;
    default: return nullptr;
  }
}

QString TClassifDirectories::GroupFields(int group) {
  switch (group) {
    case cgChapter: return QStringLiteral("Chapter");
    case cgSect: return QStringLiteral("Section;SubSection;DView;Paragraph");
    case cgProg: return QStringLiteral("Program;SubProgram");
    case cgArticle: return QStringLiteral("Article;SubArticle;Item");
    default: return QString();
  }
}

QString TClassifDirectories::MissingText(int group) {
  switch (group) {
    case cgChapter: return QStringLiteral("\"Гл\" отсутствует в справочнике");
    case cgSect: return QStringLiteral("Группа: \"Рд\", \"ПРд\", \"Вид\", \"Пар\" отсутствует в справочнике");
    case cgProg: return QStringLiteral("Группа: \"П\", \"ПП\" отсутствует в справочнике");
    case cgArticle: return QStringLiteral("Группа: \"Ст\", \"Пст\", \"Эл\" отсутствует в справочнике");
    default: return QString();
  }
}

bool TClassifDirectories::LocateGroup(data::DataSet* row, int group) {
  if (!Usable(row)) return false;
  if (group == cgAll) {
    for (int g = cgChapter; g <= cgArticle; ++g) LocateGroup(row, g);
    return false;
  }
  data::MemTable* table = GroupTable(group);
  if (!table || !table->Active()) return false;
  const QStringList fields = GroupFields(group).split(QLatin1Char(';'));
  QVariantList values;
  for (const QString& name : fields) {
    const data::Field* f = row->FindField(name);
    if (!f) return false;
    values << f->Value();
  }
  return table->Locate(GroupFields(group), values, data::LocateOptions{true, false});
}

bool TClassifDirectories::RowClassifKnown(data::DataSet* row, QString& text, QString& codes) {
  bool known = true;
  for (int g = cgChapter; g <= cgArticle; ++g) {
    if (LocateGroup(row, g)) continue;
    known = false;
    AppendText(text, MissingText(g));
    AppendErrorCodeOnce(codes, kClassifCode);
  }
  return known;
}

bool TClassifDirectories::RowChapterKnown(data::DataSet* row, QString& text, QString& codes) {
  if (LocateGroup(row, cgChapter)) return true;
  const QString message = MissingText(cgChapter);
  if (!text.contains(message)) AppendText(text, message);
  AppendErrorCodeOnce(codes, kClassifCode);
  return false;
}

bool TClassifDirectories::rowsKnown(data::DataSet* rows, QString& text, QString& codes, bool chapterOnly) {
  if (!rows || !rows->Active()) return true;
  struct First {
    data::DataSet& d;
    ~First() { d.First(); }
  } first{*rows};
  for (rows->First(); !rows->Eof(); rows->Next()) {
    QString rowText;
    QString rowCodes = chapterOnly ? QString() : codes;
    const bool known = chapterOnly ? RowChapterKnown(rows, rowText, rowCodes) : RowClassifKnown(rows, rowText, rowCodes);
    if (known) continue;
    text = rowText;
    codes = rowCodes;
    return false;
  }
  return true;
}

bool TClassifDirectories::RowsClassifKnown(data::DataSet* rows, QString& text, QString& codes) {
  return rowsKnown(rows, text, codes, false);
}

bool TClassifDirectories::RowsChapterKnown(data::DataSet* rows, QString& text, QString& codes) {
  return rowsKnown(rows, text, codes, true);
}

bool TClassifDirectories::RowCodesEmpty(data::DataSet* row, bool withChapter) {
  if (!Usable(row)) return false;
  static const QStringList kCodes = {QStringLiteral("Chapter"),    QStringLiteral("Section"),  QStringLiteral("SubSection"),
                                     QStringLiteral("DView"),      QStringLiteral("Paragraph"), QStringLiteral("Program"),
                                     QStringLiteral("SubProgram"), QStringLiteral("Article"),  QStringLiteral("SubArticle"),
                                     QStringLiteral("Item")};
  for (int i = withChapter ? 0 : 1; i < kCodes.size(); ++i) {
    const data::Field* f = row->FindField(kCodes[i]);
    if (!f) return false;
    const QString value = f->AsString().trimmed();
    if (!value.isEmpty() && value != QLatin1String("0")) return false;
  }
  return true;
}

TClassifDirectories& ClassifDirectories() {
  Shared& s = shared();
  if (!s.dirs || s.dm != DM) {
    s.dirs.reset();
    s.dm = nullptr;
    if (!DM) throw data::DataError(QStringLiteral("Нет соединения с базой данных"));
    // Kept only once read, so that a failed read is tried again at the next use.
    auto dirs = std::make_unique<TClassifDirectories>(*DM);
    dirs->Load();
    s.dirs = std::move(dirs);
    s.dm = DM;
  }
  return *s.dirs;
}

void ForgetClassifDirectories() {
  shared().dirs.reset();
  shared().dm = nullptr;
}
