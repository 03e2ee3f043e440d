#include "framework/ui/grid_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "common/codec.h"
#include "common/format.h"
#include "common/rtf_text.h"
#include "common/zip_package.h"
#include "core/winapierror.h"
#include "framework/ui/dbgrid_eh.h"

namespace {

constexpr int kSheetRows = 1048576;
constexpr int kSheetCellChars = 32767;         // the most characters a sheet cell holds
constexpr qint64 kRtfTextWidth = 11906 - 2 * 850;  // twips between the margins of the RTF page
constexpr qint64 kExactNumbers = qint64(1) << 53;  // whole numbers a double holds exactly

int rowsOf(const ExportTable& t) {
  if (!t.dataSet || !t.dataSet->Active()) return 0;
  t.dataSet->CheckBrowseMode();
  t.dataSet->FetchAll();
  return t.dataSet->ViewRowCount();
}

QString cellText(const ExportColumn& c, int row) {
  if (c.text) return c.text(row);
  return c.field ? FormatFieldValue(*c.field, c.field->ValueAt(row), QString()) : QString();
}

void progress(const ExportTable& t, int done, int total) {
  if (t.progress && (done % 4096 == 0 || done == total)) t.progress(done, total);
}

// Text formats write windows-1251 bytes through one buffered file. The first failing call
// keeps its errno, so that the reason told is the system's own (a full disk, a file-size
// limit), not a later one.
class ByteFile {
 public:
  explicit ByteFile(const QString& path) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) errno_ = errno;
  }
  ~ByteFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  bool ok() const { return errno_ == 0; }
  void put(const QByteArray& bytes) {
    buffer_ += bytes;
    if (buffer_.size() > 1 << 16) flush();
  }
  void put(const QString& text) { put(win1251::fromUnicode(text)); }
  bool close(QString* error) {
    flush();
    if (fd_ >= 0 && ::close(fd_) != 0 && errno_ == 0) errno_ = errno;
    fd_ = -1;
    if (errno_ == 0) return true;
    if (error) *error = SysErrorMessage(errno_);
    return false;
  }

 private:
  void flush() {
    qsizetype done = 0;
    while (errno_ == 0 && done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.constData() + done, size_t(buffer_.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) errno_ = n < 0 ? errno : ENOSPC;
      else done += n;
    }
    buffer_.clear();
  }
  int fd_ = -1;
  int errno_ = 0;
  QByteArray buffer_;
};

// A column whose cells come from a number, date or logical field; other cells are texts.
bool typedColumn(const ExportColumn& c) {
  if (!c.field) return false;
  const data::FieldType t = c.field->DataType();
  return data::IsIntegerType(t) || data::IsExactNumberType(t) || t == data::FieldType::Float || data::IsDateTimeType(t) ||
         t == data::FieldType::Boolean;
}

