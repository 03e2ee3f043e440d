// The register's row actions offscreen over the demo database: signing with the development
// crypto service and the payment orders' locks, the signature check, the envelope and its
// content into files (names from the envelope kept inside the chosen folder), the group load's
// log lines, opening the documents behind the rows, the acceptance act's dialog, the enabling
// of the tool bars and a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QToolBar>
#include <QToolButton>

#include "common/codec.h"
#include "common/edi_container.h"
#include "common/file_dialog.h"
#include "common/message_queue.h"
#include "common/msgbox.h"
#include "common/packing.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/security.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "edocs/card_line.h"
#include "edocs/orvane_bodies.h"
#include "edocs/ui/form_archive_ecp.h"
#include "edocs/ui/reg_edoc.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/key_password_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

QByteArray Fixture(const char* name) {
  QFile f(testsupport::SourceDir() + QStringLiteral("/edocs/ui/testdata/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// The queue's lines as the main log gets them: kind 2 an error, 1 a notice, 0 a plain line.
struct QueueLines {
  QueueLines() {
    MessageQueue.Reset();
    MessageQueue.SetSink([this](int kind, const QString& text) { lines << std::make_pair(kind, text); });
    MessageQueue.Start();
  }
  ~QueueLines() { MessageQueue.Reset(); }
  QList<std::pair<int, QString>> take() {
    MessageQueue.Drain();
    return std::exchange(lines, {});
  }
  QList<std::pair<int, QString>> lines;
};

class Contracts : public IContractsHook {
 public:
  Contracts() : previous_(SetContractsHook(this)) {}
  ~Contracts() override { SetContractsHook(previous_); }
  void ApplyContractAnswer(QIODevice&) override {}
  void ImportContractEDoc(int id) override { imported << id; }
  QList<int> imported;

 private:
  IContractsHook* previous_;
};

class Spy : public IEDocSignServices {
 public:
  bool IsCryptDocBudget(int) override { return true; }
  bool SignEDoc(int id) override {
    calls << QStringLiteral("sign %1").arg(id);
    return true;
  }
  void UpdateDocCRC(int docId) override { calls << QStringLiteral("crc %1").arg(docId); }
  void CreateDocEDoc(int docId, int code) override { calls << QStringLiteral("rebuild %1 %2").arg(docId).arg(code); }
  void RemoveEDocSigns(int id) override { calls << QStringLiteral("remove %1").arg(id); }
  QStringList calls;
};

class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    ShowUnkSetting = 0;
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDbINI.SetParam(QStringLiteral("user_name"), tdb.user());
    dm->IBDbINI.SetParam(QStringLiteral("password"), tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SetId = 2;
    dm->SelectBudget(1);
    dm->FinId = 90100;
    ASSERT_TRUE(library.loaded());
    dm->SetAdapter(&library);
    DMMnuGrdEh = &grids;
    rights = SecurityMgr.Rights;
    SecurityMgr.Rights |= 1u << urEDocRegister;
  }
  void TearDown() override {
    SecurityMgr.Rights = rights;
    SetFileDialogHandler(nullptr);
    SetFolderPickerHandler(nullptr);
    DMMnuGrdEh = nullptr;
    DM = nullptr;
    dm.reset();
    AppIni.reset();
  }
  void Exec(const QString& sql) { dmtest::Exec(tdb.database(), sql); }
  QVariant Scalar(const QString& sql) { return dmtest::Scalar(tdb.database(), sql); }

  // An envelope of a cash-correction request whose attached file has that name and content.
  QByteArray Envelope(const QString& fileName, const QByteArray& content) {
    TOrvaneReqCashEdit body(*dm);
    body.ReqNumber = 7;
    QString card;
    body.GetCardXML(card);
    QBuffer data;
    data.setData(content);
    data.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    library.CSCreateXMLEDoc(card, fileName, data, out);
    return out.data();
  }
  int Store(const QByteArray& envelope, int docId = -1) {
    QBuffer b;
    b.setData(envelope);
    b.open(QIODevice::ReadOnly);
    return dm->StoreEDoc(b, docId, -1, QString());
  }
  QByteArray Ecp(int id) {
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    dm->LoadEDoc(b, id);
    return b.data();
  }
  // The register on that one e-document.
  TFormPtr<TfrmArchiveECP> Open(int id) {
    auto w = CreateForm<TfrmArchiveECP>(nullptr, clock);
    w->ParamList = {QStringLiteral("EDocId=%1").arg(id)};
    w->resize(1100, 600);
    w->show();
    EXPECT_TRUE(w->ibqMain.Locate(QStringLiteral("ID"), id)) << id;
    w->UpdateActions();
    return w;
  }

  ManualClock clock{QDateTime::currentDateTime()};
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  TDMMnuGrdEh grids;
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  quint16 rights = 0;
};

TEST_F(ActionsTest, TheGroupLoadLogsEveryFileAndStoresTheEnvelopesAsTheyAre) {
  const QByteArray good = Envelope(QStringLiteral("a.txt"), "first");
  QByteArray lower = Envelope(QStringLiteral("b.txt"), "second");
  lower.replace("<TEDoc ", "<tedoc ").replace("</TEDoc>", "</tedoc>");
  dir.write(QStringLiteral("good.xml"), good);
  dir.write(QStringLiteral("lower.xml"), lower);
  dir.write(QStringLiteral("plain.xml"), "not xml at all <");
  const QString missing = dir.file(QStringLiteral("missing.xml"));
  QList<FileDialogRequest> asked;
  SetFileDialogHandler([&](const FileDialogRequest& r) -> std::optional<FileDialogResult> {
    asked << r;
    FileDialogResult result;
    result.fileNames = {dir.file(QStringLiteral("good.xml")), dir.file(QStringLiteral("lower.xml")),
                        dir.file(QStringLiteral("plain.xml")), missing};
    return result;
  });
  auto w = Open(1202);
  EXPECT_FALSE(w->ActLoadManyFiles->isVisible());
  w->ActShowLoadFiles->trigger();
  EXPECT_TRUE(w->ActLoadManyFiles->isVisible()) << "Ctrl+Alt+F shows it";
  EXPECT_EQ(w->ActShowLoadFiles->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+F")));
  QueueLines queue;
  Contracts contracts;
  w->ActLoadManyFiles->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].multiple);
  EXPECT_EQ(asked[0].filter, QStringLiteral("Файлы ЭД|*.xml|Все файлы|*.*"));
  ASSERT_EQ(contracts.imported.size(), 2);
  const int first = contracts.imported[0], second = contracts.imported[1];
  EXPECT_EQ(Ecp(first), good) << "stored byte for byte";
  EXPECT_EQ(Ecp(second), lower);
  const QList<std::pair<int, QString>> expected = {
      {1, QStringLiteral("Загрузка файла: ") + dir.file(QStringLiteral("good.xml"))},
      {0, dir.file(QStringLiteral("good.xml")) + QStringLiteral(" - загружен успешно. (ID = %1)").arg(first)},
      {1, QStringLiteral("Загрузка файла: ") + dir.file(QStringLiteral("lower.xml"))},
      {0, dir.file(QStringLiteral("lower.xml")) + QStringLiteral(" - загружен успешно. (ID = %1)").arg(second)},
      {1, QStringLiteral("Загрузка файла: ") + dir.file(QStringLiteral("plain.xml"))},
      {2, QStringLiteral("Файл не является правильным XML-документом: ") + dir.file(QStringLiteral("plain.xml"))},
      {2, QStringLiteral("Неверный формат файла.")},
      {2, QStringLiteral("Файл не загружен.")},
      {2, QStringLiteral("Файл не найден:")},
      {1, QStringLiteral("Загрузка файлов закончена.")},
  };
  EXPECT_EQ(queue.take(), expected);
  EXPECT_EQ(w->LoadFilesFolder, dir.path());

  // An envelope the database refuses: the three error lines, and the next file loads.
  dir.write(QStringLiteral("card.xml"), Envelope(QStringLiteral("c.txt"), "third"));
  dir.write(QStringLiteral("next.xml"), Envelope(QStringLiteral("d.txt"), "fourth"));
  const int calls = Scalar(QStringLiteral("select count(*) from CALL_LOG where PROC_NAME = 'MAIL_EDOCTODOC'")).toInt();
  Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, ERROR_TEXT) values ('MAIL_EDOCTODOC', %1, "
                      "'Нет места на диске')").arg(calls + 1));
  SetFileDialogHandler([&](const FileDialogRequest&) -> std::optional<FileDialogResult> {
    FileDialogResult result;
    result.fileNames = {dir.file(QStringLiteral("card.xml")), dir.file(QStringLiteral("next.xml"))};
    return result;
  });
  w->ActLoadManyFiles->trigger();
  const QList<std::pair<int, QString>> refused = queue.take();
  ASSERT_EQ(refused.size(), 7) << refused.size();
  EXPECT_EQ(refused[0].second, QStringLiteral("Загрузка файла: ") + dir.file(QStringLiteral("card.xml")));
  EXPECT_EQ(refused[1].first, 2);
  EXPECT_TRUE(refused[1].second.contains(QStringLiteral("Нет места на диске"))) << refused[1].second.toStdString();
  EXPECT_EQ(refused[2], std::make_pair(2, QStringLiteral("Неверный формат файла.")));
  EXPECT_EQ(refused[3], std::make_pair(2, QStringLiteral("Файл не загружен.")));
  EXPECT_EQ(refused[4].second, QStringLiteral("Загрузка файла: ") + dir.file(QStringLiteral("next.xml")));
  EXPECT_EQ(refused[5].first, 0) << refused[5].second.toStdString();
  ASSERT_EQ(contracts.imported.size(), 3);
  // Nothing chosen in a confirmed dialog.
  SetFileDialogHandler([](const FileDialogRequest&) { return std::optional<FileDialogResult>(FileDialogResult{}); });
  w->ActLoadManyFiles->trigger();
  const QList<std::pair<int, QString>> none = {{1, QStringLiteral("Нет файлов для загрузки: ")},
                                               {1, QStringLiteral("Загрузка файлов закончена.")}};
  EXPECT_EQ(queue.take(), none);
}

