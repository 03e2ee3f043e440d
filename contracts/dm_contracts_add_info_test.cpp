// The contracts module's purpose-code lists over a fresh demo database.
#include <gtest/gtest.h>

#include "common/logsink.h"
#include "common/program_folder.h"
#include "contracts/contracts_test_helpers.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/form_services.h"

using dmtest::Exec;

namespace {

// The demo owner's context of the shared fixture.
class ContractsModule : public ContractsFixture {};

TEST_F(ContractsModule, CreationOpensThePurposeCodesOfPaymentCodesAndHandsOverItsList) {
  dm->IBDB.open();
  {
    TDMContractsAddInfo module(*dm);
    EXPECT_EQ(DMContractsAddInfo, &module);
    EXPECT_EQ(FormServices::Instance().IBList, &module.IBList);
    ASSERT_TRUE(module.ItemPtKodPur && module.ItemEPurpose && module.ItemStatPurp);
    EXPECT_EQ(module.IBList.ItemByName(QStringLiteral(" PTKODPUR ")), module.ItemPtKodPur);

    ASSERT_TRUE(module.ItemPtKodPur->IsOpen(true));
    data::MemTable& t = module.MtPtKodPur;
    ASSERT_TRUE(t.Locate(QStringLiteral("SCT;SSCT"), QVariantList{9, 12}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("KODPL")).AsString(), QStringLiteral("*0912"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("KODPUR")).AsString(), QStringLiteral("SUPP"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("KODKNP")).AsString(), QStringLiteral("20201"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("YEAR")).AsInteger(), QDate::currentDate().year());
    EXPECT_TRUE(t.Locate(QStringLiteral("KODPL"), QStringLiteral("*1001")));
    EXPECT_FALSE(t.Locate(QStringLiteral("SCT"), 40)) << "rows without KODPUR or KODKNP are left out";
    EXPECT_EQ(t.RecordCount(), 6);

    EXPECT_FALSE(module.ItemEPurpose->IsOpen(false)) << "the look-ups open when a window asks";
    EXPECT_FALSE(module.ItemStatPurp->IsOpen(false));
  }
  EXPECT_EQ(DMContractsAddInfo, nullptr);
  EXPECT_EQ(FormServices::Instance().IBList, nullptr);
}

TEST_F(ContractsModule, TheLookUpsHoldTheRepublicsCategoriesAndEveryPurposeCode) {
  dm->IBDB.open();
  TDMContractsAddInfo module(*dm);
  module.ItemEPurpose->Open();
  EXPECT_EQ(Column(module.MtEPurpose, QStringLiteral("KODPUR")),
            (QStringList{"OTHR", "TAXS", "SALA", "SUPP"}))
      << "GDDS is not a category of the republic";
  ASSERT_NE(module.DSEpurpose.GetDataSet(), nullptr);
  EXPECT_EQ(module.DSEpurpose.GetDataSet(), &module.MtEPurpose);
  EXPECT_TRUE(module.MtEPurpose.FindField(QStringLiteral("NAIMPUR")));
  EXPECT_TRUE(module.MtEPurpose.FindField(QStringLiteral("DATE_INPUT")));

  module.ItemStatPurp->Open();
  EXPECT_EQ(module.DStatpurp.GetDataSet(), &module.MtStatPurp);
  EXPECT_EQ(module.MtStatPurp.RecordCount(), 4);
  ASSERT_TRUE(module.MtStatPurp.Locate(QStringLiteral("KODKNP"), QStringLiteral("90104")));
  EXPECT_EQ(module.MtStatPurp.FieldByName(QStringLiteral("NAIMKNP")).AsString(), QStringLiteral("Прочие платежи"));
  EXPECT_FALSE(module.MtStatPurp.FieldByName(QStringLiteral("FNAIMKNP")).AsString().isEmpty());

  module.InitLists();
  EXPECT_FALSE(module.ItemStatPurp->IsOpen(false)) << "closed again, with its field definitions";
  EXPECT_TRUE(module.MtStatPurp.FieldDefs().empty());
  EXPECT_FALSE(module.ItemEPurpose->IsOpen(false));
  EXPECT_TRUE(module.ItemPtKodPur->IsOpen(true));
}

TEST_F(ContractsModule, WithoutAConnectionNothingOpensAndAReconnectOpensTheList) {
  TDMContractsAddInfo module(*dm);
  EXPECT_FALSE(module.ItemPtKodPur->IsOpen(false));
  dm->IBDB.open();
  module.InitLists();
  EXPECT_TRUE(module.ItemPtKodPur->IsOpen(true));
}

TEST_F(ContractsModule, ADatabaseErrorOfThePaymentCodeListGoesToTheLogInRed) {
  Exec(Other(), QStringLiteral("DROP TABLE PAYTYPE_KODPUR"));
  dm->IBDB.open();
  RecordingLogSink log;
  TDMContractsAddInfo module(*dm);
  EXPECT_FALSE(module.ItemPtKodPur->IsOpen(true));
  ASSERT_EQ(log.errors.size(), 1) << log.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(log.errors[0].startsWith(QStringLiteral("ptkodpur: "))) << log.errors[0].toStdString();
  EXPECT_TRUE(log.errors[0].contains(QStringLiteral("PAYTYPE_KODPUR"))) << log.errors[0].toStdString();
}

}  // namespace
