/* The treasury's reference directories as the reference-data window lists them: the
   classification of the social-protection fund's budget (sections, subsections, aims, kinds,
   programmes and groups), the grouping levels of the classification after the chapter, the
   parent banks, the payment codes, the e-document kinds with their newest detail, and the
   further columns of the books of collection bodies, payment kinds, transfer categories,
   payment purposes, their dependences and the referenced documents' kinds. A row without a
   budget holds for every budget. */

/* ------------------------------------------- the social-protection fund's classification */

CREATE TABLE DSECTION (
  DSECTION  SMALLINT NOT NULL,
  NAME      VARCHAR(255),
  BUDGET    SMALLINT
);

CREATE TABLE DSUBSECTION (
  DSECTION     SMALLINT NOT NULL,
  DSUBSECTION  SMALLINT NOT NULL,
  NAME         VARCHAR(255),
  BUDGET       SMALLINT
);

/* The aims of a subsection. */
CREATE TABLE DVIEW (
  DSECTION     SMALLINT NOT NULL,
  DSUBSECTION  SMALLINT NOT NULL,
  DVIEW        SMALLINT NOT NULL,
  NAME         VARCHAR(255),
  BUDGET       SMALLINT
);

/* The kinds, and the programmes of a kind (DSUBSECTION names the kind). */
CREATE TABLE DPROGRAM (
  DPROGRAM  SMALLINT NOT NULL,
  NAME      VARCHAR(255),
  BUDGET    SMALLINT
);

CREATE TABLE DPARAGRAPH (
  DSUBSECTION  SMALLINT NOT NULL,
  DPARAGRAPH   SMALLINT NOT NULL,
  NAME         VARCHAR(255),
  BUDGET       SMALLINT
);

/* The groups above the articles. */
CREATE TABLE DUGROUP (
  GRPCODE  SMALLINT NOT NULL,
  NAME     VARCHAR(255),
  BUDGET   SMALLINT
);

/* ------------------------------------------- the classification after the chapter */

/* The level of a row in its tree: 3 the top, 2 the middle, 1 and 0 the lines. */
ALTER TABLE NSI_FUNCTIONAL ADD GROUPINGLEVEL SMALLINT;
ALTER TABLE NSI_PROGRAM ADD GROUPINGLEVEL SMALLINT;
/* The group (DUGROUP) an article belongs to. */
ALTER TABLE NSI_ECONOMIC ADD GRP SMALLINT;

COMMIT;

ALTER VIEW V_NSI1 (SECTION, SUBSECTION, DVIEW, PARAGRAPH, NAME, BUDGET, GROUPINGLEVEL) AS
SELECT SECTION, SUBSECTION, DVIEW, PARAGRAPH, NAME, BUDGET, GROUPINGLEVEL FROM NSI_FUNCTIONAL;

ALTER VIEW V_NSI2 (PROGRAM, SUBPROGRAM, NAME, BUDGET, GROUPINGLEVEL) AS
SELECT PROGRAM, SUBPROGRAM, NAME, BUDGET, GROUPINGLEVEL FROM NSI_PROGRAM;

ALTER VIEW V_NSI3 (ARTICLE, SUBARTICLE, ITEM, NAME, REESTRCODE, GROUPINGLEVEL, BUDGET, GRP) AS
SELECT ARTICLE, SUBARTICLE, ITEM, NAME, REESTRCODE, GROUPINGLEVEL, BUDGET, GRP FROM NSI_ECONOMIC;

/* ------------------------------------------- banks */

/* The bank a branch belongs to, by its code and by its MFO. */
ALTER TABLE BANKS
  ADD PARENTBANKCODE  VARCHAR(11),
  ADD PARENTMFO       VARCHAR(11);

COMMIT;

ALTER VIEW V_BANKS (BANKCODE, NAME, SHORTBANKCODE, FINISHDATE, PARENTBANKCODE, PARENTMFO, UNP) AS
SELECT BANKCODE, NAME, SHORTBANKCODE, FINISHDATE, PARENTBANKCODE, PARENTMFO, UNP FROM BANKS;

