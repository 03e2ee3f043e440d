// cryptostub: the development crypto service. One request per connection on 127.0.0.1.
//
//   cryptostub --keys DIR --user ID:PASSWORD [--user ID:PASSWORD ...] [--port N]
//              [--delay-ms N] [--cut-reply] [--damage-lead] [--fail-code N [--fail-text T]]
//              [--capture DIR] [--deep-report N]
//
// The first user is the one whose key signs and decrypts. Missing keys are made for every
// user, the private key encrypted with the given password; later the password a request
// carries must open it. Every certificate in DIR is a recipient for encryption, its file
// name the key id. --port 0 takes a free port (default 49018). When ready it prints
// "cryptostub listening on 127.0.0.1:PORT"; it ends with the process that started it.
// The fault options make every reply slow, cut off after half its bytes, start with a wrong
// lead byte, or fail with the given code; --deep-report answers every verification with a
// report whose entry nests N elements deep; --capture writes each request to DIR.
//
// Failure codes: 1 malformed request, 2 data it cannot work on, 3 signature not valid,
// 4 no signatures, 12 not encrypted for this key, 220 wrong key password; an unknown key id
// or recipient is answered with "Сертификат не найден" in the message block.
#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QString>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "common/codec.h"
#include "tools/cryptostub/cryptostub.h"

using namespace cryptostub;

namespace {

volatile std::sig_atomic_t stopping = 0;
void onSignal(int) { stopping = 1; }

bool readAll(int fd, char* buf, qint64 len) {
  qint64 done = 0;
  while (done < len) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) return false;
    const ssize_t n = ::recv(fd, buf + done, static_cast<size_t>(len - done), 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    done += n;
  }
  return true;
}

void writeAll(int fd, const QByteArray& bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    done += n;
  }
}

// A whole request: lead byte, L, then the L bytes it announces.
bool readRequest(int fd, QByteArray& req) {
  req.resize(5);
  if (!readAll(fd, req.data(), 5)) return false;
  std::uint32_t L = 0;
  for (int i = 0; i < 4; ++i) L |= std::uint32_t(static_cast<unsigned char>(req[1 + i])) << (8 * i);
  if (L > (256u << 20)) return false;
  req.resize(5 + static_cast<qsizetype>(L));
  return readAll(fd, req.data() + 5, L);
}

int usage() {
  std::fprintf(stderr,
               "usage: cryptostub --keys DIR --user ID:PASSWORD [--user ...] [--port N] [--delay-ms N]\n"
               "                  [--cut-reply] [--damage-lead] [--fail-code N [--fail-text T]] [--capture DIR]\n"
               "                  [--deep-report N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const QByteArray a = argv[i];
    const auto next = [&]() -> QByteArray { return i + 1 < argc ? QByteArray(argv[++i]) : QByteArray(); };
    if (a == "--port") o.port = static_cast<quint16>(next().toUInt());
    else if (a == "--keys") o.keysDir = QString::fromLocal8Bit(next());
    else if (a == "--user") {
      const QByteArray v = next();
      const qsizetype colon = v.indexOf(':');
      if (colon <= 0) return usage();
      o.users.append({v.left(colon), v.mid(colon + 1)});
    } else if (a == "--delay-ms") o.delayMs = next().toInt();
    else if (a == "--cut-reply") o.cutReply = true;
    else if (a == "--damage-lead") o.damageLead = true;
    else if (a == "--fail-code") o.failCode = next().toInt();
    else if (a == "--fail-text") o.failText = QString::fromLocal8Bit(next());
    else if (a == "--capture") o.captureDir = QString::fromLocal8Bit(next());
    else if (a == "--deep-report") o.deepReport = next().toInt();
    else return usage();
  }
  if (o.keysDir.isEmpty() || o.users.isEmpty()) return usage();

  Service service;
  if (!service.Init(o)) return 1;

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(o.port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listener, 64) != 0) {
    std::fprintf(stderr, "cryptostub: cannot listen on 127.0.0.1:%u: %s\n", o.port, std::strerror(errno));
    return 1;
  }
  socklen_t len = sizeof sa;
  getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  // A test that dies takes its service with it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::printf("cryptostub listening on 127.0.0.1:%u\n", ntohs(sa.sin_port));
  std::fflush(stdout);

  int captured = 0;
  if (!o.captureDir.isEmpty()) QDir().mkpath(o.captureDir);
  while (!stopping) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    QByteArray req;
    if (readRequest(fd, req)) {
      if (!o.captureDir.isEmpty()) {
        QSaveFile f(QStringLiteral("%1/request-%2.bin").arg(o.captureDir, QStringLiteral("%1").arg(++captured, 3, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly)) {
          f.write(req);
          f.commit();
        }
      }
      QByteArray reply;
      if (o.failCode != 0) {
        Reply r;
        r.failed = true;
        r.code = o.failCode;
        r.message = win1251::fromUnicode(o.failText);
        reply = FrameReply(static_cast<std::uint8_t>(req[0]) == 0x01 ? 0x01 : 0x41, r);
      } else {
        reply = service.Handle(req);
      }
      if (o.damageLead) reply[0] = 0x42;
      if (o.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(o.delayMs));
      writeAll(fd, o.cutReply ? reply.left(std::max<qsizetype>(6, reply.size() / 2)) : reply);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
  ::close(listener);
  return 0;
}
