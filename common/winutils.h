#pragma once
// Routines that windows and data modules all over the program use: modal showing, groups of
// controls, centring, fading, message pumping, property access by name, colour arithmetic,
// key filters of number and amount edits, the shell, the clipboard and the computer name.
// The message boxes themselves live in common/msgbox.h.
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QMetaProperty>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

// Creates a dialog of the class without a parent, shows it modally and frees it, also when
// showing it throws.
template <class Form>
int ShowFormModal() {
  std::unique_ptr<Form> form(new Form(nullptr));
  return form->exec();
}

using ControlList = QList<QPointer<QWidget>>;
// Sets the enabled state of the container's direct children. With a list, disabling records the
// children that were enabled, and enabling touches only the recorded ones and takes them off
// the list, so that it restores exactly what the disabling switched off.
void EnableGroupControls(QWidget* container, bool enable, ControlList* list = nullptr);

// The first label of the control's window whose buddy is the control; nullptr when none.
QLabel* FindFocusLabel(QWidget* control);

// Centres the window in the available area of its screen (without panels); a negative place
// becomes 0; the size stays.
void CenterFormInWorkArea(QWidget* form);

// Delivers the pending repaints of the calling thread; other pending events stay queued.
void PumpPaintMessages();
// Lets the application process its events until the milliseconds have passed.
void WaitMs(int milliseconds);
// Opacity steps of Step out of 255 with a pause of 1 ms and event processing after each one.
void FadeOutForm(QWidget* form, int step);
void FadeInForm(QWidget* form, int step);

// Opens or runs the file with the desktop's default action. Results above 32 mean success;
// 2 is "file not found", 31 "no program for the file" (the shell's own numbers, which the
// callers compare). An executable file is started with the parameters split as a command
// line; anything else is handed to the desktop.
int ShellExecuteFile(const QString& fileName, const QString& parameters, const QString& folder, int showMode);

// Lists and data. Items keep their id as item data.
int ComboSelectedId(const QComboBox* combo);
int DateQuarter(const QDate& date);
template <class T>
T* PassObject(T* object) {
  return object;
}

// Properties by their published names. Qt names a property with a lower-case first letter
// ("text"), the published names of the callers start with a capital ("Text"): the name given
// matches when it equals the Qt name with its first letter raised, letter case counting
// otherwise, so "Text" finds an edit's text and "text" finds nothing.
QMetaProperty FindPropInfo(const QObject* object, const QString& name);
bool HasProp(const QObject* object, const QString& name);
QString GetTextProp(const QObject* object);
std::optional<QFont> GetFontProp(const QObject* object, const QString& name);

// Colours in the platform layout $00BBGGRR. System colours ($FF0000nn, nn the system colour
// index) are taken from the application palette.
std::uint32_t ColorToRGB(std::uint32_t color);
std::uint32_t BlendColors(std::uint32_t c1, std::uint32_t c2, int alpha);
std::uint32_t BlendColorsRev(std::uint32_t c1, std::uint32_t c2, int alpha);
std::uint32_t OffsetColor(std::uint32_t color, int delta);

// Key filters: the key may be changed or cancelled (set to the null character). Backspace,
// tab and enter are QChar(8), QChar(9) and QChar(13).
void DigitsKeyPress(QObject* sender, QChar& key);
void MoneyKeyPress(QObject* sender, QChar& key);
void GridMoneyKeyPress(QObject* sender, const QString& currentText, QChar& key);

// System.
void CopyTextToClipboard(const QString& text);
// The host name, at most 15 characters; empty when it cannot be read.
QString LocalComputerName();
// A new identifier as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
bool NewGUIDString(QString& text);

// A control's Tag: the integer dynamic property "Tag" (0 when none was set).
int ControlTag(const QObject* control);
void SetControlTag(QObject* control, int tag);
