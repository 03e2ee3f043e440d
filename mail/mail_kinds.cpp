#include "mail/mail_kinds.h"

const std::array<const char*, kMailKindCount> MailKindNames = {
    "НСИ",  // 1
    "Реестр бюджетных организаций",  // 2
    "Казначейский план",  // 3
    "Платежные поручения",  // 4
    "Изменение финансирования",  // 5
    "Платежные документы",  // 6
    "Состояния обработки ЭЦП платежных документов",  // 7
    "Текст",  // 8
    "Казначейский план",  // 9
    "Поставщики",  // 10
    "Синхронизация",  // 11
    "Платежки",  // 12
    "Исправительные проводки",  // 13
    "Возвраты",  // 14
    "Начальное финансирование",  // 15
    "Взаимозачеты",  // 16
    "Бухгалтерские документы",  // 17
    "Договоры",  // 18
    "Выписка из л/с БО",  // 19
    "Отчет о финансировании и остатках средств",  // 20
    "Карточка учета ассигнований и финансирования",  // 21
    "Ассигнования свободные от договоров",  // 22
    "Выписка по движению средств на счете бюджета первичного уровня",  // 23
    "Запрос данных",  // 24
    "Пакет обновления ПО",  // 25
    "Заявки на корректировку",  // 26
    "Пакет обновления для СКЗИ",  // 27
    "Сторонние документы",  // 28
    "Заявления о закупках",  // 29
    "Выписка по счету бюджета первичного уровня по небанковским операциям",  // 30
    "Сведения по учету внебюджетных средств",  // 31
    "Договорные обязательства по ИТИ объектам",  // 32
    "Резервирование ГИАС",  // 33
    "Доставлен в Ostrel",  // 34
    "Договорные обязательства по инвест объектам",  // 35
    "Ассигнования, свободные от договоров(таблица)",  // 36
    "Выписка по движению средств на счете бюджета первичного уровня(данные)",  // 37
    "Версия клиента",  // 38
    "Выписка из л/с ВБС ГО",  // 39
    "Выписка из л/с ВБС БО",  // 40
    "Сообщение",  // 41
    "ТТН",  // 42
};

QString MailKindName(int kind) {
  if (kind < 1 || kind > kMailKindCount) return {};
  return QString::fromUtf8(MailKindNames[size_t(kind - 1)]);
}

namespace {

constexpr const char* kS3 = "select * from MAIL_BUXSELECTPLAN2(:SetId, :FinId, :PACKETNUMBER, :OwnerId)";
constexpr const char* kS4 = "select * from MAIL_SELECTPAYDOCS_FB (:SetId, :FinId, :PACKETNUMBER, :OwnerId, :Mode)";
constexpr const char* kS9 = "select * from MAIL_BUXSELECTPLAN(:SetId, :FinId, :PACKETNUMBER, :OwnerId)";
constexpr const char* kS12 =
    "select * from MAIL_BUXSELECTALLDOC_FS_FB(:Mode, :SetId, :FinId, :BDate, :EDate, :PACKETNUMBER, :OwnerId, :VBSGR, "
    ":NumOstrel)";
constexpr const char* kS18 = "exec dbo.Mail_MOstrelSelectContracts :FinId";
constexpr const char* kS24 = "select * from MAIL_SELECTQUERY(:SetId, :Budget, :PACKETNUMBER, :OwnerId)";
constexpr const char* kS26 = "select * from MAIL_SELECTNOTICES(:SetId, :FinId, :OwnerId, :PacketNumber, :Mode)";
constexpr const char* kS28 = "select * from MAIL_SELECTFREEDOCS(:SetId, :FinId, :OwnerId, :PacketNumber, :Mode)";
constexpr const char* kS29 = "select * from MAIL_SELECTEDOC(:SetId, :FinId, :OwnerId, :PacketNumber, :Mode, 31)";
constexpr const char* kS31 =
    "select * from MAIL_BUXEXTRABUDGET_FS(:SetId, :FinId, :BDate, :EDate, :PACKETNUMBER, :OwnerId)";

constexpr std::array<const char*, kMailSelectSqlCount> selectTable() {
  std::array<const char*, kMailSelectSqlCount> t{};
  for (auto& e : t) e = "";
  t[4 - 1] = kS4;
  t[18 - 1] = kS18;
  t[24 - 1] = kS24;
  t[26 - 1] = kS26;
  t[28 - 1] = kS28;
  t[29 - 1] = kS29;
  t[3 + 39] = kS3;
  t[9 + 39] = kS9;
  for (int k = 12; k <= 15; ++k) t[size_t(k + 39)] = kS12;
  t[31 + 39] = kS31;
  return t;
}

}  // namespace

const std::array<const char*, kMailSelectSqlCount> MailSelectSql = selectTable();

bool HasSecondSelect(int kind) { return kind == 3 || kind == 9 || (kind >= 12 && kind <= 15) || kind == 31; }

QString MailSelectSqlOf(int kind, bool secondColumn) {
  if (kind < 1 || kind > kMailKindCount) return {};
  if (secondColumn && !HasSecondSelect(kind)) return {};
  return QString::fromUtf8(MailSelectSql[size_t(secondColumn ? kind + 39 : kind - 1)]);
}