TEST_F(ActionsTest, TheContentKeepsItsFilesInsideTheChosenFolder) {
  testsupport::TempDir out;
  QDir(out.path()).mkpath(QStringLiteral("a/b"));
  const QString folder = out.file(QStringLiteral("a/b"));
  SetFolderPickerHandler([&](const FolderPickerRequest& r) -> std::optional<QString> {
    EXPECT_EQ(r.title, QStringLiteral("Укажите каталог"));
    return folder;
  });
  const QByteArray contract = "<TContractData><Files><edocFILE FileName=\"C:\\docs\\dog.pdf\">" +
                              PackBytes("%PDF contract", true) + "</edocFILE></Files></TContractData>";
  const int id = Store(Envelope(QStringLiteral("../../evil.pdf"), contract));
  ASSERT_GT(id, 0);
  dm->PDFServer.reset();
  auto w = Open(id);
  testsupport::MessageBoxAnswerer boxes;
  w->acSaveDataToFileExecute();
  EXPECT_EQ(dir.read(QStringLiteral("../evil.pdf")), QByteArray());
  EXPECT_FALSE(QFile::exists(out.file(QStringLiteral("evil.pdf"))));
  QFile data(QDir(folder).filePath(QStringLiteral("evil.pdf")));
  ASSERT_TRUE(data.open(QIODevice::ReadOnly));
  EXPECT_EQ(data.readAll(), contract);
  QFile unpacked(QDir(folder).filePath(QStringLiteral("dog.pdf")));
  ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
  EXPECT_EQ(unpacked.readAll(), QByteArray("%PDF contract"));
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text.trimmed(), QStringLiteral("Файл успешно сохранен: \r\n") +
                                                 QDir(folder).filePath(QStringLiteral("evil.pdf")) + QStringLiteral("\r\n") +
                                                 QDir(folder).filePath(QStringLiteral("dog.pdf")));
  EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("Сообщение"));
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 0) << "nothing beside the chosen folder";
  // A name that is only folders writes nothing for it.
  const int dots = Store(Envelope(QStringLiteral(".."), "x"));
  auto w2 = Open(dots);
  testsupport::MessageBoxAnswerer quiet;
  w2->acSaveDataToFileExecute();
  EXPECT_TRUE(quiet.asked().isEmpty()) << "nothing written, nothing told";
  // The envelope under its own name.
  QString proposed;
  SetFileDialogHandler([&](const FileDialogRequest& r) -> std::optional<FileDialogResult> {
    proposed = r.fileName;
    EXPECT_EQ(r.mode, FileDialogRequest::Save);
    return FileDialogResult{QDir(folder).filePath(r.fileName), 1};
  });
  w->acSaveToFileExecute();
  QString xmlName;
  QBuffer env;
  env.setData(Ecp(id));
  env.open(QIODevice::ReadOnly);
  library.CSEDocXmlFileName(env, xmlName);
  EXPECT_EQ(proposed, xmlName);
  QFile saved(QDir(folder).filePath(xmlName));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), Ecp(id));
  // A folder that does not exist: nothing written, nothing told.
  SetFileDialogHandler([&](const FileDialogRequest&) {
    return std::optional<FileDialogResult>(FileDialogResult{out.file(QStringLiteral("none/x.xml")), 1});
  });
  w->acSaveToFileExecute();
  EXPECT_FALSE(QDir(out.file(QStringLiteral("none"))).exists());
}

