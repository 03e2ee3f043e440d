// The ВБС ГО register window's model against the test database with its overlay: the group of
// the document and its payment code, the total and the remainder, the rows' commands, the
// save routine's codes and server results, and the silent check of fund mask 2.
#include <gtest/gtest.h>

#include "common/logsink.h"
#include "common/vossel.h"
#include "core/app_settings.h"
#include "data/field.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/regdoc_check.h"
#include "paydocs/regdoc_test_helpers.h"
#include "paydocs/regdoc_vbs1_model.h"

namespace {

QString Text(int code) {
  QString text;
  DM->ErrCodeText(code, text);
  return text;
}

class VbsGo : public paytest::OffBudgetModelTest<RegDocVBS1Model, 1> {
 protected:
  QMap<QString, QString> VariantColumns() const override { return {{"MASKFS", "2"}, {"VBSGRP", "1"}}; }
};

// ---- groups

TEST_F(VbsGo, ANewDocumentTakesTheFirstGroupOfItsOrganisationAndItsPaymentCode) {
  const struct {
    const char* name;
    int organization;
    QStringList groups;
    QString group;
    QString code;
  } cases[] = {
      {"two groups that give a code, and one that does not", 1001, {"1", "2", "3"}, "1", "01001"},
      {"a single group", 1002, {"4"}, "4", "03003"},
      {"no group", 1003, {}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dm->Organization = c.organization;
    // Without a group the real procedure answers: no limit of group 0.
    Exec(QStringLiteral("delete from TEST_PROC_RESULT where PROC_NAME = 'PAYDOC_GETEXTRABUDGET_FS1'"));
    if (!c.groups.isEmpty()) RestIs(QStringLiteral("700"));
    auto fresh = std::make_unique<RegDocVBS1Model>(*dm, contracts.get());
    fresh->SetView(&view);
    ASSERT_TRUE(fresh->RegisterNewDocument(TTypePayDoc::tpdPayOther));
    EXPECT_EQ(fresh->GroupItems, c.groups);
    EXPECT_EQ(fresh->MtDoc.FieldByName(QStringLiteral("VBSGRP")).AsString(), c.group);
    EXPECT_EQ(fresh->MtDoc.FieldByName(QStringLiteral("ASSIGNMENTSYMBOL")).AsString().trimmed(), c.code);
    EXPECT_EQ(fresh->MtDoc.FieldByName(QStringLiteral("MASKFS")).AsInteger(), 2);
    EXPECT_EQ(fresh->MtDoc.FieldByName(QStringLiteral("KODPUR")).AsString(), QStringLiteral("OTHR"));
    EXPECT_TRUE(fresh->FChanged);
    // A new document starts with its one empty row of funds 1.
    ASSERT_EQ(fresh->MtScores.RecordCount(), 1);
    EXPECT_EQ(fresh->MtScores.FieldByName(QStringLiteral("FS")).AsInteger(), 1);
    EXPECT_EQ(fresh->Remainder(), c.groups.isEmpty() ? 0 : 7000000);
  }
}

TEST_F(VbsGo, TheGroupGivesThePaymentCodeOfTheDocumentsOwnOrganisation) {
  RestIs(QStringLiteral("1000"));
  Clean(100);
  Read(100);
  EXPECT_EQ(m->GroupItems, (QStringList{"1", "2", "3"}));
  m->GroupChosen(QStringLiteral("2"));
  EXPECT_EQ(Header("ASSIGNMENTSYMBOL"), QStringLiteral("02002"));
  EXPECT_TRUE(Calls("PAYDOC_GETEXTRABUDGET_FS1").contains(QStringLiteral("100;1001;2")));
  // A group that gives no code (income), or a typed code of none, keeps the code.
  m->GroupChosen(QStringLiteral("3"));
  EXPECT_EQ(Header("ASSIGNMENTSYMBOL"), QStringLiteral("02002"));
  m->GroupChosen(QStringLiteral("x"));
  EXPECT_EQ(Header("ASSIGNMENTSYMBOL"), QStringLiteral("02002"));
  EXPECT_EQ(Header("VBSGRP"), QStringLiteral("3"));

  // The current organisation is 1001; a document of 1002 offers and codes 1002's group.
  Clean(101, {{"ORGANIZATION", "1002"}, {"VBSGRP", "null"}, {"ASSIGNMENTSYMBOL", "null"}});
  Read(101);
  EXPECT_EQ(m->GroupItems, QStringList{"4"});
  m->GroupChosen(QStringLiteral("4"));
  EXPECT_EQ(Header("ASSIGNMENTSYMBOL"), QStringLiteral("03003"));
  // Back to a document of 1001: its groups again.
  Read(100);
  EXPECT_EQ(m->GroupItems, (QStringList{"1", "2", "3"}));
  m->GroupChosen(QStringLiteral("1"));
  EXPECT_EQ(Header("ASSIGNMENTSYMBOL"), QStringLiteral("01001"));
}

TEST_F(VbsGo, AnOrganisationTextThatIsNoCodeListsNoGroup) {
  testsupport::MessageBoxAnswerer answerer;
  Clean(110);
  Read(110);
  view.texts.insert(QStringLiteral("dbeOrganization"), QStringLiteral("12'3"));
  EXPECT_NO_THROW(m->FillGroupList());
  EXPECT_TRUE(m->GroupItems.isEmpty());
  EXPECT_TRUE(answerer.asked().isEmpty());
  view.texts.insert(QStringLiteral("dbeOrganization"), QStringLiteral("1002"));
  m->FillGroupList();
  EXPECT_EQ(m->GroupItems, QStringList{"4"});
}

// Leaving the organisation editor (the budget window's exit, and entering the rows grid)
// reads the groups of the organisation typed there.
TEST_F(VbsGo, LeavingTheOrganisationEditorReadsItsGroups) {
  Clean(112);
  Read(112);
  m->MtDoc.Edit();
  view.texts.insert(QStringLiteral("dbeOrganization"), QStringLiteral("1002"));
  m->OrganizationExited();
  EXPECT_EQ(m->GroupItems, QStringList{"4"});
}

// ---- beneficiaries

// After the bank code's look-up a tax document whose actual beneficiary is not in the list
// of the bank and account is emptied with the status item 0; an off-system order keeps its
// beneficiary (the budget window clears it).
TEST_F(VbsGo, TheBankCodesLookUpClearsOnlyATaxDocumentsUnknownActualBeneficiary) {
  struct Case {
    const char* name;
    QMap<QString, QString> columns;
    TTypePayDoc kind;
    bool cleared;
  };
  const QList<Case> cases = {
      {"tax", {{"DOCCODE", "3"}, {"NALOGFLAG", "1"}}, TTypePayDoc::tpdNalog, true},
      {"off-system", {{"VIEWOPERATION", "'99'"}, {"DOCCODE", "3"}, {"MASKFS", "1"}}, TTypePayDoc::tpdVsys, false},
  };
  int id = 114;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMap<QString, QString> columns = c.columns;
    columns.insert("FBENEF_UNN", "'999999999'");
    columns.insert("FBENEF_NAME", "'Нет такого'");
    columns.insert("FBENEF_STATUS", "'INN'");
    Clean(++id, columns);
    Read(id);
    m->SetTypePayDoc(c.kind);
    m->AfterBeneficiaryLookup();
    EXPECT_EQ(Header("FBENEF_UNN").isEmpty(), c.cleared);
    EXPECT_EQ(Header("FBENEF_NAME").isEmpty(), c.cleared);
    if (c.cleared) {
      EXPECT_EQ(m->Controls.FBenefStatusIndex, 0);
    }
    EXPECT_FALSE(dm->MtVBenef.Filtered()) << "the shared list goes back unfiltered";
  }
}

// ClearfBenef puts the status back to item 0 for a natural person too; unlocking a natural
// person's document opens its actual-beneficiary editors without the UNP look-up.
TEST_F(VbsGo, ANaturalPersonsActualBeneficiary) {
  Clean(118, {{"NALOGFLAG", "2"}, {"FBENEF_UNN", "'111111111'"}, {"FBENEF_NAME", "'Иванов'"}});
  Read(118);
  m->SetTypePayDoc(TTypePayDoc::tpdPers);
  m->UnlockControls();
  EXPECT_TRUE(m->Controls.ActualBeneficiaryEditable);
  EXPECT_FALSE(m->Controls.ActualBeneficiaryUnpLookup);
  EXPECT_TRUE(m->Controls.IdentifEnabled);
  m->ClearfBenef();
  EXPECT_EQ(Header("FBENEF_UNN"), QString());
  EXPECT_EQ(Header("FBENEF_NAME"), QString());
  EXPECT_EQ(m->Controls.FBenefStatusIndex, 0);
}

// ---- the total and the remainder

TEST_F(VbsGo, TheTotalFollowsTheRowsAndTheRemainderTheRestWhileTheDocumentCanBeSaved) {
  RestIs(QStringLiteral("1000"));
  Clean(120);
  ScoreRow(120, QStringLiteral("100"));
  ScoreRow(120, QStringLiteral("50"), QStringLiteral("10 9 1 1 1 0 0 1 10 4"));
  Clean(121, {{"STATEDOCCODE", "1"}, {"ALLSUMM", "7"}});
  ScoreRow(121, QStringLiteral("150"));
  for (int id : {120, 121}) {
    SCOPED_TRACE(id);
    Read(id);
    m->SetRemainder(123450000);
    m->MtDoc.Edit();  // saving is enabled while the document is edited
    m->RowsFooterRecalculated();
    if (id == 120) {
      EXPECT_EQ(m->MtDoc.FieldByName(QStringLiteral("ALLSUMM")).AsCurrency(), 1500000);
      EXPECT_EQ(m->Remainder(), 8500000);
    } else {
      EXPECT_EQ(m->MtDoc.FieldByName(QStringLiteral("ALLSUMM")).AsCurrency(), 70000);
      EXPECT_EQ(m->Remainder(), 123450000);
    }
  }
  // Without saving enabled nothing moves, unless forced.
  Read(120);
  m->SetRemainder(0);
  m->SyncSumAndRest(true, false);
  EXPECT_EQ(m->Remainder(), 0);
  m->SyncSumAndRest(true, true);
  EXPECT_EQ(m->Remainder(), 8500000);
}

// ---- rows

TEST_F(VbsGo, RowCommandsKeepOneEmptyRowAndTemplatesFillItFirst) {
  Clean(130);
  ScoreRow(130, QStringLiteral("0"), QStringLiteral("0 0 0 0 0 0 0 0 0 0"));
  Read(130);
  m->Controls.RowsGridEditable = true;
  // The empty row exists: adding goes to it.
  m->ActAddScoresExecute();
  EXPECT_EQ(m->MtScores.RecordCount(), 1);
  EXPECT_TRUE(LocateEmptyRow(m->MtScores, QStringLiteral("1"), true));
  m->MtScores.Cancel();

  // A template of two rows: the first fills the empty row, the second is appended; loading it
  // again adds nothing.
  data::MemTable items;
  for (const QString& f : ClassificationFields()) items.AddFieldDef(f, data::FieldType::Smallint);
  items.CreateTable();
  items.Open();
  for (const QString& codes : {QStringLiteral("10 9 1 1 1 0 0 1 10 3"), QStringLiteral("10 9 1 1 1 0 0 1 10 4")}) {
    items.Append();
    const QStringList c = codes.split(QLatin1Char(' '));
    for (int i = 0; i < 10; ++i) items.FieldByName(ClassificationFields()[i]).SetAsString(c[i]);
    items.Post();
  }
  m->MergeTemplateRows(items);
  EXPECT_EQ(m->MtScores.RecordCount(), 2);
  EXPECT_FALSE(LocateEmptyRow(m->MtScores, QStringLiteral("1"), true));
  m->MergeTemplateRows(items);
  EXPECT_EQ(m->MtScores.RecordCount(), 2);
  EXPECT_TRUE(m->IsModified());

  // Without an empty row a new one is appended with funds 1 and zeros.
  m->ActAddScoresExecute();
  m->MtScores.CheckBrowseMode();
  EXPECT_EQ(m->MtScores.RecordCount(), 3);
  EXPECT_TRUE(LocateEmptyRow(m->MtScores, QStringLiteral("1"), false));

  // "Обнулить строку" on a row with an amount.
  ASSERT_TRUE(m->MtScores.Locate(QStringLiteral("ITEM"), 4));
  m->MtScores.Edit();
  m->MtScores.FieldByName(QStringLiteral("TOTALSUM")).SetAsCurrency(1234500);
  m->MtScores.Post();
  m->ActClearRowExecute();
  for (const QString& f : ClassificationFields()) EXPECT_EQ(Cell(f.toLatin1().constData()), QStringLiteral("0")) << f.toStdString();
  EXPECT_EQ(m->MtScores.FieldByName(QStringLiteral("TOTALSUM")).AsCurrency(), 1234500);

  // The directory picker's group into the current row; another tag changes nothing.
  data::MemTable article;
  for (const char* f : {"ARTICLE", "SUBARTICLE", "ITEM"}) article.AddFieldDef(QLatin1String(f), data::FieldType::Integer);
  article.CreateTable();
  article.Open();
  article.Append();
  article.FieldByName(QStringLiteral("ARTICLE")).SetAsInteger(1);
  article.FieldByName(QStringLiteral("SUBARTICLE")).SetAsInteger(20);
  article.FieldByName(QStringLiteral("ITEM")).SetAsInteger(1);
  article.Post();
  m->Controls.PurposeModified = false;
  EXPECT_FALSE(m->ApplyClassifPick(7, article));
  EXPECT_TRUE(m->ApplyClassifPick(4, article));
  EXPECT_EQ(Cell("ARTICLE") + Cell("SUBARTICLE") + Cell("ITEM") + Cell("CHAPTER"), QStringLiteral("12010"));
  EXPECT_TRUE(m->Controls.PurposeModified);
}

TEST_F(VbsGo, ACopyOpensModifiedAndReadyToBeSaved) {
  RestIs(QStringLiteral("1000"));
  ServerAnswers(1);
  Clean(140, {{"ALLSUMM", "10"}});
  ScoreRow(140, QStringLiteral("10"));
  Read(140);
  m->FChanged = false;
  m->acCopyExecute();
  EXPECT_NE(m->FDocId, 140);
  EXPECT_EQ(m->FDocId, Column(m->FDocId, "ID").toInt());
  EXPECT_TRUE(m->FChanged);
  EXPECT_TRUE(m->Controls.SaveEnabled);
  EXPECT_TRUE(m->IsModified());
  EXPECT_EQ(m->Remainder(), 9900000);
}

// ---- the save routine

TEST_F(VbsGo, TheGroupTheRemainderAndTheDirectoriesGiveTheirCodes) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  ServerAnswers(1);
  // An empty group, though the remainder is positive.
  RestIs(QStringLiteral("1000"));
  Clean(150, {{"VBSGRP", "null"}, {"ALLSUMM", "10"}});
  ScoreRow(150, QStringLiteral("10"));
  EXPECT_TRUE(SaveDoc(150, false));
  EXPECT_TRUE(Has(Codes(150), -140)) << Codes(150).toStdString();
  EXPECT_FALSE(Has(Codes(150), -137));

