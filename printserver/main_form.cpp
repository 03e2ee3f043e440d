#include "printserver/main_form.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "common/packing.h"
#include "common/process.h"
#include "common/program_folder.h"
#include "common/strutils.h"
#include "common/work_folder.h"
#include "core/edoc_viewer_client.h"
#include "core/fileutils.h"
#include "printserver/answer_form.h"
#include "printserver/report_set.h"
#include "printserver/sheet_form.h"
#include "printserver/work_files.h"

namespace brinly {

namespace {

// The viewer splits a table of more records into two runs.
constexpr quint32 kViewerTableRecords = 3500;
// How long the second run waits for the first run to split the table.
constexpr qint64 kSplitWaitMs = 30'000;
constexpr int kSplitWaitSliceMs = 100;

// The procurement-contract kinds, whose files the contract reader writes itself.
bool procurementKind(int kind) { return kind == 198 || kind == 199 || (kind >= 208 && kind <= 211); }

// The viewer shows these as a table (as it routes them itself).
bool tableRoute(const QString& mainExt, int viewCode) {
  return mainExt == u".DBF" || (viewCode == 4 && !mainExt.contains(QLatin1String(".XLS")));
}

bool toViewer(const QString& mainExt, int viewCode) {
  return mainExt == u".DBF" || mainExt == u".QRP" || mainExt == u".XML" || viewCode == 8 ||
         (viewCode == 4 && !mainExt.contains(QLatin1String(".XLS"))) || (mainExt == u".TXT" && viewCode == 7);
}

QString canonical(const QString& path) {
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? path : c;
}

}  // namespace

TfrmMain::TfrmMain(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("frmMain"));
  SetPause({});
  CreatePdfPrinter();
}

TfrmMain::~TfrmMain() {
  EndPrinterSetup();
  CloseMutexAll();
}

void TfrmMain::SetPause(std::function<void(int)> pause) {
  pause_ = pause ? std::move(pause) : [](int ms) { QThread::msleep(ulong(ms)); };
}

void TfrmMain::readBatchTrailer(const QByteArray& text, QByteArray& container) {
  const BatchTrailer trailer = FindBatchTrailer(text);
  if (trailer.at < 0) {
    BatchFolder.clear();
    container = text;
    return;
  }
  // The trailer follows the container's root element: the XML ends where it begins.
  container = text.left(trailer.at);
  BatchFolder = trailer.folder + u'/';
  // Nobody waits for the mutex; a leftover one is made anew, so that the day's clean-up
  // leaves it alone.
  mutexPath_ = GetWorkFolder() + kBatchMutexName;
  QFile::remove(mutexPath_);
  QFile mutex(mutexPath_);
  mutex.open(QIODevice::WriteOnly);
}

void TfrmMain::CloseMutexAll() {
  if (mutexPath_.isEmpty()) return;
  QFile::remove(mutexPath_);
  mutexPath_.clear();
}

void TfrmMain::PrepareEDoc(QIODevice& stream, QStringList& stampLines, QString& mainPath, QString& docPath,
                           QStringList& extraLines) {
  stream.seek(0);
  const QByteArray text = stream.readAll();
  PrepareJob job(stampLines, extraLines, docPath);
  readBatchTrailer(text, job.Container);

  AttachmentPath.clear();
  mainPath.clear();
  ViewerSuffix.clear();
  docPath.clear();
  const QString folder = GetWorkFolder();
  CleanWorkFolder(folder, clock_->now().date());

  job.Doc.LoadFromBytes(job.Container);
  job.Doc.GetStampLines(stampLines);

  const QString name = SafeAttachmentName(job.Doc.AttachmentName);
  AttachmentPath = MakeFreeFileName(name.isEmpty() ? NumberedFileName(folder) : folder + name);
  job.MainExt = UpperFileExt(AttachmentPath);

  const TEDocInfo& card = job.Doc.Card;
  const int kind = card.DocType.DocTypeId;
  const int domain = card.DocSource.Domen.DomenId;
  const int view = card.ViewDoc.ViewCode;
  ExcelLayout = (((domain == 1 && kind != 152) || domain == 11000) && job.MainExt.startsWith(QLatin1String(".XL"))) ||
                kind == 179 || kind == 221;
  DocKind = kind;

  job.ProcurementContract = procurementKind(kind) || view == 9;
  ReadContracts(job);

  if (kind == 90 || kind == 119) chooseReportSetFile(job);

  PdfFitPage = kind == 183 && job.MainExt == u".PDF";

  if (!procurementKind(kind)) {
    static const QStringList receiptDocuments = {QStringLiteral(".RTF"), QStringLiteral(".DOC"), QStringLiteral(".DOCX"),
                                                 QStringLiteral(".XLS"), QStringLiteral(".XLSX"), QStringLiteral(".PDF"),
                                                 QStringLiteral(".TIF"), QStringLiteral(".JPG")};
    if (view == 8 && receiptDocuments.contains(job.DocExt)) {
      // The exchange receipt's own document is what gets printed.
    } else if (toViewer(job.MainExt, view)) {
      if (!AttachmentPath.isEmpty()) {
        setViewerSuffix();
        StartDocumentViewer(job.Container, tableRoute(job.MainExt, view) ? DbfRecordCount(job.Doc.Data) : 0);
      }
    } else if (!job.AttachmentDone && !AttachmentPath.isEmpty()) {
      AttachmentPath = ShortPdfName(MakeFreeFileName(AttachmentPath));
      WriteFileAtomically(AttachmentPath, job.Doc.Data);
    }
  }

  if (!AttachmentPath.isEmpty() && GetFileSizeOf(docPath.isEmpty() ? AttachmentPath : docPath) == 0) {
    ShowNotice({QString(), QStringLiteral("Файл  ") + QFileInfo(AttachmentPath).fileName(), QString(),
                QStringLiteral("имеет нулевую длину (пустой)."), QString(),
                QStringLiteral("Внешнее представление сформировать невозможно.")});
    AttachmentPath.clear();
    return;
  }

  if (PrepareOfficeDocuments(job)) return;
  mainPath = AttachmentPath;
}

