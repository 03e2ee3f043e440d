// Builds a workbook template from its description and writes it scrambled as a ".shb" file:
//   orvane-xlsx-template <description.txt> <target.shb>
// The description is UTF-8, one statement a line ("#" starts a comment):
//   sheet NAME                      the sheet's name (before any cell)
//   font NAME SIZE                  the default font of every cell
//   cols FIRST LAST WIDTH           column widths in characters
//   row ROW HEIGHT                  a row's height in points
//   cell ROW COL STYLE TEXT         a text in one cell
//   merge ROW COL ROW2 COL2 STYLE TEXT   a text over a merged range (every cell of it takes the
//                                   style when the style draws a border, else the first alone)
// STYLE is "-" or letters: b bold, i italic, s small, l large, f framed (thin border all
// round), u underlined below, c centred, r right, w wrapped, t top-aligned.
#include <xlsxwriter.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

#include "core/fileutils.h"
#include "core/secret.h"

namespace {

int fail(const QString& text) {
  std::fprintf(stderr, "orvane-xlsx-template: %s\n", qPrintable(text));
  return 1;
}

struct Builder {
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  QString fontName = QStringLiteral("Arial");
  double fontSize = 8;
  QHash<QString, lxw_format*> formats;

  static bool DrawsBorder(const QString& style) { return style.contains(u'f') || style.contains(u'u'); }

  lxw_format* format(const QString& style) {
    if (formats.contains(style)) return formats[style];
    lxw_format* f = workbook_add_format(book);
    format_set_font_name(f, fontName.toUtf8().constData());
    format_set_font_size(f, fontSize);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    for (QChar c : style) {
      switch (c.unicode()) {
        case 'b': format_set_bold(f); break;
        case 'i': format_set_italic(f); break;
        case 's': format_set_font_size(f, fontSize - 1.5); break;
        case 'l': format_set_font_size(f, fontSize + 3); break;
        case 'f': format_set_border(f, LXW_BORDER_THIN); break;
        case 'u': format_set_bottom(f, LXW_BORDER_THIN); break;
        case 'c': format_set_align(f, LXW_ALIGN_CENTER); break;
        case 'r': format_set_align(f, LXW_ALIGN_RIGHT); break;
        case 'w': format_set_text_wrap(f); break;
        case 't': format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
        default: break;
      }
    }
    formats.insert(style, f);
    return f;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) return fail(QStringLiteral("usage: orvane-xlsx-template <description.txt> <target.shb>"));
  QFile description(args[1]);
  if (!description.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read ") + args[1]);
  QTemporaryDir work;
  const QString xlsxPath = work.filePath(QStringLiteral("template.xlsx"));
  lxw_workbook_options options = {};
  options.use_zip64 = LXW_FALSE;
  Builder b;
  b.book = workbook_new_opt(xlsxPath.toUtf8().constData(), &options);
  if (!b.book) return fail(QStringLiteral("libxlsxwriter cannot start a workbook"));

  QTextStream in(&description);
  in.setEncoding(QStringConverter::Utf8);
  int lineNumber = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    ++lineNumber;
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
    const QStringList words = trimmed.split(u' ', Qt::SkipEmptyParts);
    const QString& op = words[0];
    const auto rest = [&](int from) { return words.mid(from).join(u' '); };
    const auto number = [&](int i) { return i < words.size() ? words[i].toDouble() : 0.0; };
    const auto bad = [&] { return fail(QStringLiteral("%1:%2: %3").arg(args[1]).arg(lineNumber).arg(line)); };
    if (op == u"sheet") {
      b.sheet = workbook_add_worksheet(b.book, rest(1).toUtf8().constData());
    } else if (op == u"font" && words.size() == 3) {
      b.fontName = words[1];
      b.fontSize = number(2);
    } else if (!b.sheet) {
      return bad();
    } else if (op == u"cols" && words.size() == 4) {
      worksheet_set_column(b.sheet, lxw_col_t(number(1) - 1), lxw_col_t(number(2) - 1), number(3), b.format(QStringLiteral("-")));
    } else if (op == u"row" && words.size() == 3) {
      worksheet_set_row(b.sheet, lxw_row_t(number(1) - 1), number(2), nullptr);
    } else if (op == u"cell" && words.size() >= 4) {
      const QString text = rest(4);
      lxw_format* f = b.format(words[3]);
      if (text.isEmpty())
        worksheet_write_blank(b.sheet, lxw_row_t(number(1) - 1), lxw_col_t(number(2) - 1), f);
      else
        worksheet_write_string(b.sheet, lxw_row_t(number(1) - 1), lxw_col_t(number(2) - 1), text.toUtf8().constData(), f);
    } else if (op == u"merge" && words.size() >= 6) {
      const lxw_row_t row = lxw_row_t(number(1) - 1);
      const lxw_col_t col = lxw_col_t(number(2) - 1);
      const QByteArray text = rest(6).toUtf8();
      if (Builder::DrawsBorder(words[5])) {
        worksheet_merge_range(b.sheet, row, col, lxw_row_t(number(3) - 1), lxw_col_t(number(4) - 1), text.constData(),
                              b.format(words[5]));
      } else {
        // Only the borders of the covered cells show; without them the first cell alone keeps a
        // format, and a statement's rows copied thousands of times stay small.
        worksheet_merge_range(b.sheet, row, col, lxw_row_t(number(3) - 1), lxw_col_t(number(4) - 1), text.constData(), nullptr);
        worksheet_write_string(b.sheet, row, col, text.constData(), b.format(words[5]));
      }
    } else {
      return bad();
    }
  }
  if (workbook_close(b.book) != LXW_NO_ERROR) return fail(QStringLiteral("libxlsxwriter cannot write the workbook"));

  QFile xlsx(xlsxPath);
  if (!xlsx.open(QIODevice::ReadOnly)) return fail(QStringLiteral("the workbook was not written"));
  const QByteArray phrase = RandomPhrase().toLatin1();
  QDir().mkpath(QFileInfo(args[2]).path());
  WriteFileAtomically(args[2], phrase + SecEncryptBytes(phrase, xlsx.readAll()));
  return 0;
}
