#include "paydocs/ui/form_reg_data.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "common/winutils.h"
#include "core/db_facts.h"
#include "core/dm.h"
#include "data/cached_updates.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/date_edit.h"
#include "framework/db_edit.h"
#include "framework/info_label.h"
#include "framework/ui/dbgrid_eh.h"

namespace {

const char* const kTag = "tag";

}  // namespace

QLabel* TfrmRegData::Label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

data::Field* TfrmRegData::AddStateNameLookup(data::DataSet& ds) {
  data::Field* f = ds.AddField(QStringLiteral("STATEDOCCODENAME"), data::FieldType::String, 255, data::FieldKind::Lookup);
  f->KeyFields = f->LookupKeyFields = QStringLiteral("STATEDOCCODE");
  f->LookupResultField = QStringLiteral("NAME");
  if (DM) f->LookupDataSet = &DM->ibqFStatesDoc;
  return f;
}

data::Field* TfrmRegData::AddOrgNameLookup(data::DataSet& ds, const QString& name, const QString& orgKey) {
  data::Field* f = ds.AddField(name, data::FieldType::String, 255, data::FieldKind::Lookup);
  f->KeyFields = QStringLiteral("FINID;") + orgKey;
  f->LookupKeyFields = QStringLiteral("FINID;ORGANIZATION");
  f->LookupResultField = QStringLiteral("NAME");
  if (DM) f->LookupDataSet = &DM->ibqOrganization;
  return f;
}

bool TfrmRegData::EmptyDateText(const QString& text) {
  return text == QLatin1String(DateEditBase::kEmptyMask) || text.trimmed().isEmpty();
}

void TfrmRegData::RollbackQuietly(db::Transaction& tr) {
  if (!tr.active()) return;
  try {
    tr.rollback();
  } catch (const std::exception&) {
  }
}

bool IsDataSetModified(data::DataSet* dataSet) {
  if (!dataSet) return false;
  if (auto* cached = dynamic_cast<data::CachedDataSet*>(dataSet)) return cached->Editing() || cached->UpdatesPending();
  return dataSet->Editing();
}

void ApplyDataSetUpdates(data::DataSet* dataSet, db::Transaction& transaction) {
  auto* cached = dynamic_cast<data::CachedDataSet*>(dataSet);
  if (!cached || !cached->Active()) return;
  cached->WriteUpdates(transaction);
}

