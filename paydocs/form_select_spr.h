#pragma once
// "Выбор из справочника": a directory picker over one of its named lists (the kinds of
// referred documents, "ref_spr"), read afresh from the database at every OpenList. The user
// chooses a row and confirms with "Выбрать"; the chosen row is the current row of MemT.
// Its font size (Вид → Шрифт) is kept in the forms settings file and comes back when the
// picker is shown again.
//
//   TFormSelectSpr& picker = SharedSelectSpr();
//   picker.OpenList(QStringLiteral("ref_spr"));
//   if (picker.exec() == QDialog::Accepted) id = picker.MemT.FieldByName("ID").AsString();
#include <QDialog>
#include <memory>

#include "common/objectlist.h"
#include "data/memtable.h"
#include "data/query.h"

class FormStorage;
class QAction;
class QMenuBar;
class QPushButton;
class TDBGridEh;
class TDBGridEhList;

class TFormSelectSpr : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSelectSpr(QWidget* parent = nullptr);
  ~TFormSelectSpr() override;

  TListCol ListQrSpr;
  // The select of the list, on the main database in its read transaction; its rows are
  // copied into MemT, which the grid shows.
  data::Query IBDS;
  data::MemTable MemT;
  data::DataSource DS;
  TDBGridEh* Grd;
  QMenuBar* MainMenu1;
  QAction* NFont8;
  QAction* NFont10;
  QAction* NFont12;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  FormStorage* FormStor;
  // The name of the list opened last.
  QString ListName;

  // Reads the named list again; nothing happens for a name the picker does not know.
  void OpenList(const QString& name);
  void IBDSAfterOpen();
  // A font item chosen: its size for the window, its controls and grid, kept for next time.
  void NFont8Click(QAction* item);
  // The font size the picker is shown with: the stored one, else the window's own.
  int StoredFontSize() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  void FormShow();
  QString fontKey() const;
  std::unique_ptr<TDBGridEhList> gridList_;
};

// The one picker of the program, created on first use and kept until the program ends.
TFormSelectSpr& SharedSelectSpr();
