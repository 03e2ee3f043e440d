#include "framework/layout_switcher.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>

QString TLayoutSwitcher::LayoutName(int language, int subLanguage) {
  return QStringLiteral("%1").arg(unsigned(language | (subLanguage << 10)), 8, 16, QLatin1Char('0')).toUpper();
}

int TLayoutSwitcher::GetLanguage() {
  const QLocale locale = QGuiApplication::inputMethod() ? QGuiApplication::inputMethod()->locale() : QLocale::system();
  switch (locale.language()) {
    case QLocale::English: return 9;
    case QLocale::Russian: return 25;
    case QLocale::Belarusian: return 35;
    default: return 0;
  }
}

QString TLayoutSwitcher::LayoutCode(int language) {
  switch (language & 0x3FF) {
    case 9: return QStringLiteral("EN");
    case 25: return QStringLiteral("RU");
    case 35: return QStringLiteral("BE");
    default: return {};
  }
}