/* ------------------------------------------- payment codes */

/* The payment codes: a section and its subsections. */
CREATE TABLE ISUBSECTION (
  SECTION     SMALLINT NOT NULL,
  SUBSECTION  SMALLINT NOT NULL,
  NAME        VARCHAR(255)
);

/* ------------------------------------------- e-document kinds */

/* Each kind once, with its newest detail (the latest start, then the latest row) and that
   detail's first card, as V_EDOCDETAIL pairs them; the kind's own validity dates. EDOCTYPENAME
   names the detail's view code. */
CREATE VIEW V_EDOCTYPE (EDOCCODE, EDOCNAME, COUNTSIGN, DOMENCODEFROM, DOMENCODETO, EDOCTYPENAME, DATEBEGIN, DATEEND,
                        FILEMASK) AS
SELECT T.EDOCCODE, T.EDOCNAME, D.COUNTSIGN, C.DOMENCODEFROM, C.DOMENCODETO,
       CAST(CASE WHEN D.ID IS NULL THEN NULL WHEN D.VIEWCODE = 1 THEN 'Документ' WHEN D.VIEWCODE = 2 THEN 'Письмо'
                 WHEN D.VIEWCODE = 3 THEN 'Акт' WHEN D.VIEWCODE = 4 THEN 'Отчет' WHEN D.VIEWCODE = 5 THEN 'Накладная'
                 ELSE 'Прочее' END AS VARCHAR(20)),
       T.DATEBEGIN, T.DATEEND, C.FILEMASK
FROM EDOCTYPE T
LEFT JOIN EDOCDETAIL D ON D.ID = (SELECT FIRST 1 X.ID FROM EDOCDETAIL X WHERE X.EDOCCODE = T.EDOCCODE
                                  ORDER BY X.DATEBEGIN DESC NULLS LAST, X.ID DESC)
LEFT JOIN EDOCCARD C ON C.ID = (SELECT FIRST 1 Y.ID FROM EDOCCARD Y WHERE Y.EDOCCODE = T.EDOCCODE ORDER BY Y.ID);

/* ------------------------------------------- the further columns of the books */

/* A collection body's new code, its region and the day it holds from. */
ALTER TABLE BOOKAGENCY
  ADD AGNNEW    INTEGER,
  ADD REG       INTEGER,
  ADD FROMDATE  DATE;

/* A payment kind's class, the marks of the bodies and funds it serves, its validity and
   whether it is a financing source. */
ALTER TABLE BOOKPAYTYPE
  ADD CLS           SMALLINT,
  ADD F_TAX         SMALLINT DEFAULT 0,
  ADD F_CUSTOMS     SMALLINT DEFAULT 0,
  ADD F_EKC         SMALLINT DEFAULT 0,
  ADD F_DEPARTMENT  SMALLINT DEFAULT 0,
  ADD F_FSP         SMALLINT DEFAULT 0,
  ADD F_MB          SMALLINT DEFAULT 0,
  ADD F_AUTH        SMALLINT DEFAULT 0,
  ADD BDATE         DATE,
  ADD EDATE         DATE,
  ADD FLAG_LOAN     SMALLINT DEFAULT 0,
  ADD F_VBF         SMALLINT DEFAULT 0,
  ADD F_AD          SMALLINT DEFAULT 0;

/* The day a code was entered. */
ALTER TABLE STATPURP ADD DATE_INPUT DATE;
ALTER TABLE PAYTYPE_KODPUR ADD DATE_INPUT DATE;
ALTER TABLE BOOK_REF ADD DATE_INPUT DATE;

/* A transit account's currency and the day it holds from. */
ALTER TABLE BOOKACCOUNTUNPVB
  ADD CRNC      INTEGER,
  ADD FROMDATE  DATE;

COMMIT;
