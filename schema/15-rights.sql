-- The program's users and their rights. A user's rights set is a 16-bit word in SHARES
-- (bit n stands for right n); the program writes 0 to 65535 and reads the lowest 16 bits.
-- USERNAME is the database login in upper case.
CREATE GENERATOR GEN_USERS_ID;

CREATE TABLE USERS (
  USERCODE INTEGER NOT NULL PRIMARY KEY,
  USERNAME VARCHAR(31) NOT NULL UNIQUE,
  COMMENTS VARCHAR(255),
  SHARES   BIGINT DEFAULT 0 NOT NULL,
  OWNERID  INTEGER
);

-- One row per right: its number and the caption the users window shows.
CREATE TABLE SHARING (
  SHARECODE SMALLINT NOT NULL PRIMARY KEY,
  NAME      VARCHAR(100) NOT NULL
);

CREATE EXCEPTION EXC_NO_USERS_RIGHT 'Нет права на администрирование пользователей';

SET TERM ^ ;

CREATE TRIGGER USERS_BI FOR USERS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.USERCODE IS NULL) THEN NEW.USERCODE = NEXT VALUE FOR GEN_USERS_ID;
  NEW.USERNAME = UPPER(NEW.USERNAME);
END^

CREATE TRIGGER USERS_BU FOR USERS ACTIVE BEFORE UPDATE POSITION 0 AS
BEGIN
  NEW.USERNAME = UPPER(NEW.USERNAME);
END^

-- Who may change users' rights and e-document access: the server administrator (or the
-- database's owner), and a user
-- whose own row holds the users right (right 8). The program's role only reads USERS,
-- SHARING and USERTOEDOC; the two procedures below hold the rights to write them.
CREATE PROCEDURE CHECK_USERS_RIGHT AS
BEGIN
  IF (CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN' OR
      CURRENT_USER = (SELECT TRIM(R.RDB$OWNER_NAME) FROM RDB$RELATIONS R WHERE R.RDB$RELATION_NAME = 'RDB$DATABASE'))
    THEN EXIT;
  IF (NOT EXISTS (SELECT 1 FROM USERS U WHERE U.USERNAME = UPPER(CURRENT_USER) AND BIN_AND(U.SHARES, 256) <> 0)) THEN
    EXCEPTION EXC_NO_USERS_RIGHT;
END^

-- Stores a user's rights and default owner UNP, adding the user's row when it is missing.
CREATE PROCEDURE SP_USER_RIGHTS (USERNAME VARCHAR(31), SHARES BIGINT, OWNERID INTEGER) AS
BEGIN
  EXECUTE PROCEDURE CHECK_USERS_RIGHT;
  UPDATE OR INSERT INTO USERS (USERNAME, SHARES, OWNERID)
    VALUES (UPPER(:USERNAME), COALESCE(:SHARES, 0), :OWNERID)
    MATCHING (USERNAME);
END^

SET TERM ; ^

INSERT INTO SHARING (SHARECODE, NAME) VALUES (1, 'Регистрация и изменение документов');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (2, 'Изменение документов других пользователей');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (3, 'Просмотр документов всех пользователей');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (4, 'Исходящая почта и запросы');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (5, 'Входящая почта');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (6, 'Очистка базы данных и протоколов');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (7, 'Установки');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (8, 'Администрирование');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (9, 'Подпись документов');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (10, 'Работа с реестром электронных документов');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (11, 'Только свой УНП');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (12, 'Смена пользователя');
INSERT INTO SHARING (SHARECODE, NAME) VALUES (13, 'Экспорт из таблиц');
