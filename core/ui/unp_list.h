#pragma once
// "Выберите УНП": the picker of an owner UNP, the taxpayer number of the budget organisation
// whose data the program works on. The login window and the change of login take an owner
// from the main options' list and may make it the default; the users window takes a user's
// default UNP from the register of budget organisations.
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <cstdint>
#include <optional>

#include "core/form_storage.h"
#include "data/dataset.h"
#include "framework/ui/dbgrid_eh.h"

class TfrmUnpList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUnpList(QWidget* parent = nullptr);
  ~TfrmUnpList() override;

  data::DataSource dsMain;
  TDBGridEh* dbgMain;  // UNN "УНП", NAME "Наименование"
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QCheckBox* ChBDef;  // "Установить по умолчанию"
  FormStorage* FormStor;
  // The UNP chosen as the default in this window, 0 until one is.
  int DefUnp = 0;

  // Binds the list; the owners' list (the main data module's ibqUnpList) offers the default
  // choice, any other list does not.
  void SetList(data::DataSet* list);
  // The default choice follows the current row of the owners' list.
  void RowChanged();
  // OK: a ticked default is stored in the settings file.
  void btnOKClick();
  // The background of a row's cells, none for the grid's own: the default owner's row
  // (unless drawn selected and focused) and odd rows of the plain state.
  static std::optional<std::uint32_t> RowBackground(const QString& unn, int recNo, bool selectedFocused,
                                                    std::uint32_t baseColor);

 private:
  void DefTicked(bool ticked);
  bool OwnersListed() const;
};

// The owner's choice: true on OK, then unp the chosen UNP (unchanged when it is not a number),
// name its name and defUnp the default chosen (-1 when the box is not ticked).
bool SelectOwnerUnp(int& unp, int& defUnp, QString& name);
// A user's default UNP: true on OK; unp gets the current row's UNP whenever the list has rows.
bool PickUserUnp(int& unp);
