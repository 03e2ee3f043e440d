#include "contracts/article_group.h"

#include "core/dm_rules.h"

QVariant ContractArticleGroup(int budget, const QVariant& article) {
  if (!article.isValid() || article.isNull() || article.toString().trimmed().isEmpty()) return {};
  bool ok = false;
  const int a = article.toString().trimmed().toInt(&ok);
  if (!ok) return {};
  // The payment documents' groups; outside them an ordinary budget's category is 0.
  if (const std::optional<int> group = dmrules::ArticleGroup(a, budget)) return *group;
  return budget == dmrules::SocialFundBudget ? QVariant() : QVariant(0);
}
