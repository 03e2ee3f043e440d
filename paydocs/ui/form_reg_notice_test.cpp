// The correction request on the demo database: saving with the checks of its rows, the
// classification check of a row, rows with equal codes, the temporary keys of new rows, tying
// it to a statement line, the printed form and signing through the crypto stand-in.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/shared_sql.h"
#include "core/window_openers.h"
#include "framework/info_label.h"
#include "framework/qr_printer.h"
#include "paydocs/ui/form_class.h"
#include "paydocs/ui/form_class_notice.h"
#include "paydocs/ui/form_reg_notice.h"
#include "paydocs/ui/regdata_windows.h"
#include "paydocs/ui/regdata_test_helpers.h"
#include "paydocs/ui/rep_print_notice.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/key_password_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"

namespace {

using regdatatest::Boxes;

const QString kLine3 = QStringLiteral("10 9 1 1 1 0 0 1 10 3");
const QString kLine4 = QStringLiteral("10 9 1 1 1 0 0 1 10 4");

class NoticeTest : public regdatatest::RegDataTest {
 protected:
  TFormPtr<TfrmRegNotice> Open(int id) {
    auto w = CreateForm<TfrmRegNotice>();
    w->ErrorBeep = [] {};
    w->LoadDocument(id);
    return w;
  }
  // Appends a row of the ten codes with the amount, as the user fills it in the grid.
  static void AddRow(TfrmRegNotice& w, const QString& codes, const QString& total) {
    w.cdsItems.Append();
    const QStringList values = codes.split(u' ');
    for (int i = 0; i < 10; ++i) w.cdsItems.FieldByName(TfrmRegNotice::ClassFields()[i + 1]).SetAsString(values[i]);
    w.cdsItems.FieldByName(QStringLiteral("TOTALSUM")).SetAsString(total);
    w.cdsItems.Post();
  }
  static void SetReason(TfrmRegNotice& w, const QString& text) {
    if (w.ibqNotice.State() == data::DataSetState::Browse) w.ibqNotice.Edit();
    w.ibqNotice.FieldByName(QStringLiteral("ASSIGNMENT")).SetAsString(text);
  }
  QStringList StoredRows(int id) {
    const QVariant list = Scalar(QStringLiteral(
        "select list(R, '|') from (select ID || ':' || ARTICLE || '.' || SUBARTICLE || '.' || ITEM || '=' || "
        "cast(TOTALSUM as integer) || ',' || ISDOC as R from NOTICEITEM where MASTERID = %1 order by ID)").arg(id));
    return list.isNull() ? QStringList() : list.toString().split(u'|');
  }
  qint64 EDocsOf(int id) {
    return Scalar(QStringLiteral("select count(*) from EDOCTODOC L join EDOCDATA E on E.ID = L.EDOCID "
                                 "where L.DOCID = %1 and L.DOCTYPE = 'RNOT' and E.EDOCCODE = 3").arg(id))
        .toLongLong();
  }
};

TEST_F(NoticeTest, SavingChecksTheRowsAndLeavesTheRequestInStateZeroWithItsEDocument) {
  const struct {
    const char* name;
    QString reason;
    QStringList rows;  // "codes=amount"
    QString message;   // shown instead of saving; empty: saved
  } cases[] = {
      {"balanced rows", QStringLiteral("Перенос"), {kLine3 + "=100", kLine4 + "=-100"}, {}},
      {"unbalanced rows", QStringLiteral("Перенос"), {kLine3 + "=100", kLine4 + "=-50"},
       QStringLiteral("Сумма всех детальных строк должна быть равна 0!")},
      {"no rows", QStringLiteral("Перенос"), {}, QStringLiteral("Нет детальных строк.")},
      {"no reason", QStringLiteral("  "), {kLine3 + "=100", kLine4 + "=-100"}, QStringLiteral("Не заполнено основание!")},
      {"a pasted vertical tab goes out as a blank", QString::fromUtf8("Перенос\vсредств"), {kLine3 + "=100", kLine4 + "=-100"}, {}},
      {"letters outside windows-1251", QStringLiteral("Перенос Zürich 中"), {kLine3 + "=100", kLine4 + "=-100"},
       QStringLiteral("Поле \"Основание\" содержит знаки, которых нет в кодировке windows-1251: ü 中. Замените их: такой "
                      "текст нельзя ни сохранить, ни отправить.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = CreateForm<TfrmRegNotice>();
    w->ErrorBeep = [] {};
    const int id = w->RegisterNewDocument();
    w->LoadDocument(id);
    EXPECT_EQ(w->GetStateDocCode(), -1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Заявка на проведение небанковских операций:  Ошибочный_-1"));
    EXPECT_FALSE(w->dbmmASSIGNMENT->isReadOnly());
    SetReason(*w, c.reason);
    for (const QString& row : c.rows) AddRow(*w, row.section(u'=', 0, 0), row.section(u'=', 1));
    Boxes boxes;
    w->acSave->trigger();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
      EXPECT_EQ(Scalar(QStringLiteral("select STATEDOCCODE from NOTICE where ID = %1").arg(id)).toInt(), 0);
      EXPECT_EQ(StoredRows(id).size(), 2);
      EXPECT_EQ(EDocsOf(id), 1) << "the e-document was not rebuilt";
      EXPECT_EQ(w->GetStateDocCode(), 0);
      EXPECT_EQ(w->windowTitle(), QStringLiteral("Заявка на проведение небанковских операций:  Новый_0"));
      EXPECT_FALSE(w->acSave->isEnabled());
      EXPECT_EQ(w->stbPanels[2]->text(), QString()) << "an unsigned e-document names no signer";
    } else {
      EXPECT_EQ(boxes.Texts(), QStringList{c.message});
      EXPECT_EQ(Scalar(QStringLiteral("select STATEDOCCODE from NOTICE where ID = %1").arg(id)).toInt(), -1);
      EXPECT_TRUE(StoredRows(id).isEmpty());
      EXPECT_EQ(EDocsOf(id), 0);
      EXPECT_TRUE(w->acSave->isEnabled()) << "the changes must stay to be saved";
      EXPECT_EQ(w->ilblInfo->text(), c.message);
    }
  }
}

TEST_F(NoticeTest, AClassificationValueTheDirectoryRefusesStaysWithItsMessageUntilCorrected) {
  auto w = Open(1001);
  w->cdsItems.First();
  w->cdsItems.Edit();
  w->cdsItems.FieldByName(QStringLiteral("CHAPTER")).SetAsInteger(99);
  EXPECT_EQ(w->Errors(), QStringList{QStringLiteral("Не верно введен параметр: Гл.")});
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("CHAPTER")).AsInteger(), 99);
  w->cdsItems.FieldByName(QStringLiteral("ORGANIZATION")).SetAsInteger(4242);
  EXPECT_EQ(w->Errors().last(), QStringLiteral("Не верно введен параметр: Орг."));
  Boxes boxes;
  w->acSave->trigger();
  EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Не верно введен параметр: Орг.")});
  w->cdsItems.Edit();
  w->cdsItems.FieldByName(QStringLiteral("ORGANIZATION")).SetAsInteger(1001);
  w->cdsItems.FieldByName(QStringLiteral("CHAPTER")).SetAsInteger(10);
  EXPECT_TRUE(w->Errors().isEmpty());
}

TEST_F(NoticeTest, AnEditChangesOnlyItsOwnRowAndNewRowsGetKeysOfTheirOwn) {
  // Two rows with the same codes.
  Request(2001, 0, QStringLiteral("Перенос"), {kLine3 + ":100", kLine3 + ":-100"});
  const QStringList before = StoredRows(2001);
  ASSERT_EQ(before.size(), 2);
  auto w = Open(2001);
  w->cdsItems.First();
  w->cdsItems.Edit();
  w->cdsItems.FieldByName(QStringLiteral("ITEM")).SetAsInteger(5);
  w->cdsItems.Post();
  Boxes boxes;
  w->acSave->trigger();
  EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  QStringList expected = before;
  expected[0].replace(QStringLiteral("1.10.3="), QStringLiteral("1.10.5="));
  EXPECT_EQ(StoredRows(2001), expected);

  w->cdsItems.Append();
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("ID")).AsInteger(), -1);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("MASTERID")).AsInteger(), 2001);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("ORGANIZATION")).AsInteger(), 1001);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("CURRENCYCODE")).AsInteger(), 933);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("ISDOC")).AsInteger(), 0);
  w->cdsItems.Post();
  w->cdsItems.Append();
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("ID")).AsInteger(), -2);
  w->cdsItems.Cancel();
}

