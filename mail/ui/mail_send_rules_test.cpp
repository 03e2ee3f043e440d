// The outgoing-mail window's rules over the real list of a fresh database: what the list
// procedure returns, which actions the current row enables, the row and group actions with
// their checksums, locks and signatures, and the checks before including and forming.
#include "mail/ui/mail_send_rules.h"

#include <gtest/gtest.h>

#include <QDate>
#include <memory>

#include <QFile>

#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "contracts/dm_contracts_add_info.h"
#include "db/statement.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "data/memtable.h"
#include "data/query.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int kSet = 2;
constexpr int kOwner = 190000001;
constexpr int kFinA = 90100;  // budget 1
constexpr int kFinB = 90200;  // budget 1, the next finance body

struct CryptSource : IBudgetCryptSource {
  bool signing = false;
  std::optional<TBudgetCryptOptions> BudgetCryptOptions(int budget) const override {
    return TBudgetCryptOptions{budget, 0, signing ? 1 : 0};
  }
};

class MailSendRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QString::number(kOwner);
    dm->SetId = kSet;
    dm->FinId = kFinA;
    dm->SetBudgetCryptSource(&crypt);
    list.Database = &dm->IBDB;
    list.Transaction = &dm->IBTransactRead;
    list.SetSQL(mailsend::ListSQL());
    for (const char* p : {"FinId", "EDocCode", "EDocType", "Chapter", "Section", "SubSection", "DView", "Paragraph",
                          "Program", "SubProgram", "Article", "SubArticle", "Item"})
      list.ParamByName(QLatin1String(p)).SetAsInteger(-1);
    list.ParamByName(QStringLiteral("SetId")).SetAsInteger(kSet);
    list.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(kOwner);
    list.ParamByName(QStringLiteral("UserName")).SetAsString(QStringLiteral("SYSDBA"));
    actions = std::make_unique<MailSendRowActions>(*dm, list);
    actions->RefreshList = [this] { dm->RefreshQuery(&list); };
    actions->LogRed = [this](const QString& line) { red << line; };
  }
  void TearDown() override {
    actions.reset();
    list.Close();
    other.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }
  void Exec(const QString& sql) { dmtest::Exec(Other(), sql); }
  int Int(const QString& sql) { return int(dmtest::Count(Other(), sql)); }

  // A payment order with its e-document of signCount signatures (none when negative) and a
  // checksum that matches.
  void Pay(int id, int finId, int state, int signCount) {
    Exec(QStringLiteral("insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, DOCNUMBER, DOCDATE, ALLSUMM, "
                        "STATEDOCCODE, MASKFS) values (%1, %2, %3, %4, %1, current_date, 10, %5, 1)")
             .arg(id).arg(kSet).arg(finId).arg(kOwner).arg(state));
    if (signCount >= 0) {
      Exec(QStringLiteral("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, SIGNCOUNT) values "
                          "(%1, %2, %3, %4, 1, 'U%1', %5)")
               .arg(id + 50000).arg(kSet).arg(finId).arg(kOwner).arg(signCount));
      Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%1, %2, 'DOC')").arg(id + 50000).arg(id));
    }
    ASSERT_TRUE(dm->UpdateDocCRC(id));
  }
  // A stored e-document of another kind, sent by itself.
  void EDoc(int id, int finId, int code, int state, int signCount) {
    Exec(QStringLiteral("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, DOCNUMBER, STATEDOCCODE, "
                        "STATEDOCCODEITEMS, SIGNCOUNT) values (%1, %2, %3, %4, %5, 'U%1', %1, %6, %6, %7)")
             .arg(id).arg(kSet).arg(finId).arg(kOwner).arg(code).arg(state).arg(signCount));
  }
  int PayState(int id) { return Int(QStringLiteral("select STATEDOCCODE from PAYMENTDOC where ID = %1").arg(id)); }
  int EDocState(int id) { return Int(QStringLiteral("select STATEDOCCODE from EDOCDATA where ID = %1").arg(id)); }
  void OpenList() {
    list.Close();
    if (dm->IBTransactRead.active()) dm->IBTransactRead.commit();
    list.Open();
  }
  // Puts the list on the group row of the finance body and kind, or on the document row.
  void GoGroup(int finId, int code) {
    OpenList();
    for (list.First(); !list.Eof(); list.Next())
      if (list.FieldByName(QStringLiteral("GROUPINGLEVEL")).AsInteger() == 1 &&
          list.FieldByName(QStringLiteral("FINID")).AsInteger() == finId &&
          list.FieldByName(QStringLiteral("EDOCCODE")).AsInteger() == code)
        return;
    FAIL() << "no group row " << finId << "/" << code;
  }
  void GoRow(int id) {
    OpenList();
    for (list.First(); !list.Eof(); list.Next())
      if (list.FieldByName(QStringLiteral("GROUPINGLEVEL")).AsInteger() == 0 &&
          list.FieldByName(QStringLiteral("ID")).AsInteger() == id)
        return;
    FAIL() << "no row " << id;
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb;
  std::unique_ptr<db::Database> other;
  ManualClock clock{QDateTime(QDate(2026, 12, 1), QTime(10, 0))};
  CryptSource crypt;
  std::unique_ptr<TDM> dm;
  data::Query list;
  std::unique_ptr<MailSendRowActions> actions;
  QStringList red;
};