TEST_F(ActionsTest, OpenGoesToTheWindowOfTheKindAndUnsigningRemovesTheRequestsSignatures) {
  QList<std::pair<QString, int>> opened;
  const auto record = [&](const char* name) {
    return std::make_unique<ScopedWindowOpener>(QLatin1String(name), [&opened, name](const QVariantList& args) {
      opened << std::make_pair(QString::fromLatin1(name), args.value(0).toInt());
      return QVariant(true);
    });
  };
  auto a = record("ShowContrStat");
  auto b = record("TfrmRegReqToCancel.ShowDocument");
  auto c = record("ShowReqCashEdit");
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (1207, 3301, 'CONTR')"));
  Exec(QStringLiteral("update EDOCDATA set EDOCCODE = 83, SIGNCOUNT = 1, STATEDOCCODE = 0 where ID = 1206"));
  Exec(QStringLiteral("update EDOCDATA set SIGNCOUNT = 1 where ID = 1211"));
  for (const int id : {1207, 1206, 1211}) {
    auto w = Open(id);
    ASSERT_TRUE(w->acOpenDoc->isEnabled()) << id;
    w->acOpenDoc->trigger();
  }
  const QList<std::pair<QString, int>> expected = {
      {QStringLiteral("ShowContrStat"), 3301},
      {QStringLiteral("TfrmRegReqToCancel.ShowDocument"), 1206},
      {QStringLiteral("ShowReqCashEdit"), 1211}};
  EXPECT_EQ(opened, expected);
  auto order = Open(1213);
  EXPECT_FALSE(order->acOpenDoc->isEnabled()) << "a payment order";
  EXPECT_TRUE(order->pmGrid->actions().contains(order->acOpenDoc));

  // Unsigning the requests takes their signatures off; it never rebuilds them.
  Spy spy;
  for (const int id : {1206, 1211}) {
    auto w = Open(id);
    w->SignServices = &spy;
    w->acUnEcpExecute();
  }
  EXPECT_EQ(spy.calls, (QStringList{"remove 1206", "remove 1211"}));
}

