#include "tools/benchsession/demo_session.h"

#include <benchmark/benchmark.h>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/ini_file.h"
#include "core/security.h"

namespace benchsession {

std::unique_ptr<TDM> AttachDemoDm(const testsupport::TestDatabase& tdb, int budget) {
  auto dm = std::make_unique<TDM>(nullptr);
  DM = dm.get();
  dm->IBDB.setDatabaseName(tdb.connectionString());
  dm->IBDB.setUser(tdb.user());
  dm->IBDB.setPassword(tdb.password());
  dm->IBDB.open();
  dm->OwnerUnp = QStringLiteral("190000001");
  if (budget > 0) dm->SelectBudget(budget);
  dm->SetId = 2;
  dm->FinId = 90100;
  return dm;
}

DemoSession::DemoSession() {
  SetProgramFolder(dir.path());
  AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
}

DemoSession::~DemoSession() {
  dm.reset();
  DM = nullptr;
  AppIni.reset();
}

TDM& DemoSession::Attach(int budget) {
  dm = AttachDemoDm(tdb, budget);
  return *dm;
}

TDM& DemoSession::AttachForPayments() {
  Attach(1);
  dm->Organization = 1001;
  dm->CurrencyActive = true;
  SecurityMgr.Rights = 0xFFFF;
  return *dm;
}

const char* const kRowColumns[10] = {"CHAPTER", "SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH",
                                     "PROGRAM", "SUBPROGRAM", "ARTICLE", "SUBARTICLE", "ITEM"};

int fetchAll(db::Statement& s, std::vector<RowCodes>* codes) {
  int n = 0;
  for (s.open(); s.fetch(); ++n) {
    for (int c = 0; c < s.fieldCount(); ++c) benchmark::DoNotOptimize(s.field(c).value());
    if (!codes) continue;
    RowCodes row{};
    for (size_t c = 0; c < row.size(); ++c) row[c] = s.field(QLatin1String(kRowColumns[c])).asInt();
    codes->push_back(row);
  }
  s.close();
  return n;
}

}  // namespace benchsession