TEST_F(MailSendRulesTest, TheListHasGroupRowsBeforeTheirDocumentsByFinanceBody) {
  Exec(QStringLiteral("insert into FSTATESDOC (STATEDOCCODE, NAME) values (0, 'Новый')"));
  Exec(QStringLiteral("insert into EDOCTYPE (EDOCCODE, EDOCNAME) values (72, 'Договор')"));
  Pay(11, kFinB, 0, 0);
  Pay(12, kFinA, 1, 1);
  Pay(13, kFinA, 0, 1);
  Pay(14, kFinA, 2, 1);  // sent: not listed
  EDoc(21, kFinA, 72, 0, 2);
  EDoc(22, kFinA, 0, 1, 1);
  OpenList();
  ASSERT_EQ(list.FieldCount(), 19);
  QStringList rows;
  for (list.First(); !list.Eof(); list.Next())
    rows << QStringLiteral("%1:%2:%3:%4:%5:%6")
                .arg(list.FieldByName(QStringLiteral("GROUPINGLEVEL")).AsInteger())
                .arg(list.FieldByName(QStringLiteral("FINID")).AsInteger())
                .arg(list.FieldByName(QStringLiteral("EDOCCODE")).AsInteger())
                .arg(list.FieldByName(QStringLiteral("ID")).AsString(),
                     list.FieldByName(QStringLiteral("EDOCNAME")).AsString(),
                     list.FieldByName(QStringLiteral("STATEDOCCODENAME")).AsString());
  EXPECT_EQ(rows, (QStringList{
                      QStringLiteral("1:90100:0::Связка электронных документов:"),
                      QStringLiteral("0:90100:0:22:Связка электронных документов:_1 "),
                      QStringLiteral("1:90100:1:::"),
                      QStringLiteral("0:90100:1:12::_1 "),
                      QStringLiteral("0:90100:1:13::Новый_0 "),
                      QStringLiteral("1:90100:72::Договор:"),
                      QStringLiteral("0:90100:72:21::Новый_0 "),
                      QStringLiteral("1:90200:1:::"),
                      QStringLiteral("0:90200:1:11::Новый_0 "),
                  }));
  // The wizards' five-argument calls: mode 2 lists the included documents only.
  EXPECT_EQ(Int(QStringLiteral("select count(*) from SEL_MAILDOCS(2, -1, 190000001, -1, 2)")), 2);
  EXPECT_EQ(Int(QStringLiteral("select count(*) from SEL_MAILDOCS(2, 90200, 190000001, 1, 3)")), 1);
  EXPECT_EQ(Int(QStringLiteral("select count(*) from SEL_MAILDOCS(2, -1, 190000001, -1, 1) where GROUPINGLEVEL = 1")),
            4);
}

// ---------------------------------------------------------------- enabling rules

// A one-row list as the rules read it, and a copy with rows that match or not.
struct EnableCase {
  const char* name;
  bool crypt;
  bool docRow;
  int kind;
  int signCount;
  int state;
  bool right9, right10;
  bool copyMatches;  // the copy holds a document row of the kind in the tested state
  bool ecp, prepare, unEcp, unPrepare;
};