  // A remainder below 0: interactively the save ends at the rows grid before the server check.
  RestIs(QStringLiteral("100"));
  Clean(151, {{"ALLSUMM", "150"}});
  ScoreRow(151, QStringLiteral("150"));
  view.focused.clear();
  const qint64 checks = ServerChecks();
  EXPECT_TRUE(SaveDoc(151, true));
  EXPECT_EQ(Codes(151), QStringLiteral("-137;"));
  EXPECT_EQ(State(151), -1);
  EXPECT_EQ(view.focused.last(), QStringLiteral("dbgScores"));
  EXPECT_EQ(ServerChecks(), checks);
  // Silently it goes on to the server check.
  EXPECT_TRUE(SaveDoc(151, false));
  EXPECT_TRUE(Has(Codes(151), -137)) << Codes(151).toStdString();
  EXPECT_EQ(ServerChecks(), checks + 1);

  // The single all-"0" row skips the directories, whatever funds it was stored with.
  RestIs(QStringLiteral("1000"));
  Clean(152);
  ScoreRow(152, QStringLiteral("0"), QStringLiteral("0 0 0 0 0 0 0 0 0 0"), 0);
  EXPECT_TRUE(SaveDoc(152, false));
  EXPECT_FALSE(Has(Codes(152), -130)) << Codes(152).toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("select FS from PAYMENTDOCSCORES where MASTERID = 152")).toInt(), 1);

  // A row whose article the directories lack.
  Clean(153, {{"ALLSUMM", "10"}});
  ScoreRow(153, QStringLiteral("10"), QStringLiteral("10 9 1 1 1 0 0 9 10 3"));
  view.reports.clear();
  EXPECT_TRUE(SaveDoc(153, true));
  EXPECT_EQ(Codes(153), QStringLiteral("-130;"));
  ASSERT_EQ(view.reports.size(), 1);
  EXPECT_TRUE(view.reports[0].startsWith(QStringLiteral("dbgScores: Группа: \"Ст\", \"Пст\", \"Эл\" отсутствует в справочнике")))
      << view.reports[0].toStdString();
}

