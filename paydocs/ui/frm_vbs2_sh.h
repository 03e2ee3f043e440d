#pragma once
// The window of the templates of classification rows: the off-budget register windows save
// a document's rows as a named template ("Сохранение шаблона") and load a template's rows
// into a document ("Выбор шаблона классификации"). Each database user sees their own
// templates; the file holds those of every user of the workstation (paydocs/row_templates.h).
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QToolBar>

#include "core/form_storage.h"
#include "data/memtable.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/orvane_form.h"
#include "paydocs/row_templates.h"

class TFrmVbs2Sh : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TFrmVbs2Sh(QWidget* owner = nullptr);
  ~TFrmVbs2Sh() override;

  // The templates and their file; MTListSh is theirs.
  TRowTemplates Templates;
  data::MemTable& MTListSh;
  // The rows of the current template, and the rows of the template being saved: the ten
  // codes as small integers.
  data::MemTable MTItems;
  data::MemTable MtNewCl;
  data::DataSource DsListSh, DsItems, DsNewCl;

  QWidget* Panel1;  // the top panel: the name and the rows of a new template
  QLabel* Label1;
  QLineEdit* EdNameSh;
  TDBGridEh* GrdNewSh;
  QToolBar* ToolBar1;
  QAction* ActAddSh;
  QAction* ActDeleteSh;
  QAction* ActSave;
  QSplitter* Splitter1;
  TDBGridEh* GrdSh;
  TDBGridEh* GrdItems;
  QPushButton* BtnSel;
  QPushButton* BtnExit;
  QSlider* TrBr;
  FormStorage* FS;

  // The save: the window with the document's rows as the new template, "Выбрать" hidden.
  void PrepareSave(data::DataSet& rows);
  // The choice: the window without the top panel.
  void PrepareChoice();

  // A copy of every row of the document (fields of the same name, as text; nulls stay null).
  void SetNewTemplateRows(data::DataSet& rows);
  // The current template's rows into MTItems; MTItems closed when it has none.
  void ShowTemplateRows();
  void ActAddShExecute();
  void ActDeleteShExecute();
  void ActSaveExecute();
  void TrBrChange();
  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormClose() override;

 private:
  QString gridKey(const TDBGridEh* grid) const;
  void saveFailed(const QString& error);
};