void PrintTo(const EnableCase& c, std::ostream* os) { *os << c.name; }

class MailSendEnablingTest : public ::testing::TestWithParam<EnableCase> {};

void DefineRow(data::MemTable& t) {
  t.AddFieldDef(QStringLiteral("DOCNUMBER"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("EDOCCODE"), data::FieldType::Integer);
  t.AddFieldDef(QStringLiteral("SIGNCOUNT"), data::FieldType::Smallint);
  t.AddFieldDef(QStringLiteral("STATEDOCCODE"), data::FieldType::Smallint);
  t.AddFieldDef(QStringLiteral("GROUPINGLEVEL"), data::FieldType::Integer);
  t.CreateTable();
  t.Open();
}

void AddRow(data::MemTable& t, QVariant docNumber, int kind, QVariant signCount, QVariant state, int level) {
  t.Append();
  t.FieldByName(QStringLiteral("DOCNUMBER")).SetValue(docNumber);
  t.FieldByName(QStringLiteral("EDOCCODE")).SetAsInteger(kind);
  t.FieldByName(QStringLiteral("SIGNCOUNT")).SetValue(signCount);
  t.FieldByName(QStringLiteral("STATEDOCCODE")).SetValue(state);
  t.FieldByName(QStringLiteral("GROUPINGLEVEL")).SetAsInteger(level);
  t.Post();
}

TEST_P(MailSendEnablingTest, RowActions) {
  const EnableCase& c = GetParam();
  data::MemTable row, copy;
  DefineRow(row);
  DefineRow(copy);
  if (c.docRow)
    AddRow(row, 5, c.kind, c.signCount, c.state, 0);
  else
    AddRow(row, QVariant(), c.kind, QVariant(), QVariant(), 1);
  AddRow(copy, QVariant(), c.kind, QVariant(), QVariant(), 1);
  AddRow(copy, 7, c.kind + 1000, 1, 0, 0);  // another kind never counts
  AddRow(copy, 7, c.kind + 1000, 1, 1, 0);
  if (c.copyMatches) {
    AddRow(copy, 8, c.kind, c.kind == 0 ? 2 : 1, 0, 0);
    AddRow(copy, 9, c.kind, 1, 1, 0);
  }
  MailSendEnabling rules(copy);
  MailSendEnables s;
  s.ecp = s.prepare = s.unEcp = s.unPrepare = true;
  MailSendRuleInputs in{c.crypt, c.right9, c.right10, false, true};
  rules.Update(row, in, s);
  EXPECT_EQ(s.ecp, c.ecp) << "Подписать";
  EXPECT_EQ(s.prepare, c.prepare) << "Включить";
  EXPECT_EQ(s.unEcp, c.unEcp) << "Отменить подпись";
  EXPECT_EQ(s.unPrepare, c.unPrepare) << "Исключить";
  EXPECT_TRUE(s.openDoc);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, MailSendEnablingTest, ::testing::Values(
    //            name                       crypt  doc  kind sc st r9     r10    copy   ecp    prep   unEcp  unPrep
    EnableCase{"crypt_doc_unsigned",          true,  true, 1,  0, 0, true,  true,  false, true,  false, false, false},
    EnableCase{"crypt_doc_unsigned_no_r9",    true,  true, 1,  0, 0, false, true,  false, false, false, false, false},
    EnableCase{"crypt_doc_signed_prepared",   true,  true, 1,  1, 0, true,  true,  false, false, true,  true,  false},
    EnableCase{"crypt_doc_signed_no_r10",     true,  true, 1,  1, 0, true,  false, false, false, true,  false, false},
    EnableCase{"crypt_doc_included",          true,  true, 1,  1, 1, true,  true,  false, false, false, false, true},
    EnableCase{"crypt_72_two_signs_included", true,  true, 72, 2, 1, true,  true,  false, false, false, false, false},
    EnableCase{"crypt_72_two_signs_prepared", true,  true, 72, 2, 0, true,  true,  false, false, true,  false, false},
    EnableCase{"crypt_bundle_prepared",       true,  true, 0,  0, 0, true,  true,  false, false, false, false, false},
    EnableCase{"crypt_bundle_included",       true,  true, 0,  2, 1, true,  true,  false, false, false, false, true},
    EnableCase{"crypt_228_signed",            true,  true, 228,1, 0, true,  true,  false, false, true,  true,  false},
    EnableCase{"crypt_group_matching",        true,  false,1,  0, 0, true,  true,  true,  true,  true,  true,  true},
    EnableCase{"crypt_group_nothing",         true,  false,1,  0, 0, false, true,  false, false, false, false, false},
    EnableCase{"crypt_group_no_r10",          true,  false,72, 0, 0, true,  false, true,  true,  true,  false, true},
    EnableCase{"crypt_group_bundle",          true,  false,0,  0, 0, true,  true,  true,  true,  true,  false, true},
    EnableCase{"plain_doc_prepared",          false, true, 1,  0, 0, true,  true,  false, false, true,  false, false},
    EnableCase{"plain_doc_included",          false, true, 72, 2, 1, true,  true,  false, false, false, false, true},
    EnableCase{"plain_group_matching",        false, false,228,0, 0, true,  true,  true,  false, true,  false, true},
    EnableCase{"plain_group_nothing",         false, false,1,  0, 0, true,  true,  false, false, false, false, false}));
// clang-format on

TEST(MailSendEnabling, AnEmptyListDisablesTheRowActionsAndTheDateGatesForming) {
  data::MemTable row, copy;
  DefineRow(row);
  DefineRow(copy);
  MailSendEnabling rules(copy);
  MailSendEnables s;
  s.ecp = s.prepare = s.unEcp = s.unPrepare = true;
  rules.Update(row, MailSendRuleInputs{true, true, true, true, MailSendingAllowed(QDate(2016, 7, 1))}, s);
  EXPECT_FALSE(s.ecp || s.prepare || s.unEcp || s.unPrepare);
  EXPECT_TRUE(s.send) << "a drawn included row enables forming";
  EXPECT_FALSE(s.sendRepeat || s.sendMail || s.sendMailBux);
  for (const QDate d : {QDate(2016, 6, 30), QDate(2016, 7, 2)}) {
    rules.Update(row, MailSendRuleInputs{true, true, true, false, MailSendingAllowed(d)}, s);
    EXPECT_TRUE(s.sendRepeat && s.sendMail && s.sendMailBux) << d.toString().toStdString();
    EXPECT_FALSE(s.send);
  }
}

TEST(MailSendEnabling, AnUnchangedRuleDoesNotFilterTheCopyAgain) {
  data::MemTable row, copy;
  DefineRow(row);
  DefineRow(copy);
  AddRow(row, QVariant(), 1, QVariant(), QVariant(), 1);
  AddRow(copy, 8, 1, 1, 0, 0);
  MailSendEnabling rules(copy);
  MailSendEnables s;
  const MailSendRuleInputs in{true, true, true, false, true};
  rules.Update(row, in, s);
  const int first = rules.FilterApplications;
  EXPECT_EQ(first, 3);
  EXPECT_TRUE(s.prepare);
  s.prepare = false;  // kept as it is while the rule is unchanged
  rules.Update(row, in, s);
  EXPECT_EQ(rules.FilterApplications, first);
  EXPECT_FALSE(s.prepare);
  rules.ClearFilterCache();
  rules.Update(row, in, s);
  EXPECT_EQ(rules.FilterApplications, 2 * first);
  EXPECT_TRUE(s.prepare);
}

// ---------------------------------------------------------------- row actions

TEST_F(MailSendRulesTest, IncludingAGroupStopsAtTheNextFinanceBodyAndCommitsEachRow) {
  Pay(1, kFinA, 0, -1);
  Pay(2, kFinA, 0, -1);
  Pay(3, kFinA, 1, -1);
  Pay(4, kFinB, 0, -1);
  EDoc(30, kFinA, 72, 0, 0);
  GoGroup(kFinA, 1);
  actions->ChangeRows(MailRowMode::Include);
  EXPECT_EQ(actions->ActionKind, 1);
  EXPECT_EQ(PayState(1), 1) << "committed: another attachment sees it";
  EXPECT_EQ(PayState(2), 1);
  EXPECT_EQ(PayState(3), 1);
  EXPECT_EQ(PayState(4), 0) << "another finance body";
  EXPECT_EQ(EDocState(30), 0) << "another kind";
  EXPECT_EQ(actions->Executed, (QStringList{QStringLiteral("update PaymentDoc set statedoccode = 1 where id = 1"),
                                            QStringLiteral("update PaymentDoc set statedoccode = 1 where id = 2")}));

  GoRow(2);
  actions->ChangeRows(MailRowMode::Exclude);
  EXPECT_EQ(PayState(2), 0);
  EXPECT_EQ(PayState(1), 1) << "a document row acts on itself only";
}

TEST_F(MailSendRulesTest, InASigningBudgetOnlySignedDocumentsAreIncluded) {
  crypt.signing = true;
  Pay(1, kFinA, 0, 0);
  Pay(2, kFinA, 0, 1);
  GoGroup(kFinA, 1);
  actions->ChangeRows(MailRowMode::Include);
  EXPECT_EQ(PayState(1), 0);
  EXPECT_EQ(PayState(2), 1);
  GoGroup(kFinA, 1);
  actions->ChangeRows(MailRowMode::Exclude);
  EXPECT_EQ(PayState(2), 0);
}

TEST_F(MailSendRulesTest, AnExchangeContractMovesWithNoneOrTwoSignaturesWhateverItsState) {
  struct Case {
    bool signing;
    int signCount, state;
    int afterInclude, afterExclude;
  };
  const Case cases[] = {
      {true, 1, 0, 0, 0}, {true, 1, 1, 1, 1},  // one signature: left alone
      {true, 2, 0, 1, 0}, {true, 2, 1, 1, 0},  // two: either way
      {false, 0, 1, 1, 0}, {true, 0, 0, 0, 0},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    crypt.signing = c.signing;
    EDoc(++id, kFinA, 72, c.state, c.signCount);
    GoRow(id);
    actions->ChangeRows(MailRowMode::Include);
    EXPECT_EQ(EDocState(id), c.afterInclude);
    GoRow(id);
    actions->ChangeRows(MailRowMode::Exclude);
    EXPECT_EQ(EDocState(id), c.afterExclude);
  }
}

TEST_F(MailSendRulesTest, ABrokenChecksumKeepsAPaymentOrderOutWithARedLine) {
  Pay(1, kFinA, 0, -1);
  Pay(2, kFinA, 0, -1);
  Exec(QStringLiteral("update PAYMENTDOC set ALLSUMM = 99 where ID = 1"));
  GoGroup(kFinA, 1);
  actions->ChangeRows(MailRowMode::Include);
  EXPECT_EQ(PayState(1), 0);
  EXPECT_EQ(PayState(2), 1);
  EXPECT_EQ(red, QStringList{QStringLiteral("Нарушение контрольного числа документа.(ID = 1)")});

  // Before forming: every included payment order with a broken checksum is logged.
  red.clear();
  Exec(QStringLiteral("update PAYMENTDOC set STATEDOCCODE = 1 where ID = 1"));
  Pay(3, kFinB, 1, -1);
  Exec(QStringLiteral("update PAYMENTDOC set ALLSUMM = 98 where ID = 3"));  // another finance body
  EXPECT_EQ(actions->CheckIncludedCRC(), QList<int>{1});
  EXPECT_EQ(red, QStringList{QStringLiteral("Нарушение контрольного числа документа.(ID = 1)")});
}

TEST_F(MailSendRulesTest, ADocumentAnotherAttachmentLocksIsSkippedWithOneWarning) {
  Pay(1, kFinA, 0, -1);
  Pay(2, kFinA, 0, -1);
  Pay(3, kFinA, 0, -1);
  for (int id : {1, 3})
    Exec(QStringLiteral("insert into DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) values "
                        "('COMP-B', 'USERB', current_connection, %1, 1)")
             .arg(id));
  if (!dm->IsDocLockedByOther(1, 1)) GTEST_SKIP() << "the attachments do not see each other here";
  testsupport::MessageBoxAnswerer answerer;
  GoGroup(kFinA, 1);
  actions->ChangeRows(MailRowMode::Include);
  EXPECT_EQ(PayState(1), 0);
  EXPECT_EQ(PayState(2), 1);
  EXPECT_EQ(PayState(3), 0);
  ASSERT_EQ(answerer.asked().size(), 1);
  const QString text = answerer.asked()[0].text;
  EXPECT_TRUE(text.startsWith(mailsend::kLockWarning)) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("COMP-B")), 2) << text.toStdString();
  EXPECT_FALSE(text.contains(u'"'));
  EXPECT_FALSE(text.contains(u';'));
}

