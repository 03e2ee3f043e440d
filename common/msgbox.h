#pragma once
// The one message-box routine through which every window asks and tells. The flags and
// answers keep the platform's values, because callers combine and compare them as numbers.
#include <QString>
#include <functional>

namespace mb {
// Buttons
constexpr int OK = 0x0;
constexpr int OKCANCEL = 0x1;
constexpr int ABORTRETRYIGNORE = 0x2;
constexpr int YESNOCANCEL = 0x3;
constexpr int YESNO = 0x4;
constexpr int RETRYCANCEL = 0x5;
// Icons
constexpr int ICONERROR = 0x10;
constexpr int ICONQUESTION = 0x20;
constexpr int ICONWARNING = 0x30;
constexpr int ICONINFORMATION = 0x40;
// Default button
constexpr int DEFBUTTON1 = 0x000;
constexpr int DEFBUTTON2 = 0x100;
constexpr int DEFBUTTON3 = 0x200;
// Answers
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
}  // namespace mb

struct MessageBoxRequest {
  QString text;     // as shown, with the two trailing blanks
  QString caption;  // empty: the system's default title
  int flags = 0;
};

// Tests install a handler that answers instead of showing a window; it returns the answer.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The text is followed by two blanks; an empty caption is passed as none.
int MsgBox(const QString& text, const QString& caption, int flags);
// Yes and No with the question icon; No is the default button when secondDefault is set.
bool AskYesNo(const QString& text, const QString& caption, bool secondDefault = false);
