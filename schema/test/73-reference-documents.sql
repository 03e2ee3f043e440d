/* The test overlay of the document browsers: a document whose id TEST_PROC_RESULT names under
   'PAYDOC_DEL' (as RESULT) cannot be deleted, as the server would refuse it; and the calls of
   the browse procedures with their arguments, in READ_CALL_LOG.

   The browsers read in a read-only transaction, in which the server writes no table but a
   temporary one, not even in an autonomous transaction: so these calls go to a temporary table
   kept for the attachment (read them through the browser's own connection and transaction)
   instead of CALL_LOG. */

CREATE SEQUENCE GEN_READ_CALL_LOG;

CREATE GLOBAL TEMPORARY TABLE READ_CALL_LOG (
  ID         INTEGER NOT NULL,
  PROC_NAME  VARCHAR(63) NOT NULL,
  ARGS       VARCHAR(2000)
) ON COMMIT PRESERVE ROWS;

SET TERM ^ ;

CREATE OR ALTER PROCEDURE DOC_BROWSE_CALLED (PROC_NAME VARCHAR(63), ARGS VARCHAR(2000)) AS
BEGIN
  INSERT INTO READ_CALL_LOG (ID, PROC_NAME, ARGS) VALUES (NEXT VALUE FOR GEN_READ_CALL_LOG, :PROC_NAME, :ARGS);
END^

CREATE TRIGGER PAYMENTDOC_BD_TEST FOR PAYMENTDOC ACTIVE BEFORE DELETE POSITION 0 AS
DECLARE VARIABLE ERR VARCHAR(255);
BEGIN
  FOR SELECT COALESCE(ERROR_TEXT, 'Документ не может быть удален') FROM TEST_PROC_RESULT
      WHERE PROC_NAME = 'PAYDOC_DEL' AND RESULT = OLD.ID INTO :ERR DO
    EXCEPTION EXC_TEST_REFUSED ERR;
END^

CREATE TRIGGER NOTICE_BD_TEST FOR NOTICE ACTIVE BEFORE DELETE POSITION 0 AS
DECLARE VARIABLE ERR VARCHAR(255);
BEGIN
  FOR SELECT COALESCE(ERROR_TEXT, 'Документ не может быть удален') FROM TEST_PROC_RESULT
      WHERE PROC_NAME = 'PAYDOC_DEL' AND RESULT = OLD.ID INTO :ERR DO
    EXCEPTION EXC_TEST_REFUSED ERR;
END^

SET TERM ; ^
