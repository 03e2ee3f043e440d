#pragma once
// The entry points that the off-budget register windows share, over the window's class W:
// a window of its own for one document, a new document, the one kept window of the main
// window, and a document by its number. Each window keeps its own kept instance.
#include <QApplication>
#include <QPointer>
#include <QString>
#include <stdexcept>

#include "common/wait_cursor.h"
#include "core/dm.h"

template <typename W>
struct RegDocWindowEntries {
  static QPointer<W>& SharedWindow() {
    static QPointer<W> shared;
    return shared;
  }

  // A window of its own; true when the document changed.
  static bool EditDocument(int id) {
    auto w = W::Make();
    w->LocateById(id);
    w->exec();
    return w->FChanged();
  }

  static void NewDocument(const QString& viewOperation) {
    auto w = W::Make();
    w->SetViewOperation(viewOperation);
    w->SetSource(0);
    w->ceDocNumber->clear();
    w->exec();
  }

  // The kept window, named as the main window knows it; freed when the program ends.
  static W* Shared(const QString& name) {
    QPointer<W>& shared = SharedWindow();
    if (!shared) {
      shared = W::Make().release();
      shared->setObjectName(name);
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { FreeShared(); });
    }
    return shared;
  }

  static void FreeShared() {
    QPointer<W>& shared = SharedWindow();
    if (shared) TOrvaneForm::Free(shared);
    shared = nullptr;
  }

  static void OpenDocument(int id) {
    if (!DM || !DM->CheckFinBody(DM->FinId)) return;
    W* w = W::Shared();
    {
      WaitCursor busy;
      w->LocateById(id);
    }
    w->exec();
  }

  // The number is looked up in the current data set, finance body and owner.
  static void OpenDocumentByNumber(const QString& numberText) {
    if (!DM || !DM->CheckFinBody(DM->FinId)) return;
    bool ok = false;
    const int number = numberText.trimmed().toInt(&ok);
    if (!ok) throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(numberText).toStdString());
    auto w = W::Make();
    w->LocateByNumber(number, DM->FinId);
    w->ceDocNumber->setText(numberText);
    w->exec();
  }
};
