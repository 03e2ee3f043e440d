#include "edocs/ui/form_edoc_list.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "data/field.h"
#include "edocs/edoc_row_display.h"
#include "edocs/ui/form_archive_ecp_filter.h"
#include "framework/date_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/form_sql_filter.h"

namespace {

const QString kFlag = QStringLiteral("FLAG");
const QString kStateName = QStringLiteral("STATEDOCCODENAME");

QStringList listSql() {
  return {QStringLiteral("select S.EDOCCODE, S.EDOCNAME, S.DOCID, S.DOCTYPE, S.ID, S.FINID, S.DOCNUM, S.DOCDATE, S.REGDATE,"),
          QStringLiteral("  S.DOMENFROM, S.DOMENTO, S.STATEDOCCODE, S.DOCNUMBEROSTREL, S.FILENAME, S.CRYPTSTATE, S.ECP,"),
          QStringLiteral("  S.SIGNCOUNT, S.SIGNNAME, S.MAXSIGNCOUNT, S.UID, cast(0 as smallint) Flag"),
          QStringLiteral("from SEL_EDOC(:SetId, :FinId, :OwnerId, :EDocCode, :DomenFrom, :username, :BDocDate, :EDocDate,"),
          QStringLiteral("  :Flag, :EDocType, :BRegDate, :ERegDate, :StateDocCode) S"),
          QStringLiteral("where S.ID is not null"),
          QStringLiteral("  and (S.DomenTo = :DomenTo or :DomenTo = -1)"),
          QStringLiteral("  and not exists (select 1 from EDocLinks ER where S.UID = ER.Child_UID and ER.Parent_UID = :UID)"),
          QStringLiteral("  and S.UID <> :UID and coalesce(S.UID, '') <> ''"),
          QStringLiteral("  and S.EDocCode <> :EDocCode2"),
          QStringLiteral("  and Upper(S.DocNum) like :DocN and Upper(S.FILENAME) like :FileN"),
          QStringLiteral("  and /*Filter*/ 1=1")};
}

// The columns in their order (the state's name the tenth) and their titles.
struct Column {
  const char* field;
  const char* title;
};
const Column kColumns[] = {{"FLAG", " "},
                           {"ID", "№ ЭД"},
                           {"EDOCNAME", "Вид ЭД"},
                           {"FINID", "Финорган"},
                           {"DOCNUM", "Номер"},
                           {"DOCNUMBEROSTREL", "№ Архив Ostrel"},
                           {"DOCDATE", "Дата док."},
                           {"REGDATE", "Дата рег."},
                           {"DOMENNAME", "Домен"},
                           {"STATEDOCCODENAME", "Состояние"},
                           {"SIGNNAME", "Подписал"},
                           {"CRYPTSTATENAME", "Шифрование"},
                           {"FILENAME", "Файл"}};

// The kinds a contract's terms link with, and the kinds linked under a contract's terms.
bool contractKind(int kind) {
  switch (kind) {
    case 32: case 33: case 54: case 68: case 69: case 70: case 233: return true;
    default: return false;
  }
}

void selectNone(QComboBox* box) { box->setCurrentIndex(-1); }

int objectOf(const QComboBox* box) { return box->currentIndex() < 0 ? -1 : box->currentData().toInt(); }

// An empty edit gives the day that means no bound; an upper bound takes its whole day, as
// SEL_EDOC's upper bounds are exclusive.
QDate dateOf(const TSDateEdit* edit, bool upper) {
  const QDate d = edit->Date();
  if (!d.isValid()) return TfrmSqlFilter::EmptyDate();
  return upper ? d.addDays(1) : d;
}

}  // namespace

bool EDocLinkAllowed(int parentKind, int rowKind) {
  if (rowKind == 228) return contractKind(parentKind);
  if (parentKind == 228) return contractKind(rowKind) || rowKind == 232;
  return true;
}

bool EDocNumberKeyAllowed(QChar c) {
  const char16_t u = c.unicode();
  if (u == 8 || u == u'%' || u == u'\'' || u == u'-' || u == u'.' || u == u'/') return true;
  if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) return true;
  // А to я: the codes 192 to 255 of the program's code page.
  return u >= 0x0410 && u <= 0x044F;
}

QString EDocLikePattern(const QString& text) { return u'%' + text.toUpper() + u'%'; }

