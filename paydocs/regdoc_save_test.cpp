// The check and save of a payment document through the budget register window's model, in
// both modes, against the test database with its overlay: the stops before anything is
// stored, the error codes, the server check, other parties and refused stores, the
// beneficiary and reference rules of the three windows, and the silent check of a stored
// document through the main data module.
#include <gtest/gtest.h>

#include <QBuffer>

#include "common/codec.h"
#include "common/logsink.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "core/app_settings.h"
#include "data/field.h"
#include "paydocs/identif_number.h"
#include "paydocs/regdoc_check.h"
#include "paydocs/regdoc_test_helpers.h"

namespace {

using paytest::ModelTest;

// The budget model following the rules of another window.
class VariantModel : public RegDocVBS0Model {
 public:
  VariantModel(TDM& dm, TDMContractsAddInfo* contracts, RegDocVariant variant)
      : RegDocVBS0Model(dm, contracts), variant_(variant) {}
  bool treasury = true;

 protected:
  RegDocVariant Variant() const override { return variant_; }
  bool IsTreasuryAccount() override { return treasury; }

 private:
  RegDocVariant variant_;
};

QString Text(int code) {
  QString text;
  DM->ErrCodeText(code, text);
  return text;
}

class Save : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    savedWorkDate = WorkDate;
    WorkDate = QDateTime(QDate::currentDate(), QTime(9, 0));
  }
  void TearDown() override {
    WorkDate = savedWorkDate;
    ModelTest::TearDown();
  }
  // A document in state -1 that passes every rule of the window, with one row of its total.
  void Clean(int id, const QMap<QString, QString>& columns = {}) {
    QMap<QString, QString> all = {
        {QStringLiteral("STATEDOCCODE"), QStringLiteral("-1")},
        {QStringLiteral("DOCCODE"), QStringLiteral("2")},
        {QStringLiteral("PERSONALNUMBER"), QStringLiteral("5")},
        {QStringLiteral("ALLSUMM"), QStringLiteral("10")},
        {QStringLiteral("BENEFICIARYSTATUS"), QStringLiteral("'INN'")},
        {QStringLiteral("KODPUR"), QStringLiteral("'OTHR'")},
        {QStringLiteral("KODKNP"), QStringLiteral("'90104'")},
        {QStringLiteral("BANKCODEPROVIDER"), QStringLiteral("'153001749'")},
        {QStringLiteral("ACCOUNTPROVIDER"), QStringLiteral("'BY48AKBB30120000000000000001'")},
        {QStringLiteral("NAMEBANKPROVIDER"), QStringLiteral("'ДЕМОБАНК'")},
        {QStringLiteral("ASSIGNMENT1"), QStringLiteral("'Оплата'")},
        {QStringLiteral("CURRENCYCODE"), QStringLiteral("933")},
        {QStringLiteral("NAMEPROVIDER"), QStringLiteral("'ОАО \"Энергосбыт\"'")},
        {QStringLiteral("UNPPROVIDER"), QStringLiteral("'100000007'")},
        {QStringLiteral("ORDERSYMBOL"), QStringLiteral("'01'")},
    };
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) all.insert(it.key(), it.value());
    Document(id, all);
    Row(id, QStringLiteral("10"));
  }
  void ServerAnswers(int result) { Choose(QStringLiteral("PAYDOC_CHECKANDUPDATE_FB"), QStringLiteral("RESULT"), QString::number(result)); }
  bool SaveDoc(int id, bool interactive) {
    Read(id);
    return model->CheckAndSave(interactive, errors);
  }
  QVariant Column(int id, const char* column) {
    return Scalar(QStringLiteral("select %1 from PAYMENTDOC where ID = %2").arg(QLatin1String(column)).arg(id));
  }
  int State(int id) { return Column(id, "STATEDOCCODE").toInt(); }
  QString Codes(int id) { return Column(id, "DATEGOODS").toString(); }
  qint64 ServerChecks() { return Calls("PAYDOC_CHECKANDUPDATE_FB").size(); }

  QString errors;
  QDateTime savedWorkDate;
};

TEST_F(Save, TheFirstFailedRuleEndsAnInteractiveSaveAndSilentlyEveryRuleRuns) {
  ASSERT_FALSE(IsUnpValid(QStringLiteral("123456789")));
  ServerAnswers(1);
  Clean(101, {{"UNPPROVIDER", "'123456789'"}, {"PERSONALNUMBER", "null"}});
  EXPECT_TRUE(SaveDoc(101, true));
  EXPECT_EQ(Codes(101), QStringLiteral("-10;"));
  EXPECT_EQ(State(101), -1);
  EXPECT_EQ(view.reports, QStringList{QStringLiteral("dbeProviderUNN: ") + Text(-10)});
  EXPECT_EQ(errors, Text(-10));
  EXPECT_EQ(ServerChecks(), 0);

  view.reports.clear();
  EXPECT_TRUE(SaveDoc(101, false));
  EXPECT_TRUE(Codes(101).startsWith(QStringLiteral("-10;-1;"))) << Codes(101).toStdString();
  EXPECT_EQ(State(101), -1);
  const QStringList lines = errors.split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], Text(-10));
  EXPECT_EQ(lines[1], Text(-1));
  EXPECT_FALSE(errors.startsWith(QStringLiteral("\r\n")));
  EXPECT_TRUE(view.reports.isEmpty());
  EXPECT_EQ(ServerChecks(), 1);
}

