#pragma once
// "Настройка СУБД": where the database server runs, on this computer or on a named computer
// of the network, with an optional port. Finishing writes the database string into the
// settings file and, when asked, tests a connection with it.
//
//   ShowConfigWizard();    // the start-up switch "-Conf"; the program ends afterwards
#include <QStringList>
#include <functional>

#include "framework/ui/form_wizard.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmWizardConfig : public TfrmWizard {
  Q_OBJECT
 public:
  explicit TfrmWizardConfig(QWidget* owner = nullptr);

  QGroupBox* gbServer;
  QAction* acLocalPC;
  QAction* acNetPC;
  QAction* acSelServer;
  QRadioButton* rbLocalPC;
  QRadioButton* rbNetPC;
  QLineEdit* edPCName;
  QPushButton* btFindPC;
  QLineEdit* edPort;
  QCheckBox* chbCheckDBConnect;

  QString GetServerName() const;

  void PageChanging(QWidget* currentPage, QWidget*& newPage) override;
  void acNextUpdate() override;
  void UpdateActions() override;
  void acSelServerExecute();
  void acLocalPCExecute();
  void acNetPCExecute();
  void acNetPCUpdate();
  void SaveAndTest(QObject* sender);

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// There is no browser of the network's computers here: "..." offers the servers the settings
// file names already in an editable list. True and the name when one was chosen.
bool SelectServerName(QWidget* owner, const QString& title, const QStringList& servers, QString& name);

// Shows the wizard modally; true when it finished with OK.
bool ShowConfigWizard();