TEST_F(NoticeTest, AStatementLineTiesTheRequestAndReplacesTheSameTiedRow) {
  const QDate lastBankDay = LastBankDate();
  ASSERT_TRUE(lastBankDay.isValid());
  auto w = Open(1001);
  const int rows = w->cdsItems.RecordCount();
  testsupport::ModalAnswerer modal;
  const auto choose = [&](double credit) {
    payuitest::Then<TfrmClassNotice>(modal, [&, credit](TfrmClassNotice& picker) {
      EXPECT_EQ(picker.windowTitle(), QStringLiteral("Выбор классификации"));
      EXPECT_EQ(picker.dbgMain->Columns.Count(), 20);
      EXPECT_EQ(picker.dbgMain->Columns[0]->TitleCaption(), QStringLiteral("Опер."));
      EXPECT_FALSE(picker.dbgMain->Columns[5]->Visible()) << "the bank date is not shown";
      EXPECT_EQ(picker.deDate->Date(), lastBankDay);
      ASSERT_TRUE(picker.ibqMain.Locate(QStringLiteral("CREDITM"), credit));
      picker.btnOK->click();
    });
  };
  // The demo's statement: the credit of 250 and the write-offs of the day.
  choose(250);
  w->dbeDocNumEditButtons1Click();
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_EQ(w->ibqNotice.FieldByName(QStringLiteral("OPERDOCNUMOSTREL")).AsInteger(), 5077);
  EXPECT_EQ(w->ibqNotice.FieldByName(QStringLiteral("OPERDATE")).AsDate(), lastBankDay);
  EXPECT_EQ(w->ibqNotice.FieldByName(QStringLiteral("OPERCODE")).AsInteger(), 6);
  ASSERT_TRUE(w->cdsItems.Locate(QStringLiteral("ISDOC"), 1));
  const int tiedKey = w->cdsItems.FieldByName(QStringLiteral("ID")).AsInteger();
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("TOTALSUM")).AsFloat(), -250.0);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("ITEM")).AsInteger(), 4);
  EXPECT_EQ(w->cdsItems.RecordCount(), rows);

  // A write-off of the day: the same tied row takes it, at its amount.
  choose(0);
  w->dbeDocNumEditButtons1Click();
  ASSERT_TRUE(w->cdsItems.Locate(QStringLiteral("ISDOC"), 1));
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("ID")).AsInteger(), tiedKey);
  EXPECT_GT(w->cdsItems.FieldByName(QStringLiteral("TOTALSUM")).AsFloat(), 0);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("ITEM")).AsInteger(), 3);
  EXPECT_EQ(w->cdsItems.RecordCount(), rows);
  EXPECT_NE(w->ibqNotice.FieldByName(QStringLiteral("OPERDOCNUMOSTREL")).AsInteger(), 5077);

  // Cancelled: nothing changes.
  payuitest::Then<TfrmClassNotice>(modal, [](TfrmClassNotice& picker) { picker.btnCancel->click(); });
  const QString before = w->cdsItems.FieldByName(QStringLiteral("TOTALSUM")).AsString();
  w->dbeDocNumEditButtons1Click();
  ASSERT_TRUE(w->cdsItems.Locate(QStringLiteral("ISDOC"), 1));
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("TOTALSUM")).AsString(), before);
}

