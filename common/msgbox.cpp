#include "common/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>

namespace {

QMutex handlerMutex;
MessageBoxHandler& handlerSlot() {
  static MessageBoxHandler handler;
  return handler;
}

int showBox(const MessageBoxRequest& r) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return mb::IDCANCEL;
  QMessageBox box;
  box.setText(r.text);
  box.setWindowTitle(r.caption.isEmpty() ? QApplication::applicationDisplayName() : r.caption);
  switch (r.flags & 0xF0) {
    case mb::ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case mb::ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case mb::ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case mb::ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice { QMessageBox::StandardButton button; int answer; };
  QList<Choice> choices;
  switch (r.flags & 0xF) {
    case mb::OKCANCEL: choices = {{QMessageBox::Ok, mb::IDOK}, {QMessageBox::Cancel, mb::IDCANCEL}}; break;
    case mb::ABORTRETRYIGNORE:
      choices = {{QMessageBox::Abort, mb::IDABORT}, {QMessageBox::Retry, mb::IDRETRY}, {QMessageBox::Ignore, mb::IDIGNORE}};
      break;
    case mb::YESNOCANCEL:
      choices = {{QMessageBox::Yes, mb::IDYES}, {QMessageBox::No, mb::IDNO}, {QMessageBox::Cancel, mb::IDCANCEL}};
      break;
    case mb::YESNO: choices = {{QMessageBox::Yes, mb::IDYES}, {QMessageBox::No, mb::IDNO}}; break;
    case mb::RETRYCANCEL: choices = {{QMessageBox::Retry, mb::IDRETRY}, {QMessageBox::Cancel, mb::IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, mb::IDOK}}; break;
  }
  QMessageBox::StandardButtons buttons;
  for (const Choice& c : choices) buttons |= c.button;
  box.setStandardButtons(buttons);
  const int def = (r.flags >> 8) & 0xF;
  if (def < choices.size()) box.setDefaultButton(choices[def].button);
  const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Choice& c : choices)
    if (c.button == clicked) return c.answer;
  return (r.flags & 0xF) == mb::OK ? mb::IDOK : mb::IDCANCEL;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  QMutexLocker lock(&handlerMutex);
  MessageBoxHandler old = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return old;
}

int MsgBox(const QString& text, const QString& caption, int flags) {
  MessageBoxRequest r{text + QStringLiteral("  "), caption, flags};
  MessageBoxHandler handler;
  {
    QMutexLocker lock(&handlerMutex);
    handler = handlerSlot();
  }
  return handler ? handler(r) : showBox(r);
}

bool AskYesNo(const QString& text, const QString& caption, bool secondDefault) {
  return MsgBox(text, caption, mb::YESNO | mb::ICONQUESTION | (secondDefault ? mb::DEFBUTTON2 : mb::DEFBUTTON1)) ==
         mb::IDYES;
}
