#pragma once
// The print server's reader of one e-document container: the card, the attached file with its
// name, the treasury office's answer and the signatures, and the stamp lines printed on the
// PDF copy. The viewer has a reader of the same name; both rest on ReadEDocEnvelope.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "common/edoc_card.h"
#include "common/sign_list.h"

namespace brinly {

class TEDocument {
 public:
  TEDocument();

  QString Header;   // "КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"
  QString DocBody;  // not filled by the print server
  signlist::TSignInfo SignInfo;
  TEDocInfo Card;
  QByteArray Data;                // the attached file's bytes
  QByteArray ConfirmationXml;     // the first child element of TEDocAdd
  QByteArray SecondAdditionXml;   // its second child element; kept, not used
  QString AttachmentName;         // empty for the packed form

  // Raises EEDocFormatError for a text that is no container (see ReadEDocEnvelope). A name
  // whose part before the extension is longer than 50 characters is cut to those 50 in upper
  // case, the extension kept.
  void LoadFromStream(QIODevice& stream);
  void LoadFromBytes(const QByteArray& bytes);

  // Appends the stamp: the office's acceptance or refusal interleaved with the signature
  // lines. A confirmation that is no XML raises XmlReadError.
  void GetStampLines(QStringList& lines) const;
};

// The name rule of attachment names (50 upper-case characters before the extension at most).
QString ShortenAttachmentName(const QString& name);

// The reason of a refusal cut into the stamp's lines of at most 90 characters.
QStringList SplitReasonLines(const QString& reason);

}  // namespace brinly
