#include "db/sql_params.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* sql;
  const char* text;
  QStringList names;
  QList<int> positions;
};

TEST(ParseNamedParams, BindsOnlyRealParameters) {
  const Case cases[] = {
      {"select * from T where A = :A or B = :a", "select * from T where A = ? or B = ?", {"A"}, {0, 0}},
      {"insert into T values (:X, ':NOT', \":Q\", :Y)", "insert into T values (?, ':NOT', \":Q\", ?)", {"X", "Y"}, {0, 1}},
      {"select 'it''s :NOT' from T where X = :X", "select 'it''s :NOT' from T where X = ?", {"X"}, {0}},
      {"select q'{:NOT ' }' from T where X = :X", "select q'{:NOT ' }' from T where X = ?", {"X"}, {0}},
      {"select 1 -- :NOT\nfrom T /* :NOT */ where X = :X", "select 1 -- :NOT\nfrom T /* :NOT */ where X = ?", {"X"}, {0}},
      {"execute block (A integer = :A) returns (R integer) as declare x integer; begin x = :A; r = :x; suspend; end",
       "execute block (A integer = ?) returns (R integer) as declare x integer; begin x = :A; r = :x; suspend; end",
       {"A"},
       {0}},
      {"create or alter procedure P (A integer) as begin insert into T values (:A); end",
       "create or alter procedure P (A integer) as begin insert into T values (:A); end", {}, {}},
      {"select X as Y from T where Z = :Z", "select X as Y from T where Z = ?", {"Z"}, {0}},
      {"update T set A = ? where B = :B", "update T set A = ? where B = ?", {"B"}, {-1, 0}},
      {"select :ИМЯ from T", "select ? from T", {"ИМЯ"}, {0}},
      {"select '12:30' from T", "select '12:30' from T", {}, {}},
  };
  for (const Case& c : cases) {
    const db::ParsedSql p = db::ParseNamedParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(p.text, QString::fromUtf8(c.text)) << c.sql;
    EXPECT_EQ(p.names, c.names) << c.sql;
    EXPECT_EQ(p.positions, c.positions) << c.sql;
  }
}

TEST(MaskPasswords, HidesThePasswordLiteralOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"CREATE USER IVAN PASSWORD 'secret' FIRSTNAME 'Ivan'", "CREATE USER IVAN PASSWORD '***' FIRSTNAME 'Ivan'"},
      {"alter user ivan password 'it''s' grant admin role", "alter user ivan password '***' grant admin role"},
      {"CONNECT 'db.fdb' USER 'SYSDBA' PASSWORD 'masterkey'", "CONNECT 'db.fdb' USER 'SYSDBA' PASSWORD '***'"},
      {"create user x password 'unterminated", "create user x password '***'"},
      {"select PASSWORD_HINT from USERS", "select PASSWORD_HINT from USERS"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(db::MaskPasswords(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

}  // namespace
