#pragma once
// The reading of an e-document envelope that the viewer and the print server share: the
// envelope check, the card, the attached data in its two forms, the additional parts and the
// signatures. Each program keeps its own reader class on top of this.
#include <QByteArray>
#include <QString>
#include <stdexcept>

#include "common/edoc_card.h"
#include "common/sign_list.h"

// The text is no e-document envelope (or its packed data is unreadable).
class EEDocFormatError : public std::runtime_error {
 public:
  EEDocFormatError();
  const QString& message() const { return message_; }

 private:
  QString message_;
};

struct EDocEnvelopeParts {
  // The packed form: the data sits in the XML document held as text in TEDocData's first
  // child, and there is neither a file name nor an additional part.
  bool packed = false;
  QByteArray data;       // the attached file's bytes
  QString dataFileName;  // the name the adapter library reports; usual form only
  // The XML texts of the first two child elements of TEDocAdd; usual form only.
  QByteArray addPart1;
  QByteArray addPart2;
};

// Raises EEDocFormatError when the bytes do not read as XML holding a TEDoc element. The card
// reads the first EDocInfo, the signatures come through the adapter library's signature
// extraction, and in the usual form the data and its name through the library as well;
// without the library those stay empty. A failed library call raises its ECSException.
void ReadEDocEnvelope(const QByteArray& bytes, TEDocInfo& card, signlist::TSignInfo& signs, EDocEnvelopeParts& parts);
