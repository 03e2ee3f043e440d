#pragma once
// The diagnostic log of the exchange with the crypto service: switched on per operation by
// the file "cs___log.prn" in the current folder, appended to "<program path>Vossel.log".
// Key passwords, the fields of encryption and decryption requests and the reply of a
// decryption never reach it.
#include <QByteArray>
#include <QString>

#include "adapter/cs_protocol.h"

class CSLog {
 public:
  // The log file and the switch file; empty keeps the default (program path + "Vossel.log",
  // "cs___log.prn" in the current folder).
  void SetFiles(const QString& logFile, const QString& switchFile);

  // Sets the switch anew from the presence of the switch file.
  void Refresh();
  bool On() const { return on_; }

  // Appends a line when logging is on; a failure to write is ignored.
  void Write(const QString& text);

  // Fields of a request as they are sent.
  void Sent(const CSField& field);
  void SendFailed(qint64 result);
  // Receiving: the start of a field, each receive step, then the field's bytes.
  void BeginReceive(CSField::Kind kind, int socket);
  void ReceiveStep(qint64 stillToReceive, qint64 received);
  void Received(const QByteArray& bytes);
  // While hidden, received fields are not written (the reply of a decryption).
  void SetReceiveHidden(bool hidden) { receiveHidden_ = hidden; }

  QString LogFile() const;

 private:
  QString stamp() const;

  bool on_ = false;
  bool receiveHidden_ = false;
  CSField::Kind kind_ = CSField::Block;
  bool kindSet_ = false;
  QString logFile_;
  QString switchFile_;
};

// Two upper-case hexadecimal digits per byte, separated by sep when it is not empty.
QString CSHex(const QByteArray& bytes, const QString& sep = {});
// The full path of the running program, from /proc/self/exe.
QString CSProgramPath();
