// The register window's model creating documents through the registration procedure, changing
// their state, copying, deleting, signing and unsigning them.
#include <gtest/gtest.h>

#include <QFile>

#include "common/codec.h"
#include "common/logsink.h"
#include "common/vossel.h"
#include "data/field.h"
#include "paydocs/regdoc_test_helpers.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/key_password_answerer.h"

namespace {

using paytest::ModelTest;

class Registration : public ModelTest {
 protected:
  QString Args(int force) { return QStringLiteral("1;3;2;90100;%1;190000001;%2;%3").arg(force).arg(model->ViewOperation).arg(int(model->Source)); }
};

TEST_F(Registration, ANewDocumentOfEachKindGetsTheDefaultsOfARegistration) {
  const struct {
    TTypePayDoc kind;
    int nalogFlag;
  } kinds[] = {{TTypePayDoc::tpdPayOther, 0}, {TTypePayDoc::tpdNalog, 1}, {TTypePayDoc::tpdPers, 2}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(int(k.kind));
    model = NewModel();
    model->ViewOperation = QStringLiteral("01");
    view.focused.clear();
    ASSERT_TRUE(model->RegisterNewDocument(k.kind));
    EXPECT_GT(model->FDocId, 1013);
    EXPECT_EQ(model->TypePayDoc(), k.kind);
    EXPECT_EQ(model->FAccessMode, 1);
    EXPECT_EQ(MyLocks(model->FDocId), 1);
    EXPECT_EQ(Header("MASKFS"), QStringLiteral("1"));
    EXPECT_EQ(Header("MASKFS_TEXT"), QStringLiteral("Бюджет"));
    EXPECT_EQ(Header("UNN2"), QStringLiteral("190000001"));
    EXPECT_EQ(Header("BENEFICIARYSTATUS"), QStringLiteral("INN"));
    EXPECT_EQ(model->Controls.BenefStatusIndex, 0);
    EXPECT_EQ(Header("KODPUR"), QStringLiteral("OTHR"));
    EXPECT_EQ(Header("KODKNP"), QStringLiteral("90104"));
    EXPECT_EQ(Header("NALOGFLAG"), QString::number(k.nalogFlag));
    EXPECT_EQ(Header("ORGANIZATION"), QStringLiteral("1001"));
    EXPECT_EQ(Header("NAMEORG"), QStringLiteral("ГУ \"Демонстрационное учреждение\""));
    EXPECT_EQ(model->Budget(), 1);
    EXPECT_EQ(view.focused.last(), QStringLiteral("dbePersonalNumber"));
    if (k.kind == TTypePayDoc::tpdPers) {
      EXPECT_EQ(Header("FBENEF_STATUS"), QStringLiteral("INP"));
      EXPECT_EQ(model->Controls.FBenefStatusIndex, 3);
      EXPECT_EQ(model->Controls.Identif, IdentifMode::Unp);
    }
    // Nothing of it is stored before a save.
    EXPECT_TRUE(Scalar(QStringLiteral("select KODPUR from PAYMENTDOC where ID = %1").arg(model->FDocId)).isNull());
  }
  // The blank document is handed out again each time, for a workstation that holds no lock on it.
  EXPECT_EQ(Calls("SP_REGISTRDOC"), QStringList(3, Args(0)));
}

TEST_F(Registration, AnOffSystemDocumentStartsWithANilTotal) {
  Document(40, {{"STATEDOCCODE", "-1"}, {"VIEWOPERATION", "'99'"}, {"ALLSUMM", "100"}});
  Choose(QStringLiteral("SP_REGISTRDOC"), QStringLiteral("DOCID"), QStringLiteral("40"));
  model->ViewOperation = QStringLiteral("99");
  ASSERT_TRUE(model->RegisterNewDocument(TTypePayDoc::tpdVsys));
  EXPECT_EQ(model->FDocId, 40);
  const data::Field& total = model->MtDoc.FieldByName(QStringLiteral("ALLSUMM"));
  EXPECT_EQ(total.AsCurrency(), 0);
  EXPECT_TRUE(total.Currency());
  EXPECT_EQ(Header("NALOGFLAG"), QStringLiteral("0")) << "an off-system kind keeps the flag the procedure gave";
}

TEST_F(Registration, AForbiddenCurrencyRegistersNothing) {
  dm->CurrencyActive = false;
  dm->CurrencyCode = 974;
  try {
    model->RegisterNewDocument(TTypePayDoc::tpdPayOther);
    FAIL() << "registered";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Регистрация документа с выбранным кодом валюты [974] - запрещена!"));
  }
  EXPECT_TRUE(Calls("SP_REGISTRDOC").isEmpty());
  EXPECT_FALSE(model->MtDoc.Active());
}

TEST_F(Registration, ADocumentLockedElsewhereIsPassedOverForANewOne) {
  model->ViewOperation = QStringLiteral("01");
  ASSERT_TRUE(model->RegisterNewDocument(TTypePayDoc::tpdPayOther));
  const int first = model->FDocId;
  model->Close();
  // Another workstation opened the blank document meanwhile.
  LockElsewhere(first);
  model = NewModel();
  model->ViewOperation = QStringLiteral("01");
  ASSERT_TRUE(model->RegisterNewDocument(TTypePayDoc::tpdPayOther));
  EXPECT_NE(model->FDocId, first);
  EXPECT_EQ(model->FAccessMode, 1);
  EXPECT_EQ(MyLocks(model->FDocId), 1);
  EXPECT_EQ(MyLocks(first), 0);
  EXPECT_EQ(Calls("SP_REGISTRDOC"), (QStringList{Args(0), Args(0), Args(1)}));
}

TEST_F(Registration, AFailureIsLoggedAndAnswersFalse) {
  RecordingLogSink log;
  // A row the user cannot read: three registrations, then the error line.
  Choose(QStringLiteral("SP_REGISTRDOC"), QStringLiteral("DOCID"), QStringLiteral("999999"));
  EXPECT_FALSE(model->RegisterNewDocument(TTypePayDoc::tpdPayOther));
  EXPECT_EQ(log.errors, QStringList{QStringLiteral("Зарегистрированный документ не удаётся прочитать (Id 999999).")});
  EXPECT_EQ(Calls("SP_REGISTRDOC").size(), 3);
  EXPECT_EQ(MyLocks(999999), 0);

  // The procedure refuses: its message, once.
  Exec(QStringLiteral("delete from TEST_PROC_RESULT"));
  Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, ERROR_TEXT) values ('SP_REGISTRDOC', 'Нет свободных номеров')"));
  log.errors.clear();
  EXPECT_FALSE(model->RegisterNewDocument(TTypePayDoc::tpdPayOther));
  ASSERT_EQ(log.errors.size(), 1);
  EXPECT_TRUE(log.errors[0].contains(QStringLiteral("Нет свободных номеров"))) << log.errors[0].toStdString();
  EXPECT_EQ(Calls("SP_REGISTRDOC").size(), 4);
  EXPECT_FALSE(model->IBTransactRegDoc.active());
}

