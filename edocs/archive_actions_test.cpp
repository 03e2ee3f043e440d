// The register's signing walk over a memory table of rows with a recording step, and its
// enabling rules as a table.
#include "edocs/archive_actions.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/memtable.h"

namespace {

struct Row {
  int id, level, code, signs, most, budget = 1;
};

struct Register {
  data::MemTable t;
  explicit Register(const QList<Row>& rows) {
    t.AddFieldDef("ID", data::FieldType::Integer);
    t.AddFieldDef("GROUPINGLEVEL", data::FieldType::Integer);
    t.AddFieldDef("EDOCCODE", data::FieldType::Integer);
    t.AddFieldDef("SIGNCOUNT", data::FieldType::Integer);
    t.AddFieldDef("MAXSIGNCOUNT", data::FieldType::Integer);
    t.AddFieldDef("DOCID", data::FieldType::Integer);
    t.AddFieldDef("BUDGET", data::FieldType::Integer);
    t.CreateTable();
    t.Open();
    for (const Row& r : rows) {
      t.Append();
      t.FieldByName("ID").SetAsInteger(r.id);
      t.FieldByName("GROUPINGLEVEL").SetAsInteger(r.level);
      t.FieldByName("EDOCCODE").SetAsInteger(r.code);
      t.FieldByName("SIGNCOUNT").SetAsInteger(r.signs);
      t.FieldByName("MAXSIGNCOUNT").SetAsInteger(r.most);
      t.FieldByName("DOCID").SetAsInteger(r.id * 10);
      t.FieldByName("BUDGET").SetAsInteger(r.budget);
      t.Post();
    }
    t.First();
  }
  int id() const { return t.FieldByName("ID").AsInteger(); }
  data::Bookmark at(int id) {
    EXPECT_TRUE(t.Locate("ID", id));
    return t.GetBookmark();
  }
};

// Records every call; budget 2 signs nothing; a raise on the named e-document.
struct Recorder : IEDocSignServices {
  QStringList calls;
  int raiseOn = 0;
  bool password = true;
  bool IsCryptDocBudget(int budget) override { return budget != 2; }
  bool SignEDoc(int id) override {
    if (id == raiseOn) throw std::runtime_error("crypto service down");
    calls << QStringLiteral("sign %1").arg(id);
    return password;
  }
  void UpdateDocCRC(int docId) override { calls << QStringLiteral("crc %1").arg(docId); }
  void CreateDocEDoc(int docId, int code) override { calls << QStringLiteral("rebuild %1 %2").arg(docId).arg(code); }
  void RemoveEDocSigns(int id) override { calls << QStringLiteral("remove %1").arg(id); }
};

TEST(EDocSignWalk, MarkedRowsAreSignedInTheListsOrder) {
  Register r({{1, 0, 31, 0, 1}, {2, 0, 31, 0, 1}, {3, 0, 83, 0, 1}, {4, 0, 84, 0, 1}});
  Recorder rec;
  EDocSignWalk walk(r.t, rec);
  // Marked in another order than the list's: the walk takes the list's.
  const QList<data::Bookmark> marked = {r.at(1), r.at(3), r.at(4)};
  QList<data::Bookmark> ordered = marked;
  std::sort(ordered.begin(), ordered.end());
  walk.SignOrUnsignRows(true, ordered);
  EXPECT_EQ(rec.calls, (QStringList{"sign 1", "sign 3", "sign 4"}));
  EXPECT_FALSE(r.t.ControlsDisabled());
}

TEST(EDocSignWalk, WithoutMarksTheCurrentRowIsSignedAndTheListMovesOnWithinItsKind) {
  Register r({{1, 0, 1, 0, 1}, {2, 0, 1, 0, 2}, {3, 0, 31, 0, 1}});
  Recorder rec;
  EDocSignWalk walk(r.t, rec);
  walk.SignOrUnsignRows(true, {});
  EXPECT_EQ(rec.calls, (QStringList{"sign 1", "crc 10"})) << "a payment e-document's checksum follows";
  EXPECT_EQ(r.id(), 2);
  rec.calls.clear();
  walk.SignOrUnsignRows(true, {});
  EXPECT_EQ(rec.calls, (QStringList{"sign 2", "crc 20"}));
  EXPECT_EQ(r.id(), 2) << "the next row is of another kind";
  // A cancelled password signs nothing and computes nothing.
  rec.calls.clear();
  rec.password = false;
  r.at(1);
  walk.SignOrUnsignRows(true, {});
  EXPECT_EQ(rec.calls, (QStringList{"sign 1"}));
}

TEST(EDocSignWalk, AHeaderSignsItsRowsUpToTheNextHeaderAKindChangeOrTheEnd) {
  const struct {
    QList<Row> rows;
    QStringList signed_;
    int endsOn;
  } cases[] = {
      {{{1, 1, 31, 0, 1}, {2, 0, 31, 0, 1}, {3, 0, 31, 0, 1}, {4, 1, 31, 0, 1}, {5, 0, 31, 0, 1}}, {"sign 2", "sign 3"}, 4},
      {{{1, 1, 31, 0, 1}, {2, 0, 31, 0, 1}, {3, 0, 83, 0, 1}}, {"sign 2"}, 2},
      {{{1, 1, 31, 0, 1}, {2, 0, 31, 0, 1}, {3, 0, 31, 0, 1}}, {"sign 2", "sign 3"}, 3},
      // A header of level 2 passes over the level-1 rows under it.
      {{{1, 2, 31, 0, 1}, {2, 1, 31, 0, 1}, {3, 0, 31, 0, 1}, {4, 2, 31, 0, 1}}, {"sign 3"}, 4},
  };
  for (const auto& c : cases) {
    Register r(c.rows);
    Recorder rec;
    EDocSignWalk(r.t, rec).SignOrUnsignRows(true, {});
    EXPECT_EQ(rec.calls, c.signed_);
    EXPECT_EQ(r.id(), c.endsOn);
  }
}

TEST(EDocSignWalk, TheSignatureCountsAndTheBudgetDecideWhetherARowIsSigned) {
  Register r({{1, 0, 31, 0, 0}, {2, 0, 31, 1, 0}, {3, 0, 31, 1, 2}, {4, 0, 31, 2, 2}, {5, 0, 31, 0, 1, 2}});
  Recorder rec;
  EDocSignWalk walk(r.t, rec);
  for (int id = 1; id <= 5; ++id) {
    r.at(id);
    walk.SignOrUnsignOne(true);
  }
  EXPECT_EQ(rec.calls, (QStringList{"sign 1", "sign 3"})) << "no maximum counts as one; full rows and a budget that signs "
                                                            "nothing are left";
}

TEST(EDocSignWalk, UnsigningRebuildsFromTheDocumentOrRemovesTheSignatures) {
  Register r({{1, 0, 1, 1, 1}, {2, 0, 31, 1, 1}, {3, 0, 83, 1, 1}, {4, 0, 84, 1, 1}, {5, 0, 235, 1, 1}, {6, 0, 1, 0, 1}});
  Recorder rec;
  EDocSignWalk walk(r.t, rec);
  for (int id = 1; id <= 6; ++id) {
    r.at(id);
    walk.SignOrUnsignOne(false);
  }
  EXPECT_EQ(rec.calls, (QStringList{"rebuild 10 1", "rebuild 20 31", "remove 3", "remove 4", "remove 5"}));
}

TEST(EDocSignWalk, AnErrorStopsTheWalkAndLeavesTheRowsDone) {
  Register r({{1, 0, 31, 0, 1}, {2, 0, 31, 0, 1}, {3, 0, 31, 0, 1}});
  Recorder rec;
  rec.raiseOn = 2;
  EDocSignWalk walk(r.t, rec);
  EXPECT_THROW(walk.SignOrUnsignRows(true, {r.at(1), r.at(2), r.at(3)}), std::runtime_error);
  EXPECT_EQ(rec.calls, QStringList{"sign 1"});
  EXPECT_FALSE(r.t.ControlsDisabled()) << "the controls hear again after the error";
}

TEST(EDocActionRules, WhatTheRowsAllow) {
  EDocActionFacts base;
  base.main = {true, 0, 0, 0, 24000, 5, "31"};
  base.linked = {true, 0, 0, 0, 24000, 6, "31"};
  base.mayRegister = base.cryptBudget = base.printServer = true;
  using Change = std::function<void(EDocActionFacts&)>;
  using Read = std::function<bool(const EDocActionStates&)>;
  const Read sign = [](const EDocActionStates& s) { return s.sign; };
  const Read itemSign = [](const EDocActionStates& s) { return s.itemSign; };
  const Read unEcp = [](const EDocActionStates& s) { return s.unEcp; };
  const Read check = [](const EDocActionStates& s) { return s.checkEcp; };
  const Read open = [](const EDocActionStates& s) { return s.openDoc; };
  const Read del = [](const EDocActionStates& s) { return s.delEDoc; };
  const Read copy = [](const EDocActionStates& s) { return s.copyEDoc && s.saveToFile && s.saveDataToFile; };
  const Read act = [](const EDocActionStates& s) { return s.addTTNAct; };
  const Read itemAct = [](const EDocActionStates& s) { return s.addTTNActFromLink; };
  const struct {
    const char* what;
    Change change;
    Read read;
    bool enabled;
  } cases[] = {
      {"sign a row of the organisation", [](EDocActionFacts&) {}, sign, true},
      {"sign a row without a domain", [](EDocActionFacts& f) { f.main.domenFrom = 0; }, sign, true},
      {"sign the treasury's row", [](EDocActionFacts& f) { f.main.domenFrom = 22000; }, sign, false},
      {"sign a signed row", [](EDocActionFacts& f) { f.main.signCount = 1; }, sign, false},
      {"sign outside a crypt budget", [](EDocActionFacts& f) { f.cryptBudget = false; }, sign, false},
      {"sign without the right", [](EDocActionFacts& f) { f.mayRegister = false; }, sign, false},
      {"sign without rows", [](EDocActionFacts& f) { f.main = {}; }, sign, false},
      {"linked sign of another party", [](EDocActionFacts& f) { f.linked.domenFrom = 25000; }, itemSign, true},
      {"linked sign of the treasury", [](EDocActionFacts& f) { f.linked.domenFrom = 22000; }, itemSign, false},
      {"linked sign without a domain", [](EDocActionFacts& f) { f.linked.domenFrom = 0; }, itemSign, false},
      {"unsign one signature", [](EDocActionFacts& f) { f.main.signCount = 1; }, unEcp, true},
      {"unsign two signatures", [](EDocActionFacts& f) { f.main.signCount = 2; }, unEcp, false},
      {"unsign a header whatever it counts",
       [](EDocActionFacts& f) {
         f.main.groupingLevel = 1;
         f.main.signCount = 5;
       },
       unEcp, true},
      {"unsign a sent row",
       [](EDocActionFacts& f) {
         f.main.signCount = 1;
         f.main.stateDocCode = 1;
       },
       unEcp, false},
      {"unsign without the right",
       [](EDocActionFacts& f) {
         f.main.signCount = 1;
         f.mayRegister = false;
       },
       unEcp, false},
      {"check a signed row", [](EDocActionFacts& f) { f.main.signCount = 1; }, check, true},
      {"check an unsigned row", [](EDocActionFacts&) {}, check, false},
      {"check without the right",
       [](EDocActionFacts& f) {
         f.main.signCount = 1;
         f.mayRegister = false;
       },
       check, false},
      {"open a purchase statement", [](EDocActionFacts&) {}, open, true},
      {"open a cancellation request", [](EDocActionFacts& f) { f.main.eDocCode = "83"; }, open, true},
      {"open a cash-correction request", [](EDocActionFacts& f) { f.main.eDocCode = "84"; }, open, true},
      {"open a payment order", [](EDocActionFacts& f) { f.main.eDocCode = "1"; }, open, false},
      {"open contract terms", [](EDocActionFacts& f) { f.main.eDocCode = "228"; }, open, false},
      {"delete an unsent row", [](EDocActionFacts&) {}, del, true},
      {"delete a sent row", [](EDocActionFacts& f) { f.main.stateDocCode = 1; }, del, false},
      {"delete a header", [](EDocActionFacts& f) { f.main.groupingLevel = 1; }, del, false},
      {"copies with the print server", [](EDocActionFacts&) {}, copy, true},
      {"copies without the print server", [](EDocActionFacts& f) { f.printServer = false; }, copy, false},
      {"copies of a header", [](EDocActionFacts& f) { f.main.groupingLevel = 1; }, copy, false},
      {"an act to a consignment note", [](EDocActionFacts& f) { f.main.eDocCode = "235"; }, act, true},
      {"an act to another kind", [](EDocActionFacts&) {}, act, false},
      {"a linked act to a consignment note", [](EDocActionFacts& f) { f.linked.eDocCode = "235"; }, itemAct, true},
      {"a linked act without linked rows",
       [](EDocActionFacts& f) {
         f.linked = {};
         f.main.eDocCode = "235";
       },
       itemAct, false},
  };
  for (const auto& c : cases) {
    EDocActionFacts facts = base;
    c.change(facts);
    EXPECT_EQ(c.read(EDocActionRules(facts)), c.enabled) << c.what;
  }
  EDocActionFacts none = base;
  none.linked = {};
  none.printServer = false;
  EXPECT_FALSE(EDocActionRules(none).itemCopyEDoc);
  none.linked = base.linked;
  EXPECT_FALSE(EDocActionRules(none).itemCopyEDoc) << "the linked copy needs the print server too";
  none.printServer = true;
  EXPECT_TRUE(EDocActionRules(none).itemCopyEDoc);
}

}  // namespace
