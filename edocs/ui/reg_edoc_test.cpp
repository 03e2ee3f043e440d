// The registration dialog driven offscreen as a user drives it, against a fresh demo database
// and the real adapter library: the field rules, a plain file, consignment notes, acceptance
// acts, contract terms and the kind choice, and Ctrl+W.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

#include "common/codec.h"
#include "common/edi_container.h"
#include "common/file_dialog.h"
#include "common/logsink.h"
#include "common/xml_dom.h"
#include "common/xml_service.h"
#include "core/ini_file.h"
#include "edocs/card_line.h"
#include "edocs/ui/edoc_file_checks.h"
#include "edocs/ui/reg_edoc.h"
#include "edocs/ui/registrar_test_helpers.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"

namespace {

using regtest::Count;
using regtest::Exec;
using regtest::Fixture;
using regtest::WithoutId;
using testsupport::Stream;

TEST(RegEDocRules, TheFileNameRuleAndNamesMadeFromNumbers) {
  const QString forbidden = QStringLiteral("Имя файла содержит запрещенные символы: ");
  const QString dots = QStringLiteral("имя файла содержит более одного символа '.'");
  const QString length = QStringLiteral("Имя файла превышает допустимую длину (128 символов)");
  const struct {
    QString path;
    QString messages;
  } cases[] = {
      {QStringLiteral("/tmp/a.pdf"), QString()},
      {QStringLiteral("/tmp/a.b.pdf"), dots},
      {QStringLiteral("/tmp/a&b.pdf"), forbidden + QStringLiteral("&")},
      {QStringLiteral("/tmp/a:b&c.pdf"), forbidden + QStringLiteral(":  &")},
      {QStringLiteral("/tmp/a\\b+c.pdf"), forbidden + QStringLiteral("\\  +")},
      {QStringLiteral("/a.b/") + QString(124, QLatin1Char('x')) + QStringLiteral(".pdf"), QString()},
      {QStringLiteral("/tmp/") + QString(125, QLatin1Char('x')) + QStringLiteral(".pdf"), length},
      {QStringLiteral("/tmp/") + QString(125, QLatin1Char('x')) + QStringLiteral("?.p.df"),
       length + QStringLiteral("\r\n") + forbidden + QStringLiteral("?\r\n") + dots},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidateFileName(c.path), c.messages) << c.path.toStdString();

  EXPECT_EQ(FileNamePart(QStringLiteral("AB1234567")), QStringLiteral("AB1234567"));
  EXPECT_EQ(FileNamePart(QStringLiteral("../../x")), QStringLiteral(".._.._x"));
  EXPECT_EQ(FileNamePart(QStringLiteral("a\\b\tc\nd")), QStringLiteral("a_b_c_d"));
  EXPECT_EQ(ActFileName(QStringLiteral("/tmp/") + QString(251, QLatin1Char('a'))), QString(251, QLatin1Char('a')));
  EXPECT_EQ(ActFileName(QStringLiteral("/tmp/") + QString(247, QLatin1Char('a')) + QStringLiteral(".xml")),
            QString(247, QLatin1Char('a')) + QStringLiteral(".xml"));
  EXPECT_EQ(ActFileName(QStringLiteral("/tmp/") + QString(248, QLatin1Char('a')) + QStringLiteral(".xml")),
            QString(248, QLatin1Char('a')) + QStringLiteral(".xm.xml"));
  EXPECT_EQ(WithoutQuotes(QStringLiteral("\"/tmp/a.pdf\"")), QStringLiteral("/tmp/a.pdf"));
}

// A contracts module that takes every file and records what it was handed.
class AcceptingContracts : public IContractsHook {
 public:
  AcceptingContracts() : previous_(SetContractsHook(this)) {}
  ~AcceptingContracts() override { SetContractsHook(previous_); }
  void ApplyContractAnswer(QIODevice&) override {}
  bool LoadContractXml(const QString& path) override {
    loaded << path;
    return true;
  }
  void ImportContractEDoc(int eDocId) override { imported << eDocId; }
  QStringList loaded;
  QList<int> imported;

 private:
  IContractsHook* previous_;
};

class RegEDoc : public regtest::Registrar {
 protected:
  // A box no test asked for is answered and recorded, never shown.
  testsupport::MessageBoxAnswerer unasked;

