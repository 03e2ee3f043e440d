// The budget-funds register window's life (creation, showing, the close question), its entry
// points and openers, and the commands that hand the document to other windows: print,
// exports, the e-document register, the history, the reference windows.
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>

#include "common/msgbox.h"
#include "common/wait_cursor.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/window_openers.h"
#include "paydocs/ui/regdoc_window_entries.h"
#include "data/dataset_routines.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/frm_mess.h"
#include "paydocs/doc_hist.h"
#include "paydocs/paydoc_display.h"
#include "paydocs/ui/form_class.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "reference/ui/provider_find.h"
#include "contracts/dm_contracts_add_info.h"
#include "contracts/spr_providers.h"

namespace {

QPointer<TfrmRegDocVBS0>& SharedWindow() {
  static QPointer<TfrmRegDocVBS0> shared;
  return shared;
}

}  // namespace

// ---- creation and showing

void TfrmRegDocVBS0::FormCreate() {
  RegDocVBS0Model& m = *model_;
  m.FAccessMode = 0;
  FormServices::Instance().InitFormStorage(*FormStor);
  FormStor->SetActive(false);
  if (DM) FillIdNameList(DM->ibqViewDocument, *cbDocCode);
  if (DMMnuGrdEh) {
    DMMnuGrdEh->ApplyColumnLayout(ClassNameKey(m.WindowClassName()), dbgScores);
    DMMnuGrdEh->ApplyColumnLayout(ClassNameKey(m.WindowClassName()) + QStringLiteral("_REF"), FramePayDocRef->Grd);
  }
  // The model ran its own creation steps (the organisations, the purpose combos, the timer).
  for (RegDocLook look : {RegDocLook::PurposeCodes, RegDocLook::Access, RegDocLook::StatusBar, RegDocLook::Source})
    LooksChanged(look);
  FormStor->SetActive(true);
  const QDate today = m.TodayClock->now().date();
  BtnSetCurrDay->setText(today.toString(QStringLiteral("dd")));
  ScrollBox1->verticalScrollBar()->setValue(0);
  if (!shownOnce_) FormStor->RestoreFormPlacement();
}

void TfrmRegDocVBS0::FormShow() {
  RegDocVBS0Model& m = *model_;
  qApp->installEventFilter(this);
  closing_ = false;
  shownOnce_ = true;
  activated();
  runGuarded([this, &m] {
    if (!ceDocNumber->text().isEmpty()) m.ReloadDocument();
    else m.acNewDocExecute();
  });
  LbInfoForm->setText(DBEdit1->text() + QStringLiteral(" - "));
  ShowKindCaption(int(m.TypePayDoc()), LbInfoForm->text(), LbInfoForm);
  // The kept window shown again in the mode it was laid out for keeps its layout.
  if (appliedScrollMode_ != (NHorizScrollB->isChecked() ? 1 : 0)) ApplyScrollMode();
  ScrollBox1->verticalScrollBar()->setValue(0);
  UpdateActions();
}

void TfrmRegDocVBS0::FormClose() {
  qApp->removeEventFilter(this);
  zBall->Hide();
  FormStor->SavePlacementQuietly();
  model_->Close();
}

void TfrmRegDocVBS0::done(int result) {
  if (isVisible() && !closing_ && !CloseQuery()) return;
  const bool asked = isVisible() && !closing_;
  closing_ = true;
  TOrvaneForm::done(asked ? QDialog::Accepted : result);
}