TfrmRegData::TfrmRegData(QWidget* owner) : TOrvaneForm(owner) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  if (DM) {
    ibTransactMain = std::make_unique<db::Transaction>(
        DM->IBDB, QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    ibSQL.Database = &DM->IBDB;
    ibSQL.Transaction = ibTransactMain.get();
  }
  ibSQL.Name = QStringLiteral("ibSQL");
  ErrorBeep = [] { QApplication::beep(); };

  const auto action = [this](QAction*& a, const char* name, const QString& text, const QString& hint = {}) {
    a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    a->setProperty("category", QStringLiteral("Документ"));
    if (!hint.isEmpty()) a->setToolTip(hint);
  };
  action(acNew, "acNew", QStringLiteral("Новый"), QStringLiteral("Новый поставщик"));
  acNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  action(acSave, "acSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить поставщика"));
  acSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  action(acPrint, "acPrint", QStringLiteral("Печатать"));
  action(acDel, "acDel", QStringLiteral("Удалить"));
  action(acOnSign, "acOnSign", QStringLiteral("Подписать"));
  action(acUnOnSign, "acUnOnSign", QStringLiteral("Отменить подпись"));
  for (QAction* a : {acNew, acSave, acPrint, acDel, acOnSign, acUnOnSign}) addAction(a);
  OnExecute(acNew, [this] { acNewExecute(); });
  OnExecute(acSave, [this] { acSaveExecute(); });
  OnExecute(acPrint, [this] { acPrintExecute(); });
  OnExecute(acDel, [this] { acDelExecute(); });
  OnExecute(acOnSign, [this] { acOnSignExecute(); });
  OnExecute(acUnOnSign, [this] { acUnOnSignExecute(); });

  pmUnOnSign = new QMenu(this);
  pmUnOnSign->setObjectName(QStringLiteral("pmUnOnSign"));
  miUnPrepare = pmUnOnSign->addAction(QStringLiteral("Откатить для правки"));
  miUnPrepare->setObjectName(QStringLiteral("miUnPrepare"));
  connect(miUnPrepare, &QAction::triggered, acUnOnSign, &QAction::trigger);
  connect(acUnOnSign, &QAction::changed, miUnPrepare, [this] { miUnPrepare->setEnabled(acUnOnSign->isEnabled()); });

  tbtnMain = new QToolBar(this);
  tbtnMain->setObjectName(QStringLiteral("tbtnMain"));
  tbtnMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  const auto button = [this](QToolButton*& b, const char* name, QAction* a) {
    b = new QToolButton(tbtnMain);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (a) b->setDefaultAction(a);
    tbtnMain->addWidget(b);
  };
  button(tbtnNewAltConstr, "tbtnNewAltConstr", acNew);
  button(tbtnSave, "tbtnSave", acSave);
  tbtnMain->addSeparator();
  button(tbtnDel, "tbtnDel", acDel);
  tbtnMain->addSeparator();
  button(tbtnPrint, "tbtnPrint", acPrint);
  tbtnMain->addSeparator();
  button(tbtnOnSign, "tbtnOnSign", acOnSign);
  button(tbtnUnSign, "tbtnUnSign", nullptr);
  tbtnUnSign->setText(QStringLiteral("Отменить подпись"));
  tbtnUnSign->setMenu(pmUnOnSign);
  tbtnUnSign->setPopupMode(QToolButton::InstantPopup);

  ilblInfo = new TInfoLabel(this);
  ilblInfo->setObjectName(QStringLiteral("ilblInfo"));
  ilblInfo->SetIconType(itStop);
  ilblInfo->setWordWrap(true);
  ilblInfo->hide();
  ilblInfo->installEventFilter(this);

  stbMain = new QStatusBar(this);
  stbMain->setObjectName(QStringLiteral("stbMain"));
  stbMain->setSizeGripEnabled(false);
  const int widths[3] = {100, 120, 50};
  for (int i = 0; i < 3; ++i) {
    stbPanels[i] = new QLabel(stbMain);
    stbPanels[i]->setObjectName(QStringLiteral("stbPanel%1").arg(i + 1));
    stbPanels[i]->setMinimumWidth(widths[i]);
    stbMain->addWidget(stbPanels[i], i == 2 ? 1 : 0);
  }
  // The signature panel is drawn bold.
  QFont bold = stbPanels[2]->font();
  bold.setBold(true);
  stbPanels[2]->setFont(bold);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tbtnMain);
  client_ = new QVBoxLayout;
  client_->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(client_, 1);
  layout->addWidget(ilblInfo);
  layout->addWidget(stbMain);

  for (data::DataSource* source : {&dsMain, &dsItems}) {
    source->OnStateChange = [this](data::DataSource&) {
      dsMainStateChange();
      UpdateActions();
    };
    source->OnDataChange = [this](data::DataSource&, data::Field*) { UpdateActions(); };
  }
}

TfrmRegData::~TfrmRegData() {
  dsMain.SetDataSet(nullptr);
  dsItems.SetDataSet(nullptr);
  if (ibTransactMain) RollbackQuietly(*ibTransactMain);
}

void TfrmRegData::FormCreate() { ErrorStack.clear(); }

void TfrmRegData::FormDestroy() { ErrorStack.clear(); }

void TfrmRegData::FormShow() { CenterFormInWorkArea(this); }

// ---------------------------------------------------------------- the operations

