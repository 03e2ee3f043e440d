#include "reference/plat_print_fb.h"

#include "common/strutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "data/field.h"
#include "framework/edit_mask.h"
#include "reference/money/money_service.h"

namespace {

const QString kAmountMask = QStringLiteral("###,###,###,###,##0.00;-###,###,###,###,##0.00;#;");

const QStringList kDocSql = {
    QStringLiteral("select F.Id, F.SetId, F.FinId, F.DocNumber, F.DocCode, F.Organization, F.DocDate, F.BankCodeProvider,"),
    QStringLiteral("  F.AccountProvider, F.AllSumm, cast(0.00 as double precision) as AllSummOst, F.StateDocCode,"),
    QStringLiteral("  SD.Name || '_' || F.StateDocCode as StateDocCodeName, F.Assignment1, F.Assignment2, F.ViewOperation,"),
    QStringLiteral("  F.AssignmentSymbol, F.DateCommidity, F.OrderSymbol, F.PersonalNumber, F.POSTRELNUMBER, F.RequestCode,"),
    QStringLiteral("  F.DateGoods, F.NalogFlag, F.BankDate, F.UNN2, F.UserName, F.RegLevel, F.OwnerId,"),
    QStringLiteral("  coalesce(E.SignCount, -1) as SignCount, E.SignName, E.Id as EDocId, F.NameOrg, F.NameProvider,"),
    QStringLiteral("  F.NameBankProvider, F.UNPProvider, F.CurrencyCode, F.CurrencyCode2, F.VbsGrp, F.Source, F.KODKNP,"),
    QStringLiteral("  F.fnaimknp, F.beneficiarystatus, F.KODPUR, F.naimpur, F.MASKFS, F.MASKFS_TEXT, F.FBENEF_UNN,"),
    QStringLiteral("  F.FBENEF_STATUS, F.FBENEF_NAME, F.FBENEF_IDENTIF"),
    QStringLiteral("from vt_PaymentDoc_FB F"),
    QStringLiteral("left outer join V_EcpDocs E on E.DocID = F.Id and E.DocType = 'DOC' and E.EDocCode = 1"),
    QStringLiteral("left join FStatesDoc SD on SD.statedoccode = F.StateDocCode"),
    QStringLiteral("where F.Id = :Id")};
const QStringList kScoresSql = {
    QStringLiteral("select id, masterid, chapter, section, subsection, dview, paragraph, program, subprogram, article,"),
    QStringLiteral("  subarticle, item, totalsum, currencycode, fs, fs_text"),
    QStringLiteral("from vt_PaymentDocScores where MasterId = :MasterId order by Chapter")};
const QStringList kRefSql = {
    QStringLiteral("select pr.id, pr.master_id, pr.type_doc_ref, pr.data_doc_ref, pr.number_doc_ref, BR.name as NAME_REF"),
    QStringLiteral("from paymentdoc_ref pr left join Book_REF BR on BR.id = pr.type_doc_ref"),
    QStringLiteral("where 1=1 and Master_Id = :Master_ID")};
// The account's dates are dates here, so the bounds that stand in for a missing date are too.
const QStringList kPayerSql = {
    QStringLiteral("select first 1 t.unn unncodepayer, t.name namepayer, b.name banknamepayer, ta.bankcodepayer bankcodepayer,"),
    QStringLiteral("  ta.accountpayer accountpayer"),
    QStringLiteral("from TreasurysAccounts TA"),
    QStringLiteral("join PaymentDoc P on TA.finid = P.finid"),
    QStringLiteral("join MainOptions MO on MO.unn = P.ownerid and MO.treasurycode = TA.treasurycode and MO.budget = TA.budget"),
    QStringLiteral("left outer join v_ttreasury t on t.treasurycode = TA.treasurycode"),
    QStringLiteral("left outer join banks b on TA.bankcodepayer = b.bankcode"),
    QStringLiteral("where P.id = :ID and ta.statecode = 1 and P.DocDate between coalesce(ta.FROMDATE, cast('01.01.1900' as "
                   "date)) and coalesce(TA.TODATE, cast('01.01.3000' as date))")};

QString text(const data::DataSet& ds, const char* field) {
  if (!ds.Active() || ds.IsEmpty()) return {};
  const data::Field* f = ds.FindField(QLatin1String(field));
  return f ? f->AsString() : QString();
}

// The article group as the order prints it.
QString articleGroup(const data::Field& article) {
  if (article.IsNull()) return {};
  const int a = article.AsInteger();
  if (DM && DM->IsSocialFundBudget()) {
    if (a >= 1 && a <= 3) return QStringLiteral("1");
    if (a >= 4 && a <= 7) return QStringLiteral("2");
    if (a == 8 || a == 9) return QStringLiteral("3");
    return {};
  }
  if (a >= 1 && a <= 39) return QStringLiteral("1");
  if (a >= 40 && a <= 70) return QStringLiteral("2");
  if (a >= 71 && a <= 89) return QStringLiteral("3");
  if (a == 90) return QStringLiteral("4");
  if (a >= 91 && a <= 94) return QStringLiteral("5");
  if (a >= 95 && a <= 99) return QStringLiteral("6");
  return {};
}

// The statement text with a key's value in place, as the debug log shows it.
QStringList withValue(QStringList sql, const QString& param, const QString& value) {
  for (QString& line : sql) line.replace(QLatin1Char(':') + param, value, Qt::CaseInsensitive);
  return sql;
}

}  // namespace

