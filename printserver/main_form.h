#pragma once
// The print server's hidden main window: never shown, it holds the state of one job between
// its steps and prepares an e-document for its external view. The preparation reads the
// container, writes its attachment under a safe name into the working folder, and routes it to
// the document viewer, to printing, or to a notice.
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "printserver/edocument.h"
#include "printserver/pdf_renderer.h"

namespace brinly {

// A viewer program this print server started; the shut-down rule ends only these.
struct StartedViewer {
  qint64 pid = 0;
  QString program;
};

// The state of one PrepareEDoc call that the contract readers and the office documents share.
struct PrepareJob {
  PrepareJob(QStringList& stamp, QStringList& extra, QString& docPath)
      : StampLines(stamp), ExtraLines(extra), DocPath(docPath) {}

  TEDocument Doc;
  QByteArray Container;  // the received text without its batch trailer
  QStringList& StampLines;
  QStringList& ExtraLines;
  QString& DocPath;      // the contract's own document file, when a reader made one
  QString DocExt;        // its upper-case extension
  QString MainExt;       // the upper-case extension of the attachment's path
  bool AttachmentDone = false;       // a reader already wrote the attachment
  bool ProcurementContract = false;  // kinds 198, 199, 208 to 211 or view code 9
};

class TfrmMain : public QObject {
  Q_OBJECT
 public:
  explicit TfrmMain(QObject* parent = nullptr);
  // Lets go of the batch mutex, as the end of the process does.
  ~TfrmMain() override;

  // The module state of a job.
  QString BatchFolder;     // with a trailing "/", from the text's trailer; empty outside batch mode
  QString ReportSetMode;   // "DBF" while the files of a report set are offered
  QString SourceDocPath;
  QString AttachmentPath;  // the attachment in the working folder; cleared once the viewer started
  QString ViewerSuffix;    // "", "###", "#+#" or "#++<folder>"; cleared after each viewer start
  bool ExcelLayout = false;
  bool PdfFitPage = false;
  int DocKind = 0;         // the container's DocTypeId
  int ExcelVersion = 0;    // the spreadsheet program's major version; 0 until it is known
  QStringList ListBox2;    // the entries the sheet choice offers
  QList<StartedViewer> Viewers;

  // The first half of the external view. The stream holds the container's text, optionally
  // followed by the batch trailer. MainPath is the file left to print (empty when the viewer
  // was started or a notice was shown), DocPath a contract's own document file. Raises what
  // the reading raises (EEDocFormatError, ECSException, XmlReadError) and file errors.
  void PrepareEDoc(QIODevice& stream, QStringList& stampLines, QString& mainPath, QString& docPath,
                   QStringList& extraLines);

  // The whole job for one container text: PrepareEDoc, then the PDF copy of what is left to
  // print, with the copy mark on its pages and the stamp lines on a last page. The copy lands
  // beside the file (in BatchFolder in batch mode) and opens in the PDF viewer (not in batch
  // mode). A file that cannot be printed, or a viewer that cannot be started, is told in a
  // message box; no PDF is left that lacks the document's pages. Raises what PrepareEDoc
  // raises and what writing the copy raises; the batch mutex is gone at the end either way.
  void BuildExternalView(QIODevice& stream);

  // The copy mark of the document pages, and one stamp line each from line number firstLine on.
  void AddHeaderWatermark();
  void AddFooterWatermarks(const QStringList& lines, int firstLine);
  // Setup begin and, at once, setup end of the printer.
  void BeginPrinterSetup();
  void EndPrinterSetup();
  bool PrinterSetupFlag() const { return printerSetup_; }
  PdfRenderer& Printer() { return *printer_; }

  static inline const QString kHeaderMark = QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО  ДОКУМЕНТА");
  // The settings file in the program folder, with "PdfViewer" and "Office" in "Common".
  static inline const QString kSettingsFileName = QStringLiteral("Brinly.ini");

  // Writes the container to AttachmentPath and starts the viewer on it with ViewerSuffix.
  // tableRecords is the record count of a table that takes the viewer's table route (0
  // otherwise): above 3500 the viewer splits it, and a second viewer shows the second half.
  void StartDocumentViewer(const QByteArray& container, quint32 tableRecords = 0);

  // Offers ListBox2's entries in Tfrm_Sheet: the chosen position, or none.
  std::optional<int> ChooseSheet();

  // Removes the batch mutex file of the working folder.
  void CloseMutexAll();

  // Whether a viewer this server started still runs (its id with its program, so that a
  // reused id does not count).
  bool ViewerRunning(const StartedViewer& viewer) const;

  // The waits of a job run over this clock; pause lets the time pass (the thread sleeps by
  // default).
  void SetClock(const Clock* clock) { clock_ = clock ? clock : &SystemClock::instance(); }
  void SetPause(std::function<void(int ms)> pause);

  static inline const QString kBatchMutexName = QStringLiteral("ONE_PROCESS_PDF_SAVE");

  // The program's start and end (main_form_life.cpp). FormCreate removes the numbered
  // documents of earlier runs ("999*.xml") from the working folder and makes the renderer
  // anew. FormDestroy reads CountViewer of Brinly.ini, and when it is 1 or more and this is the
  // only print server running, ends the newest of this server's viewers that still runs.
  void FormCreate();
  void FormDestroy();
  // The tray's "Открыть ЭД", which the program runs as a job: the XML file the user picks is
  // rendered; errors go to the default error box. "Временная папка": the working folder in the
  // file manager.
  void acOpenFileExecute();
  void acTempExecute();
  // The print server's program (empty: this one); its running processes are the print servers
  // that the shut-down counts.
  QString ServerProgram;

  // The decoder of a procurement contract's document: a length above 0 and a multiple of 4,
  // or nothing; decoding ends with the group of the first character outside the alphabet.
  static QByteArray Base64Decode(QByteArrayView text);

 protected:
  // The contract readers of the exchange and procurement documents (contract_readers.cpp).
  virtual void ReadContracts(PrepareJob& job);
  // The office documents: a Word document converted, a workbook laid out and exported
  // (office_documents.cpp); true ends the preparation.
  virtual bool PrepareOfficeDocuments(PrepareJob& job);

 private:
  void CreatePdfPrinter();
  void readPrinterSettings();
  void waitMs(int ms);
  void readBatchTrailer(const QByteArray& text, QByteArray& container);
  void chooseReportSetFile(PrepareJob& job);
  void setViewerSuffix();
  bool startViewer(const QString& argument, StartedViewer& started);
  void ReadExchangeReceipt(PrepareJob& job);
  void ReadExchangeSignatures(PrepareJob& job, int docTypeId);
  void ReadJsonContract(PrepareJob& job);
  bool ConvertWordDocument(PrepareJob& job);
  void PrepareWorkbook(PrepareJob& job);

  const Clock* clock_ = &SystemClock::instance();
  std::function<void(int ms)> pause_;
  QString mutexPath_;
  std::unique_ptr<PdfRenderer> printer_;
  bool printerSetup_ = false;
};

}  // namespace brinly
