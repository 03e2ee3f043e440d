#include "core/wizards/wizard_progress_adapter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>


void TWizardProgressAdapter::SetComment(const QString& text) { wizard_.lblProgressComment->setText(text); }

void TWizardProgressAdapter::SetProgress(int position) { wizard_.SetProgress(position); }

void TWizardProgressAdapter::SetTotal(int total) { wizard_.ProgressTotal = total; }

void TWizardProgressAdapter::SetStartTime(const QDateTime&) { wizard_.SetStartTime(wizard_.Now()); }

void TWizardProgressAdapter::StepProgress() { wizard_.StepProgress(); }

bool TWizardProgressAdapter::Cancelled() const { return wizard_.Cancelled; }

void TWizardProgressAdapter::ProcessMessages() { QCoreApplication::processEvents(); }

void RunWizardWork(TfrmWizard& wizard, const TWizardWork& work) {
  TWizardProgressAdapter progress(wizard);
  QStringList result;
  struct Show {
    TfrmWizard& w;
    QStringList& lines;
    ~Show() { w.memBigInfo->setPlainText(lines.join(u'\n')); }
  } show{wizard, result};
  work(progress, result);
}
