#include "paydocs/ui/regdoc_vbs2_window.h"

#include "paydocs/ui/regdoc_window_entries.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>

#include "common/colour.h"
#include "common/msgbox.h"
#include "common/wait_cursor.h"
#include "common/winutils.h"
#include "core/dm.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/ui/form_select_classif.h"
#include "paydocs/ui/frm_vbs2_sh.h"

namespace {

const QColor kPageColour(0xE7, 0xEC, 0xE7);

QAction* MenuItem(QMenu* menu, const char* name, const QString& caption, int tag = 0) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QLatin1String(name));
  a->setData(tag);
  return a;
}

}  // namespace

TfrmRegDocVBS2::TfrmRegDocVBS2(QWidget* owner) : TfrmRegDocVBS0(std::make_unique<RegDocVBS2Model>(*DM), owner) {
  DSOstatok.SetDataSet(&Vbs2().MTOstatok);
  buildPopup();

  // The remainder of MTOstatok, read-only; the total is never shown.
  dbeOst->SetDataSource(&DSOstatok);
  dbeOst->SetDataField(QStringLiteral("AllSummOst"));
  dbeOst->SetReadOnly(true);
  for (QWidget* w : {static_cast<QWidget*>(dbeAllSum), static_cast<QWidget*>(LbAllSum), static_cast<QWidget*>(dbeOst),
                     static_cast<QWidget*>(LbOst)})
    w->setVisible(false);

  for (QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == dbeUNP3) label->setText(QStringLiteral("УНП за кого:"));
  EdComboBENEFICIARYSTATUS->clear();
  EdComboBENEFICIARYSTATUS->addItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Инд. предприниматель")});

  // Every document is of mask 4: the kind box only shows the code.
  cbDocCode->setEnabled(false);
  // The rows are posted by leaving them; the picker button takes the whole classification.
  ActPostScores->setVisible(false);
  BtnSelClassif = new QToolButton(ToolBarScores);
  BtnSelClassif->setObjectName(QStringLiteral("BtnSelClassif"));
  BtnSelClassif->setText(QStringLiteral("..."));
  BtnSelClassif->setToolTip(QStringLiteral("Выбрать из справочника"));
  ToolBarScores->addWidget(BtnSelClassif);
  connect(BtnSelClassif, &QToolButton::clicked, this, [this] {
    try {
      BtnSelClassifClick();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  });
  ActShowDebugItems->setObjectName(QStringLiteral("ActShowDebug"));
  ActShowDebugItems->setShortcut(QKeySequence(Qt::Key_F11));

  // A typed full stop is the decimal separator.
  dbgScores->OnKeyPress = [](TDBGridEh& g, QChar& key) { GridMoneyKeyPress(&g, QString(), key); };
  if (TColumnEh* chapter = TDMMnuGrdEh::FindColumn(dbgScores, QStringLiteral("CHAPTER")))
    chapterPicker_ = chapter->OnEditButtonClick;

  // An invalid typed date takes the date editor's own path; the window adds nothing.
  for (TSDBDateEdit* date : {dbdeDocDate, dbdeDateCommidity})
    date->OnErrorValidDate = [](QObject*, TTypeErrDate, const QString&, TAct&, QDate&) {};

  // Leaving the beneficiary's UNP refreshes the bank's name as leaving the bank code does.
  connect(dbeProviderUNN, &QLineEdit::editingFinished, this, [this] {
    try {
      Vbs2().BankCodeExited();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  });

  // The cancellation request of the document, without the document's lock.
  acReqDocCancel->disconnect(this);
  OnExecute(acReqDocCancel, [this] { reqToCancel(); });

  for (QWidget* w : {static_cast<QWidget*>(ScrollContent), static_cast<QWidget*>(ScrollBox1)}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kPageColour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
  }
  // The odd rows take this window's own tint in place of the budget window's.
  for (int i = 0; i < dbgScores->Columns.Count(); ++i) {
    TColumnEh* col = dbgScores->Columns[i];
    auto params = col->OnGetCellParams;
    if (!params) continue;
    col->OnGetCellParams = [this, params](TColumnEh& sender, bool edit, TColCellParamsEh& p) {
      params(sender, edit, p);
      const std::uint32_t base = ColorToBGR(dbgScores->palette().color(QPalette::Base));
      if (p.Background == ColorFromBGR(BlendColorsRev(base, 0xE9FFFF, 252)))
        p.Background = ColorFromBGR(BlendColorsRev(base, 0xF9FFF9, 252));
    };
  }
  applyChapterColumn();

  // The sign button shows no hint; the signer's panel is drawn on the window's colour.
  BtnECP->setToolTip(QString());
  BtnECP->installEventFilter(this);
  StatusPanels[2]->setAutoFillBackground(false);
}

void TfrmRegDocVBS2::FormCreate() {
  TfrmRegDocVBS0::FormCreate();
  hookRefTint();
}

bool TfrmRegDocVBS2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == BtnECP && event->type() == QEvent::ToolTip) return true;
  return TfrmRegDocVBS0::eventFilter(watched, event);
}

