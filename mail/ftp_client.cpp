#include "mail/ftp_client.h"

#include <curl/curl.h>

#include <QFile>
#include <QTimeZone>
#include <mutex>

#include "common/codec.h"

namespace {

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A path for a command line: CR, LF and NUL would end the command and start another.
void checkCommandText(const QString& path) {
  if (path.contains(u'\r') || path.contains(u'\n') || path.contains(QChar(0)))
    throw EFtpError(QStringLiteral("Недопустимое имя на сервере FTP: ") + path, CURLE_URL_MALFORMAT);
}
void checkCommandBytes(const QByteArray& path, const QString& shown) {
  if (path.contains('\r') || path.contains('\n') || path.contains('\0'))
    throw EFtpError(QStringLiteral("Недопустимое имя на сервере FTP: ") + shown, CURLE_URL_MALFORMAT);
}

// A path in bytes with "/" between its parts, none in front or at the end.
QByteArray rawServerPath(const QByteArray& path) {
  QByteArray p = path;
  p.replace('\\', '/');
  QByteArrayList parts;
  for (const QByteArray& part : p.split('/'))
    if (!part.isEmpty()) parts << part;
  return parts.join('/');
}

bool dropsConnection(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_LOGIN_DENIED:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct TFtpClient::Handles {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* quote = nullptr;
  curl_slist* postQuote = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  QByteArray url;

  void freeLists() {
    curl_slist_free_all(quote);
    curl_slist_free_all(postQuote);
    quote = postQuote = nullptr;
  }
  ~Handles() {
    freeLists();
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
};

TFtpClient::TFtpClient() : h_(nullptr) { globalInit(); }

TFtpClient::~TFtpClient() {
  std::lock_guard lock(wakeMutex_);
  delete h_;
}

QString TFtpClient::ServerPath(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
  return parts.join(u'/');
}

QString TFtpClient::JoinPath(const QString& folder, const QString& name) {
  const QString f = ServerPath(folder);
  return f.isEmpty() ? name : f + u'/' + name;
}

QByteArray TFtpClient::RawPath(const QString& path) const {
  const QString p = ServerPath(path);
  return Utf8Names ? p.toUtf8() : win1251::fromUnicode(p);
}

QByteArray TFtpClient::JoinRaw(const QByteArray& rawFolder, const QByteArray& rawName) {
  const QByteArray f = rawServerPath(rawFolder);
  return f.isEmpty() ? rawName : f + '/' + rawName;
}

QString TFtpClient::ShownPath(const QByteArray& rawPath) const {
  return Utf8Names ? QString::fromUtf8(rawPath) : win1251::toUnicode(rawPath);
}

bool TFtpClient::Refused(const EFtpError& error) {
  switch (error.curlCode()) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_BAD_DOWNLOAD_RESUME:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_QUOTE_ERROR:
      return !error.Aborted();
    default:
      return false;
  }
}

int TFtpClient::progress(void* client, long long, long long, long long, long long) {
  return static_cast<TFtpClient*>(client)->abort_ ? 1 : 0;
}

void TFtpClient::Abort() {
  abort_ = true;
  std::lock_guard lock(wakeMutex_);
  if (h_ && h_->multi) curl_multi_wakeup(h_->multi);
}

void TFtpClient::ResetAbort() { abort_ = false; }

void TFtpClient::dropHandles() {
  std::lock_guard lock(wakeMutex_);
  delete h_;
  h_ = nullptr;
}

void TFtpClient::prepare(const QByteArray& rawPath, bool directory) {
  if (!h_) {
    std::lock_guard lock(wakeMutex_);
    h_ = new Handles;
    h_->multi = curl_multi_init();
    h_->easy = curl_easy_init();
    if (!h_->multi || !h_->easy) {
      delete h_;
      h_ = nullptr;
      throw EFtpError(QStringLiteral("Не удалось подготовить FTP-клиент"), CURLE_FAILED_INIT);
    }
  }
  CURL* e = h_->easy;
  curl_easy_reset(e);
  h_->freeLists();
  h_->error[0] = 0;

  QString host = Host.trimmed();
  if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';
  QByteArray url = "ftp://" + host.toUtf8() + ':' + QByteArray::number(Port) + '/';
  QByteArrayList encoded;
  for (const QByteArray& part : rawServerPath(rawPath).split('/'))
    if (!part.isEmpty()) encoded << part.toPercentEncoding();
  url += encoded.join('/');
  if (directory && !encoded.isEmpty()) url += '/';
  h_->url = url;

  curl_easy_setopt(e, CURLOPT_URL, h_->url.constData());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, h_->error);
  curl_easy_setopt(e, CURLOPT_USERNAME, UserName.toUtf8().constData());
  curl_easy_setopt(e, CURLOPT_PASSWORD, Password.toUtf8().constData());
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 0L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(TimeoutMs));
  curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((TimeoutMs + 999) / 1000));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(StallSeconds));
  curl_easy_setopt(e, CURLOPT_FTP_SKIP_PASV_IP, 1L);
  curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
  curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &TFtpClient::progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
  if (MaxSendSpeed > 0) curl_easy_setopt(e, CURLOPT_MAX_SEND_SPEED_LARGE, curl_off_t(MaxSendSpeed));
  if (MaxRecvSpeed > 0) {
    // libcurl reads up to a hundred buffers between two looks at the limit.
    curl_easy_setopt(e, CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t(MaxRecvSpeed));
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 1024L);
  }
}

