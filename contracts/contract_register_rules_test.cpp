// The register's rules without a window: the enabling table, the state colours computed from
// the definitions of the colour mixes, the proposed file name, the load results and the panes.
#include <gtest/gtest.h>

#include <QFile>

#include "contracts/contract_register_rules.h"
#include "tools/testsupport/testsupport.h"

using namespace contract_register;

namespace {

ListFacts Rows(int rows, int state = 0) { return {true, rows, state, false}; }

TEST(ContractRegisterRules, TheActionsActAsTheListsAndStatesAllow) {
  // Both lists empty: only the new record, the load and the criteria search (not a rule here).
  RegisterFacts none{Rows(0), Rows(0), false, true};
  RegisterEnabling e = Enabling(none);
  EXPECT_TRUE(e.loadXml);
  for (bool on : {e.edit, e.remove, e.copy, e.copyNextYear, e.createEDoc, e.saveToXml, e.showRegister, e.refresh,
                  e.search, e.filter, e.saveAsAgreement, e.newAgreement, e.editAgreement, e.removeAgreement,
                  e.copyAgreement, e.copyAgreementNextYear, e.createEDocAgreement, e.saveAgreementToXml,
                  e.showRegisterAgreement, e.refreshAgreement, e.searchAgreement, e.filterAgreement, e.saveAsContract,
                  e.gotoContract})
    EXPECT_FALSE(on);
  // A filtered empty list keeps its filter button.
  none.contracts.filtered = true;
  EXPECT_TRUE(Enabling(none).filter);
  // A closed contract list loads nothing.
  EXPECT_FALSE(Enabling(RegisterFacts{}).loadXml);

  const struct {
    int state;
    bool edit, add, reg, xml, kind;
  } states[] = {
      {-3, true, false, false, false, true}, {-1, true, false, false, false, true}, {0, true, true, false, true, true},
      {1, false, true, true, false, false},  {4, false, true, true, false, false},  {6, false, false, true, false, false},
      {9, false, true, true, false, false},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.state);
    const RegisterEnabling c = Enabling({Rows(3, s.state), Rows(0), true, false});
    EXPECT_EQ(c.edit, s.edit);
    EXPECT_EQ(c.remove, s.edit);
    EXPECT_EQ(c.newAgreement, s.add);
    EXPECT_EQ(c.showRegister, s.reg);
    EXPECT_EQ(c.createEDoc, s.xml);
    EXPECT_EQ(c.saveToXml, s.xml);
    EXPECT_EQ(c.saveAsAgreement, s.kind);
    EXPECT_FALSE(c.copyNextYear) << "the newest data set";
    EXPECT_FALSE(Enabling({Rows(3, s.state), Rows(0), false, false}).showRegister) << "no current record";
    const RegisterEnabling a = Enabling({Rows(3, 1), Rows(2, s.state), true, true});
    EXPECT_EQ(a.editAgreement, s.edit);
    EXPECT_EQ(a.removeAgreement, s.edit);
    EXPECT_EQ(a.showRegisterAgreement, s.reg);
    EXPECT_EQ(a.createEDocAgreement, s.xml);
    EXPECT_EQ(a.saveAsContract, s.kind);
    EXPECT_TRUE(a.copyAgreementNextYear);
    EXPECT_FALSE(a.saveAsAgreement) << "a contract with agreements";
    EXPECT_FALSE(a.gotoContract);
  }
  // An agreement keeps its contract from being deleted.
  EXPECT_FALSE(Enabling({Rows(1, 0), Rows(1, 0), true, false}).remove);
  EXPECT_TRUE(Enabling({Rows(1, 0), Rows(0), true, false}).remove);
  // An agreement search: the contract list open and empty.
  const RegisterEnabling found = Enabling({Rows(0), Rows(2, 0), true, false});
  EXPECT_TRUE(found.gotoContract);
  EXPECT_TRUE(found.saveAsContract);
  EXPECT_FALSE(Enabling({ListFacts{}, Rows(2, 0), true, false}).gotoContract);
}

QColor Mix(QColor c, int w) {
  // (weight x colour + (255 - weight) x white) / 255, per channel.
  auto ch = [w](int v) { return (w * v + (255 - w) * 255) / 255; };
  return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}
