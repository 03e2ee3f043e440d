#include "reference/cert_from_acc_bo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <memory>
#include <optional>

#include "common/msgbox.h"
#include "common/wait_cursor.h"
#include "common/colour.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "data/query.h"
#include "framework/date_edit.h"
#include "framework/qr_printer.h"
#include "framework/ui/balloon.h"
#include "framework/ui/frm_mess.h"
#include "framework/ui/orvane_form.h"
#include "reference/rep_acc_bo.h"
#include "reference/rep_fin_kart.h"
#include "reference/table_rep_fin.h"
#include "reference/typed_keys.h"

namespace {

const char* const kCaptions[8] = {"",
                                  "Выписка из лицевого счета БО",
                                  "Отчет о финансировании и остатках",
                                  "Карточка учета ассигнований и финансирования",
                                  "Выписка по фонду соцзащиты",
                                  "Выписка из лицевого счета ВБС ГО",
                                  "Выписка из лицевого счета ВБС БО",
                                  "ОТБОР - Отчет о фин. и остатках (таблица)"};

// The classification filter's names, in the order the filter walks them.
const char* const kClassNames[] = {"Organization", "Chapter", "Section", "SubSection", "DView", "Paragraph",
                                   "Program", "SubProgram", "Article", "SubArticle", "ITEM"};
const char* const kClassCaptions[] = {"Организация:", "Глава:",      "Раздел:", "Подраздел:", "Вид:",    "Параграф:",
                                      "Программа:",   "Подпрограмма:", "Статья:", "Подстатья:", "Элемент:"};
// The captions of the social protection fund's budget, from "Вид:" on.
const char* const kSocialCaptions[] = {"Организация:", "Глава:",  "Раздел:",    "Подраздел:", "Цель:",       "Вид:",
                                       "Программа:",   "Группа:", "Подгруппа:", "Статья:",    "Подст.+Элем:"};

const QString kOrder = QStringLiteral("order by DateBank, ViewOperation,  DocNumber, BankCode,  Account");
const QString kWarnCaption = QStringLiteral("Внимание");

void warn(const QString& text) { MsgBox(text, kWarnCaption, mb::OK | mb::ICONINFORMATION); }

// An integer of the trimmed text; nullopt for no integer.
std::optional<int> integerOf(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

void setParam(data::Query& q, const char* name, const QVariant& value) {
  if (data::Param* p = q.GetParams().FindParam(QLatin1String(name))) p->SetValue(value);
}

QDateTime endOfDay(const QDate& d) { return QDateTime(d, QTime(23, 59, 59)); }

struct DialogDisabled {
  explicit DialogDisabled(QWidget* w) : widget(w) { widget->setEnabled(false); }
  ~DialogDisabled() { widget->setEnabled(true); }
  QWidget* widget;
};

struct WaitMessageShown {
  WaitMessageShown(QWidget* over, const QString& text, const QColor& colour) { ShowWaitMessage(over, text, colour, false); }
  ~WaitMessageShown() { HideWaitMessage(); }
};

}  // namespace

CertReportParams& CertReportParams::Instance() {
  static CertReportParams params = [] {
    CertReportParams p;
    p.BeginDate = p.EndDate = QDateTime(QDate::currentDate(), QTime());
    return p;
  }();
  return params;
}

void CertReportParams::Reset() {
  CertReportParams& p = Instance();
  p = CertReportParams();
  p.BeginDate = p.EndDate = QDateTime(QDate::currentDate(), QTime());
}

TfrmCertFromAccBo::TfrmCertFromAccBo(QWidget* owner, const Clock& clock) : QDialog(owner) {
  setObjectName(QStringLiteral("frmCertFromAccBo"));
  setModal(true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(420, 330);

  const auto edit = [](QWidget* parent, const char* name, int x, int y, int w = 60, int length = 10) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, w, 21);
    e->setMaxLength(length);
    TypedKeyFilter::Install(e, DigitsOnlyKeyPress);
    return e;
  };
  const auto label = [](QWidget* parent, const QString& text, int x, int y, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  const auto group = [](QWidget* parent, const QString& title, const char* name, int x, int y, int w, int h) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(x, y, w, h);
    return g;
  };

