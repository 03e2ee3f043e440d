#include "reference/nsi_directories.h"

#include "common/colour.h"

namespace {

using Titles = std::vector<std::pair<QString, QString>>;

// The condition of the rows of the current budget and of those without one.
const QString kOfBudget = QStringLiteral("coalesce(BUDGET, :Budget) = :Budget");
const QString kFilter = QStringLiteral("/*Filter*/ 1=1");
const QString kName = QStringLiteral("Наименование");
const QString kBegin = QStringLiteral("Дата начала");
const QString kEnd = QStringLiteral("Дата окончания");
const QString kEntered = QStringLiteral("Дата ввода");

NsiDirectory directory(const char* dataSetName, const QString& caption, QStringList sql, Titles titles,
                       bool levels = false) {
  return {QLatin1String(dataSetName), caption, std::move(sql), std::move(titles), levels};
}

// A union of books read as one table, so that the filter row's condition and the order
// name the union's columns.
QStringList unionOf(const QStringList& parts, const QString& order) {
  QStringList sql{QStringLiteral("select * from (")};
  for (int i = 0; i < parts.size(); ++i) {
    if (i > 0) sql << QStringLiteral("union all");
    sql << parts[i];
  }
  sql << QStringLiteral(") T where") << kFilter << order;
  return sql;
}

std::vector<NsiDirectory> socialFundClassification() {
  const QString hidden;
  return {
      directory("ibqDSection", QStringLiteral("Раздел/Подраздел/Цель"),
                unionOf({QStringLiteral("select DSECTION as SECTION, cast(null as smallint) as SUBSECTION, cast(null as "
                                        "smallint) as DVIEW, NAME, cast(3 as smallint) as GROUPINGLEVEL from DSECTION "
                                        "where DSECTION > 0 and ") + kOfBudget,
                         QStringLiteral("select DSECTION, DSUBSECTION, null, NAME, 2 from DSUBSECTION where "
                                        "DSUBSECTION > 0 and ") + kOfBudget,
                         QStringLiteral("select DSECTION, DSUBSECTION, DVIEW, NAME, 1 from DVIEW where DVIEW > 0 and ") +
                             kOfBudget},
                        QStringLiteral("order by SECTION nulls first, SUBSECTION nulls first, DVIEW nulls first, "
                                       "GROUPINGLEVEL")),
                {{QStringLiteral("SECTION"), QStringLiteral("Раздел")},
                 {QStringLiteral("SUBSECTION"), QStringLiteral("Подраздел")},
                 {QStringLiteral("DVIEW"), QStringLiteral("Цель")},
                 {QStringLiteral("NAME"), kName},
                 {QStringLiteral("GROUPINGLEVEL"), hidden}},
                true),
      directory("ibqDProgram", QStringLiteral("Вид/Программа"),
                unionOf({QStringLiteral("select DPROGRAM as PROGRAM, cast(null as smallint) as PARAGRAPH, NAME, cast(2 "
                                        "as smallint) as GROUPINGLEVEL from DPROGRAM where DPROGRAM > 0 and ") + kOfBudget,
                         QStringLiteral("select DSUBSECTION, DPARAGRAPH, NAME, 0 from DPARAGRAPH where DSUBSECTION > 0 "
                                        "and DPARAGRAPH > 0 and ") + kOfBudget},
                        QStringLiteral("order by PROGRAM nulls first, PARAGRAPH nulls first, GROUPINGLEVEL")),
                {{QStringLiteral("PROGRAM"), QStringLiteral("Вид")},
                 {QStringLiteral("PARAGRAPH"), QStringLiteral("Программа")},
                 {QStringLiteral("NAME"), kName},
                 {QStringLiteral("GROUPINGLEVEL"), hidden}},
                true),
      directory("ibqDGroup", QStringLiteral("Группа/Подгруппа/Статья/Подстатья"),
                unionOf({QStringLiteral("select GRPCODE as GRP, cast(null as smallint) as ARTICLE, cast(null as smallint) "
                                        "as SUBARTICLE, cast(null as smallint) as ITEM, NAME, cast(null as varchar(20)) "
                                        "as REESTRCODE, cast(3 as smallint) as GROUPINGLEVEL from DUGROUP where GRPCODE "
                                        "> 0 and ") + kOfBudget,
                         QStringLiteral("select GRP, ARTICLE, SUBARTICLE, ITEM, NAME, REESTRCODE, GROUPINGLEVEL from "
                                        "V_NSI3 where ") + kOfBudget},
                        QStringLiteral("order by GRP, ARTICLE nulls first, SUBARTICLE nulls first, ITEM nulls first")),
                {{QStringLiteral("GRP"), QStringLiteral("Группа")},
                 {QStringLiteral("ARTICLE"), QStringLiteral("Подгруппа")},
                 {QStringLiteral("SUBARTICLE"), QStringLiteral("Статья")},
                 {QStringLiteral("ITEM"), QStringLiteral("Подстатья")},
                 {QStringLiteral("NAME"), kName},
                 {QStringLiteral("REESTRCODE"), QStringLiteral("Код реестра")},
                 {QStringLiteral("GROUPINGLEVEL"), hidden}},
                true),
  };
}

std::vector<NsiDirectory> classification() {
  const QString hidden;
  return {
      directory("ibqNsi1", QStringLiteral("Раздел/Подраздел/Вид/Параграф"),
                {QStringLiteral("select BUDGET, SECTION, SUBSECTION, DVIEW, PARAGRAPH, NAME, GROUPINGLEVEL from V_NSI1"),
                 QStringLiteral("where ") + kOfBudget + QStringLiteral(" and"), kFilter,
                 QStringLiteral("order by SECTION nulls first, SUBSECTION nulls first, DVIEW nulls first, PARAGRAPH nulls "
                                "first, GROUPINGLEVEL")},
                {{QStringLiteral("BUDGET"), QStringLiteral("Бюджет")},
                 {QStringLiteral("SECTION"), QStringLiteral("Раздел")},
                 {QStringLiteral("SUBSECTION"), QStringLiteral("Подраздел")},
                 {QStringLiteral("DVIEW"), QStringLiteral("Вид")},
                 {QStringLiteral("PARAGRAPH"), QStringLiteral("Параграф")},
                 {QStringLiteral("NAME"), kName},
                 {QStringLiteral("GROUPINGLEVEL"), hidden}},
                true),
      directory("ibqNsi2", QStringLiteral("Программа/Подпрограмма"),
                {QStringLiteral("select PROGRAM, SUBPROGRAM, NAME, GROUPINGLEVEL from V_NSI2"),
                 QStringLiteral("where ") + kOfBudget + QStringLiteral(" and"), kFilter,
                 QStringLiteral("order by PROGRAM, SUBPROGRAM")},
                {{QStringLiteral("PROGRAM"), QStringLiteral("Программа")},
                 {QStringLiteral("SUBPROGRAM"), QStringLiteral("Подпрограмма")},
                 {QStringLiteral("NAME"), kName},
                 {QStringLiteral("GROUPINGLEVEL"), hidden}},
                true),
      directory("ibqNsi3", QStringLiteral("Статья/Подстатья/Элемент"),
                {QStringLiteral("select ARTICLE, SUBARTICLE, ITEM, NAME, REESTRCODE, GROUPINGLEVEL from V_NSI3"),
                 QStringLiteral("where ") + kOfBudget + QStringLiteral(" and"), kFilter,
                 QStringLiteral("order by ARTICLE, SUBARTICLE nulls first, ITEM nulls first")},
                {{QStringLiteral("ARTICLE"), QStringLiteral("Статья")},
                 {QStringLiteral("SUBARTICLE"), QStringLiteral("Подстатья")},
                 {QStringLiteral("ITEM"), QStringLiteral("Элемент")},
                 {QStringLiteral("NAME"), kName},
                 {QStringLiteral("REESTRCODE"), QStringLiteral("Код реестра")},
                 {QStringLiteral("GROUPINGLEVEL"), hidden}},
                true),
  };
}

// The tabs after the classification, the same for every budget.
std::vector<NsiDirectory> books() {
  const QString code = QStringLiteral("Код");
  const QString bank = QStringLiteral("Код банка");
  const QString account = QStringLiteral("Счет");
  const QString unp = QStringLiteral("УНП");
  const auto simple = [](const QString& select, const QString& order) {
    return QStringList{select, QStringLiteral("where"), kFilter, order};
  };
  const auto titled = [](std::initializer_list<std::pair<const char*, QString>> list) {
    Titles out;
    for (const auto& [field, title] : list) out.emplace_back(QLatin1String(field), title);
    return out;
  };
  const Titles accountBook = titled({{"UNN", unp},
                                     {"NAME", kName},
                                     {"BANKCODE", bank},
                                     {"ACCOUNT", account},
                                     {"CRNC", QStringLiteral("Валюта")},
                                     {"UNPB", QStringLiteral("УНП получателя")},
                                     {"NAMEB", QStringLiteral("Получатель")},
                                     {"FROMDATE", kBegin},
                                     {"TODATE", kEnd}});
  return {
      directory("ibqChapter", QStringLiteral("Главы"),
                {QStringLiteral("select CHAPTERCODE, NAME, BUDGET from CHAPTER"), QStringLiteral("where BUDGET = :Budget and"),
                 kFilter, QStringLiteral("order by CHAPTERCODE")},
                titled({{"CHAPTERCODE", QStringLiteral("Глава")}, {"NAME", kName}, {"BUDGET", QStringLiteral("Бюджет")}})),
      directory("ibqBanks", QStringLiteral("Банки"),
                simple(QStringLiteral("select BANKCODE, NAME, SHORTBANKCODE, FINISHDATE, PARENTBANKCODE, PARENTMFO, UNP "
                                      "from V_BANKS"),
                       QStringLiteral("order by SHORTBANKCODE")),
                titled({{"BANKCODE", bank},
                        {"NAME", kName},
                        {"SHORTBANKCODE", QStringLiteral("Краткий код")},
                        {"FINISHDATE", QStringLiteral("Дата закрытия")},
                        {"PARENTBANKCODE", QStringLiteral("Код головного банка")},
                        {"PARENTMFO", QStringLiteral("МФО головного банка")},
                        {"UNP", unp}})),
      directory("ibqPayCodes", QStringLiteral("Коды платежа"),
                simple(QStringLiteral("select SECTION, SUBSECTION, NAME from ISUBSECTION"),
                       QStringLiteral("order by SECTION, SUBSECTION")),
                titled({{"SECTION", QStringLiteral("Раздел")},
                        {"SUBSECTION", QStringLiteral("Подраздел")},
                        {"NAME", kName},
                        {"ASSIGNMENTSYMBOL", QString()}})),
      directory("ibqEDocType", QStringLiteral("Вид ЭД"),
                simple(QStringLiteral("select EDOCCODE as PROVIDERCODE, EDOCNAME as NAME, COUNTSIGN, DOMENCODEFROM, "
                                      "DOMENCODETO, EDOCTYPENAME, DATEBEGIN as BDATE, DATEEND as EDATE, FILEMASK from "
                                      "V_EDOCTYPE"),
                       QStringLiteral("order by EDOCCODE")),
                titled({{"PROVIDERCODE", code},
                        {"NAME", kName},
                        {"COUNTSIGN", QStringLiteral("Подписей")},
                        {"DOMENCODEFROM", QStringLiteral("От кого")},
                        {"DOMENCODETO", QStringLiteral("Кому")},
                        {"EDOCTYPENAME", QStringLiteral("Тип")},
                        {"BDATE", kBegin},
                        {"EDATE", kEnd},
                        {"FILEMASK", QStringLiteral("Маска файла")}})),
      directory("ibqDomen", QStringLiteral("Домены"),
                simple(QStringLiteral("select DOMENCODE as PROVIDERCODE, DOMENNAME as NAME from DOMENTYPE"),
                       QStringLiteral("order by DOMENCODE")),
                titled({{"PROVIDERCODE", code}, {"NAME", kName}})),
      directory("ibqAgency", QStringLiteral("Органы взыскания"),
                simple(QStringLiteral("select AGN as PROVIDERCODE, AGNNEW, AGNTYPE, REG, TREASURY as TREASURYCODE, NAME, UNN, "
                                      "BANKCODE, ACCOUNT, FROMDATE as BDATE, TODATE as EDATE from BOOKAGENCY"),
                       QStringLiteral("order by 1")),
                titled({{"PROVIDERCODE", code},
                        {"AGNNEW", QStringLiteral("Новый код")},
                        {"AGNTYPE", QStringLiteral("Тип")},
                        {"REG", QStringLiteral("Регион")},
                        {"TREASURYCODE", QStringLiteral("Казначейство")},
                        {"NAME", kName},
                        {"UNN", unp},
                        {"BANKCODE", bank},
                        {"ACCOUNT", account},
                        {"BDATE", kBegin},
                        {"EDATE", kEnd}})),
      directory("ibqPayType", QStringLiteral("Коды платежей ОВ"),
                simple(QStringLiteral("select DYEAR, SCT as SECTION, SSCT as SUBSECTION, NAME, CLS, F_TAX, F_CUSTOMS, F_EKC, "
                                      "F_DEPARTMENT, F_FSP, F_MB, F_AUTH, BDATE, EDATE, FLAG_LOAN, F_VBF, F_VBS, F_AD "
                                      "from BOOKPAYTYPE"),
                       QStringLiteral("order by 1")),
                titled({{"DYEAR", QStringLiteral("Год")},
                        {"SECTION", QStringLiteral("Раздел")},
                        {"SUBSECTION", QStringLiteral("Подраздел")},
                        {"NAME", kName},
                        {"CLS", QStringLiteral("Класс")},
                        {"F_TAX", QStringLiteral("Налоги")},
                        {"F_CUSTOMS", QStringLiteral("Таможня")},
                        {"F_EKC", QStringLiteral("ЕКС")},
                        {"F_DEPARTMENT", QStringLiteral("Ведомства")},
                        {"F_FSP", QStringLiteral("ФСЗН")},
                        {"F_MB", QStringLiteral("Местный бюджет")},
                        {"F_AUTH", QStringLiteral("Органы")},
                        {"BDATE", kBegin},
                        {"EDATE", kEnd},
                        {"FLAG_LOAN", QStringLiteral("Ист.фин-я")},
                        {"F_VBF", QStringLiteral("ВБФ")},
                        {"F_VBS", QStringLiteral("ВБС")},
                        {"F_AD", QStringLiteral("АД")}})),
      directory("ibqPurpose", QStringLiteral("Справочник кодов категорий назначения перевода"),
                {QStringLiteral("select KODPUR, NAIMPUR, DATE_INPUT from EPURPOSE"), QStringLiteral("where ISRB = 1 and"),
                 kFilter, QStringLiteral("order by 1")},
                titled({{"KODPUR", code}, {"NAIMPUR", kName}, {"DATE_INPUT", kEntered}})),
      directory("ibqStatPurp", QStringLiteral("Справочник кодов назначения платежа"),
                simple(QStringLiteral("select KODKNP, NAIMKNP, FNAIMKNP, DATE_INPUT from STATPURP"), QStringLiteral("order by 1")),
                titled({{"KODKNP", code},
                        {"NAIMKNP", kName},
                        {"FNAIMKNP", QStringLiteral("Полное наименование")},
                        {"DATE_INPUT", kEntered}})),
      directory("ibqKodPur", QStringLiteral("Справочник зависимостей КНП от КПБ"),
                {QStringLiteral("select \"YEAR\" as YR, SCT, SSCT, KODPUR, KODKNP, DATE_INPUT from PAYTYPE_KODPUR"),
                 QStringLiteral("where coalesce(trim(KODPUR), '') <> '' and coalesce(trim(KODKNP), '') <> '' and"),
                 QStringLiteral("/*FILTER*/ 1=1"), QStringLiteral("order by 1")},
                titled({{"YR", QStringLiteral("Год")},
                        {"SCT", QStringLiteral("Раздел")},
                        {"SSCT", QStringLiteral("Подраздел")},
                        {"KODPUR", QStringLiteral("Код категории")},
                        {"KODKNP", QStringLiteral("КНП")},
                        {"DATE_INPUT", kEntered}})),
      directory("QrBookFS", QStringLiteral("Справочник признаков средств"), {},
                titled({{"FS", QStringLiteral("Признак")},
                        {"NAMESHORT", QStringLiteral("Краткое наименование")},
                        {"NAME", kName}})),
      directory("ibqBookRef", QStringLiteral("Справочник типов ссылочных документов"),
                simple(QStringLiteral("select ID, NAME, DATE_INPUT from BOOK_REF"), QStringLiteral("order by ID")),
                titled({{"ID", code}, {"NAME", kName}, {"DATE_INPUT", kEntered}})),
      directory("ibqFinBodies", QStringLiteral("Фин. органы"),
                simple(QStringLiteral("select * from BOOKUNPFOTK"), QStringLiteral("order by BANKCODE")), accountBook),
      directory("ibqTransitAccounts", QStringLiteral("Спр. транз. внеб. счетов ГО"),
                simple(QStringLiteral("select UNN, NAME, BANKCODE, ACCOUNT, CRNC, UNPB, NAMEB, FROMDATE, TODATE from "
                                      "BOOKACCOUNTUNPVB"),
                       QStringLiteral("order by BANKCODE")),
                accountBook),
  };
}

}  // namespace

const NsiFontSize kNsiFontSizes[3] = {{"Мелкий", 8}, {"Средний", 9}, {"Большой", 11}};

std::vector<NsiDirectory> NsiDirectories(bool socialFund) {
  std::vector<NsiDirectory> all = socialFund ? socialFundClassification() : classification();
  for (NsiDirectory& d : books()) all.push_back(std::move(d));
  return all;
}

QString NsiPrintTitle(const QString& caption) {
  QString title = caption;
  return title.replace(u'/', u'-');
}

QString NsiAssignmentSymbol(const QVariant& section, const QVariant& subsection) {
  const auto twoDigits = [](const QVariant& v) {
    return (v.isValid() && !v.isNull() ? v.toString().trimmed() : QString()).rightJustified(2, u'0');
  };
  return twoDigits(section) + twoDigits(subsection);
}

QColor NsiLevelColour(const QVariant& groupingLevel) {
  if (!groupingLevel.isValid() || groupingLevel.isNull()) return {};
  switch (groupingLevel.toInt()) {
    case 2: return ColorFromBGR(0xFF0000);
    case 3: return ColorFromBGR(0x0000FF);
    default: return {};
  }
}
