// The budget-funds register window as the model's view: what each notice of the model changes
// on the screen, the read-only and editable looks, the balloon at a faulty editor, the
// placement and fonts in the forms file, the scroll mode, and the keys the window previews.
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "common/colour.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "framework/ui/form_grid_services.h"
#include "core/form_services.h"
#include "data/dataset_routines.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/paydoc_display.h"
#include "paydocs/ui/regdoc_vbs0_window.h"

namespace {

void ReadOnlyLook(QWidget* w, bool readOnly) {
  if (auto* e = qobject_cast<TDBEdit*>(w)) e->SetReadOnly(readOnly);
  else if (auto* m = qobject_cast<TDBMemo*>(w)) m->SetReadOnly(readOnly);
  else if (auto* c = qobject_cast<TDBComboBox*>(w)) c->SetReadOnly(readOnly);
  else if (auto* d = qobject_cast<TSDBDateEdit*>(w)) d->SetReadOnly(readOnly);
  else if (auto* d = qobject_cast<QLineEdit*>(w)) d->setReadOnly(readOnly);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setReadOnly(readOnly);
  ShadeEdit(w, !readOnly);
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    QPalette pal = p->palette();
    pal.setColor(QPalette::Base, QGuiApplication::palette().color(readOnly ? QPalette::Button : QPalette::Base));
    p->setPalette(pal);
  }
}

}  // namespace

// ---- the view

// The number box, the purpose memo and the source combo write their texts into the model's
// controls as they change, and the bound editors show their fields: the model's own texts are
// what the operator sees. The date editors are the exception: they write their field only when
// a valid date leaves them, so what they show may be a date still typed or no date at all.
std::optional<QString> TfrmRegDocVBS0::EditorText(const QString& editor) {
  if (auto* date = qobject_cast<DateEditBase*>(Control(editor))) return date->displayText();
  return std::nullopt;
}

// The editor's own check: asked, an editor with an error handler lets it clear or replace the
// text. Otherwise the text is only checked and stays as typed, for the operator to correct at
// the balloon.
std::optional<bool> TfrmRegDocVBS0::CheckDate(const QString& editor, bool ask) {
  auto* edit = qobject_cast<DateEditBase*>(Control(editor));
  if (!edit) return std::nullopt;
  QDate date;
  if (ask && edit->OnErrorValidDate) return edit->CheckDate(edit->displayText(), true, date);
  return CheckDateText(edit->displayText(), date) == ErrNone;
}

// The editor being edited hands its value to the header as the focus leaves it. A date editor
// whose text is no date has nothing to hand over and keeps the focus: leaving it would clear
// the text, and the save would go on with the date stored before in place of stopping at it.
void TfrmRegDocVBS0::FocusToolBar() {
  if (!isVisible() || !ToolBar1->isVisible() || !ToolBar1->isEnabled()) return;
  if (auto* date = qobject_cast<DateEditBase*>(focusWidget())) {
    QDate typed;
    const QString text = date->displayText();
    if (text != QLatin1String(DateEditBase::kEmptyMask) && CheckDateText(text, typed) != ErrNone) return;
  }
  ToolBar1->setFocus(Qt::OtherFocusReason);
}

QWidget* TfrmRegDocVBS0::Control(const QString& name) const {
  const QStringList path = name.split(QLatin1Char('.'));
  QWidget* w = const_cast<TfrmRegDocVBS0*>(this);
  for (const QString& part : path) {
    QWidget* next = w->findChild<QWidget*>(part);
    if (!next) return nullptr;
    w = next;
  }
  return w;
}

void TfrmRegDocVBS0::ReportAt(const QString& editor, const QString& text) {
  QWidget* control = Control(editor);
  if (!control) return;
  if (ScrollContent->isAncestorOf(control)) ScrollBox1->ensureWidgetVisible(control, 10, 10);
  repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  zBall->SetPrompt({text});
  zBall->ShowAt(control);
  if (control->isEnabled() && control->isVisible()) control->setFocus(Qt::OtherFocusReason);
}

