#include "framework/ui/form_exp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "common/format.h"
#include "common/msgbox.h"
#include "common/strutils.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/fileutils.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/frm_mess.h"

TFormExp* FormExp = nullptr;

namespace {
constexpr double kZeroBelow = 0.00001;
}

TFormExp::TFormExp(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormExp"));
  setWindowTitle(QStringLiteral("FormExp"));
  QFont f = font();
  f.setFamily(QStringLiteral("Tahoma"));
  setFont(f);
  FindFile = new TFindFile(this);
  FindFile->setObjectName(QStringLiteral("FindFile"));
  FindFile->Filter = QStringLiteral("*.xlsx;*.rtf");
  ClearTempFiles();
}

QString TFormExp::ExportFolder() {
  const QString folder = AppDataSubFolder(ProgramBaseName()) + QStringLiteral("temp/");
  QDir().mkpath(folder);
  return folder;
}

void TFormExp::ClearTempFiles() {
  const QString folder = ExportFolder();
  for (const QString& ext : {QStringLiteral("xlsx"), QStringLiteral("rtf")}) {
    FindFile->SetDirectory(folder);
    FindFile->Filter = QStringLiteral("0*.") + ext;
    FindFile->Execute();
    const QStringList masks{QStringLiteral("0?.") + ext, QStringLiteral("0??.") + ext, QStringLiteral("0???.") + ext};
    for (const QString& path : FindFile->Files()) {
      const QString name = QFileInfo(path).fileName();
      for (const QString& mask : masks)
        if (MatchWildcard(name, mask) && name.size() == mask.size()) {
          QFile::remove(path);
          break;
        }
    }
  }
}

ExportTable TFormExp::QuickTable(const TDBGridEh& grid) {
  ExportTable t = GridExportTable(grid, false);
  t.sheetStartRow = 4;
  t.wordWrap = true;
  t.zeroBelow = kZeroBelow;
  for (ExportColumn& e : t.columns) {
    e.width += 10;
    e.titleFont.setBold(true);
    const data::Field* f = e.field;
    if (f && f->DataType() == data::FieldType::Float) {
      e.text = [f](int row) {
        const QVariant v = f->ValueAt(row);
        if (!v.isValid()) return QString();
        double d = v.toDouble();
        if (d != 0 && std::abs(d) <= kZeroBelow) d = 0;
        return FormatFloat(QStringLiteral("0.00"), d);
      };
    } else {
      e.text = [f](int row) { return f ? f->DisplayTextAt(row) : QString(); };
    }
  }
  return t;
}

void TFormExp::ExportGrid(TDBGridEh* grid, int kind) {
  LastFile.clear();
  if (!grid || !grid->DataSet()) return;
  data::DataSet* ds = grid->DataSet();
  QWidget* form = grid->window();
  if (form) ShowWaitMessage(form, QStringLiteral("Подождите пожалуйста ..."), Qt::black, false);
  const data::Bookmark mark = ds->Active() ? ds->GetBookmark() : 0;
  const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QString path, error, notice;
  bool written = false;
  try {
    if (kind == 0 || kind == 1) {
      ExportTable table = QuickTable(*grid);
      table.progress = [](int, int) { QCoreApplication::processEvents(); };
      const QString folder = ExportFolder();
      path = UniqueFileName(folder + (kind == 0 ? QStringLiteral("0.xlsx") : QStringLiteral("0.rtf")));
      table.sheetName = QFileInfo(path).completeBaseName();
      const std::unique_ptr<GridExportWriter> writer = MakeExportWriter(kind == 0 ? ExportKind::Xlsx : ExportKind::Rtf);
      written = writer->write(table, path, &error);
      notice = writer->notice();
    }
  } catch (const data::DataError& e) {
    error = e.message();
  }
  // The grid's row, the cursor and the wait window come back on every path.
  if (mark && ds->Active() && ds->GetBookmark() != mark && ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
  if (gui) QGuiApplication::restoreOverrideCursor();
  HideWaitMessage();
  if (kind != 0 && kind != 1) return;
  if (!written) {
    MsgBox(error, QString(), mb::OK | mb::ICONERROR);
    return;
  }
  LastFile = path;
  if (!notice.isEmpty()) MsgBox(notice, QString(), mb::OK | mb::ICONWARNING);
  MsgBox(QStringLiteral("Данные выгружены в файл: ") + path, QString(), mb::OK | mb::ICONINFORMATION);
  if (QFileInfo::exists(path)) ShellExecuteFile(path, QString(), QString(), 1);
}
