// The purchase statement on the demo database: its checks and their balloon, the lists of
// earlier values, the provider pick, the document lock between two attachments, deleting, the
// printed amount in words and signing through the crypto stand-in.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include "core/window_openers.h"
#include "framework/qr_printer.h"
#include "paydocs/ui/form_reg_contr_stat.h"
#include "paydocs/ui/regdata_test_helpers.h"
#include "paydocs/ui/regdata_windows.h"
#include "reference/ui/provider_find.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/key_password_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"

namespace {

using regdatatest::Boxes;

class ContrStatTest : public regdatatest::RegDataTest {
 protected:
  TFormPtr<TfrmRegContrStat> Open(int id) {
    auto w = CreateForm<TfrmRegContrStat>();
    w->ErrorBeep = [] {};
    w->LoadDocument(id);
    return w;
  }
  // A statement of the test's own, in state 0 of the demo data set unless told otherwise.
  void Statement(int id, const QString& total, const QString& reason, const QString& provider,
                 const QString& kind = QStringLiteral("null"), int finId = 90100, int setId = 2) {
    Exec(QStringLiteral("insert into CONTRACTSTATEMENT (ID, SETID, FINID, OWNERID, DOCNUMBER, DOCDATE, ORGANIZATION, "
                        "PROVIDERNAME, TOTALSUM, REASON, KINDBUYING, STATEDOCCODE, USERNAME) values (%1, %2, %3, "
                        "190000001, %1, CURRENT_DATE, 1001, %4, %5, %6, %7, 0, 'SYSDBA')")
             .arg(id)
             .arg(setId)
             .arg(finId)
             .arg(provider, total, reason, kind));
  }
  static void Set(TfrmRegContrStat& w, const char* field, const QVariant& value) {
    if (w.ibqMain.State() == data::DataSetState::Browse) w.ibqMain.Edit();
    w.ibqMain.FieldByName(QLatin1String(field)).SetValue(value);
  }
  // The other attachment holds the statement's lock.
  void LockElsewhere(int id) {
    const qint64 other = Scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")).toLongLong();
    Exec(QStringLiteral("insert into DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) values ('COMP-B', "
                        "'ПЕТРОВ', %1, %2, 31)")
             .arg(other)
             .arg(id));
  }
  qint64 Locks(int id, bool mine) {
    return Scalar(QStringLiteral("select count(*) from DOCLOCKS where DOC_ID = %1 and DOC_TYPE = 31 and ATTACH_ID %2 %3")
                      .arg(id)
                      .arg(mine ? "=" : "<>")
                      .arg(dm->AttachmentId()))
        .toLongLong();
  }
  QString PrintedText(int id) {
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("statement.pdf"));
    const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString& section, const QString&) {
      EXPECT_EQ(section, QStringLiteral("DefaultPrinter"));
      printer.Generate();
      EXPECT_TRUE(printer.ExportToPdf(pdf));
    });
    Open(id)->acPrint->trigger();
    SetQRPreviewOpener(previous);
    EXPECT_FALSE(dm->ibqPrintContStat.Active());
    QStringList words;
    for (const auto& word : testsupport::PdfWords(pdf)) words << word.text;
    return words.join(u' ');
  }
};

TEST_F(ContrStatTest, EveryCheckRunsAndTheLaterMessageStandsInTheBalloon) {
  const struct {
    const char* name;
    QString total, reason, provider;
    bool clearDate;
    QString balloon;  // empty: passes
    const char* at;
  } cases[] = {
      {"complete", "2400", "'Поставка'", "'ОАО \"Энергосбыт\"'", false, {}, nullptr},
      {"0.004 reads back as 0.00", "0.004", "'Поставка'", "'ОАО'", false, QStringLiteral("Не указана сумма"), "dbeTotalSum"},
      {"no subject and no total", "null", "'  '", "'ОАО'", false, QStringLiteral("Не заполнен предмет договора"),
       "dbmmReason"},
      {"no date", "100", "'Поставка'", "'ОАО'", true, QStringLiteral("Не указана дата"), "dbdeDocDate"},
      {"no provider: the date is not examined", "100", "'Поставка'", "null", true, QStringLiteral("Не заполнен поставщик"),
       "dbeProviderName"},
  };
  int id = 3000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Statement(++id, c.total, c.reason, c.provider);
    auto w = Open(id);
    if (c.clearDate) Set(*w, "DOCDATE", QVariant());
    EXPECT_EQ(w->ValidateDocument(), c.balloon.isEmpty());
    if (c.balloon.isEmpty()) continue;
    EXPECT_EQ(w->zBall->Prompt(), QStringList{c.balloon});
    EXPECT_EQ(w->CheckMessages.last(), c.balloon);
    EXPECT_EQ(w->zBall->Title(), QStringLiteral("Ошибка !!!"));
    ASSERT_TRUE(w->BalloonControl);
    EXPECT_EQ(w->BalloonControl->objectName(), QLatin1String(c.at));
    if (c.total == "null") {
      EXPECT_EQ(w->CheckMessages, (QStringList{QStringLiteral("Не указана сумма"), c.balloon})) << "both checks ran";
    }
  }
}

