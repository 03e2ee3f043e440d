#include "core/wizard_progress.h"

#include "core/log_thread.h"

void WizardLogLine(const QString& text) {
  if (MainLog) MainLog->AddLine(text, 0x000000, true, 0);
}