int TfrmRegData::RegisterNewDocument() {
  if (!CanRegister())
    throw std::runtime_error(
        QStringLiteral("Регистрация документа с выбранным кодом валюты [%1] - запрещена!").arg(DM->CurrencyCode).toStdString());
  db::Transaction& tr = *ibTransactMain;
  try {
    tr.ensureActive();
    db::Statement sp(tr, QStringLiteral("EXECUTE PROCEDURE %1(:SETID, :FINID, :OWNERID, :USERNAME, :FORCENEWDOC)").arg(spRegNewDoc));
    sp.param(QStringLiteral("SETID")).setInt(DM->SetId);
    sp.param(QStringLiteral("FINID")).setInt(DM->FinId);
    sp.param(QStringLiteral("OWNERID")).setInt(DM->GetOwnerId());
    sp.param(QStringLiteral("USERNAME")).setString(DM->CurrentUserName());
    sp.param(QStringLiteral("FORCENEWDOC")).setInt(0);
    sp.execute();
    const int id = sp.field(QStringLiteral("DOCID")).asInt();
    CommitIfActive(tr);
    return id;
  } catch (...) {
    RollbackQuietly(tr);
    throw;
  }
}

bool TfrmRegData::ValidateDocument() {
  if (ErrorStack.isEmpty()) return true;
  MsgBox(ErrorStack.last(), QString(), mb::OK | mb::ICONERROR);
  return false;
}

int TfrmRegData::GetDocId() {
  data::Field* id = MainField(QStringLiteral("ID"));
  return id ? id->AsInteger() : -1;
}

bool TfrmRegData::CanRegister() { return !CheckCurrency || (DM && DM->CurrencyActive); }

void TfrmRegData::LoadDocument(int id) {
  data::DataSet* main = GetMainDataSet();
  if (!main) return;
  main->Close();
  if (data::Query* q = MainQuery()) {
    if (data::Param* p = q->GetParams().FindParam(QStringLiteral("Id"))) p->SetAsInteger(id);
    if (data::Param* p = q->GetParams().FindParam(QStringLiteral("EDocCode"))) p->SetAsInteger(EDocCode);
  }
  main->Open();
  LockForm();
  const data::Field* signs = MainField(QStringLiteral("SIGNCOUNT"));
  if (GetStateDocCode() <= 0 && CanRegister() && (!signs || signs->AsInteger() <= 0)) UnlockForm();
  stbPanels[0]->setText(QStringLiteral("Набор: ") + QString::number(DM->SetId));
  stbPanels[1]->setText(DM->GetOrgName());
  dsMainStateChange();
  UpdateActions();
}

void TfrmRegData::paintLocked(QWidget* editor, bool locked) {
  QPalette p = editor->palette();
  p.setColor(QPalette::Base, locked ? palette().color(QPalette::Button) : QApplication::palette().color(QPalette::Base));
  editor->setPalette(p);
}

void TfrmRegData::LockTextEditor(QPlainTextEdit* editor, bool locked) {
  editor->setReadOnly(locked);
  paintLocked(editor, locked);
}

void TfrmRegData::lockEditors(bool locked) {
  const auto paint = [&](QWidget* w) { paintLocked(w, locked); };
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w->property(kTag).toInt() != 0) continue;
    if (auto* e = qobject_cast<TDBEdit*>(w)) {
      e->SetReadOnly(locked);
      paint(e);
    } else if (auto* d = qobject_cast<DateEditBase*>(w)) {
      d->setReadOnly(locked);
      paint(d);
    } else if (auto* m = qobject_cast<TDBMemo*>(w)) {
      m->SetReadOnly(locked);
      paint(m);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      c->setEnabled(!locked);
      paint(c);
    } else if (auto* g = qobject_cast<TDBGridEh*>(w)) {
      g->SetOptions(locked ? g->Options() & ~dgEditing : g->Options() | dgEditing);
      g->SetReadOnly(locked);
    }
  }
}

void TfrmRegData::LockForm() { lockEditors(true); }

void TfrmRegData::UnlockForm() { lockEditors(false); }

// ---------------------------------------------------------------- members

data::Field* TfrmRegData::MainField(const QString& name) const {
  data::DataSet* main = GetMainDataSet();
  if (!main || !main->Active()) return nullptr;
  return main->FindField(name);
}

