#pragma once
// What the tests of the payment-document windows share: the budget register window's model
// over the demo database in the current year of the demo owner (paydocs/regdoc_test_helpers.h),
// with the grid services and the forms settings file in the test's folder.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "core/app_settings.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/classif_directories.h"
#include "paydocs/regdoc_test_helpers.h"
#include "tools/testsupport/modal_answerer.h"

namespace payuitest {

class WindowTest : public paytest::ModelTest {
 protected:
  void SetUp() override {
    paytest::ModelTest::SetUp();
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    grids = std::make_unique<TDMMnuGrdEh>();
  }
  void TearDown() override {
    grids.reset();
    ForgetClassifDirectories();
    paytest::ModelTest::TearDown();
  }
  // The document's classification rows as the register window holds them.
  data::MemTable& Rows() { return model->MtScores; }
  data::MemTable& Header() { return model->MtDoc; }

  std::unique_ptr<TDMMnuGrdEh> grids;
};

// Queues the answer to the next modal window, which must be of the class W.
template <class W, class F>
void Then(testsupport::ModalAnswerer& modal, F act) {
  modal.then([act](QWidget* shown) {
    auto* w = qobject_cast<W*>(shown);
    if (!w) {
      ADD_FAILURE() << "another modal window: " << shown->metaObject()->className();
      if (auto* d = qobject_cast<QDialog*>(shown)) d->reject();
      return;
    }
    act(*w);
    QPointer<W> left(w);
    QTimer::singleShot(3000, [left] {
      if (left && left->isVisible()) {
        ADD_FAILURE() << "a modal window stayed open";
        left->reject();
      }
    });
  });
}

}  // namespace payuitest