QColor Offset(QColor c, int d) {
  auto ch = [d](int v) { return v + d >= 255 ? v - d : v - d <= 0 ? v + d : v - d; };
  return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

TEST(ContractRegisterRules, TheStateColoursAreTheTintsOfTheirTable) {
  const QColor white(255, 255, 255), pale(255, 255, 242), black(0, 0, 0), red(255, 0, 0), green(0, 128, 0),
      blue(0, 0, 255), grey(160, 160, 164);
  const struct {
    int state;
    QColor row, rowNonResident, font, pane, paneText, pick, pickText;
  } cases[] = {
      {-3, Mix(grey, 55), Mix(grey, 55), black, Mix(grey, 55), black, white, black},
      {-1, white, pale, red, white, red, white, red},
      {0, white, pale, green, white, green, white, blue},
      {1, white, pale, black, white, black, white, black},
      {4, Mix(blue, 25), Mix(blue, 25), blue, Mix(blue, 25), blue, white, black},
      {6, Mix(red, 25), Mix(red, 25), red, Mix(red, 25), red, Mix(red, 25), red},
      {9, Mix(green, 25), Mix(green, 25), green, Mix(green, 25), green, Mix(green, 25), green},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(ListRowLook(c.state, false).background, c.row);
    EXPECT_EQ(ListRowLook(c.state, true).background, c.rowNonResident);
    EXPECT_EQ(ListRowLook(c.state, true).font, c.font);
    EXPECT_EQ(DetailsLook(c.state).background, c.pane);
    EXPECT_EQ(DetailsLook(c.state).font, c.paneText);
    EXPECT_EQ(PickDetailsLook(c.state).background, c.pick);
    EXPECT_EQ(PickDetailsLook(c.state).font, c.pickText);
    EXPECT_EQ(SortedCellBackground(ListRowLook(c.state, true).background, white), Offset(c.rowNonResident, 15));
  }
  EXPECT_EQ(Mix(grey, 55), QColor(234, 234, 235));
  // Another state keeps the grid's colours, and its sorted cell offsets the grid's base.
  EXPECT_FALSE(ListRowLook(2, false).background.isValid());
  EXPECT_FALSE(ListRowLook(2, false).font.isValid());
  EXPECT_EQ(SortedCellBackground(QColor(), white), QColor(240, 240, 240));
  EXPECT_EQ(DetailsLook(2).background, white);
  EXPECT_EQ(DetailsLook(2).font, black);
  EXPECT_EQ(SumFooterColor(), QColor(255, 255, 235));
}

TEST(ContractRegisterRules, TheProposedNameIsTheFirstFreeNumber) {
  testsupport::TempDir dir;
  const QString first = ProposedXmlFileName(dir.path(), QStringLiteral("190000001"));
  EXPECT_EQ(first, dir.file(QStringLiteral("KI_1900000010001.xml")));
  QFile f(first);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(ProposedXmlFileName(dir.path() + QLatin1Char('/'), QStringLiteral("190000001")),
            dir.file(QStringLiteral("KI_1900000010002.xml")));
}

TEST(ContractRegisterRules, LoadResultsModesAndPanes) {
  const struct {
    int result;
    const char* line;
    int kind;
    bool box;
  } loads[] = {
      {0, " - успешно.", 3, false},
      {-3, "Файл не загружен.\n\rПредназначен для другой организации.", 1, true},
      {-2, "Файл не загружен.\n\rНеверный формат загружаемого документа.", 1, true},
      {-1, "Ошибка загрузки документа.", 1, true},
      {5, "Ошибка загрузки документа.", 1, true},
  };
  for (const auto& l : loads) {
    const LoadOutcome o = LoadResultOutcome(l.result);
    EXPECT_EQ(o.line, QString::fromUtf8(l.line)) << l.result;
    EXPECT_EQ(o.kind, l.kind) << l.result;
    EXPECT_EQ(o.box, l.box) << l.result;
  }
  EXPECT_EQ(LoadNoticeLine(QStringLiteral("/a/b.xml")), QStringLiteral("Загрузка КИ из файла  -  /a/b.xml:"));

  const struct {
    EditorMode mode;
    const char* tail;
    bool agreement;
  } modes[] = {
      {EditorMode::NewContract, "НОВЫЙ", false},
      {EditorMode::EditContract, "РЕДАКТИРОВАНИЕ", false},
      {EditorMode::CopyContract, "НОВЫЙ (Копия)", false},
      {EditorMode::EditAgreement, "РЕДАКТИРОВАНИЕ (доп соглашение)", true},
      {EditorMode::CopyAgreement, "НОВЫЙ (доп. соглашение копия)", true},
      {EditorMode::NewAgreement, "НОВЫЙ (доп. соглашение)", true},
  };
  for (const auto& m : modes) {
    EXPECT_EQ(EditorCaption(m.mode), QStringLiteral("Краткая информация об условиях договора - ") + QString::fromUtf8(m.tail));
    EXPECT_EQ(KindLabel(m.mode), m.agreement ? QStringLiteral("ДОП. СОГЛАШЕНИЕ") : QStringLiteral("ДОГОВОР"));
    EXPECT_EQ(KindColor(m.mode), m.agreement ? QColor(241, 247, 241) : QColor(253, 248, 236));
  }

  EXPECT_EQ(InitialSplit(900, true).listPane, 600);
  EXPECT_EQ(InitialSplit(900, true).contractList, 300);
  EXPECT_EQ(InitialSplit(900, false).listPane, 900);
  EXPECT_EQ(DetailsShownSplit(720, 20).listPane, 408);
  EXPECT_EQ(DetailsShownSplit(720, 20).contractList, 204);
  const PaneSplit small = ListPaneResized(100, 600, 300);
  EXPECT_EQ(small.listPane, 240);
  EXPECT_EQ(small.contractList, 120);
  const PaneSplit kept = ListPaneResized(800, 600, 450);
  EXPECT_EQ(kept.listPane, 800);
  EXPECT_EQ(kept.contractList, 600);
}

}  // namespace