  gbPeriod = group(this, QStringLiteral(" Период: "), "gbPeriod", 8, 4, 404, 50);
  lbBegin = label(gbPeriod, QStringLiteral("с:"), 14, 24, "lbBegin");
  deDateWrBegin = new TSDateEdit(gbPeriod);
  deDateWrBegin->setObjectName(QStringLiteral("deDateWrBegin"));
  deDateWrBegin->setGeometry(34, 20, 100, 22);
  lbEnd = label(gbPeriod, QStringLiteral("по:"), 160, 24, "lbEnd");
  deDateWrEnd = new TSDateEdit(gbPeriod);
  deDateWrEnd->setObjectName(QStringLiteral("deDateWrEnd"));
  deDateWrEnd->setGeometry(186, 20, 100, 22);
  for (TSDateEdit* d : {deDateWrBegin, deDateWrEnd}) {
    d->SetDate(QDate::currentDate());
    d->CheckOnExit = true;
  }

  pcnParams = new QStackedWidget(this);
  pcnParams->setObjectName(QStringLiteral("pcnParams"));
  pcnParams->setGeometry(8, 58, 404, 226);
  const auto page = [this](const char* name) {
    auto* p = new QWidget(pcnParams);
    p->setObjectName(QLatin1String(name));
    pcnParams->addWidget(p);
    return p;
  };
  tbshBO = page("tbshBO");
  tbshKart = page("tbshKart");
  TShFS1 = page("TShFS1");
  TShFS2 = page("TShFS2");

  gbBO = group(tbshBO, QStringLiteral("БО:"), "gbBO", 0, 0, 404, 82);
  label(gbBO, QStringLiteral("Организация:"), 10, 22);
  edOrg = edit(gbBO, "edOrg", 100, 18, 80);
  label(gbBO, QStringLiteral("Глава:"), 200, 22);
  edChapter = edit(gbBO, "edChapter", 250, 18, 60);
  lbParagraph = label(gbBO, QStringLiteral("Параграф:"), 10, 52, "lbParagraph");
  edParagraph = edit(gbBO, "edParagraph", 100, 48, 60);
  cbParagraph = new QCheckBox(QStringLiteral("исключить параграф"), gbBO);
  cbParagraph->setObjectName(QStringLiteral("cbParagraph"));
  cbParagraph->setGeometry(200, 50, 190, 20);
  gbKind = group(tbshBO, QStringLiteral("Вид отчета:"), "gbKind", 0, 84, 404, 88);
  const auto radio = [this](const char* name, const char* caption, int y) {
    auto* r = new QRadioButton(QString::fromUtf8(caption), gbKind);
    r->setObjectName(QLatin1String(name));
    r->setGeometry(10, y, 390, 16);
    r->setEnabled(false);
    r->setChecked(false);
    return r;
  };
  rb620 = radio("rb620", "Гос. внебюджетный фонд социальной защиты  (620)", 16);
  rb621 = radio("rb621", "по смете на содержание органа фонда (621,900)", 30);
  rb625 = radio("rb625", "по расходам профессионального соц. страхования (625)", 44);
  rb496 = radio("rb496", "Мероприятия в сфере информатизации (496) ", 58);
  rb550 = radio("rb550", "Представители государства в акцион. обществах (550)", 72);
  gbSettings = group(tbshBO, QStringLiteral("Настройки отчета:"), "gbSettings", 0, 174, 404, 50);
  chbClass = new QCheckBox(QStringLiteral("Pасписать по бюджетной классификации"), gbSettings);
  chbClass->setObjectName(QStringLiteral("chbClass"));
  chbClass->setGeometry(10, 22, 270, 20);
  ChBToExcel = new QCheckBox(QStringLiteral("Excel"), gbSettings);
  ChBToExcel->setObjectName(QStringLiteral("ChBToExcel"));
  ChBToExcel->setGeometry(300, 22, 90, 20);

