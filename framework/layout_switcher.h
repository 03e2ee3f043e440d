#pragma once
// The keyboard layout operations that edits call when they get the focus. The desktop keeps
// the layout per input method and gives programs no way to switch it, so the switch
// operations change nothing here but remember what was asked; the language is read from the
// input method's locale.
#include <QObject>
#include <QString>
#include <functional>

class TLayoutSwitcher : public QObject {
  Q_OBJECT
 public:
  explicit TLayoutSwitcher(QObject* owner = nullptr) : QObject(owner) {}

  bool RestoreLayoutOnExit = false;                                    // kept, not used
  std::function<void(QObject* sender, const QString& lang)> OnLayoutChange;  // kept, not used

  // Eight hexadecimal digits of Language or (SubLanguage shifted left by 10).
  static QString LayoutName(int language, int subLanguage);
  // The active layout's language: 9 English, 25 Russian, 35 Belarusian; 0 when unknown.
  static int GetLanguage();
  static QString LayoutCode(int language);
  static QString GetLayoutCode() { return LayoutCode(GetLanguage()); }
  static void SwitchToRussian() { requested_ = QStringLiteral("RU"); }
  static void SwitchToEnglish() { requested_ = QStringLiteral("EN"); }
  // The layout the program asked for last ("RU", "EN"; empty before the first request), which
  // the desktop may or may not have followed.
  static QString Requested() { return requested_; }

 private:
  static inline QString requested_;
};
