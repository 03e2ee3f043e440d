#include "reference/nsi_directories.h"

#include "common/colour.h"

namespace {

// The condition of the rows of the current budget and of those without one.
const QString kOfBudget = QStringLiteral("coalesce(BUDGET, :Budget) = :Budget");
const QString kFilter = QStringLiteral("/*Filter*/ 1=1");

NsiDirectory directory(const char* dataSetName, const QString& caption, QStringList sql, bool levels = false) {
  return {QLatin1String(dataSetName), caption, std::move(sql), levels};
}

// A select of one book: its condition (or none) before the filter marker, then its order.
QStringList bookSelect(const QString& select, const QString& condition, const QString& order) {
  return {select, condition.isEmpty() ? QStringLiteral("where") : QStringLiteral("where ") + condition + QStringLiteral(" and"),
          kFilter, order};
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
                true),
      directory("ibqDProgram", QStringLiteral("Вид/Программа"),
                unionOf({QStringLiteral("select DPROGRAM as PROGRAM, cast(null as smallint) as PARAGRAPH, NAME, cast(2 "
                                        "as smallint) as GROUPINGLEVEL from DPROGRAM where DPROGRAM > 0 and ") + kOfBudget,
                         QStringLiteral("select DSUBSECTION, DPARAGRAPH, NAME, 0 from DPARAGRAPH where DSUBSECTION > 0 "
                                        "and DPARAGRAPH > 0 and ") + kOfBudget},
                        QStringLiteral("order by PROGRAM nulls first, PARAGRAPH nulls first, GROUPINGLEVEL")),
                true),
      directory("ibqDGroup", QStringLiteral("Группа/Подгруппа/Статья/Подстатья"),
                unionOf({QStringLiteral("select GRPCODE as GRP, cast(null as smallint) as ARTICLE, cast(null as smallint) "
                                        "as SUBARTICLE, cast(null as smallint) as ITEM, NAME, cast(null as varchar(20)) "
                                        "as REESTRCODE, cast(3 as smallint) as GROUPINGLEVEL from DUGROUP where GRPCODE "
                                        "> 0 and ") + kOfBudget,
                         QStringLiteral("select GRP, ARTICLE, SUBARTICLE, ITEM, NAME, REESTRCODE, GROUPINGLEVEL from "
                                        "V_NSI3 where ") + kOfBudget},
                        QStringLiteral("order by GRP, ARTICLE nulls first, SUBARTICLE nulls first, ITEM nulls first")),
                true),
  };
}

std::vector<NsiDirectory> classification() {
  return {
      directory("ibqNsi1", QStringLiteral("Раздел/Подраздел/Вид/Параграф"),
                bookSelect(QStringLiteral("select BUDGET, SECTION, SUBSECTION, DVIEW, PARAGRAPH, NAME, GROUPINGLEVEL from "
                                          "V_NSI1"),
                           kOfBudget,
                           QStringLiteral("order by SECTION nulls first, SUBSECTION nulls first, DVIEW nulls first, "
                                          "PARAGRAPH nulls first, GROUPINGLEVEL")),
                true),
      directory("ibqNsi2", QStringLiteral("Программа/Подпрограмма"),
                bookSelect(QStringLiteral("select PROGRAM, SUBPROGRAM, NAME, GROUPINGLEVEL from V_NSI2"), kOfBudget,
                           QStringLiteral("order by PROGRAM, SUBPROGRAM")),
                true),
      directory("ibqNsi3", QStringLiteral("Статья/Подстатья/Элемент"),
                bookSelect(QStringLiteral("select ARTICLE, SUBARTICLE, ITEM, NAME, REESTRCODE, GROUPINGLEVEL from V_NSI3"),
                           kOfBudget, QStringLiteral("order by ARTICLE, SUBARTICLE nulls first, ITEM nulls first")),
                true),
  };
}

