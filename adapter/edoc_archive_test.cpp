// The archive entry points against a real ODBC data source: the PostgreSQL cluster that
// ./dev test starts (ORVANE_TEST_ODBC holds its connection string). Each test works in a
// schema of its own.
#include "adapter/edoc_archive.h"

#include <sql.h>
#include <sqlext.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <cstdlib>

#include "adapter/vossel_api.h"
#include "common/codec.h"
#include "common/edoc_elements.h"
#include "tools/testsupport/testsupport.h"

namespace {

// A plain ODBC session of the test's own, for setting up and looking at the database.
class Session {
 public:
  explicit Session(const QByteArray& connection) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    QByteArray c = connection;
    ok_ = SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(c.data()), SQLSMALLINT(c.size()), nullptr, 0,
                                         nullptr, SQL_DRIVER_NOPROMPT));
  }
  ~Session() {
    if (ok_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  bool ok() const { return ok_; }

  // Runs a statement; the first column of the first row, if any, comes back.
  bool run(const QByteArray& sql, QByteArray* value = nullptr) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    QByteArray s = sql;
    const SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(s.data()), SQLINTEGER(s.size()));
    bool good = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    if (good && value) {
      value->clear();
      if (SQL_SUCCEEDED(SQLFetch(st))) {
        char buf[65536];
        SQLLEN got = 0;
        if (SQL_SUCCEEDED(SQLGetData(st, 1, SQL_C_CHAR, buf, sizeof buf, &got)) && got >= 0) *value = QByteArray(buf, got);
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return good;
  }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool ok_ = false;
};

class Archive : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = qgetenv("ORVANE_TEST_ODBC");
    if (base_.isEmpty()) GTEST_SKIP() << "ORVANE_TEST_ODBC is not set (./dev test starts the ODBC test database)";
    schema_ = "arch_" + QByteArray::number(QCoreApplication::applicationPid()) + "_" + QByteArray::number(++counter_);
    connection_ = base_ + ";ConnSettings={SET client_encoding TO 'WIN1251';SET search_path TO " + schema_ + "}";
    Session admin(base_);
    ASSERT_TRUE(admin.ok()) << base_.toStdString();
    ASSERT_TRUE(admin.run("CREATE SCHEMA " + schema_));
    Session s(connection_);
    ASSERT_TRUE(s.ok());
    QFile script(testsupport::SourceDir() + QStringLiteral("/adapter/testdata/archive_schema.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    for (const QByteArray& statement : script.readAll().replace("\n--;\n", "\x01").split('\x01')) {
      QByteArray body;
      for (const QByteArray& line : statement.split('\n'))
        if (!line.startsWith("--")) body += line + '\n';
      ASSERT_TRUE(s.run(body)) << body.toStdString();
    }
  }
  void TearDown() override {
    if (schema_.isEmpty()) return;
    Session admin(base_);
    admin.run("DROP SCHEMA " + schema_ + " CASCADE");
  }

  QByteArray value(const QByteArray& sql) {
    Session s(connection_);
    QByteArray v;
    EXPECT_TRUE(s.run(sql, &v)) << sql.toStdString();
    return v;
  }

  struct Outcome {
    int32_t status;
    QByteArray result;
    bool touched;
  };
  template <class Call>
  static Outcome outcome(Call&& call) {
    char* const sentinel = reinterpret_cast<char*>(0x10);
    char* buf = sentinel;
    int32_t len = -99;
    const int32_t status = call(&buf, &len);
    Outcome o{status, {}, buf != sentinel || len != -99};
    if (buf != sentinel) {
      o.result = QByteArray(buf, len);
      std::free(buf);
    }
    return o;
  }

  Outcome store(const QByteArray& connection, int32_t id, const QByteArray& doc, int8_t mode = 1) {
    return outcome([&](char** b, int32_t* l) {
      return vossel::LoadXMLEDocToArchive(connection.constData(), id, mode, doc.constData(), int32_t(doc.size()), b, l);
    });
  }
  Outcome read(const QByteArray& connection, int32_t id) {
    return outcome([&](char** b, int32_t* l) { return vossel::XMLEDocFromArchive(connection.constData(), id, b, l); });
  }

  static QByteArray envelope(const QString& docNum) {
    TEDocCommon e;
    e.EDocInfo.SetDocNum(docNum);
    e.EDocData = QStringLiteral("QUJD\r\nREVG");
    e.FileName = QStringLiteral("Счёт.pdf");
    return e.SaveToStream();
  }

  static inline int counter_ = 0;
  QByteArray base_, schema_, connection_;
};