  void SetUp() override {
    testsupport::EnsureApplication();
    Registrar::SetUp();
    SetProgramPaths();
  }
  void TearDown() override {
    window.reset();
    Registrar::TearDown();
  }
  TfrmRegEDoc& Open() {
    window = CreateForm<TfrmRegEDoc>();
    window->show();
    return *window;
  }
  // The user picks the kind with the keyboard, as the list offers it.
  void ChooseKind(int kind) {
    QComboBox* box = window->cbEDocType;
    const int index = box->findData(kind);
    ASSERT_GE(index, 0) << kind;
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(window->Kind(), kind);
  }
  // A caller's choice: the item selected and the list disabled.
  void SelectKind(int kind) {
    ASSERT_TRUE(window->FixKind(kind));
    EXPECT_EQ(window->Kind(), kind);
    EXPECT_FALSE(window->cbEDocType->isEnabled());
  }
  // The file chosen in the file field's dialog.
  void ChooseFile(TButtonEdit* edit, const QString& path) {
    testsupport::FileDialogAnswerer files;
    files.choose(path);
    edit->Button()->click();
    ASSERT_EQ(files.asked().size(), 1);
    lastFilter = files.asked()[0].filter;
  }
  QString Copy(const char* fixture, const QString& name, const QByteArray& from = {}, const QByteArray& to = {}) {
    QByteArray bytes = Fixture(fixture);
    if (!from.isEmpty()) bytes.replace(from, to);
    dir.write(name, bytes);
    return dir.file(name);
  }
  // Key presses of the characters (the test library's clicks know only ASCII keys).
  void Type(QLineEdit* edit, const QString& text) {
    edit->clear();
    edit->setFocus();
    for (const QChar c : text) {
      const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : c.isDigit() ? Qt::Key_0 + c.digitValue() : int(Qt::Key_A);
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &release);
    }
  }
  QByteArray DataPart(const QByteArray& envelope) {
    Stream source(envelope), data;
    library.CSExtractDataFromXMLEDoc(source.device, data.device);
    return data.data;
  }
  QString DataFileName(const QByteArray& envelope) {
    Stream source(envelope);
    QString name;
    library.CSEDocDataFileName(source.device, name);
    return name;
  }
  QByteArray Unpack(const QString& packed) {
    Stream source(packed.toLatin1()), dest;
    library.CSMimeDecodeAndUnpack(source.device, dest.device);
    return dest.data;
  }
  qint64 Stored() { return Count(Other(), "select count(*) from EDOCDATA") - demoEDocs; }
  // Adds a kind the database user may create from files.
  void AddKind(int code, const QString& name, int domainTo, const QString& mask) {
    Exec(Other(), QStringLiteral("insert into EDOCTYPE (EDOCCODE, EDOCNAME, DATEBEGIN) values (%1, '%2', '2020-01-01')")
                      .arg(code)
                      .arg(name));
    Exec(Other(), QStringLiteral("insert into EDOCDETAIL (EDOCCODE, VIEWCODE, COUNTSIGN, DATEBEGIN, ISEXPENSE) "
                                 "values (%1, 2, 1, '2020-01-01', 0)")
                      .arg(code));
    Exec(Other(), QStringLiteral("insert into EDOCCARD (EDOCCODE, DOMENCODEFROM, DOMENCODETO, FILEMASK) values (%1, 24000, %2, '%3')")
                      .arg(code)
                      .arg(domainTo)
                      .arg(mask));
    Exec(Other(), QStringLiteral("insert into USERTOEDOC (USERNAME, EDOCCODE) values ('%1', %2)").arg(tdb.user().toUpper()).arg(code));
  }

  TFormPtr<TfrmRegEDoc> window;
  QString lastFilter;
};