void TfrmMain::setViewerSuffix() {
  if (!BatchFolder.isEmpty())
    ViewerSuffix = QStringLiteral("#++") + BatchFolder;
  else if (DocKind == 30)
    ViewerSuffix = QStringLiteral("#+#");
  else if (DocKind == 27 || DocKind == 86 || DocKind == 201 || DocKind == 202)
    ViewerSuffix = QStringLiteral("###");
  else
    ViewerSuffix.clear();
}

void TfrmMain::chooseReportSetFile(PrepareJob& job) {
  TSvodOtt set;
  ReadReportSet(job.Doc.Data, set);
  if (set.SFiles.count() <= 1) return;
  ListBox2.clear();
  for (const auto& file : set.SFiles) ListBox2 << QStringLiteral("  -  ") + file->NameF;
  ReportSetMode = QStringLiteral("DBF");
  std::optional<int> choice;
  try {
    choice = ChooseSheet();
  } catch (...) {
    ReportSetMode.clear();
    throw;
  }
  ReportSetMode.clear();
  if (!choice || *choice < 0 || *choice >= set.SFiles.count()) {
    AttachmentPath.clear();
    return;
  }
  const SFile& file = *set.SFiles[*choice];
  const QString name = SafeAttachmentName(file.NameF);
  const QString folder = GetWorkFolder();
  AttachmentPath = name.isEmpty() ? NumberedFileName(folder) : folder + name;
  quint32 records = 0;
  if (tableRoute(UpperFileExt(AttachmentPath), job.Doc.Card.ViewDoc.ViewCode)) {
    try {
      records = DbfRecordCount(UnpackBytes(file.DataF.toLatin1(), true));
    } catch (const PackingError&) {
      // The viewer reports data it cannot unpack; there is no second half to wait for.
    }
  }
  StartDocumentViewer(ReportSetContainer(job.Container, file), records);
}

std::optional<int> TfrmMain::ChooseSheet() {
  Tfrm_Sheet form;
  return form.Choose(ListBox2, ReportSetMode, ExcelVersion);
}

bool TfrmMain::startViewer(const QString& argument, StartedViewer& started) {
  const QString program = ProgramFolder() + QStringLiteral("/lumbrel");
  qint64 pid = 0;
  int error = 0;
  if (!Processes().startDetached(program, {argument}, ProgramFolder(), &error, &pid)) return false;
  started = {pid, program};
  Viewers.append(started);
  return true;
}

void TfrmMain::StartDocumentViewer(const QByteArray& container, quint32 tableRecords) {
  const QString path = AttachmentPath;
  WriteFileAtomically(path, container);
  StartedViewer first;
  const bool started = startViewer(QStringLiteral("-FI") + path + ViewerSuffix, first);
  ViewerSuffix.clear();

  // The second half of a large table exists only once the first viewer has split it.
  const QFileInfo info(path);
  const QString base = info.absolutePath() + u'/' + DbfBaseName(info.fileName());
  const QString secondHalf = base + QStringLiteral("p2.DBF");
  if (tableRecords > kViewerTableRecords) {
    const auto split = [&] {
      return QFileInfo(secondHalf).isFile() && !QFileInfo::exists(base + QStringLiteral("p_.DBF")) &&
             !QFileInfo::exists(base + QStringLiteral("p1.DBF"));
    };
    const ServerStartWait wait(*clock_, kSplitWaitMs);
    wait.wait(split, [&] { return started && ViewerRunning(first); }, pause_, kSplitWaitSliceMs);
  }
  if (QFileInfo(secondHalf).isFile()) {
    StartedViewer second;
    startViewer(QStringLiteral("-FI") + path, second);
  }
  AttachmentPath.clear();
}

bool TfrmMain::ViewerRunning(const StartedViewer& viewer) const {
  const QString program = canonical(viewer.program);
  for (const ProcessEntry& e : Processes().processList())
    if (e.pid == viewer.pid) return !e.exePath.isEmpty() && canonical(e.exePath) == program;
  return false;
}

}  // namespace brinly
