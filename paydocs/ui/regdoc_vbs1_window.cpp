#include "paydocs/ui/regdoc_vbs1_window.h"

#include "paydocs/ui/regdoc_window_entries.h"

#include <QApplication>
#include <QGuiApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>

#include "common/msgbox.h"
#include "common/wait_cursor.h"
#include "core/dm.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "common/colour.h"
#include "common/winutils.h"
#include "framework/date_edit.h"
#include "paydocs/ui/form_select_classif.h"
#include "paydocs/ui/frm_vbs2_sh.h"

namespace {

const QColor kWindowColour(223, 253, 239);
const QColor kPanelColour(231, 235, 239);

QAction* MenuItem(QMenu* menu, const char* name, const QString& caption, int tag = 0) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QLatin1String(name));
  a->setData(tag);
  return a;
}

}  // namespace

TfrmRegDocVBS1::TfrmRegDocVBS1(QWidget* owner) : TfrmRegDocVBS0(std::make_unique<RegDocVBS1Model>(*DM), owner) {
  DSOstatok.SetDataSet(&Vbs1().MTOstatok);
  buildGroup();
  buildPopup();

  // The remainder of MTOstatok, read-only and always shown; the total is never shown.
  dbeOst->SetDataSource(&DSOstatok);
  dbeOst->SetDataField(QStringLiteral("AllSummOst"));
  dbeOst->SetReadOnly(true);
  for (QWidget* w : {static_cast<QWidget*>(dbeAllSum), static_cast<QWidget*>(LbAllSum)}) w->setVisible(false);

  for (QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == dbeUNP3) label->setText(QStringLiteral("УНП за кого:"));
  EdComboBENEFICIARYSTATUS->clear();
  EdComboBENEFICIARYSTATUS->addItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Инд. предприниматель")});

  // The rows are posted by leaving them; the picker is in the popup menu only.
  ActPostScores->setVisible(false);
  ActShowDebugItems->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F12")));

  // An invalid typed date shows the balloon at its editor.
  for (TSDBDateEdit* date : {dbdeDocDate, dbdeDateCommidity}) {
    date->OnErrorValidDate = [this, date](QObject*, TTypeErrDate, const QString&, TAct&, QDate&) {
      ReportAt(date->objectName(), QStringLiteral("Неверно указана дата"));
    };
  }

  // Leaving the beneficiary's UNP refreshes the bank's name, as leaving the bank code does.
  dbeProviderUNN->installEventFilter(this);

  // The cancellation request of the document, without the document's lock.
  acReqDocCancel->disconnect(this);
  OnExecute(acReqDocCancel, [this] { reqToCancel(); });

  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kWindowColour);
  setPalette(palette);
  for (QWidget* w : {static_cast<QWidget*>(sbMain), static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(ToolBarScores)}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kPanelColour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
  }
}

void TfrmRegDocVBS1::buildGroup() {
  QWidget* parent = dbeAssignmentSymbol->parentWidget();
  LbVbsGrp = new QLabel(QStringLiteral("Код группы:"), parent);
  LbVbsGrp->setObjectName(QStringLiteral("LbVbsGrp"));
  dbcbVbsGrp = new QComboBox(parent);
  dbcbVbsGrp->setObjectName(QStringLiteral("dbcbVbsGrp"));
  dbcbVbsGrp->setEditable(true);
  LbVbsGrp->setBuddy(dbcbVbsGrp);
  // In the place of the total, which this window never shows.
  for (QGridLayout* grid : parent->findChildren<QGridLayout*>()) {
    if (grid->indexOf(dbeAllSum) < 0) continue;
    grid->addWidget(LbVbsGrp, 3, 0);
    grid->addWidget(dbcbVbsGrp, 3, 1);
    break;
  }
  if (QGridLayout* own = qobject_cast<QGridLayout*>(parent->layout()); own && own->indexOf(dbcbVbsGrp) < 0 &&
                                                                      own->indexOf(dbeAllSum) >= 0) {
    own->addWidget(LbVbsGrp, 3, 0);
    own->addWidget(dbcbVbsGrp, 3, 1);
  }
  connect(dbcbVbsGrp, &QComboBox::textActivated, this, [this] { GroupComboChanged(); });
  connect(dbcbVbsGrp->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (dbcbVbsGrp->currentText().trimmed() != Vbs1().MtDoc.FieldByName(QStringLiteral("VBSGRP")).AsString().trimmed())
      GroupComboChanged();
  });
}