// ---------------------------------------------------------------- contract terms

TEST_F(MailSendRulesTest, ContractTermsGoOnlyLinkedAndChecked) {
  testsupport::MessageBoxAnswerer answerer;
  EDoc(41, kFinA, 228, 0, 1);  // without links
  GoRow(41);
  EXPECT_FALSE(actions->CheckContractTerms());
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].text, mailsend::kNoContractLinks + QStringLiteral("  "));

  // Linked: the layout check belongs to the contracts module; nothing unchecked goes out.
  Exec(QStringLiteral("insert into EDOCLINKS (ID, PARENT_UID, CHILD_UID) values (1, 'X', 'U41')"));
  GoRow(41);
  EXPECT_FALSE(actions->CheckContractTerms());
  ASSERT_EQ(answerer.asked().size(), 2);
  EXPECT_EQ(answerer.asked()[1].text, mailsend::kContractFormat + QStringLiteral("  "));

  // Rows of other kinds pass.
  Pay(1, kFinA, 0, 1);
  GoRow(1);
  EXPECT_TRUE(actions->CheckContractTerms());

  // The group row walks its rows and stays where it was.
  GoGroup(kFinA, 228);
  const int at = list.RecNo();
  EXPECT_FALSE(actions->CheckContractTerms());
  EXPECT_EQ(list.RecNo(), at);
}

