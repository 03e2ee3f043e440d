#pragma once
// A window's remembered placement and named values in the forms settings file: one section
// per window (the section given, or the window's class name), with the keys "Left", "Top",
// "Width", "Height" and "Maximized" for the placement and one key per stored value
// ("Budget", "OutDir", "FormW", "acTotal.Checked", ...).
// While active, the placement is restored when the window is first shown and saved when it
// is closed.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class IniFile;

class FormStorage : public QObject {
  Q_OBJECT
 public:
  explicit FormStorage(QWidget* window);

  QWidget* window() const { return window_; }
  QString IniFileName() const { return iniFileName_; }
  void SetIniFileName(const QString& fileName) { iniFileName_ = fileName; }
  // Empty: the window's class name.
  QString IniSection() const;
  void SetIniSection(const QString& section) { section_ = section; }
  bool Active() const { return active_; }
  void SetActive(bool active);

  void RestoreFormPlacement();
  void SaveFormPlacement();
  // The placement saved when a window closes by its buttons, which send the window no close
  // event; a file that cannot be written is not worth an error then.
  void SavePlacementQuietly();

  // Named values of the window's section; nothing is read or written while inactive or
  // without a file name (reads then give their defaults).
  QString ReadString(const QString& name, const QString& def = QString()) const;
  int ReadInteger(const QString& name, int def = 0) const;
  bool ReadBool(const QString& name, bool def = false) const;
  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, int value);
  void WriteBool(const QString& name, bool value);
  // A value that cannot be written (the file unwritable, a link loop) is told in the log,
  // in the user's words, and the window goes on without it.

 Q_SIGNALS:
  // Raised after the placement was restored or saved, for windows that keep more with it.
  void restored();
  void saving();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool usable() const { return active_ && !iniFileName_.isEmpty(); }
  void write(const std::function<void(IniFile& ini)>& change);
  void savePlacementLogged();

  QPointer<QWidget> window_;
  QString iniFileName_;
  QString section_;
  bool active_ = false;
  bool restoredOnce_ = false;
};
