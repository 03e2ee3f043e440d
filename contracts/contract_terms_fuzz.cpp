// Fuzz target: the contract-terms files that the register loads (LoadContractFromBytes): read
// through the current template into a new working copy and stored. The module works as in its
// tests, over an embedded database made once from the schema without the demo's records. Each
// input meets the same records: before it, one stored record in state 0 with one
// classification row (its GUID is the one the seeds name, so that a file replacing it reaches
// the replacement); after a file that was loaded or refused, every record goes again. A file
// that was not loaded must have written nothing.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "contracts/contracts_test_helpers.h"

namespace {

constexpr char kStoredGuid[] = "{F0220000-0000-4000-8000-000000000001}";

struct Context {
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/false};
  ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMContractsAddInfo> module;
  // The target's own attachment, which puts the record in and clears the tables.
  std::unique_ptr<db::Database> work;
  // The record is in and nothing else: after a file that was not loaded it still is.
  bool stored = false;

  Context() {
    dm = NewContractsDM(tdb, dir, clock);
    dm->IBDB.open();
    module = std::make_unique<TDMContractsAddInfo>(*dm);
    work = tdb.newAttachment();
    work->open();
  }
  ~Context() {
    module.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
};

Context& context() {
  testsupport::EnsureApplication();
  static Context c;
  return c;
}

}  // namespace

// No leak check here: the embedded Firebird engine's threads make the leak checker's tracer
// fail (which would end every run as a finding), and its client keeps a converter of each
// attachment's character set for the life of the process. Address and undefined-behaviour
// checks stay on.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Context& c = context();
  if (!c.stored) {
    dmtest::Exec(*c.work, QStringLiteral("execute block as declare id integer; begin "
                                         "insert into ORVANE_CONTR (CONTR_GUID, STATECODE, SETID, FINID, OWNERID, CONTRACT_NUM) "
                                         "values ('%1', 0, 2, 90100, 1001, 'F-1') returning ID into :id; "
                                         "insert into ORVANE_CONTRACTITEMS (ID, MASTER_ID, TOTALSUM) "
                                         "values (gen_id(GEN_ORVANE_CONTRACTITEMS_ID, 1), :id, 1); end")
                              .arg(QLatin1String(kStoredGuid)));
    c.stored = true;
  }
  // A box the loader shows is answered at once.
  testsupport::MessageBoxAnswerer boxes;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const int result = c.module->LoadContractFromBytes(bytes, QStringLiteral("KI_fuzz.xml"));
  // 0 loaded (and named), -1 a refused store, -2 no contract-terms file, -3 another owner's.
  if (result < -3 || result > 0) __builtin_trap();
  if (result == 0 && c.module->LastContractId.toInt() <= 0) __builtin_trap();
  if (result <= -2) {
    // A file that was not loaded wrote nothing: the stored record is as it was.
    const QString rows = dmtest::Scalar(*c.work, QStringLiteral("select (select count(*) from ORVANE_CONTR) || '/' || "
                                                                "(select count(*) from ORVANE_CONTRACTITEMS) || '/' || "
                                                                "(select count(*) from ORVANE_CONTRPAY) from RDB$DATABASE"))
                             .toString();
    if (rows != QLatin1String("1/1/0")) __builtin_trap();
    return 0;
  }
  for (const char* table : {"ORVANE_CONTRPAY", "ORVANE_CONTRACTITEMS", "ORVANE_CONTR"})
    dmtest::Exec(*c.work, QStringLiteral("delete from %1").arg(QLatin1String(table)));
  c.stored = false;
  return 0;
}
