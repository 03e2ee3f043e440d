/* The treasury office's error codes that a check writes into a payment document's INFO, beside
   the program's own negative ones; the document browser names them. */
INSERT INTO ERRMESSAGES (ERRCODE, ERRNAME) VALUES (12, 'Неверно указан счет получателя в казначействе');
INSERT INTO ERRMESSAGES (ERRCODE, ERRNAME) VALUES (15, 'Недостаточно средств на лицевом счете');
