#pragma once
// "Результат проверки документа": the coloured report of a contract-terms record's check, in
// a small window that stays on top. The editor makes one per check, hands its RichEd to the
// module's check through Log() and shows it; "Закрыть" closes it and a closed window frees
// itself.
#include <QPushButton>
#include <QTextEdit>
#include <memory>

#include "contracts/contract_check_log.h"
#include "core/form_storage.h"
#include "framework/ui/orvane_form.h"

class TfrmContractsAddInfoLog : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmContractsAddInfoLog(QWidget* owner = nullptr, int fontSize = 8);

  QTextEdit* RichEd;
  QPushButton* BtnOk;
  FormStorage* FormStor;
  // The check's sink over RichEd.
  IContractCheckLog& Log() { return *log_; }

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeButton();
  std::unique_ptr<TTextEditCheckLog> log_;
  int fontSize_;
};
