#pragma once
// The main window: the program's main menu, tool bar, budget and year boxes, log pane and
// status bar. Its creation (FormCreate) is the program's whole start-up dialogue: the service
// modes, the database administrator's password, the built-in account, the database update,
// a waiting program update, login, owner and budget. Its first showing (FormShow) opens the
// working day: title, first log lines, default printer, mail folders and their watchers, the
// FTP transport, the schedule and the version checks. While it is open, its one-second timer
// drives the background work (core/main_timer.h); closing waits for that work to end.
//
// Commands whose windows belong to other subsystems open them through the window-opener
// registry (core/window_openers.h); the mail exchange is reached through core/mail_services.h.
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QStatusBar>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/form_storage.h"
#include "core/ftp_state.h"
#include "core/main_timer.h"

class TFolderWatcher;
class TFileOperation;
class TFindFile;
class TzAPIBalloon;
class TSRxRTFLogThread;

// Start-up ends without the main window: a service mode ran, the database cannot be opened,
// the administrator's password was not given, or login was cancelled.
extern bool StopStartup;
// The setup of a program update was started; the program ends so that it can replace it.
extern bool ProgramUpdateStarted;

class TfrmMain : public QMainWindow, public TMainTimerHost {
  Q_OBJECT
 public:
  explicit TfrmMain(const Clock& clock = SystemClock::instance(), QWidget* parent = nullptr);
  ~TfrmMain() override;

  // ---- Start-up (main_window_startup.cpp)
  // The creation's start-up dialogue; runs once, before the window may be shown.
  void FormCreate();
  // The first showing; runs once (showEvent calls it).
  void FormShow();
  // True when the setup of a program update was started and the program must end.
  bool CheckProgramUpdate();
  // The window may be shown (the platform's switch that shows the main form).
  bool ShowMainFormAllowed() const { return showMainForm_; }
  bool Shown() const { return shown_; }
  QStringList StartupMessages;

  // ---- Log pane and status bar
  // Kind 1 a notice (blue), 2 an error (red), others a plain black line; also to the day log.
  void AddLogLine(int kind, const QString& text) override;
  // A mail listener's progress: the line, then pending events are processed.
  void ListenerProgress(int kind, const QString& text);
  // The day log: the treasury listener's archive folder, today as "yyyymmdd" and ".log".
  QString DayLogName() const;
  void RefreshStatusBar() override;
  void RefreshYears();
  QString PanelText(int panel) const;
  int PanelWidth(int panel) const;
  static constexpr int kPanelCount = 10;

  // ---- Fonts
  void ApplyLogFont(const QFont& font);
  void ApplyWindowFont(const QFont& font);

  // ---- Budget, year and finance body
  void FillBudgets();
  void SelectRememberedBudget();
  void BudgetChange();
  void YearChange();
  void FinIdChosen(int finId);

  // ---- Actions (main_window_commands.cpp)
  // The action list's update handler: every enabling rule and the right of every action
  // that carries one in its Tag.
  void UpdateActions();
  // Opens a window of the registry; one log line when this build has no such window.
  bool OpenWindow(const QString& name, const QVariantList& args = {}, QVariant* result = nullptr);
  // The owner refresh of the first showing, also run after a change of owner.
  void OwnerRefresh();
  void LoadMailNow();
  void SendMail();
  void ExecCmdMail();
  void LoadMailOtherPath();
  void LoadThirdPartyDocs();
  void RegisterPayDoc(QAction* entry, int kind);
  void ShowContractTerms();
  void ChangeOwner();
  void ChangeDatabase();
  // "Копировать БД" (0) and "Восстановить БД" (1): the database service wizard, then the main
  // connection back.
  void RunDBService(int mode);
  void Restart();
  void SwitchAutomaticUpdates();
  void SwitchSqlMonitor();
  void ShowFolder(int which);  // 0 incoming, 1 outgoing, 2 archive, 3 error
  void LoadDefaultSettings();
  void ShowLogFile();
  void ShowHelp();
  void ShowContacts();
  void OpenMakerSite();
  void ChooseLogFont();
  void ConvertTaxFlags();
  void ShowSettings();
  void ChooseCurrency();
  void ManualDbUpdate();
  void ToggleAutoCheck();
  // The dropped files: copied into the treasury listener's first incoming folder.
  void DropFiles(const QStringList& files);
  // A path the log pane's link or context menu names, in the file manager.
  void ShowPathInFileManager(const QString& path);
  // The log pane's context menu opens: the selected text that names a file or a folder.
  void LogMenuPopup();

  // ---- Timers and closing
  TMainTimer& Timer() { return *timerLogic_; }
  TCloseWait& CloseWait() { return *closeWait_; }
  void MainTimerTimer();
  void TimerCloseTimer();
  // "A window other than the main window is active": the active window, asked here.
  std::function<QWidget*()> ActiveWindowQuery;

  // ---- TMainTimerHost
  bool OtherWindowActive() override;
  void SetCountdown(const QString& text) override;
  void ReportError(const QString& text) override;
  bool UseRMess() override;
  void DeleteOldMessages() override;
  void PollNewMessages(QStringList& ids) override;
  void PlayMessageSound() override;
  void ShowReceivedMessage(const QString& id) override;
  // Closes the received-message windows (reconnecting, a change of owner) without confirming them.
  void CloseMessageWindows();
  bool AutoUpdateDB() override;
  bool HasPackages(const QString& folder) override;
  void ApplyPackages(const QString& folder) override;

