#pragma once
// What the tests of the register window's model share: the demo database with the main and
// the contracts data modules in the demo owner's current data set, a model over it, a view
// that records what the model tells it, and the test's own documents.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <memory>

#include "common/vossel.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/security.h"
#include "paydocs/paydocs_test_helpers.h"
#include "paydocs/regdoc_vbs0_model.h"

namespace paytest {

class RecordingView : public RegDocView {
 public:
  std::optional<QString> EditorText(const QString& editor) override {
    if (texts.contains(editor)) return texts.value(editor);
    return std::nullopt;
  }
  void ReportAt(const QString& editor, const QString& text) override { reports << editor + QStringLiteral(": ") + text; }
  void FocusEditor(const QString& editor) override { focused << editor; }
  void ShowInfo(const QString& text, bool visible) override {
    info = text;
    infoVisible = visible;
  }
  void LooksChanged(RegDocLook what) override { looks << what; }
  void BeginGridEdit(const QString& grid) override { gridEdits << QStringLiteral("begin ") + grid; }
  void EndGridEdit(const QString& grid) override { gridEdits << QStringLiteral("end ") + grid; }

  QHash<QString, QString> texts;  // editors whose text the test sets
  QStringList reports;
  QStringList focused;
  QString info;
  bool infoVisible = false;
  QList<RegDocLook> looks;
  QStringList gridEdits;
};

class ModelTest : public DemoDatabase {
 protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    dm->SetId = 2;
    dm->FinId = 90100;
    dm->Organization = 1001;
    dm->CurrencyActive = true;
    dm->CurrencyCode = 933;
    savedRights = SecurityMgr.Rights;
    SecurityMgr.Rights = 0xFFFF;
    contracts = std::make_unique<TDMContractsAddInfo>(*dm);
    model = NewModel();
  }
  void TearDown() override {
    model.reset();
    contracts.reset();
    SecurityMgr.Rights = savedRights;
    DemoDatabase::TearDown();
  }
  std::unique_ptr<RegDocVBS0Model> NewModel() {
    auto m = std::make_unique<RegDocVBS0Model>(*dm, contracts.get());
    m->SetView(&view);
    m->OnErrorBeep = [this] { ++beeps; };
    return m;
  }
  // Points the model at the document and reads it as the window does when it is shown.
  void Read(int id) {
    model->LocateById(id);
    model->ReloadDocument();
  }
  // A budget-funds document of the test's own: state 0, registered by this user, kind 1,
  // with the columns given (values in SQL) in place of these defaults.
  void Document(int id, const QMap<QString, QString>& columns = {}) {
    QMap<QString, QString> all = {
        {QStringLiteral("SETID"), QStringLiteral("2")},          {QStringLiteral("FINID"), QStringLiteral("90100")},
        {QStringLiteral("OWNERID"), QStringLiteral("190000001")}, {QStringLiteral("ORGANIZATION"), QStringLiteral("1001")},
        {QStringLiteral("DOCNUMBER"), QString::number(id)},       {QStringLiteral("DOCDATE"), QStringLiteral("CURRENT_DATE")},
        {QStringLiteral("DOCCODE"), QStringLiteral("1")},         {QStringLiteral("ALLSUMM"), QStringLiteral("0")},
        {QStringLiteral("MASKFS"), QStringLiteral("1")},          {QStringLiteral("VIEWOPERATION"), QStringLiteral("'01'")},
        {QStringLiteral("SOURCE"), QStringLiteral("0")},          {QStringLiteral("NALOGFLAG"), QStringLiteral("0")},
        {QStringLiteral("STATEDOCCODE"), QStringLiteral("0")},
        {QStringLiteral("USERNAME"), QLatin1Char('\'') + dm->CurrentUserName() + QLatin1Char('\'')},
    };
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) all.insert(it.key(), it.value());
    Exec(QStringLiteral("insert into PAYMENTDOC (ID, %1) values (%2, %3)")
             .arg(all.keys().join(QStringLiteral(", ")))
             .arg(id)
             .arg(all.values().join(QStringLiteral(", "))));
  }
  void Row(int docId, const QString& total, int article = 1) {
    Exec(QStringLiteral("insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                        "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM, CURRENCYCODE) values (%1, 10, 9, 1, 1, 1, 0, "
                        "0, %2, 10, %3, 0, %4, 933)")
             .arg(docId)
             .arg(article)
             .arg(++rowItem)
             .arg(total));
  }
  QString Header(const char* field) { return model->MtDoc.FieldByName(QLatin1String(field)).AsString(); }
  void Choose(const QString& proc, const QString& column, const QString& value) {
    Exec(QStringLiteral("insert into TEST_PROC_RESULT (PROC_NAME, %1) values ('%2', %3)").arg(column, proc, value));
  }
  // The arguments of every recorded call of a procedure, in order.
  QStringList Calls(const char* proc) {
    const QVariant list = Scalar(
        QStringLiteral("select list(ARGS, '|') from (select ARGS from CALL_LOG where PROC_NAME = '%1' order by ID)").arg(QLatin1String(proc)));
    return list.isNull() || !list.isValid() ? QStringList() : list.toString().split(QLatin1Char('|'));
  }
  // The other attachment holds the document's lock.
  void LockElsewhere(int docId) {
    const qint64 other = Scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")).toLongLong();
    Exec(QStringLiteral("insert into DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) values ('COMP-B', "
                        "'\"ПЕТРОВ\"', %1, %2, 1)")
             .arg(other)
             .arg(docId));
  }
  qint64 MyLocks(int docId) {
    return Scalar(QStringLiteral("select count(*) from DOCLOCKS where DOC_ID = %1 and DOC_TYPE = 1 and ATTACH_ID = %2")
                      .arg(docId)
                      .arg(dm->AttachmentId()))
        .toLongLong();
  }
  // A stored payment-order e-document of the document with that many signatures.
  void EDoc(int docId, int signCount) {
    Exec(QStringLiteral("insert into EDOCDATA (ID, EDOCCODE, SIGNCOUNT, SIGNNAME) values (%1, 1, %2, 'ИВАНОВ')")
             .arg(5000 + docId)
             .arg(signCount));
    Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%1, %2, 'DOC')").arg(5000 + docId).arg(docId));
  }
  qint64 EDocsOf(int docId) {
    return Scalar(QStringLiteral("select count(*) from EDOCTODOC L join EDOCDATA E on E.ID = L.EDOCID where L.DOCID = %1")
                      .arg(docId))
        .toLongLong();
  }

  std::unique_ptr<TDMContractsAddInfo> contracts;
  RecordingView view;
  int beeps = 0;
  int rowItem = 0;
  quint16 savedRights = 0;
  std::unique_ptr<RegDocVBS0Model> model;
};