TEST_F(Save, UnusableDocumentsStopBeforeAnythingIsStored) {
  const struct {
    const char* name;
    std::function<void(int id)> spoil;
    QString text;
    QString editor;
  } cases[] = {
      {"two equal rows", [this](int id) { Row(id, QStringLiteral("0"), 1); Exec(QStringLiteral("update PAYMENTDOCSCORES set ITEM = 1 where MASTERID = %1").arg(id)); },
       QStringLiteral("Имеются дубликаты строк.Сохранение невозможно."), QStringLiteral("dbgScores")},
      {"an unreadable date", [this](int) { view.texts.insert(QStringLiteral("dbdeDocDate"), QStringLiteral("31.02.2024")); },
       QStringLiteral("Неверно указана дата."), QStringLiteral("dbdeDocDate")},
      {"an unreadable term", [this](int) { view.texts.insert(QStringLiteral("dbdeDateCommidity"), QStringLiteral("12.13.2024")); },
       QStringLiteral("Неверно указана дата(\"Срок\")."), QStringLiteral("dbdeDateCommidity")},
  };
  int id = 110;
  for (const auto& c : cases)
    for (bool interactive : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (interactive ? " interactive" : " silent"));
      view.texts.clear();
      view.reports.clear();
      Clean(++id, {{"STATEDOCCODE", "0"}, {"DATEGOODS", "'-7;'"}});
      c.spoil(id);
      Read(id);
      model->Controls.PurposeText = QStringLiteral("Новое назначение");
      EXPECT_FALSE(model->CheckAndSave(interactive, errors));
      EXPECT_EQ(errors, c.text);
      EXPECT_EQ(view.reports, interactive ? QStringList{c.editor + QStringLiteral(": ") + c.text} : QStringList());
      EXPECT_EQ(State(id), 0);
      EXPECT_EQ(Codes(id), QStringLiteral("-7;"));
      EXPECT_EQ(Column(id, "ASSIGNMENT1").toString(), QStringLiteral("Оплата"));
    }

  // The term editor's empty mask is no date to check.
  ServerAnswers(1);
  view.texts.clear();
  view.texts.insert(QStringLiteral("dbdeDateCommidity"), QStringLiteral("  .  .    "));
  Clean(120);
  EXPECT_TRUE(SaveDoc(120, false));
  EXPECT_EQ(errors, QString());
  EXPECT_EQ(State(120), 0);
}

TEST_F(Save, ThePurposeIsCutIntoTwoPartsAndCleaned) {
  ServerAnswers(-17);
  Clean(130);
  Read(130);
  QString memo = QStringLiteral("№1 'a'\r\n") + QString(300, QLatin1Char('x')) + QStringLiteral("\r\n") + QString(300, QLatin1Char('y'));
  model->Controls.PurposeText = memo;
  ASSERT_TRUE(model->CheckAndSave(false, errors));
  // (The data list stores a double quote as the closing quotation mark.)
  const QString first = Header("ASSIGNMENT1");
  const QString second = Header("ASSIGNMENT2");
  EXPECT_EQ(first, QStringLiteral("N1 \"a\"") + QString(247, QLatin1Char('x')));
  EXPECT_EQ(second, QString(53, QLatin1Char('x')) + QString(200, QLatin1Char('y')));

  model->Controls.PurposeText.clear();
  ASSERT_TRUE(model->CheckAndSave(false, errors));
  EXPECT_EQ(Header("ASSIGNMENT1"), QString());
  EXPECT_EQ(Header("ASSIGNMENT2"), QString());
  EXPECT_EQ(Column(130, "ASSIGNMENT1").toString(), QString());
}

class ServerCheck : public Save {
 protected:
  void SetUp() override {
    Save::SetUp();
    ASSERT_TRUE(library.loaded());
    dm->SetAdapter(&library);
  }
  qint64 UnsignedEDocs(int id) {
    return Scalar(QStringLiteral("select count(*) from V_ECPDOCS where DOCID = %1 and DOCTYPE = 'DOC' and SIGNCOUNT = 0").arg(id))
        .toLongLong();
  }
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
};

TEST_F(ServerCheck, TheServersResultDecidesAReadyDocument) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  QString text2;
  dm->ErrMessage(2, text2);
  const struct {
    const char* name;
    QMap<QString, QString> columns;
    int result;
    int state;
    QString codes;
    QString report;  // the editor and text of the interactive run; empty: none
  } cases[] = {
      {"correct", {}, 1, 0, QString(), QString()},
      {"correct for the server, not for the window", {{"PERSONALNUMBER", "0"}}, 1, -1, QStringLiteral("-1;"),
       QStringLiteral("dbePersonalNumber: ") + Text(-1)},
      {"the total of an off-system document", {{"VIEWOPERATION", "'99'"}}, -17, -1, QString(),
       QStringLiteral("dbeAllSum: ") + Text(-17)},
      {"the total of another kind", {}, -17, -1, QString(), QStringLiteral("dbgScores: ") + Text(-17)},
      {"the actual beneficiary's UNP", {}, -24, -1, QString(), QStringLiteral("EdFBENEF_UNN: ") + Text(-24)},
      {"financial help", {{"NALOGFLAG", "3"}}, 1, -1, QStringLiteral("-162;"), QString()},
      {"the treasury's total above zero", {}, -170, -1, QString(), QStringLiteral("dbeAllSum: ") + Text(-170)},
      {"the treasury's beneficiary UNP", {}, -172, -1, QString(), QStringLiteral("dbeProviderUNN: ") + Text(-172)},
      {"the treasury's purpose", {}, -173, -1, QString(), QStringLiteral("memAssign: ") + Text(-173)},
      {"the treasury's payment code", {}, -83, -1, QString(), QStringLiteral("dbeAssignmentSymbol: ") + Text(-83)},
      {"the treasury's payer UNP", {}, -171, -1, QString(), QString()},
  };
  int id = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(QStringLiteral("delete from TEST_PROC_RESULT"));
    ServerAnswers(c.result);
    view.reports.clear();
    Clean(++id, c.columns);
    EXPECT_TRUE(SaveDoc(id, true));
    EXPECT_EQ(State(id), c.state);
    EXPECT_EQ(Codes(id), c.codes);
    EXPECT_EQ(view.reports, c.report.isEmpty() ? QStringList() : QStringList{c.report});
    EXPECT_EQ(UnsignedEDocs(id), c.state == 0 ? 1 : 0);
    EXPECT_EQ(model->StateDocCode(), c.state);
  }

  // The server's 0 is told with the text of its code 2, in a box without title.
  Exec(QStringLiteral("delete from TEST_PROC_RESULT"));
  ServerAnswers(0);
  Clean(220);
  const qsizetype asked = answerer.asked().size();
  EXPECT_TRUE(SaveDoc(220, true));
  EXPECT_EQ(errors, text2);
  ASSERT_EQ(answerer.asked().size(), asked + 1);
  EXPECT_EQ(answerer.asked().last().text, text2 + QStringLiteral("  "));
  EXPECT_EQ(answerer.asked().last().caption, QString());
  EXPECT_EQ(answerer.asked().last().flags, mb::OK | mb::ICONERROR);
  EXPECT_TRUE(SaveDoc(220, false));
  EXPECT_EQ(errors, text2);
  EXPECT_EQ(answerer.asked().size(), asked + 1);
}

