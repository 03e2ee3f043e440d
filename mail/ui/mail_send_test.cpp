// The outgoing-mail window offscreen over the demo database: its actions by name, the date on
// which forming is switched off, the drawn included rows that enable forming, the editors it
// asks the main window's openers for, and a screenshot.
#include "mail/ui/mail_send.h"
#include "mail/ui/mail_send_filter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/security.h"
#include "core/window_openers.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

class MailSendWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDbINI.SetParam(QStringLiteral("user_name"), tdb.user());
    dm->IBDbINI.SetParam(QStringLiteral("password"), tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SetId = 2;
    dm->Budget = 1;
    dm->FinId = 90100;
    DMMnuGrdEh = &grids;
    savedRights = SecurityMgr.Rights;
    SecurityMgr.Rights = 0xFFFF;
  }
  void TearDown() override {
    SecurityMgr.Rights = savedRights;
    DMMnuGrdEh = nullptr;
    DM = nullptr;
    dm.reset();
    AppIni.reset();
  }
  void Exec(const QString& sql) { dmtest::Exec(tdb.database(), sql); }
  TFormPtr<TfrmMailSend> Open() {
    auto w = CreateForm<TfrmMailSend>(nullptr, clock);
    w->resize(1100, 500);
    w->show();
    w->UpdateActions();
    return w;
  }
  static void GoRow(TfrmMailSend& w, int id) {
    data::Query& q = w.ibqMailSend;
    for (q.First(); !q.Eof(); q.Next())
      if (q.FieldByName(QStringLiteral("GROUPINGLEVEL")).AsInteger() == 0 &&
          q.FieldByName(QStringLiteral("ID")).AsInteger() == id)
        return;
    ADD_FAILURE() << "no row " << id;
  }

  ManualClock clock{QDateTime(QDate(2026, 3, 20), QTime(11, 0))};
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  TDMMnuGrdEh grids;
  quint16 savedRights = 0;
};

TEST_F(MailSendWindowTest, FormingIsSwitchedOffOnTheFirstOfJuly2016Only) {
  const struct {
    QDateTime now;
    bool allowed;
  } days[] = {{QDateTime(QDate(2016, 6, 30), QTime(23, 59)), true},
              {QDateTime(QDate(2016, 7, 1), QTime(0, 0)), false},
              {QDateTime(QDate(2016, 7, 1), QTime(23, 59, 59)), false},
              {QDateTime(QDate(2016, 7, 2), QTime(0, 0)), true}};
  for (const auto& d : days) {
    SCOPED_TRACE(d.now.toString().toStdString());
    clock.set(d.now);
    testsupport::MessageBoxAnswerer answerer;
    auto w = Open();
    ASSERT_EQ(answerer.asked().size(), d.allowed ? 0 : 1);
    if (!d.allowed) {
      EXPECT_EQ(answerer.asked()[0].text, QStringLiteral("Отправка данных на 01.07.2016 отключена!  "));
      EXPECT_EQ(answerer.asked()[0].caption, QStringLiteral("Внимание"));
    }
    for (QAction* a : {w->acSendRepeat, w->acSendMail, w->acSendMailBux}) EXPECT_EQ(a->isEnabled(), d.allowed);
    EXPECT_TRUE(w->acOpenDoc->isEnabled());
  }
}

TEST_F(MailSendWindowTest, TheWindowListsGroupsAndFormingWaitsForADrawnIncludedRow) {
  auto w = Open();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Исходящая почта"));
  for (const char* name : {"acPrepare", "acUnPrepare", "acECP", "acUnEcp", "acOpenDoc", "acSend", "acSendRepeat",
                           "acSendMail", "acSendMailBux"})
    EXPECT_NE(w->findChild<QAction*>(QLatin1String(name)), nullptr) << name;
  EXPECT_NE(w->findChild<QToolButton*>(QStringLiteral("tbtnSend")), nullptr);
  ASSERT_TRUE(w->ibqMailSend.Active());
  EXPECT_FALSE(w->ibqMailSend.IsEmpty());
  w->MemT.SetFiltered(false);  // the rules leave their last filter on
  EXPECT_EQ(w->MemT.RecordCount(), w->ibqMailSend.RecordCount());
  EXPECT_TRUE(w->IncludedIds.isEmpty());
  w->IncludedIds.clear();
  w->UpdateActions();
  const bool drawnBefore = w->acSend->isEnabled();
  w->grab().save(testsupport::TestOutputFolder(QStringLiteral("mail-send")) + QStringLiteral("/mail-send.png"));
  w->UpdateActions();
  EXPECT_FALSE(drawnBefore) << "nothing drawn yet";
  EXPECT_TRUE(w->IncludedIds.contains(QStringLiteral("1102"))) << w->IncludedIds.join(u',').toStdString();
  EXPECT_TRUE(w->acSend->isEnabled());

  // The footers are static texts: the document rows (all rows less the groups) and the sum.
  int rows = 0, groups = 0;
  for (w->ibqMailSend.First(); !w->ibqMailSend.Eof(); w->ibqMailSend.Next(), ++rows)
    groups += w->ibqMailSend.FieldByName(QStringLiteral("GROUPINGLEVEL")).AsInteger() == 1;
  TColumnEh* number = TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("DOCNUMBER"));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->Footer.ValueType, fvtStaticText);
  EXPECT_EQ(number->Footer.Value, QString::number(rows - groups));
  // The font items: 8 by default, the chosen one ticked and kept under the window's name.
  EXPECT_TRUE(w->NFontSmall->isChecked());
  w->NFontLarge->trigger();
  EXPECT_EQ(w->FontSize, 12);
  EXPECT_TRUE(w->NFontLarge->isChecked());
  EXPECT_FALSE(w->NFontSmall->isChecked());
}

