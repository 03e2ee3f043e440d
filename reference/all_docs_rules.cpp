#include "reference/all_docs_rules.h"

#include <algorithm>

namespace {

const char* const kStateCaptions[] = {"Подготовленные", "Ошибочные", "Заявленные", "Отвергнутые", "Проплаченные", "Все"};
const int kStateGroups[] = {1, -1, 0, 11, 9, -7};

}  // namespace

QStringList AllDocsKindCaptions(int budget) {
  if (budget < 1 || budget > 7) return {};
  QString first = QStringLiteral("Расчётные документы (Бюджет)");
  QString last;
  if (budget >= 2 && budget <= 4) first = QStringLiteral("Расчётные документы (Бюджет и ВБС БО)");
  if (budget == 7) first = QStringLiteral("Расчётные документы (ВБС БО)");
  if (budget == 6) last = QStringLiteral("Внесистемные п/п");
  if (budget == 7) last = QStringLiteral("Внесистемные п/п (ВБС ГО)");
  return {first,
          QStringLiteral("Возвраты"),
          QStringLiteral("Финансирование"),
          QStringLiteral("Проводки"),
          QStringLiteral("Бухгалтерские документы"),
          QStringLiteral("Заявки на корректировку"),
          QStringLiteral("Заявления о закупках"),
          last};
}

QList<int> AllDocsStatePositions(int kind) {
  switch (kind) {
    case adkPayDocs:
    case adkNonSystem: return {0, 1, 2, 3, 4, 5};
    case adkBux: return {0, 1};
    case adkNotices:
    case adkContrStat: return {0, 1, 2, 3, 5};
    default: return {};
  }
}

QString AllDocsStateCaption(int position) {
  return position >= 0 && position < 6 ? QString::fromUtf8(kStateCaptions[position]) : QString();
}

int AllDocsStateGroup(int position) { return position >= 0 && position < 6 ? kStateGroups[position] : -100; }

QStringList AllDocsInfoLines(const QString& info, int state, const std::function<bool(int, QString&)>& errorText) {
  QStringList lines;
  if (!info.isEmpty() && state < 3) {
    QStringList entries = info.split(u';');
    std::sort(entries.begin(), entries.end());
    for (int i = 1; i < entries.size(); ++i) {
      bool ok = false;
      int code = entries[i].trimmed().toInt(&ok);
      if (!ok) code = 0;
      QString text;
      if (errorText && errorText(code, text)) lines << entries[i] + QStringLiteral(". ") + text;
    }
  }
  if (lines.isEmpty()) lines << info;
  return lines;
}

bool AllDocsCanDelete(int kind, const AllDocsRow& row, const QString& currentUser, bool othersRight) {
  if (!row.hasRows || row.signCount > 0) return false;
  switch (kind) {
    case adkNotices:
    case adkContrStat: return true;
    case adkPayDocs:
    case adkBux:
    case adkNonSystem:
      // As the payment register windows themselves: only before it is sent, and another
      // user's document only with the right to it.
      if (row.hasState && row.state > 0) return false;
      return othersRight || row.userName.trimmed().compare(currentUser.trimmed(), Qt::CaseInsensitive) == 0;
    default: return false;
  }
}

AllDocsOpenCall AllDocsOpenCallFor(int kind, int id, int maskFs, int budget) {
  const auto byMask = [maskFs](const char* entry) {
    const char* cls = maskFs == 2 ? "TfrmRegDocVBS1" : (maskFs == 4 ? "TfrmRegDocVBS2" : "TfrmRegDocVBS0");
    return QLatin1String(cls) + u'.' + QLatin1String(entry);
  };
  constexpr int kLandscape = 1;
  switch (kind) {
    case adkReturns: return {QStringLiteral("TfrmPrintAlt"), {2, id, kLandscape}, false};
    case adkFinancing: return {QStringLiteral("TfrmPrintAlt"), {1, id, kLandscape}, false};
    case adkPostings: return {QStringLiteral("TfrmPrintAlt"), {0, id, kLandscape}, false};
    default: break;
  }
  if (id == 0) return {};
  switch (kind) {
    case adkPayDocs: return {byMask("OpenDocument"), {id}, true};
    case adkBux: return {byMask("EditDocument"), {id}, true};
    case adkNotices: return {QStringLiteral("TfrmRegNotice"), {id}, true};
    case adkContrStat: return {QStringLiteral("ShowContrStat"), {id}, true};
    case adkNonSystem:
      return {budget == 6 ? QStringLiteral("TfrmRegDocVBS0.EditDocument") : QStringLiteral("TfrmRegDocVBS1.EditDocument"), {id}, true};
    default: return {};
  }
}

AllDocsPanes AllDocsLayout(const AllDocsPanes& in) {
  AllDocsPanes p = in;
  const int free = p.windowHeight - p.toolBarHeight;
  if (free - 300 < p.detailHeight) {
    p.detailHeight = free / 3;
    p.infoHeight = p.detailHeight;
    if (p.linksVisible) p.linksHeight = p.infoHeight / 3 * 2;
  }
  const auto limit = [](int& pane, int room) {
    if (pane > room - 20) pane = room - 35;
    if (pane < 20) pane = 35;
  };
  limit(p.purposeHeight, p.detailHeight);
  if (p.linksVisible) limit(p.linksHeight, p.infoHeight);
  if (p.windowWidth < p.itemsWidth + p.infoWidth + 100) {
    p.itemsWidth = p.windowWidth / 2;
    p.infoWidth = p.windowWidth / 4;
  }
  return p;
}