TEST_F(RegEDoc, TheNumberAndFileFieldsAsTheUserFillsThem) {
  testsupport::MessageBoxAnswerer boxes;
  TfrmRegEDoc& w = Open();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Регистрация электронного документа"));
  EXPECT_EQ(w.height(), 449);
  EXPECT_EQ(w.minimumWidth(), 398);
  EXPECT_EQ(w.edDate->date(), clock.now().date());

  Type(w.edNumber, QStringLiteral("А 1 2"));
  EXPECT_EQ(w.edNumber->text(), QStringLiteral("А12")) << "typed blanks are discarded";
  w.edNumber->setFocus();
  w.edNumber->setText(QString(128, QLatin1Char('7')));
  w.edDate->setFocus();
  EXPECT_TRUE(boxes.asked().isEmpty());
  w.edNumber->setFocus();
  w.edNumber->setText(QString(129, QLatin1Char('7')));
  w.edDate->setFocus();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Длина поля номер 129 символов. Допустимо 128.  "));
  ASSERT_TRUE(testsupport::WaitFor([&] { return w.edNumber->hasFocus(); }, 2000)) << "the focus returns to the number";

  // Only a file that exists can be saved; a quoted path loses its quotes.
  EXPECT_FALSE(w.btnSave->isEnabled());
  w.fedPath->setText(dir.file(QStringLiteral("missing.pdf")));
  EXPECT_FALSE(w.btnSave->isEnabled());
  const QString limit = dir.file(QStringLiteral("limit.pdf")), over = dir.file(QStringLiteral("over.pdf"));
  for (const auto& [path, size] : {std::pair(limit, kMaxAttachedFileSize), std::pair(over, kMaxAttachedFileSize + 1)}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size));
  }
  w.fedPath->clear();
  w.fedPath->insert(QLatin1Char('"') + limit + QLatin1Char('"'));
  EXPECT_EQ(w.fedPath->text(), limit);
  EXPECT_TRUE(w.btnSave->isEnabled());
  EXPECT_EQ(boxes.asked().size(), 1) << "10485760 bytes pass";
  ChooseFile(w.fedPath, over);
  EXPECT_EQ(lastFilter, QStringLiteral("файлы (*.pdf)|*.pdf"));
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_EQ(boxes.asked()[1].text,
            QStringLiteral("Размер вложенного файла превышает 10Mб.\r\nРекомендуется сканировать документы монохромном "
                           "(чёрно-белом) \n\rрежиме с разрешением в диапазоне 150-300 dpi или разделить документ на "
                           "части.\n\r  "));
  EXPECT_EQ(boxes.asked()[1].flags, mb::ICONWARNING);
  EXPECT_TRUE(w.fedPath->text().isEmpty());
  EXPECT_FALSE(w.btnSave->isEnabled());

  // A name the rule refuses is told and nothing is stored.
  const QString odd = Copy("letter.pdf", QStringLiteral("a.b&c.pdf"));
  ChooseFile(w.fedPath, odd);
  w.btnSave->click();
  ASSERT_EQ(boxes.asked().size(), 3);
  EXPECT_EQ(boxes.asked()[2].text, QStringLiteral("Имя файла содержит запрещенные символы: &\r\nимя файла содержит более "
                                                  "одного символа '.'\r\n\r\nУкажите корректное имя файла.  "));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Stored(), 0);
}