  gbClass = group(tbshKart, QStringLiteral("Классификация:"), "gbClass", 0, 0, 404, 172);
  QLineEdit** edits[] = {&edDOrganization, &edDChapter,    &edDSection, &edDSubSection, &edDDView, &edDParagraph,
                         &edDProgram,      &edDSubProgram, &edDArticle, &edDSubArticle, &edDItem};
  for (int i = 0; i < 11; ++i) {
    const int column = i < 6 ? 0 : 1, row = i < 6 ? i : i - 6;
    const QString name = QStringLiteral("edD") + QLatin1String(kClassNames[i] == QLatin1String("ITEM") ? "Item" : kClassNames[i]);
    // Chapter, subsection, paragraph, article and item take up to 10 characters.
    const bool ten = i == 1 || i == 3 || i == 5 || i == 8 || i == 10;
    *edits[i] = edit(gbClass, name.toLatin1().constData(), 100 + column * 200, 20 + row * 25, 50, ten ? 10 : 32767);
    QLabel* l = label(gbClass, QString::fromUtf8(kClassCaptions[i]), 10 + column * 200, 24 + row * 25);
    l->setObjectName(QStringLiteral("lb") + name.mid(3));
    ClassLabels << l;
  }
  GroupBox1 = group(tbshKart, QStringLiteral("Дополнительно:"), "GroupBox1", 0, 176, 404, 46);
  cbPlan = new QCheckBox(QStringLiteral(" с учетом истории планов"), GroupBox1);
  cbPlan->setObjectName(QStringLiteral("cbPlan"));
  cbPlan->setGeometry(10, 20, 250, 20);

  label(TShFS1, QStringLiteral("Код группы:"), 10, 14);
  ComboVBSGrp = new QComboBox(TShFS1);
  ComboVBSGrp->setObjectName(QStringLiteral("ComboVBSGrp"));
  ComboVBSGrp->setGeometry(100, 10, 120, 22);
  ComboVBSGrp->setEditable(false);

