#include "core/report_modules.h"

namespace {

ReportModulesMaker& maker() {
  static ReportModulesMaker m;
  return m;
}

}  // namespace

void SetReportModulesMaker(ReportModulesMaker m) { maker() = std::move(m); }

std::vector<ReportModule> MakeReportModules() { return maker() ? maker()() : std::vector<ReportModule>(); }
