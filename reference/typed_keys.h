#pragma once
// Typed-key filters of the reports' dialogs over Qt editors: every typed character goes through
// a key routine of common/winutils (or the digits-only one here); a character the routine
// cancels is swallowed without a sound. Enter moves the focus to the next control. Keys
// without text (arrows, Delete) and pasted text are left alone.
#include <QObject>

class QWidget;

class TypedKeyFilter : public QObject {
  Q_OBJECT
 public:
  using KeyRoutine = void (*)(QObject* sender, QChar& key);
  explicit TypedKeyFilter(KeyRoutine routine, QObject* parent = nullptr) : QObject(parent), routine_(routine) {}
  // Filters the edit's typed keys with the routine; the filter belongs to the edit.
  static void Install(QWidget* edit, KeyRoutine routine);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyRoutine routine_;
};

// Digits, Backspace and Enter only.
void DigitsOnlyKeyPress(QObject* sender, QChar& key);
