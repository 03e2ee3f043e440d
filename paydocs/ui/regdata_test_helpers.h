#pragma once
// What the tests of the simple registered documents share: the demo database with the
// adapter library (for the e-documents a save rebuilds), message boxes answered in turn and
// recorded, and requests of the test's own.
#include <gtest/gtest.h>

#include <QList>

#include "common/msgbox.h"
#include "common/vossel.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"
#include "tools/testsupport/testsupport.h"

namespace regdatatest {

// Answers the message boxes with the queued answers (OK once they run out) and records them.
class Boxes {
 public:
  Boxes() {
    previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      asked << r;
      return answers.isEmpty() ? mb::IDOK : answers.takeFirst();
    });
  }
  ~Boxes() { SetMessageBoxHandler(previous_); }
  QStringList Texts() const {
    QStringList texts;
    for (const MessageBoxRequest& r : asked) texts << r.text.trimmed();
    return texts;
  }
  QList<int> answers;
  QList<MessageBoxRequest> asked;

 private:
  MessageBoxHandler previous_;
};

class RegDataTest : public payuitest::WindowTest {
 protected:
  void SetUp() override {
    payuitest::WindowTest::SetUp();
    ASSERT_TRUE(library.loaded());
    dm->SetAdapter(&library);
  }
  // A correction request of the test's own in the demo data set, with rows "codes:total"
  // (the ten codes after organisation 1001, blank-separated) in this order.
  void Request(int id, int state, const QString& reason, const QStringList& rows = {}, int number = 0,
               const QString& date = QStringLiteral("CURRENT_DATE")) {
    Exec(QStringLiteral("insert into NOTICE (ID, SETID, FINID, OWNERID, DOCNUMBER, DOCDATE, STATEDOCCODE, ASSIGNMENT, "
                        "USERNAME, ISENDMONTH) values (%1, 2, 90100, 190000001, %2, %3, %4, '%5', 'SYSDBA', 0)")
             .arg(id)
             .arg(number ? number : id)
             .arg(date)
             .arg(state)
             .arg(reason));
    for (const QString& row : rows) {
      const QStringList parts = row.split(u':');
      Exec(QStringLiteral("insert into NOTICEITEM (MASTERID, ORGANIZATION, CHAPTER, SECTION, SUBSECTION, DVIEW, "
                          "PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, TOTALSUM, ISDOC, CURRENCYCODE) "
                          "values (%1, 1001, %2, %3, 0, 933)")
               .arg(id)
               .arg(parts[0].split(u' ').join(QStringLiteral(", ")))
               .arg(parts[1]));
    }
  }
  // A stored e-document of the request with that many signatures.
  void EDocOf(int id, int signCount) {
    Exec(QStringLiteral("insert into EDOCDATA (ID, EDOCCODE, SIGNCOUNT, SIGNNAME) values (%1, 3, %2, 'ИВАНОВ')")
             .arg(7000 + id)
             .arg(signCount));
    Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%1, %2, 'RNOT')").arg(7000 + id).arg(id));
  }
  QString Column(const QString& sql) { return Scalar(sql).toString(); }

  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
};

}  // namespace regdatatest