void TfrmRegDocVBS0::FocusEditor(const QString& editor) {
  QWidget* control = Control(editor);
  if (control && isVisible() && control->isEnabled() && control->isVisibleTo(this)) control->setFocus(Qt::OtherFocusReason);
}

void TfrmRegDocVBS0::ShowInfo(const QString& text, bool visible) {
  ilblInfo->setText(text);
  ilblInfo->setVisible(visible);
}

void TfrmRegDocVBS0::BeginGridEdit(const QString& grid) {
  if (auto* g = qobject_cast<TDBGridEh*>(Control(grid))) ::BeginGridEdit(g);
}

void TfrmRegDocVBS0::EndGridEdit(const QString& grid) {
  if (auto* g = qobject_cast<TDBGridEh*>(Control(grid))) ::EndGridEdit(g);
}

void TfrmRegDocVBS0::LooksChanged(RegDocLook what) {
  const bool was = applying_;
  applying_ = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{applying_, was};
  if (ceDocNumber->text() != model_->Controls.NumberText) ceDocNumber->setText(model_->Controls.NumberText);
  switch (what) {
    case RegDocLook::Access:
      applyAccess();
      break;
    case RegDocLook::Kind:
      applyKind();
      break;
    case RegDocLook::ActualBeneficiary:
      applyActualBeneficiary();
      break;
    case RegDocLook::BeneficiaryStatus:
      applyBeneficiaryStatus();
      break;
    case RegDocLook::Identification:
      applyIdentification();
      break;
    case RegDocLook::PurposeCodes:
      applyPurposeCodes();
      break;
    case RegDocLook::Purpose:
      applyPurpose();
      break;
    case RegDocLook::Source:
      applySource();
      break;
    case RegDocLook::StatusBar:
      applyStatusBar();
      break;
    case RegDocLook::Caption:
      setWindowTitle(model_->Controls.Caption);
      break;
    case RegDocLook::Rows:
      applyRows();
      break;
  }
}

// ---- looks

void TfrmRegDocVBS0::applyAccess() {
  const RegDocVBS0Model& m = *model_;
  const RegDocControls& c = m.Controls;
  const bool locked = m.FormLocked;
  const bool offSystem = m.ViewOperation == QLatin1String("99");
  PnlInfo->SetColorBegin(m.FAccessMode == 2 ? ColorFromBGR(0xCECEFF) : QColor(Qt::white));

  for (TDBEdit* e : ScrollContent->findChildren<TDBEdit*>()) ReadOnlyLook(e, locked);
  ReadOnlyLook(dbdeDocDate, locked);
  ReadOnlyLook(dbdeDateCommidity, locked);
  cbDocCode->setEnabled(!locked && m.Source != 1);
  ReadOnlyLook(memAssign, locked);
  BankLookup->setVisible(!locked);
  dbgScores->SetOptions(c.RowsGridEditable ? dbgScores->Options() | dgEditing : dbgScores->Options() & ~dgEditing);
  dbgScores->SetReadOnly(!c.RowsGridEditable);
  QPalette grid = dbgScores->palette();
  grid.setColor(QPalette::Base, QGuiApplication::palette().color(c.RowsGridEditable ? QPalette::Base : QPalette::Button));
  dbgScores->setPalette(grid);
  if (!locked) {
    // These editors are filled by the look-ups and the registration, never typed into.
    for (QWidget* w : std::initializer_list<QWidget*>{dbeAllSum, dbeFinId, dbeCurr, dbeOrderSymbol, dbeOst, dbeProviderUNN})
      ReadOnlyLook(w, true);
    if (offSystem) ReadOnlyLook(dbeAllSum, false);
  }
  for (TDBMemo* memo : {dbeOrganizationName, dbeProviderBankName, dbeProviderName}) ReadOnlyLook(memo, true);
  ReadOnlyLook(DBEdit1, true);
  BtnSTATPURP->setEnabled(!locked);
  BtnEpurpose->setEnabled(!locked);
  ReadOnlyLook(EdComboEpurpose, locked);
  EdComboEpurpose->setEnabled(!locked);
  EdComboSTATPURP->setEnabled(!locked);
  ReadOnlyLook(EdComboSTATPURP, locked);
  EdComboBENEFICIARYSTATUS->setEnabled(!locked);
  ShadeEdit(EdComboBENEFICIARYSTATUS, !locked);
  ComboFBenef_Status->setEnabled(!locked);
  FramePayDocRef->SetEditable(!locked);
  dsScores.Enabled = true;
  applySource();
  applyKind();
  applyPurposeCodes();
  UpdateActions();
}

