#pragma once
// "Загрузить ЭД": the user picks an XML e-document file, sees its card as HTML (the program
// folder's "EDoc.xslt"), may have its signatures checked, and the wizard stores it.
//
//   ShowLoadEDocWizard();
#include "edocs/ui/edoc_loader.h"
#include "framework/ui/form_wizard.h"

class QCheckBox;
class QGroupBox;
class TButtonEdit;
class TDM;

class TfrmWizardLoadEDoc : public TfrmWizard {
  Q_OBJECT
 public:
  // Works through the main data module unless one is given.
  explicit TfrmWizardLoadEDoc(QWidget* owner = nullptr, TDM* dm = nullptr);

  // File page.
  QWidget* tsFile;
  QGroupBox* gbPath;
  TButtonEdit* fedPath;
  // Check page: the card preview's panel.
  QWidget* tsCheck;
  QWidget* Panel1;
  QCheckBox* cbCheckECP;

  TEDocLoader& Loader() { return loader_; }
  // The id of the e-document the wizard stored, -1 before.
  int StoredEDocId() const { return storedId_; }

  void PageChanging(QWidget* currentPage, QWidget*& newPage) override;
  // Next on the file page only while the chosen file exists.
  void acNextUpdate() override;

 protected:
  void FormCreate() override;

 private:
  void chooseFile();
  void showCard();
  void LoadEDocWork(QObject* sender);

  TEDocLoader loader_;
  int storedId_ = -1;
};

// Shows the wizard modally; true when it finished with OK.
bool ShowLoadEDocWizard();
