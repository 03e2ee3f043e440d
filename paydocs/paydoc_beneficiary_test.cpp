// The beneficiary routines on a register window's header over the demo database, and the
// status combo boxes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "paydocs/paydoc_beneficiary.h"
#include "paydocs/paydocs_test_helpers.h"

namespace {

class Beneficiaries : public paytest::DemoDatabase {
 protected:
  void SetUp() override {
    paytest::DemoDatabase::SetUp();
    status.addItems({QString(), QStringLiteral("Юридическое лицо"), QStringLiteral("Индивидуальный предприниматель"),
                     QStringLiteral("Физическое лицо")});
  }
  data::MemTable& Header() { return docs->mtDoc; }
  QString Field(const char* name) { return Header().FieldByName(QLatin1String(name)).AsString(); }
  void Set(std::initializer_list<std::pair<const char*, const char*>> values) {
    if (Header().State() == data::DataSetState::Browse) Header().Edit();
    for (const auto& [name, value] : values)
      if (value) Header().FieldByName(QLatin1String(name)).SetAsString(QString::fromUtf8(value));
      else Header().FieldByName(QLatin1String(name)).Clear();
    Header().Post();
  }
  QComboBox status;
};

TEST_F(Beneficiaries, ACollectingAgencyBecomesTheActualBeneficiary) {
  docs->Load(1008);
  Set({{"BANKCODEPROVIDER", "153001749"}, {"ACCOUNTPROVIDER", "BY35AKBB36020000000000000030"},
       {"UNPPROVIDER", "100000063"}, {"FBENEF_UNN", nullptr}, {"FBENEF_NAME", nullptr}});
  EXPECT_TRUE(SetAgencyActualBeneficiary(docs->doc));
  EXPECT_EQ(Field("FBENEF_UNN"), QStringLiteral("100000063"));
  EXPECT_EQ(Field("FBENEF_NAME"), QStringLiteral("Коммунальное унитарное предприятие \"Водоканал\""));
  EXPECT_EQ(Field("UNPPROVIDER"), QStringLiteral("600000024")) << "the agency's provider";
  EXPECT_EQ(Header().State(), data::DataSetState::Browse);

  EXPECT_FALSE(SetAgencyActualBeneficiary(docs->doc)) << "an actual beneficiary is there already";
  Set({{"FBENEF_UNN", nullptr}, {"UNPPROVIDER", "100000064"}});
  EXPECT_FALSE(SetAgencyActualBeneficiary(docs->doc)) << "not the agency's UNP";
  Set({{"UNPPROVIDER", nullptr}});
  EXPECT_FALSE(SetAgencyActualBeneficiary(docs->doc));
  EXPECT_TRUE(Header().FieldByName(QStringLiteral("FBENEF_UNN")).IsNull());
}

TEST_F(Beneficiaries, AnOffBudgetRecipientsAccountFillsBothBeneficiaries) {
  docs->Load(1010);
  Set({{"BANKCODEPROVIDER", "153001749"}, {"ACCOUNTPROVIDER", "BY56AKBB36029700000000000040"},
       {"UNPPROVIDER", nullptr}, {"NAMEPROVIDER", nullptr}, {"FBENEF_UNN", nullptr}, {"FBENEF_NAME", nullptr}});
  EXPECT_TRUE(FillAgencyBeneficiary(docs->doc, &status, 1));
  EXPECT_EQ(Field("UNPPROVIDER"), QStringLiteral("100000089"));
  EXPECT_EQ(Field("NAMEPROVIDER"), QStringLiteral("Главное управление казначейства (ВБС)"));
  EXPECT_EQ(Field("FBENEF_STATUS"), QStringLiteral("INN"));
  EXPECT_EQ(status.currentIndex(), 1);
  EXPECT_EQ(Field("FBENEF_UNN"), QStringLiteral("100000076"));
  EXPECT_EQ(Field("FBENEF_NAME"), QStringLiteral("Отдел образования Центрального района"));
  EXPECT_EQ(Header().State(), data::DataSetState::Edit) << "posted and put back into edit";
  EXPECT_FALSE(dm->MtVBenef.Filtered());
  EXPECT_TRUE(dm->MtVBenef.Filter().isEmpty());

  // Kind 2 looks among the local budget's and the agencies' accounts: none has this one, and
  // the stored actual beneficiary is not on that list either.
  EXPECT_TRUE(FillAgencyBeneficiary(docs->doc, &status, 2));
  EXPECT_TRUE(Field("FBENEF_UNN").isEmpty());
  EXPECT_TRUE(Header().FieldByName(QStringLiteral("FBENEF_STATUS")).IsNull());
  EXPECT_EQ(status.currentIndex(), 0);
  EXPECT_FALSE(dm->MtVBenef.Filtered());

  Header().Post();
  Set({{"ACCOUNTPROVIDER", "BY21AKBB30120000000000000002"}});
  EXPECT_FALSE(FillAgencyBeneficiary(docs->doc, &status, 1)) << "no 360297 at the ninth character";
  Set({{"ACCOUNTPROVIDER", "BY51AKBB36029700000000000041"}});
  EXPECT_FALSE(FillAgencyBeneficiary(docs->doc, &status, 1)) << "not on the off-budget recipients' list";
  EXPECT_FALSE(dm->MtVBenef.Filtered());
  // An apostrophe in the bank code reaches the filter as a literal, not as its end.
  Set({{"ACCOUNTPROVIDER", "BY56AKBB36029700000000000040"}, {"BANKCODEPROVIDER", "153'001749"}});
  EXPECT_TRUE(FillAgencyBeneficiary(docs->doc, &status, 1));
  EXPECT_TRUE(Field("FBENEF_UNN").isEmpty());
}

TEST_F(Beneficiaries, TheBankNameFollowsTheRegister) {
  docs->Load(1008);
  Set({{"BANKCODEPROVIDER", "153001749"}, {"NAMEBANKPROVIDER", "старое имя"}});
  RefreshBankName(docs->doc, 1);
  EXPECT_EQ(Field("NAMEBANKPROVIDER"), QStringLiteral("старое имя")) << "a sent document keeps its name";
  RefreshBankName(docs->doc, 0);
  EXPECT_EQ(Field("NAMEBANKPROVIDER"), QStringLiteral("ОАО \"ДЕМОБАНК\""));
  EXPECT_EQ(Header().State(), data::DataSetState::Browse);
}

TEST_F(Beneficiaries, StatusCombos) {
  docs->Load(1008);
  QComboBox beneficiary;
  beneficiary.addItems({QStringLiteral("Юридическое лицо"), QStringLiteral("ИП")});
  beneficiary.setCurrentIndex(1);
  SetBeneficiaryStatus(docs->doc, &beneficiary);
  EXPECT_EQ(Field("BENEFICIARYSTATUS"), QStringLiteral("INI"));
  EXPECT_EQ(beneficiary.palette().color(QPalette::Text), QColor(Qt::black));
  beneficiary.setCurrentIndex(-1);
  SetBeneficiaryStatus(docs->doc, &beneficiary);
  EXPECT_EQ(Field("BENEFICIARYSTATUS"), QStringLiteral("INI"));
  EXPECT_EQ(beneficiary.palette().color(QPalette::Text), QColor(Qt::red));

  const char* statuses[] = {nullptr, "INN", "INI", "INP"};
  for (int i = 0; i < 4; ++i) {
    status.setCurrentIndex(i);
    SetFBenefStatus(docs->doc, &status);
    if (statuses[i]) EXPECT_EQ(Field("FBENEF_STATUS"), QLatin1String(statuses[i]));
    else EXPECT_TRUE(Header().FieldByName(QStringLiteral("FBENEF_STATUS")).IsNull());
    Header().Post();
    status.setCurrentIndex(-1);
    QLabel label;
    ShowFBenefStatus(docs->doc, &status, &label);
    EXPECT_EQ(status.currentIndex(), i);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::black));
  }
  Set({{"FBENEF_STATUS", "XYZ"}});
  QLabel label;
  ShowFBenefStatus(docs->doc, &status, &label);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(status.currentIndex(), 3) << "an unknown status leaves the combo";
}

}  // namespace