// A text a spreadsheet program would take for a formula when it opens the file.
bool formulaLike(const QString& s) {
  if (s.isEmpty()) return false;
  const QChar c = s.front();
  return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// What the text formats share: one buffered file with the titles, every row's cell texts and
// the footer row when there is one, each line written in the format's own way.
class TextTableWriter : public GridExportWriter {
 protected:
  enum class Line { Titles, Row, Footer };
  virtual void begin(ByteFile&, const ExportTable&) {}
  virtual void line(ByteFile& out, const ExportTable& t, const QStringList& cells, Line kind) = 0;
  virtual void end(ByteFile&) {}
  // Text cells that look like formulas get a leading apostrophe, which spreadsheet programs
  // read as "this is a text".
  virtual bool guardsFormulas() const { return false; }

  bool writeTo(const ExportTable& t, const QString& path, QString* error) final {
    ByteFile out(path);
    if (!out.ok()) return out.close(error);
    begin(out, t);
    QStringList titles;
    for (const ExportColumn& c : t.columns) titles << c.title;
    line(out, t, titles, Line::Titles);
    const int rows = rowsOf(t);
    for (int r = 0; r < rows; ++r) {
      QStringList cells;
      for (const ExportColumn& c : t.columns) {
        const QString text = cellText(c, r);
        cells << (guardsFormulas() && !typedColumn(c) && formulaLike(text) ? u'\'' + text : text);
      }
      line(out, t, cells, Line::Row);
      progress(t, r + 1, rows);
      if (!out.ok()) break;
    }
    if (!t.footer.isEmpty()) line(out, t, t.footer, Line::Footer);
    end(out);
    return out.close(error);
  }
};

class CsvWriter : public TextTableWriter {
 public:
  QString extension() const override { return QStringLiteral("csv"); }

 protected:
  bool guardsFormulas() const override { return true; }
  // A field is quoted when it holds the separator, a quote or a line break, and when it is a
  // text kept from being a formula.
  static QString field(const QString& s, QChar separator) {
    const bool guarded = s.startsWith(u'\'') && formulaLike(s.mid(1));
    if (!guarded && !s.contains(separator) && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r')) return s;
    QString q = s;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
  }
  void begin(ByteFile&, const ExportTable&) override {
    separator_ = FormatSettings().ListSeparator.isNull() ? u';' : FormatSettings().ListSeparator;
  }
  void line(ByteFile& out, const ExportTable&, const QStringList& cells, Line) override {
    QStringList quoted;
    for (const QString& c : cells) quoted << field(c, separator_);
    out.put(quoted.join(separator_) + QStringLiteral("\r\n"));
  }

 private:
  QChar separator_;
};

class TextWriter : public TextTableWriter {
 public:
  QString extension() const override { return QStringLiteral("txt"); }

 protected:
  bool guardsFormulas() const override { return true; }
  void line(ByteFile& out, const ExportTable&, const QStringList& cells, Line) override {
    QStringList clean;
    for (QString c : cells) clean << c.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    out.put(clean.join(u'\t') + QStringLiteral("\r\n"));
  }
};

QString htmlEscape(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    switch (c.unicode()) {
      case '&': out += QStringLiteral("&amp;"); break;
      case '<': out += QStringLiteral("&lt;"); break;
      case '>': out += QStringLiteral("&gt;"); break;
      case '"': out += QStringLiteral("&quot;"); break;
      default:
        // Characters the code page does not hold go as references.
        if (c.unicode() >= 0x80 && win1251::fromChar(c) == '?') out += QStringLiteral("&#%1;").arg(c.unicode());
        else out += c;
    }
  }
  return out;
}

const char* htmlAlign(data::Alignment a) {
  switch (a) {
    case data::Alignment::Right: return "right";
    case data::Alignment::Center: return "center";
    case data::Alignment::Left: break;
  }
  return "left";
}

class HtmlWriter : public TextTableWriter {
 public:
  QString extension() const override { return QStringLiteral("htm"); }

 protected:
  void begin(ByteFile& out, const ExportTable&) override {
    out.put(QByteArray("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n"
                       "</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n"));
  }
  void line(ByteFile& out, const ExportTable& t, const QStringList& cells, Line kind) override {
    QString text = QStringLiteral("<tr>");
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const ExportColumn& c = t.columns[i];
      const QString cell = htmlEscape(cells.value(qsizetype(i)));
      if (kind == Line::Titles)
        text += QStringLiteral("<th width=\"%1\" align=\"%2\">%3</th>").arg(c.width).arg(QLatin1String(htmlAlign(c.titleAlignment)), cell);
      else
        text += QStringLiteral("<td align=\"%1\">%2</td>").arg(QLatin1String(htmlAlign(c.alignment)), cell.isEmpty() ? QStringLiteral("&nbsp;") : cell);
    }
    out.put(text + QStringLiteral("</tr>\r\n"));
  }
  void end(ByteFile& out) override { out.put(QByteArray("</table>\r\n</body>\r\n</html>\r\n")); }
};

