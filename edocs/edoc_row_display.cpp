#include "edocs/edoc_row_display.h"

#include "common/colour.h"
#include "data/dataset.h"
#include "data/field.h"

namespace {

int intAt(const data::DataSet& ds, const data::Field* f, int viewRow) {
  if (!f) return -1;
  const QVariant v = viewRow < 0 ? f->Value() : ds.ViewValue(viewRow, *f);
  return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

QString textAt(const data::DataSet& ds, const data::Field* f, int viewRow) {
  if (!f) return QString();
  if (viewRow < 0) return f->AsString();
  const QVariant v = ds.ViewValue(viewRow, *f);
  return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray()) : v.toString();
}

bool notConfirmedAt(const data::DataSet& ds, int viewRow, bool pickDialog) {
  if (!ds.Active() || ds.IsEmpty()) return false;
  const int code = intAt(ds, ds.FindField(QStringLiteral("EDOCCODE")), viewRow);
  const int signs = intAt(ds, ds.FindField(QStringLiteral("SIGNCOUNT")), viewRow);
  if (!EDocMayBeRefusal(code, signs, pickDialog)) return false;
  return EnvelopeHoldsRefusal(textAt(ds, ds.FindField(QStringLiteral("ECP")), viewRow));
}

}  // namespace

bool EDocMayBeRefusal(int code, int signs, bool pickDialog) {
  if (code > 1 && signs == 2) return true;
  if (pickDialog || signs != 1) return false;
  return code == 198 || code == 199 || (code >= 208 && code <= 211);
}

bool EnvelopeHoldsRefusal(const QString& envelope) {
  const qsizetype n = envelope.size();
  const QStringView window = n <= kRefusalWindow ? QStringView(envelope)
                                                 : QStringView(envelope).mid(n - 1 - kRefusalWindow, kRefusalWindow);
  return window.contains(QLatin1String(kNotConfirmationMarker));
}

bool IsEDocNotConfirmed(int code, int signs, const QString& envelope) {
  return EDocMayBeRefusal(code, signs) && EnvelopeHoldsRefusal(envelope);
}

bool IsEDocNotConfirmed(const data::DataSet& ds) { return notConfirmedAt(ds, -1, false); }

bool IsEDocNotConfirmedAt(const data::DataSet& ds, int viewRow, bool pickDialog) {
  return notConfirmedAt(ds, viewRow, pickDialog);
}

QColor EDocStateColor(int state) {
  switch (state) {
    case 1: case 5: case 7: case 10: return kEDocGreen;
    case 2: case 3: case 9: case 12: return kEDocBlue;
    case 4: case -1: return kEDocRed;
    case 6: return kEDocFuchsia;
    default: return QColor();
  }
}

QColor EDocCreamColor() { return ColorFromBGR(15793151); }

EDocCellLook EDocCellDisplay(EDocGrid grid, const EDocRowFacts& row, bool stateNameColumn, const QString& cellText) {
  EDocCellLook look;
  look.text = cellText;
  if (row.hasState) look.font = EDocStateColor(row.state);
  const bool refused = row.refused && row.refused();
  if (refused) look.font = kEDocRed;
  if (row.cryptStateNull && grid != EDocGrid::Pick) look.background = EDocCreamColor();
  if (stateNameColumn) {
    if (refused && cellText == QStringLiteral("Обработан_9")) look.overlay = QStringLiteral("Обработан_9(отказан)");
    if (grid == EDocGrid::Main && cellText.contains(QLatin1String("_5"))) look.text = QStringLiteral("Подтвержден_5");
  }
  return look;
}

EDocRowFacts EDocRowFactsAt(const data::DataSet& ds, int viewRow, EDocGrid grid) {
  EDocRowFacts facts;
  if (const data::Field* state = ds.FindField(QStringLiteral("STATEDOCCODE"))) {
    const QVariant v = ds.ViewValue(viewRow, *state);
    facts.hasState = v.isValid() && !v.isNull();
    facts.state = v.toInt();
  }
  if (const data::Field* crypt = ds.FindField(QStringLiteral("CRYPTSTATE"))) {
    const QVariant v = ds.ViewValue(viewRow, *crypt);
    facts.cryptStateNull = !v.isValid() || v.isNull();
  }
  const data::DataSet* set = &ds;
  facts.refused = [set, viewRow, grid] { return IsEDocNotConfirmedAt(*set, viewRow, grid == EDocGrid::Pick); };
  return facts;
}