TEST_F(ServerCheck, ARefusedTermQuestionLeavesACorrectDocumentErroneous) {
  testsupport::MessageBoxAnswerer answerer(mb::IDNO);
  ServerAnswers(1);
  Clean(230);
  EXPECT_TRUE(SaveDoc(230, true));
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].text,
            QStringLiteral("Не заполнено поле \"Срок\".\r\nСохранить документ как безошибочный?  "));
  EXPECT_EQ(answerer.asked()[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(answerer.asked()[0].flags, mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2);
  EXPECT_EQ(State(230), -1);
  EXPECT_EQ(UnsignedEDocs(230), 0);

  // With a term nothing is asked.
  Clean(231, {{"DATECOMMIDITY", "CURRENT_DATE"}});
  EXPECT_TRUE(SaveDoc(231, true));
  EXPECT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(State(231), 0);
  EXPECT_EQ(UnsignedEDocs(231), 1);
}

TEST_F(ServerCheck, PastedTextsAreStoredAsTheyAreSentOrRefusedBeforeAnythingIsStored) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  const QString foreign = QStringLiteral("Zürich ő ł € № 中 😀");
  const struct {
    const char* name;
    QString purpose;
    QString provider;  // empty: as stored
    QString stored;    // the purpose stored and sent; empty: refused
    QString message;   // the refusal
  } cases[] = {
      {"a vertical tab and byte 1 become blanks", QString::fromUtf8("Оплата\vпо\x01счету"), {},
       QStringLiteral("Оплата по счету"), {}},
      {"the euro and the numero sign travel", QStringLiteral("Оплата € № 5"), {}, QStringLiteral("Оплата € N 5"), {}},
      {"letters outside windows-1251 in the purpose", foreign, {}, {},
       QStringLiteral("Поле \"Назначение платежа\" содержит знаки, которых нет в кодировке windows-1251: ü ő ł 中 😀. "
                      "Замените их: такой текст нельзя ни сохранить, ни отправить.")},
      {"letters outside windows-1251 in the beneficiary's name", QStringLiteral("Оплата"), QStringLiteral("ООО «Łódź»"), {},
       QStringLiteral("Поле \"Наименование бенефициара\" содержит знаки, которых нет в кодировке windows-1251: Ł ó ź. "
                      "Замените их: такой текст нельзя ни сохранить, ни отправить.")},
  };
  int id = 250;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(QStringLiteral("delete from TEST_PROC_RESULT"));
    ServerAnswers(1);
    Clean(++id, {{"STATEDOCCODE", "0"}, {"ASSIGNMENT1", "'Прежнее'"}});
    Read(id);
    model->Controls.PurposeText = c.purpose;
    if (!c.provider.isEmpty()) {
      model->MtDoc.Edit();
      model->MtDoc.FieldByName(QStringLiteral("NAMEPROVIDER")).SetAsString(c.provider);
      model->MtDoc.Post();
    }
    const bool saved = model->CheckAndSave(false, errors);
    if (c.stored.isEmpty()) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(errors, c.message);
      EXPECT_EQ(Column(id, "ASSIGNMENT1").toString(), QStringLiteral("Прежнее")) << "nothing stored";
      EXPECT_EQ(Column(id, "NAMEPROVIDER").toString(), QStringLiteral("ОАО \"Энергосбыт\""));
      EXPECT_EQ(State(id), 0);
      EXPECT_EQ(model->Controls.PurposeText, c.purpose) << "the text is kept";
      continue;
    }
    EXPECT_TRUE(saved) << errors.toStdString();
    EXPECT_EQ(Column(id, "ASSIGNMENT1").toString(), c.stored);
    EXPECT_EQ(State(id), 0);
    const int eDoc = Scalar(QStringLiteral("select ID from V_ECPDOCS where DOCID = %1 and DOCTYPE = 'DOC'").arg(id)).toInt();
    QBuffer envelope, body;
    envelope.open(QIODevice::ReadWrite);
    body.open(QIODevice::ReadWrite);
    dm->LoadEDoc(envelope, eDoc);
    envelope.seek(0);
    library.CSExtractDataFromXMLEDoc(envelope, body);
    const auto parsed = XmlDocument::parse(body.data());
    ASSERT_TRUE(parsed) << body.data().toStdString();
    EXPECT_TRUE(win1251::toUnicode(body.data()).contains(QStringLiteral("<Assignment>") + c.stored + QStringLiteral("</Assignment>")))
        << win1251::toUnicode(body.data()).toStdString();
  }
}

