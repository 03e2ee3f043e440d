#pragma once
// The adapter library in the tests: envelopes made by the real library from a card and an
// attached file, additional elements put into TEDocAdd as the library's AddTagToXMLEDoc puts
// them, signatures taken from a signed envelope, and the library's exports as a list.
#include <QByteArray>
#include <QString>
#include <vector>

#include "common/vossel.h"

namespace testsupport {

// The card of a test envelope; sender and addressee are both in domain 24000 unless told.
struct EnvelopeCard {
  int kind = 1;
  int viewCode = 0;
  QString number = QStringLiteral("15");
  QString date = QStringLiteral("01.02.2026");
  int senderDomain = 24000;
  QString senderOrg = QStringLiteral("Казначейство № 1");
  QString addresseeOrg = QStringLiteral("ГУ «Школа № 5»");
};

// The card as the library takes it.
QString CardText(const EnvelopeCard& card);

// The envelope of the card and the file, made by the library (without it: empty).
QByteArray MakeEnvelope(const Vossel& lib, const EnvelopeCard& card, const QString& fileName, const QByteArray& data);
QByteArray MakeEnvelope(const EnvelopeCard& card, const QString& fileName, const QByteArray& data);  // the program's library

// The tag as the library's AddTagToXMLEDoc puts it into TEDocAdd; empty when the library fails.
QByteArray AddTag(const Vossel& lib, const QByteArray& doc, const QByteArray& tag);
QByteArray AddTag(const QByteArray& doc, const QByteArray& tag);  // the program's library

// The envelope with two signatures of the source tree (common/testdata/two_signatures.xml).
QByteArray SignedFixture();
// The first count signatures of a signed envelope appended to the document's signatures.
QByteArray WithSignatures(QByteArray doc, const QByteArray& signedEnvelope, int count);

// The library's 24 exports in a set of entry points (its release routine aside), for the
// tests that see every one of them bound.
std::vector<const void*> LibraryExports(const VosselEntryPoints& e);

}  // namespace testsupport