bool TfrmRegDocVBS0::CloseQuery() {
  RegDocVBS0Model& m = *model_;
  if (!m.IsModified()) return true;
  const int answer = MsgBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Внимание"), mb::YESNOCANCEL | mb::ICONQUESTION);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (answer == mb::IDYES) {
    QString errors;
    bool stored = false;
    runGuarded([&] { stored = m.CheckAndSave(false, errors); });
    // A save that ended before it stored the document loses nothing: its reason is shown
    // and the window stays open with the edits.
    if (!stored) {
      MsgBox(errors.isEmpty() ? QStringLiteral("Документ не сохранён.") : errors, QStringLiteral("Ошибка"),
             mb::OK | mb::ICONERROR);
      return false;
    }
    return true;
  }
  if (answer == mb::IDNO) {
    if (m.MtDoc.Active() && m.MtDoc.Editing())
      m.MtDoc.Post();
    m.Controls.PurposeModified = false;
    m.FRowsModified = false;
    return true;
  }
  return false;
}

void TfrmRegDocVBS0::runGuarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
}

void TfrmRegDocVBS0::runAction(QAction* action, std::function<void()> handler) { OnExecute(action, std::move(handler)); }

void TfrmRegDocVBS0::UpdateActions() {
  if (!model_) return;
  if (ceDocNumber->text() != model_->Controls.NumberText) ceDocNumber->setText(model_->Controls.NumberText);
  const QMap<QString, bool> on = model_->UpdateActions();
  for (QAction* a : alRegDoc->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    const auto it = on.constFind(a->objectName());
    if (it != on.constEnd()) a->setEnabled(*it);
  }
  ActSaveTemp->setEnabled(saveTestAllowed());
  BtnSetCurrDay->setEnabled(on.value(QStringLiteral("BtnSetCurrDay"), false));
  FramePayDocRef->ActionList1Update();
}

// ---- rows

void TfrmRegDocVBS0::PickClassification() {
  model_->PickClassification([this](ClassificationPick& pick) {
    auto picker = CreateForm<TfrmClass>(this);
    picker->DocDate = pick.DocDate;
    picker->Organization = pick.Organization;
    picker->Source = quint8(pick.Source);
    picker->RegisterRows = pick.Rows;
    return picker->exec() == QDialog::Accepted;
  });
  dbgScores->SumList.RecalcAll();
  UpdateActions();
}

void TfrmRegDocVBS0::ScoresTitleClick(TColumnEh& column) {
  data::MemTable& rows = model_->MtScores;
  if (!rows.Active()) return;
  const QString field = column.FieldName();
  dbgScores->SetDataSource(nullptr);
  struct Attach {
    TDBGridEh* grid;
    data::DataSource* source;
    ~Attach() { grid->SetDataSource(source); }
  } attach{dbgScores, &dsScores};
  if (rows.SortFields.compare(field, Qt::CaseInsensitive) != 0) rows.SortOn(field, true, false);
  else if (rows.SortDescending) rows.SortOn(field, false, true);
  else rows.SortOn(field, true, false);
}

void TfrmRegDocVBS0::RefAddExecute() {
  FramePayDocRef->Modified = false;
  FramePayDocRef->ActAddRefDocExecute();
  if (FramePayDocRef->Modified) model_->FRowsModified = true;
}

// ---- look-ups and directories

void TfrmRegDocVBS0::providerLookup(bool actual) {
  RegDocVBS0Model& m = *model_;
  const std::optional<ProviderLookup> lookup = actual ? m.ActualBeneficiaryLookup() : m.BeneficiaryLookup();
  if (!lookup) return;
  auto find = CreateForm<TfrmProviderFind>(this);
  find->DataSet = &m.MtDoc;
  find->BankCodeField = lookup->BankCodeField;
  find->AccountField = lookup->AccountField;
  find->UnpField = lookup->UnpField;
  find->NameField = lookup->NameField;
  find->BenefFilter = lookup->BenefFilter;
  find->Mode = quint8(lookup->Mode);
  if (find->exec() != QDialog::Accepted) return;
  if (actual) m.AfterActualBeneficiaryLookup();
  else m.AfterBeneficiaryLookup();
}