void TfrmRegDocVBS0::applyKind() {
  const RegDocVBS0Model& m = *model_;
  const TTypePayDoc kind = m.TypePayDoc();
  const bool person = kind == TTypePayDoc::tpdPers;
  if (person) {
    LbFizL->setGeometry(ComboFBenef_Status->x(), ComboFBenef_Status->y() + 2, ComboFBenef_Status->width(),
                        ComboFBenef_Status->height());
    LbFizL->setText(QStringLiteral("Физическое лицо"));
    LbFizL->raise();
  }
  LbFizL->setVisible(person);
  ComboFBenef_Status->setVisible(!person);
  LbFBenefName->setText(person ? QStringLiteral("ФИО:") : QStringLiteral("Наим.:"));
  if (person || kind == TTypePayDoc::tpdPayOther || kind == TTypePayDoc::tpdNalog || kind == TTypePayDoc::tpdVsys) {
    LbIdentif->setVisible(person);
    EdFBENEF_IDENTIF->setVisible(person);
  }
  applyActualBeneficiary();
  applyIdentification();
  if (kind == TTypePayDoc::tpdVsys) setMinimumSize(801, 891);
}

void TfrmRegDocVBS0::applyActualBeneficiary() {
  const RegDocVBS0Model& m = *model_;
  const RegDocControls& c = m.Controls;
  const bool locked = m.FormLocked;
  const TTypePayDoc kind = m.TypePayDoc();
  const bool person = kind == TTypePayDoc::tpdPers;
  for (TDBEdit* e : {EdFBENEF_UNN, EdFBENEF_NAME}) e->SetReadOnly(locked);
  EdFBENEF_IDENTIF->SetReadOnly(locked || !person);
  if (person) {
    applyIdentification();
  } else {
    ShadeEdit(EdFBENEF_UNN, !locked && c.ActualBeneficiaryEditable);
    ShadeEdit(EdFBENEF_NAME, !locked && c.ActualBeneficiaryEditable);
    ShadeEdit(EdFBENEF_IDENTIF, false);
  }
  ShadeEdit(ComboFBenef_Status, !locked && (c.ActualBeneficiaryEditable || person));
  FBenefLookup->setVisible(!locked && c.ActualBeneficiaryUnpLookup && !person);
  while (ComboFBenef_Status->count() < c.FBenefStatusCount) ComboFBenef_Status->addItem(QString());
  while (ComboFBenef_Status->count() > c.FBenefStatusCount && ComboFBenef_Status->count() > 3)
    ComboFBenef_Status->removeItem(ComboFBenef_Status->count() - 1);
  ComboFBenef_Status->setCurrentIndex(c.FBenefStatusIndex < ComboFBenef_Status->count() ? c.FBenefStatusIndex : -1);
  SetTextColor(LbFBenefStatus, c.FBenefStatusRed ? QColor(Qt::red) : QColor(Qt::black));
}

void TfrmRegDocVBS0::applyBeneficiaryStatus() {
  const RegDocControls& c = model_->Controls;
  EdComboBENEFICIARYSTATUS->setCurrentIndex(c.BenefStatusIndex < EdComboBENEFICIARYSTATUS->count() ? c.BenefStatusIndex : -1);
  SetTextColor(LbBenefStatus, c.BenefStatusRed ? QColor(Qt::red) : QColor(Qt::black));
}

