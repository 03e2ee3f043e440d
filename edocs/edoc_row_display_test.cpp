// The refusal test and the cell looks of the e-document grids, as tables of cases.
#include "edocs/edoc_row_display.h"

#include <gtest/gtest.h>

#include "data/memtable.h"

namespace {

QString Envelope(int length, int markerEndsBeforeEnd) {
  // A text of that length whose marker's last character lies that many characters before the end.
  const QString marker = QLatin1String(kNotConfirmationMarker);
  QString text(length, QLatin1Char('x'));
  if (markerEndsBeforeEnd >= 0) text.replace(length - markerEndsBeforeEnd - marker.size(), marker.size(), marker);
  return text;
}

TEST(EDocRowDisplay, TheRefusalTestByKindSignaturesAndWindow) {
  const struct {
    const char* name;
    int code, signs;
    QString text;
    bool refused;
  } cases[] = {
      {"209, one signature, marker 4000 before the end", 209, 1, Envelope(20000, 4000), true},
      {"209, one signature, marker 6000 before the end", 209, 1, Envelope(20000, 6000), false},
      {"kind 2 with two signatures", 2, 2, Envelope(20000, 100), true},
      {"kind 1 with two signatures is never an answer", 1, 2, Envelope(20000, 100), false},
      {"199 with one signature", 199, 1, Envelope(20000, 100), true},
      {"198 and 211 with one", 211, 1, Envelope(20000, 100), true},
      {"212 with one is no answer", 212, 1, Envelope(20000, 100), false},
      {"209 with two qualifies by the first rule", 209, 2, Envelope(20000, 100), true},
      {"a 3000-character text holding the marker", 209, 1, Envelope(3000, 1500), true},
      {"a 6000-character text ending in the marker", 209, 1, Envelope(6000, 0), false},
      {"the marker ending one before the end is seen", 209, 1, Envelope(6000, 1), true},
      {"a text of exactly 5000 ending in the marker", 209, 1, Envelope(5000, 0), true},
      {"no marker", 209, 1, Envelope(3000, -1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsEDocNotConfirmed(c.code, c.signs, c.text), c.refused) << c.name;
  EXPECT_FALSE(EDocMayBeRefusal(209, 1, /*pickDialog=*/true)) << "the pick dialog knows only the two-signature rule";
  EXPECT_TRUE(EDocMayBeRefusal(2, 2, true));
}

struct Rows {
  data::MemTable t;
  explicit Rows(bool withSigns = true) {
    t.AddFieldDef(QStringLiteral("EDOCCODE"), data::FieldType::Integer);
    if (withSigns) t.AddFieldDef(QStringLiteral("SIGNCOUNT"), data::FieldType::Smallint);
    t.AddFieldDef(QStringLiteral("STATEDOCCODE"), data::FieldType::Integer);
    t.AddFieldDef(QStringLiteral("CRYPTSTATE"), data::FieldType::Smallint);
    t.AddFieldDef(QStringLiteral("ECP"), data::FieldType::Memo);
    t.CreateTable();
    t.Open();
  }
  void add(int code, int signs, int state, bool crypt, const QString& ecp) {
    t.Append();
    t.FieldByName(QStringLiteral("EDOCCODE")).SetAsInteger(code);
    if (data::Field* s = t.FindField(QStringLiteral("SIGNCOUNT"))) s->SetAsInteger(signs);
    t.FieldByName(QStringLiteral("STATEDOCCODE")).SetAsInteger(state);
    if (crypt) t.FieldByName(QStringLiteral("CRYPTSTATE")).SetAsInteger(0);
    t.FieldByName(QStringLiteral("ECP")).SetAsString(ecp);
    t.Post();
  }
};

TEST(EDocRowDisplay, TheTestOverADataSetRow) {
  Rows rows;
  EXPECT_FALSE(IsEDocNotConfirmed(rows.t)) << "empty";
  rows.add(209, 1, 9, true, Envelope(3000, 10));
  rows.add(1, 2, 9, true, Envelope(3000, 10));
  rows.t.First();
  EXPECT_TRUE(IsEDocNotConfirmed(rows.t));
  EXPECT_TRUE(IsEDocNotConfirmedAt(rows.t, 0));
  EXPECT_FALSE(IsEDocNotConfirmedAt(rows.t, 1));
  rows.t.Close();
  EXPECT_FALSE(IsEDocNotConfirmed(rows.t)) << "closed";

  Rows noSigns(false);
  noSigns.add(209, 1, 9, true, Envelope(3000, 10));
  EXPECT_FALSE(IsEDocNotConfirmed(noSigns.t)) << "a dataset without SIGNCOUNT";
}

TEST(EDocRowDisplay, CellLooksByStateCryptFormAndRefusal) {
  const struct {
    int state;
    QColor font;
  } colours[] = {{1, kEDocGreen}, {5, kEDocGreen}, {7, kEDocGreen}, {10, kEDocGreen}, {2, kEDocBlue},
                 {3, kEDocBlue},  {9, kEDocBlue},  {12, kEDocBlue}, {4, kEDocRed},    {-1, kEDocRed},
                 {6, kEDocFuchsia}, {8, QColor()}, {0, QColor()}};
  for (const auto& c : colours) {
    const EDocCellLook look = EDocCellDisplay(EDocGrid::Main, {true, c.state, false, {}}, false, QStringLiteral("x"));
    EXPECT_EQ(look.font, c.font) << c.state;
    EXPECT_FALSE(look.background.isValid());
  }
  EXPECT_EQ(QColor(0, 128, 0), kEDocGreen);
  EXPECT_EQ(EDocCreamColor(), QColor(255, 251, 240));

  // A row without an encrypted form is cream in every column, of every grid but the pick dialog.
  for (bool stateColumn : {false, true}) {
    EXPECT_EQ(EDocCellDisplay(EDocGrid::Main, {true, 3, true, {}}, stateColumn, "a").background, EDocCreamColor());
    EXPECT_EQ(EDocCellDisplay(EDocGrid::Linked, {true, 3, true, {}}, stateColumn, "a").background, EDocCreamColor());
  }

  // A refused row is red; in the state column "Обработан_9" gets the overlay, other texts not.
  int asked = 0;
  const EDocRowFacts refused{true, 9, false, [&] { ++asked; return true; }};
  const EDocCellLook state = EDocCellDisplay(EDocGrid::Main, refused, true, QStringLiteral("Обработан_9"));
  EXPECT_EQ(state.font, kEDocRed);
  EXPECT_EQ(state.overlay, QStringLiteral("Обработан_9(отказан)"));
  EXPECT_EQ(state.text, QStringLiteral("Обработан_9"));
  EXPECT_TRUE(EDocCellDisplay(EDocGrid::Main, refused, false, QStringLiteral("Обработан_9")).overlay.isEmpty());
  EXPECT_TRUE(EDocCellDisplay(EDocGrid::Main, refused, true, QStringLiteral("Исполнен_9")).overlay.isEmpty());
  EXPECT_TRUE(EDocCellDisplay(EDocGrid::Main, {true, 9, false, [] { return false; }}, true, "Обработан_9").overlay.isEmpty());
  EXPECT_GT(asked, 0);

  // Any state text holding "_5" reads "Подтвержден_5" in the main grid only.
  EXPECT_EQ(EDocCellDisplay(EDocGrid::Main, {true, 5, false, {}}, true, QStringLiteral("Принят_5")).text,
            QStringLiteral("Подтвержден_5"));
  EXPECT_EQ(EDocCellDisplay(EDocGrid::Linked, {true, 5, false, {}}, true, QStringLiteral("Принят_5")).text,
            QStringLiteral("Принят_5"));
  EXPECT_EQ(EDocCellDisplay(EDocGrid::Main, {true, 5, false, {}}, false, QStringLiteral("Принят_5")).text,
            QStringLiteral("Принят_5")) << "only the state column";
}

TEST(EDocRowDisplay, TheFactsOfAViewRowReadTheEnvelopeOnlyWhenTheRowQualifies) {
  Rows rows;
  rows.add(209, 1, 9, false, Envelope(3000, 10));
  rows.add(31, 1, 3, true, Envelope(3000, 10));
  const EDocRowFacts first = EDocRowFactsAt(rows.t, 0, EDocGrid::Main);
  EXPECT_TRUE(first.hasState);
  EXPECT_EQ(first.state, 9);
  EXPECT_TRUE(first.cryptStateNull);
  EXPECT_TRUE(first.refused());
  const EDocRowFacts second = EDocRowFactsAt(rows.t, 1, EDocGrid::Main);
  EXPECT_FALSE(second.cryptStateNull);
  EXPECT_FALSE(second.refused());
  EXPECT_FALSE(EDocRowFactsAt(rows.t, 0, EDocGrid::Pick).refused()) << "one signature is no refusal there";
}

}  // namespace
