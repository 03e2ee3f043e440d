// The password state's forgetting rules and the keyring cache's own edges.
#include <QFile>
#include <gtest/gtest.h>
#include <keyutils.h>
#include <unistd.h>

#include "adapter/cs_password.h"

namespace {

class KeyPasswordCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KeyringUsable()) GTEST_SKIP() << "no kernel keyring";
    cache_.Clear();
  }
  void TearDown() override { cache_.Clear(); }
  QByteArray prefix_ = "orvane-test-cache-" + QByteArray::number(getpid()) + "-";
  KeyPasswordCache cache_{prefix_};
  QDateTime now_ = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30));
};

TEST(KeyPasswordState, StatusesThatForgetThePassword) {
  for (int status : {218, 220, 227, 229, -1401}) EXPECT_TRUE(KeyPasswordState::ForgetsPassword(status)) << status;
  for (int status : {0, 5, 101, 199, 219, 1401, -1, -7}) EXPECT_FALSE(KeyPasswordState::ForgetsPassword(status)) << status;

  KeyPasswordState state;
  state.SetProvider([](QByteArray& pw, bool& remember) {
    pw = "secret";
    remember = true;
    return true;
  });
  QByteArray sent;
  ASSERT_EQ(state.Obtain(0, QDateTime::currentDateTime(), sent), 0);
  EXPECT_EQ(sent, "secret");
  state.ForgetAfter(5, 0, QDateTime::currentDateTime());
  EXPECT_TRUE(state.HasRemembered());
  state.ForgetAfter(-1401, 0, QDateTime::currentDateTime());
  EXPECT_FALSE(state.HasRemembered());
}

TEST_F(KeyPasswordCacheTest, TimeTextKeepsTheCentury) {
  EXPECT_EQ(KeyPasswordCache::TimeText(now_), "04.03.26 10:20:30");
  EXPECT_EQ(KeyPasswordCache::ParseTimeText("04.03.26 10:20:30"), now_);
  EXPECT_FALSE(KeyPasswordCache::ParseTimeText("not a time").isValid());
}

TEST_F(KeyPasswordCacheTest, UnreadableLastUseSkipsTheCache) {
  cache_.Store("pw", now_);
  const QByteArray bad = "garbage";
  add_key("user", (prefix_ + "SignPW").constData(), bad.constData(), bad.size(), KEY_SPEC_USER_KEYRING);
  QByteArray pw;
  EXPECT_FALSE(cache_.Take(now_, pw));
  EXPECT_TRUE(pw.isEmpty());
}

TEST_F(KeyPasswordCacheTest, PasswordLivesInTheKernelKeyringWithAnExpiry) {
  cache_.Store("pw", now_);
  const long id = keyctl_search(KEY_SPEC_USER_KEYRING, "user", (prefix_ + "KeyPW").constData(), 0);
  ASSERT_GT(id, 0);
  // /proc/keys shows the time left in its fourth column ("perm" for a key that never expires).
  QFile keys(QStringLiteral("/proc/keys"));
  ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
  QByteArray expiry;
  for (const QByteArray& line : keys.readAll().split('\n')) {
    const QList<QByteArray> cols = line.simplified().split(' ');
    if (cols.size() > 3 && cols[0].toLong(nullptr, 16) == id) expiry = cols[3];
  }
  EXPECT_TRUE(expiry == "10m" || expiry == "9m") << expiry.constData();
  QByteArray pw;
  EXPECT_TRUE(cache_.Take(now_.addSecs(599), pw));
  EXPECT_EQ(pw, "pw");
  EXPECT_FALSE(cache_.Take(now_.addSecs(599 + 600), pw));

  cache_.Forget(now_);
  EXPECT_LT(keyctl_search(KEY_SPEC_USER_KEYRING, "user", (prefix_ + "KeyPW").constData(), 0), 0);
  // Forgetting a cache that was never there creates nothing.
  cache_.Clear();
  cache_.Forget(now_);
  EXPECT_TRUE(cache_.LastUseText().isEmpty());
}

// A live password with a stale time stamp makes the dialog show; whatever the user answers that
// no later call can use must not leave the old password behind with a fresh stamp.
TEST_F(KeyPasswordCacheTest, AnswerThatCannotBeCachedLeavesNothingCached) {
  struct Case {
    const char* name;
    bool ok;
    QByteArray answer;
    int status;
  };
  const Case cases[] = {
      {"cancelled", false, {}, -7},
      {"empty answer", true, "", 0},
      {"too long for a request", true, QByteArray(kMaxKeyPasswordBytes + 1, 'p'), 0},
  };
  for (const Case& c : cases) {
    cache_.Store("old-pw", now_);
    ASSERT_TRUE(cache_.HasPassword()) << c.name;
    KeyPasswordState state;
    state.Cache().SetPrefix(prefix_);
    int asked = 0;
    state.SetProvider([&](QByteArray& pw, bool& remember) {
      ++asked;
      pw = c.answer;
      remember = false;
      return c.ok;
    });
    QByteArray sent = "x";
    EXPECT_EQ(state.Obtain(1, now_.addSecs(11 * 60), sent), c.status) << c.name;
    EXPECT_EQ(asked, 1) << c.name;
    EXPECT_EQ(sent, c.answer) << c.name;
    EXPECT_FALSE(cache_.HasPassword()) << c.name;
    EXPECT_TRUE(cache_.LastUseText().isEmpty()) << c.name;
  }
}

TEST_F(KeyPasswordCacheTest, CachedPasswordNoRequestCanCarryIsRemovedAndTheUserAsked) {
  const QByteArray tooLong(kMaxKeyPasswordBytes + 45, 'p');
  const QByteArray stamp = KeyPasswordCache::TimeText(now_);
  ASSERT_GE(add_key("user", (prefix_ + "KeyPW").constData(), tooLong.constData(), tooLong.size(), KEY_SPEC_USER_KEYRING), 0);
  ASSERT_GE(add_key("user", (prefix_ + "SignPW").constData(), stamp.constData(), stamp.size(), KEY_SPEC_USER_KEYRING), 0);
  KeyPasswordState state;
  state.Cache().SetPrefix(prefix_);
  int asked = 0;
  state.SetProvider([&](QByteArray& pw, bool& remember) {
    ++asked;
    pw = "good";
    remember = false;
    return true;
  });
  QByteArray sent;
  ASSERT_EQ(state.Obtain(1, now_.addSecs(60), sent), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(sent, "good");
  // The answer is cached in its place and serves the next call.
  ASSERT_EQ(state.Obtain(1, now_.addSecs(120), sent), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(sent, "good");
}

}  // namespace