void TfrmRegDocVBS0::PurposeDirectory(int tag) {
  TDMContractsAddInfo* module = DMContractsAddInfo;
  if (!module) return;
  TSIBSQLItem* item = tag == 1 ? module->ItemEPurpose : module->ItemStatPurp;
  data::DataSource* source = tag == 1 ? &module->DSEpurpose : &module->DStatpurp;
  TDBComboBox* combo = tag == 1 ? EdComboEpurpose : EdComboSTATPURP;
  if (!item) return;
  auto dialog = CreateForm<TfrmContractsAddInfo_Spr_Providers>(this);
  if (tag == 2) {
    dialog->PanelMemo->setVisible(true);
    dialog->DBMemo->SetDataSource(source);
    dialog->DBMemo->SetDataField(QStringLiteral("FNAIMKNP"));
  }
  dialog->ApplyFontOnShow = false;
  dialog->GridSettingsKey = QLatin1Char('_') + item->DisplayName + QLatin1Char('_');
  dialog->Grd->Columns.Clear();
  dialog->SetDataSource(source);
  data::DataSet* set = source->GetDataSet();
  const QString key = tag == 1 ? QStringLiteral("kodpur") : QStringLiteral("kodknp");
  if (set && set->Active() && !combo->currentText().isEmpty())
    set->Locate(key, combo->currentText(), data::LocateOptions{true, false});
  dialog->setWindowTitle(tag == 1 ? QStringLiteral("Справочник кодов категорий назначения перевода")
                                  : QStringLiteral("Справочник кодов назначения платежа"));
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const bool ok = dialog->exec() == QDialog::Accepted;
  if (tag == 2 && ok && set && set->Active() && !set->IsEmpty())
    model_->KodKnpChosen(set->FieldByName(key).AsString());
}

// ---- print, exports, side windows

QDate TfrmRegDocVBS0::PrintThreshold() {
  return StrToDate(QStringLiteral("10.05.2024"));
}

void TfrmRegDocVBS0::PrintExecute(int mode) {
  ResetFormatSettings();
  RegDocVBS0Model& m = *model_;
  const bool row = m.MtDoc.Active() && !m.MtDoc.IsEmpty();
  const QDate date = row ? m.MtDoc.FieldByName(QStringLiteral("DOCDATE")).AsDate() : QDate();
  const bool newer = row && date.isValid() && date >= PrintThreshold();
  // The newer form is one kept window; the older one a window for this print only.
  openerCommand(newer ? QStringLiteral("TfrmPlatPrintFB") : QStringLiteral("TfrmPlatPrint"), {m.FDocId, mode});
}

void TfrmRegDocVBS0::openerCommand(const QString& name, const QVariantList& args) {
  TWindowOpeners::Instance().OpenOrTell(name, args);
}

void TfrmRegDocVBS0::viewEDocExecute() {
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  DM->LoadEDoc(stream, model_->EDocId());
  DM->ShowEDocCopy(&stream);
}

void TfrmRegDocVBS0::excelExecute() {
  WaitCursor busy;
  ShowWaitMessage(this, QStringLiteral("Подождите пожалуйста ..."));
  struct Hide {
    ~Hide() { HideWaitMessage(); }
  } hide;
  openerCommand(QStringLiteral("TDmExpXls::ExportPayDoc"), {QVariant::fromValue<QObject*>(this)});
}

void TfrmRegDocVBS0::historyExecute() { ShowDocHistory(model_->FDocId); }

void TfrmRegDocVBS0::archiveExecute() {
  RegDocVBS0Model& m = *model_;
  const QStringList params{QStringLiteral("EDocId=") + QString::number(m.EDocId()),
                           QStringLiteral("FinId=") + QString::number(m.FinId())};
  struct Reset {
    ~Reset() { ResetFormatSettings(); }
  } reset;
  openerCommand(QStringLiteral("TfrmArchiveECP"), {params});
  // What was signed in the register shows here.
  WaitCursor busy;
  m.FDocItem->CommitAndReopen();
  m.ApplyAccessMode();
}