TEST_F(ActionsTest, APaymentOrderHeldByAnotherUserIsNeitherSignedNorDeleted) {
  const qint64 other = Scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")).toLongLong();
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (1213, 2650, 'DOC')"));
  Exec(QStringLiteral("update EDOCDATA set SIGNCOUNT = 0, STATEDOCCODE = 0 where ID = 1213"));
  Exec(QStringLiteral("insert into DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) values ('COMP-B', "
                      "'ПЕТРОВ', %1, 2650, 1)").arg(other));
  auto w = Open(1213);
  ASSERT_EQ(w->ibqMain.FieldByName(QStringLiteral("DOCID")).AsInteger(), 2650);
  Spy spy;
  w->SignServices = &spy;
  testsupport::MessageBoxAnswerer boxes(mb::IDYES);
  w->acSignExecute();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains(QStringLiteral("ПЕТРОВ")));
  w->acDelEDocExecute();
  ASSERT_EQ(boxes.asked().size(), 3);
  EXPECT_EQ(boxes.asked()[1].text.trimmed(), QStringLiteral("Вы действительно желаете полностью удалить документ?"));
  EXPECT_EQ(boxes.asked()[1].caption, QStringLiteral("Удаление"));
  EXPECT_EQ(boxes.asked()[1].flags, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
  EXPECT_TRUE(boxes.asked()[2].text.contains(QStringLiteral("ПЕТРОВ")));
  EXPECT_TRUE(spy.calls.isEmpty());
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCDATA where ID = 1213")).toInt(), 1);
  // Unlocked, the row is deleted after the question.
  Exec(QStringLiteral("delete from DOCLOCKS"));
  w->acDelEDocExecute();
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCDATA where ID = 1213")).toInt(), 0);
}

