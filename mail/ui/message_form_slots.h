#pragma once
// The program's open single-message windows, each in a slot: a closed window empties its
// slot, a new one takes the first empty slot or a new one at the end. Windows cascade from
// the place of the window in slot 0.
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

class MessageFormSlots {
 public:
  // The slot the window now holds.
  int Take(QWidget* window);
  // Empties the slot; a slot out of range is left alone.
  void Release(int slot);
  QWidget* At(int slot) const;
  int Count() const { return int(slots_.size()); }
  // The windows still open, from the last slot to the first.
  QList<QWidget*> WindowsLastFirst() const;
  void Clear();

  // Where the window of slot 0 was shown; the others cascade from it.
  QPoint Origin;

  // Slot n sits 5 × n pixels right of and below the origin, pulled back to the screen's width
  // less the window's width (and its height less the window's height) where it would reach
  // past the screen.
  static QPoint CascadePosition(int slot, QPoint origin, QSize window, QSize screen);

 private:
  QList<QPointer<QWidget>> slots_;
};

// The one set of the program's message windows.
MessageFormSlots& MessageForms();
