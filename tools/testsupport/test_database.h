#pragma once
// A fresh database for a test from schema/ with the tests' overlay schema/test/ (applied last, so
// that a test can choose what some procedures answer): the first use in a test run creates a template
// (under a lock, in the run's temporary folder, keyed by the schema's content) and every
// TestDatabase copies it, which takes milliseconds. CTest runs each test case as a process of
// its own, so a member of the fixture is a database per test:
//
//   class PaymentsTest : public ::testing::Test {
//    protected:
//     testsupport::TestDatabase tdb;           // embedded, attached as SYSDBA, lc_ctype WIN1251
//     db::Database& db = tdb.database();
//   };
//
// Against the private server that ./dev test starts (users, services, several attachments):
//
//   ORVANE_REQUIRE_SERVER();                   // skips the test when the server is not set
//   testsupport::TestDatabase tdb(testsupport::DbMode::Server);
//
// With the demo data: TestDatabase(DbMode::Embedded, /*demo=*/true). The reference schema and
// the demo alone, as ./dev run creates it (no overlay: every procedure does its own work):
// TestDatabase(DbMode::Embedded, /*demo=*/true, /*overlay=*/false).
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "db/database.h"
#include "tools/testsupport/testsupport.h"

namespace testsupport {

enum class DbMode { Embedded, Server };
inline void PrintTo(DbMode mode, std::ostream* os) { *os << (mode == DbMode::Server ? "server" : "embedded"); }

// The private server's "host/port" and SYSDBA's login, from ./dev test's environment.
bool ServerAvailable();
QString ServerName();
QString ServerUser();
QString ServerPassword();

// The template's file, created when missing (for tools that copy it themselves).
QString TemplateDatabase(bool demo = false, bool overlay = true);

class TestDatabase {
 public:
  explicit TestDatabase(DbMode mode = DbMode::Embedded, bool demo = false, bool overlay = true);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  DbMode mode() const { return mode_; }
  const QString& path() const { return path_; }  // the database file
  QString connectionString() const;              // the path, or "localhost/PORT:path"
  QString user() const;
  QString password() const;
  const TempDir& folder() const { return dir_; }

  // The suite's attachment, opened on first use.
  db::Database& database();
  // A further attachment with the same login, not yet opened.
  std::unique_ptr<db::Database> newAttachment() const;

 private:
  DbMode mode_;
  TempDir dir_;
  QString path_;
  std::unique_ptr<db::Database> db_;
};

}  // namespace testsupport

#define ORVANE_REQUIRE_SERVER() \
  if (!::testsupport::ServerAvailable()) GTEST_SKIP() << "no Firebird test server (./dev test sets ORVANE_TEST_FB_SERVER)"
