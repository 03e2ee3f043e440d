#pragma once
// "Резервирование средств ГИАС": the reservations of the current organisation and finance body
// on the state procurement portal and, below, the purchase requests of the current one; a
// request's purchase page opens in the web browser, or its link goes to the clipboard.
//
// The portal's address is the installation's: section "GIAS", key "BaseUrl" of the program's
// settings file (empty by default); the program keeps only the page paths.
//
//   TfrmSharedData::Execute<TfrmReserv>();
#include <QMenu>
#include <functional>

#include "data/query.h"
#include "framework/ui/form_shared_data.h"

class QSplitter;
class TDataSetAction;

// The portal's base address as the settings file gives it, without a trailing "/".
QString GiasBaseUrl();
// The purchase page of a request: the base, "/gias/#/purchase/current/" and the purchase's id.
QString GiasPurchaseLink(const QString& baseUrl, const QString& purchaseId);
// The portal's start page, which the reachability test tries.
QString GiasStartPage(const QString& baseUrl);

// Whether the host of a page takes a TCP connection on its port (the scheme's when the address
// names none) within the time given. An address without a host is never reachable.
class PortalProbe {
 public:
  virtual ~PortalProbe() = default;
  virtual bool Reachable(const QString& url, int timeoutMs) const;
};

class TfrmReserv : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmReserv(QWidget* owner = nullptr);
  ~TfrmReserv() override;

  data::Query ibqReserv;
  data::Query ibqRequest;
  data::DataSource dsRequest{&ibqRequest};
  QSplitter* splReserv;
  QWidget* pnlRequest;
  QToolBar* tbrRequest;
  TDBGridEh* dbgRequest;
  TDataSetAction *acReqFirst, *acReqPrior, *acReqNext, *acReqLast;
  QAction *acReqRefresh, *acReqFind, *acReqFilter, *acReqPrint, *acReqExport;
  QMenu* pmLink;
  QAction *acGoLink, *acCopyLink;
  // The reachability test of the portal; tests may put another in place.
  const PortalProbe* Probe = nullptr;
  // The limit of the reachability test.
  static constexpr int kProbeTimeoutMs = 10000;

  // The purchase link of the current request; empty without one.
  QString CurrentLink() const;
  void acGoLinkExecute();
  void acCopyLinkExecute();
  void acReqRefreshExecute();
  void acReqFindExecute();
  void acReqFilterExecute();
  void acReqPrintExecute();
  void acReqExportExecute();
  // The window's "Обновить" and "Сохранить таблицу" act on the requests.
  void acRefreshExecute() override;
  void acExportExecute() override;
  void UpdateActions() override;
  int LowerPaneHeight() const;
  void SetLowerPaneHeight(int height);
  // The lower pane at least 120 high; when the upper one has become lower than that, the lower
  // one takes half of what the window leaves.
  void FitPanes();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool requestRows() const;
  void openRequests();
  void prepareColumns(TDBGridEh* grid);
  void syncFilterAction();
  void gridEntered(TDBGridEh* grid);
  void onLower(const std::function<void()>& work);
  void savePlacement();
  bool askCopy(const QString& firstLine, const QString& link);

  PortalProbe tcpProbe_;
  bool active_ = false;
};
