#pragma once
// What the tests of the payment-document windows share: the demo database in the current
// year of the demo owner, and a register window's data list with the extra fields and field
// settings of the budget window's items.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/classif_directories.h"
#include "paydocs/paydocs_test_helpers.h"
#include "tools/testsupport/modal_answerer.h"

namespace payuitest {

// The items of the budget window's data list as its item table gives them, over the landed
// selects: the header's BUDGET and AllSummOst, the rows' GRP and three remainders (added in
// front of the stored columns, the change letter last), and the field settings.
inline void UseRegisterItemTable(paytest::DocList& docs) {
  docs.doc->SaveOptions = TSaveOptions::tgFromDataSet;
  docs.doc->AddFields << QStringLiteral("AllSummOst,F,0");
  docs.doc->FieldsSettings << QStringLiteral("STATEDOCCODENAME======T") << QStringLiteral("SIGNCOUNT======T")
                           << QStringLiteral("SignName======T") << QStringLiteral("EDocId======T")
                           << QStringLiteral("MASKFS_TEXT======T") << QStringLiteral("NAIMPUR======T")
                           << QStringLiteral("ALLSUMMOST=,0.00==C===T") << QStringLiteral("FNAIMKNP======T")
                           << QStringLiteral("BUDGET======T") << QStringLiteral("ALLSUMM===C===");
  docs.rows->SaveOptions = TSaveOptions::tgFromDataSet;
  docs.rows->AddFields << QStringLiteral("GRP, N, 0") << QStringLiteral("OSTATOK,F,0") << QStringLiteral("CONTROSTATOK,F,0")
                       << QStringLiteral("FREEOSTATOK,F,0");
  docs.rows->FieldsSettings << QStringLiteral("TOTALSUM===C==T=F") << QStringLiteral("FS_TEXT======T")
                            << QStringLiteral("GRP======T") << QStringLiteral("OSTATOK===C==T=T")
                            << QStringLiteral("CONTROSTATOK===C==T=T") << QStringLiteral("FREEOSTATOK===C==T=T");
  docs.refs->FieldsSettings << QStringLiteral("NAME_REF======T");
}

// The demo database with the main data module in data set 2 (the current year) and finance
// body 90100, where the demo organisation 1001 has its plan, and the grid services.
class WindowTest : public paytest::DemoDatabase {
 protected:
  void SetUp() override {
    paytest::DemoDatabase::SetUp();
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();  // the forms settings file in the test's folder
    dm->SetId = 2;
    dm->FinId = 90100;
    dm->Organization = 1001;
    UseRegisterItemTable(*docs);
    grids = std::make_unique<TDMMnuGrdEh>();
  }
  void TearDown() override {
    grids.reset();
    ForgetClassifDirectories();
    paytest::DemoDatabase::TearDown();
  }
  std::unique_ptr<TDMMnuGrdEh> grids;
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

}  // namespace payuitest