TEST_F(RegEDoc, APdfBecomesAnEDocumentWithTheCardOfTheDialog) {
  Exec(Other(), "insert into MAINOPTIONS (UNN, BUDGET, TREASURYCODE, ORGANIZATION) values ('190000001', 1, 1300, 1002)");
  const QString pdf = Copy("letter.pdf", QStringLiteral("letter.pdf"));
  RecordingLogSink log;
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);

  TfrmRegEDoc& w = Open();
  ASSERT_EQ(w.ComboUNK->count(), 2);
  EXPECT_TRUE(w.ComboUNK->isVisible());
  EXPECT_TRUE(w.LbUNK->isVisible());
  EXPECT_EQ(w.ComboUNK->currentText(), QStringLiteral("1001"));
  QTest::keyClick(w.ComboUNK, Qt::Key_Down);
  EXPECT_EQ(w.ComboUNK->currentText(), QStringLiteral("1002"));
  Type(w.edNumber, QStringLiteral("П-77"));
  ChooseKind(201);
  ChooseFile(w.fedPath, pdf);
  w.btnSave->click();
  EXPECT_TRUE(boxes.asked().isEmpty());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  const int id = w.StoredEDocId;
  ASSERT_GT(id, 0);
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("ЭД сохранён. (ID=%1)").arg(id)});

  const QByteArray stored = Ecp(id);
  EXPECT_EQ(DataPart(stored), Fixture("letter.pdf"));
  EXPECT_EQ(DataFileName(stored), QStringLiteral("letter.pdf"));
  TEDocInfo card;
  ASSERT_TRUE(card.LoadFromStream(stored));
  EXPECT_EQ(card.DocNum(), QStringLiteral("П-77"));
  EXPECT_EQ(card.DocDate(), clock.now().date().toString(QStringLiteral("dd.MM.yyyy")));
  EXPECT_EQ(card.DocType.DocTypeId, 201);
  EXPECT_EQ(card.DocType.DocName, QStringLiteral("Письмо"));
  EXPECT_EQ(card.CountSign, 2);
  EXPECT_EQ(card.ViewDoc.ViewCode, 2);
  EXPECT_EQ(card.DocSource.Domen.DomenId, 24000);
  EXPECT_EQ(card.DocSource.OrgInfo.UNP, QStringLiteral("190000001"));
  EXPECT_EQ(card.DocSource.OrgInfo.OrgName(), QStringLiteral("ГУ \"Демонстрационное учреждение\""));
  EXPECT_EQ(card.DocSource.OrgInfo.UNK, 1002) << "the code chosen in ComboUNK";
  EXPECT_EQ(card.DocSource.OrgInfo.FinId, 90100);
  EXPECT_EQ(card.DocSource.OrgInfo.TreasuryCode, 1300);
  EXPECT_EQ(card.Addressee.Domen.DomenId, 22000);
  EXPECT_EQ(card.Addressee.Domen.DomenName(), QStringLiteral("Организация"));
  EXPECT_EQ(card.Addressee.OrgInfo.UNP, w.edDUNN->text());
  EXPECT_EQ(card.Addressee.OrgInfo.OrgName(), w.edDOrgName->text());
  EXPECT_EQ(card.Addressee.OrgInfo.UNK, 0);
  EXPECT_EQ(card.Addressee.OrgInfo.FinId, 90100);
  EXPECT_EQ(card.Addressee.OrgInfo.TreasuryCode, w.edDTreasuryCode->text().toInt());

  // The same number again: "Нет" keeps the dialog open, "Да" stores a second e-document.
  TfrmRegEDoc& again = Open();
  Type(again.edNumber, QStringLiteral("П-77"));
  ChooseKind(201);
  ChooseFile(again.fedPath, pdf);
  again.btnSave->click();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("ЭД с номером - \"П-77\" уже существует!\r\nСохранить ЭД?  "));
  EXPECT_TRUE(again.isVisible());
  EXPECT_EQ(again.StoredEDocId, -1);
  EXPECT_EQ(Stored(), 1);
  boxes.setAnswer(mb::IDYES);
  again.btnSave->click();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_GT(again.StoredEDocId, id);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA where EDOCCODE = 201 and DOCNUM = 'П-77'"), 2);
}

TEST_F(RegEDoc, TheFinanceBody90001Is90000OnBothSidesOfTheCard) {
  Exec(Other(), "insert into FINIDTOBUDGET (FINID, BUDGET, OWNERID, TREASURYCODE) values (90001, 1, 190000001, 1300)");
  dm->FinId = 90001;
  TfrmRegEDoc& w = Open();
  EXPECT_EQ(w.edDFinId->text(), QStringLiteral("90001"));
  Type(w.edNumber, QStringLiteral("П-1"));
  ChooseKind(201);
  ChooseFile(w.fedPath, Copy("letter.pdf", QStringLiteral("letter.pdf")));
  w.btnSave->click();
  ASSERT_GT(w.StoredEDocId, 0) << (unasked.asked().isEmpty() ? QString() : unasked.asked()[0].text).toStdString();
  TEDocInfo card;
  ASSERT_TRUE(card.LoadFromStream(Ecp(w.StoredEDocId)));
  EXPECT_EQ(card.DocSource.OrgInfo.FinId, 90000);
  EXPECT_EQ(card.Addressee.OrgInfo.FinId, 90000);
}

