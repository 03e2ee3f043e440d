// The ВБС БО register window's model against the test database with its overlay: financial
// help with its treasury account and the organisation's chapters, the total and the remainder,
// the save routine's classification by payment code, the treasury-account rule, the server's
// results, and the silent check of fund mask 4.
#include <gtest/gtest.h>

#include "common/logsink.h"
#include "common/vossel.h"
#include "core/app_settings.h"
#include "data/field.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/regdoc_check.h"
#include "paydocs/regdoc_test_helpers.h"
#include "paydocs/regdoc_vbs2_model.h"

namespace {

QString Text(int code) {
  QString text;
  DM->ErrCodeText(code, text);
  return text;
}

const char* const kTreasuryAccount = "BY98AKBB36020000000000000060";

class VbsBo : public paytest::OffBudgetModelTest<RegDocVBS2Model, 2> {
 protected:
  void SetUp() override {
    OffBudgetModelTest::SetUp();
    RestIs(QStringLiteral("1000"));
  }
  QMap<QString, QString> VariantColumns() const override { return {{"MASKFS", "4"}, {"NALOGFLAG", "0"}}; }
  // Financial help to the open treasury account.
  void Help(int id, const QMap<QString, QString>& columns = {}) {
    QMap<QString, QString> all = {{"NALOGFLAG", "3"},
                                  {"ASSIGNMENTSYMBOL", "'09523'"},
                                  {"ACCOUNTPROVIDER", QStringLiteral("'%1'").arg(QLatin1String(kTreasuryAccount))},
                                  {"UNPPROVIDER", "'100000007'"}};
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) all.insert(it.key(), it.value());
    Clean(id, all);
  }
};

// ---- financial help

TEST_F(VbsBo, FinancialHelpPaysToTheOpenTreasuryAccountAndTakesTheOnlyCurrentChapter) {
  const struct {
    const char* name;
    bool oneChapter;
    QStringList picks;
    QString chapter;
  } cases[] = {
      {"two current chapters: the row's chapter is left to the operator", false, {"10", "5"}, "0"},
      {"one current chapter: the new row takes it", true, {"10"}, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.oneChapter) Exec(QStringLiteral("delete from BOCHAPTER where CHAPTER = 5"));
    auto fresh = Fresh();
    auto& bo = static_cast<RegDocVBS2Model&>(*fresh);
    ASSERT_TRUE(bo.RegisterNewDocument(TTypePayDoc::tpdVbs2Hlp));
    EXPECT_EQ(HeaderOf(bo, "MASKFS"), QStringLiteral("4"));
    EXPECT_EQ(HeaderOf(bo, "NALOGFLAG"), QStringLiteral("3"));
    EXPECT_EQ(HeaderOf(bo, "BANKCODEPROVIDER"), QStringLiteral("153001749"));
    EXPECT_EQ(HeaderOf(bo, "ACCOUNTPROVIDER"), QLatin1String(kTreasuryAccount));
    EXPECT_EQ(HeaderOf(bo, "NAMEPROVIDER"), QStringLiteral("Управление казначейства по г. Минску (внебюджетные средства)"));
    // Not in the beneficiaries' list: the treasury's own UNP.
    EXPECT_EQ(HeaderOf(bo, "UNPPROVIDER"), QStringLiteral("100000002"));
    QStringList picks = bo.ChapterPickList;
    picks.sort();
    QStringList expected = c.picks;
    expected.sort();
    EXPECT_EQ(picks, expected);
    EXPECT_FALSE(bo.ChapterPickerButton);
    ASSERT_EQ(bo.MtScores.RecordCount(), 1);
    EXPECT_EQ(bo.MtScores.FieldByName(QStringLiteral("FS")).AsInteger(), 2);
    EXPECT_EQ(bo.MtScores.FieldByName(QStringLiteral("CHAPTER")).AsString(), c.chapter);
    EXPECT_TRUE(bo.ChaptersLoggedSQL().endsWith(
        QStringLiteral(" and bo.finid = 90100 and bo.unn = '%1'  and bo.organization = 1001 and bo.budget = %2")
            .arg(dm->OwnerUnp)
            .arg(dm->Budget)));
    // Rows come from the popup's classification only.
    bo.Controls.RowsGridEditable = true;
    bo.Controls.RowsGridEnabled = true;
    EXPECT_FALSE(bo.ActAddScoresEnabled());
    EXPECT_FALSE(bo.SelClassifEnabled());
    EXPECT_TRUE(bo.ClassifPickEnabled());
    data::MemTable picked;
    for (const QString& f : ClassificationFields()) picked.AddFieldDef(f, data::FieldType::Smallint);
    picked.CreateTable();
    picked.Open();
    picked.Append();
    int i = 0;
    for (const QString& f : ClassificationFields()) picked.FieldByName(f).SetAsInteger(++i);
    picked.Post();
    ASSERT_TRUE(bo.ApplyClassifPick(5, picked));
    EXPECT_EQ(bo.MtScores.FieldByName(QStringLiteral("ITEM")).AsInteger(), 10);
    EXPECT_EQ(bo.MtScores.FieldByName(QStringLiteral("CHAPTER")).AsInteger(), 1);
    // The other kinds get the picker button back.
    bo.SetTypePayDoc(TTypePayDoc::tpdPayOther);
    EXPECT_TRUE(bo.ChapterPickerButton);
    EXPECT_TRUE(bo.ChapterPickList.isEmpty());
    EXPECT_TRUE(bo.ActAddScoresEnabled());
  }
}

