/* The organisations register of the demo: the demo institution gets its address, manager and
   accountant and its financing start. */

UPDATE BO SET ADRESS = 'г. Минск, ул. Примерная, 1', MANAGER = 'Петров П.П.', ACCOUNTANT = 'Сидорова С.С.',
              STATEDOCCODE = 1, STARTFIN = '2020-01-01'
  WHERE FINID = 90100 AND ORGANIZATION = 1001;

COMMIT;