TEST_F(RegEDoc, AConsignmentNotesTwoFilesAreRegisteredAsOneContainer) {
  const struct {
    const char* shipper;
    const char* consignee;
    const char* prefix;
  } pairs[] = {{"wbl.xml", "wbr.xml", "TTN"}, {"dln.xml", "dnr.xml", "TN"}, {"wbl.xml", "dnr.xml", ""}};
  testsupport::MessageBoxAnswerer boxes;
  int n = 0;
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.shipper);
    TfrmRegEDoc& w = Open();
    Type(w.edNumber, QStringLiteral("ТТН-%1").arg(++n));
    ChooseKind(235);
    ChooseFile(w.fedPath, Copy(p.shipper, QLatin1String(p.shipper)));
    ChooseFile(w.EdFile2, Copy(p.consignee, QLatin1String(p.consignee)));
    EXPECT_EQ(lastFilter, QStringLiteral("Файлы (*.xml)|*.xml"));
    w.btnSave->click();
    ASSERT_GT(w.StoredEDocId, 0);
    const QString name = QLatin1String(p.prefix) + QStringLiteral("_AB1234567.xml");
    const QByteArray stored = Ecp(w.StoredEDocId);
    EXPECT_EQ(DataFileName(stored), name);
    const auto container = XmlDocument::parse(DataPart(stored));
    ASSERT_TRUE(container);
    EXPECT_EQ(container->root()->name(), QStringLiteral("EDI"));
    EXPECT_EQ(Unpack(FindXMLElem(container->root(), QStringLiteral("Data2"), false)->text()), Fixture(p.consignee));
    EXPECT_FALSE(QFile::exists(QDir(ProgramFolder()).filePath(name))) << "the container goes afterwards";
  }
  EXPECT_TRUE(boxes.asked().isEmpty());
  EXPECT_EQ(Stored(), 3);

  // A number that names folders stays a name in the program folder.
  TfrmRegEDoc& w = Open();
  Type(w.edNumber, QStringLiteral("ТТН-9"));
  ChooseKind(235);
  ChooseFile(w.fedPath, Copy("wbl.xml", QStringLiteral("up1.xml"), "AB1234567", "../../x"));
  ChooseFile(w.EdFile2, Copy("wbr.xml", QStringLiteral("up2.xml"), "AB1234567", "../../x"));
  w.btnSave->click();
  ASSERT_GT(w.StoredEDocId, 0);
  EXPECT_EQ(DataFileName(Ecp(w.StoredEDocId)), QStringLiteral("TTN_.._.._x.xml"));
  EXPECT_FALSE(QFile::exists(QDir(ProgramFolder()).filePath(QStringLiteral("../../x.xml"))));
  EXPECT_FALSE(QFile::exists(QDir(ProgramFolder()).filePath(QStringLiteral("TTN_.._.._x.xml"))));
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(RegEDoc, AConsignmentNotePairThatDoesNotMatchIsRefused) {
  const QString wbl = Copy("wbl.xml", QStringLiteral("wbl.xml"));
  const QString wbr = Copy("wbr.xml", QStringLiteral("wbr.xml"));
  const QString later = Copy("wbr.xml", QStringLiteral("later.xml"), "20240312", "20240313");
  const QString noId = Copy("wbr.xml", QStringLiteral("noid.xml"), "DeliveryNoteID", "DeliveryNoteNumber");
  const QString blank = Copy("wbr.xml", QStringLiteral("blank.xml"), "<DeliveryNoteID>AB1234567", "<DeliveryNoteID> ");
  const QString noDate = Copy("wbl.xml", QStringLiteral("nodate.xml"), "DeliveryNoteDate", "DeliveryDate");
  const QString text = Copy("letter.pdf", QStringLiteral("text.xml"));
  const struct {
    QString shipper, consignee, message;
  } cases[] = {
      {wbl, later, QStringLiteral("Файлы грузополучателя и отправителя не соответствуют.\r\n(не совпадают "
                                  "\"DeliveryNoteID\" и \"DeliveryNoteDate\")")},
      {wbr, wbr, QStringLiteral("Файл: ") + wbr + QStringLiteral("\n\rНе является файлом грузоотправителя.")},
      {wbl, wbl, QStringLiteral("Файл: ") + wbl + QStringLiteral("\n\rНе является файлом грузополучателя.")},
      {wbl, noId, QStringLiteral("Неверный формат файла: \n\r") + noId},
      {wbl, blank, QStringLiteral("DeliveryNoteID не может быть пустым. \n\r") + blank},
      {noDate, wbr, QStringLiteral("Неверный формат файла: ") + noDate},
      {text, wbr, QStringLiteral("Ошибка : \n\rФайл ") + text + QStringLiteral(" не является XML-документом")},
  };
  TfrmRegEDoc& w = Open();
  Type(w.edNumber, QStringLiteral("ТТН-1"));
  ChooseKind(235);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    testsupport::MessageBoxAnswerer boxes;
    ChooseFile(w.fedPath, c.shipper);
    ChooseFile(w.EdFile2, c.consignee);
    w.btnSave->click();
    ASSERT_EQ(boxes.asked().size(), 1);
    EXPECT_EQ(boxes.asked()[0].text, c.message + QStringLiteral("  "));
    EXPECT_EQ(boxes.asked()[0].flags, mb::ICONERROR);
    EXPECT_TRUE(w.isVisible());
  }
  EXPECT_EQ(Stored(), 0);
  EXPECT_FALSE(QFile::exists(QDir(ProgramFolder()).filePath(QStringLiteral("TTN_AB1234567.xml"))));
}

