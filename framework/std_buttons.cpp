#include "framework/std_buttons.h"

unsigned AddButtonStyles(const ButtonStyle& s) {
  unsigned bits = 0;
  if (!s.ctl3D) bits |= 0x8000;
  static const unsigned horz[] = {0, 0x100, 0x200, 0x300};
  static const unsigned vert[] = {0, 0x400, 0x800, 0xC00};
  bits |= horz[s.horz] | vert[s.vert];
  if (s.buttonLike) bits |= 0x1000;
  if (s.multiline) bits |= 0x2000;
  return bits;
}

namespace {
QString alignSheet(const char* cls, const ButtonStyle& s) {
  static const char* names[] = {"", "left", "right", "center"};
  if (s.horz == haDefault) return {};
  return QStringLiteral("%1 { text-align: %2; }").arg(QLatin1String(cls), QLatin1String(names[s.horz]));
}
}  // namespace

TStdButton::TStdButton(QWidget* parent) : QPushButton(parent) { resize(width(), 23); }

void TStdButton::recreate() {
  setFlat(!style_.ctl3D);
  setStyleSheet(alignSheet("TStdButton", style_));
}

TStdCheckBox::TStdCheckBox(QWidget* parent) : QCheckBox(parent) { resize(width(), 16); }

void TStdCheckBox::recreate() {
  QString sheet;
  if (style_.buttonLike) sheet = QStringLiteral("TStdCheckBox::indicator { width: 0; height: 0; } TStdCheckBox { border: 1px outset gray; padding: 2px; } TStdCheckBox:checked { border-style: inset; }");
  setStyleSheet(sheet);
}

TStdGroupBox::TStdGroupBox(QWidget* parent) : QGroupBox(parent) { resize(185, 105); }

void TStdGroupBox::recreate() {
  setFlat(!style_.ctl3D);
  static const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  setAlignment(align[style_.horz]);
}