void TfrmRegDocVBS1::buildPopup() {
  PopupScores = new QMenu(this);
  PopupScores->setObjectName(QStringLiteral("PopupScores"));
  ActClearRow = MenuItem(PopupScores, "N9", QStringLiteral("Обнулить строку"));
  NSaveSh = MenuItem(PopupScores, "NSaveSh", QStringLiteral("Сохранить как шаблон..."));
  NAddFromSh = MenuItem(PopupScores, "NAddFromSh", QStringLiteral("Загрузить из шаблона ..."));
  NClassif = PopupScores->addMenu(QStringLiteral("Выбор классификации"));
  NClassif->setObjectName(QStringLiteral("NClassif"));
  N12 = MenuItem(NClassif, "N12", QStringLiteral("Глава"), 1);
  N13 = MenuItem(NClassif, "N13", QStringLiteral("Раздел/Подраздел/Вид/Параграф"), 2);
  N14 = MenuItem(NClassif, "N14", QStringLiteral("Программа/Подпрограмма"), 3);
  N15 = MenuItem(NClassif, "N15", QStringLiteral("Статья/Подстатья/Элемент"), 4);
  NSelClassifAll = MenuItem(NClassif, "NSelClassifAll", QStringLiteral("Полностью"), 5);
  OnExecute(ActClearRow, [this] { Vbs1().ActClearRowExecute(); });
  OnExecute(NSaveSh, [this] { NSaveShClick(); });
  OnExecute(NAddFromSh, [this] { NAddFromShClick(); });
  for (QAction* item : {N12, N13, N14, N15, NSelClassifAll}) OnExecute(item, [this, item] { N12Click(item->data().toInt()); });
  dbgScores->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dbgScores, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupScoresPopup();
    PopupScores->popup(dbgScores->mapToGlobal(at));
  });
}

void TfrmRegDocVBS1::FormCreate() {
  TfrmRegDocVBS0::FormCreate();
  hookRowTints();
  applyGroup();
}

bool TfrmRegDocVBS1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dbeProviderUNN && event->type() == QEvent::FocusOut && isVisible() && !Vbs1().FormLocked) {
    try {
      Vbs1().BankCodeExited();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  }
  return TfrmRegDocVBS0::eventFilter(watched, event);
}

QColor TfrmRegDocVBS1::ScrollModeColour(bool horizontal) const {
  return horizontal ? QColor(Qt::white) : kPanelColour;
}

// Odd rows are tinted; the rows grid keeps its cream group column.
void TfrmRegDocVBS1::hookRowTints() {
  for (int i = 0; i < dbgScores->Columns.Count(); ++i)
    dbgScores->Columns[i]->OnGetCellParams = [this](TColumnEh& c, bool, TColCellParamsEh& p) { scoresTint(c, p); };
  TDBGridEh* ref = FramePayDocRef->Grd;
  for (int i = 0; i < ref->Columns.Count(); ++i)
    ref->Columns[i]->OnGetCellParams = [this](TColumnEh& c, bool, TColCellParamsEh& p) { refTint(c, p); };
}

void TfrmRegDocVBS1::scoresTint(TColumnEh& column, TColCellParamsEh& p) {
  if (column.FieldName().compare(QLatin1String("GRP"), Qt::CaseInsensitive) == 0 && Vbs1().Controls.GroupColumnCream) {
    p.Background = ColorFromBGR(0xF0FBFF);
    return;
  }
  TintOddRow(*dbgScores, column, p, 0xFFF9F9);  // red 249, green 249, blue 255
}

void TfrmRegDocVBS1::refTint(TColumnEh& column, TColCellParamsEh& p) {
  if (FramePayDocRef->palette().color(QPalette::Window) == palette().color(QPalette::Window)) return;
  TintOddRow(*FramePayDocRef->Grd, column, p, 0xF9FFF9);  // red 249, green 255, blue 249
}

// ---- entry points

