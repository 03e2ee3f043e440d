#include "framework/ui/orvane_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QShowEvent>

#include "common/abort.h"
#include "common/msgbox.h"
#include "core/slog_file.h"

namespace {
// How often the actions of a shown window are updated.
constexpr int kUpdateIntervalMs = 200;
}  // namespace

TOrvaneForm::TOrvaneForm(QWidget* owner) : QDialog(owner) {
  updateTimer_.setInterval(kUpdateIntervalMs);
  connect(&updateTimer_, &QTimer::timeout, this, [this] {
    if (isVisible()) UpdateActions();
  });
}

TOrvaneForm::~TOrvaneForm() = default;

void TOrvaneForm::Create() {
  if (created_) return;
  created_ = true;
  // A window is known by its class's name without the leading "T" unless it was given one.
  if (objectName().isEmpty()) {
    const QString name = QString::fromLatin1(metaObject()->className());
    setObjectName(name.startsWith(u'T') ? name.mid(1) : name);
  }
  FormCreate();
}

void TOrvaneForm::Free(TOrvaneForm* form) {
  if (!form) return;
  if (!form->destroyed_) {
    form->destroyed_ = true;
    form->FormDestroy();
  }
  delete form;
}

void TOrvaneForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  Create();
  FormShow();
  UpdateActions();
  updateTimer_.start();
}

void TOrvaneForm::done(int result) {
  if (isVisible()) {
    updateTimer_.stop();
    FormClose();
  }
  QDialog::done(result);
}

void TOrvaneForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TOrvaneForm::OnExecute(QAction* action, std::function<void()> handler) {
  connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
    // Nothing may leave a handler into the event loop: errors go to the user.
    try {
      handler();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
    UpdateActions();
  });
}

void HandleFormException(QObject* sender, const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  if (!DispatchAppException(sender, e)) MsgBox(QString::fromUtf8(e.what()), QString(), mb::OK | mb::ICONERROR);
}

void AcceptAfter(QDialog* dialog, QAbstractButton* ok, std::function<void()> work) {
  QObject::connect(ok, &QAbstractButton::clicked, dialog, [dialog, work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      HandleFormException(dialog, e);
      return;
    }
    dialog->accept();
  });
}

void BindButtonToAction(QAbstractButton* button, QAction* action) {
  auto sync = [button, action] {
    button->setText(action->text());
    // Without a hint of its own an action's tip is its caption, which the button shows already.
    const QString tip = action->toolTip();
    button->setToolTip(tip == QString(action->text()).remove(u'&') ? QString() : tip);
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
  };
  sync();
  QObject::connect(action, &QAction::changed, button, sync);
  QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}
