#pragma once
// The TCP transport to the crypto service: one connection per request, every wait bounded by
// a time-out, shut down and closed after the exchange.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "adapter/cs_protocol.h"

class CSLog;

class CSSocket : public CSReader {
 public:
  CSSocket(int timeoutSec, CSLog* log) : timeoutSec_(timeoutSec), log_(log) {}
  ~CSSocket() override { Close(); }
  CSSocket(const CSSocket&) = delete;
  CSSocket& operator=(const CSSocket&) = delete;

  // ConnectCSSocket: a Host without "." is a host name, anything else a dotted IPv4 address
  // (a dotted text that is no address is resolved as a name). 0, or -1 when the address does
  // not resolve or the connection cannot be made.
  int Connect(const QString& host, std::uint16_t port);
  // SendBuffer and RecvBuffer: 0 or -1..-4. With more set, the kernel may hold the bytes
  // back to send them with the next field in one segment.
  int Send(const char* buffer, qint64 length, bool more = false);
  int Read(char* buffer, qint64 length) override;
  void BeginField(CSField::Kind kind) override;
  // Shuts the connection down in both directions and closes it.
  void Close();
  int Handle() const { return fd_; }

 private:
  int wait(short events);

  int fd_ = -1;
  // Bytes received beyond the field being read; the reply is read in large steps.
  QByteArray pending_;
  qsizetype pendingPos_ = 0;
  int timeoutSec_;
  CSLog* log_;
};

// Opens a connection, sends the frame field by field, reads the reply and closes. Returns the
// transport status (0, a local status or the service's code of a failure reply).
int ExchangeCSFrame(const QString& host, std::uint16_t port, const CSFrame& frame, QByteArray& answer, QByteArray& message,
                    int timeoutSec, CSLog* log);
