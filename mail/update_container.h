#pragma once
// Program updates received by mail. An update arrives either as a container ("Y", the note's
// length A and the setup program's length B as signed 64-bit little-endian numbers, the
// scrambled note, the setup program) or as the bare setup program "ORVANE0<8 digits>.UPD",
// whose last 11 bytes are a 3-digit program version and the 8-digit update number.
// Nothing received is ever run here: the setup program is only taken apart and stored.
#include <QByteArray>
#include <QString>
#include <optional>

// The parts of a container. A file is a container only when it begins with "Y" and its two
// lengths are not negative and add up, without overflow, to the bytes after the 17-byte head;
// anything else is no container and is taken as a bare setup program.
struct TUpdateContainer {
  bool IsContainer = false;
  QByteArray Note;  // scrambled by the secret-text scrambler
  QByteArray Setup;
};
inline constexpr int kUpdateContainerHead = 17;
TUpdateContainer ParseUpdateContainer(const QByteArray& bytes);

// The note in clear, false when it does not decode.
bool DecodeUpdateNote(const QByteArray& note, QString& text);
// A setup program begins with "MZP" and ends with 6 digits.
bool IsSetupProgram(const QByteArray& setup);
// A container is accepted when its note decodes and its setup program passes its test.
bool IsAcceptedContainer(const TUpdateContainer& container);

// The update number a file name carries: the name without folder and extension, in upper
// case, with every "ORVANE0" removed and trimmed; empty when that is no number.
QString UpdateNumberText(const QString& fileName);

// A received setup program as the update item stores it. Raises EMailPacketError
// "Файл <name> с обновлением ПО поврежден!" when its last 8 bytes are no non-zero integer.
struct TUpdatePacket {
  int Number = 0;     // the 8 characters after "ORVANE0" in the name, 0 when no number
  QString FileName;   // as given
  QByteArray Packet;  // the whole file
  std::optional<int> Version;  // the 3 characters before the last 8, when an integer
};
TUpdatePacket ReadUpdatePacket(const QString& fileName, const QByteArray& bytes);

// Unpacks a container file in its folder: the container is renamed to "<name>.upd1", the note
// written to "<name>.about" and the setup program to the container's own name. The ".upd1"
// copy is removed when the container is accepted and kept otherwise. A file that is no
// container is left alone (Unpacked false). Raises EWinAPIError when a file cannot be read,
// renamed or written; the container is then back under its own name and no part is left.
struct TUpdateUnpack {
  bool Unpacked = false;
  bool Accepted = false;
  QString NoteFile;
  QString KeptCopy;  // the ".upd1" file, empty once removed
};
TUpdateUnpack UnpackUpdateContainerFile(const QString& fileName);
// "<folder>/<name>" + extension, for the working names of a container.
QString UpdateSiblingName(const QString& fileName, const QString& extension);
