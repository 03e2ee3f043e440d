#pragma once
// The directories of the reference-data window ("Нормативно-справочная информация"), one tab
// each in this order: its caption, the name of its data set (which names its column layout;
// the default layouts with the columns' titles are the resource "nsi_columns.ini") and its
// statement. The first three depend on the budget: the social-protection fund's budget has
// classification books of its own.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct NsiDirectory {
  QString dataSetName;
  QString caption;
  // The statement in lines, its filter marker on a line of its own; empty for the tab of
  // the main data module's book of fund kinds, which is not read here.
  QStringList sql;
  // Rows are coloured by their GROUPINGLEVEL.
  bool levels = false;
};

// The seventeen directories; socialFund for the social-protection fund's budget (code 5).
std::vector<NsiDirectory> NsiDirectories(bool socialFund);
// The index of the fund kinds' tab, read through the main data module.
constexpr int kNsiFundKindsTab = 13;

// The print and export title of a tab: its caption with every "/" as "-".
QString NsiPrintTitle(const QString& caption);
// A payment code's symbol: the section and the subsection, each in two digits.
QString NsiAssignmentSymbol(const QVariant& section, const QVariant& subsection);
// The colour of a classification row of the level: 2 blue, 3 red; none (invalid) otherwise.
QColor NsiLevelColour(const QVariant& groupingLevel);

// The window's font sizes: "Мелкий" 8, "Средний" 9, "Большой" 11; 8 when nothing is kept.
struct NsiFontSize {
  const char* caption;  // UTF-8
  int size;
};
extern const NsiFontSize kNsiFontSizes[3];
constexpr int kNsiDefaultFontSize = 8;
