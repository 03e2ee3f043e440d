#include "reference/default_layouts.h"

#include <QDir>
#include <QFile>

#include "data/dataset.h"
#include "framework/ui/dm_mnu_grd_eh.h"

void EnsureReferenceLayouts() {
  static const bool loaded = [] {
    // The windows' files of layouts ("columns.ini", "nsi_columns.ini", ...).
    bool any = false;
    const QDir folder(QStringLiteral(":/reference"));
    for (const QString& name : folder.entryList({QStringLiteral("*columns.ini")}, QDir::Files, QDir::Name)) {
      QFile file(folder.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      TDMMnuGrdEh::AddDefaultSections(QString::fromUtf8(file.readAll()));
      any = true;
    }
    return any;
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
