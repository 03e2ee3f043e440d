#pragma once
// The silent check of stored payment documents that the main data module runs by fund mask
// (TDM::CheckPaymentDoc): a hidden model of the register window's class, named after its
// check instance ("CheckFrmVBS0" for the budget window), made at the first check and kept while
// this lives. It never gets a window.
#include <QString>
#include <functional>
#include <memory>

class RegDocVBS0Model;
class TDM;
class TDMContractsAddInfo;

class RegDocCheckService {
 public:
  using Factory = std::function<std::unique_ptr<RegDocVBS0Model>()>;
  // Installs the check of the mask with the main data module.
  RegDocCheckService(TDM& dm, int maskFs, Factory make);
  // The check is no longer offered.
  ~RegDocCheckService();
  RegDocCheckService(const RegDocCheckService&) = delete;
  RegDocCheckService& operator=(const RegDocCheckService&) = delete;

  int Check(int id, QString& errorText);
  // The hidden model; null before the first check.
  RegDocVBS0Model* Instance() const { return model_.get(); }

 private:
  TDM& dm_;
  int mask_;
  Factory make_;
  std::unique_ptr<RegDocVBS0Model> model_;
};

// The budget window's check (mask 1), over the main and the contracts data modules.
std::unique_ptr<RegDocCheckService> InstallBudgetDocumentCheck(TDM& dm, TDMContractsAddInfo* contracts);
