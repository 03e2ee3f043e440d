#include "mail/update_container.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <limits>

#include "common/codec.h"
#include "core/secret.h"
#include "core/winapierror.h"
#include "mail/mail_packet.h"
#include "tools/testsupport/testsupport.h"

namespace {

QByteArray Le64(qint64 v) {
  QByteArray b(8, '\0');
  qToLittleEndian<qint64>(v, b.data());
  return b;
}

QByteArray Container(const QByteArray& note, const QByteArray& setup) {
  return "Y" + Le64(note.size()) + Le64(setup.size()) + note + setup;
}

QByteArray ScrambledNote(const QString& text) { return win1251::fromUnicode(SecEncode(text)); }

const QByteArray kSetup = "MZP" + QByteArray(40, '\x90') + "20512345678";

TEST(UpdateContainer, AContainerIsTakenApartByItsLengths) {
  const QByteArray note = ScrambledNote("Версия 2.05");
  const TUpdateContainer c = ParseUpdateContainer(Container(note, kSetup));
  ASSERT_TRUE(c.IsContainer);
  EXPECT_EQ(c.Note, note);
  EXPECT_EQ(c.Setup, kSetup);
  EXPECT_TRUE(ParseUpdateContainer(Container({}, {})).IsContainer) << "both parts may be empty";
}

TEST(UpdateContainer, LengthsThatDoNotFitTheFileMakeNoContainer) {
  const QByteArray body = "0123456789";  // the bytes after the head
  const qint64 rest = body.size();
  constexpr qint64 max = std::numeric_limits<qint64>::max();
  constexpr qint64 min = std::numeric_limits<qint64>::min();
  // B chosen so that A + B wraps around to the size of the rest.
  const qint64 wrapsToRest = qint64(quint64(rest) - quint64(max));
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"A negative", "Y" + Le64(-1) + Le64(rest + 1) + body},
      {"B negative", "Y" + Le64(rest + 1) + Le64(-1) + body},
      {"A + B overflows to the rest", "Y" + Le64(max) + Le64(wrapsToRest) + body},
      {"both huge, wrapping to the rest", "Y" + Le64(min) + Le64(qint64(quint64(rest) - quint64(min))) + body},
      {"one byte too many", "Y" + Le64(4) + Le64(5) + body},
      {"one byte too few", "Y" + Le64(4) + Le64(7) + body},
      {"not beginning with Y", "X" + Le64(4) + Le64(6) + body},
      {"shorter than its head", "Y" + Le64(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TUpdateContainer parsed = ParseUpdateContainer(c.bytes);
    EXPECT_FALSE(parsed.IsContainer);
    EXPECT_TRUE(parsed.Note.isEmpty() && parsed.Setup.isEmpty());
  }
}

TEST(UpdateContainer, AcceptedWhenTheNoteDecodesAndTheSetupPassesItsTest) {
  const QByteArray note = ScrambledNote("Исправлены ошибки");
  QString text;
  ASSERT_TRUE(DecodeUpdateNote(note, text));
  EXPECT_EQ(text, "Исправлены ошибки");
  struct Case {
    const char* name;
    QByteArray note, setup;
    bool accepted;
  } cases[] = {
      {"good", note, kSetup, true},
      {"setup without MZP", note, "MZX" + kSetup.mid(3), false},
      {"setup not ending with six digits", note, kSetup.left(kSetup.size() - 1) + "x", false},
      {"note without a pass phrase", "plain text", kSetup, false},
      {"note that is no Base64", "phrase!abc", kSetup, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsAcceptedContainer(ParseUpdateContainer(Container(c.note, c.setup))), c.accepted);
  }
}

TEST(UpdateContainer, TheUpdateNumberComesFromTheName) {
  EXPECT_EQ(UpdateNumberText("/mail/in/ORVANE012345678.UPD"), "12345678");
  EXPECT_EQ(UpdateNumberText("orvane000000042.upd"), "00000042");
  EXPECT_EQ(UpdateNumberText("ORVANE0 77 .UPD"), "77");
  EXPECT_EQ(UpdateNumberText("ORVANE0beta.UPD"), "");
  EXPECT_EQ(UpdateNumberText("setup.UPD"), "");
}

TEST(UpdateContainer, ASetupProgramBecomesTheUpdateItem) {
  const TUpdatePacket p = ReadUpdatePacket("ORVANE012345678.UPD", kSetup);
  EXPECT_EQ(p.Number, 12345678);
  EXPECT_EQ(p.FileName, "ORVANE012345678.UPD");
  EXPECT_EQ(p.Packet, kSetup);
  EXPECT_EQ(p.Version, 205);

  const TUpdatePacket other = ReadUpdatePacket("update.UPD", "MZPv05" + QByteArray("00000009"));
  EXPECT_EQ(other.Number, 0) << "no ORVANE0 in the name";
  EXPECT_EQ(other.Version, std::nullopt) << "the version bytes are no integer";

  for (const QByteArray& bad : {QByteArray("MZP20500000000"), QByteArray("MZP205abcdefgh"), QByteArray("1234567")}) {
    SCOPED_TRACE(bad.constData());
    try {
      ReadUpdatePacket("ORVANE012345678.UPD", bad);
      ADD_FAILURE() << "no error";
    } catch (const EMailPacketError& e) {
      EXPECT_EQ(e.message(), "Файл ORVANE012345678.UPD с обновлением ПО поврежден!");
    }
  }
}

TEST(UpdateContainer, UnpackingWritesTheNoteAndTheSetupBesideTheContainer) {
  testsupport::TempDir dir;
  const QString name = dir.file("ORVANE012345678.UPD");
  const QByteArray note = ScrambledNote("Новая версия");
  const QByteArray good = Container(note, kSetup);
  dir.write("ORVANE012345678.UPD", good);

  const TUpdateUnpack r = UnpackUpdateContainerFile(name);
  EXPECT_TRUE(r.Unpacked);
  EXPECT_TRUE(r.Accepted);
  EXPECT_EQ(r.NoteFile, dir.file("ORVANE012345678.about"));
  EXPECT_EQ(dir.read("ORVANE012345678.about"), note);
  EXPECT_EQ(dir.read("ORVANE012345678.UPD"), kSetup);
  EXPECT_TRUE(r.KeptCopy.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.file("ORVANE012345678.upd1")));