TEST_F(VbsBo, ATreasuryAccountInTheBeneficiariesListTakesItsUnp) {
  Exec(QStringLiteral("insert into PROVIDERS (PROVIDERCODE, NAME, UNNCODE, STATE) values (1902, 'Казначейство', "
                      "'100000555', 0)"));
  Exec(QStringLiteral("insert into PROVIDERSACCOUNT (ID, PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, ACCOUNTSTATE) "
                      "values (1902, 1902, '153001749', '%1', 0)")
           .arg(QLatin1String(kTreasuryAccount)));
  // The providers are listed as beneficiaries of the kind only when their list code says so;
  // the test reads what the list holds.
  if (dm->VBenefItem) dm->VBenefItem->Reopen();
  data::MemTable& list = dm->MtVBenef;
  list.SetFiltered(false);
  list.SetFilter(m->ProviderFilterOfKind(TTypePayDoc::tpdVbs2Hlp));
  list.SetFiltered(true);
  const bool listed = list.Locate(QStringLiteral("ACCOUNT"), QLatin1String(kTreasuryAccount), data::LocateOptions{true, false});
  const QString unn = listed ? list.FieldByName(QStringLiteral("UNN")).AsString().trimmed() : QStringLiteral("100000002");
  list.SetFiltered(false);
  ASSERT_TRUE(m->RegisterNewDocument(TTypePayDoc::tpdVbs2Hlp));
  EXPECT_EQ(HeaderOf(*m, "UNPPROVIDER"), unn);
}

// ---- the total and the remainder

TEST_F(VbsBo, TheTotalFollowsTheRowsAndTheRemainderTheRest) {
  Clean(120);
  ScoreRow(120, QStringLiteral("100"));
  ScoreRow(120, QStringLiteral("50"), QStringLiteral("10 9 1 1 1 0 0 1 10 4"));
  Clean(121, {{"STATEDOCCODE", "1"}, {"ALLSUMM", "7"}});
  ScoreRow(121, QStringLiteral("150"));
  for (int id : {120, 121}) {
    SCOPED_TRACE(id);
    Read(id);
    m->SetRemainder(123450000);
    m->MtDoc.Edit();
    m->RowsFooterRecalculated();
    EXPECT_EQ(m->MtDoc.FieldByName(QStringLiteral("ALLSUMM")).AsCurrency(), id == 120 ? 1500000 : 70000);
    EXPECT_EQ(m->Remainder(), id == 120 ? 8500000 : 123450000);
  }
  // Leaving the organisation editor moves only the remainder.
  Read(120);
  m->MtDoc.Edit();
  m->MtDoc.FieldByName(QStringLiteral("ALLSUMM")).SetAsCurrency(10000);
  m->SetRemainder(0);
  m->OrganizationExited();
  EXPECT_EQ(m->MtDoc.FieldByName(QStringLiteral("ALLSUMM")).AsCurrency(), 10000);
  EXPECT_EQ(m->Remainder(), 8500000);
  EXPECT_TRUE(Calls("PAYDOC_GETEXTRABUDGET_FS2").contains(QStringLiteral("120;1001"))) << Calls("PAYDOC_GETEXTRABUDGET_FS2").join(' ').toStdString();

  // Adding a row while the empty row exists moves to it.
  Clean(122);
  ScoreRow(122, QStringLiteral("10"));
  ScoreRow(122, QStringLiteral("0"), QStringLiteral("0 0 0 0 0 0 0 0 0 0"));
  Read(122);
  m->Controls.RowsGridEditable = true;
  m->MtScores.First();
  m->ActAddScoresExecute();
  EXPECT_EQ(m->MtScores.RecordCount(), 2);
  EXPECT_EQ(m->MtScores.FieldByName(QStringLiteral("CHAPTER")).AsString(), QStringLiteral("0"));
}