TEST_F(RegEDoc, AnActJoinsItsNotesContainerAndIsLinkedToIt) {
  QString written;
  MakeEDIContainer(Copy("wbl.xml", QStringLiteral("wbl.xml")), Copy("wbr.xml", QStringLiteral("wbr.xml")),
                   dir.file(QStringLiteral("note.xml")), written, library);
  const QByteArray container = dir.read(QStringLiteral("note.xml"));
  QByteArray containerCopy = container;
  QBuffer consignment(&containerCopy);
  consignment.open(QIODevice::ReadOnly);
  const QString parent = QStringLiteral("{7A7A7A7A-1D4E-4A6B-9C8D-7E6F5A4B3C21}");
  const QString act = Copy("act.xml", QStringLiteral("act.xml"));
  testsupport::MessageBoxAnswerer boxes;

  // As the register's "Добавить акт" sets the dialog up.
  const auto prepare = [&](const QString& number) -> TfrmRegEDoc& {
    TfrmRegEDoc& w = Open();
    w.FileFilter = QStringLiteral("файлы (*.xml)|*.xml");
    w.ImportAfterStore = false;
    SelectKind(243);
    w.DeliveryNoteId = number;
    w.ConsignmentXml = &consignment;
    w.ParentUid = parent;
    Type(w.edNumber, QStringLiteral("Акт-7"));
    ChooseFile(w.fedPath, act);
    return w;
  };

  TfrmRegEDoc& other = prepare(QStringLiteral("AB7654321"));
  other.btnSave->click();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Акт не соответствует ТТН  "));
  EXPECT_EQ(boxes.asked()[0].flags, mb::ICONINFORMATION);
  EXPECT_TRUE(other.isVisible());
  EXPECT_EQ(Stored(), 0);

  // A container that is no XML is told and nothing is stored or left behind.
  QByteArray broken = "not a container";
  QBuffer brokenDevice(&broken);
  brokenDevice.open(QIODevice::ReadOnly);
  TfrmRegEDoc& bad = prepare(QStringLiteral("AB1234567"));
  bad.ConsignmentXml = &brokenDevice;
  bad.btnSave->click();
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_EQ(boxes.asked()[1].text, QStringLiteral("Контейнер товарно-транспортной накладной не является XML-документом  "));
  EXPECT_TRUE(bad.isVisible());
  EXPECT_EQ(Stored(), 0);

  TfrmRegEDoc& w = prepare(QStringLiteral("AB1234567"));
  w.btnSave->click();
  const int id = w.StoredEDocId;
  ASSERT_GT(id, 0);
  EXPECT_EQ(boxes.asked().size(), 2);
  const QByteArray stored = Ecp(id);
  EXPECT_EQ(DataFileName(stored), QStringLiteral("AKT_AB1234567.xml"));
  TEDocInfo card;
  ASSERT_TRUE(card.LoadFromStream(stored));
  EXPECT_EQ(card.DocType.DocTypeId, 243);
  EXPECT_EQ(card.CountSign, 3);
  EXPECT_EQ(card.ViewDoc.ViewCode, 3);

  // The act's two parts follow Data2 in the container's layout; every other byte stays.
  QByteArray data = DataPart(stored);
  const auto doc = XmlDocument::parse(data);
  ASSERT_TRUE(doc);
  EXPECT_EQ(win1251::toUnicode(Unpack(FindXMLElem(doc->root(), QStringLiteral("FileAct"), false)->text())),
            QStringLiteral("act.xml"));
  EXPECT_EQ(Unpack(FindXMLElem(doc->root(), QStringLiteral("DataAct"), false)->text()), Fixture("act.xml"));
  const qsizetype from = data.indexOf("</Data2>") + 8;
  ASSERT_EQ(data.mid(from, 12), QByteArray("\r\n\t<FileAct>"));
  const qsizetype to = data.indexOf("</DataAct>") + 10;
  EXPECT_EQ(data.remove(from, to - from), container);

  const QString uid = Column(QStringLiteral("select UID from EDOCDATA where ID = %1").arg(id)).toString();
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from EDOCLINKS where PARENT_UID = '%1' and CHILD_UID = '%2'")
                               .arg(parent, uid)),
            1);
  EXPECT_TRUE(QDir(QDir(TEDocRegistrar::ContentFolder()).filePath(QStringLiteral("temp")))
                  .entryList(QDir::Files)
                  .isEmpty())
      << "no AKT file is left";

  // A user who may not create acts is told so.
  Exec(Other(), QStringLiteral("delete from USERTOEDOC where EDOCCODE = 243"));
  TfrmRegEDoc& refused = Open();
  EXPECT_FALSE(refused.FixKind(243));
  ASSERT_EQ(boxes.asked().size(), 3);
  EXPECT_EQ(boxes.asked()[2].text, QStringLiteral("Нет разрешений для создания ЭД.  "));
  EXPECT_EQ(boxes.asked()[2].flags, mb::OK | mb::ICONWARNING);
}