TEST_F(ServerCheck, ARefusedStoreEndsTheSave) {
  ServerAnswers(1);
  Clean(240, {{"STATEDOCCODE", "-2"}});
  Exec(QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID, ERROR_TEXT) values ('PAYMENTDOC', 240, 'Документ помечен')"));
  EXPECT_FALSE(SaveDoc(240, false));
  EXPECT_TRUE(errors.contains(QStringLiteral("Документ помечен"))) << errors.toStdString();
  EXPECT_EQ(State(240), -2);
  EXPECT_EQ(ServerChecks(), 0);
  EXPECT_EQ(UnsignedEDocs(240), 0);

  // Interactively the operator is told, as the data list tells it.
  testsupport::MessageBoxAnswerer answerer;
  EXPECT_FALSE(SaveDoc(240, true));
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_TRUE(answerer.asked()[0].text.contains(QStringLiteral("Документ помечен")));
  EXPECT_EQ(State(240), -2);
  EXPECT_EQ(ServerChecks(), 0);
}

TEST_F(Save, ChangesOfOtherPartiesAreNotOverwritten) {
  testsupport::MessageBoxAnswerer answerer;
  ServerAnswers(1);
  const QString changed = QStringLiteral(
      "Нельзя сохранить изменения, потому что состояние документа в БД изменилось.\r\n"
      "Переоткройте документ и повторите корректировку.");

  // Another attachment moved the document on since it was read.
  Clean(300);
  Read(300);
  Exec(QStringLiteral("update PAYMENTDOC set STATEDOCCODE = 1 where ID = 300"));
  model->Controls.PurposeText = QStringLiteral("Правка");
  EXPECT_FALSE(model->CheckAndSave(true, errors));
  EXPECT_EQ(errors, changed);
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(answerer.asked()[0].flags, mb::OK | mb::ICONERROR);
  EXPECT_EQ(State(300), 1);
  EXPECT_EQ(Column(300, "ASSIGNMENT1").toString(), QStringLiteral("Оплата"));

  // Deleted meanwhile.
  Clean(301);
  Read(301);
  Exec(QStringLiteral("delete from PAYMENTDOCSCORES where MASTERID = 301"));
  Exec(QStringLiteral("delete from PAYMENTDOC where ID = 301"));
  EXPECT_FALSE(model->CheckAndSave(false, errors));
  EXPECT_EQ(errors, QStringLiteral("Нельзя сохранить изменения, потому что документ был кем-то удален!"));
  EXPECT_EQ(answerer.asked().size(), 1);

  // A document of another data set is stored as erroneous with an empty list, and no further.
  Clean(302, {{"SETID", "1"}, {"DATEGOODS", "'-7;'"}, {"STATEDOCCODE", "0"}});
  EXPECT_TRUE(SaveDoc(302, true));
  EXPECT_EQ(errors, QStringLiteral("Набор данных документа не соответствует выбранному.\r\nВыберите нужный набор и повторите операцию."));
  ASSERT_EQ(answerer.asked().size(), 2);
  EXPECT_EQ(answerer.asked()[1].caption, QString());
  EXPECT_EQ(State(302), -1);
  EXPECT_EQ(Codes(302), QString());
  EXPECT_EQ(model->Controls.Caption, QStringLiteral("Регистрация расчетных документов:  Ошибочный_-1"));
  EXPECT_EQ(ServerChecks(), 0);
}

TEST_F(Save, ARefusedRowKeepsTheEditsAndTheNextSaveStoresThemWithoutBlamingAnotherUser) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  ServerAnswers(1);
  const QString changed = QStringLiteral("состояние документа в БД изменилось");
  Clean(310, {{"STATEDOCCODE", "0"}});
  Exec(QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID, ERROR_TEXT) values ('PAYMENTDOCSCORES', 310, "
                      "'Строки заняты')"));
  Read(310);
  model->Controls.PurposeText = QStringLiteral("Новое назначение");
  model->MtScores.Edit();
  model->MtScores.FieldByName(QStringLiteral("SUBARTICLE")).SetAsInteger(20);
  model->MtScores.Post();
  EXPECT_FALSE(model->CheckAndSave(false, errors));
  EXPECT_TRUE(errors.contains(QStringLiteral("Строки заняты"))) << errors.toStdString();
  EXPECT_FALSE(errors.contains(changed)) << errors.toStdString();
  // The header went in on its own, as the data list commits each row it stores.
  EXPECT_EQ(State(310), -1);
  EXPECT_EQ(Column(310, "ASSIGNMENT1").toString(), QStringLiteral("Новое назначение"));
  EXPECT_EQ(Scalar(QStringLiteral("select SUBARTICLE from PAYMENTDOCSCORES where MASTERID = 310")).toInt(), 10);
  EXPECT_EQ(model->MtScores.FieldByName(QStringLiteral("SUBARTICLE")).AsInteger(), 20) << "the edit stays in the window";

  // Refused again: still the database's own reason, never another user's change.
  EXPECT_FALSE(model->CheckAndSave(false, errors));
  EXPECT_FALSE(errors.contains(changed)) << errors.toStdString();

  Exec(QStringLiteral("delete from TEST_REFUSED_UPDATE"));
  EXPECT_TRUE(model->CheckAndSave(true, errors)) << errors.toStdString();
  EXPECT_FALSE(errors.contains(changed)) << errors.toStdString();
  for (const auto& box : answerer.asked()) EXPECT_FALSE(box.text.contains(changed)) << box.text.toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("select SUBARTICLE from PAYMENTDOCSCORES where MASTERID = 310")).toInt(), 20);
  EXPECT_EQ(Column(310, "ASSIGNMENT1").toString(), QStringLiteral("Новое назначение"));
  EXPECT_EQ(State(310), 0);
}