QColor TfrmRegDocVBS2::ScrollModeColour(bool horizontal) const {
  return horizontal ? QColor(Qt::white) : kPageColour;
}

bool TfrmRegDocVBS2::SelectsDocCode(const data::Field* field) const {
  const data::DataSet* header = dsPayment.GetDataSet();
  return !field && header && header->State() == data::DataSetState::Browse;
}

// The reference grid's odd records are tinted while the frame's colour differs from the
// window's. Its columns follow the reference item's fields, so new columns are hooked as the
// looks change; a hooked column keeps its earlier handler in front of the tint.
struct TfrmRegDocVBS2::RefTint {
  TfrmRegDocVBS2* window;
  std::function<void(TColumnEh&, bool, TColCellParamsEh&)> before;
  void operator()(TColumnEh& sender, bool edit, TColCellParamsEh& p) const {
    if (before) before(sender, edit, p);
    if (window->FramePayDocRef->palette().color(QPalette::Window) == window->palette().color(QPalette::Window)) return;
    TintOddRow(*window->FramePayDocRef->Grd, sender, p, 0xF9FFF9);  // red 249, green 255, blue 249
  }
};

void TfrmRegDocVBS2::hookRefTint() {
  TDBGridEh* ref = FramePayDocRef->Grd;
  for (int i = 0; i < ref->Columns.Count(); ++i) {
    TColumnEh* col = ref->Columns[i];
    if (col->OnGetCellParams.target<RefTint>()) continue;
    col->OnGetCellParams = RefTint{this, col->OnGetCellParams};
  }
}

void TfrmRegDocVBS2::buildPopup() {
  PopupScores = new QMenu(this);
  PopupScores->setObjectName(QStringLiteral("PopupScores"));
  NSaveSh = MenuItem(PopupScores, "NSaveSh", QStringLiteral("Сохранить как шаблон..."));
  NAddFromSh = MenuItem(PopupScores, "NAddFromSh", QStringLiteral("Загрузить из шаблона ..."));
  NClassif = PopupScores->addMenu(QStringLiteral("Выбор классификации"));
  NClassif->setObjectName(QStringLiteral("NClassif"));
  N12 = MenuItem(NClassif, "N12", QStringLiteral("Глава"), 1);
  N13 = MenuItem(NClassif, "N13", QStringLiteral("Раздел/Подраздел/Вид/Параграф"), 2);
  N14 = MenuItem(NClassif, "N14", QStringLiteral("Программа/Подпрограмма"), 3);
  N15 = MenuItem(NClassif, "N15", QStringLiteral("Статья/Подстатья/Элемент"), 4);
  NSelClassifAll = MenuItem(NClassif, "NSelClassifAll", QStringLiteral("Полностью"), 5);
  OnExecute(NSaveSh, [this] { NSaveShClick(); });
  OnExecute(NAddFromSh, [this] { NAddFromShClick(); });
  for (QAction* item : {N12, N13, N14, N15, NSelClassifAll}) OnExecute(item, [this, item] { N12Click(item->data().toInt()); });
  dbgScores->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dbgScores, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupScoresPopup();
    PopupScores->popup(dbgScores->mapToGlobal(at));
  });
}