TEST_F(Archive, StoreReadBackCryptStateAndLink) {
  const QByteArray doc = envelope(QStringLiteral("№ 5"));
  Outcome o = store(connection_, 7, doc);
  EXPECT_EQ(o.status, 7);  // the procedure's Result
  EXPECT_FALSE(o.touched);
  EXPECT_EQ(value("SELECT Mode FROM EDocECP WHERE Id = 7"), "1");

  o = read(connection_, 7);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.result, doc);  // byte for byte, windows-1251 and CR LF included

  o = read(connection_, 8);
  EXPECT_EQ(o.status, -1);
  EXPECT_FALSE(o.touched);

  auto cryptState = [&](int32_t id, const char* node) {
    return outcome([&](char** b, int32_t* l) { return vossel::XMLEDocCryptStateUpd(connection_.constData(), id, 3, node, b, l); });
  };
  EXPECT_EQ(cryptState(7, "node-1").status, 1);
  EXPECT_EQ(value("SELECT CryptNode FROM EDocECP WHERE Id = 7"), "node-1");
  EXPECT_EQ(cryptState(7, "   ").status, 0);  // blanks leave the parameter unset
  EXPECT_EQ(value("SELECT coalesce(CryptNode, 'unset') || CryptState FROM EDocECP WHERE Id = 7"), "unset3");
  EXPECT_EQ(cryptState(99, "x").status, -2);

  o = outcome([&](char** b, int32_t* l) {
    return vossel::XMLEDocRelationToArchive(connection_.constData(), "{P}", "{C1};{C2}", b, l);
  });
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(value("SELECT string_agg(ChildUID, ',' ORDER BY ChildUID) FROM EDocRelation WHERE ParentUID = '{P}'"), "{C1},{C2}");
}

TEST_F(Archive, TextThatIsNoEnvelopeIsRefusedWithoutConnecting) {
  const Outcome o = store("Driver=/nonexistent/driver.so", 1, "<Other/>");
  EXPECT_EQ(o.status, -1);
  EXPECT_FALSE(o.touched);
}

TEST_F(Archive, ProviderErrorGivesMinusItsNumberAndTheRecord) {
  const Outcome o = store(connection_, 3, envelope(QStringLiteral("REFUSE-THIS-DOCUMENT")));
  ASSERT_LT(o.status, 0);
  ASSERT_TRUE(o.touched);
  TErrorItem item;
  ASSERT_TRUE(DeserializeObject(item, o.result)) << o.result.toStdString();
  EXPECT_EQ(item.SourceName, QStringLiteral("LoadEDocToArchive"));
  EXPECT_EQ(item.ErrCode, o.status);
  EXPECT_TRUE(item.ErrText.contains(QStringLiteral("the archive refuses the document"))) << item.ErrText.toStdString();
  EXPECT_EQ(value("SELECT count(*) FROM EDocECP"), "0");

  // A server that does not answer: the driver's number for a failed connection.
  QByteArray unreachable = base_;
  unreachable.replace(QRegularExpression(QStringLiteral("Port=\\d+")).match(QString::fromLatin1(base_)).captured(0).toLatin1(), "Port=1");
  const Outcome down = store(unreachable, 3, envelope(QStringLiteral("1")));
  TErrorItem downItem;
  ASSERT_TRUE(DeserializeObject(downItem, down.result)) << down.result.toStdString();
  EXPECT_LT(down.status, -1);
  EXPECT_EQ(downItem.ErrCode, down.status);
}

TEST_F(Archive, ErrorWithoutANativeNumberIsStillAFailure) {
  // The driver manager reports an unknown data source with native number 0.
  const Outcome o = read("DSN=orvane-no-such-source", 1);
  EXPECT_EQ(o.status, -1);
  TErrorItem item;
  ASSERT_TRUE(DeserializeObject(item, o.result));
  EXPECT_EQ(item.SourceName, QStringLiteral("EDocFromArchive"));
  EXPECT_EQ(item.ErrCode, -1);
  EXPECT_FALSE(item.ErrText.isEmpty());
}

TEST_F(Archive, DataLinkFile) {
  EXPECT_EQ(MakeADOConnectionString(QStringLiteral("/x/a.udl")), QStringLiteral("FILE NAME=/x/a.udl"));
  EXPECT_EQ(MakeADOConnectionString(QStringLiteral("/x/A.UDL")), QStringLiteral("/x/A.UDL"));
  testsupport::TempDir dir;
  QStringEncoder utf16(QStringEncoder::Utf16LE);
  const QString udl = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") +
                      QString::fromLatin1(connection_) + QStringLiteral("\r\n");
  dir.write(QStringLiteral("archive.udl"), QByteArray("\xFF\xFE") + QByteArray(utf16.encode(udl)));
  const QByteArray doc = envelope(QStringLiteral("1"));
  EXPECT_EQ(store(QFile::encodeName(dir.file(QStringLiteral("archive.udl"))), 11, doc).status, 11);
  EXPECT_EQ(read(connection_, 11).result, doc);
  // In capitals the text is taken as the connection string itself, which no driver accepts.
  ASSERT_TRUE(QFile::copy(dir.file(QStringLiteral("archive.udl")), dir.file(QStringLiteral("ARCHIVE.UDL"))));
  EXPECT_LT(store(QFile::encodeName(dir.file(QStringLiteral("ARCHIVE.UDL"))), 12, doc).status, 0);
}

}  // namespace
