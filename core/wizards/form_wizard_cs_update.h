#pragma once
// "Обновление СКЗИ": hands the certificates and revocation lists received by mail to the
// crypto service's loading folders. The folder page names the two folders, the file page
// offers the received files, and the copy writes the ticked ones, inflated.
//
//   ExecuteCSUpdate(serviceFolder);   // the folder of the running crypto service
#include <memory>

#include "framework/ui/form_wizard.h"

class QGroupBox;
class QListWidget;
class TButtonEdit;
class TCSUpdateWork;

class TfrmWizardCSUpdate : public TfrmWizard {
  Q_OBJECT
 public:
  explicit TfrmWizardCSUpdate(QWidget* owner = nullptr);
  ~TfrmWizardCSUpdate() override;

  QGroupBox* gbPathCRL;
  TButtonEdit* cbePathCRL;
  QGroupBox* gbPathCER;
  TButtonEdit* cbePathCER;
  QWidget* tsSmallFilesList;
  // Item text: the file's name; item data (Qt::UserRole): its ID.
  QListWidget* clbFiles;
  // The received files on the main connection; made at creation.
  std::unique_ptr<TCSUpdateWork> Work;

  void PageChanging(QWidget* currentPage, QWidget*& newPage) override;
  void acNextUpdate() override;
  void cbePathCRLButtonClick(TButtonEdit* field);
  void CopyFiles(QObject* sender);

 protected:
  void FormCreate() override;
  void FormDestroy() override;

 private:
  void takeFields();
};

// Shows the wizard on the loading folders under the crypto service's folder; true when it
// finished with OK.
bool ExecuteCSUpdate(const QString& folder);