TEST_F(ActionsTest, SigningAndCheckingWithTheCryptoService) {
  testsupport::CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
  const int id = Store(Envelope(QStringLiteral("r.txt"), "request"));
  Exec(QStringLiteral("update EDOCDATA set DOMENFROM = 24000 where ID = %1").arg(id));
  auto w = Open(id);
  if (!dm->IsCryptDocBudget(w->ibqMain.FieldByName(QStringLiteral("BUDGET")).AsInteger()))
    GTEST_SKIP() << "the demo budget signs nothing";
  ASSERT_TRUE(w->acSign->isEnabled());
  w->acSign->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("select SIGNCOUNT from EDOCDATA where ID = %1").arg(id)).toInt(), 1);
  ASSERT_TRUE(w->ibqMain.Locate(QStringLiteral("ID"), id));
  w->UpdateActions();
  EXPECT_TRUE(w->acCheckECP->isEnabled());
  testsupport::MessageBoxAnswerer boxes;
  w->acCheckECPExecute();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text.trimmed(), QStringLiteral("Проверка прошла успешно!"));
  EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("Сообщение"));
  EXPECT_EQ(boxes.asked()[0].flags, mb::OK | mb::ICONINFORMATION);
  // A changed envelope: the library's text reaches the window's error display.
  QByteArray changed = Ecp(id);
  changed.replace("request", "REQUEST");
  QByteArray packedOld = PackBytes("request", true), packedNew = PackBytes("tampered", true);
  changed.replace(packedOld, packedNew);
  Exec(QStringLiteral("update EDOCDATA set ECP = '%1' where ID = %2").arg(QString::fromLatin1(changed), QString::number(id)));
  w->acRefreshExecute();
  ASSERT_TRUE(w->ibqMain.Locate(QStringLiteral("ID"), id));
  w->acCheckECP->trigger();
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_NE(boxes.asked()[1].text.trimmed(), QStringLiteral("Проверка прошла успешно!"));
}

