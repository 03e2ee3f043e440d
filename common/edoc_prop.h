#pragma once
// The facts the main program reads from a stored XML e-document in one pass: whether it is an
// envelope at all, its card, its identifier, the name of its attached file, the checksum of its
// common part and the number of its signatures.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>

#include "common/edoc_card.h"

class TEDocProp {
 public:
  TEDocProp() = default;
  virtual ~TEDocProp() = default;

  bool IsTEDoc = false;
  TEDocInfo Card;
  // The root's "Id" when it is a GUID in braces (8-4-4-4-12 hexadecimal digits), as written.
  QString Id;
  // The checksum of the element TEDocCommon written alone (the one in the library's
  // "E#<domain>#<CRC>.XML"); 0 when there is none.
  std::int32_t CRC32 = 0;
  // The FileName attribute of EDocData.
  QString FileName;
  // The child elements of Signatures, kept in one byte.
  std::uint8_t SignCount = 0;

  // Reads every fact from the whole stream and leaves the stream at position 0. Text that is
  // no envelope sets IsTEDoc false and leaves the card as it was.
  virtual void LoadFromStream(QIODevice& stream);
  void LoadFromBytes(QByteArrayView bytes);
};
