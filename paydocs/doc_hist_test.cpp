// The state history of a payment document: what the database records and how the history
// window shows it.
#include <QAction>

#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/doc_hist.h"
#include "paydocs/paydocs_test_helpers.h"
#include "tools/testsupport/modal_answerer.h"

namespace {

TEST(DocHistoryMasterId, TheParameterIdInAnyLetterCase) {
  const struct {
    QStringList params;
    int id;
  } cases[] = {
      {{"ID=7"}, 7},  {{"Id=7"}, 7},          {{"id = 7 "}, 7},  {{"Source=1", "ID=12"}, 12},
      {{}, -1},       {{"DocId=7"}, -1},      {{"ID=abc"}, -1}, {{"ID="}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(DocHistoryMasterId(c.params), c.id) << c.params.join(u',').toStdString();
}

TEST(HistoryStateColour, TheColourOfEachState) {
  const QColor green(0, 128, 0), blue(0, 0, 255), red(255, 0, 0), fuchsia(255, 0, 255), purple(128, 0, 128), navy(0, 0, 128);
  const struct {
    int state;
    std::optional<QColor> colour;
  } cases[] = {{1, green},   {7, green},  {10, green}, {2, blue},     {3, blue},         {9, blue},
               {12, blue},   {4, red},    {-1, red},   {6, fuchsia},  {8, purple},       {11, navy},
               {0, std::nullopt}, {-2, std::nullopt}, {5, std::nullopt}, {13, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(HistoryStateColour(c.state), c.colour) << c.state;
}

class DocHistTest : public paytest::DemoDatabase {
 protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    Exec(QStringLiteral("INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, DOCDATE, MASKFS, "
                        "STATEDOCCODE) VALUES (7, 2, 90100, 190000001, 1001, 77, '2024-01-10', 1, 0)"));
    // A road told out of order: the window puts it in order.
    Exec(QStringLiteral("DELETE FROM DOCHISTORY WHERE DOCID = 7"));
    const struct {
      int state;
      const char* at;
    } road[] = {{4, "2024-01-12 11:00:00"}, {-1, "2024-01-10 09:00:00"}, {8, "2024-01-11 15:30:00"},
                {1, "2024-01-10 09:10:00"}, {0, "2024-01-10 09:05:00"},  {-1, "2024-01-12 12:00:00"}};
    for (const auto& r : road)
      Exec(QStringLiteral("INSERT INTO DOCHISTORY (DOCID, STATEDOCCODE, STATEDATE, PACKETNUMBER, USERNAME) "
                          "VALUES (7, %1, '%2', 15, 'OPERATOR')")
               .arg(r.state)
               .arg(QLatin1String(r.at)));
  }

  // The window opened as the documents browser or a register window opens it; what it shows
  // is read while it is up.
  struct Shown {
    QList<int> states;
    QList<std::optional<QColor>> colours;
    TSortMarkerEh dateMarker = smNoneEh;
    QStringList visibleColumns;
    bool autoFitVisible = true;
    QSize size, minimum;
    QString title;
  };
  Shown Open(const QString& param) {
    Shown shown;
    testsupport::ModalAnswerer modal;
    modal.then([&](QWidget* w) {
      auto* hist = qobject_cast<TfrmDocHist*>(w);
      ASSERT_TRUE(hist);
      shown.title = hist->windowTitle();
      shown.size = hist->size();
      shown.minimum = hist->minimumSize();
      shown.autoFitVisible = hist->acAutoFitGrid->isVisible();
      TDBGridEh* grid = hist->dbgMain;
      for (const auto& c : grid->Columns) {
        if (c->Visible()) shown.visibleColumns << c->FieldName().toUpper();
        if (c->FieldName().compare(QLatin1String("STATEDATE"), Qt::CaseInsensitive) == 0) shown.dateMarker = c->Title.SortMarker;
      }
      data::DataSet* ds = grid->DataSet();
      for (int row = 0; row < ds->ViewRowCount(); ++row) {
        shown.states << ds->ViewValue(row, ds->FieldByName(QStringLiteral("STATEDOCCODE"))).toInt();
        TColCellParamsEh params;
        params.Row = row;
        ASSERT_TRUE(grid->Columns[1]->OnGetCellParams);
        grid->Columns[1]->OnGetCellParams(*grid->Columns[1], false, params);
        shown.colours << (params.Foreground.isValid() ? std::optional<QColor>(params.Foreground) : std::nullopt);
      }
      hist->close();
    });
    TfrmSharedData::ExecuteWithParams<TfrmDocHist>(QStringList{param});
    EXPECT_EQ(modal.answered(), 1);
    return shown;
  }

  TDMMnuGrdEh grd;
};

TEST_F(DocHistTest, TheStatesOldestFirstInTheirColours) {
  const Shown shown = Open(QStringLiteral("Id=7"));
  EXPECT_EQ(shown.title, "История документа");
  EXPECT_EQ(shown.states, (QList<int>{-1, 0, 1, 8, 4, -1}));
  const QColor red(255, 0, 0), green(0, 128, 0), purple(128, 0, 128);
  EXPECT_EQ(shown.colours, (QList<std::optional<QColor>>{red, std::nullopt, green, purple, red, red}));
  EXPECT_EQ(shown.dateMarker, smDownEh);
  EXPECT_EQ(shown.visibleColumns, (QStringList{"DOCNUMBER", "STATEDOCCODENAME", "STATEDATE", "REQUESTCODE", "USERNAME"}));
  EXPECT_FALSE(shown.autoFitVisible);
  EXPECT_EQ(shown.size, QSize(357, 260));
  EXPECT_EQ(shown.minimum, QSize(357, 260));

  EXPECT_EQ(Open(QStringLiteral("ID=7")).states.size(), 6);
  EXPECT_TRUE(Open(QStringLiteral("ID=seven")).states.isEmpty());
  EXPECT_TRUE(Open(QStringLiteral("DocId=7")).states.isEmpty());
}

TEST_F(DocHistTest, EveryStateADocumentEntersIsRecordedAndGoesWithTheDocument) {
  Exec(QStringLiteral("UPDATE PAYMENTDOC SET STATEDOCCODE = 2, REQUESTCODE = 33 WHERE ID = 1001"));
  Exec(QStringLiteral("UPDATE PAYMENTDOC SET ASSIGNMENT = 'x' WHERE ID = 1001"));  // no change of state
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM V_DOCHISTORY WHERE MASTERID = 1001")).toInt(), 3);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT FIRST 1 STATEDOCCODENAME || ';' || PACKETNUMBER || ';' || USERNAME || ';' || "
                                  "DOCNUMBER FROM V_DOCHISTORY WHERE MASTERID = 1001 ORDER BY STATEDATE DESC"))
                .toString(),
            QString("Отправлен_2;33;%1;1").arg(tdb.user().toUpper()));
  // A new document starts its road.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCHISTORY WHERE DOCID = 7")).toInt(), 6);
  Exec(QStringLiteral("INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, DOCNUMBER, STATEDOCCODE) "
                      "VALUES (8, 2, 90100, 190000001, 78, -1)"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT STATEDOCCODENAME FROM V_DOCHISTORY WHERE MASTERID = 8")).toString(), "Ошибочный_-1");
  Exec(QStringLiteral("DELETE FROM PAYMENTDOC WHERE ID = 7"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCHISTORY WHERE DOCID = 7")).toInt(), 0);
  // The demo's executed documents came the whole way.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM V_DOCHISTORY WHERE MASTERID = 1004")).toInt(), 7);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT FIRST 1 STATEDOCCODE FROM V_DOCHISTORY WHERE MASTERID = 1004 ORDER BY STATEDATE DESC"))
                .toInt(),
            9);
}

}  // namespace
