#include "framework/std_ext_controls.h"

#include <QLabel>

TStdDialogResizeBar::TStdDialogResizeBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  // One panel without bevel, in the parent's colour.
  setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
  addWidget(new QLabel(this), 1);
  if (parent) setPalette(parent->palette());
}