// ---- entry points

using Entries = RegDocWindowEntries<TfrmRegDocVBS2>;

TFormPtr<TfrmRegDocVBS2> TfrmRegDocVBS2::Make(QWidget* owner) { return CreateForm<TfrmRegDocVBS2>(owner); }

bool TfrmRegDocVBS2::EditDocument(int id) { return Entries::EditDocument(id); }

void TfrmRegDocVBS2::NewDocument(const QString& viewOperation) { Entries::NewDocument(viewOperation); }

TfrmRegDocVBS2* TfrmRegDocVBS2::Shared() { return Entries::Shared(QStringLiteral("RegDocVBS2")); }

void TfrmRegDocVBS2::FreeShared() { Entries::FreeShared(); }

void TfrmRegDocVBS2::OpenDocument(int id) { Entries::OpenDocument(id); }

void TfrmRegDocVBS2::OpenDocumentByNumber(const QString& numberText, int) { Entries::OpenDocumentByNumber(numberText); }

void TfrmRegDocVBS2::RegisterOpeners() {
  // Whatever the command asks, the window registers an ordinary payment.
  Entries::RegisterOpeners(QStringLiteral("TfrmRegDocVBS2"), [](const QString&) -> QString { return QStringLiteral("01"); });
}

// ---- the view

void TfrmRegDocVBS2::LooksChanged(RegDocLook what) {
  TfrmRegDocVBS0::LooksChanged(what);
  hookRefTint();
  if (what == RegDocLook::Rows || what == RegDocLook::Kind) applyChapterColumn();
  if (what == RegDocLook::Access) applyLockColours();
  cbDocCode->setEnabled(false);
  // The remainder is shown from the first unlock on; the total never.
  if (!Vbs2().FormLocked) remainderShown_ = true;
  LbOst->setVisible(remainderShown_);
  dbeOst->setVisible(remainderShown_);
  dbeAllSum->setVisible(false);
  LbAllSum->setVisible(false);
}

// Locked editors take the window's colour; unlocked, the actual beneficiary's editors open by
// kind, and the rows and reference grids are white.
void TfrmRegDocVBS2::applyLockColours() {
  const RegDocVBS2Model& m = Vbs2();
  const RegDocControls& c = m.Controls;
  auto shade = [](QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
  };
  const QColor white = QGuiApplication::palette().color(QPalette::Base);
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  const bool person = m.TypePayDoc() == TTypePayDoc::tpdPers;
  if (m.FormLocked) {
    const QColor window = palette().color(QPalette::Window);
    for (TDBEdit* e : ScrollContent->findChildren<TDBEdit*>()) shade(e, window);
    for (QWidget* w : std::initializer_list<QWidget*>{dbdeDocDate, dbdeDateCommidity, dbgScores, memAssign, cbDocCode})
      shade(w, window);
    dbgScores->setEnabled(false);
    // The identification panel stays as it was.
    PnlIdentif->setEnabled(c.IdentifEnabled && person);
    PnlIdentif->setVisible(c.IdentifEnabled && person);
    return;
  }
  dbgScores->setEnabled(true);
  shade(dbgScores, white);
  shade(FramePayDocRef->Grd, white);
  for (TDBEdit* e : {EdFBENEF_UNN, EdFBENEF_NAME, EdFBENEF_IDENTIF}) e->SetReadOnly(false);
  ComboFBenef_Status->setEnabled(true);
  switch (m.TypePayDoc()) {
    case TTypePayDoc::tpdPayOther:
      for (QWidget* w : std::initializer_list<QWidget*>{EdFBENEF_UNN, EdFBENEF_NAME, ComboFBenef_Status, EdFBENEF_IDENTIF})
        shade(w, face);
      FBenefLookup->setVisible(true);
      break;
    case TTypePayDoc::tpdNalog:
    case TTypePayDoc::tpdVbs2Hlp:
      for (QWidget* w : std::initializer_list<QWidget*>{EdFBENEF_UNN, EdFBENEF_NAME, ComboFBenef_Status}) shade(w, white);
      shade(EdFBENEF_IDENTIF, face);
      FBenefLookup->setVisible(true);
      break;
    case TTypePayDoc::tpdPers:
      for (QWidget* w : std::initializer_list<QWidget*>{EdFBENEF_UNN, EdFBENEF_NAME, ComboFBenef_Status, EdFBENEF_IDENTIF})
        shade(w, white);
      FBenefLookup->setVisible(false);
      // The natural person's shaping again, by its identification mode.
      LooksChanged(RegDocLook::Identification);
      break;
    default: break;
  }
}