void TFtpClient::perform(const QString& what) {
  CURLcode result = CURLE_OK;
  bool aborted = abort_;
  if (!aborted) {
    curl_multi_add_handle(h_->multi, h_->easy);
    for (;;) {
      int running = 0;
      const CURLMcode mc = curl_multi_perform(h_->multi, &running);
      if (mc != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
      if (running == 0) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(h_->multi, &left))
          if (msg->msg == CURLMSG_DONE) result = msg->data.result;
        break;
      }
      if (abort_) {
        aborted = true;
        break;
      }
      if (OnIdle) OnIdle();
      curl_multi_poll(h_->multi, nullptr, 0, OnIdle ? 50 : 250, nullptr);
    }
    // Taken out in the middle of an operation, the handle's connection is closed.
    curl_multi_remove_handle(h_->multi, h_->easy);
  }
  if (aborted || result == CURLE_ABORTED_BY_CALLBACK) {
    connected_ = false;
    throw EFtpError(QStringLiteral("Операция FTP прервана: ") + what, CURLE_ABORTED_BY_CALLBACK, true);
  }
  if (result == CURLE_OK) return;
  if (dropsConnection(result)) connected_ = false;
  const QString server = QStringLiteral("%1:%2").arg(Host, QString::number(Port));
  QString text;
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST: text = QStringLiteral("Сервер FTP не найден: ") + Host; break;
    case CURLE_COULDNT_CONNECT: text = QStringLiteral("Нет соединения с сервером FTP ") + server; break;
    case CURLE_LOGIN_DENIED: text = QStringLiteral("Сервер FTP не принял имя пользователя или пароль"); break;
    case CURLE_OPERATION_TIMEDOUT: text = QStringLiteral("Сервер FTP не ответил вовремя: ") + what; break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE: text = QStringLiteral("Файл или каталог на сервере FTP недоступен: ") + what; break;
    case CURLE_QUOTE_ERROR: text = QStringLiteral("Сервер FTP не выполнил команду: ") + what; break;
    case CURLE_UPLOAD_FAILED: text = QStringLiteral("Сервер FTP не принял файл: ") + what; break;
    case CURLE_WRITE_ERROR: text = QStringLiteral("Не удалось записать принятый файл: ") + what; break;
    case CURLE_READ_ERROR: text = QStringLiteral("Не удалось прочитать файл для передачи: ") + what; break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: text = QStringLiteral("Соединение с сервером FTP прервано: ") + what; break;
    default: text = QStringLiteral("Ошибка FTP: ") + what; break;
  }
  const QString detail = QString::fromUtf8(h_->error).trimmed();
  if (!detail.isEmpty()) text += QStringLiteral(" (") + detail + u')';
  throw EFtpError(text, int(result));
}

void TFtpClient::Connect() {
  status(QStringLiteral("Соединение с %1:%2 ...").arg(Host, QString::number(Port)));
  prepare(QByteArray(), true);
  curl_easy_setopt(h_->easy, CURLOPT_NOBODY, 1L);
  perform(QStringLiteral("%1:%2").arg(Host, QString::number(Port)));
  connected_ = true;
}

void TFtpClient::Disconnect() {
  const bool was = connected_;
  connected_ = false;
  if (!h_) return;
  dropHandles();
  if (was) status(QStringLiteral("Соединение закрыто."));
}

