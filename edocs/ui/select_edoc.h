#pragma once
// The pick dialog of e-documents, reached through a function that the dialog's module installs:
// the parent's kind, the parameters of its list (by name), the text shown when a chosen
// e-document may not be linked, and the chosen UIDs. Until a dialog is installed the call
// answers false and chooses nothing.
#include <QStringList>
#include <QVariantMap>
#include <functional>

using SelectEDocFunction =
    std::function<bool(int parentKind, const QVariantMap& params, const QString& refusalText, QStringList& uids)>;

// The installed dialog (empty: none); tests put their own answer here.
SelectEDocFunction& SelectEDocHook();
bool SelectEDoc(int parentKind, const QVariantMap& params, const QString& refusalText, QStringList& uids);
