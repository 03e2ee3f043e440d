#include "framework/ui/orvane_form.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

#include "common/abort.h"
#include "tools/testsupport/testsupport.h"

namespace {

QStringList events;

class TestForm : public TOrvaneForm {
 public:
  explicit TestForm(QWidget* owner = nullptr) : TOrvaneForm(owner) {
    acFail = new QAction("fail", this);
    OnExecute(acFail, [this] {
      if (abort) Abort();
      throw std::runtime_error("Ошибка записи");
    });
  }
  void FormCreate() override { events << "create"; }
  void FormShow() override { events << "show"; }
  void FormClose() override { events << "close"; }
  void FormDestroy() override { events << "destroy"; }
  void UpdateActions() override { ++updates; }
  QAction* acFail;
  bool abort = false;
  int updates = 0;
};

TEST(OrvaneForm, HandlersRunInTheirOrderOnce) {
  testsupport::EnsureApplication();
  events.clear();
  {
    auto w = CreateForm<TestForm>();
    EXPECT_EQ(w->objectName(), "OrvaneForm") << "no Q_OBJECT here: the base's class name";
    w->Create();
    w->show();
    w->close();
    w->show();
    w->reject();
  }
  EXPECT_EQ(events, (QStringList{"create", "show", "close", "show", "close", "destroy"}));
}

TEST(OrvaneForm, ErrorsOfHandlersGoToTheUserAndAbortIsSilent) {
  testsupport::EnsureApplication();
  testsupport::MessageBoxAnswerer boxes;
  auto w = CreateForm<TestForm>();
  const int before = w->updates;
  w->acFail->trigger();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked().first().text.startsWith(QString::fromUtf8("Ошибка записи")));
  EXPECT_GT(w->updates, before) << "the actions are updated after a handler, also a failed one";
  w->abort = true;
  w->acFail->trigger();
  EXPECT_EQ(boxes.asked().size(), 1);
}

TEST(OrvaneForm, AButtonFollowsItsAction) {
  testsupport::EnsureApplication();
  QWidget parent;
  QAction action(QString::fromUtf8("&Далее >"));
  auto* button = new QPushButton(&parent);
  int clicks = 0;
  QObject::connect(&action, &QAction::triggered, [&] { ++clicks; });
  BindButtonToAction(button, &action);
  EXPECT_EQ(button->text(), QString::fromUtf8("&Далее >"));
  EXPECT_TRUE(button->toolTip().isEmpty());
  action.setText(QString::fromUtf8("&Готово"));
  action.setToolTip(QString::fromUtf8("Завершить"));
  EXPECT_EQ(button->text(), QString::fromUtf8("&Готово"));
  EXPECT_EQ(button->toolTip(), QString::fromUtf8("Завершить"));
  button->click();
  EXPECT_EQ(clicks, 1);
  action.setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  button->click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