TEST_F(MailSendWindowTest, OpeningADocumentAsksForTheEditorOfItsKind) {
  for (int mask : {1, 2, 3, 4})
    Exec(QStringLiteral("insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, DOCNUMBER, DOCDATE, ALLSUMM, STATEDOCCODE, "
                        "MASKFS) values (%1, 2, 90100, 190000001, %1, current_date, 5, 0, %2)")
             .arg(9000 + mask)
             .arg(mask));
  Exec(QStringLiteral("insert into NOTICE (ID, SETID, FINID, OWNERID, DOCNUMBER, DOCDATE, STATEDOCCODE) values "
                      "(9100, 2, 90100, 190000001, 9100, current_date, 0)"));
  QStringList calls;
  std::vector<std::unique_ptr<ScopedWindowOpener>> openers;
  for (const char* name : {"TfrmRegDocVBS0.EditDocument", "TfrmRegDocVBS1.EditDocument", "TfrmRegDocVBS2.EditDocument",
                           "TfrmRegNotice"})
    openers.push_back(std::make_unique<ScopedWindowOpener>(QLatin1String(name), [&calls, name](const QVariantList& a) {
      calls << QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(a.value(0).toInt());
      return QVariant(false);
    }));
  auto w = Open();
  int opened = 0;
  const auto after = w->ibqMailSend.AfterOpen;
  w->ibqMailSend.AfterOpen = [&](data::DataSet& d) {
    ++opened;
    after(d);
  };
  const struct {
    int id;
    const char* opener;
  } cases[] = {{9001, "TfrmRegDocVBS0.EditDocument"}, {9002, "TfrmRegDocVBS1.EditDocument"},
               {9004, "TfrmRegDocVBS2.EditDocument"}, {9100, "TfrmRegNotice"},
               {9003, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    GoRow(*w, c.id);
    calls.clear();
    opened = 0;
    EXPECT_EQ(w->OpenDocument(), QLatin1String(c.opener));
    if (*c.opener) {
      EXPECT_EQ(calls, QStringList{QStringLiteral("%1(%2)").arg(QLatin1String(c.opener)).arg(c.id)});
      EXPECT_EQ(opened, 1) << "the list is read again";
    } else {
      EXPECT_TRUE(calls.isEmpty());
      EXPECT_EQ(opened, 0) << "mask 3 opens nothing and leaves the list";
    }
  }
}

}  // namespace

namespace {

TEST_F(MailSendWindowTest, TheFilterDialogHandsOverTheChosenObjects) {
  auto w = Open();
  auto* f = static_cast<TfrmMailSendFilter*>(w->GetFilterForm());
  ASSERT_NE(f, nullptr);
  // Tag - 100 indexes the parameter names.
  const std::pair<QWidget*, const char*> editors[] = {{f->cbFinId, "FinId"},     {f->cbEDocCode, "EDocCode"},
                                                      {f->cbEDocType, "EDocType"}, {f->edDChapter, "Chapter"},
                                                      {f->edDDView, "DView"},      {f->edDItem, "Item"}};
  for (const auto& [editor, param] : editors)
    EXPECT_EQ(f->ParamNames.value(f->Editors.indexOf(editor)), QLatin1String(param)) << param;
  ASSERT_GT(f->cbFinId->count(), 0);
  f->cbFinId->setCurrentIndex(f->cbFinId->findData(90100));
  f->cbEDocType->setCurrentIndex(f->cbEDocType->findText(QStringLiteral("Расходы")));
  f->edDChapter->setText(QStringLiteral("10"));
  data::Params* params = w->GetParams();
  ASSERT_NE(params, nullptr);
  f->AssignParams(params);
  EXPECT_EQ(params->ParamByName(QStringLiteral("FinId")).Value.toInt(), 90100) << "the id, not the position";
  EXPECT_EQ(params->ParamByName(QStringLiteral("EDocType")).Value.toInt(), 1);
  EXPECT_EQ(params->ParamByName(QStringLiteral("EDocCode")).Value.toInt(), -1) << "nothing chosen";
  EXPECT_EQ(params->ParamByName(QStringLiteral("Chapter")).Value.toInt(), 10);

  // The kinds of a type, the kind's choice cleared; Delete clears a combo box.
  const int allKinds = f->cbEDocCode->count();
  f->cbEDocCode->setCurrentIndex(0);
  f->cbEDocTypeChange();
  EXPECT_EQ(f->cbEDocCode->currentIndex(), -1);
  EXPECT_LE(f->cbEDocCode->count(), allKinds);
  EXPECT_EQ(DM->ibqEDocTypeFilter.ParamByName(QStringLiteral("EDocType")).Value.toInt(), -1);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(f->cbFinId, &del);
  EXPECT_EQ(f->cbFinId->currentIndex(), -1);
  f->grab().save(testsupport::TestOutputFolder(QStringLiteral("mail-send")) + QStringLiteral("/mail-send-filter.png"));
}

TEST_F(MailSendWindowTest, TheSocialFundRelabelsTheClassification) {
  dm->Budget = 5;
  auto f = CreateForm<TfrmMailSendFilter>();
  QStringList labels;
  for (QLabel* l : f->ClassLabels) labels << l->text();
  EXPECT_EQ(labels.value(3), QStringLiteral("Цель:"));
  EXPECT_EQ(labels.value(9), QStringLiteral("Подст.+Элем:"));
}

}  // namespace
