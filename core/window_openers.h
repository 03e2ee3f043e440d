#pragma once
// The windows that the main window's commands open, by name: the class names of the windows
// (such as "TfrmAllDocs" or "TfrmRegDocVBS0") and the names of the routines that show them
// (such as "ShowMessageList"). Each subsystem registers its windows when the program starts;
// a command whose window is not registered tells the user that the window is not part of
// this build instead of doing nothing.
//
// The arguments are the command's, in the order the window's routine takes them: a mode
// number, an owner UNP, a register window's view operation, source, payment kind and whether
// the window is kept between uses, and so on. An opener shows its window (modally unless its
// window is of the kind that stays) and returns when the command is done, with the routine's
// result where it has one (a window's "changed", a file loader's code). Routines of other
// subsystems that a command runs without a window are registered the same way.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

using WindowOpener = std::function<QVariant(const QVariantList& args)>;

class TWindowOpeners {
 public:
  static TWindowOpeners& Instance();

  // A second registration of a name replaces the first.
  void Register(const QString& name, WindowOpener opener);
  void Unregister(const QString& name);
  bool Has(const QString& name) const { return openers_.contains(name); }
  // False, and nothing done, when the name is not registered; the opener's result goes to
  // result when asked for.
  bool Open(const QString& name, const QVariantList& args = {}, QVariant* result = nullptr) const;
  QStringList Names() const { return openers_.keys(); }
  // Open, and when the name is not registered tell it through OnNotBuilt (the main window
  // writes its log line then) or, without a handler, to the program's log.
  bool OpenOrTell(const QString& name, const QVariantList& args = {}, QVariant* result = nullptr) const;
  std::function<void(const QString& name)> OnNotBuilt;

 private:
  QHash<QString, WindowOpener> openers_;
};

// Registers while it lives (tests).
class ScopedWindowOpener {
 public:
  ScopedWindowOpener(QString name, WindowOpener opener) : name_(std::move(name)) {
    TWindowOpeners::Instance().Register(name_, std::move(opener));
  }
  ~ScopedWindowOpener() { TWindowOpeners::Instance().Unregister(name_); }
  ScopedWindowOpener(const ScopedWindowOpener&) = delete;
  ScopedWindowOpener& operator=(const ScopedWindowOpener&) = delete;

 private:
  QString name_;
};
