/* What the protocol window shows of the mail exchange's logs, and the clearing of a period. */

CREATE VIEW V_MAILINLOGDATA (ID, SETID, BUDGET, FINID, OWNERID, PACKETNUMBER, ASKNUMBER, KINDNAME, DATELOAD, STATE,
                             STNAME, RCOUNT, FILENAME) AS
SELECT L.ID, L.SETID, L.FINID, L.FINID, L.OWNERID, L.PACKETNUMBER, L.ASKNUMBER, L.KINDNAME, L.INSERTDATE, L.STATE,
       CASE L.STATE WHEN -1 THEN 'Ошибка при загрузке' WHEN 0 THEN 'Загружено' ELSE 'Состояние ' || L.STATE END,
       L.RCOUNT, L.FILENAME
FROM MAILINLOGDATA L;

CREATE VIEW V_MAILINLOGDATAOUT (ID, SETID, BUDGET, FINID, OWNERID, PACKETNUMBER, ASKNUMBER, KINDNAME, DATELOAD, STATE,
                                STNAME, RCOUNT, FILENAME, DATEWORKING) AS
SELECT L.ID, L.SETID, L.FINID, L.FINID, L.OWNERID, L.PACKETNUMBER, L.ASKNUMBER, L.KINDNAME, L.INSERTDATE, L.STATE,
       CASE L.STATE WHEN -1 THEN 'Ошибка' WHEN 0 THEN 'Отправлено' WHEN 1 THEN 'Обработано'
                    ELSE 'Состояние ' || L.STATE END,
       L.RCOUNT, L.FILENAME, L.DATEWORKING
FROM MAILOUTLOG L;

/* One row per request of data; a request that no packet carried yet has packet number -1. */
CREATE VIEW V_MAILQUERYLOG (ID, BUDGET, FINID, OWNERID, PACKETNUMBER, ASKNUMBER, DATACODE, KINDNAME, STATE, STNAME,
                            BDATE, EDATE, INSERTDATE) AS
SELECT Q.ID, Q.FINID, Q.FINID, Q.OWNERID, Q.PACKETNUMBER, Q.ID, Q.DATACODE,
       CASE Q.DATACODE
         WHEN 1 THEN 'Казначейский план'
         WHEN 2 THEN 'Реестр БО'
         WHEN 3 THEN 'НСИ'
         WHEN 4 THEN 'Платежные документы'
         WHEN 5 THEN 'Выписка по счету (бюджет)'
         WHEN 6 THEN 'Отчет о финансировании и остатках'
         WHEN 7 THEN 'Карточка ассигнований и финансирования'
         WHEN 8 THEN 'Остатки по договорам'
         WHEN 9 THEN 'Ассигнования, свободные от договоров'
         WHEN 10 THEN 'Заявки на корректировку'
         WHEN 11 THEN 'Заявления о закупках'
         WHEN 12 THEN 'Документы других участников'
         WHEN 13 THEN 'Выписка по счету распорядителя первого уровня'
         WHEN 14 THEN 'Поставщики'
         WHEN 15 THEN 'Выписка по счету распорядителя первого уровня (небанковские операции)'
         WHEN 16 THEN 'Сведения по учету внебюджетных средств'
         WHEN 17 THEN 'Договорные обязательства по ИТИ объектам'
         WHEN 18 THEN 'Договорные обязательства по объектам'
         WHEN 19 THEN 'Ассигнования, свободные от договоров (таблица)'
         WHEN 20 THEN 'Выписка по движению средств на счете с/c'
         WHEN 22 THEN 'Выписка по счету (ВБС ГО)'
         WHEN 23 THEN 'Выписка по счету (ВБС БО)'
         WHEN 24 THEN 'Краткая информация об условиях договора'
         ELSE 'Данные с кодом ' || Q.DATACODE
       END,
       CASE
         WHEN Q.PACKETNUMBER = -1 THEN -2
         WHEN EXISTS (SELECT 1 FROM MAILINLOGDATA A
                      WHERE A.FINID = Q.FINID AND A.OWNERID = Q.OWNERID AND A.ASKNUMBER = Q.ID AND A.STATE = -1) THEN -1
         WHEN EXISTS (SELECT 1 FROM MAILINLOGDATA A
                      WHERE A.FINID = Q.FINID AND A.OWNERID = Q.OWNERID AND A.ASKNUMBER = Q.ID) THEN 1
         ELSE 0
       END,
       CASE
         WHEN Q.PACKETNUMBER = -1 THEN 'Ожидает'
         WHEN EXISTS (SELECT 1 FROM MAILINLOGDATA A
                      WHERE A.FINID = Q.FINID AND A.OWNERID = Q.OWNERID AND A.ASKNUMBER = Q.ID AND A.STATE = -1) THEN 'Ошибка'
         WHEN EXISTS (SELECT 1 FROM MAILINLOGDATA A
                      WHERE A.FINID = Q.FINID AND A.OWNERID = Q.OWNERID AND A.ASKNUMBER = Q.ID) THEN 'Получен'
         ELSE 'Отправлен'
       END,
       Q.BDATE, Q.EDATE, Q.INSERTDATE
FROM MAILQUERY Q;

SET TERM ^ ;

/* The logs of the data set, budget and owner between the two moments, both included. */
ALTER PROCEDURE SP_DEL_MAILLOGS (SETID INTEGER, FINID INTEGER, OWNERID INTEGER,
                                 BDATE TIMESTAMP, EDATE TIMESTAMP) AS
BEGIN
  DELETE FROM MAILLOGS
    WHERE SETID = :SETID AND FINID = :FINID AND OWNERID = :OWNERID
      AND LOGDATE BETWEEN :BDATE AND :EDATE;
  DELETE FROM MAILINLOGDATA
    WHERE SETID = :SETID AND FINID = :FINID AND OWNERID = :OWNERID
      AND INSERTDATE BETWEEN :BDATE AND :EDATE;
  DELETE FROM MAILOUTLOG
    WHERE SETID = :SETID AND FINID = :FINID AND OWNERID = :OWNERID
      AND INSERTDATE BETWEEN :BDATE AND :EDATE;
  DELETE FROM MAILRAWTEXT
    WHERE SETID = :SETID AND FINID = :FINID AND OWNERID = :OWNERID
      AND INSERTDATE BETWEEN :BDATE AND :EDATE;
END^

SET TERM ; ^

COMMIT;
