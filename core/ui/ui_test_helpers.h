#pragma once
// Helpers of the administration windows' tests: answering a modal window, and a main data
// module over a fresh database with a settings file of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ibdatabase_ini.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace uitest {

// Queues the answer to the next modal window, which the test expects to be of the class W.
// A window that act leaves open is closed after a few seconds and the test fails, so that a
// wrong answer never hangs the run.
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

// The main data module over a fresh demo database (embedded or on the test server), with the
// program folder and the settings file in a folder of the test.
class ModuleFixture {
 public:
  explicit ModuleFixture(testsupport::DbMode mode) : tdb(mode, /*demo=*/true) {
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    DbConnectString = tdb.connectionString();
    DbUserName = tdb.user();
    DbPassword = tdb.password();
  }
  ~ModuleFixture() {
    if (DM == dm.get()) DM = nullptr;
    dm.reset();
    AppIni.reset();
  }
  // Made after the test has written the settings file it wants.
  TDM& Module() {
    if (!dm) {
      dm = std::make_unique<TDM>();
      DM = dm.get();
      dm->IBDB.setDatabaseName(tdb.connectionString());
    }
    return *dm;
  }
  void Connect() {
    TDM& m = Module();
    m.IBDbINI.SetParam(QStringLiteral("user_name"), tdb.user());
    m.IBDbINI.SetParam(QStringLiteral("password"), tdb.password());
    m.IBDB.open();
  }
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }
  // The stored login of the settings file: the test database with its login.
  void StoreLogin(const QString& password) {
    AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("database"), tdb.connectionString());
    AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("user_name"), tdb.user());
    AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("Hash21"),
                        TIBDatabaseINI::EncodePassword(password));
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<db::Database> other;
};

}  // namespace uitest
