#include "core/winapierror.h"

#include <cerrno>
#include <cstring>

EWinAPIError::EWinAPIError(int errorCode, const QString& message)
    : std::runtime_error(message.toStdString()), errorCode_(errorCode), message_(message) {}

EWinAPIError EWinAPIError::ForFile(int errorCode, const QString& file) {
  return EWinAPIError(errorCode, FileErrorMessage(SysErrorMessage(errorCode), file));
}

EWinAPIError EWinAPIError::ForFiles(int errorCode, const QString& source, const QString& target) {
  return EWinAPIError(errorCode, FilesErrorMessage(SysErrorMessage(errorCode), source, target));
}

QString SysErrorMessage(int code) {
  const char* text = nullptr;
  switch (code) {
    case 0: text = "Операция успешно завершена"; break;
    case ENOENT: text = "Не удается найти указанный файл"; break;
    case ENOTDIR: text = "Системе не удается найти указанный путь"; break;
    case EACCES:
    case EPERM:
    case EISDIR: text = "Отказано в доступе"; break;
    case EEXIST: text = "Файл существует"; break;
    case ENOSPC:
    case EDQUOT: text = "Недостаточно места на диске"; break;
    case EBUSY:
    case ETXTBSY: text = "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом"; break;
    case EAGAIN: text = "Процесс не может получить доступ к файлу, так как часть этого файла заблокирована другим процессом"; break;
    case EROFS: text = "Носитель защищен от записи"; break;
    case ENAMETOOLONG: text = "Имя файла или его расширение имеет слишком большую длину"; break;
    case EMFILE:
    case ENFILE: text = "Системе не удается открыть файл"; break;
    case EIO: text = "Запрос не был выполнен из-за ошибки ввода/вывода на устройстве"; break;
    case ENOMEM: text = "Недостаточно памяти для обработки команды"; break;
    case EINVAL: text = "Параметр задан неверно"; break;
    case ENOEXEC: text = "%s не является исполняемой программой"; break;
    case EXDEV: text = "Система не может переместить файл на другой диск"; break;
    case ENOTEMPTY: text = "Папка не пуста"; break;
    case EFBIG: text = "Размер файла превышает допустимый предел"; break;
    default: break;
  }
  if (text) return QString::fromUtf8(text);
  char buf[256] = {};
  return QString::fromLocal8Bit(strerror_r(code, buf, sizeof buf));
}

namespace {
QString withoutTrailingStops(QString s) {
  while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'.' || s.back() == u'\r' || s.back() == u'\n')) s.chop(1);
  return s;
}
bool isQuote(QChar c) { return c == u'"' || c == u'\''; }
}  // namespace

QString FileErrorMessage(const QString& systemMessage, const QString& file) {
  const qsizetype at = systemMessage.indexOf(QStringLiteral("%s"), 0, Qt::CaseInsensitive);
  if (at >= 0) {
    QString s = systemMessage;
    return s.replace(at, 2, file);
  }
  return withoutTrailingStops(systemMessage) + QString::fromUtf8(". Файл \"") + file + u'"';
}

QString FilesErrorMessage(const QString& systemMessage, const QString& source, const QString& target) {
  QString s = systemMessage;
  qsizetype at;
  while ((at = s.indexOf(QStringLiteral("%s"), 0, Qt::CaseInsensitive)) >= 0) {
    qsizetype start = at, end = at + 2;
    if (start > 0 && end < s.size() && isQuote(s[start - 1]) && isQuote(s[end])) {
      --start;
      ++end;
    }
    while (start > 0 && s[start - 1] == u' ') --start;
    s.remove(start, end - start);
  }
  return withoutTrailingStops(s) + QString::fromUtf8(". Файлы \"") + source + QStringLiteral("\", \"") + target + u'"';
}
