/* The reference directories of the demo: the social-protection fund's classification with a
   row of that budget (5), one of the republican budget (1) and one without a budget in each
   book, the grouping levels of the classification after the chapter, a parent bank, the
   payment codes, and the further columns of the books the demo fills elsewhere. */

INSERT INTO DSECTION (DSECTION, NAME, BUDGET) VALUES (10, 'Социальная политика', 5);
INSERT INTO DSECTION (DSECTION, NAME, BUDGET) VALUES (11, 'Социальная политика (республиканский бюджет)', 1);
INSERT INTO DSECTION (DSECTION, NAME, BUDGET) VALUES (12, 'Прочие расходы фонда', NULL);
INSERT INTO DSECTION (DSECTION, NAME, BUDGET) VALUES (0, 'Без раздела', NULL);

INSERT INTO DSUBSECTION (DSECTION, DSUBSECTION, NAME, BUDGET) VALUES (10, 1, 'Пенсионное обеспечение', 5);
INSERT INTO DSUBSECTION (DSECTION, DSUBSECTION, NAME, BUDGET) VALUES (11, 1, 'Пособия (республиканский бюджет)', 1);
INSERT INTO DSUBSECTION (DSECTION, DSUBSECTION, NAME, BUDGET) VALUES (12, 2, 'Содержание органов фонда', NULL);

INSERT INTO DVIEW (DSECTION, DSUBSECTION, DVIEW, NAME, BUDGET) VALUES (10, 1, 1, 'Пенсии по возрасту', 5);
INSERT INTO DVIEW (DSECTION, DSUBSECTION, DVIEW, NAME, BUDGET) VALUES (11, 1, 1, 'Пособия семьям', 1);
INSERT INTO DVIEW (DSECTION, DSUBSECTION, DVIEW, NAME, BUDGET) VALUES (12, 2, 3, 'Оплата труда работников фонда', NULL);

INSERT INTO DPROGRAM (DPROGRAM, NAME, BUDGET) VALUES (1, 'Пенсионные выплаты', 5);
INSERT INTO DPROGRAM (DPROGRAM, NAME, BUDGET) VALUES (2, 'Выплаты республиканского бюджета', 1);
INSERT INTO DPROGRAM (DPROGRAM, NAME, BUDGET) VALUES (3, 'Общие выплаты', NULL);

INSERT INTO DPARAGRAPH (DSUBSECTION, DPARAGRAPH, NAME, BUDGET) VALUES (1, 1, 'Трудовые пенсии', 5);
INSERT INTO DPARAGRAPH (DSUBSECTION, DPARAGRAPH, NAME, BUDGET) VALUES (2, 1, 'Пособия по уходу', 1);
INSERT INTO DPARAGRAPH (DSUBSECTION, DPARAGRAPH, NAME, BUDGET) VALUES (3, 2, 'Прочие выплаты', NULL);

INSERT INTO DUGROUP (GRPCODE, NAME, BUDGET) VALUES (1, 'Текущие расходы', 5);
INSERT INTO DUGROUP (GRPCODE, NAME, BUDGET) VALUES (2, 'Капитальные вложения (республиканский бюджет)', 1);
INSERT INTO DUGROUP (GRPCODE, NAME, BUDGET) VALUES (3, 'Трансферты', NULL);

/* The classification after the chapter: the sections and articles are the lines of their
   trees. */
UPDATE NSI_FUNCTIONAL SET GROUPINGLEVEL = 0;
UPDATE NSI_PROGRAM SET GROUPINGLEVEL = 0;
UPDATE NSI_ECONOMIC SET GRP = 1 WHERE ARTICLE = 1;
UPDATE NSI_ECONOMIC SET GRP = 3 WHERE ARTICLE = 2;

/* The second demo bank is a branch of the first. */
UPDATE BANKS SET PARENTBANKCODE = '153001749', PARENTMFO = '153001749' WHERE BANKCODE = '153001369';

INSERT INTO ISUBSECTION (SECTION, SUBSECTION, NAME) VALUES (9, 12, 'Закупка товаров, работ и услуг');
INSERT INTO ISUBSECTION (SECTION, SUBSECTION, NAME) VALUES (10, 1, 'Прочие платежи');
INSERT INTO ISUBSECTION (SECTION, SUBSECTION, NAME) VALUES (20, 2, 'Заработная плата');
INSERT INTO ISUBSECTION (SECTION, SUBSECTION, NAME) VALUES (30, 1, 'Налоги');

UPDATE BOOKAGENCY SET FROMDATE = '2020-01-01', REG = 7;
UPDATE BOOKPAYTYPE SET BDATE = '2020-01-01', CLS = 1;
UPDATE STATPURP SET DATE_INPUT = '2020-01-01';
UPDATE PAYTYPE_KODPUR SET DATE_INPUT = '2020-01-01';
UPDATE BOOK_REF SET DATE_INPUT = '2020-01-01';
UPDATE BOOKACCOUNTUNPVB SET CRNC = 933, FROMDATE = '2020-01-01';

COMMIT;
