#pragma once
// The entry points that the off-budget register windows share, over the window's class W:
// a window of its own for one document, a new document, the one kept window of the main
// window, and a document by its number. Each window keeps its own kept instance.
#include <QApplication>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <stdexcept>

#include "common/wait_cursor.h"
#include "core/dm.h"
#include "core/window_openers.h"
#include "framework/ui/orvane_form.h"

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

  // The window's openers under its class name NAME, over W's own entry points: NAME.EditDocument
  // and NAME.OpenDocument take a stored document's id; NAME itself is the main window's
  // registration command (ViewOperation, Source, kind, kept), opened with the operation that
  // VIEWOPERATION makes of the one asked for.
  static void RegisterOpeners(const QString& name, QString (*viewOperation)(const QString& asked)) {
    // Other windows open one stored document by its id (the outgoing mail, for one).
    TWindowOpeners::Instance().Register(name + QStringLiteral(".EditDocument"), [](const QVariantList& args) -> QVariant {
      return QVariant(W::EditDocument(args.isEmpty() ? -1 : args.first().toInt()));
    });
    // The document browser shows one in the variant's shared register window.
    TWindowOpeners::Instance().Register(name + QStringLiteral(".OpenDocument"), [](const QVariantList& args) -> QVariant {
      W::OpenDocument(args.isEmpty() ? -1 : args.first().toInt());
      return QVariant();
    });
    TWindowOpeners::Instance().Register(name, [viewOperation](const QVariantList& args) -> QVariant {
      const QString operation = viewOperation(args.value(0).toString());
      const int source = args.value(1).toInt();
      const auto kind = TTypePayDoc(args.value(2).toInt());
      const bool kept = args.value(3).toBool();
      auto open = [&](W* w) {
        w->SetViewOperation(operation);
        w->SetSource(source);
        w->ceDocNumber->clear();
        w->SetTypePayDoc(kind);
        w->exec();
        return QVariant(w->FChanged());
      };
      if (kept) return open(W::Shared());
      auto w = W::Make();
      return open(w.get());
    });
  }
};