data::Query* TfrmRegData::MainQuery() const {
  data::DataSet* main = GetMainDataSet();
  if (auto* cached = dynamic_cast<data::CachedDataSet*>(main)) return cached->Provider;
  return dynamic_cast<data::Query*>(main);
}

int TfrmRegData::GetStateDocCode() const {
  data::Field* state = MainField(QStringLiteral("STATEDOCCODE"));
  return state ? state->AsInteger() : -1;
}

void TfrmRegData::SetStateDocCode(int value) {
  data::DataSet* main = GetMainDataSet();
  if (!main || !main->Active()) return;
  if (!main->Editing()) main->Edit();
  main->FieldByName(QStringLiteral("STATEDOCCODE")).SetAsInteger(value);
}

void TfrmRegData::UpdateError(const QString& message, bool ok) {
  if (ok) RemoveError(message);
  else AddError(message);
}

void TfrmRegData::AddError(const QString& message) {
  const int at = ErrorStack.indexOf(message);
  if (at >= 0) ErrorStack.removeAt(at);
  else if (ErrorBeep) ErrorBeep();
  ErrorStack.append(message);
  OnErrorStackChange();
}

bool TfrmRegData::RemoveError(const QString& message) {
  const int at = ErrorStack.indexOf(message);
  if (at < 0) return false;
  ErrorStack.removeAt(at);
  OnErrorStackChange();
  return true;
}

// ---------------------------------------------------------------- the actions

void TfrmRegData::acNewExecute() {
  if (GetStateDocCode() != -1) LoadDocument(RegisterNewDocument());
}

void TfrmRegData::acSaveExecute() {
  if (!ValidateDocument()) return;
  db::Transaction& tr = *ibTransactMain;
  try {
    tr.ensureActive();
    ApplyDataSetUpdates(GetMainDataSet(), tr);
    ApplyDataSetUpdates(GetItemsDataSet(), tr);
    CommitIfActive(tr);
  } catch (...) {
    RollbackQuietly(tr);
    throw;
  }
  const int id = GetDocId();
  try {
    if (GetStateDocCode() == 0) DM->CreateDocEDoc(id, EDocCode);
    SaveEDocument(id);
  } catch (const std::exception& e) {
    // A document whose e-document was not stored would stand ready without it: its rows go
    // back to what they were, and the edits stay in the window for the next save.
    const QString reason = QString::fromUtf8(e.what());
    try {
      tr.ensureActive();
      for (data::DataSet* ds : {GetItemsDataSet(), GetMainDataSet()})
        if (auto* cached = dynamic_cast<data::CachedDataSet*>(ds); cached && cached->Active()) cached->WriteReverse(tr);
      CommitIfActive(tr);
    } catch (const std::exception& undo) {
      RollbackQuietly(tr);
      MsgBox(QStringLiteral("Электронный документ не сохранен: %1\nПрежнее состояние документа не восстановлено: %2")
                 .arg(reason, QString::fromUtf8(undo.what())),
             QString(), mb::OK | mb::ICONERROR);
      return;
    }
    MsgBox(QStringLiteral("Электронный документ не сохранен: %1\nДокумент оставлен в прежнем состоянии, изменения не "
                          "потеряны.").arg(reason),
           QString(), mb::OK | mb::ICONERROR);
    return;
  }
  // Written with the e-document: the cached changes count as read only now, so that a refused
  // save keeps them.
  for (data::DataSet* ds : {GetMainDataSet(), GetItemsDataSet()})
    if (auto* cached = dynamic_cast<data::CachedDataSet*>(ds)) cached->CommitUpdates();
  LoadDocument(id);
}

void TfrmRegData::acSaveUpdate() {
  acSave->setEnabled(IsDataSetModified(GetMainDataSet()) || IsDataSetModified(GetItemsDataSet()));
}