  btOK = new QPushButton(QStringLiteral("Отчет"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setGeometry(232, 294, 85, 28);
  btOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Выход"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(325, 294, 85, 28);
  connect(btOK, &QPushButton::clicked, this, [this] {
    if (ShowEnabled) acShowExecute();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  zBall = new TzAPIBalloon(this, clock);
  zBall->SetTitle(QStringLiteral("Ошибка !!!"));
  zBall->BalloonIcon = TBalloonIconType::bError;
  QFont bold(QStringLiteral("Tahoma"));
  bold.setBold(true);
  zBall->SetFont(bold);
  zBall->AutoCloseMode = TAutoCloseMode::acTimeOut;
  zBall->TimeOut = 2000;

  ListCol.Add(QStringLiteral("fs0"),
              {QStringLiteral("select * from sp_WritingForOrg_FS (:SetId, :FinId, :OwnerId, :Org, :DateOrgBegin, "
                              ":DateOrgEnd, :ChapterCode, :Mode, :TreasuryCode, :FS)"),
               kOrder});
  ListCol.Add(QStringLiteral("fs1"),
              {QStringLiteral("select * from sp_WritingForOrg_FS1 (:SetId, :FinId, :OwnerId, :Org, :DateOrgBegin, "
                              ":DateOrgEnd, :VBSGRP, :ChapterCode, :Mode, :TreasuryCode, :FS)"),
               kOrder});
  ListCol.Add(QStringLiteral("fs2"),
              {QStringLiteral("select * from sp_WritingForOrg_FS2 (:SetId, :FinId, :OwnerId, :Org, :DateOrgBegin, "
                              ":DateOrgEnd, :ChapterCode, :Mode, :TreasuryCode, :FS)"),
               kOrder});

  edChapter->installEventFilter(this);

  // Creation: the remembered values, the organisation of the main data module first.
  CertReportParams& p = CertReportParams::Instance();
  if (DM && DM->Organization != 0) p.Organization = QString::number(DM->Organization);
  edOrg->setText(p.Organization);
  edDOrganization->setText(p.Organization);
  edChapter->setText(p.Chapter);
  chbClass->setChecked(p.ClassDetail);
  deDateWrBegin->SetDate(p.BeginDate.date());
  deDateWrEnd->SetDate(p.EndDate.date());
  if (DM && DM->IsSocialFundBudget())
    for (int i = 0; i < ClassLabels.size(); ++i) ClassLabels[i]->setText(QString::fromUtf8(kSocialCaptions[i]));
}

TfrmCertFromAccBo::~TfrmCertFromAccBo() = default;

void TfrmCertFromAccBo::SetUpMode(int mode, bool vbs) {
  mode_ = mode;
  if (vbs) {
    if (mode == rmStatementVbsGO) {
      pcnParams->setCurrentWidget(TShFS1);
      gbSettings->setParent(TShFS1);
      gbSettings->move(0, 40);
      gbSettings->show();
      pcnParams->resize(pcnParams->width(), pcnParams->height() - gbKind->height());
    } else {
      pcnParams->setCurrentWidget(TShFS2);
      gbSettings->setParent(TShFS2);
      gbSettings->move(0, 0);
      gbSettings->show();
      pcnParams->resize(pcnParams->width(), pcnParams->height() - gbKind->height() - gbBO->height());
    }
  } else {
    pcnParams->setCurrentWidget(mode == rmStatementBudget || mode == rmStatementSocFund ? tbshBO : tbshKart);
  }
  if (mode == rmFinReport || mode == rmFinTable) {
    deDateWrBegin->clear();
    deDateWrBegin->setEnabled(false);
    deDateWrBegin->hide();
    lbBegin->hide();
    lbEnd->move(lbEnd->x() - 75, lbEnd->y());
    lbEnd->setText(QStringLiteral("По состоянию на:"));
    lbEnd->adjustSize();
    if (mode == rmFinTable) GroupBox1->hide();
  }
  if (mode == rmStatementSocFund) {
    for (QRadioButton* r : {rb620, rb621, rb625, rb496, rb550}) r->setEnabled(true);
    rb620->setChecked(true);
    edParagraph->setEnabled(false);
    cbParagraph->setEnabled(false);
    lbParagraph->setEnabled(false);
  }
  if (mode >= 1 && mode <= 7) setWindowTitle(QString::fromUtf8(kCaptions[mode]));
}

bool TfrmCertFromAccBo::Execute(int mode) {
  auto dialog = std::make_unique<TfrmCertFromAccBo>(QApplication::activeWindow());
  dialog->SetUpMode(mode, false);
  dialog->exec();
  return true;
}

bool ExecuteVbsStatement(int mode) {
  auto dialog = std::make_unique<TfrmCertFromAccBo>(QApplication::activeWindow());
  dialog->SetUpMode(mode, true);
  dialog->exec();
  return true;
}

void TfrmCertFromAccBo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (mode_ == rmStatementVbsGO) fillGroups();
}

void TfrmCertFromAccBo::fillGroups() {
  ComboVBSGrp->clear();
  if (!DM) return;
  data::Query& q = DM->ibqVbsGrp;
  if (q.Active()) q.Close();
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) ComboVBSGrp->addItem(q.FieldByName(QStringLiteral("VBSGRP")).AsString());
  q.Close();
  if (ComboVBSGrp->count() > 0) ComboVBSGrp->setCurrentIndex(0);
}

bool TfrmCertFromAccBo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edChapter && event->type() == QEvent::FocusIn && DM) {
    QString chapter;
    DM->SubstituteChapter(edOrg->text(), edChapter->text(), DM->FinId, chapter);
    edChapter->setText(chapter);
  }
  return QDialog::eventFilter(watched, event);
}

QString TfrmCertFromAccBo::BeginDateText() const { return deDateWrBegin->text(); }
QString TfrmCertFromAccBo::EndDateText() const { return deDateWrEnd->text(); }

QLineEdit* TfrmCertFromAccBo::chapterField() const {
  return pcnParams->currentWidget() == tbshKart ? edDChapter : edChapter;
}

int TfrmCertFromAccBo::StatementModeCode() const {
  if (const auto p = integerOf(edParagraph->text()); !edParagraph->text().trimmed().isEmpty() && p)
    return cbParagraph->isChecked() ? -*p - 1000 : *p + 1000;
  int code = 1;
  for (QRadioButton* r : {rb620, rb621, rb625, rb496, rb550}) {
    if (r->isChecked()) return code;
    ++code;
  }
  return -1;
}

