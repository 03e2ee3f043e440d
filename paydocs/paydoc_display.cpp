#include "paydocs/paydoc_display.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStatusBar>

#include "data/field.h"
#include "data/memtable.h"
#include "framework/sib_sql_list.h"

namespace {

QString text(const data::DataSet& t, const char* name) {
  const data::Field* f = t.FindField(QLatin1String(name));
  return f ? f->AsString().trimmed() : QString();
}

int number(const data::DataSet& t, const char* name) {
  const data::Field* f = t.FindField(QLatin1String(name));
  return f ? f->AsInteger() : 0;
}

}  // namespace

TTypePayDoc TypePayDocOfDocument(TSIBSQLItem* doc) {
  if (!doc || !doc->IsOpen(true)) return TTypePayDoc::tpdUnknown;
  const data::MemTable& t = *doc->MemTable();
  const int nalogFlag = number(t, "NALOGFLAG");
  if (text(t, "FBENEF_STATUS") == QLatin1String("INP") || nalogFlag == 2) return TTypePayDoc::tpdPers;
  if (text(t, "VIEWOPERATION") == QLatin1String("99")) return TTypePayDoc::tpdVsys;
  if (nalogFlag == 1) return TTypePayDoc::tpdNalog;
  if (number(t, "SOURCE") == 1) return TTypePayDoc::tpdfin;
  if (nalogFlag == 3) return TTypePayDoc::tpdVbs2Hlp;
  return TTypePayDoc::tpdPayOther;
}

void ShowKindCaption(int kind, const QString& prefix, QLabel* label) {
  if (!label) return;
  label->setToolTip(QString());
  static const char* const captions[] = {" Стандартный",       " Платёж в бюджет (налоги)", " Физическое лицо",
                                         " Источник финансирования", " Внесистемный", " Финансовая помощь"};
  if (kind < 1 || kind > 6) return;
  label->setText(prefix + QString::fromUtf8(captions[kind - 1]));
  if (kind == 6)
    label->setToolTip(QStringLiteral("Перенос суммы с остатка внебюджетных средств одной организации на остаток "
                                     "внебюджетных средств другой."));
}

QString CleanPurposeText(const QString& text) {
  QString s = text;
  s.replace(QChar(0x2116), QLatin1Char('N'));
  s.remove(QLatin1Char('\n'));
  s.remove(QLatin1Char('\r'));
  // What XML cannot carry (a word processor's vertical tab, a stray control byte) is a blank,
  // so the stored text is the one the e-document sends.
  for (QChar& c : s)
    if (c.unicode() < 0x20 && c != QLatin1Char('\t')) c = QLatin1Char(' ');
  s.replace(QStringLiteral("''"), QStringLiteral("\""));
  s.replace(QLatin1Char('\''), QLatin1Char('"'));
  return s;
}

void ShadeEdit(QWidget* control, bool editable) {
  if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QComboBox*>(control)) return;
  QPalette pal = control->palette();
  const QPalette::ColorRole role = editable ? QPalette::Base : QPalette::Button;
  pal.setColor(QPalette::Base, QGuiApplication::palette().color(role));
  control->setPalette(pal);
}

void SetTextColor(QWidget* control, const QColor& color) {
  if (!control) return;
  QPalette pal = control->palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    pal.setColor(role, color);
  control->setPalette(pal);
}

void FitStatusBar(QStatusBar* bar) {
  if (!bar) return;
  if (bar->parentWidget()) bar->setFont(bar->parentWidget()->font());
  const QFontMetrics fm(bar->font());
  bar->setFixedHeight(fm.height() + 6);
  const int margin = 2 * fm.horizontalAdvance(QStringLiteral("W"));
  for (QLabel* panel : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    panel->setFont(bar->font());
    panel->setFixedWidth(fm.horizontalAdvance(panel->text()) + margin);
  }
}

QString ClassNameKey(const QString& className) { return className.size() > 1 ? className.mid(1) : QString(); }