TEST_F(ActionsTest, APaymentOrdersEDocumentIsSignedWithItsChecksumAndRebuiltWhenUnsigned) {
  testsupport::CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
  constexpr int kDemoPayment = 1001;
  ASSERT_TRUE(dm->CreateDocEDoc(kDemoPayment, 1));
  const int id = Scalar(QStringLiteral("select max(ID) from EDOCDATA")).toInt();
  auto w = Open(id);
  if (!dm->IsCryptDocBudget(w->ibqMain.FieldByName(QStringLiteral("BUDGET")).AsInteger()))
    GTEST_SKIP() << "the demo budget signs nothing";
  ASSERT_TRUE(w->acSign->isEnabled());
  testsupport::MessageBoxAnswerer boxes;
  w->acSign->trigger();
  EXPECT_TRUE(boxes.asked().isEmpty()) << boxes.asked().value(0).text.toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("select SIGNCOUNT from EDOCDATA where ID = %1").arg(id)).toInt(), 1);
  EXPECT_TRUE(dm->CheckDocCRC(kDemoPayment));
  // Unsigned, the e-document is built again from the payment order.
  const int signedId = id;
  w.reset();
  auto again = Open(signedId);
  ASSERT_TRUE(again->acUnEcp->isEnabled());
  again->acUnEcp->trigger();
  EXPECT_TRUE(boxes.asked().isEmpty()) << boxes.asked().value(0).text.toStdString();
  const int rebuilt = Scalar(QStringLiteral("select max(E.ID) from EDOCDATA E join EDOCTODOC L on L.EDOCID = E.ID "
                                            "where L.DOCID = %1 and L.DOCTYPE = 'DOC' and E.EDOCCODE = 1").arg(kDemoPayment))
                          .toInt();
  EXPECT_EQ(Scalar(QStringLiteral("select SIGNCOUNT from EDOCDATA where ID = %1").arg(rebuilt)).toInt(), 0);
}

TEST_F(ActionsTest, AnActIsRegisteredForAConsignmentNoteWithItsNumber) {
  QString written;
  dir.write(QStringLiteral("wbl.xml"), Fixture("wbl.xml"));
  dir.write(QStringLiteral("wbr.xml"), Fixture("wbr.xml"));
  MakeEDIContainer(dir.file(QStringLiteral("wbl.xml")), dir.file(QStringLiteral("wbr.xml")), dir.file(QStringLiteral("note.xml")),
                   written, library);
  const int id = Store(Envelope(QStringLiteral("TTN_AB1234567.xml"), dir.read(QStringLiteral("note.xml"))));
  Exec(QStringLiteral("update EDOCDATA set EDOCCODE = 235 where ID = %1").arg(id));
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%1, 77, 'FREE')").arg(id));
  auto w = Open(id);
  ASSERT_TRUE(w->ActAddTTNAct->isEnabled());
  const QString uid = w->ibqMain.FieldByName(QStringLiteral("UID")).AsString().trimmed();
  testsupport::ModalAnswerer modal;
  bool shown = false;
  modal.then([&](QWidget* modalWindow) {
    auto* d = qobject_cast<TfrmRegEDoc*>(modalWindow);
    ASSERT_TRUE(d);
    shown = true;
    EXPECT_EQ(d->Kind(), 243);
    EXPECT_FALSE(d->cbEDocType->isEnabled());
    EXPECT_EQ(d->DeliveryNoteId, QStringLiteral("AB1234567"));
    EXPECT_FALSE(d->ImportAfterStore);
    EXPECT_EQ(d->ParentUid, uid);
    EXPECT_EQ(d->FileFilter, QStringLiteral("файлы (*.xml)|*.xml"));
    EXPECT_TRUE(d->fedPath->isEnabled());
    d->reject();
  });
  w->ActAddTTNAct->trigger();
  EXPECT_TRUE(shown);
  // Registered with OK: the act is linked to the note and the register is back on the note.
  dir.write(QStringLiteral("act.xml"), Fixture("act.xml"));
  modal.then([&](QWidget* modalWindow) {
    auto* d = qobject_cast<TfrmRegEDoc*>(modalWindow);
    ASSERT_TRUE(d);
    d->edNumber->setText(QStringLiteral("Akt-7"));
    testsupport::FileDialogAnswerer files;
    files.choose(dir.file(QStringLiteral("act.xml")));
    d->fedPath->Button()->click();
    testsupport::MessageBoxAnswerer told;
    d->btnSave->click();
    EXPECT_TRUE(told.asked().isEmpty()) << told.asked().value(0).text.toStdString();
  });
  w->ActAddTTNAct->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCLINKS where PARENT_UID = '%1'").arg(uid)).toInt(), 1);
  EXPECT_EQ(w->ibqMain.FieldByName(QStringLiteral("ID")).AsInteger(), id);
  // Without the right to acts: the warning, no dialog.
  Exec(QStringLiteral("delete from USERTOEDOC where EDOCCODE = 243"));
  testsupport::MessageBoxAnswerer boxes;
  w->AddTTNAct(false);
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text.trimmed(), QStringLiteral("Нет разрешений для создания ЭД."));
  // A note whose shipper's file lacks its number opens nothing.
  dir.write(QStringLiteral("wbl2.xml"), Fixture("wbl.xml").replace("DeliveryNoteID", "DeliveryNoteNumber"));
  MakeEDIContainer(dir.file(QStringLiteral("wbl2.xml")), dir.file(QStringLiteral("wbr.xml")),
                   dir.file(QStringLiteral("note2.xml")), written, library);
  const int bare = Store(Envelope(QStringLiteral("TTN_2.xml"), dir.read(QStringLiteral("note2.xml"))));
  Exec(QStringLiteral("update EDOCDATA set EDOCCODE = 235 where ID = %1").arg(bare));
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%1, 78, 'FREE')").arg(bare));
  auto w2 = Open(bare);
  testsupport::MessageBoxAnswerer none;
  w2->AddTTNAct(false);
  EXPECT_TRUE(none.asked().isEmpty());
  EXPECT_EQ(modal.answered(), 2);
}