// Financial help picks the chapter from the organisation's chapters; the other kinds open the
// classification picker from the chapter's ellipsis.
void TfrmRegDocVBS2::applyChapterColumn() {
  TColumnEh* chapter = TDMMnuGrdEh::FindColumn(dbgScores, QStringLiteral("CHAPTER"));
  if (!chapter) return;
  const RegDocVBS2Model& m = Vbs2();
  chapter->AlwaysShowEditButton = true;
  if (m.ChapterPickerButton) {
    chapter->PickList.clear();
    chapter->OnEditButtonClick = chapterPicker_;
  } else {
    chapter->OnEditButtonClick = nullptr;
    chapter->PickList = m.ChapterPickList;
  }
}

// ---- handlers

void TfrmRegDocVBS2::UpdateActions() {
  TfrmRegDocVBS0::UpdateActions();
  if (Vbs2().FormLocked) BtnSetCurrDay->setEnabled(false);
  ActPostScores->setVisible(false);
  NClassif->setEnabled(Vbs2().ClassifPickEnabled());
  BtnSelClassif->setEnabled(Vbs2().SelClassifEnabled());
}

void TfrmRegDocVBS2::PopupScoresPopup() {
  RegDocVBS2Model& m = Vbs2();
  NSaveSh->setEnabled(m.SaveTemplateEnabled());
  NAddFromSh->setEnabled(m.LoadTemplateEnabled());
  NClassif->setEnabled(m.ClassifPickEnabled());
}

bool TfrmRegDocVBS2::CloseQuery() {
  RegDocVBS2Model& m = Vbs2();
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

void TfrmRegDocVBS2::NSaveShClick() {
  RegDocVBS2Model& m = Vbs2();
  if (!m.SaveTemplateEnabled()) return;
  auto w = CreateForm<TFrmVbs2Sh>(this);
  w->PrepareSave(m.MtScores);
  w->setWindowTitle(QStringLiteral("Сохранение шаблона"));
  w->BtnExit->setText(QStringLiteral("Выход"));
  if (ShowTemplates) ShowTemplates(*w);
  else w->exec();
}

void TfrmRegDocVBS2::NAddFromShClick() {
  auto w = CreateForm<TFrmVbs2Sh>(this);
  w->setWindowTitle(QStringLiteral("Выбор шаблона классификации"));
  w->PrepareChoice();
  const bool ok = ShowTemplates ? ShowTemplates(*w) : w->exec() == QDialog::Accepted;
  if (ok) Vbs2().MergeTemplateRows(w->MTItems);
}

void TfrmRegDocVBS2::N12Click(int tag) {
  if (tag < 1 || tag > 5) return;
  RegDocVBS2Model& m = Vbs2();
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

void TfrmRegDocVBS2::BtnSelClassifClick() {
  if (Vbs2().SelClassifEnabled()) N12Click(5);
}

void TfrmRegDocVBS2::reqToCancel() {
  TWindowOpeners::Instance().OpenOrTell(QStringLiteral("ShowByPayDoc"), {Vbs2().FDocId});
}
