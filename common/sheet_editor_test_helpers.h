#pragma once
// Workbooks for the tests of the sheet editor and of its users: written by libxlsxwriter, and
// read back by openpyxl, an outside reader that knows nothing of our editor.
#include <xlsxwriter.h>

#include <QByteArray>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <functional>

namespace xlsx_test {

// Writes the workbook that build() fills; false when libxlsxwriter cannot write it.
inline bool WriteWorkbook(const QString& path, const std::function<void(lxw_workbook*)>& build) {
  const QByteArray file = path.toUtf8();
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) return false;
  build(book);
  return workbook_close(book) == LXW_NO_ERROR;
}

inline lxw_worksheet* AddSheet(lxw_workbook* book, const QString& name) {
  return workbook_add_worksheet(book, name.toUtf8().constData());
}

inline void WriteText(lxw_worksheet* sheet, int row, int column, const QString& text) {
  worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), text.toUtf8().constData(), nullptr);
}

inline bool WritePicture(const QString& path) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  return image.save(path, "PNG");
}

// What openpyxl sees in a workbook, as JSON:
//   {"sheets": [{"title", "state", "max_row", "max_column", "cells": {"A1": value},
//     "styles": {"A1": {"fill", "horizontal", "vertical", "wrap"}}, "rows": {"5": {"height", "hidden"}},
//     "merged": [...], "margins": {...}, "different_first": bool, "first_header_left",
//     "odd_header_left", "odd_header_center", "paper", "orientation", "scale" (100 when not set),
//     "fit_to_page", "fit_width" and "fit_height" (1 when not set),
//     "print_area" ("$A$1:$V$30"), "width_A"}], "active": n}
// An empty object when openpyxl cannot read the file.
inline QJsonObject ReadWithOpenpyxl(const QString& path) {
  static const char script[] = R"PY(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": [], "active": book.index(book.active)}
for ws in book.worksheets:
    cells, styles = {}, {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                cells[c.coordinate] = c.value
            fill = c.fill.fgColor.rgb if c.fill is not None and c.fill.fill_type == "solid" else None
            a = c.alignment
            if fill or a.horizontal or a.vertical or a.wrap_text:
                styles[c.coordinate] = {"fill": fill, "horizontal": a.horizontal, "vertical": a.vertical,
                                        "wrap": bool(a.wrap_text)}
    rows = {}
    for number, d in ws.row_dimensions.items():
        if d.height is not None or d.hidden:
            rows[str(number)] = {"height": d.height, "hidden": bool(d.hidden)}
    m = ws.page_margins
    hf = ws.HeaderFooter
    ps = ws.page_setup
    props = ws.sheet_properties.pageSetUpPr
    out["sheets"].append({
        "title": ws.title, "state": ws.sheet_state, "max_row": ws.max_row, "max_column": ws.max_column,
        "cells": cells, "styles": styles, "rows": rows, "merged": [str(r) for r in ws.merged_cells.ranges],
        "margins": {"left": m.left, "right": m.right, "top": m.top, "bottom": m.bottom,
                    "header": m.header, "footer": m.footer},
        "different_first": bool(hf.differentFirst),
        "first_header_left": hf.firstHeader.left.text, "odd_header_left": hf.oddHeader.left.text,
        "odd_header_center": hf.oddHeader.center.text,
        "paper": ps.paperSize, "orientation": ps.orientation,
        "scale": int(ps.scale) if ps.scale is not None else 100,
        "fit_to_page": bool(props.fitToPage) if props is not None else False,
        "fit_width": int(ps.fitToWidth) if ps.fitToWidth is not None else 1,
        "fit_height": int(ps.fitToHeight) if ps.fitToHeight is not None else 1,
        "print_area": ",".join(ws.print_area) if ws.print_area else None,
        "width_A": ws.column_dimensions["A"].width})
print(json.dumps(out, default=str))
)PY";
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
  if (!python.waitForFinished(60'000) || python.exitCode() != 0) {
    std::fprintf(stderr, "openpyxl cannot read %s:\n%s\n", qPrintable(path), python.readAllStandardError().constData());
    return {};
  }
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

}  // namespace xlsx_test