TEST_F(NoticeTest, ARequestWithoutRowsTiedToALineGetsTheTiedRowAppended) {
  Request(2001, 0, QStringLiteral("Перенос"));
  auto w = Open(2001);
  data::MemTable line;
  line.AddFieldDef(QStringLiteral("OSTRELNUMBER"), data::FieldType::Integer);
  line.AddFieldDef(QStringLiteral("BANKDATE"), data::FieldType::Date);
  line.AddFieldDef(QStringLiteral("VIEWOPERATION"), data::FieldType::String, 5);
  line.AddFieldDef(QStringLiteral("CHAPTER"), data::FieldType::Integer);
  line.AddFieldDef(QStringLiteral("DEBITM"), data::FieldType::Float);
  line.AddFieldDef(QStringLiteral("CREDITM"), data::FieldType::Float);
  line.CreateTable();
  line.Open();
  line.Append();
  line.FieldByName(QStringLiteral("OSTRELNUMBER")).SetAsInteger(9);
  line.FieldByName(QStringLiteral("BANKDATE")).SetAsDateTime(QDateTime(QDate(2024, 3, 4), QTime()));
  line.FieldByName(QStringLiteral("VIEWOPERATION")).SetAsString(QStringLiteral("01"));
  line.FieldByName(QStringLiteral("CHAPTER")).SetAsInteger(10);
  line.FieldByName(QStringLiteral("DEBITM")).SetAsFloat(75.5);
  line.FieldByName(QStringLiteral("CREDITM")).SetAsFloat(0);
  line.Post();
  w->TieToStatementLine(line);
  ASSERT_EQ(w->cdsItems.RecordCount(), 1);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("TOTALSUM")).AsFloat(), 75.5);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("ISDOC")).AsInteger(), 1);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("CHAPTER")).AsInteger(), 10);
  EXPECT_EQ(w->cdsItems.FieldByName(QStringLiteral("ID")).AsInteger(), -1);
  EXPECT_EQ(w->ibqNotice.FieldByName(QStringLiteral("OPERCODE")).AsInteger(), 1);
}