QByteArray rtfAlign(data::Alignment a) {
  switch (a) {
    case data::Alignment::Right: return "\\qr";
    case data::Alignment::Center: return "\\qc";
    case data::Alignment::Left: break;
  }
  return "\\ql";
}

class RtfWriter : public TextTableWriter {
 public:
  QString extension() const override { return QStringLiteral("rtf"); }

 protected:
  void begin(ByteFile& out, const ExportTable& t) override {
    const QFont font = t.columns.empty() ? QFont() : t.columns.front().font;
    const int halfPoints = std::max(2, int(std::lround((font.pointSizeF() > 0 ? font.pointSizeF() : 8) * 2)));
    out.put(QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 ") +
            RtfEscape(font.family().isEmpty() ? QStringLiteral("Tahoma") : font.family()) + ";}}\r\n" +
            "\\paperw11906\\paperh16838\\margl850\\margr850\\margt850\\margb850\\f0\\fs" + QByteArray::number(halfPoints) + "\r\n");
    cells_ = "\\trowd\\trgaph60\\trleft0";
    // A column is at most as wide as the page's text; the edges add up in 64 bits.
    qint64 right = 0;
    for (const ExportColumn& c : t.columns) {
      right += std::clamp<qint64>(qint64(c.width) * 15, 15, kRtfTextWidth);  // twips of a pixel at 96 dpi
      cells_ += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx" + QByteArray::number(right);
    }
    cells_ += "\r\n";
  }
  // The titles and the footer in bold; the titles with their own alignment.
  void line(ByteFile& out, const ExportTable& t, const QStringList& texts, Line kind) override {
    const bool bold = kind != Line::Row;
    out.put(cells_);
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const data::Alignment a = kind == Line::Titles ? t.columns[i].titleAlignment : t.columns[i].alignment;
      out.put("\\pard\\intbl" + rtfAlign(a) + (bold ? "\\b " : " ") + RtfEscape(texts.value(qsizetype(i))) + (bold ? "\\b0" : "") + "\\cell\r\n");
    }
    out.put(QByteArray("\\row\r\n"));
  }
  void end(ByteFile& out) override { out.put(QByteArray("\\pard\\par\r\n}\r\n")); }

 private:
  QByteArray cells_;  // the row definition: the cells' borders and right edges
};

// Texts in sheet cells: UTF-8 without the control characters XML cannot hold, and no longer
// than a cell holds (cut at a whole character; `cut` is then set).
QByteArray sheetText(const QString& s, bool* cut = nullptr) {
  QString clean;
  clean.reserve(std::min<qsizetype>(s.size(), kSheetCellChars + 1));
  int chars = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') continue;
    if (chars == kSheetCellChars) {
      if (cut) *cut = true;
      break;
    }
    clean += c;
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) clean += s[++i];
    ++chars;
  }
  return clean.toUtf8();
}

