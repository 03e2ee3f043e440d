#pragma once
// The setting of the road tests: a fresh demo database, the main and the contracts data modules
// in the demo owner's budget, the crypto-service stand-in behind the signing library, the mail
// data module over mail folders of the test's own, the main log writing its pane and the day
// log, and the FTP window switched on against pyftpdlib on the loopback. The windows are the
// program's own, shown offscreen; only the treasury office is played by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextEdit>
#include <QTreeWidget>
#include <sstream>
#include <functional>
#include <memory>

#include "common/codec.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/dm_events.h"
#include "core/ftp_state.h"
#include "core/ini_file.h"
#include "core/log_thread.h"
#include "core/security.h"
#include "core/window_openers.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "mail/ftp_window.h"
#include "mail/ftp_worker.h"
#include "mail/mail_data.h"
#include "mail/ui/mail_send.h"
#include "mail/ui/mail_send_doc_wizard.h"
#include "paydocs/classif_directories.h"
#include "paydocs/ui/form_class.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "reference/ui/provider_find.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/ftp_server.h"
#include "tools/testsupport/key_password_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"
#include "tools/treasurypeer/treasury_peer.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace road {

constexpr int kOwner = 190000001;
constexpr int kFinId = 90100;
constexpr char kProviderUnp[] = "100000007";
constexpr char kProviderBank[] = "153001749";
constexpr char kProviderAccount[] = "BY90AKBB30120000000000000021";

using testsupport::WaitFor;

inline void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->setText(text);
  Q_EMIT edit->textEdited(text);
}

