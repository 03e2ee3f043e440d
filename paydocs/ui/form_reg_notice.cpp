#include "paydocs/ui/form_reg_notice.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>

#include "common/encodable.h"
#include "common/msgbox.h"
#include "core/dm.h"
#include "paydocs/ui/form_class.h"
#include "paydocs/ui/form_class_notice.h"
#include "paydocs/ui/rep_print_notice.h"

namespace {

const QStringList kHeaderSql = {
    QStringLiteral("select N.ID, N.SETID, N.FINID, N.OWNERID, N.DOCNUMBER, N.DOCDATE, N.STATEDOCCODE, N.ASSIGNMENT,"),
    QStringLiteral("  N.USERNAME, N.OPERCODE, N.OPERDATE, N.OPERDOCNUMOSTREL, N.ISENDMONTH,"),
    QStringLiteral("  coalesce(E.SignCount, -1) SignCount, E.SignName, E.Id EDocId"),
    QStringLiteral("from Notice N"),
    QStringLiteral("left outer join V_EcpDocs E on E.DocID = N.Id and E.DocType = :DocType and E.EDocCode = :EDocCode"),
    QStringLiteral("where N.Id = :Id"),
};

const QString kHeaderModify = QStringLiteral(
    "update Notice set DOCDATE = :DOCDATE, STATEDOCCODE = :STATEDOCCODE, ASSIGNMENT = :ASSIGNMENT, "
    "USERNAME = :USERNAME, OPERCODE = :OPERCODE, OPERDATE = :OPERDATE, OPERDOCNUMOSTREL = :OPERDOCNUMOSTREL, "
    "ISENDMONTH = :ISENDMONTH where Id = :OLD_Id");
const QString kHeaderDelete = QStringLiteral("delete from Notice where Id = :OLD_Id");

const QStringList kItemsSql = {
    QStringLiteral("select ID, MASTERID, ORGANIZATION, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM,"),
    QStringLiteral("  SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, TOTALSUM, ISDOC, CURRENCYCODE"),
    QStringLiteral("from vt_NoticeItem where MASTERID = :ID order by ID"),
};

const QString kItemsInsert = QStringLiteral(
    "insert into NoticeItem (MASTERID, CHAPTER, ORGANIZATION, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
    "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, TOTALSUM, ISDOC, CURRENCYCODE) values (:MASTERID, :CHAPTER, "
    ":ORGANIZATION, :SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, :SUBARTICLE, :ITEM, "
    ":TOTALSUM, :ISDOC, :CURRENCYCODE)");
// A row is found by its own key: two rows may carry the same codes. The statement flag goes
// with the codes, so that the tied row stays tied.
const QString kItemsModify = QStringLiteral(
    "update NoticeItem set ORGANIZATION = :ORGANIZATION, CHAPTER = :CHAPTER, SECTION = :SECTION, "
    "SUBSECTION = :SUBSECTION, DVIEW = :DVIEW, PARAGRAPH = :PARAGRAPH, PROGRAM = :PROGRAM, "
    "SUBPROGRAM = :SUBPROGRAM, ARTICLE = :ARTICLE, SUBARTICLE = :SUBARTICLE, ITEM = :ITEM, TOTALSUM = :TOTALSUM, "
    "ISDOC = :ISDOC where ID = :OLD_ID");
const QString kItemsDelete = QStringLiteral("delete from NoticeItem where ID = :OLD_ID");

// The rows' fields with their labels.
const struct {
  const char* field;
  const char* label;  // UTF-8
} kRowColumns[] = {
    {"ORGANIZATION", "Орг."}, {"CHAPTER", "Гл."},    {"SECTION", "Рд."},     {"SUBSECTION", "ПРд."}, {"DVIEW", "Вид"},
    {"PARAGRAPH", "Пар."},    {"PROGRAM", "Пр."},    {"SUBPROGRAM", "ППр."}, {"GRP", "Кат."},        {"ARTICLE", "Ст."},
    {"SUBARTICLE", "ПСт."},   {"ITEM", "Эл."},       {"TOTALSUM", "Сумма"},
};

}  // namespace

