#include "core/ui/grid_filter_rule.h"

QString ColumnFilterText(bool isDataField, const QString& op, const QString& text) {
  if (!isDataField) return {};
  if (op.trimmed().compare(QLatin1String("like"), Qt::CaseInsensitive) != 0) return text;
  const QString pattern = text.contains(u'%') ? text.trimmed() : QStringLiteral("'%") + text + QStringLiteral("%'");
  return pattern.toUpper();
}
