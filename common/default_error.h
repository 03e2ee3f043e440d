#pragma once
// The default error box of a program: what no window caught, shown under the program's title.
#include <QString>
#include <exception>

// The text of the box: the message with a full stop added when its last character sorts after
// "." (letters and digits do; "!", ")" and "." itself do not).
QString DefaultErrorText(const QString& message);
// The error box with the exception's message under the title; the silent exception (EAbort)
// shows nothing.
void ShowDefaultError(const std::exception& e, const QString& title);