TEST_F(ActionsTest, TheLinkedToolBarSignsALinkedRowUnlessItsPaymentOrderIsHeld) {
  Exec(QStringLiteral("update EDOCDATA set SIGNCOUNT = 0 where ID = 1206"));
  auto w = Open(1204);
  QStringList bar;
  for (QAction* a : w->tbrService2->actions()) {
    if (!a->isVisible()) continue;
    if (auto* button = qobject_cast<QToolButton*>(w->tbrService2->widgetForAction(a)); button && button->defaultAction())
      bar << button->defaultAction()->text();
    else bar << (a->isSeparator() ? QStringLiteral("|") : a->text());
  }
  const QStringList expected = {QStringLiteral("Копия ЭД"), "|", QStringLiteral("Добавить ЭД"),
                                QStringLiteral("Удаление связи с ЭД"), "|", QStringLiteral("Подписать"),
                                QStringLiteral("Добавить акт")};
  EXPECT_EQ(bar, expected);
  clock.advanceMs(301);
  w->TimerLinksTick();
  ASSERT_TRUE(w->ibqEDocItems.Active());
  ASSERT_TRUE(w->ibqEDocItems.Locate(QStringLiteral("ID"), 1206));
  w->UpdateActions();
  if (!dm->IsCryptDocBudget(w->ibqMain.FieldByName(QStringLiteral("BUDGET")).AsInteger()))
    GTEST_SKIP() << "the demo budget signs nothing";
  EXPECT_TRUE(w->acItemSign->isEnabled());
  EXPECT_FALSE(w->ActAddTTNActFromLink->isEnabled());
  Spy spy;
  w->SignServices = &spy;
  w->acItemSign->trigger();
  EXPECT_EQ(spy.calls, QStringList{QStringLiteral("sign 1206")});
  // Tied to a payment order another user holds: the warning instead.
  const qint64 other = Scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")).toLongLong();
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (1206, 2650, 'DOC')"));
  Exec(QStringLiteral("insert into DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) values ('COMP-B', "
                      "'ПЕТРОВ', %1, 2650, 1)").arg(other));
  w->acRefreshExecute();
  ASSERT_TRUE(w->ibqMain.Locate(QStringLiteral("ID"), 1204));
  clock.advanceMs(301);
  w->TimerLinksTick();
  ASSERT_TRUE(w->ibqEDocItems.Locate(QStringLiteral("ID"), 1206));
  ASSERT_EQ(w->ibqEDocItems.FieldByName(QStringLiteral("DOCTYPE")).AsString().trimmed(), QStringLiteral("DOC"));
  testsupport::MessageBoxAnswerer boxes;
  spy.calls.clear();
  w->acItemSignExecute();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains(QStringLiteral("ПЕТРОВ")));
  EXPECT_TRUE(spy.calls.isEmpty());
}