// The layout check with the contracts module: the data part of the e-document in either
// template is accepted, another shape refused with the box.
TEST_F(MailSendRulesTest, ALinkedContractTermsEDocumentGoesInEitherLayoutOnly) {
  Vossel library(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
  ASSERT_TRUE(library.loaded());
  dm->SetAdapter(&library);
  TDMContractsAddInfo contracts(*dm);
  contracts.NewContract();
  const QString file = dir.file(QStringLiteral("KI.xml"));
  QString written;
  ASSERT_TRUE(contracts.SaveContractXml(file, false, written));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray current = f.readAll();
  auto old = XmlDocument::parse(current);
  ASSERT_TRUE(old);
  old->root()->removeChildrenIf([](const XmlNode& n) {
    return n.name() == QLatin1String("Resident") || n.name() == QLatin1String("ParentContrGUID") ||
           n.name().startsWith(QLatin1String("executionTermDays")) || n.name() == QLatin1String("executionTermTYPE_Days");
  });
  auto envelope = [&library](const QByteArray& data) {
    testsupport::Stream in(data), out;
    library.CSCreateXMLEDoc(QString(), QStringLiteral("KI.xml"), in.device, out.device);
    return out.data;
  };
  auto store = [&](int id, const QByteArray& ecp) {
    EDoc(id, kFinA, 228, 0, 1);
    db::Transaction t(Other(), {QStringLiteral("read_committed"), QStringLiteral("write")});
    db::Statement st(t, QStringLiteral("update EDOCDATA set ECP = :ECP where ID = :ID"));
    st.param(QStringLiteral("ECP")).setBytes(ecp);
    st.param(QStringLiteral("ID")).setInt(id);
    st.execute();
    t.commit();
    Exec(QStringLiteral("insert into EDOCLINKS (ID, PARENT_UID, CHILD_UID) values (%1, 'X', 'U%1')").arg(id));
  };
  store(41, envelope(current));
  store(42, envelope(old->write()));
  store(43, envelope("<?xml version=\"1.0\"?><contract><price>1</price></contract>"));
  testsupport::MessageBoxAnswerer answerer;
  GoRow(41);
  EXPECT_TRUE(actions->CheckContractTerms());
  GoRow(42);
  EXPECT_TRUE(actions->CheckContractTerms());
  EXPECT_TRUE(answerer.asked().isEmpty());
  GoRow(43);
  EXPECT_FALSE(actions->CheckContractTerms());
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].text, mailsend::kContractFormat + QStringLiteral("  "));
}

}  // namespace
