#pragma once
// What a registration from files checks and writes before anything reaches the database: the
// rule for the attached file's name, the pair of consignment-note files and their container's
// name, the acceptance act's tie to its note and its place in the note's container, and the
// root Id of an envelope. Stored bytes are changed in place, never written again by a parser:
// checksums and signatures depend on every other byte.
#include <QByteArray>
#include <QString>

class Vossel;

// An attached file above this size (10 MiB) is refused.
inline constexpr qint64 kMaxAttachedFileSize = 10485760;
// The longest document number and the longest attached file name.
inline constexpr int kMaxEDocNumberLength = 128;
inline constexpr int kMaxAttachedNameLength = 128;

// The path without one leading and one trailing double quote, as file fields get it pasted.
QString WithoutQuotes(const QString& path);

// The file-name rule for the name of the path (the part after its last "/"): its messages
// joined by CR LF, empty when the name passes.
QString ValidateFileName(const QString& path);

// The text with "/", "\" and control characters replaced by "_", for a number that becomes
// part of a file name: the file then always lands in its folder.
QString FileNamePart(const QString& text);

// A consignment note's shipper file (BLRWBL or BLRDLN) and consignee file (BLRWBR or BLRDNR)
// with the same DeliveryNoteID and DeliveryNoteDate give their container's name: "TTN_<n>.xml"
// for BLRWBL with BLRWBR, "TN_<n>.xml" for BLRDLN with BLRDNR, "_<n>.xml" for a mixed pair.
// Anything else is told in an error box and gives an empty name; so do missing files, silently.
QString PairConsignmentFiles(const QString& shipperPath, const QString& consigneePath);

// True when the act file exists and its ReferenceDocument's ID is the note's number exactly.
// Raises XmlReadError for a file that is no XML.
bool ActMatchesConsignment(const QString& actPath, const QString& deliveryNoteId);

// The act's name as its container keeps it: cut to 251 characters, with ".xml" appended then.
QString ActFileName(const QString& actPath);

// The container with FileAct (the act's name, packed) and DataAct (the act file, packed)
// appended to its document element in the container's own layout. Raises XmlReadError for a
// container that is no XML and EFOpenError for an act that cannot be read.
QByteArray AddActToContainer(const QByteArray& container, const QString& actPath, const Vossel& library);

// The document with the Id attribute of its document element set to the text. An element
// without Id gets one when addWhenMissing is set and the text is not empty; otherwise such a
// document comes back unchanged.
QByteArray WithRootId(const QByteArray& doc, const QString& id, bool addWhenMissing = true);
