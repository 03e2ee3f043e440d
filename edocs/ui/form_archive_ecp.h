#pragma once
// "Реестр электронных документов": every stored e-document in the tabs "На подписи",
// "Ошибочные" and "Все", coloured by state, with the signatures and the processing log of the
// current one in a panel under its row and, in the lower list, the e-documents linked to it.
//
//   TfrmSharedData::ExecuteFiltered<TfrmArchiveECP>();                     // the filter first
//   TfrmSharedData::ExecuteWithParams<TfrmArchiveECP>({"EDocId=5", "FinId=90100"});
//
// The contracts module works on it from outside: it replaces ibqMain's text (which must then
// declare every parameter the window sets), presets the filter and switches actions by name.
#include <QHash>
#include <QTimer>

#include "core/change_delay.h"
#include "core/clock.h"
#include "data/query.h"
#include "edocs/archive_actions.h"
#include "edocs/edoc_row_display.h"
#include "framework/ui/form_shared_data.h"

class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolButton;
class TColumnEh;
class TfrmArchiveECPFilter;

class TfrmArchiveECP : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmArchiveECP(QWidget* owner = nullptr, const Clock& clock = SystemClock::instance());
  ~TfrmArchiveECP() override;

  // The tabs' objects, which SEL_EDOC takes as its flag.
  static int FlagOfTab(int tabObject);
  // The linking refusal text of the pick dialog.
  static QString LinkRefusalText();

  data::Query ibqMain;
  data::Query ibqEDocItems;
  data::DataSource dsEDocItems;
  QWidget* tbcDetals;
  QToolBar* tbrService2;
  TDBGridEh* dbgEDocItems;
  QSplitter* Splitter1;
  QTabWidget* pgcRowPanel;
  QPlainTextEdit* mmSigns;
  QPlainTextEdit* mmLog;
  QMenu* pmGrid;
  QAction* MnuReqCashEdit;
  // Given their work and places by the register's actions; made here so that callers can
  // switch them by name.
  QAction *acReqCashEdit, *acLoadEDoc, *acCreateEDoc;
  QAction *acItemAddEdoc, *acItemDelEDoc, *acItemRelation;
  QToolButton* tbtnItemDel;
  // The row actions; enabled by EDocActionRules at every row, data and selection change.
  QAction *acDelEDoc, *ActShowKI, *acCopyEDoc, *acSaveToFile, *acSaveDataToFile, *ActLoadManyFiles, *ActShowLoadFiles;
  QAction *acSign, *acUnEcp, *acCheckECP, *ActAddTTNAct, *acOpenDoc;
  QAction *acItemCopyEDoc, *acItemSign, *ActAddTTNActFromLink;
  QToolBar* tbrService;
  QToolButton *tbtnDel, *tbtnSave, *tbtnUnSign;
  QMenu* mnuDocument;
  // The walk's services; null: the main data module's.
  IEDocSignServices* SignServices = nullptr;
  // Where the group load's dialog starts; the folder of the last load's first file.
  QString LoadFilesFolder;
  QMenu* NFont;
  QAction *NFontSmall, *NFontMedium, *NFontLarge;
  int FontSize = 8;
  // The SQL text of ibqMain as it was made; "Отбор..." puts it back before the dialog.
  QStringList SavedSQL;
  // Off: acSqlFilter keeps the enabled state a caller gave it.
  bool SqlFilterUpdates = true;

  // The links timer: 300 ms after the last row change; the window's timer forwards its ticks.
  TChangeDelay TimerLinks;
  QTimer TimerLinksTicks;
  void TimerLinksTick();
  void TimerLinksTimer();

  TfrmArchiveECPFilter* GetArchiveFilter();
  // Whether the user may make cash-correction requests (kind 84 in USERTOEDOC).
  bool CashCorrectionAllowed();

  void tbcMainChange() override;
  void acSqlFilterUpdate() override;
  void acSqlFilterExecute() override;
  void acItemAddEdocExecute();
  void acItemDelEDocExecute();
  void NFontClick(int size);
  void FSSavePlacement();
  void UpdateActions() override;
  void dbgMainDblClick();

  // The row actions' work.
  void SignOrUnsignRows(int sign);
  void acSignExecute();
  void acUnEcpExecute();
  void acCheckECPExecute();
  void acCopyEDocExecute();
  void acItemCopyEDocExecute();
  void acSaveToFileExecute();
  void acSaveDataToFileExecute();
  void acDelEDocExecute();
  void acOpenDocExecute();
  void acCreateEDocExecute();
  void acReqCashEditExecute();
  void acLoadEDocExecute();
  void ActLoadManyFilesExecute();
  void ActShowKIExecute();
  void AddTTNAct(bool fromLink);
  void acItemSignExecute();
  // The envelope of a list's current row.
  static void EDocBlobToStream(data::DataSet& dataSet, QIODevice& stream);
  // The content written into the folder under its envelope's file name; false when nothing
  // was written.
  bool SaveEDocDataToFile(const QByteArray& content, const QString& name, const QString& folder, QString& path);
  // A contract's file packed in the content (TContractData/EDocFile) unpacked into the folder;
  // false when there is none or nothing was written.
  bool ExtractContractFile(const QByteArray& content, const QString& folder, QString& path);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QAction* newAction(const char* name, const QString& caption);
  void buildRowActions();
  void updateRowActions();
  QToolButton* dropDown(QToolBar* bar, const char* name, const QList<QAction*>& actions);
  // Attaches the main grid to the grid services again, as on entering it.
  void reattachGrid();
  bool paymentOrderLocked(const data::DataSet& row);
  void ibqMainBeforeOpen();
  void ibqMainAfterOpen();
  void ibqMainBeforeScroll();
  void ibqEDocItemsBeforeOpen();
  // Builds the grid's columns in the window's order (build) and puts the row display on them.
  void prepareColumns(TDBGridEh* grid, EDocGrid kind, bool build);
  // A row's display facts, its refusal asked once per row and opening.
  EDocRowFacts rowFacts(EDocGrid kind, int viewRow);
  void rowPanelShow();
  void rowPanelHide();
  void dbgMainEnter();
  void dbgEDocItemsEnter();
  void reopenLinks();

  const Clock& clock_;
  bool lastClickOnCell_ = true;
  int lastTitle_ = -1;
  bool columnsBuilt_ = false;
  bool linksBuilt_ = false;
  QHash<int, bool> refusedMain_, refusedLinked_;
};
