#include "adapter/cs_driver.h"

#include <QLocale>
#include <new>

#include "adapter/cs_engine.h"
#include "adapter/cs_passwdlg.h"
#include "adapter/cs_result.h"
#include "adapter/cs_service.h"
#include "adapter/cs_transport.h"
#include "common/codec.h"

namespace {

bool askWithDialog(QByteArray& password, bool& remember) {
  QString text;
  if (!AskKeyPassword(text, remember)) return false;
  password = win1251::fromUnicode(text);
  return true;
}

}  // namespace

TCSDriver& TCSDriver::Instance() {
  static TCSDriver driver;
  return driver;
}

void TCSDriver::ResetHooks() {
  password_.SetProvider(askWithDialog);
  timeoutSec_ = kDefaultTimeoutSec;
  now_ = [] { return QDateTime::currentDateTime(); };
  oldService_ = [] { return IsOldServiceRunningRecently(); };
}

int TCSDriver::Execute(TCSParams& Params, const QByteArray& Data, QByteArray& Out, int useRegistry) {
  Out.clear();
  log_.Refresh();
  int status = Data.isEmpty() ? csstatus::NoData : 0;

  const QString host = Params.Host;
  const std::uint16_t port = Params.Port;
  const std::uint8_t codePage = Params.CodePage;
  const QByteArray recipients = win1251::fromUnicode(Params.Recipients);
  const int operation = Params.Operation;

  const QDateTime now = now_();
  if (log_.On()) log_.Write(QLocale::system().toString(CSCutOverDate(), QLocale::ShortFormat));
  const bool old = oldService_();
  if (now.date() >= CSCutOverDate() && old) status = csstatus::OldAfterCutOver;
  else if (now.date() < CSCutOverDate() && !old) status = csstatus::OldMissing;
  const CSGeneration generation = old ? CSGeneration::Old33 : CSGeneration::New41;

  if (status != csstatus::OldAfterCutOver && status != csstatus::OldMissing) {
    QByteArray password;
    if (status == 0 && CSNeedsPassword(operation)) status = password_.Obtain(useRegistry, now, password);

    QByteArray answer, message;
    if (status == 0) {
      CSFrame frame;
      try {
        CSRequestInput in;
        in.operation = operation;
        in.generation = generation;
        in.codePage = codePage;
        in.password = password;
        if (operation == csoEncrypt) in.recipients = SplitCSRecipients(recipients);
        in.data = Data;
        status = BuildCSRequest(in, frame);
        // A password that no request can carry would fail every later operation too.
        if (status == csstatus::BadParams && password.size() > 255) password_.Clear();
        WipeBytes(in.password);
        // The reply of a decryption is the plain text.
        log_.SetReceiveHidden(operation == csoDecrypt);
        if (status == 0) status = ExchangeCSFrame(host, port, frame, answer, message, timeoutSec_, &log_);
      } catch (const std::bad_alloc&) {
        status = csstatus::NoMemory;
      } catch (...) {
        status = csstatus::BadParams;
      }
      log_.SetReceiveHidden(false);
      for (CSField& f : frame)
        if (f.secret) WipeBytes(f.bytes);
    }
    WipeBytes(password);

    if (operation == csoVerify && !answer.isEmpty() && status == 0) message.clear();
    status = FormatCSResult(operation, message, status, generation);
    password_.ForgetAfter(status, useRegistry, now);
    Out = status == 0 ? answer : message;
    if (operation == csoDecrypt && status != 0) WipeBytes(answer);
  }

  if (status == csstatus::NotRunning || status == csstatus::OldAfterCutOver || status == csstatus::OldMissing) {
    Out = win1251::fromUnicode(CSErrorText(status));
    Out.append('\0');
  }
  return status;
}

int ExecuteCSOperation(TCSParams& Params, const QByteArray& Data, QByteArray& Out, int useRegistry) {
  return TCSDriver::Instance().Execute(Params, Data, Out, useRegistry);
}

bool CSOldServiceRunning() { return TCSDriver::Instance().OldServiceRunning(); }

void ForgetKeyPassword() { TCSDriver::Instance().Password().Clear(); }