// The spreadsheet library's failures in the user's words; a failing file operation says the
// system's reason when its errno is known.
QString xlsxErrorText(lxw_error e, int systemError) {
  switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      if (systemError != 0) return SysErrorMessage(systemError);
      break;
    default: break;
  }
  switch (e) {
    case LXW_NO_ERROR: return QStringLiteral("Ошибок нет");
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("Недостаточно памяти для создания книги");
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("Не удалось создать файл книги");
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("Не удалось создать временный файл книги");
    case LXW_ERROR_READING_TMPFILE: return QStringLiteral("Не удалось прочитать временный файл книги");
    case LXW_ERROR_ZIP_FILE_OPERATION: return QStringLiteral("Ошибка записи архива книги");
    case LXW_ERROR_ZIP_PARAMETER_ERROR: return QStringLiteral("Неверный параметр архива книги");
    case LXW_ERROR_ZIP_BAD_ZIP_FILE: return QStringLiteral("Архив книги поврежден");
    case LXW_ERROR_ZIP_INTERNAL_ERROR: return QStringLiteral("Внутренняя ошибка архива книги");
    case LXW_ERROR_ZIP_FILE_ADD: return QStringLiteral("Не удалось добавить часть книги в архив");
    case LXW_ERROR_ZIP_CLOSE: return QStringLiteral("Не удалось завершить архив книги");
    case LXW_ERROR_FEATURE_NOT_SUPPORTED: return QStringLiteral("Возможность не поддерживается");
    case LXW_ERROR_NULL_PARAMETER_IGNORED: return QStringLiteral("Пропущено пустое значение");
    case LXW_ERROR_PARAMETER_VALIDATION: return QStringLiteral("Недопустимое значение параметра книги");
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED: return QStringLiteral("Имя листа длиннее 31 знака");
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER: return QStringLiteral("Имя листа содержит недопустимые знаки");
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE: return QStringLiteral("Имя листа начинается или кончается апострофом");
    case LXW_ERROR_SHEETNAME_ALREADY_USED: return QStringLiteral("Лист с таким именем уже есть");
    case LXW_ERROR_32_STRING_LENGTH_EXCEEDED: return QStringLiteral("Текст длиннее 32 знаков");
    case LXW_ERROR_128_STRING_LENGTH_EXCEEDED: return QStringLiteral("Текст длиннее 128 знаков");
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED: return QStringLiteral("Текст длиннее 255 знаков");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: return QStringLiteral("Текст длиннее 32767 знаков, которые вмещает ячейка");
    case LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND: return QStringLiteral("Внутренняя ошибка текстов книги");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: return QStringLiteral("Строка или колонка за пределами листа");
    case LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED: return QStringLiteral("Ссылка длиннее допустимого");
    case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED: return QStringLiteral("На листе слишком много ссылок");
    case LXW_ERROR_IMAGE_DIMENSIONS: return QStringLiteral("Не удалось прочитать размеры рисунка");
    default: break;
  }
  return QStringLiteral("Ошибка записи книги (код %1)").arg(int(e));
}

// Whether the workbook at the path is whole: a readable archive whose sheets end as a sheet
// ends. The library does not check its writes into its temporary files, so a full disk or a
// file-size limit there would otherwise give a book cut short without a word.
bool wholeWorkbook(const QString& path) {
  try {
    const ZipPackage book(path);
    bool sheets = false;
    for (const QString& part : book.PartNames()) {
      if (!part.startsWith(QLatin1String("xl/worksheets/sheet"))) continue;
      sheets = true;
      if (!book.ReadPartTail(part, 64).trimmed().endsWith("</worksheet>")) return false;
    }
    return sheets;
  } catch (const PackageError&) {
    return false;
  }
}

uint8_t xlsxAlign(data::Alignment a) {
  switch (a) {
    case data::Alignment::Right: return LXW_ALIGN_RIGHT;
    case data::Alignment::Center: return LXW_ALIGN_CENTER;
    case data::Alignment::Left: break;
  }
  return LXW_ALIGN_LEFT;
}

class XlsxWriter : public GridExportWriter {
 public:
  QString extension() const override { return QStringLiteral("xlsx"); }

