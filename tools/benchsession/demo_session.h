#pragma once
// What the benchmarks over the demo database share: the database (embedded) in a temporary
// program folder with its settings file, and the main data module attached to it as the demo
// owner in data set 2 and finance body 90100. A benchmark fills its rows through tdb first and
// attaches the module afterwards, so that the module reads them as the program would. The
// bare side of a measurement reads the same rows through db/ alone.
#include <array>
#include <memory>
#include <vector>

#include "core/dm.h"
#include "db/statement.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace benchsession {

// The main data module (DM) over TDB as the demo owner: with BUDGET > 0 that budget is
// selected (its options read) before data set 2 and finance body 90100 are set.
std::unique_ptr<TDM> AttachDemoDm(const testsupport::TestDatabase& tdb, int budget = 0);

struct DemoSession {
  // The program folder and its settings file.
  DemoSession();
  // The module goes first, then the settings file, the database and the folder.
  ~DemoSession();
  // AttachDemoDm into dm.
  TDM& Attach(int budget = 0);
  // Attach as the payment documents' user: budget 1, organisation 1001, the currency on, every
  // right.
  TDM& AttachForPayments();

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
};

// The classification codes of a payment document's row, in the order of kRowColumns.
extern const char* const kRowColumns[10];
using RowCodes = std::array<int, 10>;

// The bare side of a measurement: opens S and reads every value of every row, the rows'
// classification codes into CODES when given; the number of rows.
int fetchAll(db::Statement& s, std::vector<RowCodes>* codes = nullptr);

}  // namespace benchsession