void TfrmRegDocVBS0::applyIdentification() {
  const RegDocVBS0Model& m = *model_;
  const RegDocControls& c = m.Controls;
  const bool person = m.TypePayDoc() == TTypePayDoc::tpdPers;
  const bool enabled = c.IdentifEnabled && person && !m.FormLocked;
  PnlIdentif->setEnabled(enabled);
  PnlIdentif->setVisible(enabled);
  RBUnp->setChecked(c.Identif == IdentifMode::Unp);
  RBIdentif->setChecked(c.Identif == IdentifMode::Identif);
  if (!person || m.FormLocked) return;
  const bool byIdentif = c.Identif == IdentifMode::Identif;
  ShadeEdit(EdFBENEF_UNN, !byIdentif);
  ShadeEdit(EdFBENEF_NAME, !byIdentif);
  ShadeEdit(EdFBENEF_IDENTIF, byIdentif);
}

void TfrmRegDocVBS0::applyPurposeCodes() {
  const RegDocControls& c = model_->Controls;
  if (EdComboEpurpose->count() != c.KodPurItems.size() || [&] {
        for (int i = 0; i < c.KodPurItems.size(); ++i)
          if (EdComboEpurpose->itemText(i) != c.KodPurItems[i]) return true;
        return false;
      }())
    EdComboEpurpose->SetItems(c.KodPurItems);
  bool same = EdComboSTATPURP->count() == c.KodKnpItems.size();
  for (int i = 0; same && i < c.KodKnpItems.size(); ++i) same = EdComboSTATPURP->itemText(i) == c.KodKnpItems[i];
  if (!same) EdComboSTATPURP->SetItems(c.KodKnpItems);
  EdComboEpurpose->setToolTip(c.KodPurHint);
  EdComboSTATPURP->setToolTip(c.KodKnpHint);
  if (EdComboSTATPURP->isEnabled() && !model_->FormLocked) {
    QPalette pal = EdComboSTATPURP->palette();
    pal.setColor(QPalette::Base, c.KodKnpMarked ? ColorFromBGR(0xE7FFFF) : QGuiApplication::palette().color(QPalette::Base));
    EdComboSTATPURP->setPalette(pal);
  }
}

void TfrmRegDocVBS0::applyPurpose() {
  const RegDocControls& c = model_->Controls;
  if (memAssign->toPlainText() != c.PurposeText) memAssign->setPlainText(c.PurposeText);
  QTextCursor caret = memAssign->textCursor();
  caret.movePosition(QTextCursor::End);
  memAssign->setTextCursor(caret);
}

void TfrmRegDocVBS0::applySource() {
  const RegDocVBS0Model& m = *model_;
  const RegDocControls& c = m.Controls;
  const bool offSystem = m.ViewOperation == QLatin1String("99");
  PnlComboFS->setVisible(c.SourceComboShown);
  PnlTextFS->setVisible(!c.SourceComboShown);
  if (ComboFS->count() != c.SourceItems.size()) {
    ComboFS->clear();
    ComboFS->addItems(c.SourceItems);
  }
  ComboFS->setCurrentIndex(c.SourceIndex < ComboFS->count() ? c.SourceIndex : -1);
  const bool total = offSystem && c.TotalShown;
  dbeAllSum->setVisible(total);
  LbAllSum->setVisible(total);
  const bool rest = offSystem && c.RemainderShown;
  dbeOst->setVisible(rest);
  LbOst->setVisible(rest);
  placeSourcePanels();
}

void TfrmRegDocVBS0::placeSourcePanels() {
  const int left = std::max(0, width() - PnlComboFS->width() - 27);
  PnlTextFS->move(left, 0);
  PnlComboFS->move(left, 0);
}

