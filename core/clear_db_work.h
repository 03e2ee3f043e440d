#pragma once
// The work of the data clearing wizard ("Очистка БД"): the tree of data groups the user ticks,
// and the clearing of each ticked leaf, one database call per leaf, in tree order.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TWizardProgress;

struct TClearDataNode {
  QString Text;
  int Parent;  // index of the parent node, -1 for the root
  int Code;    // the data group's code; -1 for a group node
};

class TClearDbWork {
 public:
  // The tree in its order: "все" with "Данные", the books, "Протокол" and their leaves.
  static const QList<TClearDataNode>& Tree();
  static bool HasChildren(int index);

  // Clears every ticked leaf through ClearBudgetData with its code, writes the log line and
  // adds " - " + its text to the result; stops when the user cancels. An error of a clearing
  // call is raised and ends the run.
  void DoWork(const std::function<bool(int index)>& isChecked, TWizardProgress& progress, QStringList& result);

  // The log pane's line of a cleared group; the main window's log pane unless set.
  std::function<void(const QString& line)> OnLogLine;
};