// ---- states and copies

class StatesAndCopies : public ModelTest {
 protected:
  int State(int id) { return Scalar(QStringLiteral("select STATEDOCCODE from PAYMENTDOC where ID = %1").arg(id)).toInt(); }
};

TEST_F(StatesAndCopies, TheStateChangesOnlyFromTheStateShown) {
  testsupport::MessageBoxAnswerer answerer;
  RecordingLogSink log;
  Document(70);
  Read(70);
  model->IBSqlListVBS0.SetUseDebug(true);
  model->ChangeState(-1);
  EXPECT_EQ(State(70), -1);

  // The window still shows 0; another party has moved it on meanwhile.
  Exec(QStringLiteral("update PAYMENTDOC set STATEDOCCODE = 1 where ID = 70"));
  model->ChangeState(-1);
  EXPECT_EQ(State(70), 1);
  EXPECT_TRUE(answerer.asked().isEmpty());
  EXPECT_TRUE(log.lines.isEmpty());
  EXPECT_FALSE(model->IBTransactRegDoc.active());

  EXPECT_EQ(model->IBSQL.Text(), RegDocVBS0Model::StateChangeSQL);
  EXPECT_EQ(RegDocVBS0Model::StateChangeSQL,
            QStringLiteral("update \r  PaymentDoc \rset   StateDocCode = :NewState \rwhere \r  Id = :DocId and \r  "
                           "StateDocCode = :OldState and \r  StateDocCode <> :NewState "));
  QFile file(dir.file(QStringLiteral("IBSqlListVBS0.log")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(win1251::toUnicode(file.readAll())
                  .contains(QStringLiteral("update \r  PaymentDoc \rset   StateDocCode = -1 \rwhere \r  Id = 70 and \r  "
                                           "StateDocCode = 0 and \r  StateDocCode <> -1 \r\n")));
}

TEST_F(StatesAndCopies, ACopyOpensInStateMinusOne) {
  Document(71, {{"ALLSUMM", "30"}, {"NALOGFLAG", "1"}});
  Row(71, QStringLiteral("10"));
  Row(71, QStringLiteral("20"));
  Read(71);
  view.focused.clear();
  model->acCopyExecute();
  const int copy = model->FDocId;
  EXPECT_NE(copy, 71);
  EXPECT_EQ(model->StateDocCode(), -1);
  EXPECT_EQ(State(copy), -1);
  EXPECT_EQ(State(71), 0);
  EXPECT_EQ(model->MtScores.RecordCount(), 2);
  EXPECT_EQ(model->TypePayDoc(), TTypePayDoc::tpdNalog);
  EXPECT_EQ(Header("SETID"), QStringLiteral("2"));
  EXPECT_EQ(model->Controls.NumberText, Header("DOCNUMBER"));
  EXPECT_EQ(model->FAccessMode, 1);
  EXPECT_EQ(view.focused, QStringList{QStringLiteral("dbePersonalNumber")});

  // A blank number box copies nothing.
  model->Controls.NumberText = QStringLiteral("  ");
  model->DuplicateDocument(-1);
  EXPECT_EQ(model->FDocId, copy);
  EXPECT_TRUE(Calls("SP_DOUBLEPLAT_FS_FB") == QStringList{QStringLiteral("71;-1;")});
}

TEST_F(StatesAndCopies, TheNextYearsCopyNeedsANextDataSet) {
  testsupport::MessageBoxAnswerer answerer;
  const qint64 before = Scalar(QStringLiteral("select count(*) from PAYMENTDOC")).toLongLong();
  Read(1002);  // in the newest data set
  model->acCopy2Execute();
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].text,
            QStringLiteral("Нельзя дублировать документ № 2!\r\nНабор очередного года не найден!  "));
  EXPECT_EQ(answerer.asked()[0].caption, QStringLiteral("Ошибка"));
  EXPECT_EQ(answerer.asked()[0].flags, mb::OK | mb::ICONERROR);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from PAYMENTDOC")).toLongLong(), before);
  EXPECT_EQ(model->FDocId, 1002);

  // Last year's document goes into this year's data set.
  dm->SetId = 1;
  Document(72, {{"SETID", "1"}});
  Read(72);
  model->acCopy2Execute();
  ASSERT_EQ(answerer.asked().size(), 2);
  EXPECT_NE(model->FDocId, 72);
  EXPECT_EQ(Header("SETID"), QStringLiteral("2"));
  EXPECT_EQ(answerer.asked()[1].text,
            QStringLiteral("Документ № %1 продублирован в очередном году [набор: 2].  ").arg(model->Controls.NumberText));
  EXPECT_EQ(answerer.asked()[1].caption, QStringLiteral("Информация"));
}