TfrmEDocList::TfrmEDocList(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("frmEDocList"));
  setWindowTitle(QStringLiteral("Выбор ЭД"));

  ibqMain.Name = QStringLiteral("ibqMain");
  if (DM) {
    ibqMain.Database = &DM->IBDB;
    ibqMain.Transaction = &DM->IBTransactRead;
  }
  ibqMain.SetSQL(listSql());
  for (const char* name : {"EDocCode", "DomenFrom", "EDocType", "StateDocCode", "DomenTo"})
    ibqMain.ParamByName(QLatin1String(name)).SetAsInteger(-1);
  // The names of the state, the domain and the encrypted form from the main data module's lists.
  auto lookup = [this](const char* name, const char* key, const char* lookupKey, const char* result, data::DataSet* from) {
    data::Field* f = ibqMain.AddField(QLatin1String(name), data::FieldType::String, 255, data::FieldKind::Lookup);
    f->KeyFields = QLatin1String(key);
    f->LookupKeyFields = QLatin1String(lookupKey);
    f->LookupResultField = QLatin1String(result);
    f->LookupDataSet = from;
  };
  if (DM) {
    lookup("STATEDOCCODENAME", "STATEDOCCODE", "STATEDOCCODE", "NAME", &DM->ibqFStatesDoc);
    lookup("DOMENNAME", "DOMENFROM", "DOMENCODE", "DOMENNAME", &DM->ibqDomen);
    lookup("CRYPTSTATENAME", "CRYPTSTATE", "STATEDOCCODE", "NAME", &DM->ibqFStatesDoc);
  }
  ibqMain.AfterOpen = [this](data::DataSet&) { setupColumns(); };
  dsMain.SetDataSet(&ibqMain);

  gbFilter = new QGroupBox(QStringLiteral("Фильтр:"), this);
  gbFilter->setObjectName(QStringLiteral("gbFilter"));
  auto* grid = new QGridLayout(gbFilter);
  auto label = [&](const char* name, const QString& caption, QWidget* buddy, int row, int column) {
    auto* l = new QLabel(caption, gbFilter);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    grid->addWidget(l, row, column);
  };
  auto combo = [&](const char* name) {
    auto* box = new QComboBox(gbFilter);
    box->setObjectName(QLatin1String(name));
    box->installEventFilter(this);
    return box;
  };
  auto date = [&](const char* name) {
    auto* edit = new TSDateEdit(gbFilter);
    edit->setObjectName(QLatin1String(name));
    return edit;
  };
  cbEDocCode = combo("cbEDocCode");
  cbEDocCode->setMaxVisibleItems(10);
  cbDomenTo = combo("cbDomenTo");
  cbYear = new QComboBox(gbFilter);
  cbYear->setObjectName(QStringLiteral("cbYear"));
  cbYear->setVisible(false);
  deBDocDate = date("deBDocDate");
  deEDocDate = date("deEDocDate");
  deBRegDate = date("deBRegDate");
  deERegDate = date("deERegDate");
  eDocN = new QLineEdit(gbFilter);
  eDocN->setObjectName(QStringLiteral("eDocN"));
  // The pattern's two "%" stay within the number's 128 characters.
  eDocN->setMaxLength(126);
  eDocN->installEventFilter(this);
  eFileName = new QLineEdit(gbFilter);
  eFileName->setObjectName(QStringLiteral("eFileName"));
  eFileName->setMaxLength(253);
  label("lbEDocCode", QStringLiteral("Вид ЭД:"), cbEDocCode, 0, 0);
  grid->addWidget(cbEDocCode, 0, 1, 1, 3);
  label("lbDomenTo", QStringLiteral("Домен кому:"), cbDomenTo, 1, 0);
  grid->addWidget(cbDomenTo, 1, 1, 1, 3);
  label("lbDocDate", QStringLiteral("Дата док. с:"), deBDocDate, 2, 0);
  grid->addWidget(deBDocDate, 2, 1);
  label("lbDocDateTo", QStringLiteral("по"), deEDocDate, 2, 2);
  grid->addWidget(deEDocDate, 2, 3);
  label("lbRegDate", QStringLiteral("Дата рег. с:"), deBRegDate, 3, 0);
  grid->addWidget(deBRegDate, 3, 1);
  label("lbRegDateTo", QStringLiteral("по"), deERegDate, 3, 2);
  grid->addWidget(deERegDate, 3, 3);
  label("lbDocN", QStringLiteral("Номер док-та ( или его часть)"), eDocN, 0, 4);
  grid->addWidget(eDocN, 1, 4);
  label("lbFileName", QStringLiteral("Имя  файла    ( или его часть)"), eFileName, 2, 4);
  grid->addWidget(eFileName, 3, 4);
  grid->addWidget(cbYear, 4, 4);
  grid->setColumnStretch(4, 1);

  btnApply = new QPushButton(QStringLiteral("Применить"), this);
  btnApply->setObjectName(QStringLiteral("btnApply"));
  btnClear = new QPushButton(QStringLiteral("Очистить"), this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  for (QPushButton* b : {btnApply, btnClear, btnCancel}) b->setAutoDefault(false);
  connect(btnApply, &QPushButton::clicked, this, [this] {
    try {
      btnApplyClick();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  });
  connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] {
    try {
      if (btnOKClick()) accept();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  dbgMain = new TDBGridEh(this);
  dbgMain->setObjectName(QStringLiteral("dbgMain"));
  dbgMain->SetDataSource(&dsMain);
  dbgMain->SetOptions(dbgMain->Options() & ~dgConfirmDelete);
  dbgMain->OnEnter = [this](TDBGridEh&) {
    if (DMMnuGrdEh)
      DMMnuGrdEh->AttachGrid(dbgMain, nullptr, {}, {}, [this](QObject* sender) { gridItemClick(sender); }, QString());
  };
  // Entering a column (a cell of the list) makes "ОК" the default button again.
  connect(dbgMain, &TDBGridEh::entered, this, [this] { btnOK->setDefault(true); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnApply);
  buttons->addWidget(btnClear);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbFilter);
  layout->addWidget(dbgMain, 1);
  layout->addLayout(buttons);
  resize(900, 520);

  FS = new FormStorage(this);
  FS->setObjectName(QStringLiteral("FS"));
}

TfrmEDocList::~TfrmEDocList() {
  dbgMain->SetDataSource(nullptr);
  dsMain.SetDataSet(nullptr);
}

void TfrmEDocList::FormCreate() {
  Selected.clear();
  GridList = new TDBGridEhList(this);
  if (DM) {
    GridList->BudgetCode = quint8(DM->Budget);
    GridList->CurrencyCode = DM->CurrencyCode;
  }
  // The columns are the dialog's own, built when the list opens; the layout of the columns
  // file is applied when it is shown.
  GridList->AddGrid(dbgMain);
  FormServices::Instance().InitFormStorage(*FS);
  connect(FS, &FormStorage::saving, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
  });
  connect(FS, &FormStorage::restored, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->RestoreGrid(this, dbgMain, true, FS);
  });
  deBRegDate->SetDate(DM->GetClock().now().date());
  for (data::Query* list : {&DM->ibqFStatesDoc, &DM->ibqDomen})
    if (!list->Active()) list->Open();
  DM->ibqEDocTypeFilter.Close();
  DM->ibqEDocTypeFilter.ParamByName(QStringLiteral("EDocType")).SetAsInteger(-1);
  FillComboFromQuery(cbEDocCode, DM->ibqEDocTypeFilter, true);
  FillComboFromQuery(cbDomenTo, DM->ibqDomen, true);
  FillComboFromQuery(cbYear, DM->ibqDataSet, false);
  cbYear->setCurrentIndex(cbYear->findData(DM->SetId));
  ResetFormatSettings();
}

