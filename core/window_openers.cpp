#include "core/window_openers.h"

#include "common/logsink.h"

TWindowOpeners& TWindowOpeners::Instance() {
  static TWindowOpeners openers;
  return openers;
}

void TWindowOpeners::Register(const QString& name, WindowOpener opener) { openers_.insert(name, std::move(opener)); }

void TWindowOpeners::Unregister(const QString& name) { openers_.remove(name); }

bool TWindowOpeners::Open(const QString& name, const QVariantList& args, QVariant* result) const {
  const auto it = openers_.constFind(name);
  if (it == openers_.constEnd() || !*it) return false;
  // A copy: the opener may register or unregister windows while it runs.
  const WindowOpener opener = *it;
  const QVariant answer = opener(args);
  if (result) *result = answer;
  return true;
}

bool TWindowOpeners::OpenOrTell(const QString& name, const QVariantList& args, QVariant* result) const {
  if (Open(name, args, result)) return true;
  if (OnNotBuilt) OnNotBuilt(name);
  else LogLine(QStringLiteral("Окно «%1» не входит в эту сборку программы.").arg(name));
  return false;
}