 protected:
  bool writeTo(const ExportTable& t, const QString& path, QString* error) override {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    options.use_zip64 = LXW_TRUE;
    errno = 0;
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) {
      if (error) *error = errno ? SysErrorMessage(errno) : xlsxErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED, 0);
      return false;
    }
    bool cut = false;
    const size_t n = t.columns.size();
    auto format = [&](const QFont& font, data::Alignment a, const char* numbers) {
      lxw_format* f = workbook_add_format(book);
      format_set_font_name(f, font.family().isEmpty() ? "Tahoma" : font.family().toUtf8().constData());
      format_set_font_size(f, font.pointSizeF() > 0 ? font.pointSizeF() : 8);
      format_set_border(f, LXW_BORDER_THIN);
      format_set_align(f, xlsxAlign(a));
      format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
      if (t.wordWrap) format_set_text_wrap(f);
      if (numbers) format_set_num_format(f, numbers);
      return f;
    };
    std::vector<lxw_format*> titleFormats;
    std::vector<CellFormats> cellFormats;
    for (const ExportColumn& c : t.columns) {
      lxw_format* title = format(c.titleFont, c.titleAlignment, nullptr);
      format_set_bold(title);
      format_set_text_wrap(title);
      titleFormats.push_back(title);
      lxw_format* cell = format(c.font, c.alignment, nullptr);
      lxw_format* date = format(c.font, c.alignment, "dd.mm.yyyy");
      lxw_format* stamp = format(c.font, c.alignment, "dd.mm.yyyy hh:mm:ss");
      lxw_format* time = format(c.font, c.alignment, "hh:mm:ss");
      cellFormats.push_back({cell, date, stamp, time});
    }
    lxw_format* footerFormat = workbook_add_format(book);
    format_set_bold(footerFormat);
    format_set_border(footerFormat, LXW_BORDER_THIN);

    const QString name = SheetNameOf(t.sheetName);
    lxw_worksheet* sheet = nullptr;
    int sheetNo = 0;
    lxw_row_t at = 0;
    lxw_error failed = LXW_NO_ERROR;
    int systemError = 0;
    auto check = [&](lxw_error e) {
      if (e != LXW_NO_ERROR && failed == LXW_NO_ERROR) failed = e;
    };
    // In constant-memory mode each row goes into the sheet's temporary file at once; the
    // library does not look at that file's errors, so the export does.
    auto sheetFileFailed = [&] {
      if (!sheet || !sheet->optimize_tmpfile || !std::ferror(sheet->optimize_tmpfile)) return false;
      systemError = errno ? errno : EIO;
      failed = LXW_ERROR_CREATING_TMPFILE;
      return true;
    };
    auto newSheet = [&] {
      ++sheetNo;
      const QString sheetName = sheetNo == 1 ? name : SheetNameOf(name.left(24) + QStringLiteral(" (%1)").arg(sheetNo));
      sheet = workbook_add_worksheet(book, sheetText(sheetName).constData());
      if (!sheet) {
        check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
      }
      for (size_t c = 0; c < n; ++c) check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), ExcelColumnWidth(t.columns[c].width), nullptr));
      at = lxw_row_t(std::max(t.sheetStartRow, 0));
      for (size_t c = 0; c < n; ++c) check(worksheet_write_string(sheet, at, lxw_col_t(c), sheetText(t.columns[c].title, &cut).constData(), titleFormats[c]));
      ++at;
    };
    newSheet();
    const int rows = rowsOf(t);
    for (int r = 0; r < rows && failed == LXW_NO_ERROR; ++r) {
      if (at >= lxw_row_t(kSheetRows)) newSheet();
      if (failed != LXW_NO_ERROR) break;
      for (size_t c = 0; c < n; ++c) writeCell(sheet, at, lxw_col_t(c), t, t.columns[c], r, cellFormats[c], check, cut);
      ++at;
      progress(t, r + 1, rows);
      if (sheetFileFailed()) break;
    }
    if (!t.footer.isEmpty() && failed == LXW_NO_ERROR) {
      if (at >= lxw_row_t(kSheetRows)) newSheet();
      for (size_t c = 0; c < n && sheet; ++c)
        check(worksheet_write_string(sheet, at, lxw_col_t(c), sheetText(t.footer.value(qsizetype(c)), &cut).constData(), footerFormat));
    }
    if (failed == LXW_NO_ERROR && sheet && sheet->optimize_tmpfile) {
      std::fflush(sheet->optimize_tmpfile);
      sheetFileFailed();
    }
    errno = 0;
    const lxw_error closed = workbook_close(book);
    const int closeError = errno;
    if (failed == LXW_NO_ERROR && closed != LXW_NO_ERROR) {
      failed = closed;
      systemError = closeError;
    }
    if (failed == LXW_NO_ERROR && !wholeWorkbook(path)) {
      // A write into one of the library's own temporary files failed unseen.
      failed = LXW_ERROR_READING_TMPFILE;
      systemError = closeError;
      if (error) *error = QStringLiteral("Книга записана не полностью") + (closeError ? QStringLiteral(": ") + SysErrorMessage(closeError) : QString());
      return false;
    }
    if (failed != LXW_NO_ERROR) {
      if (error) *error = xlsxErrorText(failed, systemError);
      return false;
    }
    if (cut) notice_ = QStringLiteral("Тексты длиннее %1 знаков сокращены до этой длины: больше ячейка листа не вмещает.").arg(kSheetCellChars);
    return true;
  }

  // A column's formats of its data cells: plain, and for dates, time stamps and times.
  struct CellFormats {
    lxw_format* cell;
    lxw_format* date;
    lxw_format* stamp;
    lxw_format* time;
  };

  template <class Check>
  static void writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const ExportTable& t, const ExportColumn& c, int r,
                        const CellFormats& formats, Check& check, bool& cut) {
    auto sheetText = [&cut](const QString& s) { return ::sheetText(s, &cut); };
    using data::FieldType;
    const auto [cell, date, stamp, time] = formats;
    const data::Field* f = c.field;
    const QVariant v = f ? f->ValueAt(r) : QVariant();
    if (!f || f->IsBlob()) {
      const QString text = cellText(c, r);
      if (text.isEmpty()) check(worksheet_write_blank(sheet, row, col, cell));
      else check(worksheet_write_string(sheet, row, col, sheetText(text).constData(), cell));
      return;
    }
    if (!v.isValid()) {
      check(worksheet_write_blank(sheet, row, col, cell));
      return;
    }
    const FieldType type = f->DataType();
    if (type == FieldType::Float) {
      double d = v.toDouble();
      if (d != 0 && std::fabs(d) <= t.zeroBelow) d = 0;
      check(worksheet_write_number(sheet, row, col, d, cell));
    } else if (data::IsExactNumberType(type) || data::IsIntegerType(type)) {
      // A whole number a double cannot hold exactly goes as the text the grid shows.
      const qint64 n = v.toLongLong();
      if (n > kExactNumbers || n < -kExactNumbers)
        check(worksheet_write_string(sheet, row, col, sheetText(cellText(c, r)).constData(), cell));
      else
        check(worksheet_write_number(sheet, row, col, data::IsExactNumberType(type) ? double(n) / 10000.0 : double(n), cell));
    } else if (type == FieldType::Boolean) {
      check(worksheet_write_boolean(sheet, row, col, v.toBool(), cell));
    } else if (type == FieldType::Date || type == FieldType::DateTime || type == FieldType::TimeStamp || type == FieldType::Time) {
      lxw_datetime dt{};
      const QDateTime when = type == FieldType::Date   ? QDateTime(v.toDate(), QTime(0, 0), Qt::UTC)
                             : type == FieldType::Time ? QDateTime(QDate(1899, 12, 31), v.toTime(), Qt::UTC)
                                                       : v.toDateTime();
      dt.year = type == FieldType::Time ? 1899 : when.date().year();
      dt.month = type == FieldType::Time ? 12 : when.date().month();
      dt.day = type == FieldType::Time ? 31 : when.date().day();
      dt.hour = when.time().hour();
      dt.min = when.time().minute();
      dt.sec = when.time().second() + when.time().msec() / 1000.0;
      lxw_format* format = type == FieldType::Date ? date : (type == FieldType::Time ? time : stamp);
      if (type == FieldType::Time) {
        const double day = (when.time().msecsSinceStartOfDay()) / 86400000.0;
        check(worksheet_write_number(sheet, row, col, day, format));
      } else if (when.date().year() < 1900) {
        check(worksheet_write_string(sheet, row, col, sheetText(cellText(c, r)).constData(), cell));
      } else {
        check(worksheet_write_datetime(sheet, row, col, &dt, format));
      }
    } else {
      const QString text = c.text ? c.text(r) : v.toString();
      check(worksheet_write_string(sheet, row, col, sheetText(text).constData(), cell));
    }
  }
};

