#pragma once
// The hook through which tests that run the print server as a program of its own read its
// notices and message boxes and answer them. It does nothing unless the environment sets it:
//   BRINLY_TEST_LOG        a file that gets one line of JSON for each event: "notice" with its
//                          "lines" when a notice opens and "answered" when it closes, "box"
//                          with the message box's "text", "caption" and "flags" (answered OK
//                          at once), "job" when a job starts and "destroy" when the program
//                          ends; each with "at", the time in milliseconds since the epoch
//   BRINLY_TEST_NOTICE_MS  how long a notice window stays open before it is answered (at
//                          once by default)
#include <QString>
#include <QStringList>

namespace brinly {

// Installs the notice and message-box handlers when BRINLY_TEST_LOG is set; true then.
bool InstallTestHookFromEnvironment();
// Records an event; nothing without the hook.
void TestHookEvent(const QString& event);

}  // namespace brinly
