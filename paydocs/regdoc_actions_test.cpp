// The enabling rules of the register window's commands, and the commands of the
// classification rows, through the model.
#include <gtest/gtest.h>

#include <functional>

#include "common/logsink.h"
#include "data/field.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/regdoc_test_helpers.h"

namespace {

using paytest::ModelTest;

class Enabling : public ModelTest {
 protected:
  void Edit() {
    model->MtDoc.Edit();
    model->MtDoc.FieldByName(QStringLiteral("PERSONALNUMBER")).SetAsString(QStringLiteral("12"));
  }
};

// The budget's options as the treasury listener would give them: no signed e-documents.
class NoSigning : public IBudgetCryptSource {
 public:
  std::optional<TBudgetCryptOptions> BudgetCryptOptions(int budget) const override {
    return TBudgetCryptOptions{budget, 0, 0};
  }
};

TEST_F(Enabling, EveryCommandFollowsItsRule) {
  testsupport::MessageBoxAnswerer answerer;  // the lock warning of mode 2
  NoSigning noSigning;
  const quint16 all = 0xFFFF;
  auto without = [](int right) { return quint16(0xFFFF & ~(1u << right)); };
  const struct Case {
    const char* name;
    const char* action;
    QMap<QString, QString> columns;  // of the document read
    int signCount;                   // of its e-document; -1: none
    std::function<void()> then;
    bool enabled;
  } cases[] = {
      {"new: the right to edit", "acNewDoc", {}, -1, nullptr, true},
      {"new: without it", "acNewDoc", {}, -1, [&] { SecurityMgr.Rights = without(urDocEdit); }, false},

      {"save: nothing changed", "acSave", {}, -1, nullptr, false},
      {"save: changed, ready", "acSave", {}, -1, [this] { Edit(); }, true},
      {"save: changed, imported", "acSave", {{"STATEDOCCODE", "-2"}}, -1, [this] { Edit(); }, true},
      {"save: changed, unsigned e-document", "acSave", {}, 0, [this] { Edit(); }, true},
      {"save: the rows changed", "acSave", {}, -1, [this] { model->FRowsModified = true; }, true},
      {"save: changed, sent", "acSave", {{"STATEDOCCODE", "1"}}, -1,
       [this] {
         model->FormLocked = false;
         Edit();
       },
       false},
      {"save: changed, signed", "acSave", {}, 1,
       [this] {
         model->FormLocked = false;
         Edit();
       },
       false},
      {"save: changed, currency inactive", "acSave", {}, -1,
       [this] {
         Edit();
         dm->CurrencyActive = false;
       },
       false},
      {"save: changed, locked look", "acSave", {}, -1,
       [this] {
         Edit();
         model->FormLocked = true;
       },
       false},

      {"print: saved", "acPrint", {}, -1, nullptr, true},
      {"print: save pending", "acPrintOfficial", {}, -1, [this] { Edit(); }, false},
      {"print: no kind", "acPrint", {{"DOCCODE", "0"}}, -1, nullptr, false},

      {"copy", "acCopy", {}, -1, nullptr, true},
      {"copy: no kind", "acCopy2", {{"DOCCODE", "0"}}, -1, nullptr, false},
      {"copy: without the right to edit", "acCopy", {}, -1, [&] { SecurityMgr.Rights = without(urDocEdit); }, false},
      {"copy: currency inactive", "acCopy2", {}, -1, [this] { dm->CurrencyActive = false; }, false},

      {"sign: unsigned", "acECP", {}, 0, nullptr, true},
      {"sign: no e-document", "acECP", {}, -1, nullptr, false},
      {"sign: signed", "acECP", {}, 1, nullptr, false},
      {"sign: erroneous", "acECP", {{"STATEDOCCODE", "-1"}}, 0, nullptr, false},
      {"sign: save pending", "acECP", {}, 0, [this] { Edit(); }, false},
      {"sign: without the right", "acECP", {}, 0, [&] { SecurityMgr.Rights = without(urSign); }, false},
      {"sign: a budget without signed e-documents", "acECP", {}, 0, [&] { dm->SetBudgetCryptSource(&noSigning); },
       false},
      {"sign: locked elsewhere", "acECP", {}, 0,
       [this] {
         LockElsewhere(model->FDocId);
         model->LoadDocument();
         EXPECT_EQ(model->FAccessMode, 2);
       },
       false},
      {"unsign: signed", "aUnEcp", {}, 1, nullptr, true},
      {"unsign: unsigned", "aUnEcp", {}, 0, nullptr, false},
      {"unsign: signed, locked elsewhere", "aUnEcp", {}, 1,
       [this] {
         LockElsewhere(model->FDocId);
         model->LoadDocument();
         EXPECT_EQ(model->FAccessMode, 2);
       },
       false},

      {"delete: own, ready", "acDelete", {}, -1, nullptr, true},
      {"delete: erroneous", "acDelete", {{"STATEDOCCODE", "-1"}}, -1, nullptr, true},
      {"delete: another user's", "acDelete", {{"USERNAME", "'SOMEONE'"}}, -1,
       [&] { SecurityMgr.Rights = without(urOthersDocs); }, false},
      {"delete: another user's, with the right", "acDelete", {{"USERNAME", "'SOMEONE'"}}, -1, nullptr, true},
      {"delete: sent", "acDelete", {{"STATEDOCCODE", "2"}}, -1, nullptr, false},
      {"delete: signed", "acDelete", {}, 1, nullptr, false},
      {"delete: no kind", "acDelete", {{"DOCCODE", "0"}}, -1, nullptr, false},

      {"cancellation request: 4", "acReqDocCancel", {{"STATEDOCCODE", "4"}}, -1, nullptr, true},
      {"cancellation request: 5", "acReqDocCancel", {{"STATEDOCCODE", "5"}}, -1, nullptr, true},
      {"cancellation request: 7", "acReqDocCancel", {{"STATEDOCCODE", "7"}}, -1, nullptr, true},
      {"cancellation request: 6", "acReqDocCancel", {{"STATEDOCCODE", "6"}}, -1, nullptr, false},
      {"cancellation request: 0", "acReqDocCancel", {}, -1, nullptr, false},

      {"e-document copy", "acViewED", {}, 0, nullptr, true},
      {"e-document copy: none", "acViewED", {}, -1, nullptr, false},

      {"Excel: template, ready", "ActPPtoExcel", {}, -1, [this] { model->FHasExcelTemplate = true; }, true},
      {"Excel: template, erroneous", "ActPPtoExcel", {{"STATEDOCCODE", "-1"}}, -1,
       [this] { model->FHasExcelTemplate = true; }, false},
      {"Excel: no template", "ActPPtoExcel", {}, -1, nullptr, false},

      {"plans", "acShowPlan", {}, -1, nullptr, true},
      {"plans: budget 7", "acShowPlan", {}, -1, [this] { dm->Budget = 7; }, false},
      {"contract remainders: budget 7", "acOstDog", {}, -1, [this] { dm->Budget = 7; }, false},

      {"today", "BtnSetCurrDay", {}, -1, nullptr, true},
      {"today: sent", "BtnSetCurrDay", {{"STATEDOCCODE", "1"}}, -1, nullptr, false},
      {"today: signed", "BtnSetCurrDay", {}, 1, nullptr, false},
      {"today: date editor disabled", "BtnSetCurrDay", {}, -1, [this] { model->Controls.DateEditorEnabled = false; },
       false},

      {"add row: editable", "ActAddScores", {}, -1, nullptr, true},
      {"add row: read-only", "ActAddScores", {{"STATEDOCCODE", "3"}}, -1, nullptr, false},
      {"add row: off-system", "ActAddScores", {{"VIEWOPERATION", "'99'"}}, -1, nullptr, false},
      {"add row: grid disabled", "ActAddScores", {}, -1, [this] { model->Controls.RowsGridEnabled = false; }, false},
      {"delete row: one row", "ActDeleteScores", {}, -1, nullptr, false},
      {"delete row: two rows", "ActDeleteScores", {}, -1, [this] {
         Row(model->FDocId, QStringLiteral("1"));
         Read(model->FDocId);
       },
       true},
      {"post row: browsing", "ActPostScores", {}, -1, nullptr, false},
      {"post row: editing", "ActPostScores", {}, -1, [this] { model->MtScores.Edit(); }, true},
      {"post row: editing, read-only", "ActPostScores", {{"STATEDOCCODE", "3"}}, -1, [this] { model->MtScores.Edit(); },
       false},
  };
  int id = 100;
  for (const Case& c : cases) {
    ++id;
    SecurityMgr.Rights = all;
    dm->CurrencyActive = true;
    dm->Budget = 1;
    dm->SetBudgetCryptSource(nullptr);
    Document(id, c.columns);
    Row(id, QStringLiteral("0"));
    if (c.signCount >= 0) EDoc(id, c.signCount);
    model = NewModel();
    Read(id);
    if (c.then) c.then();
    const QMap<QString, bool> on = model->UpdateActions();
    ASSERT_TRUE(on.contains(QLatin1String(c.action))) << c.action;
    EXPECT_EQ(on.value(QLatin1String(c.action)), c.enabled) << c.name;
  }
  dm->SetBudgetCryptSource(nullptr);
}

// ---- the rows commands

class RowCommands : public ModelTest {
 protected:
  // A row of ten codes "0" and no funds: the document's empty row.
  void EmptyRow(int docId) {
    Exec(QStringLiteral("insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                        "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM, CURRENCYCODE) values (%1, 0, 0, 0, 0, 0, 0, "
                        "0, 0, 0, 0, 0, 0, 933)")
             .arg(docId));
  }
  QString Rows(const char* field) {
    QStringList out;
    const data::Field& f = model->MtScores.FieldByName(QLatin1String(field));
    for (int r = 0; r < model->MtScores.ViewRowCount(); ++r) out << f.ValueAt(r).toString();
    return out.join(QLatin1Char(','));
  }
  int StoredRows(int docId) {
    return Scalar(QStringLiteral("select count(*) from PAYMENTDOCSCORES where MASTERID = %1").arg(docId)).toInt();
  }
  int State(int id) { return Scalar(QStringLiteral("select STATEDOCCODE from PAYMENTDOC where ID = %1").arg(id)).toInt(); }
};

TEST_F(RowCommands, ADocumentHasOneEmptyRowAtMost) {
  Document(120);
  EmptyRow(120);
  Read(120);
  model->ActAddScoresExecute();
  EXPECT_EQ(model->MtScores.RecordCount(), 1);
  model->FRowsItem->Append();  // the rows item's own new row
  EXPECT_EQ(model->MtScores.RecordCount(), 1);
  EXPECT_FALSE(model->FRowsModified);
}

TEST_F(RowCommands, ANewRowTakesThePaymentCurrencyTheFundsAndZeros) {
  Document(121, {{"CURRENCYCODE", "974"}});
  Row(121, QStringLiteral("10"));
  Read(121);
  model->MtScores.SortFields = QStringLiteral("CHAPTER");
  model->MtScores.SortDescending = true;
  model->ActAddScoresExecute();
  ASSERT_EQ(model->MtScores.RecordCount(), 2);
  const data::MemTable& rows = model->MtScores;
  EXPECT_LT(rows.FieldByName(QStringLiteral("ID")).AsInteger(), 0);
  EXPECT_EQ(rows.FieldByName(QStringLiteral("CURRENCYCODE")).AsInteger(), 974);
  EXPECT_EQ(rows.FieldByName(QStringLiteral("FS")).AsInteger(), 0);
  for (const QString& code : ClassificationFields()) EXPECT_EQ(rows.FieldByName(code).AsString(), QStringLiteral("0")) << code.toStdString();
  EXPECT_EQ(rows.FieldByName(QStringLiteral("TOTALSUM")).AsCurrency(), 0);
  EXPECT_FALSE(rows.FieldByName(QStringLiteral("TOTALSUM")).IsNull());
  EXPECT_TRUE(model->FRowsModified);
  EXPECT_FALSE(model->FFillingRows);
  EXPECT_EQ(rows.State(), data::DataSetState::Edit);
  EXPECT_EQ(view.focused, QStringList{QStringLiteral("dbgScores")});
  EXPECT_EQ(view.gridEdits, QStringList{QStringLiteral("begin dbgScores")});
  EXPECT_EQ(rows.SortFields, QStringLiteral("CHAPTER"));
  EXPECT_TRUE(rows.SortDescending);
  EXPECT_TRUE(model->acSaveEnabled());
  EXPECT_TRUE(model->ActPostScoresEnabled());

  // The new row is the empty row now: no second one.
  model->ActAddScoresExecute();
  EXPECT_EQ(model->MtScores.RecordCount(), 2);
  EXPECT_EQ(model->MtScores.State(), data::DataSetState::Browse) << "the pending row was posted";
  EXPECT_EQ(StoredRows(121), 1) << "nothing stored before a save";
}

TEST_F(RowCommands, RowsAlikeTakeNoNewOne) {
  Document(122, {{"ALLSUMM", "10"}});
  for (int i = 0; i < 2; ++i)
    Exec(QStringLiteral("insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                        "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM, CURRENCYCODE) values (122, 10, 9, 1, 1, 1, 0, "
                        "0, 7, 10, 1, 0, 5, 933)"));
  Read(122);
  model->ActAddScoresExecute();
  EXPECT_EQ(model->MtScores.RecordCount(), 2);
  EXPECT_FALSE(model->FRowsModified);
}

TEST_F(RowCommands, TheLastRowStaysAndANewOneGoesFromMemory) {
  testsupport::MessageBoxAnswerer answerer(mb::IDCANCEL);
  Document(123);
  Row(123, QStringLiteral("10"));
  Read(123);
  model->ActDeleteScoresExecute();
  EXPECT_EQ(model->MtScores.RecordCount(), 1);
  EXPECT_TRUE(answerer.asked().isEmpty()) << "not even asked";

  model->ActAddScoresExecute();
  model->ActPostScoresExecute();
  model->FRowsModified = false;
  model->ActDeleteScoresExecute();
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].text, QStringLiteral("Удалить запись?  "));
  EXPECT_EQ(answerer.asked()[0].caption, QString());
  EXPECT_EQ(answerer.asked()[0].flags, mb::OKCANCEL | mb::ICONINFORMATION);
  EXPECT_EQ(model->MtScores.RecordCount(), 2) << "cancelled";

  answerer.setAnswer(mb::IDOK);
  model->ActDeleteScoresExecute();
  EXPECT_EQ(model->MtScores.RecordCount(), 1);
  EXPECT_GT(model->MtScores.FieldByName(QStringLiteral("ID")).AsInteger(), 0) << "the new row went";
  EXPECT_TRUE(model->FRowsModified);
  EXPECT_EQ(StoredRows(123), 1);
  EXPECT_EQ(State(123), 0) << "a row that was never stored changes nothing stored";
}