TEST_F(VbsGo, TheServersResultAndTheOverdraft) {
  testsupport::MessageBoxAnswerer answerer(mb::IDYES);
  // Correct for the server, but the funds would be overdrawn: erroneous with -124 after the
  // window's own codes, the overdraft shown at the remainder.
  RestIs(QStringLiteral("100"));
  ServerAnswers(1);
  Clean(160, {{"ALLSUMM", "150.5"}});
  ScoreRow(160, QStringLiteral("150.5"));
  EXPECT_TRUE(SaveDoc(160, false));
  EXPECT_EQ(State(160), -1);
  EXPECT_EQ(Codes(160), QStringLiteral("-137;-124;"));
  EXPECT_TRUE(errors.endsWith(QStringLiteral("\t") + Text(-124) + QStringLiteral(" 50,5"))) << errors.toStdString();
  EXPECT_EQ(m->StateDocCode(), -1);
  EXPECT_EQ(EDocsOf(160), 0);

  RestIs(QStringLiteral("1000"));
  const struct {
    const char* name;
    int result;
    int state;
    QString report;   // the editor and text; empty: none
    bool box;         // a message box
  } cases[] = {
      {"correct", 1, 0, QString(), false},
      {"-19 is correct, without a message", -19, 0, QString(), false},
      {"-17 at the rows", -17, -1, QStringLiteral("dbgScores: ") + Text(-17), false},
      {"-24 has no editor", -24, -1, QString(), true},
  };
  int id = 170;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(QStringLiteral("delete from TEST_PROC_RESULT where PROC_NAME = 'PAYDOC_CHECKANDUPDATE_FS1_FB'"));
    ServerAnswers(c.result);
    Clean(++id, {{"ALLSUMM", "10"}, {"DATECOMMIDITY", "CURRENT_DATE"}});
    ScoreRow(id, QStringLiteral("10"));
    view.reports.clear();
    const int asked = answerer.asked().size();
    EXPECT_TRUE(SaveDoc(id, true));
    EXPECT_EQ(State(id), c.state);
    EXPECT_EQ(view.reports, c.report.isEmpty() ? QStringList() : QStringList{c.report});
    EXPECT_EQ(answerer.asked().size() > asked, c.box);
    if (c.state == 0) {
      EXPECT_EQ(EDocsOf(id), 1);
    }
  }
}