TEST_F(ContrStatTest, ASavedStatementIsInStateZeroWithItsEDocumentAndAFailedCheckWritesNothing) {
  auto w = CreateForm<TfrmRegContrStat>();
  w->ErrorBeep = [] {};
  const int id = w->RegisterNewDocument();
  w->LoadDocument(id);
  EXPECT_EQ(w->GetStateDocCode(), -1);
  EXPECT_EQ(w->windowTitle().left(33), QStringLiteral("Регистрация заявления о закупке: "));
  EXPECT_FALSE(w->dbmmReason->isReadOnly());
  Set(*w, "REASON", QStringLiteral("Канцелярские товары"));
  EXPECT_EQ(w->LbCount->text(), QStringLiteral("(19)"));
  w->acSave->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("select STATEDOCCODE from CONTRACTSTATEMENT where ID = %1").arg(id)).toInt(), -1)
      << "no total, no provider: nothing written";
  Set(*w, "TOTALSUM", 150.5);
  Set(*w, "PROVIDERNAME", QStringLiteral("ООО \"Канцтовары\""));
  ASSERT_TRUE(w->acSave->isEnabled());
  w->acSave->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("select STATEDOCCODE || ':' || TOTALSUM || ':' || PROVIDERNAME from CONTRACTSTATEMENT "
                                  "where ID = %1").arg(id)).toString(),
            QStringLiteral("0:150.50:ООО \"Канцтовары\""));
  EXPECT_EQ(w->ibqMain.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger(), 0) << "e-document rebuilt";
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from V_ECPDOCS where DOCTYPE = 'STAT' and DOCID = %1 and EDOCCODE = 31")
                       .arg(id)).toInt(), 1);
  EXPECT_FALSE(w->acSave->isEnabled());
}

TEST_F(ContrStatTest, TheCurrencyCodeTakesThreeDigitsAndTheSumsOnlyAmounts) {
  auto w = CreateForm<TfrmRegContrStat>();
  w->ErrorBeep = [] {};
  const int id = w->RegisterNewDocument();
  w->LoadDocument(id);
  w->show();
  Set(*w, "REASON", QStringLiteral("Канцелярские товары"));
  Set(*w, "PROVIDERNAME", QStringLiteral("ООО \"Канцтовары\""));
  struct Case {
    TDBEdit* editor;
    const char* keys;
    const char* shown;
    bool told;  // the balloon says why a key was not taken
  };
  const Case cases[] = {
      {w->dbeCurrCode, "8a", "8", true},
      {w->dbeCurrCode, "-840", "840", true},
      {w->dbeCurrCode, "84012", "840", true},
      {w->dbeTotalSum, "1e3", "13", false},  // the money keys drop the letter themselves
      {w->dbeTotalSum, "12,345", "12,34", false},  // and keep two decimals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto windows = c.editor->OnRefused;
    QStringList told;
    c.editor->OnRefused = [&](TDBEdit& e, const QString& text) {
      told << text;
      windows(e, text);
      EXPECT_EQ(w->zBall->Prompt(), QStringList{text});
    };
    c.editor->setFocus();
    c.editor->selectAll();
    QTest::keyClick(c.editor, Qt::Key_Delete);
    QTest::keyClicks(c.editor, QLatin1String(c.keys));
    c.editor->OnRefused = windows;
    EXPECT_EQ(c.editor->text(), QLatin1String(c.shown));
    EXPECT_EQ(!told.isEmpty(), c.told) << told.join(u'|').toStdString();
  }
  w->acSave->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("select STATEDOCCODE || ':' || CURRENCYCODE || ':' || TOTALSUM from CONTRACTSTATEMENT "
                                  "where ID = %1").arg(id)).toString(),
            QStringLiteral("0:840:12.34"));
}

