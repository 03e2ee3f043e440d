#pragma once
// The database update window ("Обновление БД"): shown at start-up while the scripts of the
// installed update number run, then closed by itself three seconds later, or left open with
// "Закрыть" after a failed script. Its class routines also answer the start-up's questions.
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/update_db_work.h"

class TfrmUpdateDB : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUpdateDB(QWidget* parent = nullptr);
  ~TfrmUpdateDB() override;

  // Collects the scripts and shows the window modally when any is queued; true when shown.
  static bool RunPending();
  // The system user's check (UTILS_CHECKUSERS); its result is not used by the start-up.
  static int CheckDbUser();
  // Of the shared window, made on first use and kept.
  static int ActiveProcessCount();
  static bool IsUpdateLogged(int Number);
  // Tests answer the modal showing; the handler gets the window and returns its result.
  using ShowModalHandler = std::function<int(TfrmUpdateDB& form)>;
  static ShowModalHandler SetShowModalHandler(ShowModalHandler handler);

  // What the window does when it becomes active: runs the queue and arms the closing timer
  // unless a script failed.
  void FormActivate();

  TUpdateDbWork Work;
  QLabel* LbInfoDB;
  QPlainTextEdit* mmLog;
  QLabel* lbLog;
  QPushButton* BtnExit;
  QTimer* tmStartTask;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool activated_ = false;
};
