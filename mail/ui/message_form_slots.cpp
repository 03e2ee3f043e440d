#include "mail/ui/message_form_slots.h"

int MessageFormSlots::Take(QWidget* window) {
  for (int i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      slots_[i] = window;
      return i;
    }
  }
  slots_.append(window);
  return int(slots_.size()) - 1;
}

void MessageFormSlots::Release(int slot) {
  if (slot >= 0 && slot < slots_.size()) slots_[slot] = nullptr;
}

QWidget* MessageFormSlots::At(int slot) const { return slot >= 0 && slot < slots_.size() ? slots_[slot].data() : nullptr; }

QList<QWidget*> MessageFormSlots::WindowsLastFirst() const {
  QList<QWidget*> windows;
  for (qsizetype i = slots_.size() - 1; i >= 0; --i)
    if (slots_[i]) windows.append(slots_[i].data());
  return windows;
}

void MessageFormSlots::Clear() { slots_.clear(); }

QPoint MessageFormSlots::CascadePosition(int slot, QPoint origin, QSize window, QSize screen) {
  int left = origin.x() + 5 * slot;
  int top = origin.y() + 5 * slot;
  if (left + window.width() > screen.width()) left = screen.width() - window.width();
  if (top + window.height() > screen.height()) top = screen.height() - window.height();
  return {left, top};
}

MessageFormSlots& MessageForms() {
  static MessageFormSlots forms;
  return forms;
}
