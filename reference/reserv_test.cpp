// The reservations window over the demo reservations: the requests of the current one, the
// purchase link and its ways to the browser or the clipboard, the lower pane's actions.
#include <QClipboard>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTcpServer>
#include <QTest>

#include "common/process_fake.h"
#include "core/network_state.h"
#include "framework/qr_printer.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "reference/plan_windows_test_helpers.h"
#include "reference/reserv.h"
#include "tools/testsupport/file_dialog_answerer.h"

namespace {

class ReservTest : public PlanWindowsTest {
 protected:
  void SetUp() override {
    PlanWindowsTest::SetUp();
    previousNetwork = SetNetworkStateHook([this] { return networkUp; });
  }
  void TearDown() override {
    SetNetworkStateHook(previousNetwork);
    PlanWindowsTest::TearDown();
  }
  void SetBase(const QString& url) { AppIni->WriteString(QStringLiteral("GIAS"), QStringLiteral("BaseUrl"), url); }
  TFormPtr<TfrmReserv> Shown() {
    auto w = CreateForm<TfrmReserv>();
    w->show();
    w->UpdateActions();
    return w;
  }
  // A port of this computer that takes no connection.
  static quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
  }

  bool networkUp = true;
  std::function<bool()> previousNetwork;
};

TEST_F(ReservTest, TheRequestsOfTheCurrentReservationAndTheirPurchaseLink) {
  SetBase("https://gias.example.by/");
  Exec("insert into GIASREQUEST (MASTERID, PARCHASEGIASID, REQUESTID, BUDGETCOSTREQUEST) values (8002, 'X', 'R-X', 5)");
  auto w = Shown();
  EXPECT_EQ(w->windowTitle(), "Резервирование средств ГИАС");
  EXPECT_EQ(w->minimumSize(), QSize(432, 398));
  ASSERT_TRUE(w->ibqReserv.Active());
  EXPECT_EQ(w->ibqReserv.RecordCount(), 2) << "the organisation's reservations of the finance body";
  EXPECT_EQ(w->ibqRequest.RecordCount(), 2) << "the first reservation's requests";
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, "RECID")->Visible());
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, "BUDGETCOST")->Title.Caption, "Сумма");
  EXPECT_TRUE(w->grab().save(Shots() + "/reservations.png"));

  w->ibqReserv.Next();
  ASSERT_EQ(w->ibqRequest.RecordCount(), 2);
  ASSERT_TRUE(w->ibqRequest.Locate("PARCHASEGIASID", "X"));
  EXPECT_EQ(w->CurrentLink(), "https://gias.example.by/gias/#/purchase/current/X");
  EXPECT_EQ(GiasStartPage(GiasBaseUrl()), "https://gias.example.by/gias/#/");
  w->acCopyLink->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "https://gias.example.by/gias/#/purchase/current/X");

  SetBase("");
  EXPECT_EQ(w->CurrentLink(), "/gias/#/purchase/current/X") << "without a base address, the bare path";
  EXPECT_FALSE(PortalProbe().Reachable(GiasStartPage(GiasBaseUrl()), 100)) << "and no host to reach";
}

TEST_F(ReservTest, WithoutRequestsOrNetworkTheLinkActionsAreDisabled) {
  {
    auto w = Shown();
    for (QAction* a : {w->acReqFind, w->acReqFilter, w->acReqPrint, w->acReqExport, w->acGoLink, w->acCopyLink})
      EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    networkUp = false;
    w->UpdateActions();
    EXPECT_FALSE(w->acGoLink->isEnabled()) << "no internet connection";
    EXPECT_TRUE(w->acCopyLink->isEnabled());
  }
  networkUp = true;
  Exec("delete from GIASREQUEST");
  auto w = Shown();
  for (QAction* a : {w->acReqFind, w->acReqFilter, w->acReqPrint, w->acReqExport, w->acGoLink, w->acCopyLink})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  QApplication::clipboard()->setText("kept");
  w->acCopyLinkExecute();
  w->acGoLinkExecute();
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ReservTest, AnUnreachablePortalOrNoConnectionOffersTheCopyAndAReachableOneOpensTheLink) {
  RecordingProcessLayer processes;
  SetBase(QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort()));
  auto w = Shown();
  const QString link = w->CurrentLink();
  ASSERT_TRUE(link.endsWith("/gias/#/purchase/current/6f1c2e80-0a4b-4c1e-9d35-1a2b3c4d5e01"));

  QApplication::clipboard()->setText("kept");
  answers << mb::IDCANCEL;
  w->acGoLink->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(LastBox(), "Нет доступа к серверу ГИАС\r\nСкопировать ссылку в буфер обмена?");
  EXPECT_EQ(boxes.last().flags & 0xF, mb::OKCANCEL);
  EXPECT_EQ(QApplication::clipboard()->text(), "kept") << "Cancel does nothing further";
  answers << mb::IDOK;
  w->acGoLink->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), link);

  networkUp = false;
  QApplication::clipboard()->setText("kept");
  w->acGoLinkExecute();
  EXPECT_EQ(LastBox(), "Отсутствует соединение с интернет.\r\nСкопировать ссылку в буфер обмена?");
  EXPECT_EQ(QApplication::clipboard()->text(), link);
  EXPECT_TRUE(processes.calls.isEmpty());

  networkUp = true;
  QTcpServer portal;
  ASSERT_TRUE(portal.listen(QHostAddress::LocalHost, 0));
  SetBase(QStringLiteral("http://127.0.0.1:%1/").arg(portal.serverPort()));
  const int asked = int(boxes.size());
  w->acGoLink->trigger();
  EXPECT_EQ(boxes.size(), asked) << "no question";
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, "open");
  EXPECT_EQ(processes.calls[0].program, QStringLiteral("http://127.0.0.1:%1/gias/#/purchase/current/"
                                                       "6f1c2e80-0a4b-4c1e-9d35-1a2b3c4d5e01")
                                            .arg(portal.serverPort()));
}

