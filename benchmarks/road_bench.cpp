// 1,000 payment orders through the last steps of their road: the outgoing packet formed by the
// document wizard's work, carried by the folders to the test's treasury office, which answers
// with an acceptance, and the answer taken in by "Входящая почта" — against the same database
// work done by direct procedure calls (the kinds of the outgoing documents, the packet number,
// the selection of the included orders, the send's log row, the notices' and e-documents'
// sections with their packet numbers, one load call per order and the receipt's log row), in
// one run
// on a fresh demo database. The office's own reading and answering is not timed. Prints the
// ratio of the fastest runs (target: at most 1.3).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "mail/mail_data.h"
#include "mail/ui/mail_wizard_run.h"
#include "tools/benchsupport/benchsupport.h"
#include "tools/testsupport/test_database.h"
#include "tools/treasurypeer/treasury_peer.h"

namespace {

constexpr int kDocs = 1000;
constexpr int kFirstId = 50001;
constexpr int kOwner = 190000001;
constexpr int kFinId = 90100;

struct Session {
  Session() : tdb(testsupport::DbMode::Embedded, /*demo=*/true, /*overlay=*/false), root(benchsupport::TempPath("road")) {
    QDir().mkpath(root);
    SetProgramFolder(root);
    AppIni = std::make_unique<IniFile>(root + QStringLiteral("/orvane.ini"));
    {
      auto d = tdb.newAttachment();
      d->open();
      d->executeImmediate(QStringLiteral("update MAILPATH set MAILIN = '%1' || MAILIN, MAILOUT = '%1' || MAILOUT, "
                                         "MAILARCH = '%1' || MAILARCH, MAILERR = '%1' || MAILERR")
                              .arg(root + u'/'));
      // Only the road's orders are included: the demo's own go back to new.
      d->executeImmediate(QStringLiteral("update PAYMENTDOC set STATEDOCCODE = 0 where STATEDOCCODE = 1"));
      // 1,000 signed orders, included in the outgoing mail, each with its e-document.
      d->executeImmediate(QStringLiteral(
          "execute block as declare i integer = 0; begin while (i < %1) do begin "
          "insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, DOCDATE, DOCCODE, ALLSUMM, MASKFS, "
          "VIEWOPERATION, SOURCE, NALOGFLAG, STATEDOCCODE, USERNAME) values (%2 + :i, 2, %3, %4, 1001, 5000 + :i, "
          "current_date, 1, 10 + :i, '1', '01', 0, 0, 1, 'BENCH'); "
          "insert into EDOCDATA (ID, EDOCCODE, SIGNCOUNT, SIGNNAME, OWNERID, ECP) values (%2 + :i, 1, 1, 'BENCH', %4, "
          "'<TEDoc><Data>payment order ' || (5000 + :i) || '</Data></TEDoc>'); "
          "insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%2 + :i, %2 + :i, 'DOC'); i = i + 1; end end")
                              .arg(kDocs)
                              .arg(kFirstId)
                              .arg(kFinId)
                              .arg(kOwner));
    }
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QString::number(kOwner);
    dm->SelectBudget(1);
    dm->SetId = 2;
    dm->FinId = kFinId;
    dm->TreasuryCode = 1300;
    dm->Organization = 1001;
    dm->ReloadMailPaths();
    for (const char* f : {"In", "Out", "Arch", "Err"}) QDir().mkpath(Folder(f));
    mail = std::make_unique<TMailData>(nullptr, clock);
    mail->OtherWindowActive = [] { return false; };
    mail->SetProgress([this](int kind, const QString& text) {
      if (kind == 2 && lastError.isEmpty()) lastError = text.left(400);
    });
  }
  ~Session() {
    mail.reset();
    DM = nullptr;
    dm.reset();
    AppIni.reset();
    QDir(root).removeRecursively();
  }
  QString Folder(const char* kind) const { return root + QStringLiteral("/Mail/Treasury/") + QLatin1String(kind); }
  QStringList Files(const char* kind) const { return QDir(Folder(kind)).entryList(QDir::Files, QDir::Name); }
  void Exec(const QString& sql) {
    db::Transaction t(dm->IBDB);
    db::Statement s(t, sql);
    s.execute();
    t.commit();
  }
  // The orders included again and the folders emptied, for the next run.
  void Reset() {
    Exec(QStringLiteral("update PAYMENTDOC set STATEDOCCODE = 1, POSTRELNUMBER = null where ID >= %1").arg(kFirstId));
    // Each run starts afresh: the answer of the run before, which has the same content, is
    // forgotten with its folders.
    Exec(QStringLiteral("delete from MAILAPPLIED"));
    for (const char* f : {"In", "Out", "Arch", "Err"}) {
      QDir(Folder(f)).removeRecursively();
      QDir().mkpath(Folder(f));
    }
  }
  int Accepted() {
    db::Transaction t(dm->IBDB);
    db::Statement s(t, QStringLiteral("select count(*) from PAYMENTDOC where ID >= %1 and STATEDOCCODE = 3").arg(kFirstId));
    s.open();
    const int n = s.fetch() ? int(s.field(0).value().toInt()) : 0;
    s.close();
    t.commit();
    return n;
  }
  // The office reads the outgoing packet from the folder and answers with the acceptance of
  // every order it carries.
  bool Answer() {
    const QStringList out = Files("Out");
    if (out.size() != 1) return false;
    const treasurypeer::OutgoingPacket packet = peer.ReadOutgoing(Folder("Out") + u'/' + out[0]);
    if (!packet.ok) {
      lastError = packet.error;
      return false;
    }
    QList<treasurypeer::DocAnswer> docs;
    for (const treasurypeer::PacketDocument& d : packet.Documents()) docs << treasurypeer::AnswerFor(d);
    QFile::remove(Folder("Out") + u'/' + out[0]);
    // Answers are older than the quiet time of the mail check.
    clock.set(QDateTime::currentDateTime().addSecs(60));
    return docs.size() == kDocs && !peer.WriteAcceptance(Folder("In"), docs).isEmpty();
  }