int TfrmCertFromAccBo::chapterCode() const {
  const auto c = integerOf(edChapter->text());
  return c ? *c : -1;
}

bool TfrmCertFromAccBo::checks() {
  if (mode_ != rmFinReport) {
    const auto org = integerOf(edOrg->text());
    if (!org || *org < 1) {
      warn(QStringLiteral("Неверное значение поля <Организация>."));
      edOrg->setFocus();
      return false;
    }
  }
  QLineEdit* chapter = chapterField();
  if (!chapter->text().trimmed().isEmpty()) {
    const auto c = integerOf(chapter->text());
    if (!c || *c < 1) {
      warn(QStringLiteral("Неверное значение поля <Глава>."));
      chapter->setFocus();
      return false;
    }
  }
  QDate begin, end;
  for (TSDateEdit* d : {deDateWrBegin, deDateWrEnd}) {
    if (d->isHidden()) continue;
    QDate date;
    if (CheckDateText(d->text(), date) != ErrNone) {
      zBall->SetPrompt({QStringLiteral("Неверно указана дата.")});
      zBall->ShowAt(d);
      if (d->isEnabled()) d->setFocus();
      return false;
    }
    (d == deDateWrBegin ? begin : end) = date;
  }
  if (mode_ != rmFinReport && !deDateWrBegin->isHidden() && begin > end) {
    warn(QStringLiteral("Начало периода не может быть больше конца периода."));
    return false;
  }
  return true;
}

void TfrmCertFromAccBo::acShowExecute() {
  if (!checks()) return;
  ShowEnabled = false;
  btOK->setEnabled(false);
  switch (mode_) {
    case rmStatementBudget:
      if (ChBToExcel->isChecked()) excelStatement();
      else statementPrint(mode_);
      break;
    case rmFinReport: finReport(); break;
    case rmAllocCard: allocCard(); break;
    case rmStatementSocFund: statementPrint(mode_); break;
    case rmStatementVbsGO:
      if (ChBToExcel->isChecked()) vbsGoExcel();
      else statementPrint(mode_);
      break;
    case rmStatementVbsBO: statementPrint(mode_); break;
    case rmFinTable: finTable(); break;
    default: break;
  }
  // An error on the way leaves "Отчет" disabled until the dialog is opened again.
  ShowEnabled = true;
  btOK->setEnabled(true);
}

bool TfrmCertFromAccBo::statementGuard() {
  if (edOrg->text().trimmed().isEmpty() || deDateWrBegin->Date().isNull() || deDateWrEnd->Date().isNull()) {
    warn(QStringLiteral("Заполните все параметры."));
    return false;
  }
  return true;
}

void TfrmCertFromAccBo::remember(bool classPage) {
  CertReportParams& p = CertReportParams::Instance();
  if (classPage) {
    p.Organization = edDOrganization->text().trimmed();
    p.Chapter = edDChapter->text().trimmed();
  } else {
    p.Organization = edOrg->text();
    p.Chapter = edChapter->text();
    p.ClassDetail = chbClass->isChecked();
  }
  if (!deDateWrBegin->Date().isNull()) p.BeginDate = QDateTime(deDateWrBegin->Date(), QTime());
  if (!deDateWrEnd->Date().isNull()) p.EndDate = QDateTime(deDateWrEnd->Date(), QTime());
}

void TfrmCertFromAccBo::setStatementParams(data::Query& q, int fs, int mode, bool group) {
  q.Close();
  setParam(q, "SetId", DM ? DM->SetId : 0);
  setParam(q, "FinId", DM ? DM->FinId : 0);
  setParam(q, "OwnerId", DM ? DM->GetOwnerId() : 0);
  setParam(q, "Org", integerOf(edOrg->text()).value_or(0));
  setParam(q, "ChapterCode", chapterCode());
  setParam(q, "DateOrgBegin", deDateWrBegin->Date());
  setParam(q, "DateOrgEnd", deDateWrEnd->Date());
  setParam(q, "TreasuryCode", DM ? DM->TreasuryCode : 0);
  setParam(q, "FS", fs);
  setParam(q, "Mode", mode);
  if (group) setParam(q, "VBSGRP", ComboVBSGrp->currentText());
}