TEST_F(RegEDoc, ContractTermsAreCheckedAndHandedToTheContractsModule) {
  const QString file = Copy("act.xml", QStringLiteral("KI_20260101120000.xml"));
  const QString guid = QStringLiteral("{5C5C5C5C-1D4E-4A6B-9C8D-7E6F5A4B3C21}");
  testsupport::MessageBoxAnswerer boxes;
  // As the contracts module sets the dialog up.
  const auto prepare = [&](const QString& path, const QString& number) -> TfrmRegEDoc& {
    TfrmRegEDoc& w = Open();
    SelectKind(228);
    w.fedPath->setText(path);
    w.fedPath->setEnabled(false);
    w.EDocGuid = guid;
    Type(w.edNumber, number);
    return w;
  };

  // Without the contracts module no contract file is stored unchecked.
  TfrmRegEDoc& none = prepare(file, QStringLiteral("Д-1"));
  none.btnSave->click();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Неверный формат загружаемого файла.\n\r") + file + QStringLiteral("  "));
  EXPECT_TRUE(none.isVisible());
  EXPECT_EQ(Stored(), 0);

  AcceptingContracts contracts;
  TfrmRegEDoc& w = prepare(file, QStringLiteral("Д-1"));
  w.btnSave->click();
  const int id = w.StoredEDocId;
  ASSERT_GT(id, 0);
  EXPECT_EQ(contracts.loaded, QStringList{file});
  EXPECT_EQ(contracts.imported, QList<int>{id});
  EXPECT_EQ(Column(QStringLiteral("select UID from EDOCDATA where ID = %1").arg(id)).toString(), guid);
  const QByteArray stored = Ecp(id);
  EXPECT_TRUE(stored.contains(" Id=\"" + guid.toLatin1() + '"'));
  TEDocInfo card;
  ASSERT_TRUE(card.LoadFromStream(stored));
  EXPECT_EQ(card.CountSign, 1) << "kind 228's own row, not the list's first";
  EXPECT_EQ(card.ViewDoc.ViewCode, 1);
  Stream data(Fixture("act.xml")), envelope;
  library.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), QStringLiteral("KI_20260101120000.xml"), data.device,
                          envelope.device);
  EXPECT_EQ(WithoutId(stored), WithoutId(envelope.data));
  EXPECT_EQ(stored.size(), envelope.data.size());

  // A caller that imports itself; a missing file is told twice.
  TfrmRegEDoc& quiet = prepare(file, QStringLiteral("Д-2"));
  quiet.ImportAfterStore = false;
  quiet.EDocGuid.clear();
  quiet.btnSave->click();
  EXPECT_GT(quiet.StoredEDocId, id);
  EXPECT_EQ(contracts.imported, QList<int>{id});
  const QString missing = dir.file(QStringLiteral("KI_missing.xml"));
  TfrmRegEDoc& lost = prepare(missing, QStringLiteral("Д-3"));
  lost.Registrar().RegisterEDoc({QStringLiteral("Д-3"), QDate::currentDate(), 228, QStringLiteral("Условия договора"), missing, {}});
  ASSERT_EQ(boxes.asked().size(), 3);
  EXPECT_EQ(boxes.asked()[1].text, QStringLiteral("Файл: ") + missing + QStringLiteral(" не найден.  "));
  EXPECT_EQ(boxes.asked()[2].text, QStringLiteral("Неверный формат загружаемого файла.\n\r") + missing + QStringLiteral("  "));
  EXPECT_EQ(Stored(), 2);
}

