#pragma once
// The treasury listener over a fresh reference database with the tests' overlay: the main
// data module as the program's DM, the mail procedures, real mail folders, incoming files
// written item by item by the packet's own writer, and the call log of the overlay.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <memory>
#include <utility>
#include <vector>

#include "common/codec.h"
#include "common/logsink.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/dm_events.h"
#include "core/ini_file.h"
#include "data/memtable.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "mail/mail_procedures.h"
#include "mail/orvane_mail_listener.h"
#include "mail/orvane_mail_packet.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

// Readable texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace mailtest {

inline QString u8(const char* s) { return QString::fromUtf8(s); }

constexpr int kOwner = 190000001;  // the demo's owner
constexpr int kTreasury = 1300;    // its treasury office
constexpr int kFinId = 90100;      // its finance body

// A field of a test table: name, type and size.
struct Col {
  const char* name;
  data::FieldType type = data::FieldType::String;
  int size = 60;
};

// A memory table of those columns and rows (an invalid value is NULL).
inline std::unique_ptr<data::MemTable> Table(std::initializer_list<Col> cols,
                                             std::initializer_list<std::initializer_list<QVariant>> rows) {
  auto t = std::make_unique<data::MemTable>();
  for (const Col& c : cols)
    t->AddFieldDef(QLatin1String(c.name), c.type, data::IsBlobType(c.type) || c.type != data::FieldType::String ? 0 : c.size);
  t->CreateTable();
  t->Open();
  for (const auto& row : rows) {
    t->Append();
    int i = 0;
    for (const QVariant& v : row) {
      if (v.isValid()) t->GetField(i)->SetValue(v);
      ++i;
    }
    t->Post();
  }
  t->First();
  return t;
}

// One item of an incoming file: its name line (the DisplayName and further properties) and rows.
struct Item {
  QStringList props;
  std::unique_ptr<data::MemTable> rows;
};

inline Item MakeItem(const QString& name, std::unique_ptr<data::MemTable> rows, QStringList more = {}) {
  more.prepend(QStringLiteral("DisplayName=") + name);
  return Item{more, std::move(rows)};
}

class Listener : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    // The demo's mail folders are relative: whatever a test does not point elsewhere lands in
    // its own folder, not in the folder the tests were started from.
    startedIn = QDir::currentPath();
    QDir::setCurrent(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    // The tests count the log rows they make: the demo's go first.
    for (const char* table : {"MAILINLOGDATA", "MAILOUTLOG", "MAILRAWTEXT", "MAILQUERY"})
      tdb.database().executeImmediate(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    dm = std::make_unique<TDM>(nullptr, &clock);
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    DM = dm.get();
    dm->OwnerUnp = QString::number(kOwner);
    dm->Budget = 1;
    dm->SetId = 2;
    dm->FinId = kFinId;
    dm->TreasuryCode = kTreasury;
    dm->Organization = 1001;
    dm->SetVersionEngine(QStringLiteral("3.0.11 Test"));
    dm->SetAdapter(&lib);
    events = std::make_unique<TDmEvents>(clock);
    DmEvents = events.get();
    procs = std::make_unique<TMailProcedures>(dm->IBDB);
    listener = std::make_unique<TOrvaneMailListener>();
    listener->SetClock(clock);
    listener->SetProcedures(procs.get());
    for (const char* f : {"in", "out", "arch", "err"}) QDir().mkpath(dir.file(QLatin1String(f)));
    listener->InFolders.Assign({dir.file("in")});
    listener->OutFolders.Assign({dir.file("out")});
    listener->SetArchivePath(dir.file("arch"));
    listener->SetErrorPath(dir.file("err"));
    listener->OnProgress = [this](TMailListener&, int kind, const QString& message) { progress.append({kind, message}); };
  }
  void TearDown() override {
    listener.reset();
    procs.reset();
    DmEvents = nullptr;
    events.reset();
    DM = nullptr;
    dm.reset();
    AppIni.reset();
    QDir::setCurrent(startedIn);
  }

  // Writes an incoming treasury file of those items into the incoming folder; its path.
  QString Incoming(const QString& name, std::vector<Item> items) {
    TOrvaneMailPacket writer;
    writer.Receiver = kTreasury;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    for (Item& i : items) {
      TMailPacketItem* item = writer.Add();
      item->SetDataSet(i.rows.get());
      item->Props = i.props;
      item->WriteToStream(true, out);
    }
    const QString path = dir.file(QStringLiteral("in/") + name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // The default name of an incoming file: budget 1 (letter L), the owner, packet 12, sender 130.
  static QString FileName(int number = 12) {
    return QStringLiteral("L%1%2.130").arg(kOwner).arg(number, 4, 10, QLatin1Char('0'));
  }
  bool InFolder(const char* folder, const QString& name) const {
    return QFile::exists(dir.file(QLatin1String(folder) + u'/' + name));
  }

  // Statements of the test's own, each in a transaction of its own.
  void Exec(const QString& sql) { dm->IBDB.executeImmediate(sql); }
  QVariant Scalar(const QString& sql) { return dmtest::Scalar(dm->IBDB, sql); }
  QStringList Column(const QString& sql) {
    db::Transaction t(dm->IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    db::Statement s(t, sql);
    QStringList values;
    for (s.open(); s.fetch();) values << (s.field(0).isNull() ? QStringLiteral("<null>") : s.field(0).asString());
    s.close();
    t.commit();
    return values;
  }
  // The calls the overlay recorded: "NAME" alone, or the arguments of one procedure's calls.
  QStringList Calls() { return Column(QStringLiteral("select PROC_NAME from CALL_LOG order by ID")); }
  QStringList Args(const QString& proc) {
    return Column(QStringLiteral("select ARGS from CALL_LOG where PROC_NAME = '%1' order by ID").arg(proc));
  }
  // The procedure's answer for a call number (0: every call), or its error.
  void Answer(const QString& proc, int callNo, int result, const QString& error = {}) {
    Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, RESULT, ERROR_TEXT) values ('%1', %2, %3, %4)")
             .arg(proc, callNo ? QString::number(callNo) : QStringLiteral("null"), QString::number(result),
                  error.isEmpty() ? QStringLiteral("null") : u'\'' + error + u'\''));
  }
  // The listener's messages of a kind, or every one.
  QStringList Messages(int kind = -1) const {
    QStringList m;
    for (const auto& [k, text] : progress)
      if (kind < 0 || k == kind) m << text;
    return m;
  }

  testsupport::TempDir dir;
  QString startedIn;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30))};
  Vossel lib{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDmEvents> events;
  std::unique_ptr<TMailProcedures> procs;
  std::unique_ptr<TOrvaneMailListener> listener;
  QList<std::pair<int, QString>> progress;
  RecordingLogSink log;
};

}  // namespace mailtest