// ---- the save routine

TEST_F(VbsBo, TheFinancialHelpPaymentCodeIsLookedUpInTheOffBudgetBook) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  ServerAnswers(1);
  const struct {
    const char* code;
    int expected;  // 0: none of the payment-code faults
  } cases[] = {
      {"09523", 0}, {"09423", -157}, {"0952", -83}, {"", -157}, {"0959x", -84}, {"095'%", -84}, {"09599", -84},
  };
  int id = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Help(++id, {{"ASSIGNMENTSYMBOL", QStringLiteral("'%1'").arg(QString::fromUtf8(c.code).replace("'", "''"))},
                {"ALLSUMM", "10"}});
    ScoreRow(id, QStringLiteral("10"), QStringLiteral("10 0 0 0 0 0 0 0 0 0"));
    EXPECT_NO_THROW(SaveDoc(id, false));
    const QString codes = Codes(id);
    for (int fault : {-83, -84, -157}) EXPECT_EQ(Has(codes, fault), fault == c.expected) << codes.toStdString();
  }
  // Without the book's row the same code is unknown.
  Exec(QStringLiteral("delete from BOOKPAYTYPE where F_VBS = 2"));
  EXPECT_TRUE(SaveDoc(201, false));
  EXPECT_TRUE(Has(Codes(201), -84)) << Codes(201).toStdString();
}

TEST_F(VbsBo, ChaptersAndTheTreasuryAccountAtSaving) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  ServerAnswers(1);
  // A row of only the chapter "0", and one of a chapter the organisation does not have now.
  const struct {
    const char* chapter;
    int code;
  } rows[] = {{"0", -30}, {"8", -31}};
  int id = 300;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.chapter);
    Help(++id, {{"ALLSUMM", "10"}});
    ScoreRow(id, QStringLiteral("10"), QStringLiteral("%1 0 0 0 0 0 0 0 0 0").arg(QLatin1String(r.chapter)));
    view.reports.clear();
    EXPECT_TRUE(SaveDoc(id, true));
    EXPECT_TRUE(Has(Codes(id), r.code)) << Codes(id).toStdString();
    ASSERT_EQ(view.reports.size(), 1);
    EXPECT_EQ(view.reports[0], QStringLiteral("dbgScores: %1 - ").arg(QLatin1String(r.chapter)) + Text(r.code));
  }
  // An account that is no open treasury account of the finance body, also one holding an
  // apostrophe.
  for (const char* account : {"BY71AKBB36020000000000000061", "BY70AKBB3602000000000'0000060"}) {
    SCOPED_TRACE(account);
    Help(++id, {{"ALLSUMM", "10"}, {"ACCOUNTPROVIDER", QStringLiteral("'%1'").arg(QString::fromUtf8(account).replace("'", "''"))}});
    ScoreRow(id, QStringLiteral("10"), QStringLiteral("10 0 0 0 0 0 0 0 0 0"));
    EXPECT_NO_THROW(SaveDoc(id, false));
    EXPECT_TRUE(Has(Codes(id), -156)) << Codes(id).toStdString();
  }
}