void TfrmEDocList::FormShow() {
  if (DMMnuGrdEh && ibqMain.Active()) DMMnuGrdEh->ApplyColumnLayout(TDMMnuGrdEh::GetFormKey(this), dbgMain);
  setupColumns();
  FormServices& services = FormServices::Instance();
  if (services.FontSize > 0) services.SetFontSize(this, services.FontSize, true);
}

void TfrmEDocList::SetParentKind(int kind) {
  parentKind_ = kind;
  if (kind != 228 || !DM) return;
  FillComboFromQuery(cbEDocCode, DM->ibqEDocTypeFilter_228, false);
  // By code, as the contract kinds are known.
  QList<std::pair<int, QString>> items;
  for (int i = 0; i < cbEDocCode->count(); ++i) items.append({cbEDocCode->itemData(i).toInt(), cbEDocCode->itemText(i)});
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  cbEDocCode->clear();
  for (const auto& [code, name] : items) cbEDocCode->addItem(name, code);
  selectNone(cbEDocCode);
}

void TfrmEDocList::AssignParams(const QVariantMap& params) {
  data::Params& own = ibqMain.GetParams();
  for (auto it = params.cbegin(); it != params.cend(); ++it)
    if (data::Param* p = own.FindParam(it.key())) p->SetValue(it.value());
}