// ---- the beneficiary and reference rules

struct RuleCase {
  const char* name;
  RegDocVariant variant;
  QMap<QString, QString> columns;
  int code;        // expected among the codes (0: none)
  int absentCode;  // expected not among them (0: none)
  TTypePayDoc kind = TTypePayDoc::tpdUnknown;  // the window's kind, when not the stored document's
  bool treasury = true;
};

class Rules : public Save {
 protected:
  // The codes of a silent save of the document by the window of the variant.
  QString SaveAs(RegDocVariant variant, int id, const std::function<void()>& prepare = nullptr, bool treasury = true) {
    model.reset();
    auto m = std::make_unique<VariantModel>(*dm, contracts.get(), variant);
    m->treasury = treasury;
    model = std::move(m);
    model->SetView(&view);
    Read(id);
    if (prepare) prepare();
    model->CheckAndSave(false, errors);
    return Codes(id);
  }
};

bool Has(const QString& codes, int code) { return codes.split(QLatin1Char(';')).contains(QString::number(code)); }

TEST_F(Rules, TheBeneficiaryAndTheActualBeneficiaryByKindAndWindow) {
  using V = RegDocVariant;
  const QString own = QStringLiteral("'153001749'");
  const RuleCase cases[] = {
      {"kind 2: no list test", V::Budget, {{"UNPPROVIDER", "'100000004'"}}, 0, -154},
      {"kind 2 off-budget: the list test", V::VbsGo, {{"UNPPROVIDER", "'100000004'"}, {"BANKCODEPROVIDER", "'153001369'"}}, -154, 0},
      {"kind 1: the open own account", V::Budget,
       {{"DOCCODE", "1"}, {"ACCOUNTPROVIDER", "'BY69AKBB36320000000000000080'"}, {"UNPPROVIDER", "'190000001'"}}, 0, -154},
      {"kind 1: an own account finished before the working date", V::Budget,
       {{"DOCCODE", "1"}, {"ACCOUNTPROVIDER", "'BY42AKBB36320000000000000081'"}, {"UNPPROVIDER", "'190000001'"},
        {"DOCDATE", "CURRENT_DATE - 200"}},
       -154, 0},
      {"kind 3: a listed provider", V::Budget,
       {{"DOCCODE", "3"}, {"UNPPROVIDER", "'100000004'"}, {"ACCOUNTPROVIDER", "'BY48AKBB30120000000000000001'"}}, 0, -154},
      {"kind 3: not listed", V::Budget, {{"DOCCODE", "3"}, {"UNPPROVIDER", "'100000004'"}, {"BANKCODEPROVIDER", "'153001369'"}},
       -154, 0},
      {"kind 3, flag 2: the account is not compared", V::Budget,
       {{"DOCCODE", "3"}, {"NALOGFLAG", "2"}, {"UNPPROVIDER", "'100000114'"}, {"BANKCODEPROVIDER", "'153001369'"},
        {"FBENEF_UNN", "'100000114'"}, {"FBENEF_NAME", "'Лицо'"}},
       0, -154},
      {"ВБС БО help: not a treasury account", V::VbsBo,
       {{"NALOGFLAG", "3"}, {"UNPPROVIDER", "'100000004'"}, {"FBENEF_UNN", "'190000001'"}, {"FBENEF_NAME", "'Учреждение'"},
        {"FBENEF_STATUS", "'INN'"}},
       -156, 0, TTypePayDoc::tpdUnknown, false},
      {"3013 at 9 with INN", V::Budget, {}, -162, 0},
      {"3013 at 9 with INN, a tax payment", V::Budget, {{"NALOGFLAG", "1"}}, -162, 0},
      {"3013 at 9 with INI", V::Budget, {{"BENEFICIARYSTATUS", "'INI'"}}, 0, -162},
      {"an agency's account without an actual beneficiary, a tax payment", V::Budget,
       {{"NALOGFLAG", "1"}, {"ACCOUNTPROVIDER", "'BY35AKBB36020000000000000030'"}}, 0, -147},
      {"an agency's account with an actual beneficiary", V::VbsBo,
       {{"ACCOUNTPROVIDER", "'BY35AKBB36020000000000000030'"}, {"FBENEF_UNN", "'100000063'"}}, -149, 0},
      {"an ordinary account, a tax payment without an actual beneficiary", V::Budget,
       {{"NALOGFLAG", "1"}, {"ACCOUNTPROVIDER", "'BY11AKBB36020000000000000001'"}}, -147, 0},
      {"360297 at 9 off the list", V::Budget, {{"ACCOUNTPROVIDER", "'BY50AKBB36029700000000000099'"}}, 0, -141},
      {"360297 at 9 listed, no name", V::Budget,
       {{"ACCOUNTPROVIDER", "'BY56AKBB36029700000000000040'"}, {"FBENEF_UNN", "'100000076'"}, {"FBENEF_STATUS", "'INN'"}},
       -145, -141},
      {"360297 at 9 listed, another actual beneficiary", V::VbsGo,
       {{"ACCOUNTPROVIDER", "'BY56AKBB36029700000000000040'"}, {"FBENEF_UNN", "'100000022'"}, {"UNPPROVIDER", "'100000089'"}},
       -141, 0},
      {"an ordinary account with the status INP", V::Budget,
       {{"ACCOUNTPROVIDER", "'BY11AKBB36020000000000000001'"}, {"FBENEF_STATUS", "'INP'"}}, -150, 0, TTypePayDoc::tpdPayOther},
      {"... and no identification number", V::Budget,
       {{"ACCOUNTPROVIDER", "'BY11AKBB36020000000000000001'"}, {"FBENEF_STATUS", "'INP'"}}, -142, 0, TTypePayDoc::tpdPayOther},
      {"a person by UNP 511111111 that the check accepts", V::Budget,
       {{"NALOGFLAG", "2"}, {"FBENEF_UNN", "'511111111'"}, {"FBENEF_NAME", "'Лицо'"}}, -161, -141},
      {"financing source, a listed local budget with the wrong actual beneficiary", V::Budget,
       {{"SOURCE", "1"}, {"ACCOUNTPROVIDER", "'BY77AKBB36020000000000000050'"}, {"FBENEF_UNN", "'100000022'"}}, -141, 0},
      {"off-system, the local budget's own actual beneficiary", V::Budget,
       {{"VIEWOPERATION", "'99'"}, {"ACCOUNTPROVIDER", "'BY77AKBB36020000000000000050'"}, {"FBENEF_UNN", "'100000091'"},
        {"FBENEF_NAME", "'Финуправление'"}},
       -144, -141},
      {"off-system in an off-budget window follows the standard rule", V::VbsGo,
       {{"VIEWOPERATION", "'99'"}, {"ACCOUNTPROVIDER", "'BY77AKBB36020000000000000050'"}, {"FBENEF_UNN", "'100000091'"}},
       -149, -144},
      {"ВБС БО help: the organisation's own off-budget entry", V::VbsBo,
       {{"NALOGFLAG", "3"}, {"FBENEF_UNN", "'190000001'"}, {"FBENEF_NAME", "'Учреждение'"}}, -144, -141},
      {"ВБС БО help: an unknown actual beneficiary", V::VbsBo, {{"NALOGFLAG", "3"}, {"FBENEF_UNN", "'100000004'"}}, -141, 0},
  };
  Choose(QStringLiteral("UTILS_CHECKUNN"), QStringLiteral("RESULT"), QStringLiteral("1"));
  ServerAnswers(-17);
  int id = 400;
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    QMap<QString, QString> columns = {{"ACCOUNTPROVIDER", "'BY11AKBB30130000000000000001'"}, {"BANKCODEPROVIDER", own}};
    for (auto it = c.columns.cbegin(); it != c.columns.cend(); ++it) columns.insert(it.key(), it.value());
    Clean(++id, columns);
    const TTypePayDoc kind = c.kind;
    const QString codes = SaveAs(
        c.variant, id, [&] { if (kind != TTypePayDoc::tpdUnknown) model->SetTypePayDoc(kind); }, c.treasury);
    if (c.code) {
      EXPECT_TRUE(Has(codes, c.code)) << codes.toStdString();
    }
    if (c.absentCode) {
      EXPECT_FALSE(Has(codes, c.absentCode)) << codes.toStdString();
    }
  }
}