void TfrmCertFromAccBo::setClassParams(data::Query& q) {
  for (const char* name : kClassNames) {
    const QString editName = QStringLiteral("edD") + QLatin1String(name);
    QLineEdit* e = nullptr;
    for (QLineEdit* child : gbClass->findChildren<QLineEdit*>())
      if (child->objectName().compare(editName, Qt::CaseInsensitive) == 0) e = child;
    if (!e) continue;
    if (data::Param* p = q.GetParams().FindParam(QLatin1String(name))) p->SetValue(integerOf(e->text()).value_or(-1));
  }
}

void TfrmCertFromAccBo::statementPrint(int mode) {
  if (!statementGuard()) return;
  std::optional<WaitMessageShown> wait;
  if (mode == rmStatementVbsGO) wait.emplace(this, QStringLiteral("Подождите пожалуйста..."), ColorFromBGR(0x8000));
  TfrmRepAccBO rep;
  const QString item = mode == rmStatementVbsGO ? QStringLiteral("fs1") : mode == rmStatementVbsBO ? QStringLiteral("fs2")
                                                                                                  : QStringLiteral("fs0");
  if (mode != rmStatementSocFund) rep.ibqRepAccBO.SetSQL(ListCol.FindList(item)->List.join(u'\n'));
  if (mode == rmStatementBudget) rep.lbFSName->Caption = QStringLiteral("Бюджетные средства");
  if (mode == rmStatementVbsGO)
    rep.lbFSName->Caption = QStringLiteral("Внебюджетные средства государственных органов (") + ComboVBSGrp->currentText() +
                            QStringLiteral(")");
  if (mode == rmStatementVbsBO) rep.lbFSName->Caption = QStringLiteral("Внебюджетные средства бюджетных организаций");
  remember(false);
  const int fs = mode == rmStatementVbsGO ? 1 : mode == rmStatementVbsBO ? 2 : 0;
  const int code = mode == rmStatementVbsGO || mode == rmStatementVbsBO ? -1 : StatementModeCode();
  setStatementParams(rep.ibqRepAccBO, fs, code, mode == rmStatementVbsGO);
  rep.ibqRepAccBO.Open();
  rep.SetChapterCode(chapterCode());
  rep.WithClassDetail = chbClass->isChecked();
  if (mode == rmStatementVbsGO || mode == rmStatementVbsBO) {
    wait.reset();
    // The report engine's own preview: no settings file keeps its choices.
    rep.QRCompositeRep.Preview(QStringLiteral("DefaultPrinter"), QString());
  } else if (mode == rmStatementSocFund) {
    rep.QRCompositeRep.Prepare();
    rep.QRCompositeRep.QRPrinter()->Preview(QStringLiteral("DefaultPrinter"), AppIniPath);
  } else {
    rep.QRCompositeRep.Preview(QStringLiteral("DefaultPrinter"), AppIniPath);
  }
}

void TfrmCertFromAccBo::excelStatement() {
  if (!statementGuard()) return;
  const QString text = QStringLiteral("Внимание!!!\r\n") +
                       QStringLiteral("Все данные, находящиеся в буфере обмена будут уничтожены.\r\n") +
                       QStringLiteral("При использовании буфера обмена в процессе формирования отчета данные могут быть "
                                      "искажены.\r\n") +
                       QStringLiteral("Формирование отчета может длиться от нескольких минут до нескольких часов.\r\n") +
                       QStringLiteral("\r\nПРОДОЛЖИТЬ?");
  if (MsgBox(text, kWarnCaption, mb::OKCANCEL | mb::ICONWARNING) != mb::IDOK) return;
  WaitCursor hourglass;
  DialogDisabled disabled(this);
  std::unique_ptr<TDmExpXls> own;
  TDmExpXls* exports = DmExpXls ? DmExpXls.data() : (own = std::make_unique<TDmExpXls>()).get();
  FundCaptionText = QStringLiteral("Бюджетные средства");
  data::Query& q = exports->QrRepAccBO;
  if (DM) {
    q.Database = &DM->IBDB;
    q.Transaction = &DM->IBTransactRead;
    exports->QrClassDetail.Database = &DM->IBDB;
    exports->QrClassDetail.Transaction = &DM->IBTransactRead;
  }
  q.Close();
  q.SetSQL(ListCol.FindList(QStringLiteral("fs0"))->List.join(u'\n'));
  remember(false);
  setStatementParams(q, 0, StatementModeCode(), false);
  q.Open();
  if (chbClass->isChecked()) exports->QrClassDetail.SetSQL(TfrmRepAccBO::ClassDetailSql());
  exports->ExportStatement(*this, chbClass->isChecked());
}

