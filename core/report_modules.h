#pragma once
// The reports' modules that the start-up makes after the main window and frees before the
// database connection closes. The reports sit above the core: their registration hands the
// start-up the routine that makes them.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct ReportModule {
  QString name;  // as the start-up's list of made modules names it
  std::unique_ptr<QObject> module;
};
using ReportModulesMaker = std::function<std::vector<ReportModule>()>;

// The routine of the reports; none (no modules) until they register one.
void SetReportModulesMaker(ReportModulesMaker maker);
std::vector<ReportModule> MakeReportModules();