TEST_F(Rules, APersonsUnpAndIdentificationNumber) {
  ServerAnswers(-17);
  // The UNP 511111111 is refused only when the UNP check accepts it.
  Choose(QStringLiteral("UTILS_CHECKUNN"), QStringLiteral("RESULT"), QStringLiteral("0"));
  Clean(501, {{"NALOGFLAG", "2"}, {"FBENEF_UNN", "'511111111'"}, {"FBENEF_NAME", "'Лицо'"}});
  QString codes = SaveAs(RegDocVariant::Budget, 501);
  EXPECT_TRUE(Has(codes, -141)) << codes.toStdString();
  EXPECT_FALSE(Has(codes, -161));

  // An invalid identification number: the check's own text, then -160's.
  Clean(502, {{"NALOGFLAG", "2"}, {"FBENEF_IDENTIF", "'3010190A001PB1'"}, {"FBENEF_UNN", "'511111111'"}, {"FBENEF_NAME", "'Лицо'"}});
  int code = 0;
  QString why;
  ASSERT_FALSE(CheckIdentifNumber(QStringLiteral("3010190A001PB1"), code, why));
  codes = SaveAs(RegDocVariant::Budget, 502);
  EXPECT_TRUE(Has(codes, -160)) << codes.toStdString();
  if (code != -160) {
    EXPECT_FALSE(Has(codes, code));
  }
  EXPECT_TRUE(errors.contains(why + QStringLiteral("\r\n") + Text(-160))) << errors.toStdString();

  // By identification number without one; by UNP without a UNP.
  Clean(503, {{"NALOGFLAG", "2"}, {"FBENEF_IDENTIF", "'   '"}, {"FBENEF_NAME", "'Лицо'"}});
  codes = SaveAs(RegDocVariant::Budget, 503, [this] { model->Controls.Identif = IdentifMode::Identif; });
  EXPECT_TRUE(Has(codes, -148)) << codes.toStdString();
  EXPECT_FALSE(Has(codes, -147));
  EXPECT_TRUE(Has(SaveAs(RegDocVariant::Budget, 503), -147));
}

