// The rows of the register window's model after a read: their remainders from the overlay's
// sums, the check of the total against them, and the error display.
#include <gtest/gtest.h>

#include "common/logsink.h"
#include "data/field.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "paydocs/regdoc_test_helpers.h"

namespace {

class RowsAndErrors : public paytest::ModelTest {
 protected:
  double Column(const char* field) { return model->MtScores.FieldByName(QLatin1String(field)).AsFloat(); }
  qint64 Total() { return model->MtDoc.FieldByName(QStringLiteral("ALLSUMM")).AsCurrency(); }
};

TEST_F(RowsAndErrors, RemaindersFollowTheSumsOfTheDatabaseInEditableStates) {
  Choose(QStringLiteral("SP_GETPOSSIBLESUM"), QStringLiteral("OSTATOK"), QStringLiteral("1000"));
  Choose(QStringLiteral("SP_GETPOSSIBLECONTRSUM"), QStringLiteral("OSTATOK"), QStringLiteral("600"));
  Choose(QStringLiteral("SP_GETRESERVSUM"), QStringLiteral("OSTATOK"), QStringLiteral("50.25"));
  for (int state : {-2, -1, 0}) {
    const int id = 80 + state;
    Document(id, {{"STATEDOCCODE", QString::number(state)}, {"ALLSUMM", "320"}});
    Row(id, QStringLiteral("320"), 45);
    Read(id);
    ASSERT_EQ(model->MtScores.RecordCount(), 1) << state;
    EXPECT_DOUBLE_EQ(Column("OSTATOK"), 680) << state;
    EXPECT_DOUBLE_EQ(Column("CONTROSTATOK"), 280) << state;
    EXPECT_DOUBLE_EQ(Column("FREEOSTATOK"), 229.75) << state;
    EXPECT_EQ(model->MtScores.FieldByName(QStringLiteral("GRP")).AsInteger(), 2) << state;
    EXPECT_EQ(model->FReserveSum, 502500) << state;
    EXPECT_FALSE(model->FRowsModified) << state;
    EXPECT_FALSE(model->FFillingRows) << state;
  }

  // A sent document: only the article's group.
  Document(90, {{"STATEDOCCODE", "1"}, {"ALLSUMM", "100"}});
  Row(90, QStringLiteral("100"), 95);
  Read(90);
  EXPECT_TRUE(model->MtScores.FieldByName(QStringLiteral("OSTATOK")).IsNull());
  EXPECT_EQ(model->MtScores.FieldByName(QStringLiteral("GRP")).AsInteger(), 6);

  // The operator's change of a row recomputes that row.
  Read(80);
  model->MtScores.Edit();
  model->MtScores.FieldByName(QStringLiteral("TOTALSUM")).SetAsCurrency(1000000);
  model->MtScores.Post();
  EXPECT_DOUBLE_EQ(Column("OSTATOK"), 900);
  EXPECT_DOUBLE_EQ(Column("FREEOSTATOK"), 449.75);
}

TEST_F(RowsAndErrors, ARowsRemaindersCostThreeCallsOnARead) {
  Document(91, {{"ALLSUMM", "30"}});
  for (int i = 0; i < 3; ++i) Row(91, QStringLiteral("10"));
  Read(91);
  // The overlay numbers the calls per attachment: the model's is the main data module's.
  db::Transaction t(dm->IBDB);
  db::Statement s(t, QStringLiteral("select RDB$GET_CONTEXT('USER_SESSION', 'TEST_CALLS_SP_GETPOSSIBLESUM'), "
                                    "RDB$GET_CONTEXT('USER_SESSION', 'TEST_CALLS_SP_GETPOSSIBLECONTRSUM'), "
                                    "RDB$GET_CONTEXT('USER_SESSION', 'TEST_CALLS_SP_GETRESERVSUM') from RDB$DATABASE"));
  s.open();
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(s.field(0).asString(), QStringLiteral("3"));
  EXPECT_EQ(s.field(1).asString(), QStringLiteral("3"));
  EXPECT_EQ(s.field(2).asString(), QStringLiteral("3"));
}

TEST_F(RowsAndErrors, TheTotalFollowsTheRowsOnceARead) {
  RecordingLogSink log;
  Document(92, {{"ALLSUMM", "100"}});
  Row(92, QStringLiteral("60"));
  Row(92, QStringLiteral("30"));
  Read(92);
  EXPECT_EQ(Total(), 900000) << "a fresh model puts the total right, quietly";
  EXPECT_TRUE(log.lines.isEmpty());
  EXPECT_EQ(Scalar(QStringLiteral("select ALLSUMM from PAYMENTDOC where ID = 92")).toDouble(), 100) << "in memory only";

  // The check itself, with the save command enabled.
  model->Controls.SaveEnabled = true;
  model->MtDoc.Edit();
  model->MtDoc.FieldByName(QStringLiteral("ALLSUMM")).SetAsCurrency(1000000);
  model->MtDoc.Post();
  model->CheckDocSumWithRows(false, false);
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("Сумма документа не совпадает с суммой детальных строк.")});
  EXPECT_EQ(Total(), 1000000) << "without fix";
  model->CheckDocSumWithRows(true, false);
  EXPECT_EQ(log.lines.size(), 2);
  EXPECT_EQ(Total(), 900000);
  EXPECT_EQ(model->MtDoc.State(), data::DataSetState::Browse) << "posted again by the check";
  EXPECT_EQ(model->FRowsSum, 900000);

  // Without a sum footer the stored rows count, not the ones in memory.
  const qint64 changed = 900000 - model->MtScores.FieldByName(QStringLiteral("TOTALSUM")).AsCurrency() + 100000;
  model->MtScores.Edit();
  model->MtScores.FieldByName(QStringLiteral("TOTALSUM")).SetAsCurrency(100000);
  model->MtScores.Post();
  EXPECT_EQ(model->RowsFooterSum(), changed);
  model->CheckDocSumWithRows(true, true);
  EXPECT_EQ(Total(), changed);
  model->HasSumFooter = false;
  model->CheckDocSumWithRows(true, true);
  EXPECT_EQ(Total(), 900000);
  model->HasSumFooter = true;

  // A disabled save command leaves it alone.
  model->Controls.SaveEnabled = false;
  model->MtScores.Edit();
  model->MtScores.FieldByName(QStringLiteral("TOTALSUM")).SetAsCurrency(200000);
  model->MtScores.Post();
  model->CheckDocSumWithRows(true, false);
  EXPECT_EQ(Total(), 900000);
  EXPECT_EQ(log.lines.size(), 2);
}

