#pragma once
// The key password of signing and decryption: remembered in memory, optionally cached for
// ten minutes between calls, otherwise asked from the user.
#include <QByteArray>
#include <QDateTime>
#include <functional>

// Overwrites the bytes before letting them go.
void WipeBytes(QByteArray& bytes);

// Whether this process may use the user's kernel keyring (containers may forbid the calls;
// the cache is then skipped).
bool KeyringUsable();

// The longest key password a request can carry: its length goes in one byte.
inline constexpr qsizetype kMaxKeyPasswordBytes = 255;

// The short-lived cache that SignDataReestr switches on, kept in the kernel's user keyring
// rather than in a file or the settings: "KeyPW" holds the password (with a kernel expiry of
// ten minutes), "SignPW" the time of its last use as "dd.mm.yy hh:nn:ss".
class KeyPasswordCache {
 public:
  explicit KeyPasswordCache(QByteArray prefix = QByteArrayLiteral("Varrow\\Halmorn\\")) : prefix_(std::move(prefix)) {}
  void SetPrefix(const QByteArray& prefix) { prefix_ = prefix; }

  // The cached password when "KeyPW" exists and its last use lies less than ten minutes
  // before now; the last use then becomes now.
  bool Take(const QDateTime& now, QByteArray& password);
  // Sets "KeyPW" to the password and "SignPW" to now, creating them when missing. A password
  // the keyring or a request cannot hold (empty, or longer than kMaxKeyPasswordBytes) is not
  // kept: both entries are removed, so that no older password outlives it.
  void Store(const QByteArray& password, const QDateTime& now);
  // Removes "KeyPW" and, when the cache exists, sets "SignPW" an hour back.
  void Forget(const QDateTime& now);

  // For tests: whether the password key is present, and the raw "SignPW" text.
  bool HasPassword() const;
  QByteArray LastUseText() const;
  // Removes both keys.
  void Clear();

  static QByteArray TimeText(const QDateTime& t);
  static QDateTime ParseTimeText(const QByteArray& text);

 private:
  QByteArray name(const char* value) const { return prefix_ + value; }
  QByteArray prefix_;
};

class KeyPasswordState {
 public:
  // Asks the user: true on OK with the password and the "remember" box; false on Cancel,
  // leaving both untouched.
  using Provider = std::function<bool(QByteArray& password, bool& remember)>;

  ~KeyPasswordState() { Clear(); }

  void SetProvider(Provider provider) { provider_ = std::move(provider); }
  KeyPasswordCache& Cache() { return cache_; }

  // The password to send for this operation: 0, or -7 when the user cancelled. With the cache
  // on, a cached password no request can carry is removed and the user is asked; a cancelled
  // dialog or an empty answer leaves nothing cached.
  int Obtain(int useRegistry, const QDateTime& now, QByteArray& toSend);
  // After an operation: the statuses by which the service refuses the key make the library
  // forget the password.
  void ForgetAfter(int status, int useRegistry, const QDateTime& now);
  static bool ForgetsPassword(int status);

  void Clear() { WipeBytes(remembered_); }
  bool HasRemembered() const { return !remembered_.isEmpty(); }

 private:
  QByteArray remembered_;
  Provider provider_;
  KeyPasswordCache cache_;
};
