// The rules of the register window's header editors, run on the model with a recording view:
// the payment code, the purpose prefix, the own account, the account checks, the beneficiary
// look-ups and the source of funds.
#include <gtest/gtest.h>

#include "data/field.h"
#include "paydocs/regdoc_test_helpers.h"

namespace {

class HeaderRules : public paytest::ModelTest {
 protected:
  void Set(const char* field, const QVariant& value) {
    if (model->MtDoc.State() == data::DataSetState::Browse) model->MtDoc.Edit();
    model->MtDoc.FieldByName(QLatin1String(field)).SetValue(value);
  }
  // A row of the main data module's beneficiaries, as the list holds them.
  void Beneficiary(const QString& fb, const QString& bank, const QString& account, const QString& unn,
                   const QString& name = QStringLiteral("Получатель"), const QString& unpb = QString()) {
    data::MemTable& t = dm->MtVBenef;
    if (!dm->VBenefItem->IsOpen(false)) dm->VBenefItem->Open();
    t.Append();
    if (t.State() == data::DataSetState::Browse) t.Edit();
    t.FieldByName(QStringLiteral("FB")).SetAsString(fb);
    t.FieldByName(QStringLiteral("BANKCODE")).SetAsString(bank);
    t.FieldByName(QStringLiteral("ACCOUNT")).SetAsString(account);
    t.FieldByName(QStringLiteral("UNN")).SetAsString(unn);
    t.FieldByName(QStringLiteral("NAME")).SetAsString(name);
    t.FieldByName(QStringLiteral("UNPB")).SetAsString(unpb);
    t.Post();
  }
  int Rows(data::DataSet& t, const QString& filter) {
    t.SetFiltered(false);
    t.SetFilter(filter);
    t.SetFiltered(true);
    const int n = t.RecordCount();
    t.SetFiltered(false);
    t.SetFilter(QString());
    return n;
  }
  qint64 Calls(const QString& proc) {
    return Scalar(QStringLiteral("select count(*) from CALL_LOG where PROC_NAME = '%1'").arg(proc)).toLongLong();
  }
};

TEST_F(HeaderRules, ThePaymentCodeGivesThePurposeCodes) {
  Exec(QStringLiteral("insert into PAYTYPE_KODPUR (\"YEAR\", SCT, SSCT, KODPUR, KODKNP) values (2020, 23, 45, 'SALA', '20101')"));
  contracts->ItemPtKodPur->Reopen();
  Document(70, {{"KODPUR", "'TAXS'"}, {"KODKNP", "'10101'"}});
  Read(70);

  Set("ASSIGNMENTSYMBOL", QVariant());
  model->PaymentCodeChanged();
  EXPECT_EQ(Header("KODPUR"), QStringLiteral("OTHR"));
  EXPECT_EQ(Header("KODKNP"), QStringLiteral("90104"));
  EXPECT_EQ(model->Controls.KodKnpItems, QStringList{QStringLiteral("90104")});
  EXPECT_EQ(model->Controls.KodPurItems, QStringList{QStringLiteral("OTHR")});
  EXPECT_EQ(model->Controls.KodPurHint, QStringLiteral("Прочие переводы"));
  EXPECT_FALSE(model->Controls.KodKnpMarked);
  EXPECT_EQ(Header("UNN2"), dm->OwnerUnp) << "the payer UNP fill";

  for (const char* code : {"12345", "92345"}) {
    Set("KODPUR", QStringLiteral("OTHR"));
    Set("KODKNP", QStringLiteral("90104"));
    Set("ASSIGNMENTSYMBOL", QLatin1String(code));
    model->PaymentCodeChanged();
    EXPECT_EQ(Header("KODPUR"), QStringLiteral("SALA")) << code;
    EXPECT_EQ(Header("KODKNP"), QStringLiteral("20101")) << code;
    EXPECT_EQ(model->Controls.KodKnpItems, QStringList{QStringLiteral("20101")}) << code;
    EXPECT_EQ(model->Controls.KodPurItems, QStringList{QStringLiteral("SALA")}) << code;
    EXPECT_FALSE(contracts->MtStatPurp.Filtered()) << "the statpurp filter goes off again";
    EXPECT_TRUE(contracts->MtEPurpose.Filtered()) << "the epurpose filter stays";
  }
  EXPECT_TRUE(view.reports.isEmpty());

  Set("ASSIGNMENTSYMBOL", QStringLiteral("1234"));
  model->PaymentCodeChanged();
  EXPECT_TRUE(view.reports.isEmpty()) << "a change checks only empty and five-character codes";
  model->PaymentCodeExited();
  Set("ASSIGNMENTSYMBOL", QStringLiteral("12399"));
  model->PaymentCodeChanged();
  EXPECT_EQ(view.reports, (QStringList{QStringLiteral("dbeAssignmentSymbol: Код платежа должен состоять из 5 цифр"),
                                       QStringLiteral("dbeAssignmentSymbol: Указан недопустимый код платежа.")}));
  EXPECT_EQ(Header("KODPUR"), QStringLiteral("SALA")) << "nothing written";

  // The one code offered differs from the one shown.
  Set("KODKNP", QStringLiteral("10101"));
  model->KodKnpChanged();
  EXPECT_TRUE(model->Controls.KodKnpMarked);
  EXPECT_EQ(model->Controls.KodKnpHint, QStringLiteral("Налоги"));
  model->KodKnpChosen(QStringLiteral("20101"));
  EXPECT_FALSE(model->Controls.KodKnpMarked);
}

TEST_F(HeaderRules, ThePurposeTextGetsThePrefixOfTheOrganisation) {
  Exec(QStringLiteral("insert into BO (FINID, ORGANIZATION, NAME, UNN, BUDGET, TREASURYCODE) values (90100, 123, 'Org', "
                      "'190000123', 1, 1300)"));
  if (dm->IBTransactSQL.active()) dm->IBTransactSQL.commit();  // the list's snapshot
  dm->OrganizationsItem->Reopen();
  Document(71, {{"ORGANIZATION", "123"}});
  Read(71);
  const struct {
    const char* before;
    const char* after;
    bool modified;
  } cases[] = {
      {"УНК N9 Old. pay", "УНК N123 Org.  pay", true},
      {"", "УНК N123 Org. ", true},
      {"  ", "УНК N123 Org.   ", true},
      {"pay", "pay", false},
      {"УНК N123 Org. pay", "УНК N123 Org. pay", false},
      {"УНК без точки", "УНК N123 Org. УНК без точки", true},
      {"УНК N9 Old. a\r\nb", "УНК N123 Org.  ab", true},
  };
  for (const auto& c : cases) {
    model->Controls.PurposeText = QString::fromUtf8(c.before);
    model->Controls.PurposeModified = false;
    model->UpdatePurposeText();
    EXPECT_EQ(model->Controls.PurposeText, QString::fromUtf8(c.after)) << c.before;
    EXPECT_EQ(model->Controls.PurposeModified, c.modified) << c.before;
  }

  // A change of the organisation puts its prefix in; one outside the list leaves the text.
  model->Controls.PurposeText = QStringLiteral("УНК N123 Org. pay");
  Set("ORGANIZATION", 1001);
  EXPECT_EQ(model->Controls.PurposeText, QStringLiteral("УНК N1001 ГУ \"Демонстрационное учреждение\".  pay"));
  Set("ORGANIZATION", 999);
  EXPECT_EQ(model->Controls.PurposeText, QStringLiteral("УНК N1001 ГУ \"Демонстрационное учреждение\".  pay"));
  model->OrganizationExited();
  EXPECT_TRUE(model->MtDoc.FieldByName(QStringLiteral("NAMEORG")).IsNull());
  Set("ORGANIZATION", 123);
  model->OrganizationExited();
  EXPECT_EQ(Header("NAMEORG"), QStringLiteral("Org"));
}

TEST_F(HeaderRules, TheOwnAccountIsTheFirstStillOpenWhenTheProgramStarted) {
  // An account that the document's date still allows but that closed before the start.
  Exec(QStringLiteral("insert into BOACCOUNTS (ID, BOID, BANKCODEORG, ACCOUNTORG, KIND, STARTDATE, FINISHDATE, SEND, ISNEW) "
                      "select 1101, ID, '153001749', 'BY95AKBB36320000000000000085', 0, '2020-01-01', CURRENT_DATE - 5, 0, "
                      "0 from BO where FINID = 90100 and ORGANIZATION = 1001"));
  Document(72, {{"DOCDATE", "CURRENT_DATE - 10"}});
  Read(72);
  model->DocCodeChosen(2);
  EXPECT_EQ(Header("ACCOUNTPROVIDER"), QStringLiteral("BY69AKBB36320000000000000080"));
  EXPECT_EQ(Header("BANKCODEPROVIDER"), QStringLiteral("153001749"));
  EXPECT_EQ(Header("UNPPROVIDER"), QStringLiteral("190000001"));
  EXPECT_EQ(Header("NAMEPROVIDER"), QStringLiteral("ГУ \"Демонстрационное учреждение\""));
  EXPECT_EQ(Header("NAMEBANKPROVIDER"), QStringLiteral("ОАО \"Демобанк\""));
  EXPECT_EQ(Header("UNN2"), dm->OwnerUnp);

  ManualClock today(QDateTime(QDate(2030, 5, 6), QTime(15, 30)));
  model->TodayClock = &today;
  model->SetCurrentDay();
  EXPECT_EQ(model->MtDoc.FieldByName(QStringLiteral("DOCDATE")).AsDateTime(), QDateTime(QDate(2030, 5, 6), QTime()));
  Set("DOCDATE", QDate::currentDate().addDays(-10));

  model->StartDate = QDate::currentDate().addDays(-7);
  model->DocCodeChosen(1);
  EXPECT_EQ(Header("ACCOUNTPROVIDER"), QStringLiteral("BY95AKBB36320000000000000085"));

  // A payment to another party: the beneficiary is cleared and no own account copied.
  model->DocCodeChosen(3);
  EXPECT_EQ(model->DocCode(), 3);
  for (const char* f : {"BANKCODEPROVIDER", "ACCOUNTPROVIDER", "UNPPROVIDER"})
    EXPECT_TRUE(model->MtDoc.FieldByName(QLatin1String(f)).IsNull()) << f;
}

TEST_F(HeaderRules, TheAccountChecksKeepTheirTextsInTheErrorList) {
  const QString ownText = QStringLiteral("Cчет получателя не соответствует организации.");
  const QString closedText =
      QStringLiteral("Нельзя зарегистрировать документ на этот счет получателя, потому что он закрыт.");
  Document(73, {{"BANKCODEPROVIDER", "'153001749'"}, {"ACCOUNTPROVIDER", "'BY69AKBB36320000000000000080'"}});
  Read(73);
  EXPECT_TRUE(model->CheckOwnAccount(true));
  EXPECT_TRUE(model->ErrorStack().isEmpty());

  Set("ACCOUNTPROVIDER", QStringLiteral("BY91AKBB30120000000000000003"));
  Set("BANKCODEPROVIDER", QStringLiteral("153001369"));
  EXPECT_FALSE(model->CheckOwnAccount(true));
  EXPECT_EQ(model->ErrorStack(), QStringList{ownText});
  EXPECT_EQ(view.focused, QStringList{QStringLiteral("dbeAccountProvider")});
  EXPECT_FALSE(model->CheckAccountNotClosed(false));
  EXPECT_EQ(model->ErrorStack(), (QStringList{ownText, closedText}));
  EXPECT_EQ(view.info, closedText);
  EXPECT_TRUE(view.infoVisible);

  Set("ACCOUNTPROVIDER", QStringLiteral("BY21AKBB30120000000000000002"));
  EXPECT_TRUE(model->CheckAccountNotClosed(false));
  EXPECT_EQ(model->ErrorStack(), QStringList{ownText});
  Set("ACCOUNTPROVIDER", QString());
  EXPECT_FALSE(model->CheckOwnAccount(false)) << "the result stays";
  EXPECT_TRUE(model->ErrorStack().isEmpty()) << "a blank account takes the text away";
  EXPECT_FALSE(view.infoVisible);

  // A payment to another party has no own account to match.
  model->DocCodeChosen(3);
  Set("BANKCODEPROVIDER", QStringLiteral("153001369"));
  Set("ACCOUNTPROVIDER", QStringLiteral("BY21AKBB30120000000000000002"));
  EXPECT_TRUE(model->CheckOwnAccount(false));

  Set("PERSONALNUMBER", QVariant());
  EXPECT_FALSE(model->CheckPersonalNumber(false));
  EXPECT_EQ(model->ErrorStack(), QStringList{QStringLiteral("Не заполнен внешний номер.")});
  view.texts.insert(QStringLiteral("dbePersonalNumber"), QStringLiteral(" 7 "));
  EXPECT_TRUE(model->CheckPersonalNumber(false)) << "the editor's text counts";
  EXPECT_TRUE(model->ErrorStack().isEmpty());
}

TEST_F(HeaderRules, TheLookUpsOfABeneficiaryFilterByKindAndAccount) {
  Document(74, {{"SOURCE", "1"}, {"DOCCODE", "3"}, {"BANKCODEPROVIDER", "'153001749'"},
                {"ACCOUNTPROVIDER", "'BY77AKBB36020000000000000050'"}});
  Read(74);
  ASSERT_EQ(model->TypePayDoc(), TTypePayDoc::tpdfin);
  const std::optional<ProviderLookup> lookup = model->ActualBeneficiaryLookup();
  ASSERT_TRUE(lookup);
  EXPECT_EQ(lookup->BenefFilter,
            QStringLiteral("(([FB] = 'MB_FB ') or ([FB] = 'PR_FB ')or ([FB] = 'FSZN  ')) and ([BANKCODE] = '153001749') "
                           "and ([ACCOUNT] = 'BY77AKBB36020000000000000050')"));
  EXPECT_EQ(lookup->UnpField, QStringLiteral("FBENEF_UNN"));
  EXPECT_EQ(lookup->NameField, QStringLiteral("FBENEF_NAME"));
  EXPECT_EQ(model->MtDoc.State(), data::DataSetState::Edit);
  EXPECT_EQ(model->BeneficiaryLookup()->BenefFilter,
            QStringLiteral("([FB] = 'PR_B  ') or ([FB] = 'MB_B  ') or ([FB] = 'GUFSZN')"));

  // The financing source's beneficiaries are on the list.
  dm->VBenefItem->Open();
  const int before = Rows(dm->MtVBenef, lookup->BenefFilter);
  Beneficiary(QStringLiteral("PR_FB "), QStringLiteral("153001749"), QStringLiteral("BY77AKBB36020000000000000050"),
              QStringLiteral("100000201"));
  Beneficiary(QStringLiteral("PR_FB "), QStringLiteral("153001749"), QStringLiteral("BY77AKBB36020000000000000050"),
              QStringLiteral("100000202"));
  Beneficiary(QStringLiteral("PR_FB "), QStringLiteral("153001749"), QStringLiteral("BY61AKBB36020000000000000051"),
              QStringLiteral("100000203"));
  EXPECT_EQ(Rows(dm->MtVBenef, lookup->BenefFilter), before + 2);

  // An account with an apostrophe (an imported document) still gives a filter that reads.
  Set("ACCOUNTPROVIDER", QStringLiteral("BY60'X"));
  const QString filter = model->ActualBeneficiaryLookup()->BenefFilter;
  EXPECT_TRUE(filter.endsWith(QStringLiteral("([ACCOUNT] = 'BY60''X')"))) << filter.toStdString();
  EXPECT_EQ(Rows(dm->MtVBenef, filter), 0);
  EXPECT_NO_THROW(model->AfterBeneficiaryLookup());

  // Only a payment to another party is looked up.
  model->DocCodeChosen(1);
  EXPECT_FALSE(model->ActualBeneficiaryLookup());
  EXPECT_FALSE(model->BeneficiaryLookup());
}

TEST_F(HeaderRules, AfterTheBeneficiaryLookUpTheActualBeneficiaryFollowsTheKind) {
  // A tax payment to the one tax beneficiary of its bank and account.
  Document(75, {{"NALOGFLAG", "1"}, {"DOCCODE", "3"}, {"BANKCODEPROVIDER", "'153001749'"},
                {"ACCOUNTPROVIDER", "'BY90AKBB36020000000000000010'"}, {"UNPPROVIDER", "'100000035'"}});
  Read(75);
  ASSERT_EQ(model->TypePayDoc(), TTypePayDoc::tpdNalog);
  model->AfterBeneficiaryLookup();
  EXPECT_EQ(Header("FBENEF_UNN"), QStringLiteral("100000022"));
  EXPECT_EQ(Header("FBENEF_NAME"), QStringLiteral("Инспекция МНС по Центральному району"));
  EXPECT_EQ(Header("FBENEF_STATUS"), QStringLiteral("INN"));
  EXPECT_EQ(model->Controls.FBenefStatusIndex, 1);
  EXPECT_EQ(Header("NAMEBANKPROVIDER"), QStringLiteral("ОАО \"Демобанк\""));
  EXPECT_FALSE(dm->MtVBenef.Filtered()) << "the shared list goes back unfiltered";

  // A financing source paying to a social protection account: the actual beneficiary is typed.
  Document(76, {{"SOURCE", "1"}, {"DOCCODE", "3"}, {"BANKCODEPROVIDER", "'153001749'"},
                {"ACCOUNTPROVIDER", "'BY30AKBB36029450000000000020'"}, {"FBENEF_UNN", "'100000048'"}});
  Read(76);
  Beneficiary(QStringLiteral("FSZN  "), QStringLiteral("153001749"), QStringLiteral("BY30AKBB36029450000000000020"),
              QStringLiteral("100000048"));
  model->AfterBeneficiaryLookup();
  EXPECT_EQ(Header("FBENEF_UNN"), QString());
  EXPECT_TRUE(model->Controls.ActualBeneficiaryUnpLookup);
  EXPECT_EQ(Header("FBENEF_STATUS"), QStringLiteral("INN"));
}

TEST_F(HeaderRules, TheSourceOfFundsOfAnOffSystemDocumentGivesItsRemainder) {
  dm->Budget = 2;  // budgets 1 and 7 show the fund as text
  Choose(QStringLiteral("PAYDOC_GETEXTRABUDGET_FS2"), QStringLiteral("OSTATOK"), QStringLiteral("1000.5"));
  Read(1005);
  ASSERT_EQ(model->FAccessMode, 1);
  EXPECT_TRUE(model->Controls.SourceComboShown);
  EXPECT_EQ(model->Controls.SourceItems, (QStringList{QStringLiteral("Бюджет"), QStringLiteral("ВБС")}));
  EXPECT_EQ(model->Controls.SourceIndex, 0);
  EXPECT_TRUE(model->Controls.TotalShown);
  EXPECT_EQ(model->GetExtraBudgetRest(), 0);
  EXPECT_EQ(Calls(QStringLiteral("PAYDOC_GETEXTRABUDGET_FS2")), 0) << "item 0 asks nothing";

  model->SourceChosen(1);
  EXPECT_EQ(Header("MASKFS"), QStringLiteral("4"));
  EXPECT_DOUBLE_EQ(model->MtDoc.FieldByName(QStringLiteral("ALLSUMMOST")).AsFloat(), 600.5);
  EXPECT_EQ(model->MtDoc.FieldByName(QStringLiteral("ALLSUMMOST")).DataType(), data::FieldType::Float);
  EXPECT_TRUE(model->FChanged);
  EXPECT_EQ(model->Controls.StatusPanels[3], QStringLiteral("ВБС"));
  EXPECT_EQ(Calls(QStringLiteral("PAYDOC_GETEXTRABUDGET_FS2")), 1);

  Set("ALLSUMM", 1000.75);
  model->TotalExited();
  EXPECT_DOUBLE_EQ(model->MtDoc.FieldByName(QStringLiteral("ALLSUMMOST")).AsFloat(), -0.25);

  // A stored ВБС mask selects item 1 and shows its remainder at once.
  dm->Budget = 1;
  model->ShowSourcePanel();
  EXPECT_FALSE(model->Controls.SourceComboShown);
}

}  // namespace
