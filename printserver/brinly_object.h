#pragma once
// The print server's automation object "/EDocViewer" on the session bus. Its interface
// "Brinly.IEDocViewer" has the one method EDocPrint(s aXMLText) without out-arguments; the
// events interface "Brinly.IEDocViewerEvents" declares onEDocToPrint(s aXMLText) for the
// clients and is never emitted.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace brinly {

class PrintJobs;
class TfrmMain;

class TEDocViewer : public QObject {
  Q_OBJECT
 public:
  static inline const QString kEventsInterface = QStringLiteral("Brinly.IEDocViewerEvents");
  // The error answer of a call whose document the print server could not finish because it
  // ended meanwhile, with the notice's first line as its text.
  static inline const QString kErrorName = QStringLiteral("Brinly.Error.Failed");
  static inline const QString kNoViewText = QStringLiteral("     Невозможно сформировать внешнее представление.");

  TEDocViewer(TfrmMain& main, PrintJobs& jobs, const QDBusConnection& bus, QObject* parent = nullptr);

  // A call from the bus. An empty or blank text is answered at once; any other text becomes a
  // job, and the call is answered once that job has ended: with success, also when a notice
  // told that the document could not be shown, and with the error kErrorName only when the
  // print server ended during the job.
  void Call(const QString& aXMLText, const QDBusMessage& call);

  // The body of the method: the text as windows-1251 bytes for the external view. Any error
  // shows the notice that the view could not be made; the caller learns nothing of it. Only
  // EJobInterrupted (the print server ends) is raised on, without a notice.
  void EDocPrint(const QString& aXMLText);

  // Whether the text is empty once trimmed as windows-1251 bytes.
  static bool BlankText(const QByteArray& text);

 Q_SIGNALS:
  // Every call, with the unique bus name of the connection that made it.
  void CalledBy(const QString& uniqueName);

 private:
  TfrmMain& main_;
  PrintJobs& jobs_;
  QDBusConnection bus_;
};

class EDocViewerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "Brinly.IEDocViewer")
 public:
  explicit EDocViewerAdaptor(TEDocViewer* object);

 public Q_SLOTS:
  void EDocPrint(const QString& aXMLText, const QDBusMessage& message);

 private:
  TEDocViewer* object_;
};

class EDocViewerEventsAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "Brinly.IEDocViewerEvents")
 public:
  explicit EDocViewerEventsAdaptor(TEDocViewer* object);

 Q_SIGNALS:
  void onEDocToPrint(const QString& aXMLText);
};

}  // namespace brinly