void TfrmCertFromAccBo::vbsGoExcel() {
  if (!statementGuard()) return;
  std::unique_ptr<TDmExpXls> own;
  TDmExpXls* exports = DmExpXls ? DmExpXls.data() : (own = std::make_unique<TDmExpXls>()).get();
  data::Query& q = exports->QrRepAccBO;
  if (DM) {
    q.Database = &DM->IBDB;
    q.Transaction = &DM->IBTransactRead;
  }
  q.Close();
  q.SetSQL(ListCol.FindList(QStringLiteral("fs1"))->List.join(u'\n'));
  remember(false);
  setStatementParams(q, 1, -1, true);
  q.Open();
  FundCaptionText = QStringLiteral("Внебюджетные средства государственных органов");
  WaitCursor hourglass;
  WaitMessageShown wait(this, QStringLiteral("Подождите пожалуйста ..."), Qt::black);
  exports->ExportStatement(*this, false);
}

void TfrmCertFromAccBo::finReport() {
  TfrmRepFin rep;
  remember(true);
  CertReportParams::Instance().EndDate = endOfDay(deDateWrEnd->Date());
  data::Query& q = rep.ibqRepFin;
  q.Close();
  setParam(q, "SetId", DM ? DM->SetId : 0);
  setParam(q, "FinId", DM ? DM->FinId : 0);
  setParam(q, "OwnerId", DM ? DM->GetOwnerId() : 0);
  setParam(q, "EDate", CertReportParams::Instance().EndDate);
  setParam(q, "Mode", cbPlan->isChecked() ? 1 : 0);
  setClassParams(q);
  q.Open();
  rep.qrRep4.Page.Orientation = TPrinterOrientation::poPortrait;
  rep.qrRep4.Preview(QStringLiteral("DefaultPrinter"), AppIniPath, TPrinterOrientation::poPortrait);
}

void TfrmCertFromAccBo::allocCard() {
  TfrmRepKart rep;
  remember(true);
  data::Query& q = rep.QRep20;
  q.Close();
  setParam(q, "SetId", DM ? DM->SetId : 0);
  setParam(q, "FinId", DM ? DM->FinId : 0);
  setParam(q, "OwnerId", DM ? DM->GetOwnerId() : 0);
  setParam(q, "BDate", deDateWrBegin->Date());
  setParam(q, "EDate", deDateWrEnd->Date());
  setParam(q, "Mode", cbPlan->isChecked() ? 1 : 0);
  setClassParams(q);
  q.Open();
  rep.qrRep5.Preview(QStringLiteral("DefaultPrinter"), AppIniPath, TPrinterOrientation::poPortrait);
}

void TfrmCertFromAccBo::finTable() {
  auto window = CreateForm<TFormTableRepFin>(this);
  remember(true);
  CertReportParams::Instance().EndDate = endOfDay(deDateWrEnd->Date());
  data::Query& q = window->ibqRepFin;
  q.Close();
  setParam(q, "SetId", DM ? DM->SetId : 0);
  setParam(q, "FinId", DM ? DM->FinId : 0);
  setParam(q, "OwnerId", DM ? DM->GetOwnerId() : 0);
  setParam(q, "EDate", CertReportParams::Instance().EndDate);
  setParam(q, "Mode", 0);
  setClassParams(q);
  {
    WaitCursor hourglass;
    q.Open();
  }
  window->exec();
}