TfrmPlatPrintFB::TfrmPlatPrintFB() {
  ListColDoc.Add(QStringLiteral("Doc"), kDocSql);
  ListColDoc.Add(QStringLiteral("DocScores"), kScoresSql);
  ListColDoc.Add(QStringLiteral("DocRef"), kRefSql);
  ListColDoc.Add(QStringLiteral("payerinfo"), kPayerSql);
  IBSqlListDoc.Name = QStringLiteral("IBSqlListDoc");
  for (data::Query* q : {&IBQueryTemp, &qDoc, &qScores, &qRef, &qPayerinfo})
    if (DM) {
      q->Database = &DM->IBDB;
      q->Transaction = &DM->IBTransactRead;
    }
  if (DM) IBSqlListDoc.IBTransaction = &DM->IBTransactRead;
  IBSqlListDoc.IBQueryTemp = &IBQueryTemp;
  const auto add = [this](TSIBSqlItems& parent, const char* name, data::Query& q, data::MemTable& t, const char* key) {
    TSIBSQLItem* it = parent.Add();
    it->Name = QLatin1String(name);
    it->DisplayName = QLatin1String(name);
    it->IBDataSet = &q;
    it->SetMemTable(&t);
    it->KeyName = QLatin1String(key);
    it->OnItemBeforeOpen = [this](TSIBSQLItem& item) { itemBeforeOpen(item); };
    return it;
  };
  TSIBSQLItem* docItem = add(IBSqlListDoc.Items, "Doc", qDoc, MtDoc, "Id");
  add(docItem->Items, "DocScores", qScores, MtScores, "Id")->MasterId = QStringLiteral("MasterId");
  add(docItem->Items, "DocRef", qRef, MTRef, "ID")->MasterId = QStringLiteral("Master_ID");
  add(IBSqlListDoc.Items, "payerinfo", qPayerinfo, MtPayerinfo, "ID");
  ItDoc = IBSqlListDoc.ItemByName(QStringLiteral("Doc"));
  ItScores = IBSqlListDoc.ItemByName(QStringLiteral("DocScores"));
  ItRef = IBSqlListDoc.ItemByName(QStringLiteral("DocRef"));
  ItPayerinfo = IBSqlListDoc.ItemByName(QStringLiteral("payerinfo"));
  ItDoc->FieldsSettings << QStringLiteral("ALLSUMM===C") << QStringLiteral("BANKCODEPROVIDER=999 999 999;0;_")
                        << QStringLiteral("ACCOUNTPROVIDER=aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_");
  ItScores->FieldsSettings << QStringLiteral("TOTALSUM===C");
  ItDoc->OnItemAfterOpen = [this](TSIBSQLItem&) { ItPayerinfo->Open(); };
  ItDoc->OnItemAfterClose = [this](TSIBSQLItem&) { ItPayerinfo->Close(false); };
  ItRef->OnItemAfterOpen = [this](TSIBSQLItem&) { fillRefMemo(); };
  if (DM && DM->IBTransactWrite.active()) DM->IBTransactWrite.commit();

  QuickRep.ReportTitle = QStringLiteral("Платежное поручение");
  QuickRep.DataSet = &MtDoc;
  QuickRep.Page.TopMargin = 0;
  QuickRep.Page.BottomMargin = 10;
  QuickRep.Page.LeftMargin = 20;
  QuickRep.Page.RightMargin = 9.45;
  QuickRep.Font.Name = QStringLiteral("Times New Roman");
  QuickRep.Font.Size = 9;

  const auto label = [](TQRBand* band, double left, double top, double width, const QString& caption, double height = 4) {
    return band->Add<TQRLabel>(left, top, width, height, caption);
  };
  const auto value = [](TQRBand* band, double left, double top, double width, data::DataSet* ds, const char* field,
                        double height = 4) {
    TQRDBText* t = band->Add<TQRDBText>(left, top, width, height, QLatin1String(field));
    t->DataSet = ds;
    return t;
  };
  // A value computed when the band prints.
  const auto computed = [](TQRBand* band, double left, double top, double width, std::function<QString()> f,
                           double height = 4) {
    TQRLabel* l = band->Add<TQRLabel>(left, top, width, height);
    l->OnPrint = [f](TQRPrintable&, QString& v) { v = f(); };
    return l;
  };
  const auto hline = [](TQRBand* band, double left, double top, double width) {
    return band->Add<TQRShape>(left, top, width, 0.3, TQRShapeType::qrsHorLine);
  };
  const auto box = [](TQRBand* band, double left, double top, double width, double height) {
    return band->Add<TQRShape>(left, top, width, height, TQRShapeType::qrsRectangle);
  };
  data::DataSet* doc = &MtDoc;
  data::DataSet* payer = &MtPayerinfo;

  PageHeaderBand = QuickRep.AddBand(TQRBandType::rbPageHeader, 20);
  PageHeaderBand->Name = QStringLiteral("PageHeaderBand");
  TQRLabel* copy = label(PageHeaderBand, 167, 3, 12, QStringLiteral("Копия"));
  copy->Font.Bold = true;
  qrlSheets = label(PageHeaderBand, 146, 8, 35, QStringLiteral("Лист: &[Page] Листов: &[Pages]"));
  qrlSheets->Name = QStringLiteral("qrlSheets");
  qrlSheets->Alignment = TQRAlignment::taRightJustify;
  qrlSheets->Macros = true;
  qrlSheets->MultiPageOnly = true;
  TQRLabel* asked = label(PageHeaderBand, 120, 12, 50, QStringLiteral("Запрашиваемая дата исполнения:"));
  TQRDBText* askedDate = value(PageHeaderBand, 128, 15, 20, doc, "DATECOMMIDITY");
  askedDate->Alignment = TQRAlignment::taRightJustify;
  PageHeaderBand->BeforePrint = [this, asked, askedDate](TQRBand&, bool&) {
    asked->Enabled = askedDate->Enabled = QuickRep.PageNumber() == 1;
  };

  DetailBand = QuickRep.AddBand(TQRBandType::rbDetail, 112);
  DetailBand->Name = QStringLiteral("DetailBand");
  TQRBand* d = DetailBand;
  label(d, 1, 0, 46, QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № :"));
  value(d, 61, 0, 31, doc, "PERSONALNUMBER");
  label(d, 91, 0, 8, QStringLiteral("Дата :"));
  value(d, 104, 0, 27, doc, "DOCDATE");
  label(d, 132, 0, 26, QStringLiteral("Признак перевода:"));
  label(d, 161, 1, 11, QStringLiteral("NORM"));
  label(d, 1, 5, 23, QStringLiteral("Сумма и валюта:"));
  TQRDBText* allSumm = value(d, 26, 5, 34, doc, "ALLSUMM");
  allSumm->Name = QStringLiteral("qrdbAllSumm");
  allSumm->Alignment = TQRAlignment::taRightJustify;
  label(d, 61, 5, 7, QStringLiteral("BYN"));
  TQRLabel* words = computed(d, 1, 9, 178, [doc] {
    return money::AmountInWords(doc->Active() && !doc->IsEmpty() ? doc->FieldByName(QStringLiteral("ALLSUMM")).AsFloat() : 0);
  });
  words->Name = QStringLiteral("qrlSumWrite");
  label(d, 48, 14, 57, QStringLiteral("Код продаваемой/приобретаемой валюты:"));
  value(d, 108, 14, 26, doc, "CURRENCYCODE")->Font.Size = 10;
  label(d, 1, 19, 25, QStringLiteral("Фактический плательщик:"), 8)->WordWrap = true;
  value(d, 28, 19, 150, doc, "NAMEORG");
  label(d, 85, 24, 21, QStringLiteral("Статуc и УНП:"));
  computed(d, 107, 24, 17, [doc] { return QStringLiteral("INN") + text(*doc, "UNN2"); });
  label(d, 1, 29, 18, QStringLiteral("Плательщик:"));
  value(d, 28, 29, 150, payer, "NAMEPAYER");
  label(d, 49, 34, 21, QStringLiteral("Статуc и УНП:"));
  computed(d, 74, 34, 32, [payer] { return QStringLiteral("INN") + text(*payer, "UNNCODEPAYER"); });
  label(d, 107, 34, 11, QStringLiteral("Счёт №:"));
  computed(d, 124, 34, 55, [payer] {
    const QString account = text(*payer, "ACCOUNTPAYER").trimmed();
    return account.contains(u' ') ? account : SplitIntoGroups(account, 4);
  });
  label(d, 1, 39, 26, QStringLiteral("Банк плательщика:"));
  value(d, 28, 39, 150, payer, "BANKNAMEPAYER");
  label(d, 107, 44, 15, QStringLiteral("Код банка:"));
  computed(d, 124, 44, 55, [payer] {
    const QString code = text(*payer, "BANKCODEPAYER").trimmed();
    return code.contains(u' ') ? code : SplitIntoGroups(code, 3);
  });
  label(d, 1, 49, 28, QStringLiteral("Банк- корреспондент банка бенефициара:"), 12)->WordWrap = true;
  label(d, 49, 54, 22, QStringLiteral("Код банка- корреспондента:"), 8)->WordWrap = true;
  label(d, 107, 54, 13, QStringLiteral("Счёт №:"));
  label(d, 1, 63, 27, QStringLiteral("Банк бенефициара:"));
  value(d, 28, 63, 150, doc, "NAMEBANKPROVIDER");
  label(d, 107, 69, 15, QStringLiteral("Код банка:"));
  // The bank code and the account print through their edit masks.
  const auto masked = [](TQRDBText* t) {
    t->OnPrint = [t](TQRPrintable&, QString& v) {
      const data::Field* f = t->DataSet ? t->DataSet->FindField(t->DataField) : nullptr;
      if (f && !f->EditMask().isEmpty() && !v.trimmed().contains(u' ')) v = FormatMaskText(f->EditMask(), v.trimmed());
    };
  };
  TQRDBText* bankCode = value(d, 124, 69, 28, doc, "BANKCODEPROVIDER");
  bankCode->Alignment = TQRAlignment::taCenter;
  masked(bankCode);
  label(d, 1, 73, 17, QStringLiteral("Бенефициар:"));
  TQRDBText* beneficiary = value(d, 28, 74, 150, doc, "NAMEPROVIDER", 8);
  beneficiary->WordWrap = true;
  TQRLabel* status = label(d, 49, 83, 23, QStringLiteral("Статус и УНП:"));
  status->Alignment = TQRAlignment::taCenter;
  computed(d, 73, 83, 32, [doc] { return text(*doc, "BENEFICIARYSTATUS") + text(*doc, "UNPPROVIDER"); });
  label(d, 107, 83, 13, QStringLiteral("Счёт №:"));
  TQRDBText* account = value(d, 124, 83, 55, doc, "ACCOUNTPROVIDER");
  masked(account);
  label(d, 1, 88, 25, QStringLiteral("Фактический бенефициар:"), 8)->WordWrap = true;
  value(d, 28, 88, 150, doc, "FBENEF_NAME");
  label(d, 85, 93, 21, QStringLiteral("Статус и УНП:"));
  computed(d, 108, 93, 30, [doc] { return text(*doc, "FBENEF_STATUS") + text(*doc, "FBENEF_UNN"); });
  label(d, 1, 99, 28, QStringLiteral("Назначение платежа (перевода):"), 12)->WordWrap = true;
  TQRLabel* purpose = computed(d, 31, 98, 146, [doc] { return text(*doc, "ASSIGNMENT1") + u' ' + text(*doc, "ASSIGNMENT2"); }, 12);
  purpose->WordWrap = true;
  for (double y : {4.5, 18.5, 28.5, 48.5, 62.5, 72.5, 87.5, 97.5}) hline(d, 0, y, 180);
  box(d, 122, 33.5, 58, 5);
  box(d, 122, 43.5, 58, 5);
  box(d, 122, 68.5, 58, 4.5);
  box(d, 122, 82.5, 58, 4.5);

  ChildBandTitles = QuickRep.AddChild(DetailBand, 4);
  ChildBandTitles->Name = QStringLiteral("ChildBandTitles");
  ChildBandTitles->BeforePrint = [this](TQRBand&, bool& print) {
    if (MtScores.Active() && !MtScores.IsEmpty()) MtScores.First();
    print = classificationShown();
  };
  const struct {
    const char* title;
    double x;
  } titles[] = {{"Гл", 28}, {"Рд", 39}, {"ПРд", 48}, {"Вид", 57}, {"Пар", 67}, {"Пр", 76},
                {"ППр", 85}, {"Кт", 95}, {"Ст", 104}, {"ПСт", 113}, {"Эл", 123}};
  for (const auto& t : titles) label(ChildBandTitles, t.x, 0, 8, QString::fromUtf8(t.title));
  label(ChildBandTitles, 137, 0, 37, QStringLiteral("Сумма"))->Alignment = TQRAlignment::taRightJustify;

  QRSubDetailScores = QuickRep.AddSubDetail(&MtScores, 4);
  QRSubDetailScores->Name = QStringLiteral("QRSubDetailScores");
  QRSubDetailScores->BeforePrint = [this](TQRBand&, bool& print) { print = classificationShown(); };
  const struct {
    const char* field;
    double x;
  } cells[] = {{"CHAPTER", 26}, {"SECTION", 38}, {"SUBSECTION", 48}, {"DVIEW", 57}, {"PARAGRAPH", 66},
               {"PROGRAM", 76}, {"SUBPROGRAM", 85}, {"ARTICLE", 104}, {"SUBARTICLE", 113}, {"ITEM", 122}};
  for (const auto& c : cells) {
    TQRDBText* t = value(QRSubDetailScores, c.x, 0, 8, &MtScores, c.field);
    t->Alignment = TQRAlignment::taCenter;
  }
  TQRLabel* grp = computed(QRSubDetailScores, 95, 0, 8, [this] {
    const data::Field* f = MtScores.FindField(QStringLiteral("ARTICLE"));
    return f ? articleGroup(*f) : QString();
  });
  grp->Name = QStringLiteral("qrlGrp");
  grp->Alignment = TQRAlignment::taCenter;
  TQRDBText* total = value(QRSubDetailScores, 137, 0, 37, &MtScores, "TOTALSUM");
  total->Name = QStringLiteral("qrdbTotalSum");
  total->Alignment = TQRAlignment::taRightJustify;
  if (DM && DM->CurrencyCode == 933) total->Mask = allSumm->Mask = kAmountMask;

  QRSubDetailRef = QuickRep.AddSubDetail(nullptr, 11);
  QRSubDetailRef->Name = QStringLiteral("QRSubDetailRef");
  label(QRSubDetailRef, 11, 1, 37, QStringLiteral("Ссылочный документ:"));
  RdMemo = QRSubDetailRef->Add<TQRMemo>(49, 1, 130, 10);
  RdMemo->Name = QStringLiteral("RdMemo");
  RdMemo->Lines = QStringList{QString()};
  TQRShape** dividers[] = {&DivA, &DivB, &DivC, &DivD};
  const double dividerX[] = {0, 10, 48, 180};
  for (int i = 0; i < 4; ++i) *dividers[i] = QRSubDetailRef->Add<TQRShape>(dividerX[i], 0, 0.3, 11, TQRShapeType::qrsVertLine);
  hline(QRSubDetailRef, 0, 0, 180);

  QRSubDetailCodes = QuickRep.AddSubDetail(nullptr, 67);
  QRSubDetailCodes->Name = QStringLiteral("QRSubDetailCodes");
  TQRSubDetail* c = QRSubDetailCodes;
  hline(c, 0, 0, 180);
  label(c, 11, 1, 37, QStringLiteral("Код категории назначения перевода:"), 8)->WordWrap = true;
  value(c, 49, 1, 30, doc, "KODPUR");
  label(c, 84, 1, 38, QStringLiteral("Код назначения платежа:"));
  value(c, 123, 1, 20, doc, "KODKNP");
  label(c, 146, 1, 14, QStringLiteral("Очередь:"));
  label(c, 1, 13, 46, QStringLiteral("Расходы по переводу:"));
  label(c, 49, 13, 12, QStringLiteral("SLEV"));
  label(c, 85, 13, 13, QStringLiteral("Счёт №:"));
  label(c, 1, 18, 40, QStringLiteral("Валютный договор:"));
  label(c, 49, 25, 40, QStringLiteral("Статус и УНП плательщика:"), 8)->WordWrap = true;
  computed(c, 71, 32, 20, [payer] { return QStringLiteral("INN") + text(*payer, "UNNCODEPAYER"); });
  label(c, 92, 23, 42, QStringLiteral("Статус и УНП фактического бенефициара:"), 8)->WordWrap = true;
  computed(c, 114, 32, 22, [doc] { return text(*doc, "FBENEF_STATUS") + text(*doc, "FBENEF_UNN"); });
  label(c, 137, 23, 42, QStringLiteral("Статус и УНП фактического плательщика:"), 8)->WordWrap = true;
  computed(c, 158, 32, 21, [doc] { return QStringLiteral("INN") + text(*doc, "UNN2"); });
  label(c, 1, 36, 46, QStringLiteral("Информация о налогах и сборах:"));
  label(c, 49, 41, 40, QStringLiteral("Код платежа в бюджет:"));
  value(c, 72, 46, 20, doc, "ASSIGNMENTSYMBOL");
  label(c, 1, 53, 28, QStringLiteral("Банк-корреспондент банка плательщика:"), 8)->WordWrap = true;
  label(c, 49, 59, 22, QStringLiteral("Код банка-"));
  label(c, 49, 63, 22, QStringLiteral("корреспондента:"));
  label(c, 108, 61, 13, QStringLiteral("Счёт №:"));
  for (double y : {12.5, 22.5, 35.5, 52.5}) hline(c, 0, y, 180);

  SummaryBand = QuickRep.AddBand(TQRBandType::rbSummary, 15);
  SummaryBand->Name = QStringLiteral("SummaryBand");
  label(SummaryBand, 1, 2, 40, QStringLiteral("Подписи плательщика:"));
  label(SummaryBand, 73, 1, 50, QStringLiteral("Подпись исполнителя банка:"));
  label(SummaryBand, 73, 5, 50, QStringLiteral("Дата поступления:"));
  label(SummaryBand, 73, 9, 50, QStringLiteral("Штамп банка:"));

  PageFooterBand = QuickRep.AddBand(TQRBandType::rbPageFooter, 19);
  PageFooterBand->Name = QStringLiteral("PageFooterBand");
  hline(PageFooterBand, 21, 2.5, 70);
  hline(PageFooterBand, 100, 2.5, 40);
  label(PageFooterBand, 21, 3, 70, QStringLiteral("подпись уполномоченного лица"))->Alignment = TQRAlignment::taCenter;
  label(PageFooterBand, 108, 3, 23, QStringLiteral("расшифровка подписи"))->Alignment = TQRAlignment::taCenter;
}

TfrmPlatPrintFB::~TfrmPlatPrintFB() {
  if (ItDoc) ItDoc->Close(false);
}

// The item's select text by its display name, its key bound as a parameter: the document's
// id for the document and the payer, the master row's key for the details. The debug log
// shows the text with the value in place.
void TfrmPlatPrintFB::itemBeforeOpen(TSIBSQLItem& item) {
  TStringsItem* list = ListColDoc.FindList(item.DisplayName);
  const QStringList sql = list ? list->List : QStringList();
  item.IBDataSet->SetSQL(sql);
  QString param = item.KeyName.trimmed();
  QVariant key = DocId;
  if (TSIBSQLItem* master = item.GetMasterItem()) {
    param = item.MasterId.trimmed();
    key = QVariant();
    if (master->IsOpen(true))
      if (const data::Field* f = master->MemTable()->FindField(master->KeyName.trimmed()); f && !f->IsNull())
        key = QVariant(qlonglong(f->AsLargeInt()));
  }
  item.IBDataSet->ParamByName(param).SetValue(key);
  item.LoggedSQL = withValue(sql, param, key.isValid() ? key.toString() : QStringLiteral("null"));
}

// One line per referred document; the band keeps its 64 pixels for up to two and takes 15
// pixels a line for more.
void TfrmPlatPrintFB::fillRefMemo() {
  QStringList lines;
  if (ItRef->IsOpen(false))
    for (MTRef.First(); !MTRef.Eof(); MTRef.Next())
      lines << text(MTRef, "TYPE_DOC_REF") + u' ' + text(MTRef, "NUMBER_DOC_REF") + u' ' + text(MTRef, "DATA_DOC_REF");
  if (lines.isEmpty()) lines << QString();
  RdMemo->Lines = lines;
  const double height = ReportPixelsToMm(lines.size() > 2 ? 15.0 * lines.size() : 64.0);
  QRSubDetailRef->Height = height;
  RdMemo->Height = height - 1;
  for (TQRShape* div : {DivA, DivB, DivC, DivD}) div->Height = height;
}

bool TfrmPlatPrintFB::classificationShown() const {
  if (Mode != 0 || text(MtDoc, "VIEWOPERATION").trimmed() == QLatin1String("99")) return false;
  if (!MtScores.Active() || MtScores.IsEmpty()) return false;
  const data::Field* article = MtScores.FindField(QStringLiteral("ARTICLE"));
  return article && !article->IsNull();
}

void TfrmPlatPrintFB::PrintDoc(int docId, int mode) {
  Mode = mode;
  ItDoc->Close(false);
  DocId = docId;
  ItDoc->Open();
  if (!ItRef->IsOpen(false)) fillRefMemo();
  // Without a document (DocId 0 from a register without a row) the order prints once, empty.
  QuickRep.DataSet = MtDoc.Active() && !MtDoc.IsEmpty() ? &MtDoc : nullptr;
  QuickRep.Preview(QStringLiteral("DefaultPrinter"), AppIniPath, TPrinterOrientation::poPortrait);
}
