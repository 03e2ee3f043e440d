/* The demo's received messages of the treasury office: two messages of the demo owner, the
   second one marked important, each with its short RTF body. Nobody has read them yet. */

INSERT INTO MESS_RMAIL (ID, WARN, BGCOLOR, UNN, GUID, DATE_RECEPTION, DATE_CREATE)
  SELECT 1001, 0, NULL, '190000001', '{6A1C20E4-3B5F-4C61-9E0A-1D2B3C4D5E01}',
         CURRENT_TIMESTAMP - 1, CURRENT_TIMESTAMP - 1.01 FROM RDB$DATABASE;
INSERT INTO MESS_RMAIL (ID, WARN, BGCOLOR, UNN, GUID, DATE_RECEPTION, DATE_CREATE)
  SELECT 1002, 1, 15138815, '190000001', '{6A1C20E4-3B5F-4C61-9E0A-1D2B3C4D5E02}',
         CURRENT_TIMESTAMP - 0.1, CURRENT_TIMESTAMP - 0.11 FROM RDB$DATABASE;
SET GENERATOR GEN_MESS_RMAIL_ID TO 1002;

INSERT INTO MESS_RDATA (ID, MESS_RMAIL_ID, CAPTION, DATA)
  VALUES (1001, 1001, 'Сообщение', '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fnil\fcharset204 Tahoma;}}{\colortbl ;\red255\green0\blue0;\red0\green0\blue128;}\viewkind4\uc1\pard\f0\fs20 \cf2\b \''d3\''e2\''e0\''e6\''e0\''e5\''ec\''fb\''e5 \''ea\''eb\''e8\''e5\''ed\''f2\''fb!\cf0\b0\par \''d1 1-\''e3\''ee \''f7\''e8\''f1\''eb\''e0 \''f1\''eb\''e5\''e4\''f3\''fe\''f9\''e5\''e3\''ee \''ec\''e5\''f1\''ff\''f6\''e0 \''ef\''eb\''e0\''f2\''b8\''e6\''ed\''fb\''e5 \''ef\''ee\''f0\''f3\''f7\''e5\''ed\''e8\''ff \''ef\''f0\''e8\''ed\''e8\''ec\''e0\''fe\''f2\''f1\''ff \''e4\''ee 15:00.\par }');
INSERT INTO MESS_RDATA (ID, MESS_RMAIL_ID, CAPTION, DATA)
  VALUES (1002, 1002, 'Сообщение', '{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fnil\fcharset204 Tahoma;}}{\colortbl ;\red255\green0\blue0;\red0\green0\blue128;}\viewkind4\uc1\pard\f0\fs20 \cf1\b \''c2\''ed\''e8\''ec\''e0\''ed\''e8\''e5!\cf0\b0  \''ce\''e1\''ed\''ee\''e2\''e8\''f2\''e5 \''ef\''f0\''ee\''e3\''f0\''e0\''ec\''ec\''f3 \''e4\''ee \''e2\''e5\''f0\''f1\''e8\''e8 1.0.0.1 \''e4\''ee \''ea\''ee\''ed\''f6\''e0 \''ed\''e5\''e4\''e5\''eb\''e8.\par }');
SET GENERATOR GEN_MESS_RDATA_ID TO 1002;
