#pragma once
// Small display routines of the payment register windows: the kind of a stored document,
// the kind's caption, the purpose text as it is stored, the look of editable and locked
// editors, the status bar's panels, and the key of a window's grid layouts.
#include <QColor>
#include <QString>

#include "core/dm.h"

class QLabel;
class QStatusBar;
class QWidget;
class TSIBSQLItem;

// The kind of the document in the header item, in this order: "INP" status or NalogFlag 2 a
// natural person, ViewOperation "99" off-system, NalogFlag 1 a tax payment, Source 1 a
// financing source, NalogFlag 3 financial help, otherwise a standard payment; tpdUnknown
// while the item holds no row.
TTypePayDoc TypePayDocOfDocument(TSIBSQLItem* doc);

// The caption of a kind (1 to 6) after the prefix; kind 6 also gets its hint. Another kind
// leaves the caption alone; the hint is cleared in every case.
void ShowKindCaption(int kind, const QString& prefix, QLabel* label);

// The purpose text as it is stored: "№" becomes "N", line breaks go, apostrophes (doubled
// ones first) become double quotes.
QString CleanPurposeText(const QString& text);

// Edit boxes and combo boxes get the window colour when editable and the button face
// otherwise; other controls are left alone.
void ShadeEdit(QWidget* control, bool editable);

// The colour of a control's text (edit, combo box, label).
void SetTextColor(QWidget* control, const QColor& color);

// The status bar takes its parent's font; its height is the text height of "H" plus 6 and
// each panel (label) is as wide as its text plus twice the width of "W".
void FitStatusBar(QStatusBar* bar);

// A window's class name without its first letter: the key of its grid layouts.
QString ClassNameKey(const QString& className);
