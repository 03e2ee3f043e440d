#include "paydocs/paydoc_selects.h"

namespace paydoc_sql {

const QStringList& Doc() {
  static const QStringList sql = {
      QStringLiteral("select F.ID, F.SETID, F.FINID, F.DOCNUMBER, F.DOCCODE, F.ORGANIZATION, F.NAMEORG, F.DOCDATE,"),
      QStringLiteral("  F.BANKCODEPROVIDER, F.ACCOUNTPROVIDER, F.UNPPROVIDER, F.NAMEPROVIDER, F.NAMEBANKPROVIDER,"),
      QStringLiteral("  F.ALLSUMM, F.ALLSUMMOST, F.STATEDOCCODE, F.STATEDOCCODENAME, F.ASSIGNMENT1, F.ASSIGNMENT2,"),
      QStringLiteral("  F.VIEWOPERATION, F.ASSIGNMENTSYMBOL, F.DATECOMMIDITY, F.ORDERSYMBOL, F.PERSONALNUMBER,"),
      QStringLiteral("  F.POSTRELNUMBER, F.REQUESTCODE, F.REGLEVEL, F.CURRENCYCODE, F.DATEGOODS, F.NALOGFLAG,"),
      QStringLiteral("  F.BANKDATE, F.UNN2, F.USERNAME, F.OWNERID, coalesce(E.SIGNCOUNT, -1) as SIGNCOUNT, E.SIGNNAME,"),
      QStringLiteral("  E.ID as EDOCID, F.CURRENCYCODE2, F.VBSGRP, F.SOURCE, F.KODKNP, F.FNAIMKNP, F.BENEFICIARYSTATUS,"),
      QStringLiteral("  F.KODPUR, F.NAIMPUR, F.MASKFS, F.MASKFS_TEXT, F.FBENEF_UNN, F.FBENEF_STATUS, F.FBENEF_NAME,"),
      QStringLiteral("  F.FBENEF_IDENTIF"),
      QStringLiteral("from VT_PAYMENTDOC_FB F"),
      QStringLiteral("left outer join V_ECPDOCS E on E.DOCID = F.ID and E.DOCTYPE = 'DOC' and E.EDOCCODE = 1"),
      QStringLiteral("left join FSTATESDOC on FSTATESDOC.STATEDOCCODE = F.STATEDOCCODE"),
      QStringLiteral("where F.ID = :Id"),
  };
  return sql;
}

const QStringList& DocScores() {
  static const QStringList sql = {
      QStringLiteral("select ID, MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM,"),
      QStringLiteral("  ARTICLE, SUBARTICLE, ITEM, TOTALSUM, CURRENCYCODE, FS, FS_TEXT"),
      QStringLiteral("from VT_PAYMENTDOCSCORES"),
      QStringLiteral("where MASTERID = :MasterId"),
      QStringLiteral("order by CHAPTER"),
  };
  return sql;
}

const QStringList& DocRef() {
  static const QStringList sql = {
      QStringLiteral("select R.ID, R.MASTER_ID, R.TYPE_DOC_REF, R.DATA_DOC_REF, R.NUMBER_DOC_REF, B.NAME as NAME_REF"),
      QStringLiteral("from PAYMENTDOC_REF R"),
      QStringLiteral("left join BOOK_REF B on B.ID = R.TYPE_DOC_REF"),
      QStringLiteral("where R.MASTER_ID = :Master_ID"),
  };
  return sql;
}

}  // namespace paydoc_sql
