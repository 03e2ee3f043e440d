#pragma once
// The fixture of the plans, reservations and contract-execution windows: a test database with
// the demo rows and the overlay, the main data module of the demo owner in the current year
// (data set 2, budget 1, finance body 90100, organisation 1001) on a clock that stands still,
// the grid services, and the message boxes answered and recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "common/msgbox.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

class PlanWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    tdb.database().close();
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    dm->SetId = 2;
    grids = std::make_unique<TDMMnuGrdEh>();
    previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes << r;
      return answers.isEmpty() ? mb::IDOK : answers.takeFirst();
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(previous);
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  QVariant Scalar(const QString& sql) { return dmtest::Scalar(dm->IBDB, sql); }
  qint64 Count(const QString& sql) { return dmtest::Count(dm->IBDB, sql); }
  void Exec(const QString& sql) { dmtest::Exec(dm->IBDB, sql); }
  // The inputs of a procedure's calls recorded by the overlay in this attachment, oldest first.
  QStringList Calls(const QString& proc) {
    QStringList calls;
    db::Transaction t(dm->IBDB);
    db::Statement s(t, QStringLiteral("select ARGS from PLAN_CALLS where PROC_NAME = :P order by ID"));
    s.param(QStringLiteral("P")).setString(proc);
    for (s.open(); s.fetch();) calls << s.field(QStringLiteral("ARGS")).asString();
    return calls;
  }
  QString LastCall(const QString& proc) {
    const QStringList c = Calls(proc);
    return c.isEmpty() ? QString() : c.last();
  }
  QString LastBox() const { return boxes.isEmpty() ? QString() : boxes.last().text.trimmed(); }
  static QString Shots() { return testsupport::TestOutputFolder(QStringLiteral("reference")); }

  ManualClock clock{QDateTime(QDate(QDate::currentDate().year(), 3, 5), QTime(10, 0))};
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true, /*overlay=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
  MessageBoxHandler previous;
  QList<MessageBoxRequest> boxes;
  QList<int> answers;
};
