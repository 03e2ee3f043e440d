/* The demo's cash-correction requests (kind 84, tag 'FREE'): one saved with its text and one
   signed, each with its envelope; the window opens both from the register. */

INSERT INTO EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, DOCNUMBER, DOCNUM, DOCDATE, STATEDOCCODE, DOMENFROM,
                      DOMENTO, SIGNCOUNT, SIGNNAME, CRYPTSTATE, FILENAME, ECP, REGDATE)
  VALUES (1150, 2, 90100, 190000001, 84, '{D0C01150-0000-4000-8000-000000001150}', 1, 'К-1', '2026-03-10', 0, 24000, 22000, 0,
          NULL, 0, 'TOrvaneReqCashEdit-1.xml',
          '<?xml version="1.0" encoding="windows-1251"?>
<TEDoc Id="{D0C01150-0000-4000-8000-000000001150}"><TEDocBody Id="EDocBodyBox"><TEDocCommon Id="CommonBox"><EDocInfo Id="CardBox"><DocNum>&#1050;-1</DocNum><DocDate>10.03.2026</DocDate><DocType><DocName>&#1054;&#1073;&#1088;&#1072;&#1097;&#1077;&#1085;&#1080;&#1077; &#1085;&#1072; &#1082;&#1086;&#1088;&#1088;&#1077;&#1082;&#1090;&#1080;&#1088;&#1086;&#1074;&#1082;&#1091; &#1082;&#1072;&#1089;&#1089;&#1086;&#1074;&#1099;&#1093; &#1088;&#1072;&#1089;&#1093;&#1086;&#1076;&#1086;&#1074;</DocName><DocTypeId>84</DocTypeId></DocType><CountSign>1</CountSign><ViewDoc><ViewCode>0</ViewCode><ViewName/></ViewDoc><DocSource><OrgInfo><OrgName>&#1043;&#1059; &#171;&#1064;&#1082;&#1086;&#1083;&#1072; &#8470; 5&#187;</OrgName><UNP>190000001</UNP><UNK>1001</UNK><FinId>90100</FinId><TreasuryCode>0</TreasuryCode></OrgInfo><Domen><DomenName>&#1054;&#1088;&#1075;&#1072;&#1085;&#1080;&#1079;&#1072;&#1094;&#1080;&#1103;</DomenName><DomenId>24000</DomenId></Domen></DocSource><Addressee><OrgInfo><OrgName>&#1050;&#1072;&#1079;&#1085;&#1072;&#1095;&#1077;&#1081;&#1089;&#1090;&#1074;&#1086;</OrgName><UNP>0</UNP><UNK>0</UNK><FinId>90100</FinId><TreasuryCode>0</TreasuryCode></OrgInfo><Domen><DomenName>&#1050;&#1072;&#1079;&#1085;&#1072;&#1095;&#1077;&#1081;&#1089;&#1090;&#1074;&#1086;</DomenName><DomenId>22000</DomenId></Domen></Addressee></EDocInfo><EDocData Id="BodyBox" FileName="TOrvaneReqCashEdit-1.xml">eJxtkcFKw0AQhu+C7zDkbJPdaIXCNkWsgpcW9Alis9SA2WASW/GVfALx6M2LBy8eYzFSW3fbpEgL
luKwbbEH9zT/N//+wzCsdhNcQodHsR+KqkFNYgAXrdDzRbtqdH3hhd24RO0yNWrO9hZrRh1X8FN+
dejGF0eenyAEYGc8OfEcm1nLQrNjX2BZIZQQZi2F5s2u4BEKWiH6UWatke5jeOM6OOeRg50/se7V
3YQ7lJhk17SJva8tmmlDPWyh33kq4d9VvRwatV3h37oJrom/9dBNtDY13IA7jy9w9zpQwxTuofyg
nZpr00Ec+20RcJE4z2M1m0BP5XmRStXrF3MYpHmuej+fME7zb/UOIwWjYVpkH1J9TVCNJ9NM9hcY
TPdAFYBbrBbZATXrv6mpVMhllmdSYoxMAcOL+QKoiUsza2M8nsP67x6/GSS/Qw==</EDocData></TEDocCommon><TEDocAdd Id="AddBox"/></TEDocBody></TEDoc>',
          CURRENT_TIMESTAMP);
INSERT INTO EDOCTODOC (EDOCID, DOCID, DOCTYPE) VALUES (1150, -1, 'FREE');