TEST_F(Rules, ReferredDocuments) {
  ServerAnswers(-17);
  auto ref = [this](int doc, int type, const QString& number) {
    Exec(QStringLiteral("insert into PAYMENTDOC_REF (MASTER_ID, TYPE_DOC_REF, DATA_DOC_REF, NUMBER_DOC_REF) values (%1, %2, "
                        "CURRENT_DATE, '%3')")
             .arg(doc)
             .arg(type)
             .arg(number));
  };
  const struct {
    const char* name;
    QList<QPair<int, QString>> refs;
    QList<int> codes, absent;
  } cases[] = {
      {"five", {{1, "1"}, {1, "2"}, {2, "3"}, {2, "4"}, {3, "5"}}, {}, {-159, -146, -152}},
      {"six", {{1, "1"}, {1, "2"}, {2, "3"}, {2, "4"}, {3, "5"}, {3, "6"}}, {-159}, {-146, -152}},
      {"an unknown type", {{1, "1"}, {77, "2"}}, {-152}, {-146, -159}},
      {"two equal", {{1, "1"}, {1, "1"}}, {-146}, {-152, -159}},
  };
  int id = 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clean(++id);
    for (const auto& [type, number] : c.refs) ref(id, type, number);
    const QString codes = SaveAs(RegDocVariant::Budget, id);
    for (int code : c.codes) EXPECT_TRUE(Has(codes, code)) << codes.toStdString();
    for (int code : c.absent) EXPECT_FALSE(Has(codes, code)) << codes.toStdString();
  }
}

// ---- the silent check of a stored document

class SilentCheck : public ServerCheck {
 protected:
  void SetUp() override {
    ServerCheck::SetUp();
    check = InstallBudgetDocumentCheck(*dm, contracts.get());
  }
  void TearDown() override {
    check.reset();
    ServerCheck::TearDown();
  }
  std::unique_ptr<RegDocCheckService> check;
};

TEST_F(SilentCheck, StoredDocumentsAreCheckedByTheirState) {
  RecordingLogSink log;
  Exec(QStringLiteral("delete from TEST_PROC_RESULT"));
  ServerAnswers(1);
  Clean(701, {{"STATEDOCCODE", "-2"}});
  Clean(702, {{"STATEDOCCODE", "-2"}, {"PERSONALNUMBER", "null"}});
  QString text;
  EXPECT_EQ(dm->CheckPaymentDoc(701, text), 0);
  EXPECT_EQ(text, QString());
  EXPECT_EQ(State(701), 0);
  EXPECT_EQ(UnsignedEDocs(701), 1);
  EXPECT_EQ(dm->CheckPaymentDoc(702, text), -1);
  EXPECT_EQ(text, Text(-1));
  ASSERT_NE(check->Instance(), nullptr);
  EXPECT_EQ(check->Instance()->Name, QStringLiteral("CheckFrmVBS0"));

  // Signed, without an e-document yet, or sent: nothing is checked or written.
  Clean(703, {{"STATEDOCCODE", "0"}, {"PERSONALNUMBER", "null"}});
  EDoc(703, 1);
  Clean(704, {{"STATEDOCCODE", "0"}, {"PERSONALNUMBER", "null"}});
  Clean(705, {{"STATEDOCCODE", "1"}, {"PERSONALNUMBER", "null"}});
  const qint64 checks = ServerChecks();
  for (const auto& [id, state] : {std::pair{703, 0}, std::pair{704, 0}, std::pair{705, 1}}) {
    SCOPED_TRACE(id);
    text = QStringLiteral("old");
    EXPECT_EQ(dm->CheckPaymentDoc(id, text), state);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(State(id), state);
    EXPECT_EQ(Codes(id), QString());
    EXPECT_EQ(Column(id, "NAMEBANKPROVIDER").toString(), QStringLiteral("ДЕМОБАНК"));
  }
  EXPECT_EQ(ServerChecks(), checks);

  // Another fund mask, or no document.
  Clean(706, {{"MASKFS", "3"}, {"STATEDOCCODE", "-2"}});
  EXPECT_EQ(dm->CheckPaymentDoc(706, text), -5);
  EXPECT_EQ(dm->CheckPaymentDoc(799, text), -5);
  EXPECT_EQ(State(706), -2);

  // A total that is not the rows' sum is noted with the Id.
  Clean(707, {{"STATEDOCCODE", "-2"}, {"ALLSUMM", "99"}});
  dm->CheckPaymentDoc(707, text);
  EXPECT_TRUE(log.lines.contains(QStringLiteral("Сумма документа не совпадает с суммой детальных строк. - 707")))
      << log.lines.join(QLatin1Char('\n')).toStdString();

  for (int id : {701, 702, 703, 704, 705, 707}) EXPECT_EQ(MyLocks(id), 0) << id;
}