TEST_F(RowsAndErrors, AnOffSystemDocumentKeepsItsTotal) {
  RecordingLogSink log;
  Document(93, {{"ALLSUMM", "100"}, {"VIEWOPERATION", "'99'"}});
  Row(93, QStringLiteral("60"));
  Read(93);
  EXPECT_EQ(Total(), 1000000);
  model->Controls.SaveEnabled = true;
  model->CheckDocSumWithRows(true, false);
  EXPECT_EQ(Total(), 1000000);
  EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(RowsAndErrors, TheErrorListHoldsEachTextOnceAtItsLatestPlace) {
  model->PushError(QStringLiteral("первая"));
  model->PushError(QStringLiteral("вторая"));
  model->PushError(QStringLiteral("первая"));
  EXPECT_EQ(model->ErrorStack(), (QStringList{QStringLiteral("вторая"), QStringLiteral("первая")}));
  EXPECT_EQ(beeps, 2) << "the beep only for a new text";
  EXPECT_EQ(view.info, QStringLiteral("первая"));
  EXPECT_TRUE(view.infoVisible);
  EXPECT_TRUE(model->RemoveError(QStringLiteral("первая")));
  EXPECT_FALSE(model->RemoveError(QStringLiteral("первая")));
  EXPECT_EQ(view.info, QStringLiteral("вторая"));
  model->SetErrorState(QStringLiteral("вторая"), true);
  EXPECT_TRUE(model->ErrorStack().isEmpty());
  EXPECT_FALSE(view.infoVisible);

  QString errors;
  model->ReportFieldError(QString(), QStringLiteral("без поля"), errors, true);
  EXPECT_EQ(errors, QString());
  EXPECT_TRUE(view.reports.isEmpty());
  model->ReportFieldError(QStringLiteral("dbeProviderUNN"), QStringLiteral("раз"), errors, false);
  model->ReportFieldError(QStringLiteral("dbgScores"), QStringLiteral("два"), errors, true);
  EXPECT_EQ(errors, QStringLiteral("раз\r\nдва"));
  EXPECT_EQ(view.reports, QStringList{QStringLiteral("dbgScores: два")});
}

TEST_F(RowsAndErrors, AnErrorCodeEntersTheDocumentsListOnce) {
  Document(94, {{"DATEGOODS", "'-1;'"}});
  Read(94);
  QString errors;
  model->AddErrorCode(-10, false, errors, QStringLiteral("dbeProviderUNN"));
  model->AddErrorCode(-10, false, errors, QStringLiteral("dbeProviderUNN"));
  model->AddErrorCode(-1, false, errors, QString());
  EXPECT_EQ(Header("DATEGOODS"), QStringLiteral("-1;-10;"));
  QString text;
  dm->ErrCodeText(-10, text);
  EXPECT_EQ(errors, text + QStringLiteral("\r\n") + text) << "the report is made each time";
  EXPECT_TRUE(view.reports.isEmpty()) << "shown only when saved";
  EXPECT_EQ(Scalar(QStringLiteral("select DATEGOODS from PAYMENTDOC where ID = 94")).toString(), QStringLiteral("-1;"));

  model->AddErrorCodeText(-131, true, errors, QStringLiteral("["), QStringLiteral("]"), QStringLiteral("dbdeDocDate"));
  dm->ErrCodeText(-131, text);
  EXPECT_EQ(Scalar(QStringLiteral("select DATEGOODS from PAYMENTDOC where ID = 94")).toString(), QStringLiteral("-1;-10;-131;"));
  EXPECT_EQ(view.reports, QStringList{QStringLiteral("dbdeDocDate: [") + text + QLatin1Char(']')});
}

}  // namespace
