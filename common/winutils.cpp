#include "common/winutils.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QThread>
#include <QUuid>
#include <cerrno>
#include <unistd.h>

#include "common/format.h"
#include "common/process.h"

void EnableGroupControls(QWidget* container, bool enable, ControlList* list) {
  if (!container) return;
  const auto children = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    if (!list) {
      child->setEnabled(enable);
    } else if (!enable) {
      if (!child->testAttribute(Qt::WA_ForceDisabled)) {
        list->append(child);
        child->setEnabled(false);
      }
    } else {
      const auto at = list->indexOf(QPointer<QWidget>(child));
      if (at >= 0) {
        child->setEnabled(true);
        list->removeAt(at);
      }
    }
  }
}

QLabel* FindFocusLabel(QWidget* control) {
  if (!control) return nullptr;
  QWidget* owner = control->window();
  for (QLabel* label : owner->findChildren<QLabel*>())
    if (label->buddy() == control) return label;
  return nullptr;
}

void CenterFormInWorkArea(QWidget* form) {
  if (!form) return;
  QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = form->frameGeometry().size();
  int left = area.left() + (area.width() - size.width()) / 2;
  int top = area.top() + (area.height() - size.height()) / 2;
  form->move(std::max(left, 0), std::max(top, 0));
}

void PumpPaintMessages() {
  // Qt cannot take events out of the queue without delivering them, so the other events wait
  // for the next turn of the event loop instead of being dropped.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void WaitMs(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!timer.hasExpired(milliseconds)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

namespace {
void stepPause() {
  QThread::msleep(1);
  QCoreApplication::processEvents();
}
}  // namespace

void FadeOutForm(QWidget* form, int step) {
  if (!form || !form->isWindow()) return;
  step = std::max(step, 1);  // a step of 0 would never end
  int value = 255;
  form->setWindowOpacity(1.0);
  while (value > 0) {
    value = std::max(value - step, 0);
    form->setWindowOpacity(value / 255.0);
    stepPause();
  }
}

void FadeInForm(QWidget* form, int step) {
  if (!form || !form->isWindow()) return;
  if (form->windowOpacity() >= 1.0) {
    form->show();
    return;
  }
  step = std::max(step, 1);
  form->show();
  int value = int(form->windowOpacity() * 255.0 + 0.5);
  while (value + step <= 255) {
    value += step;
    form->setWindowOpacity(value / 255.0);
    stepPause();
  }
  form->setWindowOpacity(1.0);
}

int ShellExecuteFile(const QString& fileName, const QString& parameters, const QString& folder, int) {
  constexpr int kDone = 42, kNotFound = 2, kNoAssociation = 31;
  const bool url = fileName.contains(QStringLiteral("://")) || fileName.startsWith(QStringLiteral("mailto:"));
  const QFileInfo fi(folder.isEmpty() || QFileInfo(fileName).isAbsolute() ? fileName : folder + u'/' + fileName);
  if (!url && !fi.exists()) return kNotFound;
  if (!url && fi.isFile() && fi.isExecutable()) {
    bool ok = true;
    const QStringList args = SplitCommandLine(parameters, &ok);
    if (!ok) return kNoAssociation;
    int error = 0;
    if (Processes().startDetached(fi.absoluteFilePath(), args, folder, &error)) return kDone;
    return error == ENOENT ? kNotFound : kNoAssociation;
  }
  return Processes().openWithDefault(url ? fileName : fi.absoluteFilePath()) ? kDone : kNoAssociation;
}

int ComboSelectedId(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return -1;
  return combo->currentData().toInt();
}

int DateQuarter(const QDate& date) { return (date.month() - 1) / 3 + 1; }

QMetaProperty FindPropInfo(const QObject* object, const QString& name) {
  if (!object || name.isEmpty()) return {};
  const QMetaObject* mo = object->metaObject();
  for (int i = 0; i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    QString published = QString::fromLatin1(p.name());
    if (!published.isEmpty()) published[0] = published[0].toUpper();
    if (published == name) return p;
  }
  return {};
}

bool HasProp(const QObject* object, const QString& name) { return FindPropInfo(object, name).isValid(); }

QString GetTextProp(const QObject* object) {
  const QMetaProperty p = FindPropInfo(object, QStringLiteral("Text"));
  if (!p.isValid() || p.metaType().id() != QMetaType::QString) return {};
  return p.read(object).toString();
}

std::optional<QFont> GetFontProp(const QObject* object, const QString& name) {
  const QMetaProperty p = FindPropInfo(object, name);
  if (!p.isValid() || p.metaType().id() != QMetaType::QFont) return std::nullopt;
  return p.read(object).value<QFont>();
}

std::uint32_t ColorToRGB(std::uint32_t color) {
  if ((color & 0xFF000000u) != 0xFF000000u) return color & 0x00FFFFFFu;
  // The system colour indexes of the callers, mapped onto the palette's roles.
  QPalette::ColorRole role = QPalette::Window;
  switch (color & 0xFF) {
    case 5: role = QPalette::Base; break;              // window background
    case 8: role = QPalette::Text; break;              // window text
    case 13: role = QPalette::Highlight; break;
    case 14: role = QPalette::HighlightedText; break;
    case 15: role = QPalette::Button; break;           // button face
    case 16: role = QPalette::Mid; break;              // button shadow
    case 17: role = QPalette::PlaceholderText; break;  // grey text
    case 18: role = QPalette::ButtonText; break;
    case 20: role = QPalette::Light; break;            // button highlight
    case 23: role = QPalette::ToolTipText; break;
    case 24: role = QPalette::ToolTipBase; break;
    default: break;
  }
  const QColor c = QGuiApplication::palette().color(role);
  return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

namespace {
std::uint32_t blend(std::uint32_t a, std::uint32_t b, int alpha) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
    out |= std::uint32_t(((alpha * ca + (255 - alpha) * cb) / 255) & 0xFF) << shift;
  }
  return out;
}
}  // namespace