// What the tests of the two off-budget models share: a model of class M over the adapter
// library, today's work date, the beneficiary of the test's documents among the providers, a
// document that passes every rule, rows, and the answers of the procedures of off-budget funds
// FUNDS (1 or 2).
template <class M, int Funds>
class OffBudgetModelTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    savedWorkDate = WorkDate;
    WorkDate = QDateTime(QDate::currentDate(), QTime(9, 0));
    ASSERT_TRUE(library.loaded());
    dm->SetAdapter(&library);
    model.reset();
    model = Fresh();
    m = static_cast<M*>(model.get());
    // The beneficiary of the test's documents, listed among the providers.
    Exec(QStringLiteral("insert into PROVIDERS (PROVIDERCODE, NAME, UNNCODE, STATE) values (1901, 'ОАО \"Энергосбыт\"', "
                        "'100000007', 0)"));
    Exec(QStringLiteral("insert into PROVIDERSACCOUNT (ID, PROVIDERCODE, BANKCODEPROVIDER, ACCOUNTPROVIDER, ACCOUNTSTATE) "
                        "values (1901, 1901, '153001749', 'BY19AKBB30120000000000000019', 0)"));
  }
  void TearDown() override {
    m = nullptr;
    WorkDate = savedWorkDate;
    ModelTest::TearDown();
  }
  // Another model of the variant over the same view.
  std::unique_ptr<RegDocVBS0Model> Fresh() {
    auto made = std::make_unique<M>(*dm, contracts.get());
    made->SetView(&view);
    made->OnErrorBeep = [] {};
    return made;
  }
  // The variant's own columns of a clean document.
  virtual QMap<QString, QString> VariantColumns() const = 0;
  // A document of the variant in state -1 of organisation 1001 that passes every rule,
  // without rows.
  void Clean(int id, const QMap<QString, QString>& columns = {}) {
    QMap<QString, QString> all = {
        {"STATEDOCCODE", "-1"},
        {"DOCCODE", "2"},
        {"ASSIGNMENTSYMBOL", "'01001'"},
        {"PERSONALNUMBER", "5"},
        {"ALLSUMM", "0"},
        {"BENEFICIARYSTATUS", "'INN'"},
        {"KODPUR", "'OTHR'"},
        {"KODKNP", "'90104'"},
        {"BANKCODEPROVIDER", "'153001749'"},
        {"ACCOUNTPROVIDER", "'BY19AKBB30120000000000000019'"},
        {"NAMEBANKPROVIDER", "'ДЕМОБАНК'"},
        {"ASSIGNMENT1", "'Оплата'"},
        {"CURRENCYCODE", "933"},
        {"NAMEPROVIDER", "'ОАО \"Энергосбыт\"'"},
        {"UNPPROVIDER", "'100000007'"},
        {"ORDERSYMBOL", "'01'"},
    };
    const QMap<QString, QString> variant = VariantColumns();
    for (auto it = variant.cbegin(); it != variant.cend(); ++it) all.insert(it.key(), it.value());
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) all.insert(it.key(), it.value());
    Document(id, all);
  }
  // A row of the funds FS (the variant's by default) whose codes the demo directories know,
  // unless others are given; codes "0 0 0 0 0 0 0 0 0 0" gives the empty row.
  void ScoreRow(int docId, const QString& total, const QString& codes = QStringLiteral("10 9 1 1 1 0 0 1 10 3"),
                int fs = Funds) {
    const QStringList c = codes.split(QLatin1Char(' '));
    Exec(QStringLiteral("insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                        "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM, CURRENCYCODE) values (%1, %2, %3, %4, 933)")
             .arg(docId)
             .arg(c.join(QStringLiteral(", ")))
             .arg(fs)
             .arg(total));
  }
  static QString RestProc() { return QStringLiteral("PAYDOC_GETEXTRABUDGET_FS%1").arg(Funds); }
  static QString ServerProc() { return QStringLiteral("PAYDOC_CHECKANDUPDATE_FS%1_FB").arg(Funds); }
  void RestIs(const QString& amount) {
    Exec(QStringLiteral("delete from TEST_PROC_RESULT where PROC_NAME = '%1'").arg(RestProc()));
    Choose(RestProc(), QStringLiteral("OSTATOK"), amount);
  }
  void ServerAnswers(int result) {
    Exec(QStringLiteral("delete from TEST_PROC_RESULT where PROC_NAME = '%1'").arg(ServerProc()));
    Choose(ServerProc(), QStringLiteral("RESULT"), QString::number(result));
  }
  qint64 ServerChecks() { return Calls(ServerProc().toLatin1().constData()).size(); }
  bool SaveDoc(int id, bool interactive) {
    Read(id);
    return m->CheckAndSave(interactive, errors);
  }
  QVariant Column(int id, const char* column) {
    return Scalar(QStringLiteral("select %1 from PAYMENTDOC where ID = %2").arg(QLatin1String(column)).arg(id));
  }
  int State(int id) { return Column(id, "STATEDOCCODE").toInt(); }
  QString Codes(int id) { return Column(id, "DATEGOODS").toString(); }
  QString Cell(const char* field) { return m->MtScores.FieldByName(QLatin1String(field)).AsString(); }
  QString HeaderOf(RegDocVBS0Model& other, const char* field) {
    return other.MtDoc.FieldByName(QLatin1String(field)).AsString().trimmed();
  }
  static bool Has(const QString& codes, int code) {
    return codes.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(QString::number(code));
  }

  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  M* m = nullptr;
  QString errors;
  QDateTime savedWorkDate;
};

}  // namespace paytest
