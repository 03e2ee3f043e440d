#include "core/form_storage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "common/logsink.h"
#include "core/ini_file.h"

FormStorage::FormStorage(QWidget* window) : QObject(window), window_(window) {
  if (window_) window_->installEventFilter(this);
}

QString FormStorage::IniSection() const {
  if (!section_.isEmpty() || !window_) return section_;
  return QString::fromLatin1(window_->metaObject()->className());
}

void FormStorage::SetActive(bool active) { active_ = active; }

void FormStorage::RestoreFormPlacement() {
  if (!usable() || !window_) return;
  IniFile ini(iniFileName_);
  const QString s = IniSection();
  if (ini.ValueExists(s, QStringLiteral("Width")) && ini.ValueExists(s, QStringLiteral("Height"))) {
    QRect r(ini.ReadInteger(s, QStringLiteral("Left"), window_->x()), ini.ReadInteger(s, QStringLiteral("Top"), window_->y()),
            ini.ReadInteger(s, QStringLiteral("Width"), window_->width()), ini.ReadInteger(s, QStringLiteral("Height"), window_->height()));
    if (r.width() > 0 && r.height() > 0) {
      window_->resize(r.size());
      if (window_->isWindow()) window_->move(r.topLeft());
    }
    if (ini.ReadBool(s, QStringLiteral("Maximized"), false)) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
  }
  Q_EMIT restored();
}

void FormStorage::SaveFormPlacement() {
  if (!usable() || !window_) return;
  Q_EMIT saving();
  IniFile ini(iniFileName_);
  const QString s = IniSection();
  const QRect r = window_->isMaximized() ? window_->normalGeometry() : window_->geometry();
  const QRect frame = window_->isWindow() ? QRect(window_->pos(), r.size()) : r;
  ini.WriteInteger(s, QStringLiteral("Left"), frame.left());
  ini.WriteInteger(s, QStringLiteral("Top"), frame.top());
  ini.WriteInteger(s, QStringLiteral("Width"), r.width());
  ini.WriteInteger(s, QStringLiteral("Height"), r.height());
  ini.WriteBool(s, QStringLiteral("Maximized"), window_->isMaximized());
}

QString FormStorage::ReadString(const QString& name, const QString& def) const {
  if (!usable()) return def;
  return IniFile(iniFileName_).ReadString(IniSection(), name, def);
}

int FormStorage::ReadInteger(const QString& name, int def) const {
  if (!usable()) return def;
  return IniFile(iniFileName_).ReadInteger(IniSection(), name, def);
}

bool FormStorage::ReadBool(const QString& name, bool def) const {
  if (!usable()) return def;
  return IniFile(iniFileName_).ReadBool(IniSection(), name, def);
}

// A remembered choice that cannot be written is told in the log and given up: the window
// works on without it.
void FormStorage::write(const std::function<void(IniFile& ini)>& change) {
  if (!usable()) return;
  try {
    IniFile ini(iniFileName_);
    change(ini);
  } catch (const IniFileError& e) {
    LogError(QStringLiteral("Настройки окна не сохранены. ") + e.message());
  }
}

void FormStorage::WriteString(const QString& name, const QString& value) {
  write([&](IniFile& ini) { ini.WriteString(IniSection(), name, value); });
}

void FormStorage::WriteInteger(const QString& name, int value) {
  write([&](IniFile& ini) { ini.WriteInteger(IniSection(), name, value); });
}

void FormStorage::WriteBool(const QString& name, bool value) {
  write([&](IniFile& ini) { ini.WriteBool(IniSection(), name, value); });
}

void FormStorage::SavePlacementQuietly() { savePlacementLogged(); }

void FormStorage::savePlacementLogged() {
  if (!usable()) return;
  try {
    SaveFormPlacement();
  } catch (const IniFileError& e) {
    // A placement that cannot be saved is not worth keeping a window open for.
    LogError(QStringLiteral("Настройки окна не сохранены. ") + e.message());
  }
}

bool FormStorage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && active_) {
    switch (event->type()) {
      case QEvent::Show:
        if (!restoredOnce_) {
          restoredOnce_ = true;
          RestoreFormPlacement();
        }
        break;
      case QEvent::Close:
        savePlacementLogged();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}
