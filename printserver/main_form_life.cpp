// The start and the end of the print server's main window, and its tray actions.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/file_dialog.h"
#include "common/file_errors.h"
#include "common/format.h"
#include "common/process.h"
#include "common/program_folder.h"
#include "common/work_folder.h"
#include "printserver/default_error.h"
#include "printserver/main_form.h"
#include "printserver/pellidor_ini_file.h"
#include "printserver/print_jobs.h"

namespace brinly {

namespace {

QString canonicalProgram(const QString& path) {
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? path : c;
}

// The running processes of that program; another user's program path reads as empty.
int runningProcessesOf(const QString& program) {
  const QString wanted = canonicalProgram(program);
  int count = 0;
  for (const ProcessEntry& e : Processes().processList())
    if (!e.exePath.isEmpty() && canonicalProgram(e.exePath) == wanted) ++count;
  return count;
}

}  // namespace

void TfrmMain::FormCreate() {
  QDir work(GetWorkFolder());
  for (const QString& name : work.entryList({QStringLiteral("999*.xml")}, QDir::Files | QDir::Hidden | QDir::System))
    work.remove(name);
  CreatePdfPrinter();
}

void TfrmMain::FormDestroy() {
  EndPrinterSetup();
  int countViewer = 0;
  try {
    const QString settings = ProgramFolder() + u'/' + kSettingsFileName;
    if (QFileInfo::exists(settings))
      countViewer = StrToInt(TPellidorIniFile(settings).ReadString(QStringLiteral("Common"), QStringLiteral("CountViewer"),
                                                                  QStringLiteral("0")));
  } catch (const std::exception& e) {
    ShowDefaultError(e);
    return;
  }
  // Each print server had a PDF printer of its own: the rule counts the running servers.
  int counter = countViewer < 1 ? 2 : 0;
  counter += runningProcessesOf(ServerProgram.isEmpty() ? QCoreApplication::applicationFilePath() : ServerProgram);
  if (counter != 1) return;
  // The viewer that goes is one this server started, never a program that only looks like it.
  for (qsizetype i = Viewers.size() - 1; i >= 0; --i) {
    if (!ViewerRunning(Viewers[i])) continue;
    Processes().endProcess(Viewers[i].pid, false);
    return;
  }
}

void TfrmMain::acOpenFileExecute() {
  try {
    FileDialogRequest request;
    request.filter = QStringLiteral("(*.xml)|*.XML");
    const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
    if (!chosen) return;
    QFile file(chosen->fileName);
    if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(chosen->fileName, file.errorString());
    BuildExternalView(file);
  } catch (const EJobInterrupted&) {
    // The print server ends: nothing is shown.
  } catch (const std::exception& e) {
    ShowDefaultError(e);
  }
}

void TfrmMain::acTempExecute() { Processes().openWithDefault(GetWorkFolder()); }

}  // namespace brinly
