#pragma once
// The contracts module's test fixture: a main data module over a fresh demo database in the
// demo owner's working context (current data set 2, budget code 90100, organisation 1001,
// treasury office 1300), on a clock that stands still until a test moves it.
#include <gtest/gtest.h>

#include <memory>

#include "common/program_folder.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

// The main data module of that context over the database, with the program folder and its
// settings file in the folder; it is DM until it goes. Its database is not yet attached. The
// module's fuzz target works in the same context.
inline std::unique_ptr<TDM> NewContractsDM(const testsupport::TestDatabase& tdb, const testsupport::TempDir& dir,
                                           const Clock& clock) {
  SetProgramFolder(dir.path());
  AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
  auto dm = std::make_unique<TDM>(nullptr, &clock);
  DM = dm.get();
  dm->IBDB.setDatabaseName(tdb.connectionString());
  dm->IBDB.setUser(tdb.user());
  dm->IBDB.setPassword(tdb.password());
  dm->SetId = 2;
  dm->FinId = 90100;
  dm->Organization = 1001;
  dm->TreasuryCode = 1300;
  dm->OwnerUnp = QStringLiteral("190000001");
  return dm;
}

class ContractsFixture : public ::testing::Test {
 protected:
  void SetUp() override { dm = NewContractsDM(tdb, dir, clock); }
  void TearDown() override {
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }
  static QStringList Column(data::DataSet& table, const QString& field) {
    QStringList values;
    for (table.First(); !table.Eof(); table.Next()) values << table.FieldByName(field).AsString();
    return values;
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<db::Database> other;
  ManualClock clock{QDateTime(QDate::currentDate(), QTime(10, 0))};
  std::unique_ptr<TDM> dm;
};
