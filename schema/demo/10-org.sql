-- Demo data: one organisation with its owner and budget, its accounts (the first is the
-- built-in one) and a handful of documents.
INSERT INTO ORG (ID, NAME, SHORT_NAME, INN, KPP)
  VALUES (1, 'Муниципальное бюджетное учреждение «Школа № 7»', 'МБУ Школа № 7', '7701234567', '770101001');

INSERT INTO ORG_OWNER (ID, ORG_ID, NAME, INN)
  VALUES (1, 1, 'Управление образования города', '7709876543');

INSERT INTO BUDGET (ID, ORG_ID, NAME, YEAR_NO, AMOUNT)
  VALUES (1, 1, 'Местный бюджет', 2026, 12500000.00);

INSERT INTO ACCOUNT (ID, ORG_ID, BUDGET_ID, ACC_NUM, NAME, IS_BUILTIN)
  VALUES (1, 1, 1, '03234643000000000001', 'Лицевой счёт учреждения', 1);
INSERT INTO ACCOUNT (ID, ORG_ID, BUDGET_ID, ACC_NUM, NAME, IS_BUILTIN)
  VALUES (2, 1, 1, '03234643000000000002', 'Счёт средств во временном распоряжении', 0);
INSERT INTO ACCOUNT (ID, ORG_ID, BUDGET_ID, ACC_NUM, NAME, IS_BUILTIN)
  VALUES (3, 1, 1, '03234643000000000003', 'Счёт приносящей доход деятельности', 0);

INSERT INTO DOCUMENT (ID, ACCOUNT_ID, DOC_NUM, DOC_DATE, AMOUNT, PURPOSE)
  VALUES (1, 1, '1', '2026-01-12', 15400.00, 'Оплата за электроэнергию за декабрь 2025 г.');
INSERT INTO DOCUMENT (ID, ACCOUNT_ID, DOC_NUM, DOC_DATE, AMOUNT, PURPOSE)
  VALUES (2, 1, '2', '2026-01-15', 8250.50, 'Оплата услуг связи по договору № 14');
INSERT INTO DOCUMENT (ID, ACCOUNT_ID, DOC_NUM, DOC_DATE, AMOUNT, PURPOSE)
  VALUES (3, 1, '3', '2026-01-20', 120000.00, 'Поставка учебников по контракту № 3-К');
INSERT INTO DOCUMENT (ID, ACCOUNT_ID, DOC_NUM, DOC_DATE, AMOUNT, PURPOSE)
  VALUES (4, 3, '4', '2026-01-22', 4300.00, 'Возврат родительской платы');
INSERT INTO DOCUMENT (ID, ACCOUNT_ID, DOC_NUM, DOC_DATE, AMOUNT, PURPOSE)
  VALUES (5, 2, '5', '2026-01-28', 60000.00, 'Перечисление обеспечения заявки');

SET GENERATOR GEN_ORG_ID TO 100;
COMMIT;