using Entries = RegDocWindowEntries<TfrmRegDocVBS1>;

TFormPtr<TfrmRegDocVBS1> TfrmRegDocVBS1::Make(QWidget* owner) { return CreateForm<TfrmRegDocVBS1>(owner); }

bool TfrmRegDocVBS1::EditDocument(int id) { return Entries::EditDocument(id); }

void TfrmRegDocVBS1::NewDocument(const QString& viewOperation) { Entries::NewDocument(viewOperation); }

TfrmRegDocVBS1* TfrmRegDocVBS1::Shared() { return Entries::Shared(QStringLiteral("RegDocVBS1")); }

void TfrmRegDocVBS1::FreeShared() { Entries::FreeShared(); }

void TfrmRegDocVBS1::OpenDocument(int id) { Entries::OpenDocument(id); }

void TfrmRegDocVBS1::OpenDocumentByNumber(const QString& numberText, int) { Entries::OpenDocumentByNumber(numberText); }

void TfrmRegDocVBS1::RegisterOpeners() {
  // A command without an operation registers an ordinary payment.
  Entries::RegisterOpeners(QStringLiteral("TfrmRegDocVBS1"), [](const QString& asked) -> QString {
    return asked.isEmpty() ? QStringLiteral("01") : asked;
  });
}

// ---- the view

std::optional<QString> TfrmRegDocVBS1::EditorText(const QString& editor) {
  if (editor == QLatin1String("dbcbVbsGrp")) return dbcbVbsGrp->currentText();
  return TfrmRegDocVBS0::EditorText(editor);
}

void TfrmRegDocVBS1::LooksChanged(RegDocLook what) {
  TfrmRegDocVBS0::LooksChanged(what);
  if (what == RegDocLook::Source || what == RegDocLook::Access) applyGroup();
  const bool locked = Vbs1().FormLocked;
  if (what == RegDocLook::Access) {
    // The kind box and the group follow the editors' lock.
    cbDocCode->setEnabled(!locked);
    dbcbVbsGrp->setEnabled(!locked);
    applyLockColours();
  }
  // The remainder is shown from the first unlock on; the total never.
  if (!locked) remainderShown_ = true;
  LbOst->setVisible(remainderShown_);
  dbeOst->setVisible(remainderShown_);
  dbeAllSum->setVisible(false);
  LbAllSum->setVisible(false);
}

// Locked editors take the window's colour; unlocked, a natural person's actual-beneficiary
// editors are open for typing (their shading follows the identification mode).
void TfrmRegDocVBS1::applyLockColours() {
  const RegDocVBS1Model& m = Vbs1();
  auto shade = [](QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
  };
  const QColor white = QGuiApplication::palette().color(QPalette::Base);
  if (m.FormLocked) {
    const QColor window = palette().color(QPalette::Window);
    for (TDBEdit* e : ScrollContent->findChildren<TDBEdit*>()) shade(e, window);
    for (QWidget* w : std::initializer_list<QWidget*>{dbdeDocDate, dbdeDateCommidity, dbgScores, memAssign,
                                                      dbeBankCodeProvider, dbcbVbsGrp, cbDocCode})
      shade(w, window);
    return;
  }
  shade(dbcbVbsGrp, white);
  if (m.TypePayDoc() != TTypePayDoc::tpdPers) return;
  for (TDBEdit* e : {EdFBENEF_UNN, EdFBENEF_NAME, EdFBENEF_IDENTIF}) e->SetReadOnly(false);
  ComboFBenef_Status->setEnabled(true);
  EdFBENEF_IDENTIF->setEnabled(true);
  EdFBENEF_IDENTIF->setVisible(true);
  FBenefLookup->setVisible(false);
}

// The combo shows the organisation's groups and the document's group.
void TfrmRegDocVBS1::applyGroup() {
  const RegDocVBS1Model& m = Vbs1();
  QStringList items;
  for (int i = 0; i < dbcbVbsGrp->count(); ++i) items << dbcbVbsGrp->itemText(i);
  const QSignalBlocker quiet(dbcbVbsGrp);
  if (items != m.GroupItems) {
    dbcbVbsGrp->clear();
    dbcbVbsGrp->addItems(m.GroupItems);
  }
  const data::Field* group = m.MtDoc.Active() && !m.MtDoc.IsEmpty() ? m.MtDoc.FindField(QStringLiteral("VBSGRP")) : nullptr;
  const QString text = group ? group->AsString().trimmed() : QString();
  if (dbcbVbsGrp->currentText() != text) dbcbVbsGrp->setCurrentText(text);
}