TEST_F(RowCommands, APostedRowGetsItsRemaindersAgainAndAStoredNewRowDropsTheEDocument) {
  Choose(QStringLiteral("SP_GETPOSSIBLESUM"), QStringLiteral("OSTATOK"), QStringLiteral("1000"));
  Choose(QStringLiteral("SP_GETPOSSIBLECONTRSUM"), QStringLiteral("OSTATOK"), QStringLiteral("600"));
  Choose(QStringLiteral("SP_GETRESERVSUM"), QStringLiteral("OSTATOK"), QStringLiteral("0"));
  Document(124, {{"ALLSUMM", "100"}});
  Row(124, QStringLiteral("100"));
  EDoc(124, 0);
  Read(124);
  ASSERT_DOUBLE_EQ(model->MtScores.FieldByName(QStringLiteral("OSTATOK")).AsFloat(), 900);
  model->MtScores.Edit();
  model->MtScores.FieldByName(QStringLiteral("TOTALSUM")).SetAsCurrency(2500000);
  model->ActPostScoresExecute();
  EXPECT_DOUBLE_EQ(model->MtScores.FieldByName(QStringLiteral("OSTATOK")).AsFloat(), 750);
  EXPECT_DOUBLE_EQ(model->MtScores.FieldByName(QStringLiteral("CONTROSTATOK")).AsFloat(), 350);

  model->ActAddScoresExecute();
  model->MtScores.FieldByName(QStringLiteral("CHAPTER")).SetAsInteger(10);
  model->ActPostScoresExecute();
  EXPECT_EQ(EDocsOf(124), 1) << "in memory only, so far";
  ASSERT_TRUE(model->FRowsItem->ApplyUpdates());
  EXPECT_EQ(StoredRows(124), 2);
  EXPECT_EQ(EDocsOf(124), 0) << "the inserted row made the e-document stale";
}

