#pragma once
// The category of a classification line's article (the DCATEGORY the classification picker
// gives the contract-terms editor). The social protection fund's budget (5) groups its
// articles 1-3, 4-7 and 8-9; every other budget 1-39, 40-70, 71-89, 90, 91-94 and 95-99.
#include <QVariant>

// Null while the article is empty, and in budget 5 for an article outside its groups; 0 for
// an article outside the groups of another budget.
QVariant ContractArticleGroup(int budget, const QVariant& article);
