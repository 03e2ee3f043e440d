#pragma once
// The all-documents browser's rules that need no window: its kind tabs by budget, its state
// tabs by kind, the error lines of a document, the deletion rule, where "Открыть" goes, and
// the sizes of its detail panes after a resize.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// The kinds of documents, the positions of the kind tabs.
enum AllDocsKind {
  adkPayDocs = 0,
  adkReturns = 1,
  adkFinancing = 2,
  adkPostings = 3,
  adkBux = 4,
  adkNotices = 5,
  adkContrStat = 6,
  adkNonSystem = 7,
};

// The captions of the kind tabs of a budget, by kind; an empty caption adds no tab. Budget 0
// and every code above 7 give none.
QStringList AllDocsKindCaptions(int budget);

// The state tabs: the positions a kind shows, a position's caption and its state group (the
// main query's GrCode).
QList<int> AllDocsStatePositions(int kind);
QString AllDocsStateCaption(int position);
int AllDocsStateGroup(int position);

// The lines of the error pane: with a state below 3 and an INFO of codes split at ";", every
// entry after the first of the sorted list whose code the lookup knows gives "<entry>. <text>";
// without such a line, or with a state of 3 or more, INFO itself.
QStringList AllDocsInfoLines(const QString& info, int state, const std::function<bool(int code, QString& text)>& errorText);

// Whether "Удалить" may delete the current row: a kind of 0, 4, 5, 6 or 7 with rows and no
// signature; for payment documents (kinds 0, 4 and 7) also a state of 0 or below and either
// the user's own document or the right to other users' documents.
struct AllDocsRow {
  bool hasRows = false;
  int signCount = 0;
  bool hasState = false;
  int state = 0;
  QString userName;
};
bool AllDocsCanDelete(int kind, const AllDocsRow& row, const QString& currentUser, bool othersRight);

// What "Открыть" asks the window openers for: the opener's name and its arguments; an empty
// name asks for nothing. Afterwards the window refreshes the list when refresh is set.
struct AllDocsOpenCall {
  QString opener;
  QVariantList args;
  bool refresh = false;
};
AllDocsOpenCall AllDocsOpenCallFor(int kind, int id, int maskFs, int budget);

// The detail panes' sizes after a resize of the window: when (height - tool bar - 300) is below
// the detail panel, the panel gets a third of (height - tool bar) and the visible link panel two
// thirds of the error pane; the purpose pane and the link panel stay 20 below their room (else
// 35 below it) and at least 20 (else 35); a window narrower than the two panes and 100 gives the
// classification pane half and the error pane a quarter of its width.
struct AllDocsPanes {
  int windowWidth = 0, windowHeight = 0, toolBarHeight = 0;
  int detailHeight = 0;       // pnlDelais
  int itemsWidth = 0;         // pnlItems, the classification pane
  int infoWidth = 0;          // pnlInfo, the error pane
  int infoHeight = 0;         // the error pane's height, which holds mmInfo over the links
  int purposeHeight = 0;      // PnlAss
  int linksHeight = 0;        // PnlLinkDocs
  bool linksVisible = false;
};
AllDocsPanes AllDocsLayout(const AllDocsPanes& panes);

// While a splitter beside the purpose pane is dragged, the purpose pane keeps this width.
inline constexpr int AllDocsPurposeMinWidth = 30;