TEST_F(RowCommands, DeletingAStoredRowOfAReadyDocumentMakesItErroneousAtOnce) {
  testsupport::MessageBoxAnswerer answerer(mb::IDOK);
  Document(125, {{"ALLSUMM", "30"}});
  Row(125, QStringLiteral("10"));
  Row(125, QStringLiteral("20"));
  EDoc(125, 0);
  Read(125);
  ASSERT_EQ(model->StateDocCode(), 0);
  const QString letter = model->MtDoc.FieldByName(QStringLiteral("ACTION")).AsString();
  model->MtScores.First();
  const int gone = model->MtScores.FieldByName(QStringLiteral("ID")).AsInteger();
  model->ActDeleteScoresExecute();
  EXPECT_EQ(StoredRows(125), 1);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from PAYMENTDOCSCORES where ID = %1").arg(gone)).toInt(), 0);
  EXPECT_EQ(State(125), -1);
  EXPECT_EQ(model->StateDocCode(), -1);
  EXPECT_EQ(model->Stored().Header.value(QStringLiteral("STATEDOCCODE")).toInt(), -1);
  EXPECT_EQ(model->MtDoc.FieldByName(QStringLiteral("ACTION")).AsString(), letter) << "not an edit of the operator's";
  EXPECT_EQ(model->Controls.Caption, QStringLiteral("Регистрация расчетных документов:  Ошибочный_-1"));
  EXPECT_EQ(EDocsOf(125), 0);
  EXPECT_TRUE(model->FRowsModified);
  EXPECT_EQ(model->MtScores.RecordCount(), 1);

  // An erroneous document keeps its state; the row goes all the same.
  Document(126, {{"STATEDOCCODE", "-1"}});
  Row(126, QStringLiteral("10"));
  Row(126, QStringLiteral("20"));
  Read(126);
  model->ActDeleteScoresExecute();
  EXPECT_EQ(StoredRows(126), 1);
  EXPECT_EQ(State(126), -1);
}