void TfrmRegDocVBS0::applyStatusBar() {
  const QStringList& texts = model_->Controls.StatusPanels;
  for (int i = 0; i < StatusPanels.size(); ++i) StatusPanels[i]->setText(texts.value(i));
  fitStatusBar();
}

void TfrmRegDocVBS0::fitStatusBar() {
  FitStatusBar(sbMain);
  // The signer is drawn bold, its panel as wide as the bold text plus twice "W".
  QLabel* signer = StatusPanels.value(2);
  if (!signer) return;
  QFont bold = sbMain->font();
  bold.setBold(true);
  signer->setFont(bold);
  const QFontMetrics fm(bold);
  signer->setFixedWidth(fm.horizontalAdvance(signer->text()) + 2 * fm.horizontalAdvance(QStringLiteral("W")));
}

void TfrmRegDocVBS0::applyRows() {
  dbgScores->SumList.RecalcAll();
  dbgScores->Invalidate();
}

void TfrmRegDocVBS0::applyMinimumSize() {
  QSize least = NHorizScrollB->isChecked() ? QSize(300, 300) : QSize(800, 600);
  if (model_->TypePayDoc() == TTypePayDoc::tpdVsys) least = QSize(801, 891);
  setMinimumSize(least);
}

void TfrmRegDocVBS0::scoresCellParams(TColumnEh& column, TColCellParamsEh& p) {
  const RegDocVBS0Model& m = *model_;
  if (column.FieldName().compare(QLatin1String("GRP"), Qt::CaseInsensitive) == 0 && m.Controls.GroupColumnCream) {
    p.Background = ColorFromBGR(0xF0FBFF);
    return;
  }
  // Odd record numbers get a lighter background while the rows are shown in an editable grid.
  const bool grey = !m.Controls.RowsGridEditable;
  if (p.Row >= 0 && p.Row % 2 == 0 && m.MtScores.Active() && !m.MtScores.IsEmpty() && !grey && p.Row != dbgScores->Row())
    p.Background = ColorFromBGR(BlendColorsRev(ColorToBGR(dbgScores->palette().color(QPalette::Base)), 0xE9FFFF, 252));
}

bool TfrmRegDocVBS0::SelectsDocCode(const data::Field* field) const {
  return !field || field->FieldName().compare(QLatin1String("DOCCODE"), Qt::CaseInsensitive) == 0;
}

void TfrmRegDocVBS0::headerChanged(data::Field* field) {
  if (applying_) return;
  const data::MemTable& h = model_->MtDoc;
  const bool row = h.Active() && !h.IsEmpty();
  if (SelectsDocCode(field)) {
    const bool was = applying_;
    applying_ = true;
    if (row) SelectComboById(*cbDocCode, const_cast<data::MemTable*>(&h), QStringLiteral("DOCCODE"));
    else cbDocCode->setCurrentIndex(-1);
    applying_ = was;
  }
  for (TDBMemo* memo : {dbeProviderName, dbeProviderBankName, dbeOrganizationName}) memo->setToolTip(memo->toPlainText());
}

// ---- the info label, scrolling, the reference panel

