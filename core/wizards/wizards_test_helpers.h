#pragma once
// What the tests of the service windows share: the program's setting on a fresh demo
// database with the main data module as the windows find it, and the screenshots kept for a
// person to look at.
#include <QWidget>
#include <memory>

#include "core/upd_test_helpers.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"

namespace wiztest {

// The setting with DM pointing at its main data module, connected.
struct Program {
  explicit Program(testsupport::DbMode mode) : setting(std::make_unique<updtest::Setting>(mode)) {
    testsupport::EnsureApplication();
    DM = setting->dm.get();
    setting->Connect();
  }
  ~Program() {
    DM = nullptr;
    setting.reset();
  }
  std::unique_ptr<updtest::Setting> setting;
};

// build/test-output/service-windows/<name>.png
inline void Screenshot(QWidget* window, const QString& name) {
  window->grab().save(testsupport::TestOutputFolder(QStringLiteral("service-windows")) + u'/' + name + QStringLiteral(".png"));
}

}  // namespace wiztest