TEST_F(VbsBo, OtherKindsAreClassifiedByTheirPaymentCode) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  ServerAnswers(1);
  const char* const unknownChapter = "77 9 1 1 1 0 0 1 10 3";
  const char* const unknownArticle = "10 9 1 1 1 0 0 9 10 3";
  const struct {
    const char* name;
    const char* code;
    const char* unp;
    QStringList rows;
    bool fails;  // -130
  } cases[] = {
      {"09519 for a listed beneficiary: the chapters first", "09519", "100864035", {unknownChapter}, true},
      {"09519 for a listed beneficiary: a row of the chapter only passes", "09519", "100864035", {"10 0 0 0 0 0 0 0 0 0"}, false},
      {"09519 for another beneficiary: a coded row is tested", "09519", "190000009", {unknownArticle}, true},
      {"a code of 4: rows without codes are not tested", "40101", "", {"0 0 0 0 0 0 0 0 0 0", "10 9 1 1 1 0 0 1 10 3"}, false},
      {"a code of 4: a coded row is tested", "40101", "", {unknownArticle}, true},
      {"another code: every row", "01001", "", {unknownArticle}, true},
  };
  int id = 400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clean(++id, {{"ASSIGNMENTSYMBOL", QStringLiteral("'%1'").arg(QLatin1String(c.code))},
                 {"FBENEF_UNN", *c.unp ? QStringLiteral("'%1'").arg(QLatin1String(c.unp)) : QStringLiteral("null")},
                 {"ALLSUMM", "10"}});
    for (int r = 0; r < c.rows.size(); ++r) ScoreRow(id, r == c.rows.size() - 1 ? QStringLiteral("10") : QStringLiteral("0"), c.rows[r]);
    EXPECT_TRUE(SaveDoc(id, false));
    EXPECT_EQ(Has(Codes(id), -130), c.fails) << Codes(id).toStdString();
  }
}

TEST_F(VbsBo, SavingDropsSurplusEmptyRowsAndJudgesTheServersResult) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  // An empty row beside a coded one goes; the coded row is stored with funds 2.
  ServerAnswers(1);
  Clean(500, {{"ALLSUMM", "10"}});
  ScoreRow(500, QStringLiteral("10"), QStringLiteral("10 9 1 1 1 0 0 1 10 3"), 0);
  ScoreRow(500, QStringLiteral("0"), QStringLiteral("0 0 0 0 0 0 0 0 0 0"));
  EXPECT_TRUE(SaveDoc(500, false));
  EXPECT_EQ(m->MtScores.RecordCount(), 1);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from PAYMENTDOCSCORES where MASTERID = 500")).toInt(), 1);
  EXPECT_EQ(Scalar(QStringLiteral("select FS from PAYMENTDOCSCORES where MASTERID = 500")).toInt(), 2);
  EXPECT_EQ(State(500), 0);

  // -124 at the remainder without a tab; no overdraft step of its own; the routine goes on.
  RestIs(QStringLiteral("100"));
  ServerAnswers(-124);
  Clean(501, {{"ALLSUMM", "150.5"}});
  ScoreRow(501, QStringLiteral("150.5"));
  EXPECT_TRUE(SaveDoc(501, false));
  EXPECT_TRUE(errors.endsWith(QStringLiteral("\r\n") + Text(-124) + QStringLiteral(" 50,5")) ||
              errors == Text(-124) + QStringLiteral(" 50,5"))
      << errors.toStdString();
  EXPECT_FALSE(Codes(501).contains(QStringLiteral("-124")));
  RestIs(QStringLiteral("1000"));

  const struct {
    const char* name;
    int result;
    int state;
    QString report;
    bool box;
  } cases[] = {
      {"-19 is correct, without a message", -19, 0, QString(), false},
      {"-17 at the rows", -17, -1, QStringLiteral("dbgScores: ") + Text(-17), false},
      {"-24 has no editor", -24, -1, QString(), true},
  };
  int id = 510;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerAnswers(c.result);
    Clean(++id, {{"ALLSUMM", "10"}, {"DATECOMMIDITY", "CURRENT_DATE"}});
    ScoreRow(id, QStringLiteral("10"));
    view.reports.clear();
    const int asked = answerer.asked().size();
    EXPECT_TRUE(SaveDoc(id, true));
    EXPECT_EQ(State(id), c.state);
    EXPECT_EQ(view.reports, c.report.isEmpty() ? QStringList() : QStringList{c.report});
    EXPECT_EQ(answerer.asked().size() > asked, c.box);
  }
}

