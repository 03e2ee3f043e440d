#pragma once
// "Просмотр документов": every kind of document of the current data set, finance body and
// owner, one tab per kind with its state tabs, and below the current row's classification
// rows, purpose, supplier, errors and linked e-documents. Documents open, register, delete,
// check and show their history through the window openers.
//
//   TfrmSharedData::ExecuteFiltered<TfrmAllDocs>();
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <array>

#include "core/change_delay.h"
#include "core/clock.h"
#include "data/query.h"
#include "framework/ui/form_shared_data.h"
#include "reference/all_docs_rules.h"

struct TColCellParamsEh;

class TfrmAllDocs : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmAllDocs(QWidget* owner = nullptr, const Clock& clock = SystemClock::instance());
  ~TfrmAllDocs() override;

  // The main queries by kind (ibqDoc, ibqRets, ibqFin, ibqAlts, ibqBux, ibqNotice,
  // ibqContrStat, ibqDoc99) and their detail queries (none for kind 6).
  std::array<data::Query, 8> MainQueries;
  std::array<data::Query, 8> DetailQueries;
  data::Query QrDocLinks;
  data::DataSource dsItems;
  data::DataSource dsDocLinks{&QrDocLinks};

  QTabBar* tbcStateDoc;
  TDBGridEh* dbgItems;
  TDBGridEh* GrdLinkDocs;
  QWidget* pnlDelais;
  QWidget* pnlItems;
  QWidget* pnlInfo;
  QWidget* PnlAss;
  QWidget* PnlProv;
  QWidget* PnlLinkDocs;
  QPlainTextEdit* mmAssignment;
  QPlainTextEdit* MemoProv;
  QPlainTextEdit* mmInfo;
  QSplitter* splMain;
  QSplitter* splDetail;
  QSplitter* splInfo;

  QAction *acOpenDoc, *acHistory, *acDelete, *acCheckDoc, *acRegDoc99, *acRegDocLoan, *acRegContrStat, *ActSearchByNum;
  QAction *acViewDetals, *NShowDocLinks, *NAutoNext, *NFontSmall, *NFontMedium, *NFontBig;
  QAction *ActViewDocLinks, *ActReestrDocLinks, *NSortDefUp, *NSortDefDown;
  QMenu *NRegDoc, *NRegDocGO, *NRegDocBO;
  QAction* NVBS2Hlp;
  QMenu* PopupMainGrd;

  // The kind of the current kind tab; -1 without tabs.
  int CurrentKind() const;
  data::Query* MainQuery() { return kindQuery(CurrentKind()); }
  data::Query* DetailQuery();
  QString MainKey() const { return mainKey_; }
  QString DetailKey() const { return detailKey_; }

  void BuildStateTabs();
  void tbcStateDocChange();
  void tbcMainChange() override;
  // The error pane's lines of the current row's INFO.
  QStringList InfoLines(const QString& info) const;
  // Forwarded ticks of TimerDocLinks; the linked documents are re-read once the row stood
  // still for 200 ms.
  void TimerDocLinksTick();
  TChangeDelay& DocLinksDelay() { return docLinksDelay_; }

  void acOpenDocExecute();
  void acHistoryExecute();
  void acDeleteExecute();
  void acCheckDocExecute();
  // A payment document registered in a register window: the opener's name, view operation,
  // source and payment kind.
  void RegisterDocument(const QString& window, const QString& viewOperation, int source, int kind);
  void ActViewDocLinksExecute();
  void OpenLinkInRegister();
  void SetDefaultSort(bool ascending);
  void ApplyDefaultSort();
  void ShowLinkPanel();
  // "Печатать таблицу": returns and postings in landscape, the others as the base prints.
  void acPrintExecute() override;
  void UpdateActions() override;
  void dbgMainGetCellParams(TColCellParamsEh& params);
  void GrdLinkDocsGetCellParams(TColCellParamsEh& params);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  data::Query* kindQuery(int kind);
  void setupQueries();
  void setupPanels();
  void setupActions();
  void mainBeforeOpen(data::DataSet& ds, int kind);
  void detailBeforeOpen(data::DataSet& ds);
  void rowChanged();
  void tabChanging();
  void prepareMainColumns();
  void prepareLinkColumns();
  void savePlacement();
  void restorePlacement();
  void applyFont(int size);
  int currentId() const;
  void afterOpen(bool refresh, QObject* sender);
  bool deleteAllowed();
  void layoutPanes();
  void focusMoved(QWidget* old, QWidget* now);
  void holdPurposePane(int handle, bool pressed);

  TChangeDelay docLinksDelay_;
  QTimer docLinksTimer_;
  QString mainKey_, detailKey_, savedKey_;
  bool dblClickAllowed_ = true;
  bool reading_ = false;
  bool resetFormats_ = false;
  int fontSize_ = 8;
};
