#pragma once
// What the tests of the payment-document windows share: the budget register window's model
// over the demo database in the current year of the demo owner (paydocs/regdoc_test_helpers.h),
// with the grid services and the forms settings file in the test's folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QPointer>
#include <QTimer>

#include "core/app_settings.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/classif_directories.h"
#include "paydocs/regdoc_test_helpers.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "tools/testsupport/modal_answerer.h"

namespace payuitest {

class WindowTest : public paytest::ModelTest {
 protected:
  void SetUp() override {
    paytest::ModelTest::SetUp();
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    grids = std::make_unique<TDMMnuGrdEh>();
  }
  void TearDown() override {
    grids.reset();
    ForgetClassifDirectories();
    paytest::ModelTest::TearDown();
  }
  // The document's classification rows as the register window holds them.
  data::MemTable& Rows() { return model->MtScores; }
  data::MemTable& Header() { return model->MtDoc; }

  std::unique_ptr<TDMMnuGrdEh> grids;
};

// What the tests of the two off-budget register windows of class W share: the contracts
// module in place, no saved window settings, the variant's document with one known row of
// funds FUNDS, and the window shown over it.
template <class W, int Funds>
class OffBudgetWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QFile::remove(FormsIniPath);
    DMContractsAddInfo = contracts.get();
    model.reset();
  }
  void TearDown() override {
    W::FreeShared();
    window.reset();
    DMContractsAddInfo = nullptr;
    WindowTest::TearDown();
  }
  // The variant's own columns of its document.
  virtual QMap<QString, QString> VariantColumns() const = 0;
  // A document of the variant of organisation 1001 with one known row.
  void OffBudgetDocument(int id, const QMap<QString, QString>& columns = {}) {
    QMap<QString, QString> all = {{"ASSIGNMENTSYMBOL", "'01001'"}, {"STATEDOCCODE", "-1"}, {"ALLSUMM", "10"},
                                  {"PERSONALNUMBER", "5"}, {"ASSIGNMENT1", "'Оплата'"}};
    const QMap<QString, QString> variant = VariantColumns();
    for (auto it = variant.cbegin(); it != variant.cend(); ++it) all.insert(it.key(), it.value());
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) all.insert(it.key(), it.value());
    Document(id, all);
    Exec(QStringLiteral("insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                        "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM, CURRENCYCODE) values (%1, 10, 9, 1, 1, 1, 0, 0, "
                        "1, 10, 3, %2, 10, 933)")
             .arg(id)
             .arg(Funds));
  }
  W& Show(int id) {
    window = W::Make();
    window->LocateById(id);
    window->show();
    QApplication::processEvents();
    return *window;
  }
  TFormPtr<W> window;
};

// Queues the answer to the next modal window, which must be of the class W.
template <class W, class F>
void Then(testsupport::ModalAnswerer& modal, F act) {
  modal.then([act](QWidget* shown) {
    auto* w = qobject_cast<W*>(shown);
    if (!w) {
      ADD_FAILURE() << "another modal window: " << shown->metaObject()->className();
      if (auto* d = qobject_cast<QDialog*>(shown)) d->reject();
      return;
    }
    act(*w);
    QPointer<W> left(w);
    QTimer::singleShot(3000, [left] {
      if (left && left->isVisible()) {
        ADD_FAILURE() << "a modal window stayed open";
        left->reject();
      }
    });
  });
}

// Keys as the operator types them into an emptied editor.
inline void TypeInto(QLineEdit* e, const QString& keys) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, keys);
}

// The header editors of a register window (any of the three) as the operator types into them:
// letters and numbers beyond the field's range refused in the window's balloon, codes kept as
// text in capitals and no longer than their columns; the header holds exactly what was taken.
inline void ExpectHeaderEditorsTakeWhatTheirFieldsHold(TfrmRegDocVBS0& w) {
  struct Case {
    QLineEdit* editor;
    QString keys, shown;
    bool refused;
    const char* field;
  };
  const std::vector<Case> cases = {
      {w.dbePersonalNumber, QStringLiteral("1a"), QStringLiteral("1"), true, "PERSONALNUMBER"},
      {w.dbePersonalNumber, QStringLiteral("99999999999"), QStringLiteral("999999999"), true, "PERSONALNUMBER"},
      {w.dbeAssignmentSymbol, QStringLiteral("12AB567"), QStringLiteral("12567"), true, "ASSIGNMENTSYMBOL"},
      {w.dbeAssignmentSymbol, QStringLiteral("0100199"), QStringLiteral("01001"), true, "ASSIGNMENTSYMBOL"},
      {w.dbeAccountProvider, QStringLiteral("by11akbb30120000000000000001xyzxyzq"),
       QStringLiteral("BY11AKBB30120000000000000001XYZXYZ"), true, "ACCOUNTPROVIDER"},
      {w.dbeAccountProvider, QStringLiteral("by11akbb30120000000000000001"), QStringLiteral("BY11AKBB30120000000000000001"),
       false, "ACCOUNTPROVIDER"},
      {w.dbeBankCodeProvider, QStringLiteral("akbbby2x"), QStringLiteral("AKBBBY2X"), false, "BANKCODEPROVIDER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor->objectName().toStdString() + " " + c.keys.toStdString());
    // What the editor told, through the window's own balloon.
    auto* editor = static_cast<TDBEdit*>(c.editor);
    const auto windows = editor->OnRefused;
    QStringList told;
    editor->OnRefused = [&](TDBEdit& e, const QString& text) {
      told << text;
      windows(e, text);
      EXPECT_EQ(w.zBall->Prompt(), QStringList{text});
    };
    TypeInto(c.editor, c.keys);
    editor->OnRefused = windows;
    EXPECT_EQ(c.editor->text(), c.shown);
    EXPECT_EQ(w.Model().MtDoc.FieldByName(QLatin1String(c.field)).AsString(), c.shown);
    EXPECT_EQ(!told.isEmpty(), c.refused) << told.join(u'|').toStdString();
    for (const QString& text : told) EXPECT_TRUE(text.startsWith(QStringLiteral("Поле принимает"))) << text.toStdString();
  }
}

}  // namespace payuitest