void TfrmRegDocVBS1::GroupComboChanged() {
  try {
    Vbs1().GroupChosen(dbcbVbsGrp->currentText());
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  applyGroup();
}

// ---- handlers

void TfrmRegDocVBS1::UpdateActions() {
  TfrmRegDocVBS0::UpdateActions();
  ActClearRow->setEnabled(Vbs1().ActClearRowEnabled());
  ActPostScores->setVisible(false);
}

void TfrmRegDocVBS1::PopupScoresPopup() {
  RegDocVBS1Model& m = Vbs1();
  ActClearRow->setEnabled(m.ActClearRowEnabled());
  NSaveSh->setEnabled(m.SaveTemplateEnabled());
  NAddFromSh->setEnabled(m.LoadTemplateEnabled());
  NClassif->setEnabled(m.ClassifPickEnabled());
}

bool TfrmRegDocVBS1::CloseQuery() {
  RegDocVBS1Model& m = Vbs1();
  if (!m.IsModified()) return true;
  const int answer = MsgBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Внимание"), mb::YESNOCANCEL | mb::ICONQUESTION);
  if (answer == mb::IDYES) {
    QString errors;
    try {
      m.CheckAndSave(false, errors);
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
    // The window stays open in the state the save left.
    return false;
  }
  return answer == mb::IDNO;
}

bool TfrmRegDocVBS1::PreviewKey(QKeyEvent* event) {
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  auto* date = qobject_cast<DateEditBase*>(QApplication::focusWidget());
  const bool dropped = date && date->DroppedDown();
  if (!enter && !dropped && !event->text().isEmpty() && Vbs1().StateDocCode() > 0 && Vbs1().SignCount() > 0) return true;
  return TfrmRegDocVBS0::PreviewKey(event);
}

void TfrmRegDocVBS1::NSaveShClick() {
  RegDocVBS1Model& m = Vbs1();
  if (!m.SaveTemplateEnabled()) return;
  auto w = CreateForm<TFrmVbs2Sh>(this);
  w->PrepareSave(m.MtScores);
  w->setWindowTitle(QStringLiteral("Сохранение шаблона"));
  w->BtnExit->setText(QStringLiteral("Выход"));
  if (ShowTemplates) ShowTemplates(*w);
  else w->exec();
}

void TfrmRegDocVBS1::NAddFromShClick() {
  RegDocVBS1Model& m = Vbs1();
  auto w = CreateForm<TFrmVbs2Sh>(this);
  w->setWindowTitle(QStringLiteral("Выбор шаблона классификации"));
  w->PrepareChoice();
  const bool ok = ShowTemplates ? ShowTemplates(*w) : w->exec() == QDialog::Accepted;
  if (ok) m.MergeTemplateRows(w->MTItems);
}

void TfrmRegDocVBS1::N12Click(int tag) {
  if (tag < 1 || tag > 5) return;
  RegDocVBS1Model& m = Vbs1();
  TFormSelectClassif& picker = SelectClassifForm();
  picker.SetMode(tag - 1);
  if (tag == 5) m.FillClassifSelection(picker.MTClassif);
  const bool ok = ShowClassifPicker ? ShowClassifPicker(picker) : picker.exec() == QDialog::Accepted;
  if (!ok) return;
  data::DataSet* picked = nullptr;
  switch (tag) {
    case 1: picked = &picker.MTChapter(); break;
    case 2: picked = &picker.MTSect(); break;
    case 3: picked = &picker.MTProg(); break;
    case 4: picked = &picker.MTArticle(); break;
    default: picked = &picker.MTClassif; break;
  }
  m.ApplyClassifPick(tag, *picked);
}

void TfrmRegDocVBS1::reqToCancel() {
  TWindowOpeners::Instance().OpenOrTell(QStringLiteral("ShowByPayDoc"), {Vbs1().FDocId});
}
