#pragma once
// "Ссылочный документ": the editor of one referred document of a payment document: its kind
// (chosen from the directory of kinds), its date and its number. "Выбрать" is enabled while
// the row is complete. One editor serves every register window; each use binds it to the
// calling window's data list and item (SqlList, then SetItemName), so that it edits the
// current row of that window's reference rows.
#include <QDate>
#include <QDialog>

#include "core/clock.h"
#include "data/dataset.h"

class FormStorage;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class TDBEdit;
class TSDBDateEdit;
class TSIBSqlList;
class TSIBSQLItem;

// A reference row is complete when its date text is a date "dd.mm.yyyy" that is neither
// after today nor more than 3650 days before it, and its kind and number (trimmed) are not
// empty.
bool RefRowComplete(const QString& typeText, const QString& dateText, const QString& numberText, const QDate& today);

class TFormPayDocRefEdit : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kNumberLength = 35;

  explicit TFormPayDocRefEdit(QWidget* parent = nullptr);
  ~TFormPayDocRefEdit() override;

  TSIBSqlList* SqlList = nullptr;
  // Binds the editor to the item of that name in SqlList; nothing happens without a list
  // or for a name the list does not hold.
  void SetItemName(const QString& name);
  QString ItemName() const { return itemName_; }
  TSIBSQLItem* GetItem() const { return item_; }
  // Today's date for the date rule and the calendar.
  const Clock* clock = &SystemClock::instance();

  data::DataSource DS;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  TDBEdit* EdDocType;
  QToolButton* SpeedButton1;
  QLabel* LbNameRef;
  TSDBDateEdit* EdDocDate;
  QToolButton* BtnCalendar;
  TDBEdit* EdDocNumb;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QTimer* Timer;
  FormStorage* FormStor;

  // The kind chosen in the directory picker goes into the row.
  void SpeedButton1Click();
  // "Выбрать" follows the completeness of the row.
  void TimerTimer();
  // The calendar "Выбор даты", on the row's date or, without one, on today.
  void BtnCalendarClick();
  // The date editor's text goes into the row when the editor is left; OK takes it first.
  void CommitDate();

 protected:
  void done(int result) override;

 private:
  void showNameRef();
  TSIBSQLItem* item_ = nullptr;
  QString itemName_;
};

// The one editor of the program, created on first use and kept until the program ends.
TFormPayDocRefEdit& SharedPayDocRefEdit();
