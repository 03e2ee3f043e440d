#include "core/ui/sel_domen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/dm.h"

TfrmSelDomen::TfrmSelDomen(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSelDomen"));
  setWindowTitle(QStringLiteral("Выбор задачи"));
  QrDomens.Name = QStringLiteral("QrDomens");
  QrDomens.Database = &DM->IBDB;
  QrDomens.Transaction = &DM->IBTransactRead;
  const QString sql = QStringLiteral(
      "select * from (select DOMENCODE, DOMENNAME, DOMENCODE as ID, DOMENNAME as NAME from V_DOMEN) D "
      "where (1=1) order by DOMENCODE");
  QrDomens.SetSQL(sql);
  dsDomens.SetDataSet(&QrDomens);
  GrdDomen = new TDBGridEh(this);
  GrdDomen->setObjectName(QStringLiteral("GrdDomen"));
  GrdDomen->SetReadOnly(true);
  const struct {
    const char* field;
    QString title;
    int width;
  } columns[] = {{"DOMENCODE", QStringLiteral("Код"), 70}, {"DOMENNAME", QStringLiteral("Наменование"), 260}};
  for (const auto& c : columns) {
    TColumnEh* col = GrdDomen->Columns.Add();
    col->SetFieldName(QLatin1String(c.field));
    col->Title.Caption = c.title;
    col->SetWidth(c.width);
  }
  GrdDomen->SetDataSource(&dsDomens);
  btnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnSelect->setDefault(true);
  btnExit = new QPushButton(QStringLiteral("Выход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSelect);
  buttons->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GrdDomen, 1);
  layout->addLayout(buttons);
  resize(380, 300);

  data::CachedDataSet& paths = DM->ibqMailPath;
  if (!paths.Active() || paths.IsEmpty()) return;
  QList<int> codes;
  {
    const data::Bookmark place = paths.GetBookmark();
    paths.DisableControls();
    struct Restore {
      data::CachedDataSet& t;
      data::Bookmark b;
      ~Restore() {
        if (b && t.BookmarkValid(b)) t.GotoBookmark(b);
        t.EnableControls();
      }
    } restore{paths, place};
    for (paths.First(); !paths.Eof(); paths.Next()) codes << paths.FieldByName(QStringLiteral("DOMENCODE")).AsInteger();
  }
  QStringList literal, names;
  for (int i = 0; i < codes.size(); ++i) {
    literal << QString::number(codes[i]);
    names << QStringLiteral(":DOMEN%1").arg(i);
  }
  condition_ = QStringLiteral("DomenCode not in (") + literal.join(QStringLiteral(", ")) + u')';
  QString bound = sql;
  bound.replace(QStringLiteral("(1=1)"),
                QStringLiteral("DomenCode not in (") + names.join(QStringLiteral(", ")) + u')');
  QrDomens.SetSQL(bound);
  for (int i = 0; i < codes.size(); ++i) QrDomens.ParamByName(QStringLiteral("DOMEN%1").arg(i)).SetAsInteger(codes[i]);
  QrDomens.Open();
  for (const char* hidden : {"ID", "NAME"})
    if (data::Field* f = QrDomens.FindField(QLatin1String(hidden))) f->SetVisible(false);
}

TfrmSelDomen::~TfrmSelDomen() {
  dsDomens.SetDataSet(nullptr);
  QrDomens.Close();
}

int TfrmSelDomen::DomenCode() const {
  return QrDomens.Active() && !QrDomens.IsEmpty() ? QrDomens.FieldByName(QStringLiteral("DOMENCODE")).AsInteger() : 0;
}