  const QByteArray badSetup = Container(note, "MZ" + kSetup);
  dir.write("ORVANE012345678.UPD", badSetup);
  const TUpdateUnpack kept = UnpackUpdateContainerFile(name);
  EXPECT_TRUE(kept.Unpacked);
  EXPECT_FALSE(kept.Accepted);
  EXPECT_EQ(kept.KeptCopy, dir.file("ORVANE012345678.upd1"));
  EXPECT_EQ(dir.read("ORVANE012345678.upd1"), badSetup) << "the container stays whole";
  EXPECT_EQ(dir.read("ORVANE012345678.UPD"), "MZ" + kSetup) << "the setup is processed all the same";
}

TEST(UpdateContainer, NoContainerOrAFailedUnpackLeavesTheFileAsItWas) {
  testsupport::TempDir dir;
  const QByteArray plain = "Y" + Le64(-1) + Le64(12) + kSetup;  // "Y" but no container
  dir.write("ORVANE012345678.UPD", plain);
  EXPECT_FALSE(UnpackUpdateContainerFile(dir.file("ORVANE012345678.UPD")).Unpacked);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ORVANE012345678.UPD"});

  // The note cannot be written where a folder has its name.
  const QByteArray good = Container(ScrambledNote("x"), kSetup);
  dir.write("ORVANE012345678.UPD", good);
  ASSERT_TRUE(QDir(dir.path()).mkdir("ORVANE012345678.about"));
  EXPECT_THROW(UnpackUpdateContainerFile(dir.file("ORVANE012345678.UPD")), EWinAPIError);
  EXPECT_EQ(dir.read("ORVANE012345678.UPD"), good);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ORVANE012345678.UPD"});
}

}  // namespace
