#include "reference/default_layouts.h"

#include <QFile>

#include "data/dataset.h"
#include "framework/ui/dm_mnu_grd_eh.h"

void EnsureReferenceLayouts() {
  static const bool loaded = [] {
    QFile file(QStringLiteral(":/reference/columns.ini"));
    if (!file.open(QIODevice::ReadOnly)) return false;
    TDMMnuGrdEh::AddDefaultSections(QString::fromUtf8(file.readAll()));
    return true;
  }();
  (void)loaded;
}

void LabelFieldsByLayout(data::DataSet& ds, const QString& section) {
  EnsureReferenceLayouts();
  const QHash<QString, QString> titles = TDMMnuGrdEh::DefaultTitles(section);
  for (auto it = titles.constBegin(); it != titles.constEnd(); ++it) {
    data::Field* field = ds.FindField(it.key());
    if (!field) continue;
    field->SetVisible(!it.value().isEmpty());
    if (!it.value().isEmpty()) field->SetDisplayLabel(it.value());
  }
}