namespace {

size_t appendToBuffer(char* data, size_t size, size_t count, void* buffer) {
  static_cast<QByteArray*>(buffer)->append(data, qsizetype(size * count));
  return size * count;
}

struct FileSink {
  QFile* file;
  qint64 written = 0;
};

size_t appendToFile(char* data, size_t size, size_t count, void* sink) {
  auto* s = static_cast<FileSink*>(sink);
  const qint64 n = s->file->write(data, qint64(size * count));
  if (n != qint64(size * count)) return 0;
  s->written += n;
  return size * count;
}

size_t readFromFile(char* data, size_t size, size_t count, void* file) {
  const qint64 n = static_cast<QFile*>(file)->read(data, qint64(size * count));
  return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

}  // namespace

QList<FtpListEntry> TFtpClient::List(const QString& folder) {
  checkCommandText(folder);
  return ListRaw(RawPath(folder));
}

QList<FtpListEntry> TFtpClient::ListRaw(const QByteArray& rawFolder) {
  const QString shown = ShownPath(rawFolder);
  checkCommandBytes(rawFolder, shown);
  prepare(rawFolder, true);
  QByteArray listing;
  curl_easy_setopt(h_->easy, CURLOPT_WRITEFUNCTION, &appendToBuffer);
  curl_easy_setopt(h_->easy, CURLOPT_WRITEDATA, &listing);
  perform(rawFolder.isEmpty() ? QStringLiteral("\\") : shown);
  bool utf8 = false;
  QList<FtpListEntry> entries = ParseFtpListing(listing, &utf8);
  // Only a name beyond ASCII tells which bytes the server keeps its names in.
  for (char c : listing)
    if (uchar(c) >= 0x80) {
      Utf8Names = utf8;
      break;
    }
  return entries;
}

void TFtpClient::CheckFolder(const QString& folder) { List(folder); }

void TFtpClient::Upload(const QString& localFile, const QString& remoteFile, const QString& renameTo) {
  checkCommandText(remoteFile);
  checkCommandText(renameTo);
  QFile file(localFile);
  if (!file.open(QIODevice::ReadOnly))
    throw EFtpError(QStringLiteral("Не удалось открыть файл %1: %2").arg(localFile, file.errorString()), CURLE_READ_ERROR);
  prepare(RawPath(remoteFile), false);
  CURL* e = h_->easy;
  curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(e, CURLOPT_READFUNCTION, &readFromFile);
  curl_easy_setopt(e, CURLOPT_READDATA, &file);
  curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
  if (!renameTo.isEmpty()) {
    h_->postQuote = curl_slist_append(h_->postQuote, ("RNFR " + RawPath(remoteFile)).constData());
    h_->postQuote = curl_slist_append(h_->postQuote, ("RNTO " + RawPath(renameTo)).constData());
    curl_easy_setopt(e, CURLOPT_POSTQUOTE, h_->postQuote);
  }
  perform(renameTo.isEmpty() ? remoteFile : renameTo);
}

qint64 TFtpClient::Download(const QString& remoteFile, const QString& localFile, qint64 resumeFrom) {
  checkCommandText(remoteFile);
  return DownloadRaw(RawPath(remoteFile), localFile, resumeFrom);
}

qint64 TFtpClient::DownloadRaw(const QByteArray& rawFile, const QString& localFile, qint64 resumeFrom) {
  const QString remoteFile = ShownPath(rawFile);
  checkCommandBytes(rawFile, remoteFile);
  QFile file(localFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    throw EFtpError(QStringLiteral("Не удалось открыть файл %1: %2").arg(localFile, file.errorString()), CURLE_WRITE_ERROR);
  prepare(rawFile, false);
  FileSink sink{&file};
  curl_easy_setopt(h_->easy, CURLOPT_WRITEFUNCTION, &appendToFile);
  curl_easy_setopt(h_->easy, CURLOPT_WRITEDATA, &sink);
  if (resumeFrom > 0) curl_easy_setopt(h_->easy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(resumeFrom));
  perform(remoteFile);
  if (!file.flush())
    throw EFtpError(QStringLiteral("Не удалось записать принятый файл: ") + localFile, CURLE_WRITE_ERROR);
  return sink.written;
}

void TFtpClient::Stat(const QByteArray& rawFile, qint64& size, QDateTime& modified) {
  const QString remoteFile = ShownPath(rawFile);
  checkCommandBytes(rawFile, remoteFile);
  prepare(rawFile, false);
  curl_easy_setopt(h_->easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(h_->easy, CURLOPT_FILETIME, 1L);
  perform(remoteFile);
  curl_off_t length = -1, time = -1;
  curl_easy_getinfo(h_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  curl_easy_getinfo(h_->easy, CURLINFO_FILETIME_T, &time);
  size = length >= 0 ? qint64(length) : -1;
  modified = time >= 0 ? QDateTime::fromSecsSinceEpoch(qint64(time), QTimeZone::utc()) : QDateTime();
}

void TFtpClient::Delete(const QString& remoteFile) {
  checkCommandText(remoteFile);
  DeleteRaw(RawPath(remoteFile));
}

void TFtpClient::DeleteRaw(const QByteArray& rawFile) {
  const QString remoteFile = ShownPath(rawFile);
  checkCommandBytes(rawFile, remoteFile);
  prepare(QByteArray(), true);
  h_->quote = curl_slist_append(h_->quote, ("DELE " + rawServerPath(rawFile)).constData());
  curl_easy_setopt(h_->easy, CURLOPT_QUOTE, h_->quote);
  curl_easy_setopt(h_->easy, CURLOPT_NOBODY, 1L);
  perform(QStringLiteral("DELE ") + remoteFile);
}

void TFtpClient::Rename(const QString& from, const QString& to) {
  checkCommandText(from);
  checkCommandText(to);
  prepare(QByteArray(), true);
  h_->quote = curl_slist_append(h_->quote, ("RNFR " + RawPath(from)).constData());
  h_->quote = curl_slist_append(h_->quote, ("RNTO " + RawPath(to)).constData());
  curl_easy_setopt(h_->easy, CURLOPT_QUOTE, h_->quote);
  curl_easy_setopt(h_->easy, CURLOPT_NOBODY, 1L);
  perform(QStringLiteral("RNFR %1 RNTO %2").arg(from, to));
}