TEST_F(RegEDoc, TheKindChoiceSetsTheFileRowsTheFilterAndTheReceiverDomain) {
  AddKind(290, QStringLiteral("Входящий запрос"), 25000, QStringLiteral("*.txt"));
  AddKind(291, QStringLiteral("Сведения налоговой"), 11000, QStringLiteral("*.pdf"));
  testsupport::MessageBoxAnswerer boxes;
  TfrmRegEDoc& w = Open();
  EXPECT_FALSE(w.ComboUNK->isVisible()) << "one organisation code";
  EXPECT_FALSE(w.LbUNK->isVisible());
  EXPECT_EQ(w.cbDomenDest->currentData().toInt(), 22000);
  EXPECT_FALSE(w.cbDomenDest->isEnabled());
  EXPECT_FALSE(w.EdFile2->isVisible());
  EXPECT_EQ(w.lbPath->text(), QStringLiteral("Файл:"));
  EXPECT_EQ(w.FileFilter, QStringLiteral("файлы (*.pdf)|*.pdf"));

  ChooseKind(235);
  EXPECT_TRUE(w.EdFile2->isVisible());
  EXPECT_TRUE(w.lbFile2->isVisible());
  EXPECT_EQ(w.lbPath->text(), QStringLiteral("Файл грузоотправителя:"));
  EXPECT_EQ(w.lbFile2->text(), QStringLiteral("Файл грузополучателя:"));
  EXPECT_EQ(w.FileFilter, QStringLiteral("файлы (*.xml)|*.xml"));
  EXPECT_TRUE(w.grab().save(testsupport::TestOutputFolder(QStringLiteral("edocs")) + QStringLiteral("/reg-edoc-235.png")));

  ChooseFile(w.fedPath, Copy("wbl.xml", QStringLiteral("wbl.xml")));
  ChooseKind(290);
  EXPECT_FALSE(w.EdFile2->isVisible());
  EXPECT_EQ(w.lbPath->text(), QStringLiteral("Файл"));
  EXPECT_EQ(w.cbDomenDest->currentData().toInt(), 25000);
  EXPECT_TRUE(w.fedPath->text().isEmpty()) << "another filter clears the file";
  ChooseFile(w.fedPath, Copy("letter.pdf", QStringLiteral("query.txt")));
  EXPECT_EQ(lastFilter, QStringLiteral("файлы (*.txt)|*.txt"));

  // A kind whose receiver domain is none of the list is refused.
  ChooseKind(291);
  EXPECT_EQ(w.cbDomenDest->currentIndex(), -1);
  ChooseFile(w.fedPath, Copy("letter.pdf", QStringLiteral("tax.pdf")));
  Type(w.edNumber, QStringLiteral("Н-1"));
  w.btnSave->click();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Для вида ЭД не определен домен получателя.  "));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Stored(), 0);

  // "Выход" closes without OK.
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* dialog) {
    auto* form = qobject_cast<TfrmRegEDoc*>(dialog);
    ASSERT_NE(form, nullptr);
    form->btnExit->click();
  });
  EXPECT_FALSE(ShowRegEDoc());
  EXPECT_EQ(modal.answered(), 1);
}

TEST_F(RegEDoc, CtrlWRegistersAReceivedFileThroughTheDialogsRegistrar) {
  testsupport::FileDialogAnswerer files;
  files.choose(Copy("letter.EDI", QStringLiteral("letter.EDI")));
  RecordingLogSink log;
  TfrmRegEDoc& w = Open();
  EXPECT_EQ(w.ActLoadFomFile->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
  w.ActLoadFomFile->trigger();
  ASSERT_EQ(files.asked().size(), 1);
  EXPECT_EQ(files.asked()[0].filter, QStringLiteral("EDI|*.EDI|*|*.*"));
  EXPECT_EQ(files.asked()[0].defaultExt, QStringLiteral("EDI"));
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(log.lines.size(), 1);
  EXPECT_TRUE(log.lines.value(0).startsWith(QStringLiteral("ЭД сохранён. (ID=")));
  EXPECT_EQ(Column(QStringLiteral("select count(*) from EDOCDATA where UID = '%1'").arg(regtest::kLetterId)).toInt(), 1);

  // The file's folder is the next dialog's first, in this window and the next.
  window.reset();
  TfrmRegEDoc& next = Open();
  files.cancel();
  next.ActLoadFomFile->trigger();
  ASSERT_EQ(files.asked().size(), 2);
  EXPECT_EQ(files.asked()[1].initialDir, dir.path());
}

}  // namespace