TEST_F(SilentCheck, ADocumentHeldElsewhereIsLeftAsItIs) {
  ServerAnswers(1);
  Clean(710, {{"STATEDOCCODE", "-2"}});
  LockElsewhere(710);
  QString text;
  EXPECT_EQ(dm->CheckPaymentDoc(710, text), -2);
  EXPECT_TRUE(text.startsWith(QStringLiteral("\r\nВНИМАНИЕ !!!! \r\nДокумент заблокирован другим пользователем для изменения:\r\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("COMP-B"))) << text.toStdString();
  EXPECT_EQ(State(710), -2);
  EXPECT_EQ(ServerChecks(), 0);
  EXPECT_EQ(MyLocks(710), 0);
}

// ---- two workstations on one database

// Desk B: a main data module of its own on a second attachment, with its own register model.
class TwoDesks : public SilentCheck {
 protected:
  void SetUp() override {
    SilentCheck::SetUp();
    deskB = std::make_unique<TDM>(nullptr, &clock);
    deskB->IBDB.setDatabaseName(tdb.connectionString());
    deskB->IBDB.setUser(tdb.user());
    deskB->IBDB.setPassword(tdb.password());
    deskB->IBDB.open();
    deskB->Locks().SetComputerName(QStringLiteral("COMP-B"));
    deskB->OwnerUnp = dm->OwnerUnp;
    deskB->SelectBudget(1);
    deskB->SetId = dm->SetId;
    deskB->FinId = dm->FinId;
    deskB->Organization = dm->Organization;
    deskB->CurrencyActive = true;
    deskB->CurrencyCode = 933;
    deskB->SetAdapter(&library);
    contractsB = std::make_unique<TDMContractsAddInfo>(*deskB);
    modelB = std::make_unique<RegDocVBS0Model>(*deskB, contractsB.get());
    modelB->SetView(&viewB);
  }
  void TearDown() override {
    modelB.reset();
    contractsB.reset();
    deskB.reset();
    SilentCheck::TearDown();
  }
  void ReadB(int id) {
    modelB->LocateById(id);
    modelB->ReloadDocument();
  }
  const QString changed = QStringLiteral(
      "Нельзя сохранить изменения, потому что состояние документа в БД изменилось.\r\n"
      "Переоткройте документ и повторите корректировку.");
  std::unique_ptr<TDM> deskB;
  std::unique_ptr<TDMContractsAddInfo> contractsB;
  std::unique_ptr<RegDocVBS0Model> modelB;
  paytest::RecordingView viewB;
};

TEST_F(TwoDesks, TheSilentCheckOfAnotherDocumentGivesTheOperatorsLockBack) {
  testsupport::MessageBoxAnswerer answerer;
  ServerAnswers(1);
  Clean(800, {{"STATEDOCCODE", "0"}});
  Clean(801, {{"STATEDOCCODE", "-2"}});
  Read(800);
  ASSERT_EQ(model->FAccessMode, 1);
  ASSERT_EQ(MyLocks(800), 1);
  QString text;
  EXPECT_EQ(dm->CheckPaymentDoc(801, text), 0) << text.toStdString();
  EXPECT_EQ(MyLocks(801), 0);
  EXPECT_EQ(MyLocks(800), 1) << "the operator's lock is back";
  // Desk B therefore opens the document read-only and cannot write it.
  ReadB(800);
  EXPECT_EQ(modelB->FAccessMode, 2);
}

TEST_F(TwoDesks, ASaveOverAChangeOfAnotherDeskIsRefusedEvenInTheSameState) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  ServerAnswers(1);
  Clean(810, {{"STATEDOCCODE", "0"}});
  Clean(811, {{"STATEDOCCODE", "0"}});
  Read(810);
  ASSERT_EQ(model->FAccessMode, 1);
  // A second register window of desk A opens another document: an attachment holds one lock
  // of the kind, so desk A's lock of 810 goes.
  std::unique_ptr<RegDocVBS0Model> secondWindow = NewModel();
  secondWindow->LocateById(811);
  secondWindow->ReloadDocument();
  EXPECT_EQ(MyLocks(810), 0);
  // Desk B opens 810 for editing, stores a purpose of its own and leaves the document ready.
  ReadB(810);
  ASSERT_EQ(modelB->FAccessMode, 1);
  modelB->Controls.PurposeText = QStringLiteral("Правка B");
  ASSERT_TRUE(modelB->CheckAndSave(false, errors)) << errors.toStdString();
  ASSERT_EQ(Column(810, "ASSIGNMENT1").toString(), QStringLiteral("Правка B"));
  ASSERT_EQ(State(810), 0);
  // Desk A's save would overwrite it unseen: refused with the state-changed text.
  model->Controls.PurposeText = QStringLiteral("Правка A");
  EXPECT_FALSE(model->CheckAndSave(true, errors));
  EXPECT_EQ(errors, changed);
  EXPECT_EQ(Column(810, "ASSIGNMENT1").toString(), QStringLiteral("Правка B")) << "nothing overwritten";
  EXPECT_EQ(model->Controls.PurposeText, QStringLiteral("Правка A")) << "the edit stays";
  modelB.reset();
  secondWindow.reset();

  // Read again, the document saves; the window's own writes are no one else's change.
  Read(810);
  model->Controls.PurposeText = QStringLiteral("Правка A");
  EXPECT_TRUE(model->CheckAndSave(true, errors)) << errors.toStdString();
  EXPECT_EQ(Column(810, "ASSIGNMENT1").toString(), QStringLiteral("Правка A"));
  model->Controls.PurposeText = QStringLiteral("Правка A2");
  EXPECT_TRUE(model->CheckAndSave(false, errors)) << errors.toStdString();
  EXPECT_NE(errors, changed);
  EXPECT_EQ(Column(810, "ASSIGNMENT1").toString(), QStringLiteral("Правка A2"));
}

TEST_F(TwoDesks, DuplicatingADocumentAnotherDeskHoldsWritesNothingOfIt) {
  ServerAnswers(1);
  Clean(820, {{"STATEDOCCODE", "-1"}, {"PERSONALNUMBER", "null"}});
  Read(820);
  ASSERT_EQ(model->FAccessMode, 1);
  const QVariant codes = Column(820, "DATEGOODS");
  testsupport::MessageBoxAnswerer answerer;
  ReadB(820);
  ASSERT_EQ(modelB->FAccessMode, 2);
  modelB->acCopyExecute();
  const int copy = modelB->FDocId;
  EXPECT_NE(copy, 820);
  EXPECT_EQ(State(copy), -1);
  EXPECT_EQ(State(820), -1);
  EXPECT_EQ(Column(820, "DATEGOODS"), codes) << "desk A's document is not checked or written";
  EXPECT_EQ(MyLocks(820), 1) << "and stays desk A's";
}

}  // namespace