void TfrmRegData::acDelExecute() {
  if (MsgBox(QStringLiteral("Вы действительно желаете полностью удалить документ?"), QStringLiteral("Удаление"),
             mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != mb::IDYES)
    return;
  if (auto* main = dynamic_cast<data::CachedDataSet*>(GetMainDataSet()); main && main->Active() && !main->IsEmpty()) {
    db::Transaction& tr = *ibTransactMain;
    main->Delete();
    try {
      tr.ensureActive();
      main->WriteUpdates(tr);
      CommitIfActive(tr);
    } catch (...) {
      RollbackQuietly(tr);
      throw;
    }
    main->CommitUpdates();
  }
  // Nothing is left to save: the window closes without asking.
  if (isVisible()) {
    closing_ = true;
    close();
  }
}

void TfrmRegData::acDelUpdate() { acDel->setEnabled(GetStateDocCode() < 2); }

void TfrmRegData::acOnSignExecute() {
  data::Field* eDoc = MainField(QStringLiteral("EDOCID"));
  if (DM->SignEDoc(eDoc ? eDoc->AsInteger() : -1)) LoadDocument(GetDocId());
}

void TfrmRegData::acOnSignUpdate() {
  const data::Field* signs = MainField(QStringLiteral("SIGNCOUNT"));
  acOnSign->setEnabled(GetStateDocCode() == 0 && DM && DM->IsCryptDocBudget(DM->Budget) && signs && !signs->IsNull() &&
                       signs->AsInteger() == 0 && !IsDataSetModified(GetMainDataSet()));
}

void TfrmRegData::acUnOnSignExecute() {
  if (DM->CreateDocEDoc(GetDocId(), EDocCode)) LoadDocument(GetDocId());
}

void TfrmRegData::acUnOnSignUpdate() {
  const data::Field* signs = MainField(QStringLiteral("SIGNCOUNT"));
  acUnOnSign->setEnabled(GetStateDocCode() == 0 && DM && DM->IsCryptDocBudget(DM->Budget) && signs && signs->AsInteger() > 0);
}

void TfrmRegData::UpdateActions() {
  alMainUpdate();
  acSaveUpdate();
  acDelUpdate();
  acOnSignUpdate();
  acUnOnSignUpdate();
  tbtnUnSign->setEnabled(acUnOnSign->isEnabled());
}

// ---------------------------------------------------------------- the window

void TfrmRegData::dsMainStateChange() {
  const data::Field* name = MainField(QStringLiteral("STATEDOCCODENAME"));
  setWindowTitle(DocCaption + QStringLiteral("  ") + (name ? name->AsString() : QString()));
  const data::Field* signs = MainField(QStringLiteral("SIGNCOUNT"));
  const data::Field* signer = MainField(QStringLiteral("SIGNNAME"));
  stbPanels[2]->setText(!signs || signs->IsNull() || signs->AsInteger() < 0 || !signer ? QString() : signer->AsString().toLower());
}

void TfrmRegData::ilblInfoMouseDown() { ilblInfo->hide(); }

void TfrmRegData::OnErrorStackChange() {
  if (!ErrorStack.isEmpty()) ilblInfo->setText(ErrorStack.last());
  ilblInfo->setVisible(!ErrorStack.isEmpty());
}

bool TfrmRegData::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ilblInfo && event->type() == QEvent::MouseButtonPress) ilblInfoMouseDown();
  return TOrvaneForm::eventFilter(watched, event);
}

bool TfrmRegData::FormCloseQuery() {
  UpdateActions();
  if (!acSave->isEnabled()) return true;
  switch (MsgBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Внимание"), mb::YESNOCANCEL | mb::ICONQUESTION)) {
    case mb::IDYES:
      // Through the action, so that a descendant's handler runs; the window closes only when
      // the save went through: a refused check or a database error keeps the typed changes.
      acSave->trigger();
      UpdateActions();
      return !acSave->isEnabled();
    case mb::IDNO: return true;
    default: return false;
  }
}

void TfrmRegData::done(int result) {
  if (isVisible() && !closing_ && !FormCloseQuery()) return;
  closing_ = false;
  TOrvaneForm::done(result);
}
