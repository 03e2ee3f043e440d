#include "printserver/brinly_object.h"

#include <QBuffer>

#include "common/codec.h"
#include "printserver/answer_form.h"
#include "printserver/main_form.h"
#include "printserver/print_jobs.h"

namespace brinly {

TEDocViewer::TEDocViewer(TfrmMain& main, PrintJobs& jobs, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), main_(main), jobs_(jobs), bus_(bus) {
  setObjectName(QStringLiteral("EDocViewer"));
  new EDocViewerAdaptor(this);
  new EDocViewerEventsAdaptor(this);
}

bool TEDocViewer::BlankText(const QByteArray& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

void TEDocViewer::Call(const QString& aXMLText, const QDBusMessage& call) {
  Q_EMIT CalledBy(call.service());
  if (BlankText(win1251::fromUnicode(aXMLText))) return;  // answered by the bus layer at once
  call.setDelayedReply(true);
  QDBusConnection bus = bus_;
  jobs_.Add([this, aXMLText, call, bus]() mutable {
    // The answer goes out however the job ends.
    struct Reply {
      QDBusConnection& bus;
      const QDBusMessage& call;
      bool interrupted = false;
      ~Reply() { bus.send(interrupted ? call.createErrorReply(kErrorName, kNoViewText.trimmed()) : call.createReply()); }
    } reply{bus, call};
    try {
      EDocPrint(aXMLText);
    } catch (const EJobInterrupted&) {
      // The print server ends while the document is made.
      reply.interrupted = true;
    }
  });
}

void TEDocViewer::EDocPrint(const QString& aXMLText) {
  QByteArray text = win1251::fromUnicode(aXMLText);
  if (BlankText(text)) return;
  try {
    QBuffer stream(&text);
    stream.open(QIODevice::ReadOnly);
    main_.BuildExternalView(stream);
  } catch (const EJobInterrupted&) {
    throw;
  } catch (...) {
    ShowNotice({QString(), kNoViewText, QString(), QStringLiteral("     Проблемы с содержимым файла, вложенного в ЭД ")});
  }
}

EDocViewerAdaptor::EDocViewerAdaptor(TEDocViewer* object) : QDBusAbstractAdaptor(object), object_(object) {}

void EDocViewerAdaptor::EDocPrint(const QString& aXMLText, const QDBusMessage& message) { object_->Call(aXMLText, message); }

EDocViewerEventsAdaptor::EDocViewerEventsAdaptor(TEDocViewer* object) : QDBusAbstractAdaptor(object) {}

}  // namespace brinly
