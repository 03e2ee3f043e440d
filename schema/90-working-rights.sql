/* The role the program's users attach with (the "sql_role" of "DB Settings"). It may read
   and change the rows of the working tables and views, run the working procedures and take
   values of the generators the program reads itself, and nothing more: no metadata, no
   shutdown, no drop; those stay with the server administrator, whose login the program's
   administration (users, database service, updates) uses. USERS, SHARING and USERTOEDOC it
   only reads: SP_USER_RIGHTS and SP_USERTOEDOC write them, after CHECK_USERS_RIGHT.
   Every server account holds the role, so that any account logs in to the program. */

CREATE ROLE ORVANE_USER;

SET TERM ^ ;

/* Grants the role its working rights on every object that has none of them yet, and gives
   the triggers and procedures the generators they take values of. The schema runs it when
   it is complete; the update module runs it after an update package's scripts, so that
   what a package adds stays usable. Only the server administrator can run it. */
CREATE PROCEDURE SP_GRANT_WORKING_RIGHTS AS
  DECLARE NAME VARCHAR(100);
  DECLARE OWNER_NAME VARCHAR(100);
  DECLARE OWNER_TYPE SMALLINT;
  DECLARE OBJECT_TYPE SMALLINT;
BEGIN
  FOR SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R
      WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0
        AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES P
                        WHERE P.RDB$USER = 'ORVANE_USER' AND P.RDB$USER_TYPE = 13
                          AND P.RDB$RELATION_NAME = R.RDB$RELATION_NAME)
      INTO :NAME DO
  BEGIN
    IF (NAME IN ('USERS', 'SHARING', 'USERTOEDOC')) THEN
      EXECUTE STATEMENT 'GRANT SELECT ON "' || REPLACE(NAME, '"', '""') || '" TO ROLE ORVANE_USER';
    ELSE
      EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || REPLACE(NAME, '"', '""') ||
                        '" TO ROLE ORVANE_USER';
  END

  FOR SELECT TRIM(P.RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES P
      WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 AND P.RDB$PACKAGE_NAME IS NULL
        AND P.RDB$PROCEDURE_NAME <> 'SP_GRANT_WORKING_RIGHTS'
        AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES G
                        WHERE G.RDB$USER = 'ORVANE_USER' AND G.RDB$USER_TYPE = 13
                          AND G.RDB$RELATION_NAME = P.RDB$PROCEDURE_NAME AND G.RDB$OBJECT_TYPE = 5)
      INTO :NAME DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || REPLACE(NAME, '"', '""') || '" TO ROLE ORVANE_USER';

  FOR SELECT TRIM(F.RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS F
      WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$PACKAGE_NAME IS NULL AND F.RDB$MODULE_NAME IS NULL
        AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES G
                        WHERE G.RDB$USER = 'ORVANE_USER' AND G.RDB$USER_TYPE = 13
                          AND G.RDB$RELATION_NAME = F.RDB$FUNCTION_NAME AND G.RDB$OBJECT_TYPE = 15)
      INTO :NAME DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || REPLACE(NAME, '"', '""') || '" TO ROLE ORVANE_USER';

  /* The generators whose values the program takes itself (the data lists' keys). */
  FOR SELECT TRIM(S.RDB$GENERATOR_NAME) FROM RDB$GENERATORS S
      WHERE COALESCE(S.RDB$SYSTEM_FLAG, 0) = 0
        AND S.RDB$GENERATOR_NAME IN ('GEN_PAYMENTDOC_ID', 'GEN_PAYMENTDOCSCORES_ID', 'GEN_PAYMENTDOC_REF_ID',
                                     'GEN_MESS_RMAIL_ID', 'GEN_MESS_RDATA_ID', 'GEN_MESS_USERS_READ_ID',
                                     'GEN_WORKSTATIONS_ID', 'GEN_ORVANE_CONTR_ID', 'GEN_ORVANE_CONTRACTITEMS_ID',
                                     'GEN_ORVANE_CONTRPAY_ID')
        AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES G
                        WHERE G.RDB$USER = 'ORVANE_USER' AND G.RDB$USER_TYPE = 13
                          AND G.RDB$RELATION_NAME = S.RDB$GENERATOR_NAME AND G.RDB$OBJECT_TYPE = 14)
      INTO :NAME DO
    EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR "' || REPLACE(NAME, '"', '""') || '" TO ROLE ORVANE_USER';

  /* Triggers and procedures take the values of their own generators and raise their own
     exceptions. */
  FOR SELECT DISTINCT TRIM(D.RDB$DEPENDENT_NAME), D.RDB$DEPENDENT_TYPE, TRIM(D.RDB$DEPENDED_ON_NAME),
             D.RDB$DEPENDED_ON_TYPE
      FROM RDB$DEPENDENCIES D
      WHERE D.RDB$DEPENDED_ON_TYPE IN (7, 14) AND D.RDB$DEPENDENT_TYPE IN (2, 5)
        AND (EXISTS (SELECT 1 FROM RDB$GENERATORS S WHERE S.RDB$GENERATOR_NAME = D.RDB$DEPENDED_ON_NAME
                                                      AND COALESCE(S.RDB$SYSTEM_FLAG, 0) = 0)
             OR EXISTS (SELECT 1 FROM RDB$EXCEPTIONS E WHERE E.RDB$EXCEPTION_NAME = D.RDB$DEPENDED_ON_NAME
                                                         AND COALESCE(E.RDB$SYSTEM_FLAG, 0) = 0))
        AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES G
                        WHERE G.RDB$USER = D.RDB$DEPENDENT_NAME AND G.RDB$USER_TYPE = D.RDB$DEPENDENT_TYPE
                          AND G.RDB$RELATION_NAME = D.RDB$DEPENDED_ON_NAME
                          AND G.RDB$OBJECT_TYPE = D.RDB$DEPENDED_ON_TYPE)
        AND (D.RDB$DEPENDENT_TYPE = 5 OR EXISTS (SELECT 1 FROM RDB$TRIGGERS T
                                                 WHERE T.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME
                                                   AND COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0))
      INTO :OWNER_NAME, :OWNER_TYPE, :NAME, :OBJECT_TYPE DO
    EXECUTE STATEMENT 'GRANT USAGE ON ' || IIF(OBJECT_TYPE = 7, 'EXCEPTION', 'GENERATOR') || ' "' ||
                      REPLACE(NAME, '"', '""') || '" TO ' || IIF(OWNER_TYPE = 2, 'TRIGGER', 'PROCEDURE') || ' "' ||
                      REPLACE(OWNER_NAME, '"', '""') || '"';

  /* Statements of a trigger or a procedure fire the triggers of the tables they write with
     the rights of that trigger or procedure: it takes their generators' values too. */
  FOR SELECT DISTINCT TRIM(D.RDB$DEPENDENT_NAME), D.RDB$DEPENDENT_TYPE, TRIM(G.RDB$DEPENDED_ON_NAME)
      FROM RDB$DEPENDENCIES D
      JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = D.RDB$DEPENDED_ON_NAME AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0
      JOIN RDB$TRIGGERS T ON T.RDB$RELATION_NAME = R.RDB$RELATION_NAME AND COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0
      JOIN RDB$DEPENDENCIES G ON G.RDB$DEPENDENT_NAME = T.RDB$TRIGGER_NAME AND G.RDB$DEPENDENT_TYPE = 2
                             AND G.RDB$DEPENDED_ON_TYPE = 14
      WHERE D.RDB$DEPENDED_ON_TYPE = 0 AND D.RDB$DEPENDENT_TYPE IN (2, 5)
        AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES P
                        WHERE P.RDB$USER = D.RDB$DEPENDENT_NAME AND P.RDB$USER_TYPE = D.RDB$DEPENDENT_TYPE
                          AND P.RDB$RELATION_NAME = G.RDB$DEPENDED_ON_NAME AND P.RDB$OBJECT_TYPE = 14)
        AND (D.RDB$DEPENDENT_TYPE = 5 OR EXISTS (SELECT 1 FROM RDB$TRIGGERS O
                                                 WHERE O.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME
                                                   AND COALESCE(O.RDB$SYSTEM_FLAG, 0) = 0))
      INTO :OWNER_NAME, :OWNER_TYPE, :NAME DO
    EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR "' || REPLACE(NAME, '"', '""') || '" TO ' ||
                      IIF(OWNER_TYPE = 2, 'TRIGGER', 'PROCEDURE') || ' "' || REPLACE(OWNER_NAME, '"', '""') || '"';
END^

SET TERM ; ^

GRANT SELECT, INSERT, UPDATE ON USERS TO PROCEDURE SP_USER_RIGHTS;
GRANT SELECT, INSERT, UPDATE, DELETE ON USERTOEDOC TO PROCEDURE SP_USERTOEDOC;

GRANT ORVANE_USER TO PUBLIC;

COMMIT;

EXECUTE PROCEDURE SP_GRANT_WORKING_RIGHTS;

COMMIT;