TEST_F(ContrStatTest, TheListsHoldTheValuesOfTheDataSetAndFinanceBodyAndTheProviderPickWritesItsRow) {
  Statement(3101, "1", "'а'", "null", QStringLiteral("'Конкурс ''Лучший'''"));
  Statement(3102, "1", "'а'", "null", QStringLiteral("'Чужой ФО'"), 90200);
  Statement(3103, "1", "'а'", "null", QStringLiteral("'Чужой набор'"), 90100, 1);
  auto w = Open(3101);
  QStringList kinds;
  for (int i = 0; i < w->dbcbKindBuy->count(); ++i) kinds << w->dbcbKindBuy->itemText(i);
  EXPECT_TRUE(kinds.contains(QStringLiteral("Конкурс 'Лучший'"))) << kinds.join(u'|').toStdString();
  EXPECT_TRUE(kinds.contains(QStringLiteral("Процедура закупки из одного источника"))) << "the demo's";
  EXPECT_FALSE(kinds.contains(QStringLiteral("Чужой ФО")));
  EXPECT_FALSE(kinds.contains(QStringLiteral("Чужой набор")));
  EXPECT_TRUE(w->dbcbCalcInfo->findText(QStringLiteral("По тарифам")) >= 0);
  EXPECT_TRUE(w->dbcbBasisInfo->findText(QStringLiteral("Договор № 15")) >= 0);

  w->UnlockForm();
  testsupport::ModalAnswerer modal;
  QString filter;
  payuitest::Then<TfrmProviderFind>(modal, [&](TfrmProviderFind& find) {
    filter = find.List()->Filter();
    ASSERT_TRUE(find.List()->Locate(QStringLiteral("ACCOUNT"), QStringLiteral("BY48AKBB30120000000000000001")));
    find.btnOK->click();
  });
  w->dbeProviderNameButton->trigger();
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_EQ(filter, QStringLiteral("([FB] = 'PR_B  ')"));
  EXPECT_EQ(w->ibqMain.FieldByName(QStringLiteral("PROVIDERNAME")).AsString(), QStringLiteral("ОАО \"Энергосбыт\""));
  EXPECT_EQ(w->ibqMain.FieldByName(QStringLiteral("BANKCODEPROVIDER")).AsString(), QStringLiteral("153001749"));
  EXPECT_EQ(w->ibqMain.FieldByName(QStringLiteral("ACCOUNTPROVIDER")).AsString(),
            QStringLiteral("BY48AKBB30120000000000000001"));
}

TEST_F(ContrStatTest, AStatementOpenElsewhereOpensReadOnlyAndTheLockGoesWithTheWindow) {
  RegisterRegDataWindows();
  Statement(3201, "100", "'Поставка'", "'ОАО'");
  testsupport::ModalAnswerer modal;
  Boxes boxes;
  LockElsewhere(3201);
  payuitest::Then<TfrmRegContrStat>(modal, [&](TfrmRegContrStat& w) {
    EXPECT_TRUE(w.LockedByOther);
    EXPECT_TRUE(w.ReadOnly);
    EXPECT_TRUE(w.dbmmReason->isReadOnly());
    EXPECT_FALSE(w.acPrint->isEnabled());
    EXPECT_FALSE(w.acUnOnSign->isEnabled());
    EXPECT_FALSE(w.acDel->isEnabled());
    w.reject();
  });
  QVariant result;
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowContrStat"), {3201}, &result));
  EXPECT_EQ(modal.answered(), 1);
  ASSERT_EQ(boxes.asked.size(), 1);
  EXPECT_TRUE(boxes.asked.first().text.contains(QStringLiteral("ПЕТРОВ"))) << boxes.Texts().join(u'\n').toStdString();
  EXPECT_EQ(Locks(3201, false), 1) << "the other's lock is left alone";

  // Free: held while open, released on closing.
  Statement(3202, "100", "'Поставка'", "'ОАО'");
  qint64 held = -1;
  payuitest::Then<TfrmRegContrStat>(modal, [&](TfrmRegContrStat& w) {
    held = Locks(3202, true);
    EXPECT_FALSE(w.ReadOnly);
    EXPECT_TRUE(w.acPrint->isEnabled());
    w.reject();
  });
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowContrStat"), {3202}, &result));
  EXPECT_EQ(held, 1);
  EXPECT_EQ(Locks(3202, true), 0);

  // Deleted: the row and its lock are gone.
  Statement(3203, "100", "'Поставка'", "'ОАО'");
  Exec(QStringLiteral("insert into EDOCDATA (ID, EDOCCODE, SIGNCOUNT) values (7203, 31, 0)"));
  Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (7203, 3203, 'STAT')"));
  boxes.answers = {mb::IDYES};
  payuitest::Then<TfrmRegContrStat>(modal, [&](TfrmRegContrStat& w) {
    ASSERT_TRUE(w.acDel->isEnabled());
    w.acDel->trigger();
    EXPECT_EQ(Locks(3203, true), 0);
  });
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowContrStat"), {3203}, &result));
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from CONTRACTSTATEMENT where ID = 3203")).toInt(), 0);
  EXPECT_EQ(Locks(3203, true), 0);
  TWindowOpeners::Instance().Unregister(QStringLiteral("ShowContrStat"));
  TWindowOpeners::Instance().Unregister(QStringLiteral("ShowReqToCancel"));
  TWindowOpeners::Instance().Unregister(QStringLiteral("TfrmRegNotice"));
}