// ---- the look-ups and the lock warning

TEST_F(VbsGo, AnOffSystemOrderIsShownWithTheVsysKindAndItsLookUp) {
  Clean(180, {{"VIEWOPERATION", "'99'"}, {"DOCCODE", "3"}, {"MASKFS", "1"}});
  Read(180);
  EXPECT_EQ(m->TypePayDoc(), TTypePayDoc::tpdVsys);
  const std::optional<ProviderLookup> lookup = m->ActualBeneficiaryLookup();
  ASSERT_TRUE(lookup);
  EXPECT_TRUE(lookup->BenefFilter.startsWith(QStringLiteral("([FB] = 'VB1_FB') and ([BANKCODE] = '153001749')")))
      << lookup->BenefFilter.toStdString();
  EXPECT_EQ(m->ProviderFilterOfKind(TTypePayDoc::tpdVsys), QString());
  EXPECT_TRUE(m->Controls.Caption.startsWith(QStringLiteral("Регистрация расчетных документов (ВБС ГО):  ")));
  EXPECT_TRUE(m->Controls.StatusPanels[1].endsWith(QStringLiteral(" (ВНЕБЮДЖЕТ)")));

  testsupport::MessageBoxAnswerer answerer;
  Clean(181);
  LockElsewhere(181);
  Read(181);
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_TRUE(answerer.asked()[0].text.startsWith(QStringLiteral("ВНИМАНИЕ !!!! \r\nДокумент заблокирован другим пользователем:\r\n")));
}

