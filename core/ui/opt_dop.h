#pragma once
// "Дополнительные опции": entries of the program's settings file — the main window's title,
// the list of databases at start, the internal FTP transport, the default login and owner UNP.
// It can save and start the program again at once.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

class TFormOptDop : public QDialog {
  Q_OBJECT
 public:
  explicit TFormOptDop(QWidget* mainWindow, QWidget* parent = nullptr);

  QLineEdit* EdAppTitle;
  QCheckBox* ChBListBases;
  QCheckBox* ChBFtp;
  QLineEdit* EdDataBaseName;
  QLineEdit* EdUserName;
  QLineEdit* EdPassword;
  QLineEdit* EdDefUNP;
  QPushButton* BtnSave;
  QPushButton* BtnExit;
  QPushButton* BtnSaveAndRestart;
  // The main window; its action "MnuFtp" follows the FTP switch.
  QPointer<QWidget> MainWindow;

  void LoadOptions();
  void SaveOptions();
  // "Сохранить и рестарт ": saves, gives up the running title and starts the program again.
  void SaveAndRestart();
  // Nothing without the section; otherwise its entries replace those of the target section.
  static void RenameSection(const QString& from, const QString& to);

 protected:
  void showEvent(QShowEvent* event) override;
};

// The one window, made on first use and kept for the run.
extern TFormOptDop* FormOptDop;
void ShowAdditionalOptions(QWidget* mainWindow);
