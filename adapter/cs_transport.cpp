#include "adapter/cs_transport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "adapter/cs_log.h"

namespace {

bool resolve(const QString& host, in_addr& addr) {
  const QByteArray name = host.toLocal8Bit();
  if (host.contains(QLatin1Char('.')) && inet_pton(AF_INET, name.constData(), &addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(name.constData(), nullptr, &hints, &res) != 0 || !res) return false;
  addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
  freeaddrinfo(res);
  return true;
}

int timeoutMs(int seconds) {
  if (seconds <= 0) return 0;
  return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

}  // namespace

int CSSocket::Connect(const QString& host, std::uint16_t port) {
  Close();
  in_addr addr{};
  if (host.isEmpty() || !resolve(host, addr)) return csstatus::Exchange;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return csstatus::Exchange;
  const int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr = addr;
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    if (errno != EINPROGRESS) {
      Close();
      return csstatus::Exchange;
    }
    pollfd p{fd_, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    if (::poll(&p, 1, timeoutMs(timeoutSec_)) != 1 || getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      Close();
      return csstatus::Exchange;
    }
  }
  return 0;
}

int CSSocket::wait(short events) {
  for (;;) {
    pollfd p{fd_, events, 0};
    const int rc = ::poll(&p, 1, timeoutMs(timeoutSec_));
    if (rc > 0) return 0;
    if (rc == 0) return csstatus::Timeout;
    if (errno != EINTR) return csstatus::Exchange;
  }
}

int CSSocket::Send(const char* buffer, qint64 length, bool more) {
  if (fd_ < 0) return csstatus::BadParams;
  qint64 done = 0;
  // The socket is tried first and waited for only when it cannot take the bytes yet.
  while (done < length) {
    const ssize_t n = ::send(fd_, buffer + done, static_cast<size_t>(length - done), MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (int rc = wait(POLLOUT)) return rc;
        continue;
      }
      if (log_) log_->SendFailed(n);
      return csstatus::Exchange;
    }
    if (n == 0) {
      if (log_) log_->SendFailed(n);
      return csstatus::Closed;
    }
    done += n;
  }
  return 0;
}

void CSSocket::BeginField(CSField::Kind kind) {
  if (log_) log_->BeginReceive(kind, fd_);
}

int CSSocket::Read(char* buffer, qint64 length) {
  if (fd_ < 0) return csstatus::BadParams;
  constexpr qint64 kStep = 64 * 1024;
  qint64 done = 0;
  while (done < length) {
    const qint64 buffered = pending_.size() - pendingPos_;
    if (buffered > 0) {
      const qint64 take = std::min(buffered, length - done);
      std::memcpy(buffer + done, pending_.constData() + pendingPos_, static_cast<size_t>(take));
      pendingPos_ += take;
      done += take;
      continue;
    }
    ssize_t n;
    if (length - done >= kStep) {
      // Large blocks go straight into the caller's buffer.
      n = ::recv(fd_, buffer + done, static_cast<size_t>(length - done), 0);
      if (n > 0) done += n;
    } else {
      pending_.resize(kStep);
      pendingPos_ = 0;
      n = ::recv(fd_, pending_.data(), static_cast<size_t>(kStep), 0);
      pending_.resize(n > 0 ? n : 0);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (int rc = wait(POLLIN)) return rc;
        continue;
      }
      return csstatus::Exchange;
    }
    if (log_) log_->ReceiveStep(length - done, n);
    if (n == 0) return csstatus::Closed;
  }
  if (log_) log_->Received(QByteArray::fromRawData(buffer, static_cast<qsizetype>(length)));
  return 0;
}

void CSSocket::Close() {
  if (fd_ < 0) return;
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
}

int ExchangeCSFrame(const QString& host, std::uint16_t port, const CSFrame& frame, QByteArray& answer, QByteArray& message,
                    int timeoutSec, CSLog* log) {
  answer.clear();
  message.clear();
  CSSocket socket(timeoutSec, log);
  if (int rc = socket.Connect(host, port)) return rc;
  for (qsizetype i = 0; i < frame.size(); ++i) {
    const CSField& field = frame[i];
    if (log) log->Sent(field);
    if (int rc = socket.Send(field.bytes.constData(), field.bytes.size(), i + 1 < frame.size())) return rc;
  }
  const int rc = ReceiveCSReply(socket, answer, message);
  socket.Close();
  return rc;
}
