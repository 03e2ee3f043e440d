#include "core/clear_db_work.h"

#include <QDateTime>

#include "core/shared_sql.h"
#include "core/wizard_progress.h"

const QList<TClearDataNode>& TClearDbWork::Tree() {
  static const QList<TClearDataNode> tree = {
      {QStringLiteral("все"), -1, -1},
      {QStringLiteral("Данные"), 0, -1},
      {QStringLiteral("Платежные документы"), 1, 40},
      {QStringLiteral("Исправительные проводки"), 1, 32},
      {QStringLiteral("Финансирование"), 1, 46},
      {QStringLiteral("Возвраты"), 1, 50},
      {QStringLiteral("Остатки  по договорам"), 1, 300},
      {QStringLiteral("Заявки на корректировку"), 1, 31},
      {QStringLiteral("Заявления о закупках"), 1, 81},
      {QStringLiteral("Электронные документы"), 1, 100},
      {QStringLiteral("Сведения по учету внебюджетных средств"), 1, 21},
      {QStringLiteral("Резервирование ГИАС"), 1, 400},
      {QStringLiteral("Краткие информации"), 1, 228},
      {QStringLiteral("НСИ"), 0, 2},
      {QStringLiteral("Казначейский план"), 0, 8},
      {QStringLiteral("Реестр организаций"), 0, 7},
      {QStringLiteral("Реестр поставщиков"), 0, 3},
      {QStringLiteral("Реестр отчетов"), 0, 10},
      {QStringLiteral("Протокол"), 0, -1},
      {QStringLiteral("Принятых файлов"), 18, 98},
      {QStringLiteral("Отправленных файлов"), 18, 97},
      {QStringLiteral("Запросов"), 18, 99},
  };
  return tree;
}

bool TClearDbWork::HasChildren(int index) {
  for (const TClearDataNode& n : Tree())
    if (n.Parent == index) return true;
  return false;
}

void TClearDbWork::DoWork(const std::function<bool(int index)>& isChecked, TWizardProgress& progress,
                          QStringList& result) {
  result << QStringLiteral("Удалены следующие данные:");
  progress.SetComment(QStringLiteral("Идет удаление данных..."));
  progress.ProcessMessages();
  progress.SetProgress(0);
  const QList<TClearDataNode>& tree = Tree();
  progress.SetTotal(int(tree.size()));
  progress.SetStartTime(QDateTime::currentDateTime());
  for (int i = 0; i < tree.size(); ++i) {
    if (isChecked(i) && !HasChildren(i)) {
      ClearBudgetData(tree[i].Code);
      const QString line = QStringLiteral("Выполнена очистка данных: ") + tree[i].Text;
      if (OnLogLine) {
        OnLogLine(line);
      } else {
        WizardLogLine(line);
      }
      result << QStringLiteral(" - ") + tree[i].Text;
    }
    if (progress.Cancelled()) break;
    progress.StepProgress();
  }
}