TEST_F(ReservTest, TheLowerPanesActionsWorkOnTheRequestsAndTheRefreshRereadsOnlyThem) {
  QString title;
  const TQRPreviewOpener previousPreview =
      SetQRPreviewOpener([&](TQRPrinter& printer, const QString&, const QString&) { title = printer.Title; });
  auto w = Shown();
  w->acReqPrint->trigger();
  SetQRPreviewOpener(previousPreview);
  EXPECT_EQ(title, "Резервирование средств ГИАС - детализация");
  EXPECT_EQ(w->GridList->GetActiveGrid(), w->dbgMain) << "the upper grid is active again";
  {
    // "Экспорт данных" and the window's "Сохранить таблицу" propose the same name; cancelled here.
    testsupport::FileDialogAnswerer files;
    w->acReqExport->trigger();
    w->acExport->trigger();
    ASSERT_EQ(files.asked().size(), 2);
    for (const auto& asked : files.asked())
      EXPECT_TRUE(asked.fileName.endsWith("Резервирование средств ГИАС - детализация")) << asked.fileName.toStdString();
    EXPECT_EQ(w->GridList->GetActiveGrid(), w->dbgMain);
  }

  w->acReqFilter->trigger();
  EXPECT_TRUE(w->dbgRequest->STFilter.Visible());
  EXPECT_EQ(w->acReqFilter->toolTip(), "Снять фильтр");
  EXPECT_EQ(w->acReqFilter->property("ImageIndex").toInt(), 60);
  w->acReqFilter->trigger();
  EXPECT_FALSE(w->dbgRequest->STFilter.Visible());
  EXPECT_EQ(w->acReqFilter->toolTip(), "Включить фильтр");
  EXPECT_EQ(w->acReqFilter->property("ImageIndex").toInt(), 59);

  Exec("insert into GIASREQUEST (MASTERID, PARCHASEGIASID) values (8001, 'new')");
  Exec("insert into GIASLTRESERVSUM (UNK, TKID, FINID, BUDGETCOST) values (1001, 1300, 90100, 1)");
  w->acRefresh->trigger();
  EXPECT_EQ(w->ibqRequest.RecordCount(), 3);
  EXPECT_EQ(w->ibqReserv.RecordCount(), 2) << "the reservations stay as they were read";
}

TEST_F(ReservTest, TheLowerPaneKeepsItsHeightWhileTheWindowIsActive) {
  auto w = Shown();
  w->resize(640, 480);
  const int total = w->splReserv->sizes().value(0) + w->splReserv->sizes().value(1);
  w->SetLowerPaneHeight(total - 100);
  w->FitPanes();
  EXPECT_EQ(w->LowerPaneHeight(), total - 100) << "not active yet";
  QEvent activation(QEvent::ActivationChange);
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  QCoreApplication::sendEvent(w.get(), &activation);
  w->SetLowerPaneHeight(130);
  w->FitPanes();
  EXPECT_EQ(w->LowerPaneHeight(), 130) << "both panes high enough";
  w->SetLowerPaneHeight(total - 100);
  w->FitPanes();
  EXPECT_EQ(w->LowerPaneHeight(), (w->height() - w->tbrRequest->height() - w->StatusBar1->height() - 25) / 2)
      << "the upper pane had become lower than 120";
}

}  // namespace