TEST_F(NoticeTest, ThePrintedRequestCarriesItsNumberAndDateInTheTitle) {
  Request(2012, 0, QStringLiteral("Уточнение кодов"), {kLine3 + ":-100", kLine4 + ":100"}, 12, QStringLiteral("'2024-03-05'"));
  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("notice.pdf"));
  QString section;
  const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString& s, const QString&) {
    section = s;
    printer.Generate();
    ASSERT_TRUE(printer.ExportToPdf(pdf));
  });
  auto w = Open(2012);
  w->acPrint->trigger();
  SetQRPreviewOpener(previous);
  EXPECT_EQ(section, QStringLiteral("DefaultPrinter"));
  EXPECT_FALSE(dm->ibqPrintNotice.Active());
  const auto words = testsupport::PdfWords(pdf);
  QStringList text;
  for (const auto& word : words) text << word.text;
  const QString all = text.join(u' ');
  EXPECT_TRUE(all.contains(QStringLiteral("№ 12 от 05.03.2024"))) << all.toStdString();
  for (const QString& expected : {QStringLiteral("Обращение получателя бюджетных средств"),
                                  QStringLiteral("о необходимости проведения корректировки расходов бюджета"),
                                  QStringLiteral("Основание: Уточнение кодов"), QStringLiteral("Вид операции Сумма"),
                                  QStringLiteral("Списано -100,00"), QStringLiteral("Зачислено 100,00"),
                                  QStringLiteral("933")})
    EXPECT_TRUE(all.contains(expected)) << expected.toStdString() << " in " << all.toStdString();
}

TEST_F(NoticeTest, SigningASavedRequestReloadsItReadOnlyWithTheSigner) {
  testsupport::CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
  Request(2001, -1, QStringLiteral("Перенос"), {kLine3 + ":100", kLine4 + ":-100"});
  auto w = Open(2001);
  EXPECT_FALSE(w->acOnSign->isEnabled()) << "no e-document yet";
  SetReason(*w, QStringLiteral("Перенос по ПП № 4"));
  Boxes boxes;
  w->acSave->trigger();
  ASSERT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  ASSERT_TRUE(w->acOnSign->isEnabled());
  EXPECT_FALSE(w->acUnOnSign->isEnabled());
  w->acOnSign->trigger();
  EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  EXPECT_EQ(w->ibqNotice.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger(), 1);
  EXPECT_EQ(w->stbPanels[2]->text(), QStringLiteral("тестовый пользователь alice"));
  EXPECT_TRUE(w->dbmmASSIGNMENT->isReadOnly());
  EXPECT_TRUE(w->dbdeDocDate->isReadOnly());
  EXPECT_FALSE(w->dbcbIsIndMonth->isEnabled());
  EXPECT_FALSE(w->dbeDocNumButton->isEnabled());
  EXPECT_FALSE(w->acOnSign->isEnabled());
  ASSERT_TRUE(w->acUnOnSign->isEnabled());

  // Withdrawn: unsigned and editable again.
  w->acUnOnSign->trigger();
  EXPECT_EQ(w->ibqNotice.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger(), 0);
  EXPECT_EQ(w->stbPanels[2]->text(), QString());
  EXPECT_FALSE(w->dbmmASSIGNMENT->isReadOnly());
  EXPECT_EQ(EDocsOf(2001), 1);
}

