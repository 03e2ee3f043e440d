#pragma once
// The FTP settings window "Настройки ftp": the server, login and folders of the FTP transport
// of the treasury domain's mail folders, the periods of the transfers, the switch that turns the
// transport on, and the FTP log with its own file in "Logs_ftp" beside the program. One
// instance, FrmFtp, made by InitFtpClient and kept until the program ends.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QWidget>

#include <memory>

#include "core/clock.h"
#include "core/log_thread.h"
#include "core/mail_services.h"
#include "core/slog_file.h"
#include "mail/ftp_client.h"
#include "mail/ftp_transfer.h"

class TFtpWorker;

class TFrmFtp : public QWidget, public FtpSettingsBox {
  Q_OBJECT
 public:
  explicit TFrmFtp(QWidget* parent = nullptr);
  ~TFrmFtp() override;

  // Edits and controls of the settings panel.
  QLineEdit* EdHost;
  QLineEdit* EdPort;
  QLineEdit* EdUserName;
  QLineEdit* EdPassword;
  QLineEdit* EdPathIn;
  QLineEdit* EdPathOut;
  QLabel* LbFolderInClient;
  QLabel* LbFolderOutClient;
  QCheckBox* ChBUseFTP;
  QCheckBox* ChBSubFolders;
  QSlider* TrBrGet;  // seconds between downloads
  QSlider* TrBrPut;  // seconds between uploads
  QLabel* LbFtpGet;
  QLabel* LbFtpPut;
  QPushButton* BtnTestConnect;  // "Тест соединения"
  QPushButton* BtnSaveOpt;      // "Сохранить настройки"
  QPushButton* BtnShowLog;      // "Log"
  // Hidden: "Отправить", "Принять", "Сканировать".
  QPushButton* BtnPut;
  QPushButton* BtnGet;
  QPushButton* BtnScan;
  QTextEdit* LogPane;
  TSlogFile SlogFtp;

  // The client's settings and the window's state.
  QString Host = QStringLiteral("localhost");
  int Port = 21;
  QString UserName;
  QString Password;  // in memory only; stored scrambled
  QString FolderInFTP;
  QString FolderOutFTP;
  QString LocalInFolder;
  QString LocalOutFolder;
  bool SubFolders = false;
  bool HasFtpSection = false;
  QPointer<QWidget> MainForm;
  // The window's own client: the connection test, the start-up test and the window's actions.
  TFtpClient IdFTP;
  int ReceivedCount = 0;
  int SentCount = 0;
  // The server subfolders a download may enter: the owners' UNN codes.
  QStringList SubFolderNames;

  void LoadSettings(const QString& section) override;
  void SaveSettings(const QString& section);
  void SetUseFtpBox(bool checked) override;
  // The click handler of "Используется": the edits and the test follow the box.
  void ChBUseFTPClick();
  // The action "Сохранить настройки": the edits into the settings, then into "FTPClient".
  void SaveOptions();

  bool GetUseFtp() const { return useFtp_; }
  // Switches the transport; a change is written to the FTP log as "Ftp start" or "Ftp stop".
  bool SetUseFtp(bool value);
  // Connects the window's client, dropping a live connection first when asked; a failure is
  // logged (in the main log as "Ftp: " and the reason) and false returned.
  bool ConnectFtp(bool dropFirst);
  void DisconnectFtp() { IdFTP.Disconnect(); }
  // The connection test of the window, framed in the FTP log.
  void TestConnection();
  // A transfer on the window's client, on the calling thread (the window keeps painting).
  bool PutFiles(const QString& localFolder);
  bool GetFiles(const QString& localFolder);
  // The actions "Отправить", "Принять" and "Сканировать".
  void ActPutExecute();
  void ActGetExecute();
  void ActScanExecute();
  // The transfer actions are enabled while "Используется" is ticked and no transfer runs.
  void UpdateActions();

  // A download (upload) of LocalInFolder (LocalOutFolder) started on a worker thread; null while
  // any transfer runs.
  std::unique_ptr<TFtpWorker> StartGetThread();
  std::unique_ptr<TFtpWorker> StartPutThread();
  // What a transfer needs now: the settings, and for a download the owners' UNN codes, which
  // are read again from the main data module when its list changed or is empty.
  TFtpOptions Options(bool forDownload);
  // MakeTempFileName of this computer, taken once.
  QString TempFileName();
  void SetClock(const Clock* clock) { clock_ = clock; }
  // The incoming and outgoing folders of the treasury domain from the main data module.
  void LoadLocalFolders();

  // The FTP log: the pane's writer, which also writes the FTP log file.
  TSRxRTFLogThread* FtpLog() const { return log_; }
  // The FTP log file of this run: "Logs_ftp/<program>_<yyyymmdd>_ftp.log" beside the program.
  QString LogFileName() const { return logFileName_; }
  // "mm:ss" of a track bar's position in seconds.
  static QString PeriodText(int seconds);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillEdits();
  void refreshSubFolderNames();
  std::unique_ptr<TFtpWorker> startWorker(bool download);
  const Clock* clock_ = &SystemClock::instance();
  QString tempName_;
  QPointer<TSRxRTFLogThread> log_;
  QString logFileName_;
  bool useFtp_ = false;
};

// The FTP window; null before InitFtpClient made it.
extern TFrmFtp* FrmFtp;
// Makes the FTP window once, binds it to the main window (whose action "MnuFtp" is visible
// exactly when the settings file has the section "FTPClient"), loads the local folders and
// shows it when asked.
TFrmFtp* InitFtpClient(QWidget* mainWindow, bool show);
