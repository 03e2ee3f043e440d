#include "paydocs/regdoc_check.h"

#include "core/dm.h"
#include "paydocs/regdoc_vbs0_model.h"

RegDocCheckService::RegDocCheckService(TDM& dm, int maskFs, Factory make)
    : dm_(dm), mask_(maskFs), make_(std::move(make)) {
  dm_.SetDocumentCheck(mask_, [this](int id, QString& errorText) { return Check(id, errorText); });
}

RegDocCheckService::~RegDocCheckService() { dm_.SetDocumentCheck(mask_, nullptr); }

int RegDocCheckService::Check(int id, QString& errorText) {
  if (!model_) {
    model_ = make_();
    model_->Hidden = true;
    model_->Name = model_->CheckInstanceName();
  }
  return model_->CheckDocument(id, errorText);
}

std::unique_ptr<RegDocCheckService> InstallBudgetDocumentCheck(TDM& dm, TDMContractsAddInfo* contracts) {
  return std::make_unique<RegDocCheckService>(
      dm, 1, [&dm, contracts] { return std::make_unique<RegDocVBS0Model>(dm, contracts); });
}