void TfrmRegDocVBS0::reqToCancelExecute() { openerCommand(QStringLiteral("ShowReqToCancel"), {model_->FDocId}); }

void TfrmRegDocVBS0::deleteExecute() {
  if (model_->acDeleteExecute()) {
    closing_ = true;
    TOrvaneForm::done(QDialog::Accepted);
  }
}

// The save test acts only where "Сохранить" could act, changed or not: an editable document
// of this window (the lock held), in a state of -2 to 0, unsigned, in the active currency. It
// never rewrites a read-only, signed, sent or foreign-locked document.
bool TfrmRegDocVBS0::saveTestAllowed() const {
  const RegDocVBS0Model& m = *model_;
  const int state = m.StateDocCode();
  return m.MtDoc.Active() && !m.MtDoc.IsEmpty() && m.FAccessMode == 1 && !m.FormLocked && state >= -2 && state <= 0 &&
         m.SignCount() <= 0 && m.CurrencyAllowed();
}

void TfrmRegDocVBS0::saveTestExecute() {
  RegDocVBS0Model& m = *model_;
  if (!saveTestAllowed()) return;
  QString errors;
  m.CheckAndSave(false, errors);
  MsgBox(errors.isEmpty() ? QStringLiteral("Ok") : errors, QString(), mb::OK | mb::ICONINFORMATION);
}

// ---- entry points

TFormPtr<TfrmRegDocVBS0> TfrmRegDocVBS0::Make(QWidget* owner) { return CreateForm<TfrmRegDocVBS0>(owner); }

TFormPtr<TfrmRegDocVBS0> TfrmRegDocVBS0::CreateNamed(QWidget* owner, const QString& name) {
  auto w = Make(owner);
  w->setObjectName(name);
  return w;
}

bool TfrmRegDocVBS0::EditDocument(int id) {
  auto w = Make();
  w->LocateById(id);
  w->exec();
  return w->FChanged();
}

void TfrmRegDocVBS0::NewDocument(const QString& viewOperation) {
  auto w = Make();
  if (viewOperation == QLatin1String("02")) {
    w->SetViewOperation(QStringLiteral("01"));
    w->SetSource(1);
  } else {
    w->SetViewOperation(viewOperation);
    w->SetSource(0);
  }
  w->ceDocNumber->clear();
  w->exec();
}

TfrmRegDocVBS0* TfrmRegDocVBS0::Shared() {
  QPointer<TfrmRegDocVBS0>& shared = SharedWindow();
  if (!shared) {
    shared = Make().release();
    // The kept window lives until the program ends.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { FreeShared(); });
  }
  return shared;
}

void TfrmRegDocVBS0::FreeShared() {
  QPointer<TfrmRegDocVBS0>& shared = SharedWindow();
  if (shared) TOrvaneForm::Free(shared);
  shared = nullptr;
}

void TfrmRegDocVBS0::OpenDocument(int id) {
  if (!DM || !DM->CheckFinBody(DM->FinId)) return;
  TfrmRegDocVBS0* w = nullptr;
  {
    WaitCursor busy;
    w = Shared();
    w->LocateById(id);
  }
  w->exec();
}

void TfrmRegDocVBS0::OpenDocumentByNumber(const QString& numberText, int id) {
  (void)id;
  if (!DM || !DM->CheckFinBody(DM->FinId)) return;
  bool ok = false;
  const int number = numberText.trimmed().toInt(&ok);
  if (!ok) throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(numberText).toStdString());
  auto w = Make();
  w->LocateByNumber(number, DM->FinId);
  w->ceDocNumber->setText(numberText);
  w->exec();
}

void TfrmRegDocVBS0::RegisterOpeners() {
  RegDocWindowEntries<TfrmRegDocVBS0>::RegisterOpeners(QStringLiteral("TfrmRegDocVBS0"),
                                                       [](const QString& asked) { return asked; });
}
