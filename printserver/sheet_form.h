#pragma once
// The window in which the user picks one report of a report set or one sheet of a workbook.
#include <QDialog>
#include <QStringList>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace brinly {

// The entry that stands for all sheets of a workbook (its "c" is a Latin letter).
inline const QString kAllReportsEntry = QStringLiteral("0^Вcе отчеты");

class Tfrm_Sheet : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_Sheet(QWidget* parent = nullptr);

  // Offers the entries modally: the chosen position, or none when the user cancelled.
  // reportSetMode is "DBF" for the files of a report set, empty for workbook sheets;
  // excelVersion is the major version of the spreadsheet program.
  std::optional<int> Choose(const QStringList& entries, const QString& reportSetMode, int excelVersion);

  // The window's texts, states, size and place for the entries; runs as the window is shown.
  void FormShow(const QStringList& entries, const QString& reportSetMode, int excelVersion);
  std::optional<int> Answer() const { return answer_; }

  QLabel* Label2;
  QLabel* StaticText1;
  QLabel* StaticText2;
  QListWidget* ListBox_Sheet;
  QPushButton* Button1;
  QPushButton* Button2;

 public Q_SLOTS:
  void ListBox_SheetClick();
  void ListBox_SheetDblClick();
  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool reportSet() const { return reportSetMode_ == u"DBF"; }
  // Places the texts, the list grown by that many pixels and the buttons, and sizes the window.
  void layOut(int grow);

  QStringList entries_;
  QString reportSetMode_;
  int excelVersion_ = 0;
  std::optional<int> answer_;
};

}  // namespace brinly