const QStringList& TfrmRegNotice::ClassFields() {
  static const QStringList fields = {
      QStringLiteral("ORGANIZATION"), QStringLiteral("CHAPTER"),    QStringLiteral("SECTION"),
      QStringLiteral("SUBSECTION"),   QStringLiteral("DVIEW"),      QStringLiteral("PARAGRAPH"),
      QStringLiteral("PROGRAM"),      QStringLiteral("SUBPROGRAM"), QStringLiteral("ARTICLE"),
      QStringLiteral("SUBARTICLE"),   QStringLiteral("ITEM"),
  };
  return fields;
}

TfrmRegNotice::TfrmRegNotice(QWidget* owner) : TfrmRegData(owner) {
  spRegNewDoc = QStringLiteral("SP_REGISTRNOTICE");

  ibqNoticeSel.Name = QStringLiteral("ibqNoticeSel");
  ibqNoticeSel.SetSQL(kHeaderSql);
  ibqNoticeSel.BeforeOpen = [](data::DataSet& ds) {
    auto& q = static_cast<data::Query&>(ds);
    QString tag;
    TDM::DocTypeTag(3, tag);
    q.ParamByName(QStringLiteral("DocType")).SetAsString(tag);
  };
  ibqNotice.Name = QStringLiteral("ibqNotice");
  ibqNotice.Provider = &ibqNoticeSel;
  ibqNotice.ModifySQL = kHeaderModify;
  ibqNotice.DeleteSQL = kHeaderDelete;
  AddStateNameLookup(ibqNotice);
  ibqNotice.AfterOpen = [this](data::DataSet&) { ibqNoticeAfterOpen(); };

  ibqItems.Name = QStringLiteral("ibqItems");
  ibqItems.SetSQL(kItemsSql);
  ibqItems.BeforeOpen = [this](data::DataSet&) { ibqItems.ParamByName(QStringLiteral("ID")).SetAsInteger(GetDocId()); };
  cdsItems.Name = QStringLiteral("cdsItems");
  cdsItems.Provider = &ibqItems;
  cdsItems.InsertSQL = kItemsInsert;
  cdsItems.ModifySQL = kItemsModify;
  cdsItems.DeleteSQL = kItemsDelete;
  cdsItems.AddField(QStringLiteral("GRP"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
  cdsItems.OnCalcFields = [](data::DataSet& ds) {
    if (DM) DM->SetArticleGroup(ds.FieldByName(QStringLiteral("ARTICLE")), ds.FieldByName(QStringLiteral("GRP")));
  };
  cdsItems.OnNewRecord = [this](data::DataSet&) { cdsItemsNewRecord(); };
  cdsItems.AfterOpen = [this](data::DataSet&) { cdsItemsAfterOpen(); };

  if (DM) {
    for (data::Query* q : {&ibqNoticeSel, &ibqItems}) {
      q->Database = &DM->IBDB;
      q->Transaction = &DM->IBTransactRead;
    }
  }
  dsMain.SetDataSet(&ibqNotice);
  dsItems.SetDataSet(&cdsItems);

  QWidget* client = this;
  lblNumber = Label(client, "lblNumber", QStringLiteral("&Номер:"));
  dbeNumber = Editor<TDBEdit>(client, "dbeNumber", &dsMain, "DOCNUMBER", 1);
  dbeNumber->SetReadOnly(true);
  lblDocDate = Label(client, "lblDocDate", QStringLiteral("Да&та заявки:"));
  dbdeDocDate = Editor<TSDBDateEdit>(client, "dbdeDocDate", &dsMain, "DOCDATE");
  lblFinId = Label(client, "lblFinId", QStringLiteral("ФО:"));
  dbeFinId = Editor<TDBEdit>(client, "dbeFinId", &dsMain, "FINID", 1);
  dbeFinId->SetReadOnly(true);
  lblAssignment = Label(client, "lblAssignment", QStringLiteral("Ос&нование:"));
  dbmmASSIGNMENT = Editor<TDBMemo>(client, "dbmmASSIGNMENT", &dsMain, "ASSIGNMENT");
  dbmmASSIGNMENT->setMaximumHeight(70);
  lblLink = Label(client, "lblLink", QStringLiteral("Привязка к документу:"));
  lblDocNum = Label(client, "lblDocNum", QStringLiteral("№ Ostrel:"));
  dbeDocNum = Editor<TDBEdit>(client, "dbeDocNum", &dsMain, "OPERDOCNUMOSTREL", 1);
  dbeDocNum->SetReadOnly(true);
  dbeDocNumButton = dbeDocNum->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
  dbeDocNumButton->setObjectName(QStringLiteral("dbeDocNumButton"));
  dbeDocNumButton->setText(QStringLiteral("..."));
  OnExecute(dbeDocNumButton, [this] { dbeDocNumEditButtons1Click(); });
  lblOperDate = Label(client, "lblOperDate", QStringLiteral("Да&та операции:"));
  deOperDate = Editor<TSDBDateEdit>(client, "deOperDate", &dsMain, "OPERDATE", 1);
  deOperDate->setReadOnly(true);
  lblOperCode = Label(client, "lblOperCode", QStringLiteral("Код операции:"));
  dbeOperCode = Editor<TDBEdit>(client, "dbeOperCode", &dsMain, "OPERCODE", 1);
  dbeOperCode->SetReadOnly(true);
  dbcbIsIndMonth = new TDBCheckBox(QStringLiteral("по завершению месяца"), client);
  dbcbIsIndMonth->setObjectName(QStringLiteral("dbcbIsIndMonth"));
  dbcbIsIndMonth->SetDataSource(&dsMain);
  dbcbIsIndMonth->SetDataField(QStringLiteral("ISENDMONTH"));
  dbcbIsIndMonth->setProperty("tag", 1);
  lblClass = Label(client, "lblClass", QStringLiteral("Классификация:"));
  lblNumber->setBuddy(dbeNumber);
  lblDocDate->setBuddy(dbdeDocDate);
  lblAssignment->setBuddy(dbmmASSIGNMENT);
  lblOperDate->setBuddy(deOperDate);

  dbgItems = new TDBGridEh(client);
  dbgItems->setObjectName(QStringLiteral("dbgItems"));
  dbgItems->SetFooterRowCount(1);
  dbgItems->SetDataSource(&dsItems);

  const auto navButton = [&](QToolButton*& b, const char* name, const QString& text, const QString& hint,
                             std::function<void()> handler) {
    b = new QToolButton(client);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, [this, handler = std::move(handler)] {
      try {
        handler();
      } catch (const std::exception& e) {
        HandleFormException(this, e);
      }
      updateNavigator();
      UpdateActions();
    });
  };
  navButton(nbInsert, "nbInsert", QStringLiteral("+"), QStringLiteral("Добавить детальную строку"), [this] {
    if (cdsItems.Active()) cdsItems.Insert();
  });
  navButton(nbDelete, "nbDelete", QStringLiteral("−"), QStringLiteral("Удалить детальную строку"), [this] {
    if (cdsItems.Active() && !cdsItems.IsEmpty() &&
        MsgBox(QStringLiteral("Удалить запись?"), QString(), mb::OKCANCEL | mb::ICONQUESTION) == mb::IDOK)
      cdsItems.Delete();
  });
  navButton(nbPost, "nbPost", QStringLiteral("✓"), QStringLiteral("Сохранить изменения в текущей строке"), [this] {
    if (cdsItems.Editing()) cdsItems.Post();
  });
  navButton(nbCancel, "nbCancel", QStringLiteral("✗"), QStringLiteral("Отменить изменения в текущей строке"), [this] {
    if (cdsItems.Editing()) cdsItems.Cancel();
  });
  const auto oldState = dsItems.OnStateChange;
  dsItems.OnStateChange = [this, oldState](data::DataSource& s) {
    if (oldState) oldState(s);
    updateNavigator();
  };

  auto* grid = new QGridLayout;
  grid->addWidget(lblNumber, 0, 0);
  grid->addWidget(dbeNumber, 0, 1);
  grid->addWidget(lblDocDate, 0, 2);
  grid->addWidget(dbdeDocDate, 0, 3);
  grid->addWidget(lblFinId, 0, 4);
  grid->addWidget(dbeFinId, 0, 5);
  grid->addWidget(lblAssignment, 1, 0, Qt::AlignTop);
  grid->addWidget(dbmmASSIGNMENT, 1, 1, 1, 5);
  grid->addWidget(lblLink, 2, 0, 1, 2);
  grid->addWidget(dbcbIsIndMonth, 2, 3, 1, 3);
  grid->addWidget(lblDocNum, 3, 0);
  grid->addWidget(dbeDocNum, 3, 1);
  grid->addWidget(lblOperDate, 3, 2);
  grid->addWidget(deOperDate, 3, 3);
  grid->addWidget(lblOperCode, 3, 4);
  grid->addWidget(dbeOperCode, 3, 5);
  ClientLayout()->addLayout(grid);
  auto* rowsBar = new QHBoxLayout;
  rowsBar->addWidget(lblClass);
  rowsBar->addStretch();
  for (QToolButton* b : {nbInsert, nbDelete, nbPost, nbCancel}) rowsBar->addWidget(b);
  ClientLayout()->addLayout(rowsBar);
  ClientLayout()->addWidget(dbgItems, 1);
  resize(760, 520);
}

TfrmRegNotice::~TfrmRegNotice() {
  dbgItems->SetDataSource(nullptr);
  dsItems.SetDataSet(nullptr);
  dsMain.SetDataSet(nullptr);
}

void TfrmRegNotice::FormCreate() {
  TfrmRegData::FormCreate();
  DocCaption = QStringLiteral("Заявка на проведение небанковских операций:");
  EDocCode = 3;
  CheckCurrency = true;
  GridList = new TDBGridEhList(this);
  if (DM) {
    GridList->BudgetCode = quint8(DM->Budget);
    GridList->CurrencyCode = DM->CurrencyCode;
  }
  GridList->AddGrid(dbgItems);
  // The list's incremental search is not wanted in the rows.
  dbgItems->OnKeyPress = nullptr;
  if (DM && !DM->ibqFStatesDoc.Active()) DM->ibqFStatesDoc.Open();
  updateNavigator();
}

void TfrmRegNotice::ibqNoticeAfterOpen() {
  cdsItems.Close();
  cdsItems.Open();
}

void TfrmRegNotice::cdsItemsAfterOpen() {
  for (const auto& c : kRowColumns)
    if (data::Field* f = cdsItems.FindField(QLatin1String(c.field))) f->SetDisplayLabel(QString::fromUtf8(c.label));
  for (const char* hidden : {"ID", "MASTERID", "ISDOC", "CURRENCYCODE"})
    if (data::Field* f = cdsItems.FindField(QLatin1String(hidden))) f->SetVisible(false);
  for (const QString& name : ClassFields())
    if (data::Field* f = cdsItems.FindField(name)) f->OnChange = [this](data::Field& field) { classFieldChanged(field); };
  if (!columnsLoaded_ && GridList) {
    columnsLoaded_ = true;
    GridList->LoadColumns(0);
    setUpColumns();
  }
}

TColumnEh* TfrmRegNotice::ItemsColumn(const QString& field) const {
  for (const auto& c : dbgItems->Columns)
    if (c->FieldName().compare(field, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

void TfrmRegNotice::setUpColumns() {
  dbgItems->Columns.BeginUpdate();
  // The article group goes before the article.
  if (TColumnEh* grp = ItemsColumn(QStringLiteral("GRP")))
    if (const TColumnEh* article = ItemsColumn(QStringLiteral("ARTICLE"))) grp->SetIndex(article->Index());
  for (const auto& c : dbgItems->Columns) {
    c->Title.Alignment = data::Alignment::Center;
    c->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) { cellParams(params); };
  }
  if (TColumnEh* sum = ItemsColumn(QStringLiteral("TOTALSUM"))) {
    sum->DisplayFormat = QStringLiteral("#,##0.00");
    sum->Footer.ValueType = fvtSum;
    sum->Footer.DisplayFormat = QStringLiteral("#,##0.00");
  }
  // The organisation is chosen with its classification line, not typed.
  if (TColumnEh* org = ItemsColumn(QStringLiteral("ORGANIZATION"))) {
    org->ReadOnly = true;
    org->AlwaysShowEditButton = true;
    org->OnEditButtonClick = [this](TColumnEh&) {
      if (locked_) return;
      try {
        OrganizationButtonClick();
      } catch (const std::exception& e) {
        HandleFormException(this, e);
      }
    };
  }
  dbgItems->Columns.EndUpdate();
}

void TfrmRegNotice::cdsItemsNewRecord() {
  // A temporary key of its own for each new row of the window; the server gives the real one.
  cdsItems.FieldByName(QStringLiteral("ID")).SetAsInteger(--nextTempKey_);
  cdsItems.FieldByName(QStringLiteral("MASTERID")).SetAsInteger(GetDocId());
  cdsItems.FieldByName(QStringLiteral("ORGANIZATION")).SetAsInteger(DM->Organization);
  cdsItems.FieldByName(QStringLiteral("ISDOC")).SetAsInteger(0);
  cdsItems.FieldByName(QStringLiteral("CURRENCYCODE")).SetAsInteger(DM->CurrencyCode);
}

void TfrmRegNotice::classFieldChanged(data::Field& field) {
  const int mode = int(ClassFields().indexOf(field.FieldName().toUpper())) + 1;
  if (mode <= 0) return;
  const data::Field* finId = MainField(QStringLiteral("FINID"));
  const int result = DM->spClass(cdsItems, finId ? finId->AsInteger() : DM->FinId, mode);
  UpdateError(QStringLiteral("Не верно введен параметр: ") + field.DisplayLabel(), result == 0);
}

void TfrmRegNotice::cellParams(TColCellParamsEh& params) {
  const data::Field* isDoc = cdsItems.FindField(QStringLiteral("ISDOC"));
  const data::Field* total = cdsItems.FindField(QStringLiteral("TOTALSUM"));
  if (isDoc && params.Row >= 0 && isDoc->ValueAt(params.Row).toInt() == 1) params.Background = palette().color(QPalette::Button);
  if (total && params.Row >= 0) {
    const QVariant v = total->ValueAt(params.Row);
    if (v.isValid() && v.toDouble() < 0) params.Foreground = Qt::red;
  }
}

bool TfrmRegNotice::ValidateDocument() {
  if (GetStateDocCode() != 0) SetStateDocCode(0);
  if (ibqNotice.Editing()) ibqNotice.Post();
  if (cdsItems.Editing()) cdsItems.Post();
  qint64 total = 0;
  int rows = 0;
  if (cdsItems.Active()) {
    const data::Field& sum = cdsItems.FieldByName(QStringLiteral("TOTALSUM"));
    const bool exact = data::IsExactNumberType(sum.DataType());
    for (int r = 0; r < cdsItems.ViewRowCount(); ++r, ++rows) {
      const QVariant v = sum.ValueAt(r);
      total += exact ? v.toLongLong() : qRound64(v.toDouble() * 10000);
    }
    cdsItems.Last();
  }
  const data::Field* reason = MainField(QStringLiteral("ASSIGNMENT"));
  UpdateError(QStringLiteral("Не заполнено основание!"), reason && !reason->AsString().trimmed().isEmpty());
  // A text the database and the e-document would get as "?" is named, never changed silently.
  RemoveError(encodingError_);
  encodingError_ = reason ? win1251::unencodableMessage(QStringLiteral("Основание"), reason->AsString()) : QString();
  if (!encodingError_.isEmpty()) AddError(encodingError_);
  UpdateError(QStringLiteral("Нет детальных строк."), rows > 0);
  UpdateError(QStringLiteral("Сумма всех детальных строк должна быть равна 0!"), total == 0);
  const data::Field* date = MainField(QStringLiteral("DOCDATE"));
  const bool dateOk = date && DM->IsDateValidForCurrency(date->AsDate());
  UpdateError(QStringLiteral("Ошибочная дата заявки для текущего кода валюты!"), dateOk);
  if (!dateOk && dbdeDocDate->isEnabled()) dbdeDocDate->setFocus();
  return TfrmRegData::ValidateDocument();
}

void TfrmRegNotice::LockForm() {
  TfrmRegData::LockForm();
  locked_ = true;
  dbcbIsIndMonth->setEnabled(false);
  dbeDocNumButton->setEnabled(false);
  updateNavigator();
}

void TfrmRegNotice::UnlockForm() {
  TfrmRegData::UnlockForm();
  locked_ = false;
  dbcbIsIndMonth->setEnabled(true);
  dbeDocNumButton->setEnabled(true);
  updateNavigator();
}

void TfrmRegNotice::updateNavigator() {
  const bool open = cdsItems.Active() && !locked_;
  const bool editing = open && cdsItems.Editing();
  nbInsert->setEnabled(open);
  nbDelete->setEnabled(open && !cdsItems.IsEmpty());
  nbPost->setEnabled(editing);
  nbCancel->setEnabled(editing);
}

void TfrmRegNotice::SaveEDocument(int) {}

void TfrmRegNotice::acPrintExecute() { TfrmPrintNotice::ShowReport(GetDocId()); }

void TfrmRegNotice::OrganizationButtonClick() {
  if (!cdsItems.Active()) return;
  const data::Field* org = cdsItems.FindField(QStringLiteral("ORGANIZATION"));
  const data::Field* date = MainField(QStringLiteral("DOCDATE"));
  TfrmClass::Execute(org ? org->AsInteger() : DM->Organization, 0, &cdsItems, date ? date->AsDate() : QDate());
  UpdateActions();
}

void TfrmRegNotice::dbeDocNumEditButtons1Click() {
  data::MemTable line;
  const data::Field* operDate = MainField(QStringLiteral("OPERDATE"));
  TfrmClassNotice::Execute(&line, operDate ? operDate->AsDate() : QDate());
  if (line.Active() && !line.IsEmpty()) TieToStatementLine(line);
}

void TfrmRegNotice::TieToStatementLine(data::DataSet& line) {
  if (!ibqNotice.Active() || ibqNotice.IsEmpty()) return;
  if (!ibqNotice.Editing()) ibqNotice.Edit();
  ibqNotice.FieldByName(QStringLiteral("OPERDOCNUMOSTREL")).SetValue(line.FieldByName(QStringLiteral("OSTRELNUMBER")).Value());
  ibqNotice.FieldByName(QStringLiteral("OPERDATE")).SetValue(line.FieldByName(QStringLiteral("BANKDATE")).Value());
  ibqNotice.FieldByName(QStringLiteral("OPERCODE")).SetValue(line.FieldByName(QStringLiteral("VIEWOPERATION")).Value());

  if (!cdsItems.Editing()) {
    if (cdsItems.Locate(QStringLiteral("ISDOC"), 1) || !cdsItems.IsEmpty()) cdsItems.Edit();
    else cdsItems.Append();
  }
  for (int i = 0; i < line.FieldCount(); ++i) {
    const data::Field* from = line.GetField(i);
    data::Field* to = cdsItems.FindField(from->FieldName());
    if (to && to->Kind() == data::FieldKind::Data && ClassFields().contains(to->FieldName().toUpper())) to->SetValue(from->Value());
  }
  const data::Field& debit = line.FieldByName(QStringLiteral("DEBITM"));
  const data::Field& credit = line.FieldByName(QStringLiteral("CREDITM"));
  data::Field& total = cdsItems.FieldByName(QStringLiteral("TOTALSUM"));
  if (debit.AsCurrency() != 0) total.SetAsCurrency(debit.AsCurrency());
  else total.SetAsCurrency(-credit.AsCurrency());
  cdsItems.FieldByName(QStringLiteral("ISDOC")).SetAsInteger(1);
  cdsItems.Post();
  UpdateActions();
}
