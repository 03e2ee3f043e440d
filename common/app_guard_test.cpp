#include "common/app_guard.h"

#include <QEvent>
#include <QObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <stdexcept>

#include "common/msgbox.h"

namespace {

// An object whose event handler fails with the text it is given, once per event.
class Failing : public QObject {
 public:
  std::function<void()> fail;
  int handled = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++handled;
    if (fail) fail();
    return true;
  }
};

struct Boxes {
  std::vector<MessageBoxRequest> shown;
  MessageBoxHandler old;
  Boxes() {
    old = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      shown.push_back(r);
      return mb::IDOK;
    });
  }
  ~Boxes() { SetMessageBoxHandler(old); }
};

}  // namespace

TEST(AppGuard, AFailureOfAHandlerIsShownWithItsTextAndTheNextEventIsDelivered) {
  Boxes boxes;
  Failing target;
  struct Case {
    std::function<void()> fail;
    QString text;
  };
  const std::vector<Case> cases = {
      {[] { throw std::runtime_error(QStringLiteral("Значение 1a не подходит").toStdString()); },
       QStringLiteral("Значение 1a не подходит")},
      {[] { throw std::invalid_argument("'1a' is not a valid integer value"); }, QStringLiteral("'1a' is not a valid integer value")},
      {[] { throw 42; }, QStringLiteral("Непредвиденная ошибка программы.")},
  };
  for (const Case& c : cases) {
    target.fail = c.fail;
    QEvent event(QEvent::User);
    EXPECT_FALSE(DeliverGuarded([&] { return QCoreApplication::sendEvent(&target, &event); }));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text, c.text + QStringLiteral("  "));
    EXPECT_EQ(boxes.shown.back().flags, mb::OK | mb::ICONERROR);
  }
  EXPECT_EQ(boxes.shown.size(), cases.size());

  // Without a failure the event's own result comes back and nothing is shown.
  target.fail = nullptr;
  QEvent event(QEvent::User);
  EXPECT_TRUE(DeliverGuarded([&] { return QCoreApplication::sendEvent(&target, &event); }));
  EXPECT_EQ(boxes.shown.size(), cases.size());
  EXPECT_EQ(target.handled, 4);
}

TEST(AppGuard, AProgramWhoseTimerHandlerFailsShowsTheTextAndGoesOn) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/app_guard_probe"), QStringList());
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
            QStringLiteral("box %1 Значение 1a не подходит\nrunning\n").arg(mb::OK | mb::ICONERROR));
}
