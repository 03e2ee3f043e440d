// The check and save of a payment document in the budget-funds register window.
#include "paydocs/regdoc_vbs0_model.h"

// The save routine comes with the document checks; until then nothing is stored.
bool RegDocVBS0Model::CheckAndSave(bool interactive, QString& errorText) {
  (void)interactive;
  errorText.clear();
  return false;
}