TEST_F(StatesAndCopies, DeletingADocumentAsksWithNoPreselected) {
  testsupport::MessageBoxAnswerer answerer(mb::IDNO);
  Document(73);
  Row(73, QStringLiteral("5"));
  Read(73);
  EXPECT_FALSE(model->acDeleteExecute());
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].text, QStringLiteral("Вы действительно желаете полностью удалить документ?  "));
  EXPECT_EQ(answerer.asked()[0].caption, QStringLiteral("Удаление"));
  EXPECT_EQ(answerer.asked()[0].flags, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from PAYMENTDOC where ID = 73")).toInt(), 1);

  answerer.setAnswer(mb::IDYES);
  EXPECT_TRUE(model->acDeleteExecute());
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from PAYMENTDOC where ID = 73")).toInt(), 0);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from PAYMENTDOCSCORES where MASTERID = 73")).toInt(), 0);

  // A sent document: the server's message, and the window closes all the same.
  Document(74, {{"STATEDOCCODE", "2"}});
  Read(74);
  EXPECT_TRUE(model->acDeleteExecute());
  ASSERT_EQ(answerer.asked().size(), 4);
  EXPECT_TRUE(answerer.asked()[3].text.contains(QStringLiteral("Документ отправлен и не может быть удален")))
      << answerer.asked()[3].text.toStdString();
  EXPECT_EQ(State(74), 2);
}

