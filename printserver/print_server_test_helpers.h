#pragma once
// Stand-ins for the print server's tests: a process layer that runs programs but only records
// the viewers it is asked to start, and a converter script in place of LibreOffice.
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/process.h"
#include "printserver/test_pdf.h"
#include "tools/testsupport/testsupport.h"

namespace brinly_test {

// Runs programs (the converter) as the system does, and records the starts (the viewers)
// without starting anything.
class StartRecorder : public ProcessLayer {
 public:
  StartRecorder() : system_(systemLayer()), previous_(SetProcessLayer(this)) {}
  ~StartRecorder() override { SetProcessLayer(previous_); }
  ProcessResult runAndWait(const QString& p, const QStringList& a, int s, const std::function<void(qint64)>& f) override {
    return system_.runAndWait(p, a, s, f);
  }
  ProcessResult runInOwnGroupAndWait(const QString& p, const QStringList& a, int s,
                                     const std::function<void(qint64)>& f) override {
    return system_.runInOwnGroupAndWait(p, a, s, f);
  }
  bool startDetached(const QString& program, const QStringList& arguments, const QString&, int* error, qint64* pid) override {
    starts.append(QStringList{program} + arguments);
    if (error) *error = 0;
    if (pid) *pid = 4343;
    return true;
  }
  QList<ProcessEntry> processList() override { return {}; }
  bool openWithDefault(const QString&) override { return false; }
  bool showInFileManager(const QString&) override { return false; }

  QList<QStringList> starts;

 private:
  static ProcessLayer& systemLayer() {
    ProcessLayer* installed = SetProcessLayer(nullptr);
    ProcessLayer& system = Processes();
    SetProcessLayer(installed);
    return system;
  }
  ProcessLayer& system_;
  ProcessLayer* previous_;
};

// A stand-in converter in the folder: "copy" writes a two-page PDF for the file into --outdir,
// "nothing" ends without a file, "hang" never ends (it writes its own id and its child's
// first, to "<script>.pid" and "<script>.child"),
// "slow" waits a little before it copies. Each run writes its arguments down beside the
// script ("<script>.args"), and a copy of the file it was given ("<script>.input.<its extension>").
inline QString FakeConverter(const testsupport::TempDir& dir, const QString& mode) {
  const QString pdf = dir.file(QStringLiteral("converted.pdf"));
  if (!QFile::exists(pdf)) dir.write(QStringLiteral("converted.pdf"), MakePdf(2, QStringLiteral("converted")));
  const QString script = dir.file(QStringLiteral("office-") + mode);
  QString body = QStringLiteral(
                     "#!/bin/sh\n"
                     "printf '%s\\n' \"$@\" > '%1.args'\n"
                     "out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; done\n"
                     "cp \"$prev\" \"%1.input.${prev##*.}\"\n"
                     "name=$(basename \"$prev\"); name=${name%.*}\n")
                     .arg(script);
  if (mode == u"copy") body += QStringLiteral("cp '%1' \"$out/$name.pdf\"\n").arg(pdf);
  if (mode == u"slow") body += QStringLiteral("sleep 0.5; cp '%1' \"$out/$name.pdf\"\n").arg(pdf);
  if (mode == u"hang") body += QStringLiteral("echo $$ > '%1.pid'; sleep 60 & echo $! > '%1.child'; wait\n").arg(script);
  dir.write(QFileInfo(script).fileName(), body.toUtf8());
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return script;
}

// Whether a process of that id still runs (a zombie has ended).
inline bool ProcessAlive(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (pid < 2 || !stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype state = line.lastIndexOf(')') + 2;
  return state < line.size() && line.at(state) != 'Z' && line.at(state) != 'X';
}

}  // namespace brinly_test
