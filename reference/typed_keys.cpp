#include "reference/typed_keys.h"

#include <QKeyEvent>
#include <QWidget>

void TypedKeyFilter::Install(QWidget* edit, KeyRoutine routine) {
  edit->installEventFilter(new TypedKeyFilter(routine, edit));
}

bool TypedKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    if (auto* w = qobject_cast<QWidget*>(watched)) {
      // The next control of the focus chain that takes the focus by Tab.
      for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(w->window())) {
          next->setFocus(Qt::TabFocusReason);
          break;
        }
    }
    return true;
  }
  if (key->text().size() != 1) return false;
  QChar c = key->text().at(0);
  if (c == QChar(8)) return false;
  routine_(watched, c);
  return c.isNull();
}

void DigitsOnlyKeyPress(QObject*, QChar& key) {
  if (key == QChar(8) || key == QChar(13) || (key >= u'0' && key <= u'9')) return;
  key = QChar();
}