  testsupport::TestDatabase tdb;
  QString root;
  ManualClock clock{QDateTime::currentDateTime()};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TMailData> mail;
  treasurypeer::TreasuryPeer peer;
  QString lastError;
};

Session* session = nullptr;

void BM_Road(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    session->Reset();
    state.ResumeTiming();
    // The wizard's work: the packet of the finance body's included documents.
    FormDocPackets(*session->dm, *session->mail->Mail(), {kFinId}, 1, nullptr, {});
    state.PauseTiming();
    if (!session->Answer()) state.SkipWithError(("the office got no packet: " + session->lastError).toStdString().c_str());
    state.ResumeTiming();
    // "Входящая почта".
    session->mail->CheckMail(false);
  }
  if (session->Accepted() != kDocs)
    std::fprintf(stderr, "accepted %d of %d: %s\n", session->Accepted(), kDocs, qPrintable(session->lastError));
  state.SetItemsProcessed(state.iterations() * kDocs);
}

void BM_DirectCalls(benchmark::State& state) {
  db::Database& d = session->dm->IBDB;
  for (auto _ : state) {
    state.PauseTiming();
    session->Reset();
    state.ResumeTiming();
    QList<int> ids, numbers;
    QList<QDate> dates;
    int packet = 0;
    {
      // The kinds of the finance body's outgoing documents, as the wizard collects them.
      db::Transaction k(d);
      db::Statement kinds(k, QStringLiteral("select distinct EDOCCODE from sel_MailDocs(2, :FINID, :OWNERID, -1, 1)"));
      kinds.param(QStringLiteral("FINID")).setInt(kFinId);
      kinds.param(QStringLiteral("OWNERID")).setInt(kOwner);
      for (kinds.open(); kinds.fetch();) benchmark::DoNotOptimize(kinds.field(0).value());
      kinds.close();
      k.commit();
    }
    {
      db::Transaction t(d);
      db::Statement n(t, QStringLiteral("execute procedure MAIL_GETNEWPACKETNUMBER(1300, :FINID, :OWNERID)"));
      n.param(QStringLiteral("FINID")).setInt(kFinId);
      n.param(QStringLiteral("OWNERID")).setInt(kOwner);
      n.execute();
      packet = n.field(0).value().toInt();
      db::Statement s(t, QStringLiteral("select * from MAIL_SELECTPAYDOCS_FB(2, :FINID, :PACKETNUMBER, :OWNERID, 1)"));
      s.param(QStringLiteral("FINID")).setInt(kFinId);
      s.param(QStringLiteral("PACKETNUMBER")).setInt(packet);
      s.param(QStringLiteral("OWNERID")).setInt(kOwner);
      for (s.open(); s.fetch();) {
        ids << s.field(0).value().toInt();
        numbers << s.field(1).value().toInt();
        dates << s.field(2).value().toDate();
        benchmark::DoNotOptimize(s.field(5).asBytes());
      }
      s.close();
      db::Statement log(t, QStringLiteral("execute procedure MAIL_INSERTDATALOG(2, :FINID, 0, :RCOUNT, 0, 'l13000001.190000001', "
                                          "'Платежные поручения', :PACKETNUMBER, 1, :OWNERID)"));
      log.param(QStringLiteral("FINID")).setInt(kFinId);
      log.param(QStringLiteral("RCOUNT")).setInt(ids.size());
      log.param(QStringLiteral("PACKETNUMBER")).setInt(packet);
      log.param(QStringLiteral("OWNERID")).setInt(kOwner);
      log.execute();
      t.commit();
    }
    // The notices and the e-documents have their sections too, each with its packet number;
    // they select nothing here.
    for (const char* sql : {"select * from MAIL_SELECTNOTICES(2, :FINID, :OWNERID, :PACKETNUMBER, 1)",
                            "select * from MAIL_SELECTEDOC(2, :FINID, :OWNERID, :PACKETNUMBER, 1, 31)"}) {
      db::Transaction t(d);
      db::Statement n(t, QStringLiteral("execute procedure MAIL_GETNEWPACKETNUMBER(1300, :FINID, :OWNERID)"));
      n.param(QStringLiteral("FINID")).setInt(kFinId);
      n.param(QStringLiteral("OWNERID")).setInt(kOwner);
      n.execute();
      db::Statement s(t, QString::fromLatin1(sql));
      s.param(QStringLiteral("FINID")).setInt(kFinId);
      s.param(QStringLiteral("OWNERID")).setInt(kOwner);
      s.param(QStringLiteral("PACKETNUMBER")).setInt(n.field(0).value().toInt());
      for (s.open(); s.fetch();) benchmark::DoNotOptimize(s.field(0).value());
      s.close();
      t.commit();
    }
    {
      // Other parties' documents and free documents of the e-documents' section.
      db::Transaction t(d);
      db::Statement s(t, QStringLiteral(
                             "select ID from V_ECPDOCS where DOCTYPE = 'FREE' and SETID = 2 and FINID = :FINID and OWNERID = :OWNERID "
                             "and STATEDOCCODE = 1 union select ID from V_MAILDATA where DOCTYPE = 'LINK' and SETID = 2 and "
                             "FINID = :FINID and OWNERID = :OWNERID and STATEDOCCODE = 1 order by 1"));
      s.param(QStringLiteral("FINID")).setInt(kFinId);
      s.param(QStringLiteral("OWNERID")).setInt(kOwner);
      for (s.open(); s.fetch();) benchmark::DoNotOptimize(s.field(0).value());
      s.close();
      t.commit();
    }
    {
      db::Transaction t(d);
      db::Statement load(t, QStringLiteral(
                                "execute procedure MAIL_FROMOSTRELLOADPAYDOC_FB212(2, :FINID, :DOCID, :DOCNUMBER, :DOCDATE, null, 3, "
                                "null, null, null, null, null, :PACKETNUMBER, :OWNERID, 130)"));
      for (int i = 0; i < ids.size(); ++i) {
        load.param(QStringLiteral("FINID")).setInt(kFinId);
        load.param(QStringLiteral("DOCID")).setInt(ids[i]);
        load.param(QStringLiteral("DOCNUMBER")).setInt(numbers[i]);
        load.param(QStringLiteral("DOCDATE")).setDate(dates[i]);
        load.param(QStringLiteral("PACKETNUMBER")).setInt(1);
        load.param(QStringLiteral("OWNERID")).setInt(kOwner);
        load.execute();
      }
      db::Statement log(t, QStringLiteral("execute procedure MAIL_INSERTDATALOG(2, :FINID, 0, :RCOUNT, 0, 'l1900000010001.130', "
                                          "'Платежные поручения', 1, 0, :OWNERID)"));
      log.param(QStringLiteral("FINID")).setInt(kFinId);
      log.param(QStringLiteral("RCOUNT")).setInt(ids.size());
      log.param(QStringLiteral("OWNERID")).setInt(kOwner);
      log.execute();
      t.commit();
    }
    if (ids.size() != kDocs) state.SkipWithError("the selection missed orders");
  }
  if (session->Accepted() != kDocs) state.SkipWithError("the direct calls accepted too few");
  state.SetItemsProcessed(state.iterations() * kDocs);
}

BENCHMARK(BM_DirectCalls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_Road)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", benchsupport::Fastest)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    Session s;
    session = &s;
    benchsupport::FigureReporter reporter("min");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.ratio("BM_Road", "BM_DirectCalls"); ratio > 0)
      std::printf("road: 1,000 orders formed, carried by the folders and answered / direct procedure calls ratio %.2f "
                  "(target at most 1.3)\n", ratio);
    session = nullptr;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_road: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