TEST_F(RowCommands, ADeleteTheDatabaseRefusesChangesNothing) {
  testsupport::MessageBoxAnswerer answerer(mb::IDOK);
  RecordingLogSink log;
  Document(127, {{"ALLSUMM", "30"}});
  Row(127, QStringLiteral("10"));
  Row(127, QStringLiteral("20"));
  EDoc(127, 0);
  Read(127);
  // The state of the document cannot be written: the row's delete is undone with it.
  Exec(QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID, ERROR_TEXT) values ('PAYMENTDOC', 127, 'Документ занят')"));
  model->FRowsModified = false;
  model->ActDeleteScoresExecute();
  EXPECT_EQ(StoredRows(127), 2);
  EXPECT_EQ(State(127), 0);
  EXPECT_EQ(model->StateDocCode(), 0);
  EXPECT_EQ(model->MtScores.RecordCount(), 2);
  EXPECT_EQ(EDocsOf(127), 1);
  EXPECT_FALSE(model->FRowsModified);
  EXPECT_FALSE(model->IBTransactRegDoc.active());
  ASSERT_EQ(answerer.asked().size(), 2);
  EXPECT_TRUE(answerer.asked()[1].text.contains(QStringLiteral("Документ занят"))) << answerer.asked()[1].text.toStdString();
  EXPECT_EQ(log.errors.size(), 1);
}