bool TfrmRegDocVBS0::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress && watched->isWidgetType() && isVisible()) {
    auto* w = static_cast<QWidget*>(watched);
    if ((w == this || isAncestorOf(w)) && PreviewKey(static_cast<QKeyEvent*>(event))) return true;
  }
  if (watched == ilblInfo && type == QEvent::MouseButtonPress) {
    ilblInfo->setVisible(false);
    return true;
  }
  if (watched == ScrollBox1->viewport() && type == QEvent::Wheel) {
    wheelOverScrollBox(static_cast<QWheelEvent*>(event), ScrollBox1->viewport());
    return true;
  }
  if (watched == ScrollBox1->viewport() && type == QEvent::MouseButtonPress) {
    QWidget* active = QApplication::focusWidget();
    if (active && (dbgScores->isAncestorOf(active) || FramePayDocRef->Grd->isAncestorOf(active))) focusNextChild();
  }
  if (watched == PnlRefMemo && type == QEvent::Resize) refPanelResized();
  if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
    const bool in = type == QEvent::FocusIn;
    RegDocVBS0Model& m = *model_;
    if (applying_ || !isVisible()) return false;
    runGuarded([&, in] {
      if (watched == dbeOrganization) in ? m.DefaultOrganization() : m.OrganizationExited();
      else if (in) return;
      else if (watched == dbePersonalNumber || watched == dbeFinId || watched == dbeCurr) m.CheckPersonalNumber(false);
      else if (watched == dbeBankCodeProvider) m.BankCodeExited();
      else if (watched == dbeAccountProvider) m.AccountExited();
      else if (watched == dbeAssignmentSymbol) m.PaymentCodeExited();
      else if (watched == dbeAllSum) m.TotalExited();
    });
  }
  return TOrvaneForm::eventFilter(watched, event);
}

void TfrmRegDocVBS0::wheelOverScrollBox(QWheelEvent* event, QWidget* over) {
  const int steps = event->angleDelta().y() > 0 ? -8 : 8;
  const bool bottom = event->position().y() >= over->height() - 30;
  QScrollBar* bar = bottom ? ScrollBox1->horizontalScrollBar() : ScrollBox1->verticalScrollBar();
  bar->setValue(bar->value() + steps);
}

void TfrmRegDocVBS0::refPanelResized() {
  if (PnlMemo->width() < 100) FramePayDocRef->setFixedWidth(PnlRefMemo->width() / 3 * 2 - 5);
}

void TfrmRegDocVBS0::resizeEvent(QResizeEvent* event) {
  TOrvaneForm::resizeEvent(event);
  placeSourcePanels();
}

bool TfrmRegDocVBS0::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) runGuarded([this] { activated(); });
  if (event->type() == QEvent::Wheel && NHorizScrollB->isChecked()) {
    wheelOverScrollBox(static_cast<QWheelEvent*>(event), ScrollBox1->viewport());
    return true;
  }
  return TOrvaneForm::event(event);
}

void TfrmRegDocVBS0::activated() {
  ResetFormatSettings();
  model_->FHasExcelTemplate = QFileInfo::exists(GetTemplateFolder() + QStringLiteral("PP.shb"));
}

// ---- keys

bool TfrmRegDocVBS0::PreviewKey(QKeyEvent* event) {
  QWidget* active = QApplication::focusWidget();
  const int key = event->key();
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
    focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
    return true;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  if (event->modifiers() & Qt::ControlModifier) return false;  // the grid's ellipsis
  if (auto* date = qobject_cast<DateEditBase*>(active); date && date->DroppedDown()) return false;
  bool isNumber = false;
  int number = ceDocNumber->text().trimmed().toInt(&isNumber);
  if (!isNumber) number = -1;
  const bool inGrid = active && (active == dbgScores || dbgScores->isAncestorOf(active));
  const data::MemTable& h = model_->MtDoc;
  const bool current = h.Active() && !h.IsEmpty() && number == model_->DocNumber();
  if (current && !inGrid) {
    // A memo takes Enter as a line break of its own only when it is left alone.
    focusNextChild();
    return true;
  }
  if (active == ceDocNumber) {
    if (ceDocNumber->text().trimmed().isEmpty()) {
      runGuarded([this] { model_->acNewDocExecute(); });
      ceDocNumber->end(false);
    }
    return true;
  }
  return false;
}

// ---- placement and fonts

void TfrmRegDocVBS0::restorePlacement() {
  const QString key = model_->WindowClassName();
  const int width = FormStor->ReadInteger(key + QStringLiteral("_width"), 769);
  resize(width, height());
  ApplyFont(FormStor->ReadInteger(key + QStringLiteral("FontSize"), 8));
  const int frame = FormStor->ReadInteger(QStringLiteral("FramePayDocRef.Width"), -1);
  if (frame > 0) FramePayDocRef->setFixedWidth(frame);
  if (KeepsScrollMode()) NHorizScrollB->setChecked(FormStor->ReadBool(QStringLiteral("NHorizScrollB.Checked"), false));
}

