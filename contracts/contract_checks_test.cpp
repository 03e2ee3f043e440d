// The checks of a contract-terms record, on a record built in the module's memory tables
// (the provider directory of the demo database behind it), with a recording report.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextEdit>
#include <functional>

#include "contracts/contract_check_log.h"
#include "contracts/contracts_test_helpers.h"
#include "contracts/dm_contracts_add_info.h"
#include "data/field.h"

namespace {

class ContractChecks : public ContractsFixture {
 protected:
  void SetUp() override {
    ContractsFixture::SetUp();
    dm->IBDB.open();
    NewRecord();
  }
  // A record that passes every check.
  void NewRecord() {
    m.reset();
    m = std::make_unique<TDMContractsAddInfo>(*dm);
    m->NewContract();
    Header({{"CONTRACT_TITLE", QStringLiteral("Поставка")},
            {"CONTRACT_NUM", QStringLiteral("12")},
            {"CONTRACT_DATE", QDateTime(QDate(2024, 3, 1), QTime())},
            {"CONTRACT_PRICE", 200.0},
            {"PROVIDER_UNP", QStringLiteral("100000004")},
            {"PROVIDER_ACCOUNT", QStringLiteral("BY48AKBB30120000000000000001")},
            {"PROVIDER_BANKCODE", QStringLiteral("153001749")},
            {"PROVIDER_TITLE", QStringLiteral("ОАО \"Энергосбыт\"")},
            {"PAYMENT_PROC", QStringLiteral("По факту")},
            {"RESIDENT", 1},
            {"CONTRACT_EXECUTIONTERMDAYS", 10},
            {"TYPE_DAYS", 1}});
    AddItem(100.0, 1);
    AddItem(100.0, 2);
    AddPay(QStringLiteral("Авансовый"), 100.0);
  }
  void TearDown() override {
    m.reset();
    ContractsFixture::TearDown();
  }
  using Values = std::vector<std::pair<const char*, QVariant>>;
  void Set(data::MemTable& t, const Values& values) {
    if (!t.Editing()) t.Edit();
    for (const auto& [name, value] : values) t.FieldByName(QLatin1String(name)).SetValue(value);
    t.Post();
  }
  void Header(const Values& values) {
    m->MtContr.First();
    Set(m->MtContr, values);
  }
  void AddItem(double sum, int article) {
    m->ItemContrItems->Append();
    Set(m->MtContrItems, {{"CHAPTER", 10}, {"SECTION", 1}, {"SUBSECTION", 2}, {"DVIEW", 1}, {"PARAGRAPH", 0},
                          {"PROGRAM", 1}, {"SUBPROGRAM", 0}, {"ARTICLE", article}, {"SUBARTICLE", 3}, {"ITEM", 0},
                          {"TOTALSUM", sum}});
  }
  void Item(int row, const Values& values) {
    m->MtContrItems.SetRecNo(row);
    Set(m->MtContrItems, values);
  }
  void AddPay(const QString& type, double sum) {
    m->ItemContrPay->Append();
    Set(m->MtContrPay, {{"TYPE_PAY_TEXT", type}, {"DATE_PAY", QDateTime(QDate(2024, 4, 1), QTime())}, {"SUM_PAY", sum}});
  }
  bool Check() {
    log.Lines.clear();
    return m->CheckContract(&log, 9);
  }
  QStringList Errors() const {
    QStringList out;
    for (const auto& l : log.Lines)
      if (l.color == QColor(255, 0, 0) && !l.bold) out << l.text;
    return out;
  }

