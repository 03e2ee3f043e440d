// The budget register window's beneficiary look-up through the pick dialog: the model says
// what the dialog filters and writes, the dialog writes the header, the model goes on.
#include <gtest/gtest.h>

#include "paydocs/ui/paydocs_ui_test_helpers.h"
#include "reference/ui/provider_find.h"

namespace {

class BeneficiaryLookupTest : public payuitest::WindowTest {};

TEST_F(BeneficiaryLookupTest, TheModelsLookUpRunsThroughThePickDialog) {
  Read(1005);  // an off-system order to provider 1002's account
  const std::optional<ProviderLookup> lookup = model->BeneficiaryLookup();
  ASSERT_TRUE(lookup);
  auto w = CreateForm<TfrmProviderFind>();
  w->DataSet = &Header();
  w->BankCodeField = lookup->BankCodeField;
  w->AccountField = lookup->AccountField;
  w->UnpField = lookup->UnpField;
  w->NameField = lookup->NameField;
  w->BenefFilter = lookup->BenefFilter;
  w->Mode = quint8(lookup->Mode);
  w->show();
  data::MemTable& list = dm->MtVBenef;
  EXPECT_EQ(list.Filter(), lookup->BenefFilter);
  EXPECT_EQ(list.FieldByName("UNN").AsString(), "600000011") << "on the document's provider";

  ASSERT_TRUE(list.Locate("ACCOUNT", "BY48AKBB30120000000000000001"));
  w->btnOK->click();
  model->AfterBeneficiaryLookup();
  EXPECT_EQ(Header().FieldByName("UNPPROVIDER").AsString(), "100000004");
  EXPECT_EQ(Header().FieldByName("BANKCODEPROVIDER").AsString(), "153001749");
  EXPECT_EQ(Header().FieldByName("ACCOUNTPROVIDER").AsString(), "BY48AKBB30120000000000000001");
  EXPECT_EQ(Header().FieldByName("NAMEPROVIDER").AsString(), "ОАО \"Энергосбыт\"");
}

}  // namespace
