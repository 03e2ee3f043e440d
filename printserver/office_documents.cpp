// The office documents of the preparation: a procurement contract's Word document becomes an
// RTF that the PDF copy prints; a workbook gets the copy mark, the list of its reports and the
// stamp lines, its page layout, and its PDF made by the office program.
#include "printserver/office_documents.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "common/format.h"
#include "common/msgbox.h"
#include "common/sheet_editor.h"
#include "core/fileutils.h"
#include "printserver/answer_form.h"
#include "printserver/main_form.h"
#include "printserver/workbook_report.h"
#include "printserver/work_files.h"

namespace brinly {

namespace {

constexpr int kRtfNumbers = 1000;
// The spreadsheet program's version that can export PDF itself: the export always can here.
constexpr int kExportingVersion = 12;

QString withExtension(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return info.path() + u'/' + (dot < 0 ? name : name.left(dot)) + extension;
}

bool wordDocument(const QString& ext) { return ext == u".DOC" || ext == u".DOCX"; }

}  // namespace

QString RtfCopyPath(const QString& docPath, int number) {
  return withExtension(docPath, u'_' + QString::number(number) + QStringLiteral(".RTF"));
}

int ReportNumberOf(const QString& workbookPath) {
  const QString name = QFileInfo(workbookPath).fileName();
  const QString digits = name.mid(name.indexOf(u'-') + 1, 2);
  bool ok = false;
  const int number = digits.toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
  return number;
}

bool TfrmMain::PrepareOfficeDocuments(PrepareJob& job) {
  if (job.ProcurementContract && wordDocument(job.DocExt) && job.MainExt == u".JSON" && ConvertWordDocument(job))
    return false;
  if (job.MainExt.contains(QLatin1String(".XLS")) || (job.MainExt == u".JSON" && job.DocExt.contains(QLatin1String(".XLS"))))
    PrepareWorkbook(job);
  return false;
}

bool TfrmMain::ConvertWordDocument(PrepareJob& job) {
  AttachmentPath = job.DocPath;
  readPrinterSettings();
  bool started = false;
  const std::optional<QByteArray> rtf = Printer().Converter().Convert(job.DocPath, QStringLiteral("rtf"), {}, &started);
  if (!started) throw EOfficeError(QStringLiteral("Word is not available."));
  if (!rtf) {
    MsgBox(QStringLiteral("Ошибка открытия документа  Word \r\nфайл ") + job.DocPath, QString(), mb::ICONERROR);
    return false;
  }
  const QString copy = RtfCopyPath(job.DocPath, int(QRandomGenerator::global()->bounded(kRtfNumbers)));
  WriteFileAtomically(copy, *rtf);
  job.DocPath = copy;
  job.DocExt = QStringLiteral(".RTF");
  AttachmentPath = copy;
  return true;
}

void TfrmMain::PrepareWorkbook(PrepareJob& job) {
  QStringList extraLines;
  if (job.MainExt == u".JSON") {
    AttachmentPath = job.DocPath;
    extraLines = job.ExtraLines;
  }
  ExcelVersion = kExportingVersion;
  readPrinterSettings();
  const QString received = AttachmentPath;
  const QString fileName = QFileInfo(received).fileName();
  if (!QFileInfo(received).isFile()) {
    ShowNotice({QString(), QStringLiteral("  Файл  ") + received, QStringLiteral("  не существует."), QString(),
                QStringLiteral("  Внешнее представление не сформировано.")});
    AttachmentPath.clear();
    return;
  }

  // A workbook of an older format is edited as its ".xlsx" copy beside it; the received file
  // stays as it was.
  QString bookPath = received;
  const QString ext = UpperFileExt(received);
  if (ext != u".XLSX" && ext != u".XLSM") {
    bookPath = received + QStringLiteral(".xlsx");
    const std::optional<QByteArray> converted = Printer().Converter().Convert(received, QStringLiteral("xlsx"));
    if (!converted) throw EOfficeError(QStringLiteral("Не удалось открыть книгу Excel %1.").arg(fileName));
    WriteFileAtomically(bookPath, *converted);
  }
  xlsx::Workbook book(bookPath);
  if (book.SheetCount() == 0) throw xlsx::SheetError(QStringLiteral("В книге Excel %1 нет листов.").arg(fileName));
  WorkbookReport report(book, DocKind, ExcelLayout);

  if (DocKind == 138) {
    const QStringList notice = report.CheckTemplate(fileName);
    if (!notice.isEmpty()) ShowNotice(notice);
  }

  int choice = -1;
  if (book.SheetCount() > 1 && DocKind != 138) {
    ListBox2 = report.SheetEntries();
    if (ListBox2.size() == 1) {
      choice = WorkbookReport::EntrySheet(ListBox2.first());
    } else if (DocKind == 248 || DocKind == 249) {
      choice = 1;
    } else {
      const std::optional<int> answer = ChooseSheet();
      if (!answer || *answer < 0 || *answer >= ListBox2.size()) {
        AttachmentPath.clear();
        book.Save();
        return;
      }
      choice = WorkbookReport::EntrySheet(ListBox2[*answer]);
    }
  }

  report.LayOut(choice, extraLines, job.StampLines);

  const bool batch = !BatchFolder.isEmpty();
  QString pdf = withExtension(received, QStringLiteral(".pdf"));
  QByteArray pages;
  if (choice == 0) {
    if (report.KeySheet() > 0) {
      book.DeleteSheet(report.KeySheet() - 1);
      book.Save();
      // Without the workbook's own macro "Pages_Wide" its reports are fitted here.
      const int number = ReportNumberOf(received);
      if (number >= 74 && number <= 80) report.FitReportsManually();
    }
    if (batch) pdf = BatchFolder + QFileInfo(pdf).fileName();
    pages = book.ToBytes();
  } else {
    report.SetUpShownSheet(choice);
    pdf = batch ? BatchFolder + QFileInfo(pdf).fileName() : MakeFreeFileName(pdf);
    pages = book.ToBytesShowingOnly(report.ShownSheet(choice) - 1);
  }

  // The office program prints a copy of the edited workbook.
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brinly-workbook-XXXXXX"));
  const QFileInfo edited(bookPath);
  const QString copy = folder.filePath(edited.completeBaseName() + u'.' + edited.suffix());
  WriteFileAtomically(copy, pages);
  const std::optional<QByteArray> converted = Printer().Converter().Convert(copy, QStringLiteral("pdf"));
  if (!converted) throw EOfficeError(QStringLiteral("Не удалось сохранить книгу Excel %1 в формате PDF.").arg(fileName));
  WriteFileAtomically(pdf, *converted);
  if (!batch && !Printer().OpenPdf(pdf)) MsgBox(CannotOpenFileText(pdf), QStringLiteral("Ошибка"), mb::ICONINFORMATION);
  AttachmentPath.clear();

  book.Save();
}

}  // namespace brinly