TEST_F(RowCommands, ThePickerWritesIntoTheRowsOrLeavesThemAsTheyWere) {
  Document(128, {{"DOCDATE", "'2024-03-05'"}, {"SOURCE", "0"}});
  Read(128);
  ASSERT_EQ(model->MtScores.RecordCount(), 0);
  ClassificationPick given;
  auto cancel = [&](ClassificationPick& pick) {
    given = pick;
    return false;
  };
  model->PickClassification(cancel);
  EXPECT_EQ(given.Rows, &model->MtScores);
  EXPECT_EQ(given.DocDate, QDate(2024, 3, 5));
  EXPECT_EQ(given.Organization, 1001);
  EXPECT_EQ(given.SecondRows, nullptr);
  EXPECT_EQ(model->MtScores.RecordCount(), 0) << "the row appended for the picker went again";

  model->PickClassification([](ClassificationPick& pick) {
    EXPECT_EQ(pick.Rows->RecordCount(), 1);
    pick.Rows->Edit();
    pick.Rows->FieldByName(QStringLiteral("CHAPTER")).SetAsInteger(10);
    pick.Rows->FieldByName(QStringLiteral("ARTICLE")).SetAsInteger(45);
    pick.Rows->Post();
    return true;
  });
  ASSERT_EQ(model->MtScores.RecordCount(), 1);
  EXPECT_EQ(Rows("CHAPTER"), QStringLiteral("10"));
  EXPECT_EQ(Rows("FS"), QStringLiteral("0"));
  EXPECT_TRUE(model->FRowsModified);

  // With rows, a cancelled pick appends nothing.
  model->PickClassification(cancel);
  EXPECT_EQ(model->MtScores.RecordCount(), 1);
}

}  // namespace
