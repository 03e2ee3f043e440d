#pragma once
// The setting of the registration tests: a program folder of its own, a fresh demo database
// with the main data module over it, the real adapter library, and the fixtures of testdata/.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "common/edoc_card.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "db/statement.h"
#include "edocs/ui/edoc_registrar.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace regtest {

using dmtest::Count;
using dmtest::Exec;
using testsupport::Stream;

inline const QString kLetterId = QStringLiteral("{0F5C3B2A-1D4E-4A6B-9C8D-7E6F5A4B3C21}");
inline const QString kTtnId = QStringLiteral("{1A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7C8D}");
inline const QString kActId = QStringLiteral("{2B3C4D5E-6F7A-4B2C-9D3E-4F5A6B7C8D9E}");

inline QByteArray Fixture(const char* name) {
  QFile f(testsupport::SourceDir() + QStringLiteral("/edocs/ui/testdata/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// The Id attribute's value of the document element set to "ID" (for comparing envelopes).
inline QByteArray WithoutId(QByteArray doc) {
  const qsizetype at = doc.indexOf(" Id=\"");
  const qsizetype end = doc.indexOf('"', at + 5);
  return doc.replace(at + 5, end - at - 5, "ID");
}

class Registrar : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    SetCardStripsXmlChars(true);
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    ASSERT_TRUE(library.loaded());
    dm->SetAdapter(&library);
    QDir(TEDocRegistrar::ContentFolder()).removeRecursively();
    demoEDocs = Count(Other(), "select count(*) from EDOCDATA");  // the demo's own, counted from
  }
  void TearDown() override {
    TEDocRegistrar::ForgetHidden();
    dm.reset();
    AppIni.reset();
    SetCardStripsXmlChars(false);
  }
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }
  QString Received(const char* name, const QByteArray& bytes) {
    dir.write(QLatin1String(name), bytes);
    return dir.file(QLatin1String(name));
  }
  QByteArray Ecp(int id) {
    db::Transaction t(Other(), {QStringLiteral("read_committed"), QStringLiteral("read")});
    db::Statement s(t, QStringLiteral("select ECP from EDOCDATA where ID = :ID"));
    s.param(QStringLiteral("ID")).setInt(id);
    s.open();
    return s.fetch() ? s.field(0).asBytes() : QByteArray();
  }
  QVariant Column(const QString& sql) { return dmtest::Scalar(Other(), sql); }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<db::Database> other;
  ManualClock clock{QDateTime(QDate::currentDate(), QTime(10, 0))};
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  std::unique_ptr<TDM> dm;
  qint64 demoEDocs = 0;
};

}  // namespace regtest
