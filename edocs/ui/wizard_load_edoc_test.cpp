// The loading of XML e-document files, through the loader and through the wizard as a user
// drives it, against a fresh demo database, the real adapter library and the crypto stand-in.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QTest>

#include "common/codec.h"
#include "common/edoc_prop.h"
#include "common/msgbox.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "core/dm.h"
#include "core/wizards/button_edit.h"
#include "edocs/card_line.h"
#include "edocs/orvane_bodies.h"
#include "edocs/ui/edoc_loader.h"
#include "edocs/ui/registrar_test_helpers.h"
#include "edocs/ui/wizard_load_edoc.h"
#include "framework/html_preview.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/key_password_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/testsupport.h"

namespace {

using regtest::Count;
using regtest::Fixture;
using testsupport::Stream;

class RecordingContracts : public IContractsHook {
 public:
  RecordingContracts() : previous_(SetContractsHook(this)) {}
  ~RecordingContracts() override { SetContractsHook(previous_); }
  void ApplyContractAnswer(QIODevice&) override {}
  void ImportContractEDoc(int eDocId) override { imported << eDocId; }
  QList<int> imported;

 private:
  IContractsHook* previous_;
};

// The first element child of the node with that name, or none.
const XmlNode* Child(const XmlNode* node, const char* name) {
  for (const XmlNode* c : node->childElements())
    if (c->name() == QLatin1String(name)) return c;
  return nullptr;
}

class LoadEDoc : public regtest::Registrar {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    regtest::Registrar::SetUp();
    ASSERT_TRUE(stub.ok());
    library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
    QFile::copy(testsupport::SourceDir() + QStringLiteral("/edocs/ui/EDoc.xslt"), dir.file(QStringLiteral("EDoc.xslt")));
  }
  void TearDown() override {
    delete TfrmHtmlPreview::EmbeddedInstance();
    regtest::Registrar::TearDown();
  }

  // Signed by the stand-in over the element of that Id.
  QByteArray Signed(const QByteArray& envelope, const QString& box = QStringLiteral("CommonBox")) {
    Stream source(envelope), dest;
    EXPECT_TRUE(library.CSSignData(source.device, dest.device, box));
    return dest.data;
  }
  qint64 Stored() { return Count(Other(), "select count(*) from EDOCDATA") - demoEDocs; }

  testsupport::CryptoStub stub;
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
  RecordingContracts contracts;
};