void TfrmRegDocVBS0::savePlacement() {
  const QString key = model_->WindowClassName();
  FormStor->WriteInteger(key + QStringLiteral("_width"), width());
  FormStor->WriteInteger(QStringLiteral("FramePayDocRef.Width"), FramePayDocRef->width());
  if (KeepsScrollMode()) FormStor->WriteBool(QStringLiteral("NHorizScrollB.Checked"), NHorizScrollB->isChecked());
  if (DMMnuGrdEh) {
    DMMnuGrdEh->SaveColumns(ClassNameKey(key), dbgScores);
    DMMnuGrdEh->SaveColumns(ClassNameKey(key) + QStringLiteral("_REF"), FramePayDocRef->Grd);
  }
}

void TfrmRegDocVBS0::ApplyFont(int size) {
  fontSize_ = size;
  const QFont info = ilblInfo->font();
  FormServices::Instance().SetFontSize(this, size, true);
  ilblInfo->setFont(info);
  ApplyFontSize();
  fitStatusBar();
}

void TfrmRegDocVBS0::ApplyFontSize() {
  for (QWidget* w : std::initializer_list<QWidget*>{dbeOrganizationName, dbeProviderBankName, dbeProviderName, sbMain}) {
    QFont f = w->font();
    f.setPointSize(fontSize_);
    w->setFont(f);
  }
  if (dbeAllSum->isVisibleTo(this)) {
    QFont f = dbeAllSum->font();
    f.setPointSize(fontSize_);
    dbeAllSum->setFont(f);
  }
}

void TfrmRegDocVBS0::FontItemClick(int size) {
  ApplyFont(size);
  FormStor->WriteInteger(model_->WindowClassName() + QStringLiteral("FontSize"), size);
  fitStatusBar();
}

void TfrmRegDocVBS0::TintOddRow(TDBGridEh& grid, TColumnEh& column, TColCellParamsEh& p, std::uint32_t towards) {
  const data::DataSet* set = grid.DataSet();
  if (p.Row < 0 || p.Row % 2 != 0 || !set || !set->Active() || set->IsEmpty()) return;
  const int selected = grid.SelectedIndex();
  if (p.Row == grid.Row() && selected >= 0 && selected < grid.Columns.Count() && grid.Columns[selected] == &column) return;
  p.Background = ColorFromBGR(BlendColorsRev(ColorToBGR(grid.palette().color(QPalette::Base)), towards, 252));
}

QColor TfrmRegDocVBS0::ScrollModeColour(bool horizontal) const {
  return horizontal ? QColor(Qt::white) : QGuiApplication::palette().color(QPalette::Button);
}

void TfrmRegDocVBS0::ApplyScrollMode() {
  appliedScrollMode_ = NHorizScrollB->isChecked() ? 1 : 0;
  const QSize avail = screen() ? screen()->availableGeometry().size() : QSize(1920, 1080);
  if (NHorizScrollB->isChecked()) {
    sbMain->setVisible(false);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollContent->setMinimumHeight(0);
    ScrollContent->resize(1100, 1100);
    applyMinimumSize();
    QSize size = this->size();
    if (size.width() >= avail.width()) size.setWidth(avail.width() - 20);
    if (size.height() >= avail.height()) size.setHeight(avail.height() - 20);
    resize(size);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ScrollModeColour(true));
    setPalette(pal);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sbMain->setVisible(true);
  } else {
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollContent->setMinimumHeight(PageScrollRange());
    ScrollBox1->setWidgetResizable(true);
    applyMinimumSize();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ScrollModeColour(false));
    setPalette(pal);
    // The layout is redone by a change of width.
    resize(width() + 1, height());
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    resize(width() - 1, height());
  }
}
