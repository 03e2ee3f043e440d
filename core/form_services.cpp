#include "core/form_services.h"

#include "core/app_settings.h"

namespace {
bool isGrid(const QWidget* w) { return w->inherits("TDBGridEh"); }
// Date edits and grid editors take the font but keep their insides as they are.
bool keepsInside(const QWidget* w) { return w->inherits("TSDBDateEdit") || w->inherits("TSDateEdit") || w->inherits("TDBEditEh"); }

void applyFont(QWidget* w, int size) {
  QFont f = w->font();
  f.setFamily(QStringLiteral("Tahoma"));
  f.setPointSize(size);
  w->setFont(f);
}

// A grid that keeps its font must not take it over from its parent either.
void pinGrids(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>())
    if (isGrid(w) && !w->testAttribute(Qt::WA_SetFont)) {
      QFont f = w->font();
      f.setFamilies(f.families().isEmpty() ? QStringList{f.family()} : f.families());
      f.setPointSizeF(f.pointSizeF());
      f.setWeight(f.weight());
      f.setStyle(f.style());
      w->setFont(f);
    }
}
}  // namespace

FormServices& FormServices::Instance() {
  static FormServices services;
  return services;
}

void FormServices::InitFormStorage(FormStorage& storage) {
  storage.SetIniFileName(FormsIniPath);
  storage.SetActive(true);
}

void FormServices::gridFont(QWidget* grid, int size, bool withGrids) {
  if (withGrids && SetGridFont) SetGridFont(grid, size);
}

void FormServices::SetFontSize(QWidget* control, int size, bool withGrids) {
  if (!control) return;
  pinGrids(control);
  applyFont(control, size);
  bool walked = false;
  for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (isGrid(child))
      gridFont(child, size, withGrids);
    else if (!walked) {
      walked = true;
      setChildFonts(control, size, withGrids);
    }
  }
  FontSize = size;
}

void FormServices::setChildFonts(QWidget* container, int size, bool withGrids) {
  for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (isGrid(child)) {
      gridFont(child, size, withGrids);
      continue;
    }
    applyFont(child, size);
    if (!keepsInside(child)) setChildFonts(child, size, withGrids);
  }
}

TFormatSettings& ContractsFormatSettings() {
  static TFormatSettings settings;
  return settings;
}

void ResetFormatSettings() {
  TFormatSettings& own = ContractsFormatSettings();
  own = DefaultLocaleFormatSettings();
  own.CurrencyFormat = 2;
  own.DecimalSeparator = u',';
  own.CurrencyString.clear();
  own.DateSeparator = u'.';
  own.ThousandSeparator = u' ';
  own.ShortDateFormat = QStringLiteral("DD.MM.YYYY");
  own.TimeSeparator = u':';

  TFormatSettings& fs = FormatSettings();
  fs.CurrencyFormat = 2;
  fs.CurrencyString.clear();
  fs.DecimalSeparator = u',';
  fs.DateSeparator = u'.';
  fs.ThousandSeparator = u' ';
  fs.TimeSeparator = u':';
}