class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stub.ok());
    ASSERT_TRUE(library.loaded());
    library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    WorkDate = QDateTime(clock.now().date(), QTime(9, 0));
    savedRights = SecurityMgr.Rights;
    AppClosing = false;
    ResetFtpState();

    // The demo's mail folders, below the test's own folder.
    Exec(QStringLiteral("update MAILPATH set MAILIN = '%1' || MAILIN, MAILOUT = '%1' || MAILOUT, "
                        "MAILARCH = '%1' || MAILARCH, MAILERR = '%1' || MAILERR")
             .arg(dir.path() + u'/'));
    for (const char* f : {"In", "Out", "Arch", "Err"}) QDir().mkpath(Folder(f));

    // The beneficiary the organisation pays on the road.
    Exec(QStringLiteral("insert into PROVIDERS (PROVIDERCODE, NAME, UNNCODE, STATE) values (1010, 'ОАО \"Горсвет\"', '%1', 0)")
             .arg(QLatin1String(kProviderUnp)));
    Exec(QStringLiteral("insert into PROVIDERSACCOUNT (ID, PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, ACCOUNTSTATE) "
                        "values (1010, 1010, '%1', '%2', 0)")
             .arg(QLatin1String(kProviderBank), QLatin1String(kProviderAccount)));

    events = std::make_unique<TDmEvents>(clock);
    DmEvents = events.get();
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDbINI.SetParam(QStringLiteral("user_name"), tdb.user());
    dm->IBDbINI.SetParam(QStringLiteral("password"), tdb.password());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    // The operator holds every right (the connection read the administrator's own).
    SecurityMgr.Rights = 0xFFFF;
    dm->OwnerUnp = QString::number(kOwner);
    dm->SelectBudget(1);
    dm->SetId = 2;
    dm->FinId = kFinId;
    dm->Organization = 1001;
    dm->CurrencyActive = true;
    dm->CurrencyCode = 933;
    dm->SetAdapter(&library);
    dm->ReloadMailPaths();
    contracts = std::make_unique<TDMContractsAddInfo>(*dm);
    DMContractsAddInfo = contracts.get();
    grids = std::make_unique<TDMMnuGrdEh>();
    DMMnuGrdEh = grids.get();

    // The main log: its pane and the day log beside the treasury's archive, as the main window
    // starts it; the listeners report into it as into the main window's log.
    MainLog = TSRxRTFLogThread::StartMainLog(&pane, &dm->SlogFile);
    mail = std::make_unique<TMailData>(nullptr, clock);
    mail->OtherWindowActive = [] { return false; };
    mail->SetProgress([this](int kind, const QString& text) {
      if (kind == 2) errorLines << text;
      if (!MainLog) return;
      if (kind == 1) MainLog->AddNotice(text);
      else if (kind == 2) MainLog->AddError(text);
      else MainLog->AddLine(text, 0, true, 0);
    });
    RegisterMailWizards();
  }

  void TearDown() override {
    TWindowOpeners::Instance().Unregister(QStringLiteral("ShowMailSendDocWizard"));
    if (FrmFtp) {
      delete FrmFtp;
      FrmFtp = nullptr;
    }
    ResetFtpState();
    if (MainLog) {
      WaitFor([] { return MainLog->Pending() == 0; }, 3000);
      MainLog->Stop();
    }
    MainLog = nullptr;
    TfrmRegDocVBS0::FreeShared();
    mail.reset();
    DMMnuGrdEh = nullptr;
    grids.reset();
    DMContractsAddInfo = nullptr;
    contracts.reset();
    ForgetClassifDirectories();
    DM = nullptr;
    dm.reset();
    DmEvents = nullptr;
    events.reset();
    SecurityMgr.Rights = savedRights;
    AppIni.reset();
  }

  // ---- the user's steps, through the program's windows

  // Step 1: a new payment order in the budget register window, filled in its editors (the
  // beneficiary from the bank code's look-up, "Срок" from the calendar, one classification
  // row from the picker with its sum) and saved, which checks it. The document's id; the
  // window is closed again.
  int EnterDocument(const QString& personalNumber, double sum, const QString& purpose) {
    testsupport::MessageBoxAnswerer boxes(mb::IDNO);
    auto w = TfrmRegDocVBS0::Make();
    w->SetViewOperation(QStringLiteral("01"));
    w->SetSource(0);
    w->ceDocNumber->clear();
    w->show();
    w->activateWindow();
    QApplication::processEvents();
    const int id = w->Model().FDocId;
    EXPECT_GT(id, 0) << "registered";
    if (id <= 0) return -1;
    Type(w->dbePersonalNumber, personalNumber);
    {
      testsupport::ModalAnswerer modal;
      modal.then([](QWidget* shown) {
        auto* find = qobject_cast<TfrmProviderFind*>(shown);
        if (!find) return ADD_FAILURE() << "no provider look-up";
        EXPECT_TRUE(DM->MtVBenef.Locate(QStringLiteral("ACCOUNT"), QLatin1String(kProviderAccount)));
        find->btnOK->click();
      });
      w->BankLookup->trigger();
    }
    w->dbdeDateCommidity->DropDown();
    if (auto* calendar = w->dbdeDateCommidity->findChild<QCalendarWidget*>()) Q_EMIT calendar->clicked(clock.now().date());
    w->memAssign->setFocus();
    w->memAssign->setPlainText(purpose);
    {
      testsupport::ModalAnswerer modal;
      modal.then([](QWidget* shown) {
        if (auto* picker = qobject_cast<TfrmClass*>(shown)) picker->btnOK->click();
        else ADD_FAILURE() << "no classification picker";
      });
      w->dbgScores->SetSelectedIndex(0);
      w->PickClassification();
    }
    data::MemTable& rows = w->Model().MtScores;
    EXPECT_EQ(rows.RecordCount(), 1);
    rows.Edit();
    rows.FieldByName(QStringLiteral("TOTALSUM")).SetValue(QVariant(sum));
    rows.Post();
    w->UpdateActions();
    EXPECT_TRUE(w->acSave->isEnabled());
    w->acSave->trigger();
    for (const MessageBoxRequest& b : boxes.asked()) ADD_FAILURE() << "the save asked: " << b.text.toStdString();
    EXPECT_FALSE(w->zBall->Shown()) << w->zBall->Prompt().join(u'\n').toStdString();
    lastCaption = w->windowTitle();
    w->reject();
    return id;
  }

  // "Исходящая почта", shown over the current data set.
  TFormPtr<TfrmMailSend> OpenOutgoing() {
    auto w = CreateForm<TfrmMailSend>(nullptr, clock);
    w->resize(1100, 500);
    w->show();
    QApplication::processEvents();
    w->UpdateActions();
    return w;
  }
  // Puts the window's list on the document's row; false when it is not listed.
  static bool GoRow(TfrmMailSend& w, int id) {
    data::Query& q = w.ibqMailSend;
    for (q.First(); !q.Eof(); q.Next())
      if (q.FieldByName(QStringLiteral("GROUPINGLEVEL")).AsInteger() == 0 && q.FieldByName(QStringLiteral("ID")).AsInteger() == id &&
          q.FieldByName(QStringLiteral("EDOCCODE")).AsInteger() == 1)
        return true;
    return false;
  }
  // Step 2 and the first half of 3: "Подписать" and "Включить" on each document's row, the key
  // password answered by the test.
  void SignAndInclude(const QList<int>& ids) {
    testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
    auto w = OpenOutgoing();
    for (int id : ids) {
      ASSERT_TRUE(GoRow(*w, id)) << "document " << id << " is not in the outgoing mail";
      w->UpdateActions();
      ASSERT_TRUE(w->acECP->isEnabled());
      w->acECP->trigger();
      ASSERT_TRUE(GoRow(*w, id));
      w->UpdateActions();
      ASSERT_TRUE(w->acPrepare->isEnabled()) << "signed, the row can be included";
      w->acPrepare->trigger();
    }
  }
  // The rest of step 3: "Сформировать файл" opens "Отправка почты", whose Next forms the
  // packets of the ticked finance bodies and whose last page closes it. The wizard's info text.
  QString FormPacket() {
    auto w = OpenOutgoing();
    w->grab();  // the included rows are drawn: forming waits for that
    w->UpdateActions();
    EXPECT_TRUE(w->acSend->isEnabled()) << "nothing included";
    QString info;
    testsupport::ModalAnswerer modal;
    modal.then([&info](QWidget* shown) {
      auto* wizard = qobject_cast<TfrmMailSendDocWizard*>(shown);
      if (!wizard) return ADD_FAILURE() << "no document wizard but " << shown->metaObject()->className();
      QTimer::singleShot(0, wizard, [wizard, &info] {
        wizard->acNextUpdate();
        wizard->acNext->trigger();
        info = wizard->memBigInfo->toPlainText();
        wizard->acNext->trigger();
        if (wizard->isVisible()) wizard->accept();
      });
    });
    w->acSend->trigger();
    EXPECT_EQ(modal.unexpected(), 0);
    return info;
  }

  // "Входящая почта": the check of the treasury's incoming folders that the command starts.
  bool IncomingMail() {
    const bool loaded = mail->CheckMail(true);
    Pane();
    return loaded;
  }
  // The register window over a stored document, as "Исходящая почта" or the main window
  // opens it: its caption.
  QString RegisterCaption(int id) {
    testsupport::MessageBoxAnswerer boxes(mb::IDNO);
    auto w = TfrmRegDocVBS0::Make();
    w->LocateById(id);
    w->show();
    QApplication::processEvents();
    const QString caption = w->windowTitle();
    w->reject();
    return caption;
  }
  // Whether "Исходящая почта" lists the document.
  bool Outgoing(int id) {
    auto w = OpenOutgoing();
    return GoRow(*w, id);
  }

  // ---- the FTP transport, switched on in its window against the test's server
  void SwitchOnFtp() {
    ASSERT_TRUE(ftp.ok());
    for (const char* d : {"in", "out"}) QDir().mkpath(ftp.path(QLatin1String(d)));
    InitFtpClient(nullptr, false);
    ASSERT_TRUE(FrmFtp);
    FrmFtp->EdHost->setText(QStringLiteral("127.0.0.1"));
    FrmFtp->EdPort->setText(QString::number(ftp.port()));
    FrmFtp->EdUserName->setText(ftp.user());
    FrmFtp->EdPassword->setText(ftp.password());
    FrmFtp->EdPathIn->setText(QStringLiteral("in"));
    FrmFtp->EdPathOut->setText(QStringLiteral("out"));
    FrmFtp->SetUseFtpBox(true);
    FrmFtp->SaveOptions();
    FrmFtp->LoadLocalFolders();
  }
  // The upload (download) the main timer starts, run to its end; the worker's count line.
  bool FtpPut() {
    auto worker = FrmFtp->StartPutThread();
    if (!worker) return false;
    return WaitFor([] { return !FtpPutRunning; });
  }
  bool FtpGet() {
    auto worker = FrmFtp->StartGetThread();
    if (!worker) return false;
    return WaitFor([] { return !FtpGetRunning; });
  }

  // ---- the folders and logs a user looks at
  // A treasury mail folder ("In", "Out", "Arch", "Err").
  QString Folder(const char* kind) const { return dir.file(QStringLiteral("Mail/Treasury/") + QLatin1String(kind)); }
  QStringList Files(const char* kind) const {
    return QDir(Folder(kind)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  }
  // The main log's pane once every line is shown.
  QString Pane() {
    WaitFor([] { return MainLog && MainLog->Pending() == 0; }, 5000);
    return pane.toPlainText();
  }
  // Today's day log (in windows-1251, as every file the program writes).
  QString DayLog() {
    Pane();
    QFile f(dm->LogDirName() + clock.now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return win1251::toUnicode(f.readAll());
  }

  // ---- the database as a second attachment sees it
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }
  void Exec(const QString& sql) { Other().executeImmediate(sql); }
  QVariant Scalar(const QString& sql) { return dmtest::Scalar(Other(), sql); }
  QVariant Doc(int id, const char* column) {
    return Scalar(QStringLiteral("select %1 from PAYMENTDOC where ID = %2").arg(QLatin1String(column), QString::number(id)));
  }

  testsupport::TempDir dir;
  // The reference schema and the demo, as the program meets them: no test overlay.
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true, /*overlay=*/false};
  std::unique_ptr<db::Database> other;
  // An hour ahead: every file the road writes is older than the quiet time of the mail check.
  ManualClock clock{QDateTime::currentDateTime().addSecs(3600)};
  testsupport::CryptoStub stub;
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  std::unique_ptr<TDmEvents> events;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMContractsAddInfo> contracts;
  std::unique_ptr<TDMMnuGrdEh> grids;
  std::unique_ptr<TMailData> mail;
  testsupport::FtpServer ftp;
  QTextEdit pane;
  QString lastCaption;  // the register window's caption after the last save
  QStringList errorLines;  // the listeners' error lines
  treasurypeer::TreasuryPeer peer{&library};
  quint16 savedRights = 0;
};

}  // namespace road