// A hidden name beside the target that no folder mask of the program matches.
QString temporaryName(const QString& path) {
  const QFileInfo fi(path);
  return fi.absolutePath() + QStringLiteral("/.%1.%2~").arg(fi.fileName(), QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

}  // namespace

bool GridExportWriter::write(const ExportTable& table, const QString& path, QString* error) {
  const QString target = QFileInfo(path).absoluteFilePath();
  const QString temp = temporaryName(target);
  QString reason;
  bool ok = false;
  notice_.clear();
  try {
    ok = writeTo(table, temp, &reason);
  } catch (const data::DataError& e) {
    reason = e.message();
  }
  const QByteArray nativeTemp = QFile::encodeName(temp), nativeTarget = QFile::encodeName(target);
  if (ok) {
    struct stat st {};
    if (::stat(nativeTarget.constData(), &st) == 0) ::chmod(nativeTemp.constData(), st.st_mode & 07777);
    if (::rename(nativeTemp.constData(), nativeTarget.constData()) != 0) {
      ok = false;
      reason = SysErrorMessage(errno);
    }
  }
  if (!ok) {
    QFile::remove(temp);
    if (error) *error = QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(target), reason);
  }
  return ok;
}

std::unique_ptr<GridExportWriter> MakeExportWriter(ExportKind kind) {
  switch (kind) {
    case ExportKind::Xlsx: return std::make_unique<XlsxWriter>();
    case ExportKind::Csv: return std::make_unique<CsvWriter>();
    case ExportKind::Html: return std::make_unique<HtmlWriter>();
    case ExportKind::Rtf: return std::make_unique<RtfWriter>();
    case ExportKind::Text: return std::make_unique<TextWriter>();
  }
  return nullptr;
}