  std::unique_ptr<TDMContractsAddInfo> m;
  TRecordingCheckLog log;
};

TEST_F(ContractChecks, APassingRecordWritesItsSectionsInGreenAndTheStateInBold) {
  ASSERT_TRUE(Check()) << log.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(log.Texts(), (QStringList{"", "", "Договор:", "--успешно --", "", "Классификация:", "- успешно --", "",
                                      "График платежей:", "--успешно --", "", "Документ в состоянии: ",
                                      "   \"БЕЗ ОШИБОК\""}));
  const auto& last = log.Lines.back();
  EXPECT_TRUE(last.bold);
  EXPECT_EQ(last.size, 10);
  EXPECT_EQ(last.color, QColor(0, 128, 0));
  EXPECT_EQ(log.Lines[log.Lines.size() - 2].size, 10);
  EXPECT_FALSE(log.Lines[log.Lines.size() - 2].bold);
  EXPECT_EQ(log.Lines[3].color, QColor(0, 128, 0));
  EXPECT_EQ(log.Lines[2].size, 9);
  EXPECT_EQ(m->MtContrPay.FieldByName(QStringLiteral("TYPE_PAY")).AsInteger(), 1) << "the type code follows its text";
}

TEST_F(ContractChecks, EachRuleReportsItsOwnFinding) {
  struct Case {
    const char* name;
    std::function<void()> change;
    QStringList errors;
  };
  const std::vector<Case> cases = {
      {"no classification rows",
       [&] {
         while (!m->MtContrItems.IsEmpty()) m->MtContrItems.Delete();
       },
       {"Не указана классификация "}},
      {"a zero sum", [&] { Item(2, {{"TOTALSUM", 0.0}}); },
       {"Строка 2: Поле СУММА должно быть больше нуля .", "Сумма по классификации должна быть равна сумме договора."}},
      {"a negative sum stays out of the total", [&] { AddItem(-5.0, 3); }, {}},
      {"term and days both filled",
       [&] { Header({{"CONTRACT_EXECUTIONTERM", QDateTime(QDate(2025, 1, 1), QTime())}}); },
       {"Должно быть заполнено только одно поле. «Срок исполнения договора» или «количество дней»"}},
      {"neither term nor days", [&] { Header({{"CONTRACT_EXECUTIONTERMDAYS", QVariant()}}); },
       {"Срок исполнения договора или календарные дни должны быть заполнены."}},
      {"zero days", [&] { Header({{"CONTRACT_EXECUTIONTERMDAYS", 0}}); },
       {"Срок исполнения договора (календарные дни) - должен быть больше нуля."}},
      {"days without their type", [&] { Header({{"TYPE_DAYS", 3}}); }, {"Не заполнен признак \"тип дней\"."}},
      {"a resident flag out of range", [&] { Header({{"RESIDENT", 2}}); },
       {"Не заполнен признак \"РЕЗИДЕНТ\".", "Наименование банка поставщика должно быть заполнено."}},
      {"a provider's values from different directory rows",
       [&] { Header({{"PROVIDER_ACCOUNT", QStringLiteral("BY35AKBB36020000000000000030")}}); },
       {"Комбинация: УНП-СЧЁТ-КОД БАНКА не найдена в справочнике поставщиков."}},
      {"a provider compared without regard to letter case",
       [&] { Header({{"PROVIDER_ACCOUNT", QStringLiteral("by48akbb30120000000000000001")}}); }, {}},
      {"a provider whose account is at a closed bank",
       [&] {
         Header({{"PROVIDER_UNP", QStringLiteral("600000037")},
                 {"PROVIDER_ACCOUNT", QStringLiteral("BY50AKBB30120000000000000050")},
                 {"PROVIDER_BANKCODE", QStringLiteral("153001111")}});
       },
       {"Комбинация: УНП-СЧЁТ-КОД БАНКА не найдена в справочнике поставщиков."}},
      {"a non-resident without its provider",
       [&] {
         Header({{"RESIDENT", 0}, {"PROVIDER_UNP", QVariant()}, {"PROVIDER_TITLE", QVariant()},
                 {"PROVIDER_BANKNAME", QVariant()}, {"PROVIDER_ACCOUNT", QStringLiteral(" ")}});
       },
       {"Поле \"НАИМЕНОВАНИЕ\" должно быть заполнено.", "Наименование банка поставщика должно быть заполнено.",
        "Поле \"СЧЁТ ПОСТАВЩИКА\" должно быть заполнено."}},
      {"a non-resident needs no UNP",
       [&] {
         Header({{"RESIDENT", 0}, {"PROVIDER_UNP", QVariant()}, {"PROVIDER_BANKNAME", QStringLiteral("Bank")}});
       },
       {}},
      {"a missing title", [&] { Header({{"CONTRACT_TITLE", QVariant()}}); },
       {"Поле:  Предмет договора - должно быть заполнено."}},
      {"a missing chapter", [&] { Item(1, {{"CHAPTER", QVariant()}}); }, {"Строка 1: Поле: Гл - должно быть заполнено."}},
      {"budget code and year of wrong length", [&] { Item(1, {{"FINID", 901}, {"FINYEAR", 24}}); },
       {"Строка 1: неверно указан код бюджета (5 знаков).", "Строка 1: неверно указан год."}},
      {"codes too long",
       [&] { Item(2, {{"ARTICLE", 123}, {"SUBARTICLE", 100}, {"ITEM", 100}, {"DCATEGORY", 12}, {"SUBPROGRAM", 100}}); },
       {"Строка 2: поле \"ПП\" должно быть не более 2 цифр.",
        "Строка 2: поле \"Кт\" должно быть не более 1 цифры.", "Строка 2: поле \"Cт\" должно быть не более 2 цифр.",
        "Строка 2: поле \"ПCт\" должно быть не более 2 цифр.", "Строка 2: поле Эл должно быть не более 2 цифр."}},
      {"rows differing only in their sums",
       [&] {
         Item(2, {{"ARTICLE", 1}, {"TOTALSUM", 50.0}});
         AddItem(50.0, 9);
       },
       {"Дублирование строки: 1", "Дублирование строки: 2"}},
      {"advances above the price",
       [&] {
         Header({{"CONTRACT_PRICE", 100.0}});
         Item(1, {{"TOTALSUM", 50.0}});
         Item(2, {{"TOTALSUM", 50.0}});
         m->MtContrPay.First();
         Set(m->MtContrPay, {{"SUM_PAY", 60.0}});
         AddPay(QStringLiteral("Авансовый"), 50.0);
         AddPay(QStringLiteral("Расчёт   "), 500.0);
       },
       {"Сумма авансовых платежей не должна превышать сумму договора."}},
      {"settlements are not advances",
       [&] {
         m->MtContrPay.First();
         Set(m->MtContrPay, {{"TYPE_PAY_TEXT", QStringLiteral("Расчёт   ")}, {"SUM_PAY", 900.0}});
       },
       {}},
      {"a payment without its date",
       [&] {
         AddPay(QStringLiteral("Авансовый"), 10.0);
         Set(m->MtContrPay, {{"DATE_PAY", QVariant()}});
       },
       {"Строка 2: Поле:  Дата платежа - должно быть заполнено."}},
  };
  for (const Case& c : cases) {
    NewRecord();
    c.change();
    const bool ok = Check();
    EXPECT_EQ(Errors().join(QLatin1Char('\n')).toStdString(), c.errors.join(QLatin1Char('\n')).toStdString()) << c.name;
    EXPECT_EQ(ok, c.errors.isEmpty()) << c.name;
    EXPECT_EQ(log.Lines.back().text, ok ? QStringLiteral("   \"БЕЗ ОШИБОК\"") : QStringLiteral("   \"ОШИБОЧНЫЙ\"")) << c.name;
    if (!ok) {
      EXPECT_EQ(log.Lines.back().color, QColor(255, 0, 0)) << c.name;
    }
  }
}

TEST_F(ContractChecks, PositiveSumsAreRoundedInPlaceBeforeTheTotal) {
  Item(1, {{"TOTALSUM", 100.004}});
  Item(2, {{"TOTALSUM", 99.996}});
  EXPECT_TRUE(Check()) << Errors().join(QLatin1Char('\n')).toStdString();
  m->MtContrItems.First();
  EXPECT_DOUBLE_EQ(m->MtContrItems.FieldByName(QStringLiteral("TOTALSUM")).AsFloat(), 100.0);
  m->MtContrItems.Next();
  EXPECT_DOUBLE_EQ(m->MtContrItems.FieldByName(QStringLiteral("TOTALSUM")).AsFloat(), 100.0);

  // A sum that rounds to nothing counts as 0 and passed the zero rule.
  AddItem(0.004, 5);
  EXPECT_TRUE(Check()) << Errors().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ContractChecks, EmptyFieldsAreReportedOnlyWhileTheLogListExistsAndNoLogWritesNothing) {
  Header({{"CONTRACT_TITLE", QVariant()}});
  m->ListCol.ListCollection().removeIf([](const TStringsItem& l) { return l.DisplayName == QLatin1String("Log"); });
  EXPECT_FALSE(Check());
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(log.Lines.back().text, QStringLiteral("   \"ОШИБОЧНЫЙ\""));
  EXPECT_FALSE(m->CheckContract(nullptr, 8));
  Header({{"CONTRACT_TITLE", QStringLiteral("Поставка")}});
  EXPECT_TRUE(m->CheckContract(nullptr, 8));
}

TEST_F(ContractChecks, TheRichTextLogGivesEachLineItsFormatAndKeepsThePreviousOne) {
  QTextEdit edit;
  const QTextCharFormat before = edit.currentCharFormat();
  WriteLogLine(&edit, QStringLiteral("Договор:"), 9, false, QColor(0, 0, 0));
  WriteLogLine(&edit, QStringLiteral("   \"ОШИБОЧНЫЙ\""), 10, true, QColor(255, 0, 0));
  QTextBlock block = edit.document()->lastBlock();
  EXPECT_EQ(block.text(), QStringLiteral("   \"ОШИБОЧНЫЙ\""));
  EXPECT_EQ(block.blockFormat().textIndent(), 10);
  const QTextCharFormat f = block.begin().fragment().charFormat();
  EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(f.fontPointSize(), 10);
  EXPECT_EQ(f.fontWeight(), QFont::Bold);
  EXPECT_EQ(edit.document()->blockCount(), 2);
  EXPECT_EQ(edit.currentCharFormat().fontWeight(), before.fontWeight());
}

}  // namespace
