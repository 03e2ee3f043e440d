#pragma once
// What joins the work procedures of core/ to a wizard window: their progress reports go to
// the progress page, their Cancel question to the Cancel button, and their result lines to
// the result page's memo; and the modal showing the service windows share.
#include <QStringList>
#include <functional>

#include "core/wizard_progress.h"
#include "framework/ui/form_wizard.h"

class TWizardProgressAdapter : public TWizardProgress {
 public:
  explicit TWizardProgressAdapter(TfrmWizard& wizard) : wizard_(wizard) {}
  void SetComment(const QString& text) override;
  void SetProgress(int position) override;
  void SetTotal(int total) override;
  // The wizard measures the time left on its own clock, so the run starts by that clock.
  void SetStartTime(const QDateTime& time) override;
  void StepProgress() override;
  bool Cancelled() const override;
  void ProcessMessages() override;

 private:
  TfrmWizard& wizard_;
};

// Runs a work procedure on the wizard's progress page; its result lines are put into
// memBigInfo also when it ends with an error, which then goes on to the wizard's RunProgress.
using TWizardWork = std::function<void(TWizardProgress& progress, QStringList& result)>;
void RunWizardWork(TfrmWizard& wizard, const TWizardWork& work);

// Makes the wizard, lets the caller fill it in, shows it modally and frees it; true when it
// finished with OK.
template <class T>
bool ExecuteWizard(const std::function<void(T& wizard)>& prepare = {}) {
  auto wizard = CreateForm<T>();
  if (prepare) prepare(*wizard);
  wizard->exec();
  return wizard->ModalResult() == TfrmWizard::mrOk;
}