// ---- the silent check of mask 2

TEST_F(VbsGo, TheMainDataModuleChecksFundMask2DocumentsSilently) {
  RecordingLogSink log;
  auto check = InstallVbsGoDocumentCheck(*dm, contracts.get());
  RestIs(QStringLiteral("1000"));
  ServerAnswers(1);
  Clean(190, {{"STATEDOCCODE", "-2"}, {"ALLSUMM", "99"}});
  ScoreRow(190, QStringLiteral("10"));
  QString text;
  EXPECT_EQ(dm->CheckPaymentDoc(190, text), 0);
  ASSERT_NE(check->Instance(), nullptr);
  EXPECT_EQ(check->Instance()->Name, QStringLiteral("CheckFrmVBS1"));
  EXPECT_TRUE(check->Instance()->Hidden);
  EXPECT_TRUE(log.lines.contains(QStringLiteral("Сумма документа не совпадает с суммой детальных строк. - 190")))
      << log.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Column(190, "ALLSUMM").toDouble(), 10.0);
  EXPECT_EQ(MyLocks(190), 0);
  EXPECT_EQ(Calls("PAYDOC_CHECKANDUPDATE_FS1_FB").size(), 1);
  check.reset();
  EXPECT_EQ(dm->CheckPaymentDoc(190, text), -5);
}

}  // namespace
