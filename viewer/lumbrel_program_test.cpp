// The built viewer started as the print server starts it: from a program folder of its own
// with its settings file, stylesheets and the adapter library, offscreen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <unistd.h>

#include "common/codec.h"
#include "common/vossel.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(LumbrelProgram, SaveFolderRunWritesTheDocFileAndEnds) {
  LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
  ASSERT_TRUE(AdapterLibrary().loaded());
  testsupport::TempDir dir;
  const QString program = dir.file(QStringLiteral("program files"));
  ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/XSL")));
  const QByteArray built = QFile::encodeName(testsupport::BinDir() + QStringLiteral("/lumbrel"));
  const QString lumbrel = program + QStringLiteral("/lumbrel");
  if (::link(built.constData(), QFile::encodeName(lumbrel).constData()) != 0) {
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(built), lumbrel));
  }
  ASSERT_TRUE(QFile::link(testsupport::BinDir() + QStringLiteral("/libvossel.so"), program + QStringLiteral("/libvossel.so")));
  dir.write(QStringLiteral("program files/lumbrel.ini"), "[XSLFile]\r\n");
  dir.write(QStringLiteral("program files/XSL/Doc.xslt"),
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body><p><xsl:value-of select=\"//Org\"/></p>"
            "</body></html></xsl:template></xsl:stylesheet>");
  const QByteArray data = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Doc><Org>\xd8\xea\xee\xeb\xe0</Org></Doc>";
  const QByteArray envelope = testsupport::WithSignatures(
      testsupport::MakeEnvelope(testsupport::EnvelopeCard{}, QStringLiteral("doc.xml"), data), testsupport::SignedFixture(), 2);
  ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("work dir"))));
  dir.write(QStringLiteral("work dir/pay order.xml"), envelope);
  ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("out dir"))));

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.file(QStringLiteral("cache")));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  // The path with blanks is one argument.
  p.start(lumbrel, {QStringLiteral("-FI") + dir.file(QStringLiteral("work dir/pay order.xml")) + QStringLiteral("#++") +
                    dir.file(QStringLiteral("out dir")) + u'/'});
  ASSERT_TRUE(p.waitForFinished(30000)) << p.readAll().constData();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAll().constData();
  const QByteArray doc = dir.read(QStringLiteral("out dir/pay order.doc"));
  EXPECT_TRUE(doc.startsWith("<html>")) << doc.constData();
  EXPECT_TRUE(doc.endsWith("\r\n"));
  EXPECT_FALSE(doc.endsWith("\r\n\r\n"));
  EXPECT_TRUE(doc.contains("\xd8\xea\xee\xeb\xe0"));
  // Nothing but the working folder itself is left in the cache.
  EXPECT_TRUE(QDir(dir.file(QStringLiteral("cache/Brinly"))).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
  FreeAdapterLibrary();
}

}  // namespace