TEST_F(VbsBo, TextsOfTheWindowAndTheEmptyPaymentCode) {
  Clean(600, {{"ASSIGNMENTSYMBOL", "null"}, {"KODKNP", "null"}});
  Read(600);
  EXPECT_TRUE(m->Controls.Caption.startsWith(QStringLiteral("Регистрация расчетных документов (ВБС БО):  ")));
  EXPECT_TRUE(m->Controls.StatusPanels[1].endsWith(QStringLiteral(" (ВНЕБЮДЖЕТ)")));
  EXPECT_EQ(m->SqlList()->Name, QStringLiteral("IBSqlListVBS2"));
  m->MtDoc.Edit();
  m->PaymentCodeExited();
  EXPECT_EQ(m->Controls.KodKnpItems, QStringList{"90105"});
  EXPECT_EQ(HeaderOf(*m, "KODKNP"), QStringLiteral("90105"));
  EXPECT_EQ(m->KindsOffered().size(), 4);
  EXPECT_EQ(m->ProviderFilterOfKind(TTypePayDoc::tpdVbs2Hlp), m->ProviderFilterOfKind(TTypePayDoc::tpdNalog));

  // The look-ups of financial help: the actual beneficiary among the tax beneficiaries of the
  // account and those of the list code EQ_ACC, which binds last.
  Help(602, {{"DOCCODE", "3"}, {"FBENEF_UNN", "'123456789'"}, {"FBENEF_NAME", "'Не из списка'"}});
  Read(602);
  const std::optional<ProviderLookup> lookup = m->ActualBeneficiaryLookup();
  ASSERT_TRUE(lookup);
  EXPECT_EQ(lookup->BenefFilter, QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'RB_FB ')) and ([BANKCODE] = ") +
                                     m->BankAccountTail() + QStringLiteral(" or ([FB] = 'EQ_ACC')"));
  EXPECT_EQ(lookup->Mode, 0);
  EXPECT_TRUE(lookup->BankCodeField.isEmpty());
  m->AfterBeneficiaryLookup();
  EXPECT_EQ(HeaderOf(*m, "FBENEF_UNN"), QString());
  EXPECT_FALSE(dm->MtVBenef.Filtered());

  testsupport::MessageBoxAnswerer answerer;
  Clean(601);
  LockElsewhere(601);
  Read(601);
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_TRUE(answerer.asked()[0].text.startsWith(QStringLiteral("ВНИМАНИЕ !!!! \r\nДокумент заблокирован другим пользователем:\r\n")));
}

// ---- the silent check of mask 4

TEST_F(VbsBo, TheMainDataModuleChecksFundMask4DocumentsSilently) {
  RecordingLogSink log;
  auto check = InstallVbsBoDocumentCheck(*dm, contracts.get());
  ServerAnswers(1);
  Clean(700, {{"STATEDOCCODE", "-2"}, {"ALLSUMM", "99"}});
  ScoreRow(700, QStringLiteral("10"));
  QString text;
  EXPECT_EQ(dm->CheckPaymentDoc(700, text), 0);
  ASSERT_NE(check->Instance(), nullptr);
  EXPECT_EQ(check->Instance()->Name, QStringLiteral("CheckFrmVBS2"));
  EXPECT_TRUE(check->Instance()->Hidden);
  EXPECT_TRUE(log.errors.contains(QStringLiteral("Сумма документа не совпадает с суммой детальных строк. - 700")))
      << log.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Column(700, "ALLSUMM").toDouble(), 10.0);
  EXPECT_EQ(MyLocks(700), 0);
  EXPECT_EQ(Calls("PAYDOC_CHECKANDUPDATE_FS2_FB").size(), 1);
  check.reset();
  EXPECT_EQ(dm->CheckPaymentDoc(700, text), -5);
}

}  // namespace