std::uint32_t BlendColors(std::uint32_t c1, std::uint32_t c2, int alpha) { return blend(c1, c2, alpha); }

std::uint32_t BlendColorsRev(std::uint32_t c1, std::uint32_t c2, int alpha) { return blend(c2, c1, alpha); }

std::uint32_t OffsetColor(std::uint32_t color, int delta) {
  const std::uint32_t rgb = ColorToRGB(color);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = int((rgb >> shift) & 0xFF);
    int v;
    if (c + delta >= 255) v = c - delta;
    else if (c - delta <= 0) v = c + delta;
    else v = c - delta;
    out |= std::uint32_t(v & 0xFF) << shift;
  }
  return out;
}

namespace {

bool passesAlways(QChar key) {
  return key == QChar(8) || key == QChar(9) || key == QChar(13) || key == u'%' || key == u'\'';
}

bool isDigitKey(QChar key) { return key >= u'0' && key <= u'9'; }

// The class library's 64-bit integer conversion: blanks before, a sign, decimal digits or "$"
// and hexadecimal digits.
bool readsAsInt64(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  const bool hex = i < s.size() && s[i] == u'$';
  if (hex) ++i;
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  const unsigned long long limit = hex ? ~0ull : (negative ? 9223372036854775808ull : 9223372036854775807ull);
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    unsigned d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    const unsigned base = hex ? 16 : 10;
    if (v > (limit - d) / base) return false;
    v = v * base + d;
  }
  return true;
}

// The digit goes in at the caret: at most 15 characters before the separator, reading as a
// 64-bit integer, and at most 2 after it.
bool digitFits(const QLineEdit* edit, QChar key) {
  QString text = edit->text();
  text.insert(edit->cursorPosition(), key);
  const QChar sep = FormatSettings().DecimalSeparator;
  const qsizetype at = text.indexOf(sep);
  const QString before = at < 0 ? text : text.left(at);
  if (before.size() > 15 || !readsAsInt64(before)) return false;
  return at < 0 || text.size() - at - 1 <= 2;
}

void moneyKey(QObject* sender, const QString* currentText, QChar& key) {
  if (passesAlways(key)) return;
  auto* edit = qobject_cast<QLineEdit*>(sender);
  const QChar sep = FormatSettings().DecimalSeparator;
  const bool isSepKey = key == u',' || key == u'.';
  const bool isDigit = isDigitKey(key);
  if (!isSepKey && !isDigit) {
    key = QChar();
    return;
  }
  if (isSepKey && (currentText || edit)) {
    const QString text = currentText ? *currentText : edit->text();
    if (text.contains(sep)) key = QChar();
    else if (key == u'.') key = sep;
    return;
  }
  if (isDigit && edit && !digitFits(edit, key)) key = QChar();
}

}  // namespace

void DigitsKeyPress(QObject*, QChar& key) {
  if (!passesAlways(key) && !isDigitKey(key)) key = QChar();
}

void MoneyKeyPress(QObject* sender, QChar& key) { moneyKey(sender, nullptr, key); }

void GridMoneyKeyPress(QObject* sender, const QString& currentText, QChar& key) {
  moneyKey(sender, &currentText, key);
}

void CopyTextToClipboard(const QString& text) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

QString LocalComputerName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return QString::fromLocal8Bit(name).left(15);
}

bool NewGUIDString(QString& text) {
  const QUuid id = QUuid::createUuid();
  if (id.isNull()) return false;
  text = id.toString(QUuid::WithBraces).toUpper();
  return true;
}

int ControlTag(const QObject* control) { return control ? control->property("Tag").toInt() : 0; }

void SetControlTag(QObject* control, int tag) {
  if (control) control->setProperty("Tag", tag);
}