  // ---- Components
  QMenuBar* MainMenu;
  QMenu *NDocuments, *NContracts, *NReferences, *NReports, *NMail, *NAdmin, *NSettings, *NHelp;
  QMenu *NRegDoc, *NRegDocGO, *NRegDocBO;
  QWidget* CoolBar;  // holds the tool bar and the two boxes' panels
  QToolBar* tbMain;
  QToolButton *tbLoad, *tbSend, *tbFinId;  // the drop-down buttons
  QMenu *pmLoad, *pmSend, *pmFinId;
  QWidget *pnlBudget, *pnlYear;
  QComboBox *cbBudget, *cbYear;
  QTextEdit* reMainLog;
  QMenu* MnuShowP1;  // the log pane's menu
  QAction* NShowInExplorer;  // "Показать в проводнике"
  QStatusBar* sbMain;
  QList<QLabel*> StatusPanels;
  QMenu* PopupStBar;
  QTimer* MainTimer;
  QTimer* TimerClose;
  QTimer* ActionUpdateTimer;
  TFolderWatcher* FoldInMon;
  TFolderWatcher* FoldOutMon;
  FormStorage* FS;
  TFileOperation* FileOp;
  TFindFile* FndFile;
  TzAPIBalloon* zAPIBall;
  QString SelectedLogPath;
  bool ChordPending = false;

  // Actions, by the names of the action list.
  QAction *acShowDoc, *acECPArchive, *acNSI, *acRegDoc, *acRegDoc99, *acRegDocLoan, *acRegNotice, *acRegContrStat,
      *acRegEDoc, *ActRegNewDocVBS1, *ActRegNewDocVBS2, *Act_FinHelp, *acExit;
  QAction *acContracts, *acContractsClass, *AcContrInfoView;
  QAction *acBO, *acProviders, *acPlan, *acReservGIAS;
  QAction *acRepReestr, *acRepBOFS0, *acRepFin, *acRepKart, *acRepBO2, *AcRepFinT, *acRepBOFS1, *acRepBOFS2, *acRepBOStat,
      *acRepDocStat;
  QAction *acLoadMail, *acSendMail, *acExecCmdMail, *acLoadMailOtherPath, *acMailECP, *acSendDlgQData, *acSendDlgQReport,
      *acSendDlgQProvider, *acSendDlgQEDoc, *ActShowRMess, *acDirList, *acMailInLog, *ActShowLog, *acAutoCheckMail;
  QAction *acUsers, *acDbServCopy, *acDbServRestore, *acClearAll, *acUpdate;
  QAction *acOptions, *acCurrency, *acPasword, *acEDocToMask, *ActChLogin, *ActReconnect, *ActRestart, *ActEnableUpdates,
      *ActShowFormOptDop, *ActRunSqlMon, *ActComm, *ActShowDirInput, *ActShowDirOutput, *ActShowDirArch, *ActShowErr,
      *ActSendQ, *Act_temp_checkIdentif;
  QAction *acAbout, *acHelp, *acINET, *acFinOrg, *acMailDir, *acFreeDocs;
  // Menu items with handlers of their own, and items whose visibility is their own.
  QAction *N71, *N72, *N73, *NRegDocVbs1Other, *N9, *N74, *NRegDocVbs2Other, *N76, *N77, *NVBS2Hlp;
  QAction *NConvert, *NMnuUpdateDB, *MnuFtp, *NFontLog, *N69, *N66;
  QAction *MnuReconnect, *MnuRestart, *NShowMess, *N78, *N110, *NActShowVBS0, *NTempCheckIdentif;

  // The action of a name (the action list, then the items), null when there is none.
  QAction* FindAction(const QString& name) const;
  // The menu item that shows an action in the main menu.
  QAction* ItemOf(QAction* action) const { return items_.value(action); }
  // The right an action carries (its Tag), -1 without one.
  static int ActionTag(const QAction* action);

  // The main menu's item sizes: the text's width + 3 and height + 2, the top-level items
  // 35 pixels wider.
  static QSize MenuItemSize(const QFontMetrics& metrics, const QString& caption, bool topLevel, QSize proposed);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // main_window.cpp
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateLogPane();
  void CreateStatusBar();
  QAction* action(QAction*& member, const char* name, const QString& caption, const QKeySequence& key = {},
                  int tag = -1);
  QAction* item(QMenu* menu, QAction* action, const char* name = nullptr, const QString& caption = {});
  QAction* ownItem(QMenu* menu, QAction*& member, const char* name, const QString& caption, int tag = -1);
  void SyncItem(QAction* item, QAction* action);
  void LayoutToolBar();
  void SetPanel(int panel, const QString& text, int width = -1);
  void SyncMainTimer();
  void WriteTimedError(const QString& text);
  QString FirstFolder(bool incoming) const;
  QString ListenerFolder(int which) const;
  bool AutoCheckOn() const;
  void BindActions();
  void LogNotBuilt(const QString& what);
  void MailNotBuilt();
  void SetItemVisible(QAction* item, bool visible);
  // Runs a command: an error it raises is shown in an error box.
  void Guarded(const std::function<void()>& command);
  void ReportListedFiles(const QStringList& files);

  const Clock& clock_;
  std::unique_ptr<TMainTimer> timerLogic_;
  std::unique_ptr<TCloseWait> closeWait_;
  QHash<QAction*, QAction*> items_;       // action -> its menu item
  QHash<QAction*, bool> itemVisible_;     // a menu item's own visibility
  QHash<QString, QAction*> byName_;
  QSet<QString> messagesTold_;
  // Upload workers that the outgoing-mail command started; freed at closing.
  std::vector<std::unique_ptr<TFtpTransferThread>> looseWorkers_;
  bool showMainForm_ = false;
  bool created_ = false;
  bool shown_ = false;
  bool closeWaiting_ = false;
  bool closeDone_ = false;
  bool execCmdRunning_ = false;
  bool dialUpTold_ = false;
  QFont logFont_;
};

// The one instance; null before the main routine makes it.
extern TfrmMain* frmMain;
