#pragma once
// "Регистрация электронного документа": a file becomes a stored e-document of a chosen kind,
// with the card built from the dialog. The dialog keeps a registrar of its own and binds its
// controls to it; callers (the register's "Добавить акт", the contracts module) choose the kind
// and the file through the public controls and fields before they show it.
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <type_traits>

#include "core/form_storage.h"
#include "core/wizards/button_edit.h"
#include "edocs/ui/edoc_registrar.h"
#include "framework/ui/orvane_form.h"

class TDM;

class TfrmRegEDoc : public TOrvaneForm {
  Q_OBJECT
  // First: the fields below refer to it.
  std::unique_ptr<TEDocRegistrar> registrar_;

 public:
  // Reads the kinds, the receiver and the organisation codes through the main data module.
  explicit TfrmRegEDoc(QWidget* owner = nullptr, TDM* dm = nullptr);
  ~TfrmRegEDoc() override;

  TEDocRegistrar& Registrar() { return *registrar_; }

  // The registrar's fields that callers set and read.
  bool& ImportAfterStore;
  QString& EDocGuid;
  QString& DeliveryNoteId;
  QString& ParentUid;
  QIODevice*& ConsignmentXml;  // not owned
  int& StoredEDocId;

  // The file dialog's filter of fedPath ("text|mask|text|mask").
  QString FileFilter;

  QGroupBox* gbDoc;
  QLineEdit* edNumber;
  QDateTimeEdit* edDate;
  QLabel* LbUNK;
  QComboBox* ComboUNK;
  QComboBox* cbEDocType;
  QLabel* lbPath;
  TButtonEdit* fedPath;
  QLabel* lbFile2;
  TButtonEdit* EdFile2;
  QGroupBox* gbDest;
  QComboBox* cbDomenDest;
  QLineEdit* edDOrganization;
  QLineEdit* edDTreasuryCode;
  QLineEdit* edDFinId;
  QLineEdit* edDUNN;
  QLineEdit* edDOrgName;
  QPushButton* btnSave;
  QPushButton* btnExit;
  // The hidden Ctrl+W: registers a received ".EDI" file chosen in a file dialog.
  QAction* ActLoadFomFile;
  FormStorage* FS;

  // The chosen kind (the object of cbEDocType's item), 0 when none.
  int Kind() const;
  // A caller's kind: its item selected and the list disabled; false, after the warning that the
  // user may not create it, when the list lacks it.
  bool FixKind(int kind);
  // "Сохранить": the file-name rule, then RegisterEDoc; the dialog closes with OK once stored.
  void btnSaveClick();
  // The registration of what the dialog holds; the new e-document's id, -1 when nothing was
  // stored.
  int RegisterEDoc();
  // Registers a received XML e-document file through the dialog's registrar; the stored id, 0
  // when nothing was stored.
  int RegisterEDocFile(const QString& fileName);

 protected:
  void FormCreate() override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillControls();
  void kindChanged();
  void kindChosen();
  void setSecondFileRow(bool consignmentNote);
  void fileChanged(TButtonEdit* edit);
  void chooseFile(TButtonEdit* edit, const QString& filter);
  void numberLeft();
  void loadFromFile();
  void updateSave();

  QString fedPathDialogName_;
  bool fileChanging_ = false;
};

// Creates the dialog of the class, shows it modally and frees it: true when it closed with OK.
template <class Form = TfrmRegEDoc>
bool ShowRegEDoc(QWidget* owner = nullptr) {
  static_assert(std::is_base_of_v<TfrmRegEDoc, Form>);
  TFormPtr<Form> form = CreateForm<Form>(owner);
  return form->exec() == QDialog::Accepted;
}