// ---- signing through the crypto stand-in

class Signing : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(library.loaded());
    ASSERT_TRUE(stub.ok());
    library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
    dm->SetAdapter(&library);
    ASSERT_TRUE(dm->CreateDocEDoc(1001, 1));
  }
  QString Crc() { return Scalar(QStringLiteral("select CRC from PAYMENTDOC where ID = 1001")).toString(); }

  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  testsupport::CryptoStub stub;
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
};

// The budget's options as the treasury listener would give them.
class CryptSource : public IBudgetCryptSource {
 public:
  std::optional<TBudgetCryptOptions> BudgetCryptOptions(int budget) const override {
    return TBudgetCryptOptions{budget, 0, cryptDoc};
  }
  int cryptDoc = 0;
};

TEST_F(Signing, SignAndUnsign) {
  Read(1001);
  ASSERT_EQ(model->SignCount(), 0);
  ASSERT_EQ(model->FAccessMode, 1);
  EXPECT_TRUE(model->acECPEnabled());
  EXPECT_FALSE(model->aUnEcpEnabled());
  EXPECT_EQ(Crc(), QStringLiteral("0"));

  model->acECPExecute();
  EXPECT_EQ(model->SignCount(), 1);
  EXPECT_TRUE(dm->IsEDocSigned(model->EDocId()));
  EXPECT_NE(Crc(), QStringLiteral("0"));
  EXPECT_TRUE(dm->CheckDocCRC(1001));
  EXPECT_EQ(model->FAccessMode, 3);
  EXPECT_TRUE(model->FChanged);
  EXPECT_EQ(MyLocks(1001), 0) << "a signed document is no longer held for editing";
  EXPECT_FALSE(model->acECPEnabled());
  EXPECT_TRUE(model->aUnEcpEnabled());

  // Signed already (through another window): said so, nothing signed twice.
  {
    testsupport::MessageBoxAnswerer answerer;
    model->acECPExecute();
    ASSERT_EQ(answerer.asked().size(), 1);
    EXPECT_EQ(answerer.asked()[0].text, QStringLiteral("Документ уже имеет подпись.  "));
    EXPECT_EQ(model->SignCount(), 1);
  }

  model->aUnEcpExecute();
  EXPECT_EQ(model->SignCount(), 0);
  EXPECT_FALSE(dm->IsEDocSigned(model->EDocId()));
  EXPECT_EQ(EDocsOf(1001), 1) << "the unsigned e-document replaces the signed one";
  EXPECT_EQ(model->FAccessMode, 1);
  EXPECT_EQ(MyLocks(1001), 1);
  EXPECT_TRUE(model->acECPEnabled());
  EXPECT_FALSE(model->aUnEcpEnabled());
}

TEST_F(Signing, TheCommandsNeedTheRightAndASigningBudget) {
  Read(1001);
  SecurityMgr.Rights = quint16(0xFFFF & ~(1u << urSign));
  EXPECT_FALSE(model->acECPEnabled());
  SecurityMgr.Rights = 0xFFFF;
  CryptSource options;
  dm->SetBudgetCryptSource(&options);
  EXPECT_FALSE(model->acECPEnabled());
  options.cryptDoc = 1;
  EXPECT_TRUE(model->acECPEnabled());
  dm->SetBudgetCryptSource(nullptr);
}

}  // namespace
