#include "core/ui/edoc_access.h"

#include <QHBoxLayout>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "common/codec.h"
#include "common/msgbox.h"
#include "core/dm.h"
#include "core/shared_sql.h"
#include "db/error.h"

namespace {
constexpr int kCodeRole = Qt::UserRole;

// The kinds of e-documents with the other party of their exchange: the receiving domain of
// what the treasury or another party sends, else the sending domain of what they receive. A
// kind with several cards takes the other party of its first card that has one, so that it is
// listed once.
const char kUserToEDocSql[] =
    "select distinct E.EDOCCODE as ID, E.EDOCCODE, T.EDOCNAME, E.ISEXPENSE, D.DOMENCODE, D.DOMENNAME, "
    "case when exists (select 1 from USERTOEDOC U where U.EDOCCODE = E.EDOCCODE and U.USERNAME = :UserName "
    "and U.EDOCCODE <> 0) then 1 else 0 end as ENABLE "
    "from V_EDOCDETAIL E join EDOCTYPE T on T.EDOCCODE = E.EDOCCODE "
    "left join DOMENTYPE D on D.DOMENCODE = (select first 1 case when C.DOMENCODEFROM in (24000, 25000) then "
    "C.DOMENCODETO else C.DOMENCODEFROM end from EDOCCARD C where C.EDOCCODE = E.EDOCCODE and "
    "(C.DOMENCODEFROM in (24000, 25000) or C.DOMENCODETO in (24000, 25000)) order by C.ID) "
    "order by 4 desc, 5, 2";
}  // namespace

TfrmAdminEDoc::TfrmAdminEDoc(const QString& userName, QWidget* parent)
    : QDialog(parent), userName_(AnsiUpperCase(userName)) {
  setObjectName(QStringLiteral("frmAdminEDoc"));
  ctvFuncRights = new TCheckTreeView(this);
  ctvFuncRights->setObjectName(QStringLiteral("ctvFuncRights"));
  ctvFuncRights->setHeaderHidden(true);
  btnExit = new QPushButton(QStringLiteral("Выход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  btnSave = new QPushButton(QStringLiteral("Применить"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setEnabled(false);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSave, &QPushButton::clicked, this, [this] {
    try {
      SaveAccess();
    } catch (const db::Error& e) {
      MsgBox(e.text(), QString(), mb::ICONERROR);
      return;
    }
    accept();
  });
  ctvFuncRights->OnClick = [this](TCheckTreeView*) { btnSave->setEnabled(true); };
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ctvFuncRights, 1);
  layout->addLayout(buttons);
  resize(460, 520);

  ibqUserToEDoc.Name = QStringLiteral("ibqUserToEDoc");
  ibqUserToEDoc.Database = &DM->IBDB;
  ibqUserToEDoc.Transaction = &DM->IBTransactRead;
  ibqUserToEDoc.SetSQL(QString::fromUtf8(kUserToEDocSql));
}

QTreeWidgetItem* TfrmAdminEDoc::FindOrAddGroupNode(QTreeWidgetItem* parent, const QString& caption) {
  for (int i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == caption) return parent->child(i);
  return new QTreeWidgetItem(parent, {caption});
}

int TfrmAdminEDoc::EDocCodeOf(const QTreeWidgetItem* node) { return node->data(0, kCodeRole).toInt(); }

void TfrmAdminEDoc::LoadTree() {
  ctvFuncRights->clear();
  auto* root = new QTreeWidgetItem(ctvFuncRights, {QStringLiteral("Все")});
  auto* expense = new QTreeWidgetItem(root, {QStringLiteral("Расходные")});
  auto* income = new QTreeWidgetItem(root, {QStringLiteral("Доходные")});
  ibqUserToEDoc.Close();
  ibqUserToEDoc.ParamByName(QStringLiteral("UserName")).SetAsString(userName_);
  ibqUserToEDoc.Open();
  struct Close {
    data::Query& q;
    ~Close() { q.Close(); }
  } close{ibqUserToEDoc};
  QList<QTreeWidgetItem*> ticked;
  for (ibqUserToEDoc.First(); !ibqUserToEDoc.Eof(); ibqUserToEDoc.Next()) {
    const auto field = [&](const char* name) -> const data::Field& {
      return ibqUserToEDoc.FieldByName(QLatin1String(name));
    };
    QTreeWidgetItem* group = field("ISEXPENSE").AsInteger() != 0 ? expense : income;
    QTreeWidgetItem* domain = FindOrAddGroupNode(group, field("DOMENNAME").AsString());
    auto* kind = new QTreeWidgetItem(domain, {field("EDOCNAME").AsString()});
    kind->setData(0, kCodeRole, field("EDOCCODE").AsInteger());
    TCheckTreeModel::SetStateIndex(
        kind, field("ENABLE").AsInteger() == 1 ? TCheckTreeModel::csChecked : TCheckTreeModel::csCleared);
  }
  ctvFuncRights->SetAllowCollapse(false);
  ctvFuncRights->Loaded();
  ctvFuncRights->expandAll();
}

void TfrmAdminEDoc::SaveAccess() {
  for (QTreeWidgetItemIterator it(ctvFuncRights); *it; ++it)
    if ((*it)->childCount() == 0 && EDocCodeOf(*it) != 0)
      SetUserEDocAccess(userName_, EDocCodeOf(*it), ctvFuncRights->IsChecked(*it));
}

bool ShowEDocAccess(const QString& userName) {
  TfrmAdminEDoc w(userName);
  w.setWindowTitle(QStringLiteral("Доступ к ЭД [пользователь: ") + w.UserName() + u']');
  w.LoadTree();
  return w.exec() == QDialog::Accepted;
}
