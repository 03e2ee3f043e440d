#pragma once
// The named select texts of the budget-funds register window's data list: the header of one
// document (parameter :Id) with the signatures of its e-document (SIGNCOUNT -1 without one),
// its classification rows ordered by chapter (:MasterId) and its referred documents with the
// names of their kinds (:Master_ID).
#include <QStringList>

namespace paydoc_sql {

const QStringList& Doc();
const QStringList& DocScores();
const QStringList& DocRef();

}  // namespace paydoc_sql
