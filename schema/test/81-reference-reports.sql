/* The test overlay of the received reports: MAIL_LOADREPORT records its call as the mail
   overlay's version does (the inputs it has always had), then registers the report as the
   reference schema's version does. */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE MAIL_LOADREPORT (
    "@SETID" INTEGER,
    "@FINID" INTEGER,
    "@FILENAME" VARCHAR(255),
    "@BDATE" DATE,
    "@REPORT" BLOB SUB_TYPE 0,
    "@ECP" BLOB SUB_TYPE 0,
    "@EDOCCARD" VARCHAR(255),
    "@PACKETNUMBER" INTEGER,
    "@OWNERID" INTEGER,
    "@SENDER" INTEGER,
    "@REPORTCODE" INTEGER = NULL,
    "@DISPLAYNAME" VARCHAR(255) = NULL,
    "@ORGANIZATION" INTEGER = NULL,
    "@EDATE" DATE = NULL,
    "@REQUESTNUMBER" INTEGER = NULL)
RETURNS (RESULT INTEGER) AS
DECLARE VARIABLE CHOSEN SMALLINT;
DECLARE VARIABLE ANSWER INTEGER;
DECLARE VARIABLE ERR VARCHAR(255);
BEGIN
  EXECUTE PROCEDURE TEST_RECORD_CALL('MAIL_LOADREPORT',
    '@SETID=' || COALESCE('' || :"@SETID", '<null>') || ';' ||
    '@FINID=' || COALESCE('' || :"@FINID", '<null>') || ';' ||
    '@FILENAME=' || COALESCE('' || :"@FILENAME", '<null>') || ';' ||
    '@BDATE=' || COALESCE('' || :"@BDATE", '<null>') || ';' ||
    '@REPORT=' || COALESCE('' || OCTET_LENGTH(:"@REPORT"), '<null>') || ';' ||
    '@ECP=' || COALESCE('' || OCTET_LENGTH(:"@ECP"), '<null>') || ';' ||
    '@EDOCCARD=' || COALESCE('' || :"@EDOCCARD", '<null>') || ';' ||
    '@PACKETNUMBER=' || COALESCE('' || :"@PACKETNUMBER", '<null>') || ';' ||
    '@OWNERID=' || COALESCE('' || :"@OWNERID", '<null>') || ';' ||
    '@SENDER=' || COALESCE('' || :"@SENDER", '<null>'))
    RETURNING_VALUES :CHOSEN, :ANSWER, :ERR;
  IF (ERR IS NOT NULL) THEN EXCEPTION EXC_TEST_REFUSED ERR;
  EXECUTE PROCEDURE REPORT_STORE(:"@SETID", :"@FINID", :"@FILENAME", :"@BDATE", :"@REPORT", :"@ECP", :"@EDOCCARD",
    :"@OWNERID", :"@REPORTCODE", :"@DISPLAYNAME", :"@ORGANIZATION", :"@EDATE", :"@REQUESTNUMBER");
  RESULT = 1;
  IF (CHOSEN = 1) THEN RESULT = ANSWER;
END^

SET TERM ; ^

COMMIT;
