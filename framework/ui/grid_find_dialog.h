#pragma once
// The grid's find dialog: a text looked for in one column or in all, from the row after the
// current one onwards (or backwards), matching any part of a cell, its beginning or the
// whole cell, with or without letter case.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDBGridEh;

class TGridFindDialog : public QDialog {
  Q_OBJECT
 public:
  enum Match { AnyPart, Beginning, Whole };
  struct Options {
    int column = -1;  // an index of the grid's columns, -1 for all shown columns
    Match match = AnyPart;
    bool matchCase = false;
    bool backwards = false;
  };

  TGridFindDialog(TDBGridEh* grid, const QString& text, const QString& columnTitle, QWidget* parent = nullptr);

  // The view row and column index of the next cell that matches, starting after fromRow;
  // false when there is none.
  static bool FindNext(const TDBGridEh& grid, const QString& text, const Options& options, int fromRow, int& row, int& column);
  // Finds from the current row, moves the grid there, or tells the user that nothing was found.
  bool FindClick();
  Options CurrentOptions() const;

  QLineEdit* EdText;
  QComboBox* CbColumn;
  QRadioButton* RbAnyPart;
  QRadioButton* RbBeginning;
  QRadioButton* RbWhole;
  QCheckBox* ChkCase;
  QCheckBox* ChkBackwards;
  QPushButton* BtnFind;
  QPushButton* BtnClose;

  // How the dialog is shown modally; tests answer it.
  static std::function<int(TGridFindDialog&)>& ShowModal();

 private:
  TDBGridEh* grid_;
  QList<int> columns_;  // the combo's entries as column indexes (-1 first: all)
};
