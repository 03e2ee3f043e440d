#include "framework/ui/grid_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <xlsxwriter.h>

#include "common/codec.h"
#include "common/format.h"
#include "common/rtf_text.h"
#include "framework/ui/dbgrid_eh.h"

namespace {

constexpr int kSheetRows = 1048576;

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

// Text formats write windows-1251 bytes through one buffered file.
class ByteFile {
 public:
  explicit ByteFile(const QString& path) : file_(path) { ok_ = file_.open(QIODevice::WriteOnly | QIODevice::Truncate); }
  bool ok() const { return ok_; }
  void put(const QByteArray& bytes) {
    buffer_ += bytes;
    if (buffer_.size() > 1 << 16) flush();
  }
  void put(const QString& text) { put(win1251::fromUnicode(text)); }
  bool close(QString* error) {
    flush();
    file_.close();
    if (ok_) return true;
    if (error) *error = file_.errorString();
    return false;
  }

 private:
  void flush() {
    if (ok_ && !buffer_.isEmpty() && file_.write(buffer_) != buffer_.size()) ok_ = false;
    buffer_.clear();
  }
  QFile file_;
  QByteArray buffer_;
  bool ok_ = false;
};

// What the text formats share: one buffered file with the titles, every row's cell texts and
// the footer row when there is one, each line written in the format's own way.
class TextTableWriter : public GridExportWriter {
 protected:
  enum class Line { Titles, Row, Footer };
  virtual void begin(ByteFile&, const ExportTable&) {}
  virtual void line(ByteFile& out, const ExportTable& t, const QStringList& cells, Line kind) = 0;
  virtual void end(ByteFile&) {}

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
      for (const ExportColumn& c : t.columns) cells << cellText(c, r);
      line(out, t, cells, Line::Row);
      progress(t, r + 1, rows);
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
  static QString field(const QString& s, QChar separator) {
    if (!s.contains(separator) && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r')) return s;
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
    int right = 0;
    for (const ExportColumn& c : t.columns) {
      right += std::max(c.width, 1) * 15;  // twips of a pixel at 96 dpi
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

// Texts in sheet cells: UTF-8 without the control characters XML cannot hold.
QByteArray sheetText(const QString& s) {
  QString clean;
  clean.reserve(s.size());
  for (QChar c : s)
    if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') clean += c;
  return clean.toUtf8();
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
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) {
      if (error) *error = QStringLiteral("Не удалось создать книгу");
      return false;
    }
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
    auto check = [&](lxw_error e) {
      if (e != LXW_NO_ERROR && failed == LXW_NO_ERROR) failed = e;
    };
    auto newSheet = [&] {
      ++sheetNo;
      const QString sheetName = sheetNo == 1 ? name : SheetNameOf(name.left(24) + QStringLiteral(" (%1)").arg(sheetNo));
      sheet = workbook_add_worksheet(book, sheetText(sheetName).constData());
      for (size_t c = 0; c < n; ++c) check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), ExcelColumnWidth(t.columns[c].width), nullptr));
      at = lxw_row_t(std::max(t.sheetStartRow, 0));
      for (size_t c = 0; c < n; ++c) check(worksheet_write_string(sheet, at, lxw_col_t(c), sheetText(t.columns[c].title).constData(), titleFormats[c]));
      ++at;
    };
    newSheet();
    const int rows = rowsOf(t);
    for (int r = 0; r < rows && failed == LXW_NO_ERROR; ++r) {
      if (at >= lxw_row_t(kSheetRows)) newSheet();
      for (size_t c = 0; c < n; ++c) writeCell(sheet, at, lxw_col_t(c), t, t.columns[c], r, cellFormats[c], check);
      ++at;
      progress(t, r + 1, rows);
    }
    if (!t.footer.isEmpty() && failed == LXW_NO_ERROR) {
      if (at >= lxw_row_t(kSheetRows)) newSheet();
      for (size_t c = 0; c < n; ++c) check(worksheet_write_string(sheet, at, lxw_col_t(c), sheetText(t.footer.value(qsizetype(c))).constData(), footerFormat));
    }
    const lxw_error closed = workbook_close(book);
    if (failed == LXW_NO_ERROR) failed = closed;
    if (failed != LXW_NO_ERROR) {
      if (error) *error = QString::fromUtf8(lxw_strerror(failed));
      return false;
    }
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
                        const CellFormats& formats, Check& check) {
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
    } else if (data::IsExactNumberType(type)) {
      check(worksheet_write_number(sheet, row, col, double(v.toLongLong()) / 10000.0, cell));
    } else if (data::IsIntegerType(type)) {
      check(worksheet_write_number(sheet, row, col, double(v.toLongLong()), cell));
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
  return fi.absolutePath() + QStringLiteral("/.%1.%2~").arg(fi.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

}  // namespace

bool GridExportWriter::write(const ExportTable& table, const QString& path, QString* error) {
  const QString target = QFileInfo(path).absoluteFilePath();
  const QString temp = temporaryName(target);
  QString reason;
  bool ok = false;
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
      reason = QString::fromLocal8Bit(std::strerror(errno));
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