TEST_F(ContrStatTest, ThePrintedAmountInWordsHasKopecksExceptForCurrency974) {
  Statement(3301, "1234.56", "'Поставка бумаги'", "'ОАО'", QStringLiteral("'Запрос ценовых предложений'"));
  const QString rubles = PrintedText(3301);
  for (const QString& expected :
       {QStringLiteral("ЗАЯВЛЕНИЕ"), QStringLiteral("о проведенной процедуре закупки"), QStringLiteral("1. УНК 1001"),
        QStringLiteral("3. Наименование предмета довора Поставка бумаги"),
        QStringLiteral("4. Вид примененной процедуры закупки"), QStringLiteral("Запрос ценовых предложений"),
        QStringLiteral("1 234,56"),
        QStringLiteral("56 копеек"), QStringLiteral("Руководитель"), QStringLiteral("Главный бухгалтер")})
    EXPECT_TRUE(rubles.contains(expected)) << expected.toStdString() << " in " << rubles.toStdString();
  dm->CurrencyCode = 974;
  const QString old = PrintedText(3301);
  EXPECT_TRUE(old.contains(QStringLiteral("Одна тысяча двести тридцать четыре"))) << old.toStdString();
  EXPECT_FALSE(old.contains(QStringLiteral("копе"))) << old.toStdString();
  EXPECT_TRUE(old.contains(QStringLiteral("974")));
}

TEST_F(ContrStatTest, SigningASavedStatementReloadsItReadOnly) {
  testsupport::CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
  Statement(3401, "100", "'Поставка'", "'ОАО'");
  auto w = Open(3401);
  EXPECT_FALSE(w->acOnSign->isEnabled()) << "no e-document yet";
  Set(*w, "COUNTRY", QStringLiteral("Беларусь"));
  Boxes boxes;
  w->acSave->trigger();
  ASSERT_TRUE(w->acOnSign->isEnabled());
  w->acOnSign->trigger();
  EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  EXPECT_EQ(w->ibqMain.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger(), 1);
  EXPECT_TRUE(w->ReadOnly);
  EXPECT_TRUE(w->dbmmReason->isReadOnly());
  EXPECT_FALSE(w->dbeProviderNameButton->isEnabled());
  EXPECT_FALSE(w->acOnSign->isEnabled());
  EXPECT_FALSE(w->acDel->isEnabled());
  EXPECT_TRUE(w->acUnOnSign->isEnabled());
}

}  // namespace

TEST_F(ContrStatTest, TheSubjectAndCountryTakeWhatTheirColumnsHoldAndTheCounterStopsThere) {
  Statement(3301, "100", "null", "'ОАО'");
  auto w = Open(3301);
  w->UnlockForm();
  w->show();
  const QString full = QString(250, u'p') + QStringLiteral("LongT");
  w->dbmmReason->setFocus();
  QTest::keyClicks(w->dbmmReason, QString(250, u'p'));
  QTest::keyClicks(w->dbmmReason, QStringLiteral("LongTail"));
  EXPECT_EQ(w->LbCount->text(), QStringLiteral("(255)"));
  EXPECT_EQ(w->dbmmReason->toPlainText(), full);
  // Pasted in the middle: what does not fit is dropped where it went in, the rest stays.
  QTextCursor cursor = w->dbmmReason->textCursor();
  cursor.setPosition(10);
  w->dbmmReason->setTextCursor(cursor);
  w->dbmmReason->insertPlainText(QStringLiteral("ВСТАВКА"));
  EXPECT_EQ(w->dbmmReason->toPlainText(), full);
  EXPECT_EQ(w->LbCount->text(), QStringLiteral("(255)"));
  w->dbeCountry->setFocus();
  QTest::keyClicks(w->dbeCountry, QString(120, u'Z'));
  EXPECT_EQ(w->dbeCountry->text(), QString(100, u'Z'));
  w->acSave->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("select STATEDOCCODE || ':' || char_length(REASON) || ':' || REASON || ':' || COUNTRY "
                                  "from CONTRACTSTATEMENT where ID = 3301")).toString(),
            QStringLiteral("0:255:") + full + u':' + QString(100, u'Z'));
}