ExportTable GridExportTable(const TDBGridEh& grid, bool withFooter) {
  ExportTable t;
  t.dataSet = grid.DataSet();
  bool footer = false;
  std::vector<int> indexes;
  for (int i = 0; i < grid.Columns.Count(); ++i) {
    TColumnEh* c = grid.Columns[i];
    if (!c->Visible()) continue;
    ExportColumn e;
    e.field = c->Field();
    e.title = c->TitleCaption();
    e.width = c->Width();
    e.alignment = c->Alignment();
    e.titleAlignment = c->Title.Alignment;
    e.font = c->Font();
    e.titleFont = c->TitleFont();
    e.text = [c](int row) { return c->DisplayText(row); };
    t.columns.push_back(std::move(e));
    indexes.push_back(i);
    footer = footer || c->Footer.ValueType != fvtNon;
  }
  if (withFooter && footer && grid.FooterRowCount() > 0)
    for (int i : indexes) t.footer << grid.FooterText(i);
  return t;
}

QString SheetNameOf(const QString& text) {
  QString name;
  for (QChar c : text)
    if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 0x20) name += c;
  name = name.trimmed();
  while (name.startsWith(u'\'')) name.remove(0, 1);
  name = name.left(31);
  while (name.endsWith(u'\'')) name.chop(1);
  return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

double ExcelColumnWidth(int pixels) {
  // Excel's own conversion for its default font, whose digits are 7 pixels wide.
  if (pixels <= 0) return 0;
  if (pixels <= 12) return pixels / 12.0;
  return (pixels - 5) / 7.0;
}