TEST_F(NoticeTest, TheMainWindowsCommandRegistersANewRequestAndShowsIt) {
  RegisterRegDataWindows();
  struct Unregister {
    ~Unregister() { TWindowOpeners::Instance().Unregister(QStringLiteral("TfrmRegNotice")); }
  } unregister;
  testsupport::ModalAnswerer modal;
  int shown = 0;
  payuitest::Then<TfrmRegNotice>(modal, [&](TfrmRegNotice& w) {
    shown = w.GetDocId();
    EXPECT_EQ(w.GetStateDocCode(), -1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Заявка на проведение небанковских операций:  Ошибочный_-1"));
    EXPECT_EQ(w.stbPanels[1]->text(), dm->GetOrgName());
    w.close();
  });
  Boxes boxes;
  QVariant result;
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmRegNotice"), {-1}, &result));
  EXPECT_TRUE(result.toBool());
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_GT(shown, 1001);
  EXPECT_EQ(Scalar(QStringLiteral("select DOCNUMBER from NOTICE where ID = %1").arg(shown)).toInt(), 2);
  EXPECT_TRUE(boxes.asked.isEmpty());
}

TEST_F(NoticeTest, TheOrganisationsButtonPicksALineForTheCurrentRowOfAnEditableRequest) {
  auto w = Open(1001);
  QStringList titles;
  for (const auto& c : w->dbgItems->Columns)
    if (c->Visible()) titles << c->TitleCaption();
  EXPECT_EQ(titles.join(u' '), QStringLiteral("Орг. Гл. Рд. ПРд. Вид Пар. Пр. ППр. Кат. Ст. ПСт. Эл. Сумма"));
  EXPECT_EQ(w->dbgItems->FooterText(w->ItemsColumn(QStringLiteral("TOTALSUM"))->Index()), QStringLiteral("0,00"));
  TColumnEh* org = w->ItemsColumn(QStringLiteral("ORGANIZATION"));
  ASSERT_TRUE(org);
  EXPECT_TRUE(org->AlwaysShowEditButton);
  EXPECT_TRUE(org->ReadOnly);
  testsupport::ModalAnswerer modal;
  payuitest::Then<TfrmClass>(modal, [&](TfrmClass& picker) {
    EXPECT_EQ(picker.RequestRows, &w->cdsItems);
    EXPECT_EQ(picker.Organization, 1001);
    EXPECT_EQ(picker.Source, 0);
    EXPECT_EQ(picker.DocDate, w->ibqNotice.FieldByName(QStringLiteral("DOCDATE")).AsDate());
    picker.reject();
  });
  org->OnEditButtonClick(*org);
  EXPECT_EQ(modal.answered(), 1);
  // A signed request offers nothing.
  Request(2002, 0, QStringLiteral("Перенос"), {kLine3 + ":100", kLine4 + ":-100"});
  EDocOf(2002, 1);
  auto signedOne = Open(2002);
  TColumnEh* locked = signedOne->ItemsColumn(QStringLiteral("ORGANIZATION"));
  locked->OnEditButtonClick(*locked);
  QApplication::processEvents();
  EXPECT_EQ(modal.answered() + modal.unexpected(), 1);
  EXPECT_FALSE(signedOne->nbInsert->isEnabled());
}

}  // namespace
