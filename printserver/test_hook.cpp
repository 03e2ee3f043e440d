#include "printserver/test_hook.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "common/msgbox.h"
#include "core/fileutils.h"
#include "printserver/answer_form.h"

namespace brinly {

namespace {

QString& logPath() {
  static QString path;
  return path;
}

void record(QJsonObject entry) {
  if (logPath().isEmpty()) return;
  entry.insert(QStringLiteral("at"), QDateTime::currentMSecsSinceEpoch());
  try {
    // Other print servers of the test may write the same file.
    const AdvisoryFileLock lock(WriteLockFileName(logPath()));
    QFile file(logPath());
    QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    text += QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    WriteFileAtomically(logPath(), text, WriteDurability::Unsynced);
  } catch (const std::exception&) {
    // The test sees the event missing.
  }
}

}  // namespace

bool InstallTestHookFromEnvironment() {
  logPath() = qEnvironmentVariable("BRINLY_TEST_LOG");
  if (logPath().isEmpty()) return false;
  const int holdMs = qEnvironmentVariableIntValue("BRINLY_TEST_NOTICE_MS");
  SetNoticeHandler([holdMs](const QStringList& lines) {
    record({{QStringLiteral("event"), QStringLiteral("notice")}, {QStringLiteral("lines"), QJsonArray::fromStringList(lines)}});
    TfrmAnswer form;
    form.SetLines(lines);
    QTimer::singleShot(holdMs, &form, [&form] { form.Button1Click(); });
    form.exec();
    record({{QStringLiteral("event"), QStringLiteral("answered")}});
  });
  SetMessageBoxHandler([](const MessageBoxRequest& r) {
    record({{QStringLiteral("event"), QStringLiteral("box")},
            {QStringLiteral("text"), r.text},
            {QStringLiteral("caption"), r.caption},
            {QStringLiteral("flags"), r.flags}});
    return mb::IDOK;
  });
  return true;
}

void TestHookEvent(const QString& event) { record({{QStringLiteral("event"), event}}); }

}  // namespace brinly