void TfrmEDocList::setupColumns() {
  if (!ibqMain.Active()) return;
  dbgMain->Columns.BeginUpdate();
  if (!columnsBuilt_) {
    columnsBuilt_ = true;
    dbgMain->Columns.Clear();
    QStringList shown;
    for (const Column& c : kColumns) {
      shown << QLatin1String(c.field);
      if (!ibqMain.FindField(QLatin1String(c.field))) continue;
      TColumnEh* column = dbgMain->Columns.Add();
      column->SetFieldName(QLatin1String(c.field));
      column->Title.Caption = QString::fromUtf8(c.title);
    }
    for (int i = 0; i < ibqMain.FieldCount(); ++i) {
      const QString name = ibqMain.GetField(i)->FieldName();
      if (shown.contains(name, Qt::CaseInsensitive)) continue;
      TColumnEh* column = dbgMain->Columns.Add();
      column->SetFieldName(name);
      column->SetVisible(false);
    }
  }
  // The tick column first, whatever the layout did with it.
  int at = -1;
  if (TColumnEh* flag = TDMMnuGrdEh::FindColumn(dbgMain, kFlag, &at)) {
    if (at != 0) flag->SetIndex(0);
    flag->Checkboxes = true;
    flag->KeyList = QStringList{QStringLiteral("1"), QStringLiteral("0")};
    // A blank, so that the title shows no field name.
    flag->Title.Caption = QStringLiteral(" ");
    flag->SetWidth(25);
    flag->SetVisible(true);
  }
  for (const auto& c : dbgMain->Columns) {
    const bool isFlag = c->FieldName().compare(kFlag, Qt::CaseInsensitive) == 0;
    const bool stateColumn = c->FieldName().compare(kStateName, Qt::CaseInsensitive) == 0;
    c->ReadOnly = !isFlag;
    c->OnGetCellParams = [this, isFlag, stateColumn](TColumnEh&, bool, TColCellParamsEh& params) {
      if (!ibqMain.Active() || params.Row < 0) return;
      if (isFlag) {
        params.Background = dbgMain->palette().button().color();
        return;
      }
      const EDocCellLook look =
          EDocCellDisplay(EDocGrid::Pick, EDocRowFactsAt(ibqMain, params.Row, EDocGrid::Pick), stateColumn, params.Text);
      if (look.font.isValid()) params.Foreground = look.font;
    };
  }
  dbgMain->Columns.EndUpdate();
  dbgMain->OnAfterDrawCell = [this](TDBGridEh& sender, TColumnEh& column, int row, QPainter& painter, const QRect& rect) {
    if (column.FieldName().compare(kStateName, Qt::CaseInsensitive) != 0 || !ibqMain.Active()) return;
    const data::Field* f = column.Field();
    if (!f) return;
    const EDocCellLook look =
        EDocCellDisplay(EDocGrid::Pick, EDocRowFactsAt(ibqMain, row, EDocGrid::Pick), true, f->DisplayTextAt(row));
    if (look.overlay.isEmpty()) return;
    painter.fillRect(rect.adjusted(1, 1, -1, -1), sender.palette().base().color());
    painter.setPen(look.font.isValid() ? look.font : sender.palette().text().color());
    painter.drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, look.overlay);
  };
}

void TfrmEDocList::gridItemClick(QObject* sender) {
  if (!DMMnuGrdEh) return;
  auto* action = qobject_cast<QAction*>(sender);
  if (action && (action == DMMnuGrdEh->NFontSmall || action == DMMnuGrdEh->NFontMedium || action == DMMnuGrdEh->NFontLarge))
    FormServices::Instance().SetFontSize(this, dbgMain->font().pointSize(), true);
}

