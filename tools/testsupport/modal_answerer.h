#pragma once
// Acts on the modal windows that the code under test opens with exec(), in the order they
// appear: the test queues what to do with each before it starts the code. A modal window
// that comes when nothing is queued is rejected and counted, so that a test never hangs.
//
//   testsupport::ModalAnswerer modal;
//   modal.then([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
//   window.Execute(...);
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testsupport {

class ModalAnswerer : public QObject {
 public:
  using Act = std::function<void(QWidget* modal)>;
  ModalAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
    qApp->installEventFilter(this);
  }
  ~ModalAnswerer() override { qApp->removeEventFilter(this); }
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  void then(Act act) { queue_.append(std::move(act)); }
  int answered() const { return answered_; }
  int unexpected() const { return unexpected_; }
  bool done() const { return queue_.isEmpty(); }

 private:
  // A window that was closed may be shown modally again later: that is a new answer.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) handled_.removeIf([watched](const QPointer<QWidget>& w) { return !w || w == watched; });
    return false;
  }

  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    for (const QPointer<QWidget>& seen : handled_)
      if (seen == modal) return;
    handled_.append(modal);
    if (queue_.isEmpty()) {
      ++unexpected_;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      else modal->close();
      return;
    }
    ++answered_;
    const Act act = queue_.takeFirst();
    act(modal);
  }

  QTimer timer_;
  QList<Act> queue_;
  QList<QPointer<QWidget>> handled_;
  int answered_ = 0;
  int unexpected_ = 0;
};

}  // namespace testsupport
