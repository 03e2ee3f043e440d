#pragma once
// "Сервис БД": the administrator copies the database into a backup file through the server's
// backup service, or restores it from one through the restore service. The mode page
// chooses the operation, the path page the file; the server's lines show on the progress
// page and the outcome on the result page.
//
//   ExecuteDBService(0);      // "Копировать БД"; 1 for "Восстановить БД"
//   ShowDBServiceWizard();    // the start-up switch "-DBService": the last mode
#include <memory>

#include "framework/ui/form_wizard.h"

class QAction;
class QGroupBox;
class QRadioButton;
class TButtonEdit;
class TDbServiceWork;

class TfrmWizardDBService : public TfrmWizard {
  Q_OBJECT
 public:
  explicit TfrmWizardDBService(QWidget* owner = nullptr);
  ~TfrmWizardDBService() override;

  QWidget* tsSmallMode;
  QRadioButton* rbCopyDB;
  QRadioButton* rbRestoreDB;
  QGroupBox* gbPath;
  TButtonEdit* fedPath;
  // Disabled while a backup runs.
  QAction* acCopy;
  // The connection and services on the configured database; made at creation.
  std::unique_ptr<TDbServiceWork> Work;

  void PageChanging(QWidget* currentPage, QWidget*& newPage) override;
  void acNextClick() override;
  void acNextUpdate() override;
  // The backup name of the file name in the field, whenever the program or the user set it.
  void fedPathChange();
  void fedPathButtonClick();

  virtual void DoBackup(QObject* sender);
  virtual void DoRestore(QObject* sender);

 protected:
  void FormCreate() override;
  void FormDestroy() override;

 private:
  void setStepTexts(int mode);
};

// Shows the wizard in the mode (0 copy, 1 restore); true when it finished with OK.
bool ExecuteDBService(int mode);
// The wizard in the last mode chosen, as the start-up switch "-DBService" opens it.
bool ShowDBServiceWizard();