TEST_F(ContrStatTest, LongTextsPrintOnLinesOfTheirOwnAboveTheirCaptions) {
  // A provider name of 140 characters and a subject of 255, both of words of their own.
  QStringList nameWords, subjectWords;
  for (int i = 0; nameWords.join(u' ').size() < 140; ++i) nameWords << QStringLiteral("Пост%1").arg(i, 2, 10, QLatin1Char('0'));
  for (int i = 0; subjectWords.join(u' ').size() < 255; ++i) subjectWords << QStringLiteral("Пред%1").arg(i, 2, 10, QLatin1Char('0'));
  const QString name = nameWords.join(u' ').left(140);
  const QString subject = subjectWords.join(u' ').left(255);
  Statement(3401, "1500", QLatin1Char('\'') + subject + QLatin1Char('\''), QLatin1Char('\'') + name + QLatin1Char('\''));
  const QString out = testsupport::TestOutputFolder(QStringLiteral("purchase-statement"));
  const QString pdf = out + QStringLiteral("/long-texts.pdf");
  const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString&, const QString&) {
    printer.Generate();
    EXPECT_TRUE(printer.ExportToPdf(pdf));
  });
  Open(3401)->acPrint->trigger();
  SetQRPreviewOpener(previous);
  ASSERT_TRUE(testsupport::PdfToPng(pdf, out, QStringLiteral("long-texts")));
  const auto words = testsupport::PdfWords(pdf);
  double nameBottom = 0, subjectBottom = 0, nameTop = 1e9;
  int nameCount = 0, subjectCount = 0;
  for (const auto& w : words) {
    if (w.text.startsWith(QStringLiteral("Пост"))) {
      ++nameCount;
      nameBottom = std::max(nameBottom, w.yMax);
      nameTop = std::min(nameTop, w.yMin);
    }
    if (w.text.startsWith(QStringLiteral("Пред"))) {
      ++subjectCount;
      subjectBottom = std::max(subjectBottom, w.yMax);
    }
  }
  const auto count = [](const QString& text, const QString& prefix) {
    return int(text.split(u' ').filter(QRegularExpression(QLatin1Char('^') + prefix)).size());
  };
  EXPECT_EQ(nameCount, count(name, QStringLiteral("Пост"))) << "every word of the name printed";
  EXPECT_EQ(subjectCount, count(subject, QStringLiteral("Пред"))) << "every word of the subject printed";
  const auto captionTop = [&](const QString& word, double after) {
    for (const auto& w : words)
      if (w.text == word && w.yMin > after) return w.yMin;
    return -1.0;
  };
  // The subject's caption "(с указанием ..." and the provider's "(наименование поставщика ...".
  const double subjectCaption = captionTop(QStringLiteral("указанием"), 0);
  ASSERT_GT(subjectCaption, 0);
  // A glyph's box may touch the next line's by a fraction of a point; a line under its caption
  // would be a whole line lower.
  constexpr double kTouch = 1.0;
  EXPECT_LT(subjectBottom, subjectCaption + kTouch) << "the subject ends above its caption";
  const double itemFour = captionTop(QStringLiteral("4."), 0);
  EXPECT_GT(itemFour, subjectCaption) << "what follows moved down with it";
  const double providerCaptionTop = captionTop(QStringLiteral("поставщика"), nameTop);
  ASSERT_GT(providerCaptionTop, 0);
  EXPECT_LT(nameBottom, providerCaptionTop + kTouch) << "the provider's name ends above its caption";
  const double country = captionTop(QStringLiteral("(страна"), nameBottom);
  EXPECT_GT(country, providerCaptionTop);
  EXPECT_EQ(testsupport::PdfPageCount(words), 1) << "the form still fits its page";
}
