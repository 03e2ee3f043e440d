#include "mail/ui/mail_send_doc_wizard.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "core/dm.h"
#include "core/window_openers.h"
#include "data/dataset.h"
#include "data/dataset_routines.h"
#include "mail/mail_data.h"
#include "mail/ui/mail_send_wizard.h"
#include "mail/ui/mail_wizard_run.h"
#include "mail/ui/mail_wizard_rules.h"

TfrmMailSendDocWizard::TfrmMailSendDocWizard(QWidget* owner) : TfrmWizard(owner) {
  setObjectName(QStringLiteral("frmMailSendDocWizard"));
  setWindowTitle(QStringLiteral("Отправка почты"));
  lvTreasurys = new QTreeWidget(tsSmallPage1);
  lvTreasurys->setObjectName(QStringLiteral("lvTreasurys"));
  lvTreasurys->setRootIsDecorated(false);
  auto* page = new QVBoxLayout(tsSmallPage1);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(lvTreasurys);
  connect(lvTreasurys, &QTreeWidget::itemChanged, this, [this] {
    if (!filling_) lvTreasurysChange();
  });
}

void TfrmMailSendDocWizard::FormCreate() {
  TfrmWizard::FormCreate();
  AddStep(nullptr, tsSmallPage1, tsBigInfoPage, QStringLiteral("Выбор получателя"),
          QStringLiteral("Выберите получателей, для которых будет сформирована почта."));
  AddStep(nullptr, tsSmallProgress, nullptr, QStringLiteral("Импорт файла"), QStringLiteral("Идет импорт информации из файла."));
  AddStep(tsSmallPage1, tsBigInfoPage, nullptr, QStringLiteral("Завершение работы"), QStringLiteral("Операция завершена."));
  if (DM) {
    queTreasurys.Database = &DM->IBDB;
    queTreasurys.Transaction = &DM->IBTransactRead;
    queTreasurys.SetSQL(QStringLiteral(
        "select MO.BUDGET as Budget, MO.FINID as Id, BL.NAME || ' бюджет' as FinDeptName,\n"
        "  MO.TREASURYCODE as TreasuryCode, MO.TREASURYNAME\n"
        "from V_MAINOPTIONS MO left join BUDGETLEVEL BL on BL.BUDGET = MO.BUDGET\n"
        "where MO.UNN = :OwnerId and exists (select 1 from sel_MailDocs(:SetId, -1, :OwnerId, -1, 3) D\n"
        "  where D.GROUPINGLEVEL = 0 and D.FINID = MO.FINID)\n"
        "order by MO.BUDGET, MO.FINID"));
    // The list shows these columns with their titles, in this order, and nothing else.
    queTreasurys.AfterOpen = [](data::DataSet& ds) {
      // Widths in characters, so that the four fit the page side by side.
      static const struct {
        const char* field;
        const char* title;
        int width;
      } shown[] = {{"BUDGET", "Бюджет", 6}, {"ID", "Финорган", 7}, {"FINDEPTNAME", "Наименование", 24}, {"TREASURYCODE", "Ostrel", 6}};
      for (int i = 0; i < ds.FieldCount(); ++i) {
        data::Field* f = ds.GetField(i);
        f->SetVisible(false);
        for (const auto& s : shown)
          if (f->FieldName().compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0) {
            f->SetVisible(true);
            f->SetDisplayLabel(QString::fromUtf8(s.title));
            f->SetDisplayWidth(s.width);
          }
      }
    };
    queTreasurys.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
    queTreasurys.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
    try {
      data::FillListViewFromQuery(*lvTreasurys, queTreasurys);
    } catch (const std::exception&) {
      lvTreasurys->clear();
    }
  }
  GoToPage(tsSmallPage1);
  filling_ = true;
  FinIdList.clear();
  for (int i = 0; i < lvTreasurys->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lvTreasurys->topLevelItem(i);
    item->setCheckState(0, Qt::Checked);
    FinIdList << item->data(0, Qt::UserRole).toInt();
  }
  filling_ = false;
}

void TfrmMailSendDocWizard::lvTreasurysChange() {
  FinIdList.clear();
  for (int i = 0; i < lvTreasurys->topLevelItemCount(); ++i)
    if (lvTreasurys->topLevelItem(i)->checkState(0) == Qt::Checked)
      FinIdList << lvTreasurys->topLevelItem(i)->data(0, Qt::UserRole).toInt();
}

void TfrmMailSendDocWizard::acNextUpdate() {
  if (GetCurrentPage() == tsSmallPage1) acNext->setEnabled(!FinIdList.isEmpty());
  TfrmWizard::acNextUpdate();
}

void TfrmMailSendDocWizard::PageChanging(QWidget* currentPage, QWidget*& newPage) {
  TfrmWizard::PageChanging(currentPage, newPage);
  if (currentPage != tsSmallPage1 || newPage != tsBigInfoPage) return;
  bool finished = false;
  const bool ran = RunProgress([this, &finished](QObject*) { finished = DoWork(); });
  if (!ran || !finished) SetModalResult(mrCancel);
}

bool TfrmMailSendDocWizard::DoWork() {
  memBigInfo->setPlainText(QStringLiteral("Сформированы следующие файлы:"));
  lblProgressComment->setText(QStringLiteral("Идет формирование файлов..."));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ProgressTotal = int(FinIdList.size());
  SetProgress(0);
  SetStartTime(Now());
  auto budgetTreasuryOf = [this](int finId) {
    std::pair<int, int> r{DM->Budget, DM->TreasuryCode};
    if (queTreasurys.Active() && queTreasurys.Locate(QStringLiteral("Id"), QVariant(finId)))
      r = {queTreasurys.FieldByName(QStringLiteral("Budget")).AsInteger(),
           queTreasurys.FieldByName(QStringLiteral("TreasuryCode")).AsInteger()};
    return r;
  };
  WizardRunHooks hooks{[this](const QString& text) { memBigInfo->appendPlainText(text); }, [this] { StepProgress(); },
                       [this] { return Cancelled; }};
  return FormDocPackets(*DM, *MailData->Mail(), FinIdList, Mode, budgetTreasuryOf, hooks);
}

void ShowMailSendDocWizard(int mode) {
  if (mode == 2 && DM) {
    const QString refusal = CheckResendLimit(*DM);
    if (!refusal.isEmpty()) {
      MsgBox(refusal, QString(), mb::OK | mb::ICONWARNING);
      return;
    }
  }
  auto wizard = CreateForm<TfrmMailSendDocWizard>();
  wizard->Mode = mode;
  if (mode == 2) wizard->setWindowTitle(QStringLiteral("%1 - [повторная]").arg(wizard->windowTitle()));
  wizard->exec();
}

void RegisterMailWizards() {
  TWindowOpeners::Instance().Register(QStringLiteral("ShowMailSendDocWizard"), [](const QVariantList& args) {
    ShowMailSendDocWizard(args.isEmpty() ? 1 : args[0].toInt());
    return QVariant();
  });
  RegisterMailRequestWizards();
}