INSERT INTO EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, DOCNUMBER, DOCNUM, DOCDATE, STATEDOCCODE, DOMENFROM,
                      DOMENTO, SIGNCOUNT, SIGNNAME, CRYPTSTATE, FILENAME, ECP, REGDATE)
  VALUES (1151, 2, 90100, 190000001, 84, '{D0C01151-0000-4000-8000-000000001151}', 2, 'К-2', '2026-03-10', 2, 24000, 22000, 1,
          'ИВАНОВ И.И.', 0, 'TOrvaneReqCashEdit-2.xml',
          '<?xml version="1.0" encoding="windows-1251"?>
<TEDoc Id="{D0C01151-0000-4000-8000-000000001151}"><TEDocBody Id="EDocBodyBox"><TEDocCommon Id="CommonBox"><EDocInfo Id="CardBox"><DocNum>&#1050;-2</DocNum><DocDate>10.03.2026</DocDate><DocType><DocName>&#1054;&#1073;&#1088;&#1072;&#1097;&#1077;&#1085;&#1080;&#1077; &#1085;&#1072; &#1082;&#1086;&#1088;&#1088;&#1077;&#1082;&#1090;&#1080;&#1088;&#1086;&#1074;&#1082;&#1091; &#1082;&#1072;&#1089;&#1089;&#1086;&#1074;&#1099;&#1093; &#1088;&#1072;&#1089;&#1093;&#1086;&#1076;&#1086;&#1074;</DocName><DocTypeId>84</DocTypeId></DocType><CountSign>1</CountSign><ViewDoc><ViewCode>0</ViewCode><ViewName/></ViewDoc><DocSource><OrgInfo><OrgName>&#1043;&#1059; &#171;&#1064;&#1082;&#1086;&#1083;&#1072; &#8470; 5&#187;</OrgName><UNP>190000001</UNP><UNK>1001</UNK><FinId>90100</FinId><TreasuryCode>0</TreasuryCode></OrgInfo><Domen><DomenName>&#1054;&#1088;&#1075;&#1072;&#1085;&#1080;&#1079;&#1072;&#1094;&#1080;&#1103;</DomenName><DomenId>24000</DomenId></Domen></DocSource><Addressee><OrgInfo><OrgName>&#1050;&#1072;&#1079;&#1085;&#1072;&#1095;&#1077;&#1081;&#1089;&#1090;&#1074;&#1086;</OrgName><UNP>0</UNP><UNK>0</UNK><FinId>90100</FinId><TreasuryCode>0</TreasuryCode></OrgInfo><Domen><DomenName>&#1050;&#1072;&#1079;&#1085;&#1072;&#1095;&#1077;&#1081;&#1089;&#1090;&#1074;&#1086;</DomenName><DomenId>22000</DomenId></Domen></Addressee></EDocInfo><EDocData Id="BodyBox" FileName="TOrvaneReqCashEdit-2.xml">eJxtkcFKw0AQhu+C7zDk3mQ3UqWSpohV8NKCPkFslrpgNpjEVnwln0A8evPiwYvHpTRaU7PdJIiC
oq5biz24p/m/+ecfhnVaZ8ExDEgU05A1DWwiAwjrhT5l/aYxpMwPh3EN23VstNzVFacbDTxG9snJ
thcf7fg0URDAOSDJnu/ajjUvNNulTJUNhBFyrLnQvDtkJFICN5B+2LEWSPdVeOc0OCTRT96fWPTa
XkJcjEy0ZtrIXtcWzbShHfaU372pqdnfer406nuMnnuJOlNN66XLaGHqeAFxr+/g4j4TUw6XUL/S
Ts21aSuOaZ8FhCXurRRvFYgyE1KmWTmRYsTLD8h4UYjR+xNIXryIMcwEzKa8TB9y8VwpJavXNJ98
qvCGGgZ7w0S2vmVTNcdFqTK+oMr4I8855OkolbkwHWtpsfoI67+f+AZDwb7Z</EDocData></TEDocCommon><TEDocAdd Id="AddBox"/><Signatures><Signature><SignDate>10.03.2026 12:00:00</SignDate><KeyName>demo</KeyName><Certificate><OwnerName>&#1048;&#1042;&#1040;&#1053;&#1054;&#1042; &#1048;.&#1048;.</OwnerName></Certificate></Signature></Signatures></TEDocBody></TEDoc>',
          CURRENT_TIMESTAMP);
INSERT INTO EDOCTODOC (EDOCID, DOCID, DOCTYPE) VALUES (1151, -1, 'FREE');

COMMIT;