void TfrmEDocList::btnApplyClick() {
  auto set = [this](const char* name) -> data::Param& { return ibqMain.ParamByName(QLatin1String(name)); };
  set("EDocCode").SetAsInteger(-1);
  set("DomenTo").SetAsInteger(-1);
  set("EDocCode").SetAsInteger(objectOf(cbEDocCode));
  set("DomenTo").SetAsInteger(objectOf(cbDomenTo));
  set("BDocDate").SetValue(dateOf(deBDocDate, false));
  set("EDocDate").SetValue(dateOf(deEDocDate, true));
  set("BRegDate").SetValue(dateOf(deBRegDate, false));
  set("ERegDate").SetValue(dateOf(deERegDate, true));
  set("DocN").SetAsString(EDocLikePattern(eDocN->text()));
  set("FileN").SetAsString(EDocLikePattern(eFileName->text()));
  if (cbYear->currentIndex() >= 0) set("SetId").SetAsInteger(cbYear->currentData().toInt());
  else if (DM) set("SetId").SetAsInteger(DM->SetId);
  if (DM) DM->RefreshDataSet(&ibqMain);
}

void TfrmEDocList::btnClearClick() {
  if (parentKind_ == 228) {
    selectNone(cbDomenTo);
    for (TSDateEdit* d : {deBDocDate, deEDocDate, deBRegDate, deERegDate}) d->SetDate(QDate());
    eDocN->clear();
    eFileName->clear();
    return;
  }
  for (QComboBox* box : gbFilter->findChildren<QComboBox*>())
    if (box != cbYear) selectNone(box);
  for (QLineEdit* edit : gbFilter->findChildren<QLineEdit*>()) {
    if (auto* d = qobject_cast<DateEditBase*>(edit)) d->SetDate(QDate());
    else if (!qobject_cast<QComboBox*>(edit->parentWidget())) edit->clear();
  }
}

bool TfrmEDocList::btnOKClick() {
  Selected.clear();
  if (!ibqMain.Active()) return true;
  ibqMain.CheckBrowseMode();
  bool refused = false;
  const data::Bookmark place = ibqMain.GetBookmark();
  ibqMain.DisableControls();
  struct Restore {
    data::Query& q;
    data::Bookmark b;
    ~Restore() {
      if (b && q.BookmarkValid(b)) q.GotoBookmark(b);
      q.EnableControls();
    }
  } restore{ibqMain, place};
  data::Field& flag = ibqMain.FieldByName(kFlag);
  data::Field& kind = ibqMain.FieldByName(QStringLiteral("EDOCCODE"));
  data::Field& uid = ibqMain.FieldByName(QStringLiteral("UID"));
  for (ibqMain.First(); !ibqMain.Eof(); ibqMain.Next()) {
    if (flag.AsInteger() != 1) continue;
    if (EDocLinkAllowed(parentKind_, kind.AsInteger())) Selected << uid.AsString().trimmed();
    else refused = true;
  }
  if (!refused) return true;
  Selected.clear();
  MsgBox(RefusalText, QString(), mb::OK | mb::ICONINFORMATION);
  return false;
}

bool TfrmEDocList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((watched == cbEDocCode || watched == cbDomenTo) && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Clear)) {
      selectNone(static_cast<QComboBox*>(watched));
      return true;
    }
    if (watched == eDocN && !key->text().isEmpty()) {
      for (const QChar c : key->text())
        if (c.isPrint() || c.unicode() == 8)
          if (!EDocNumberKeyAllowed(c)) return true;
    }
  }
  return TOrvaneForm::eventFilter(watched, event);
}

bool SelectEDocDialog(int parentKind, const QVariantMap& params, const QString& refusalText, QStringList& uids) {
  uids.clear();
  TFormPtr<TfrmEDocList> w = CreateForm<TfrmEDocList>();
  w->SetParentKind(parentKind);
  selectNone(w->cbEDocCode);
  w->RefusalText = refusalText;
  w->AssignParams(params);
  w->ibqMain.ParamByName(QStringLiteral("DocN")).SetAsString(QStringLiteral("%%"));
  w->ibqMain.ParamByName(QStringLiteral("FileN")).SetAsString(QStringLiteral("%%"));
  w->ibqMain.Open();
  w->btnOK->setDefault(false);
  const bool ok = w->exec() == QDialog::Accepted;
  uids = w->Selected;
  return ok;
}