// What a refused file raises; empty when nothing was raised.
QString Refusal(TEDocLoader& loader, const QString& path) {
  try {
    loader.LoadEDocFile(path);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

TEST_F(LoadEDoc, FilesThatAreRefusedStoreNothing) {
  TEDocLoader loader(*dm);
  QByteArray damaged = Signed(Fixture("contract72.xml"));
  const qsizetype data = damaged.indexOf("FileName=\"contract_72.xml\">") + 28;
  damaged.replace(data, 8, "!!!!!!!!");
  struct Case {
    const char* name;
    QByteArray bytes;
    QString refusal;  // the message begins with it; "%1" is the file's path
  };
  const Case cases[] = {
      {"no_tedoc.xml", Fixture("no_tedoc.xml"), QStringLiteral("Неизвестный формат файла: %1")},
      {"not_xml.xml", "<TEDoc><Signatures>", QStringLiteral("Неизвестный формат файла: %1")},
      {"other_unp.xml", Fixture("contract72_other_unp.xml"),
       QStringLiteral("УНП \"Биржевого договора\" отличается от текущего -  190000002 !")},
      {"unsigned.xml", Fixture("contract72_unsigned.xml"), QStringLiteral("У \"Биржевого договора\" нет подписей!")},
      {"damaged.xml", damaged, QStringLiteral("Данные ЭД повреждены!")},
  };
  for (const Case& c : cases) {
    const QString path = Received(c.name, c.bytes);
    EXPECT_EQ(Refusal(loader, path), c.refusal.contains(QLatin1String("%1")) ? c.refusal.arg(path) : c.refusal) << c.name;
    QStringList result;
    EXPECT_THROW(loader.LoadEDocWork(path, false, result), std::exception) << c.name;
  }
  EXPECT_EQ(Stored(), 0);
  EXPECT_TRUE(contracts.imported.isEmpty());

  // A kind of its own is taken as it is, signatures or none.
  Stream plain(testsupport::MakeEnvelope(library, testsupport::EnvelopeCard{}, QStringLiteral("a.pdf"), "%PDF"));
  QByteArray prepared = plain.data;
  loader.PrepareEDoc(prepared);
  EXPECT_EQ(prepared, plain.data);
}

TEST_F(LoadEDoc, AnExchangeContractGetsTheOwnersCardAndKeepsItsSignatures) {
  const QByteArray received = Signed(Fixture("contract72.xml"));
  const QString path = Received("contract 72.xml", received);
  QStringList result;
  const int id = TEDocLoader(*dm).LoadEDocWork(path, /*checkSignatures=*/false, result);
  ASSERT_GT(id, 0);
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(contracts.imported, QList<int>{id});
  EXPECT_EQ(result, (QStringList{QStringLiteral("Результат загрузки ЭД:"), QString(),
                                 QStringLiteral("Фaйл \"contract 72.xml\" - загружен успешно."),
                                 QStringLiteral("№ электронного документа - %1.").arg(id)}));
  EXPECT_EQ(result[2].at(1), QLatin1Char('a')) << "a Latin a";

  const QByteArray stored = Ecp(id);
  TEDocProp prop;
  prop.LoadFromBytes(stored);
  const TEDocInfo& card = prop.Card;
  EXPECT_EQ(card.DocType.DocTypeId, 72);
  EXPECT_EQ(card.DocNum(), QStringLiteral("Б-72/15"));
  EXPECT_EQ(card.DocType.DocName, QStringLiteral("Биржевой договор"));
  EXPECT_EQ(card.DocSource.Domen.DomenId, 24000);
  EXPECT_EQ(card.DocSource.Domen.DomenName(),
            Column(QStringLiteral("select DOMENNAME from V_DOMEN where DOMENCODE = 24000")).toString());
  EXPECT_EQ(card.DocSource.OrgInfo.UNP, QStringLiteral("190000001"));
  EXPECT_EQ(card.DocSource.OrgInfo.OrgName(), QStringLiteral("ГУ «Школа № 5»"));
  EXPECT_EQ(card.DocSource.OrgInfo.UNK, dm->Organization);
  EXPECT_EQ(card.DocSource.OrgInfo.FinId, CardFinId(dm->FinId));
  EXPECT_EQ(card.Addressee.Domen.DomenId, 22000);
  EXPECT_EQ(card.Addressee.Domen.DomenName(),
            Column(QStringLiteral("select DOMENNAME from V_DOMEN where DOMENCODE = 22000")).toString());
  const QString office = QStringLiteral("from V_MAINOPTIONS where UNN = '190000001' and BUDGET = %1 and FINID = %2")
                             .arg(dm->Budget)
                             .arg(dm->FinId);
  EXPECT_EQ(card.Addressee.OrgInfo.UNP, Column(QStringLiteral("select TREASURYUNN ") + office).toString());
  EXPECT_EQ(card.Addressee.OrgInfo.OrgName(), Column(QStringLiteral("select TREASURYNAME ") + office).toString());
  EXPECT_EQ(card.Addressee.OrgInfo.TreasuryCode, Column(QStringLiteral("select TREASURYCODE ") + office).toInt());
  EXPECT_FALSE(card.Addressee.OrgInfo.UNP.isEmpty());
  EXPECT_EQ(card.Addressee.OrgInfo.UNK, 0);
  EXPECT_EQ(card.Addressee.OrgInfo.FinId, CardFinId(dm->FinId));
  EXPECT_EQ(card.ViewDoc.ViewCode, dm->EDocViewCode(72));
  EXPECT_EQ(prop.FileName, QStringLiteral("contract_72.xml"));
  EXPECT_EQ(prop.SignCount, 1);

  // The received Signatures element is the envelope's last child, as it came.
  const auto storedDoc = XmlDocument::parse(stored);
  const auto receivedDoc = XmlDocument::parse(received);
  ASSERT_TRUE(storedDoc && receivedDoc);
  const std::vector<XmlNode*> children = storedDoc->root()->childElements();
  ASSERT_FALSE(children.empty());
  EXPECT_EQ(children.back()->name(), QStringLiteral("Signatures"));
  EXPECT_EQ(WriteXmlElement(*children.back()), WriteXmlElement(*Child(receivedDoc->root(), "Signatures")));
  EXPECT_EQ(std::count_if(children.begin(), children.end(), [](XmlNode* c) { return c->name() == QLatin1String("Signatures"); }), 1);

  // Apart from the element, the envelope is the library's own, byte for byte.
  Stream data, rebuilt;
  {
    Stream source(stored);
    library.CSExtractDataFromXMLEDoc(source.device, data.device);
  }
  data.device.seek(0);
  library.CSCreateXMLEDoc(win1251::toUnicode(TEDocInfo(card).SaveToString()), prop.FileName, data.device, rebuilt.device);
  QByteArray withoutSignatures = stored;
  const qsizetype from = withoutSignatures.indexOf("    <Signatures>");
  const qsizetype to = withoutSignatures.indexOf("</Signatures>\r\n") + 15;
  ASSERT_GT(from, 0);
  withoutSignatures.remove(from, to - from);
  EXPECT_EQ(regtest::WithoutId(withoutSignatures), regtest::WithoutId(rebuilt.data));
}

TEST_F(LoadEDoc, SignaturesAreCheckedOnlyWhenAsked) {
  // Signed over the data part, which the rebuilt card leaves as it was: the signature holds.
  const QByteArray own = Signed(Fixture("contract72.xml"), QStringLiteral("BodyBox"));
  QByteArray broken = own;
  const qsizetype value = broken.indexOf("<SignatureValue>") + 16;
  broken[value] = broken[value] == 'A' ? 'B' : 'A';
  const QString ownPath = Received("own.xml", own), brokenPath = Received("broken.xml", broken);
  TEDocLoader loader(*dm);
  QStringList result;

  EXPECT_THROW(loader.LoadEDocWork(brokenPath, true, result), ECSException);
  EXPECT_EQ(Stored(), 0);
  EXPECT_GT(loader.LoadEDocWork(ownPath, true, result), 0) << "a holding signature passes";
  EXPECT_GT(loader.LoadEDocWork(brokenPath, false, result), 0) << "unchecked, a broken one is stored";
  EXPECT_EQ(Stored(), 2);

  // Without the library nothing can be checked, so nothing is stored as checked.
  const Vossel none;
  dm->SetAdapter(&none);
  EXPECT_THROW(TEDocLoader(*dm).LoadEDocWork(Received("plain.xml", Fixture("letter.EDI")), true, result), ECSException);
  EXPECT_EQ(Stored(), 2);
  EXPECT_EQ(contracts.imported.size(), 2);
}

// ---------------------------------------------------------------- the wizard

class LoadEDocWizard : public LoadEDoc {
 protected:
  void SetUp() override {
    LoadEDoc::SetUp();
    wizard = CreateForm<TfrmWizardLoadEDoc>(nullptr, dm.get());
    wizard->resize(640, 480);
    wizard->show();
  }
  void TearDown() override {
    wizard.reset();
    LoadEDoc::TearDown();
  }
  void Type(const QString& path) {
    wizard->fedPath->clear();
    QTest::keyClicks(wizard->fedPath, path);
    wizard->UpdateActions();
  }

  testsupport::MessageBoxAnswerer boxes;
  TFormPtr<TfrmWizardLoadEDoc> wizard;
};

TEST_F(LoadEDocWizard, TheFilePageRefusesWhatItCannotLoad) {
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Загрузить ЭД"));
  EXPECT_EQ(wizard->GetCurrentPage(), wizard->tsFile);
  EXPECT_EQ(wizard->lblSmallCaption->text(), QStringLiteral("Выбор файла"));
  EXPECT_EQ(wizard->lblSmallInfo->text(), QStringLiteral("Выберите файл с ЭД, затем нажмите \"Далее\""));
  EXPECT_TRUE(wizard->cbCheckECP->isChecked());
  EXPECT_FALSE(wizard->btnNext->isEnabled()) << "no file yet";

  testsupport::FileDialogAnswerer files;
  const QString other = Received("other.xml", Fixture("contract72_other_unp.xml"));
  files.choose(other);
  wizard->fedPath->Button()->click();
  ASSERT_EQ(files.asked().size(), 1);
  EXPECT_EQ(files.asked()[0].filter, QStringLiteral("Все файлы (*.xml)|*.xml"));
  EXPECT_EQ(wizard->fedPath->text(), other);
  wizard->UpdateActions();
  ASSERT_TRUE(wizard->btnNext->isEnabled());
  wizard->btnNext->click();
  EXPECT_EQ(wizard->GetCurrentPage(), wizard->tsFile);
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains(QStringLiteral("190000002")));

  Type(dir.file(QStringLiteral("missing.xml")));
  EXPECT_FALSE(wizard->btnNext->isEnabled());
  const QString wrong = Received("wrong.xml", Fixture("no_tedoc.xml"));
  Type(wrong);
  wizard->btnNext->click();
  EXPECT_EQ(wizard->GetCurrentPage(), wizard->tsFile);
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_EQ(boxes.asked()[1].text, QStringLiteral("Неизвестный формат файла: ") + wrong + QStringLiteral("  "));
  EXPECT_EQ(TfrmHtmlPreview::EmbeddedInstance(), nullptr);
  EXPECT_EQ(Stored(), 0);
}

TEST_F(LoadEDocWizard, ACardIsShownAndTheFileStored) {
  Type(Received("contract 72.xml", Signed(Fixture("contract72.xml"))));
  wizard->btnNext->click();
  ASSERT_EQ(wizard->GetCurrentPage(), wizard->tsCheck) << (boxes.asked().isEmpty() ? "" : boxes.asked()[0].text.toStdString());
  EXPECT_EQ(wizard->lblSmallCaption->text(), QStringLiteral("Информация о документе"));
  EXPECT_EQ(wizard->lblSmallInfo->text(), QStringLiteral("Карточка электронного документа"));
  TfrmHtmlPreview* preview = TfrmHtmlPreview::EmbeddedInstance();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->parentWidget(), wizard->Panel1);
  const QString card = preview->wbBrowser->toPlainText();
  EXPECT_TRUE(card.contains(QStringLiteral("Карточка электронного документа"))) << card.toStdString();
  EXPECT_TRUE(card.contains(QStringLiteral("ГУ «Школа № 5»")));
  EXPECT_TRUE(card.contains(QStringLiteral("Биржевой договор (72)")));
  QApplication::processEvents();
  EXPECT_TRUE(wizard->grab().save(testsupport::TestOutputFolder(QStringLiteral("edocs")) + QStringLiteral("/load-edoc-card.png")));

  // Back and on again: the earlier preview goes.
  QPointer<TfrmHtmlPreview> first = preview;
  wizard->btnPrev->click();
  wizard->btnNext->click();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(wizard->Panel1->findChildren<TfrmHtmlPreview*>().size(), 1);

  QTest::mouseClick(wizard->cbCheckECP, Qt::LeftButton, {}, QPoint(4, wizard->cbCheckECP->height() / 2));
  EXPECT_FALSE(wizard->cbCheckECP->isChecked());
  wizard->btnNext->click();
  EXPECT_EQ(wizard->GetCurrentPage(), wizard->tsBigInfoPage);
  EXPECT_EQ(wizard->lblBigCaption->text(), QStringLiteral("Завершение работы"));
  EXPECT_EQ(wizard->lblBigInfo->text(), QStringLiteral("Операция завершена."));
  const int id = wizard->StoredEDocId();
  ASSERT_GT(id, 0);
  const QString memo = wizard->memBigInfo->toPlainText();
  EXPECT_TRUE(memo.startsWith(QStringLiteral("Результат загрузки ЭД:\n\nФaйл \"contract 72.xml\" - загружен успешно.")))
      << memo.toStdString();
  EXPECT_TRUE(memo.contains(QStringLiteral("№ электронного документа - %1.").arg(id)));
  EXPECT_EQ(contracts.imported, QList<int>{id});
  EXPECT_TRUE(boxes.asked().isEmpty());
  wizard->btnNext->click();
  EXPECT_EQ(wizard->ModalResult(), TfrmWizard::mrOk);
}

TEST_F(LoadEDocWizard, AFailedCheckStoresNothingAndEndsTheWizard) {
  QByteArray broken = Signed(Fixture("contract72.xml"));
  const qsizetype value = broken.indexOf("<SignatureValue>") + 16;
  broken[value] = broken[value] == 'A' ? 'B' : 'A';
  Type(Received("broken.xml", broken));
  wizard->btnNext->click();
  ASSERT_EQ(wizard->GetCurrentPage(), wizard->tsCheck);
  ASSERT_TRUE(wizard->cbCheckECP->isChecked());
  wizard->btnNext->click();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_FALSE(boxes.asked()[0].text.trimmed().isEmpty());
  EXPECT_EQ(wizard->ModalResult(), TfrmWizard::mrCancel);
  EXPECT_EQ(wizard->StoredEDocId(), -1);
  EXPECT_EQ(Stored(), 0);
  EXPECT_TRUE(contracts.imported.isEmpty());
}

}  // namespace