TEST_F(ActionsTest, TheToolBarsAndTheMenuHoldTheActionsInTheirOrder) {
  auto w = Open(1202);
  QStringList bar;
  for (QAction* a : w->tbrService->actions()) {
    if (a->isSeparator()) bar << QStringLiteral("|");
    else if (auto* button = qobject_cast<QToolButton*>(w->tbrService->widgetForAction(a)); button && button->menu())
      for (QAction* item : button->menu()->actions()) bar << QStringLiteral("[") + item->text() + u']';
    else bar << a->text();
  }
  const QStringList expected = {QStringLiteral("Отбор..."), "|", QStringLiteral("Создать ЭД"), QStringLiteral("[Удалить ЭД]"),
                                "|", QStringLiteral("Копия ЭД"), QStringLiteral("[Создать экземляр ЭД]"),
                                QStringLiteral("[Сохранить содержимое ЭД в файл...]"), "|", QStringLiteral("Подписать"),
                                QStringLiteral("[Отменить подпись]"), "|", QStringLiteral("Проверить ЭЦП"),
                                QStringLiteral("Добавить акт")};
  EXPECT_EQ(bar, expected);
  QStringList menu;
  for (QAction* a : w->mnuDocument->actions()) menu << (a->isSeparator() ? QStringLiteral("|") : a->text());
  const QStringList items = {QStringLiteral("Создать ЭД"),
                             QStringLiteral("Создать ЭД - Обращение на корректировку (восстановление) касс. расх"),
                             QStringLiteral("Удалить ЭД"), "|", QStringLiteral("Условия договора"), "|",
                             QStringLiteral("Копия ЭД"), QStringLiteral("Создать экземляр ЭД"),
                             QStringLiteral("Сохранить содержимое ЭД в файл..."), QStringLiteral("Загрузка ЭД из файла..."),
                             QStringLiteral("Групповая загрузка файлов"), "|", QStringLiteral("Выход")};
  EXPECT_EQ(menu, items);
  EXPECT_EQ(w->acCheckECP->toolTip(), QStringLiteral("Проверить документ"));
  // Without a print server the copies are off; a caller's switch of an always-on action holds.
  dm->PDFServer.reset();
  w->acCreateEDoc->setEnabled(false);
  w->UpdateActions();
  EXPECT_FALSE(w->acCopyEDoc->isEnabled());
  EXPECT_FALSE(w->acSaveToFile->isEnabled());
  EXPECT_FALSE(w->acCreateEDoc->isEnabled());
  // "Условия договора" without the contracts module: the registry's one line, the grid attached again.
  QStringList notBuilt;
  TWindowOpeners::Instance().OnNotBuilt = [&](const QString& name) { notBuilt << name; };
  w->ActShowKI->trigger();
  TWindowOpeners::Instance().OnNotBuilt = nullptr;
  EXPECT_EQ(notBuilt, QStringList{QStringLiteral("TfrmContractsAddInfo")});
  EXPECT_EQ(w->dbgMain->PopupMenu(), grids.PopMnuGrd);
  QStringList merged;
  for (QAction* a : grids.MergedItems) merged << a->text();
  EXPECT_TRUE(merged.contains(QStringLiteral("Открыть"))) << merged.join(u'|').toStdString();
  w->dbgMain->RowDetailPanel.SetVisible(false);
  QApplication::processEvents();
  const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  QDir().mkpath(shots);
  EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/edoc_register_actions.png")));
}

}  // namespace