// The tabs after the classification, the same for every budget.
std::vector<NsiDirectory> books() {
  const QString all;
  QStringList kodPur =
      bookSelect(QStringLiteral("select \"YEAR\" as YR, SCT, SSCT, KODPUR, KODKNP, DATE_INPUT from PAYTYPE_KODPUR"),
                 QStringLiteral("coalesce(trim(KODPUR), '') <> '' and coalesce(trim(KODKNP), '') <> ''"),
                 QStringLiteral("order by 1"));
  kodPur[2] = QStringLiteral("/*FILTER*/ 1=1");
  return {
      directory("ibqChapter", QStringLiteral("Главы"),
                bookSelect(QStringLiteral("select CHAPTERCODE, NAME, BUDGET from CHAPTER"), QStringLiteral("BUDGET = :Budget"),
                           QStringLiteral("order by CHAPTERCODE"))),
      directory("ibqBanks", QStringLiteral("Банки"),
                bookSelect(QStringLiteral("select BANKCODE, NAME, SHORTBANKCODE, FINISHDATE, PARENTBANKCODE, PARENTMFO, UNP "
                                          "from V_BANKS"),
                           all, QStringLiteral("order by SHORTBANKCODE"))),
      directory("ibqPayCodes", QStringLiteral("Коды платежа"),
                bookSelect(QStringLiteral("select SECTION, SUBSECTION, NAME from ISUBSECTION"), all,
                           QStringLiteral("order by SECTION, SUBSECTION"))),
      directory("ibqEDocType", QStringLiteral("Вид ЭД"),
                bookSelect(QStringLiteral("select EDOCCODE as PROVIDERCODE, EDOCNAME as NAME, COUNTSIGN, DOMENCODEFROM, "
                                          "DOMENCODETO, EDOCTYPENAME, DATEBEGIN as BDATE, DATEEND as EDATE, FILEMASK from "
                                          "V_EDOCTYPE"),
                           all, QStringLiteral("order by EDOCCODE"))),
      directory("ibqDomen", QStringLiteral("Домены"),
                bookSelect(QStringLiteral("select DOMENCODE as PROVIDERCODE, DOMENNAME as NAME from DOMENTYPE"), all,
                           QStringLiteral("order by DOMENCODE"))),
      directory("ibqAgency", QStringLiteral("Органы взыскания"),
                bookSelect(QStringLiteral("select AGN as PROVIDERCODE, AGNNEW, AGNTYPE, REG, TREASURY as TREASURYCODE, NAME, "
                                          "UNN, BANKCODE, ACCOUNT, FROMDATE as BDATE, TODATE as EDATE from BOOKAGENCY"),
                           all, QStringLiteral("order by 1"))),
      directory("ibqPayType", QStringLiteral("Коды платежей ОВ"),
                bookSelect(QStringLiteral("select DYEAR, SCT as SECTION, SSCT as SUBSECTION, NAME, CLS, F_TAX, F_CUSTOMS, "
                                          "F_EKC, F_DEPARTMENT, F_FSP, F_MB, F_AUTH, BDATE, EDATE, FLAG_LOAN, F_VBF, F_VBS, "
                                          "F_AD from BOOKPAYTYPE"),
                           all, QStringLiteral("order by 1"))),
      directory("ibqPurpose", QStringLiteral("Справочник кодов категорий назначения перевода"),
                bookSelect(QStringLiteral("select KODPUR, NAIMPUR, DATE_INPUT from EPURPOSE"), QStringLiteral("ISRB = 1"),
                           QStringLiteral("order by 1"))),
      directory("ibqStatPurp", QStringLiteral("Справочник кодов назначения платежа"),
                bookSelect(QStringLiteral("select KODKNP, NAIMKNP, FNAIMKNP, DATE_INPUT from STATPURP"), all,
                           QStringLiteral("order by 1"))),
      directory("ibqKodPur", QStringLiteral("Справочник зависимостей КНП от КПБ"), kodPur),
      directory("QrBookFS", QStringLiteral("Справочник признаков средств"), {}),
      directory("ibqBookRef", QStringLiteral("Справочник типов ссылочных документов"),
                bookSelect(QStringLiteral("select ID, NAME, DATE_INPUT from BOOK_REF"), all, QStringLiteral("order by ID"))),
      directory("ibqFinBodies", QStringLiteral("Фин. органы"),
                bookSelect(QStringLiteral("select * from BOOKUNPFOTK"), all, QStringLiteral("order by BANKCODE"))),
      directory("ibqTransitAccounts", QStringLiteral("Спр. транз. внеб. счетов ГО"),
                bookSelect(QStringLiteral("select UNN, NAME, BANKCODE, ACCOUNT, CRNC, UNPB, NAMEB, FROMDATE, TODATE from "
                                          "BOOKACCOUNTUNPVB"),
                           all, QStringLiteral("order by BANKCODE"))),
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
