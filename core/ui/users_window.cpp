#include "core/ui/users_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "common/codec.h"
#include "common/msgbox.h"
#include "core/dm.h"
#include "core/security.h"
#include "core/shared_sql.h"
#include "core/ui/edoc_access.h"
#include "core/ui/new_user.h"
#include "core/ui/unp_list.h"
#include "db/error.h"

namespace {
constexpr int kRightRole = Qt::UserRole;

class SaveRefused : public std::runtime_error {
 public:
  explicit SaveRefused(const QString& text) : std::runtime_error(text.toStdString()), text(text) {}
  QString text;
};

// Shows what an action could not do in the user's words or the server's.
template <class F>
void Guard(F work) {
  try {
    work();
  } catch (const SaveRefused& e) {
    MsgBox(e.text, QString(), mb::ICONWARNING);
  } catch (const db::Error& e) {
    MsgBox(e.text(), QString(), mb::ICONERROR);
  }
}
}  // namespace

TfrmUsers::TfrmUsers(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmUsers"));
  setWindowTitle(QStringLiteral("Пользователи"));
  auto action = [&](const char* name, const QString& text) {
    auto* a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    return a;
  };
  acDSPrior = action("acDSPrior", QStringLiteral("Предыдущая"));
  acDSNext = action("acDSNext", QStringLiteral("Следующая"));
  acUserNew = action("acUserNew", QStringLiteral("Добавить"));
  acUserDel = action("acUserDel", QStringLiteral("Удалить"));
  acUnpList = action("acUnpList", QStringLiteral("..."));
  acSave = action("acSave", QStringLiteral("Применить"));
  acExit = action("acExit", QStringLiteral("Выход"));
  acUserEdit = action("acUserEdit", QStringLiteral("Изменить пароль"));
  acEDocList = action("acEDocList", QStringLiteral("Доступ к ЭД"));

  gbUsers = new QGroupBox(QStringLiteral("Список пользователей:"), this);
  gbUsers->setObjectName(QStringLiteral("gbUsers"));
  auto* tools = new QToolBar(gbUsers);
  tools->setObjectName(QStringLiteral("ToolBar1"));
  tools->addActions({acDSPrior, acDSNext, acUserNew, acUserDel});
  dbgUsers = new TDBGridEh(gbUsers);
  dbgUsers->setObjectName(QStringLiteral("dbgUsers"));
  dbgUsers->SetReadOnly(true);
  dbgUsers->SetOptions(dbgUsers->Options() | dgRowSelect);
  const struct {
    const char* field;
    QString title;
    int width;
  } columns[] = {{"UserName", QStringLiteral("Пользователь"), 110}, {"Comment", QStringLiteral("Комментарий"), 200}};
  for (const auto& c : columns) {
    TColumnEh* col = dbgUsers->Columns.Add();
    col->SetFieldName(QLatin1String(c.field));
    col->Title.Caption = c.title;
    col->SetWidth(c.width);
    col->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) {
      const data::Field* name = cdsUsers.Active() ? cdsUsers.FindField(QStringLiteral("UserName")) : nullptr;
      if (name && DrawnInBlue(cdsUsers.ViewValue(params.Row, *name).toString())) params.Foreground = Qt::blue;
    };
  }
  dbgUsers->SetDataSource(&dsUsers);
  GridList = new TDBGridEhList(this);
  GridList->AddGrid(dbgUsers);
  auto* usersLayout = new QVBoxLayout(gbUsers);
  usersLayout->addWidget(tools);
  usersLayout->addWidget(dbgUsers, 1);

  gbRights = new QGroupBox(QStringLiteral("Права:"), this);
  gbRights->setObjectName(QStringLiteral("gbRights"));
  ctvFuncRights = new TCheckTreeView(gbRights);
  ctvFuncRights->setObjectName(QStringLiteral("ctvFuncRights"));
  ctvFuncRights->setHeaderHidden(true);
  auto* rightsLayout = new QVBoxLayout(gbRights);
  rightsLayout->addWidget(ctvFuncRights);
  auto* unpRow = new QHBoxLayout;
  auto* unpLabel = new QLabel(QStringLiteral("УНП по умолчанию:"), gbRights);
  edUNP = new QLineEdit(gbRights);
  edUNP->setObjectName(QStringLiteral("edUNP"));
  edUNP->setReadOnly(true);
  unpLabel->setBuddy(edUNP);
  spbUNP = new QToolButton(gbRights);
  spbUNP->setObjectName(QStringLiteral("spbUNP"));
  // A button takes its action's icon text, which drops a trailing "...": the button would
  // show nothing.
  acUnpList->setIconText(acUnpList->text());
  spbUNP->setDefaultAction(acUnpList);
  spbUNP->setToolButtonStyle(Qt::ToolButtonTextOnly);
  unpRow->addWidget(unpLabel);
  unpRow->addWidget(edUNP, 1);
  unpRow->addWidget(spbUNP);
  rightsLayout->addLayout(unpRow);

  auto button = [&](const char* name, QAction* a) {
    auto* b = new QPushButton(a->text(), this);
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    return b;
  };
  Button1 = button("Button1", acUserEdit);
  Button2 = button("Button2", acEDocList);
  btnOK = button("btnOK", acSave);
  btnCancel = button("btnCancel", acExit);
  auto* top = new QHBoxLayout;
  top->addWidget(gbUsers, 1);
  top->addWidget(gbRights, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  resize(820, 480);

  TfrmNewUser::DefineUserList(cdsUsers);
  cdsUsers.Name = QStringLiteral("cdsUsers");
  cdsUsers.Open();
  dsUsers.SetDataSet(&cdsUsers);
  dsUsers.OnDataChange = [this](data::DataSource&, data::Field* field) {
    if (!field && loaded_) AccountChanged();
  };

  ibqSharing.Name = QStringLiteral("ibqSharing");
  ibqSharing.SetSQL(QStringLiteral("select SHARECODE, NAME from SHARING order by SHARECODE"));
  ibqUsers.Name = QStringLiteral("ibqUsers");
  ibqUsers.SetSQL(
      QStringLiteral("select USERCODE, USERNAME, COMMENTS, SHARES, OWNERID from USERS "
                     "where USERNAME = :USERNAME"));
  for (data::Query* q : {&ibqSharing, &ibqUsers}) {
    q->Database = &DM->IBDB;
    q->Transaction = &DM->IBTransactRead;
  }

  ctvFuncRights->OnClick = [this](TCheckTreeView*) { acSave->setEnabled(true); };
  connect(acDSPrior, &QAction::triggered, this, [this] { cdsUsers.Prior(); });
  connect(acDSNext, &QAction::triggered, this, [this] { cdsUsers.Next(); });
  connect(acUserNew, &QAction::triggered, this, [this] { Guard([this] { acUserNewExecute(); }); });
  connect(acUserDel, &QAction::triggered, this, [this] { Guard([this] { acUserDelExecute(); }); });
  connect(acUnpList, &QAction::triggered, this, [this] { Guard([this] { acUnpListExecute(); }); });
  connect(acSave, &QAction::triggered, this, [this] { Guard([this] { acSaveExecute(); }); });
  connect(acExit, &QAction::triggered, this, &QDialog::reject);
  connect(acUserEdit, &QAction::triggered, this, [this] {
    Guard([this] {
      if (!cdsUsers.IsEmpty()) TfrmNewUser::ShowUserDialog(CurrentUserName());
    });
  });
  connect(acEDocList, &QAction::triggered, this, [this] {
    Guard([this] {
      if (!cdsUsers.IsEmpty()) ShowEDocAccess(CurrentUserName());
    });
  });
  acSave->setEnabled(false);
}

TfrmUsers::~TfrmUsers() {
  dsUsers.SetDataSet(nullptr);
  ibqUsers.Close();
  ibqSharing.Close();
}

void TfrmUsers::showEvent(QShowEvent* event) {
  if (!loaded_) Guard([this] { LoadUsers(); });
  QDialog::showEvent(event);
}

void TfrmUsers::FillUsers() {
  TfrmNewUser::ListServerUsers(cdsUsers);
  cdsUsers.SortOn(QStringLiteral("UserName"));  // the list's index Ind_UserName
  cdsUsers.First();
}

void TfrmUsers::LoadUsers() {
  FillUsers();
  ctvFuncRights->clear();
  auto* root = new QTreeWidgetItem(ctvFuncRights, {QStringLiteral("Все")});
  ibqSharing.Open();
  for (ibqSharing.First(); !ibqSharing.Eof(); ibqSharing.Next()) {
    auto* node = new QTreeWidgetItem(root, {ibqSharing.FieldByName(QStringLiteral("NAME")).AsString()});
    node->setData(0, kRightRole, ibqSharing.FieldByName(QStringLiteral("SHARECODE")).AsInteger());
  }
  ibqSharing.Close();
  ctvFuncRights->Loaded();
  ctvFuncRights->expandAll();
  ctvFuncRights->SetChecked(root, false);
  loaded_ = true;
  cdsUsers.First();
  AccountChanged();
}

QString TfrmUsers::CurrentUserName() const {
  return cdsUsers.Active() && !cdsUsers.IsEmpty() ? cdsUsers.FieldByName(QStringLiteral("UserName")).AsString()
                                                  : QString();
}

bool TfrmUsers::IsMainSelected() const { return CurrentUserName() == QLatin1String(kMainAccount); }

bool TfrmUsers::DrawnInBlue(const QString& userName) { return userName == QLatin1String(kMainAccount); }

void TfrmUsers::AccountChanged() {
  ibqUsers.Close();
  ibqUsers.ParamByName(QStringLiteral("USERNAME")).SetAsString(CurrentUserName());
  ibqUsers.Open();
  const bool hasRow = !ibqUsers.IsEmpty();
  const qint64 shares = hasRow ? ibqUsers.FieldByName(QStringLiteral("SHARES")).AsLargeInt() : 0;
  QTreeWidgetItem* root = ctvFuncRights->topLevelItem(0);
  if (root) {
    ctvFuncRights->SetChecked(root, false);
    for (int i = 0; i < root->childCount(); ++i) {
      QTreeWidgetItem* node = root->child(i);
      const QVariant right = node->data(0, kRightRole);
      if (right.isValid() && right.toInt() >= 0 && right.toInt() < 63 && ((shares >> right.toInt()) & 1))
        ctvFuncRights->SetChecked(node, true);
    }
  }
  const data::Field& owner = ibqUsers.FieldByName(QStringLiteral("OWNERID"));
  edUNP->setText(hasRow && !owner.IsNull() ? owner.AsString() : QString());
  ctvFuncRights->setEnabled(!IsMainSelected());
  UpdateActions();
}

void TfrmUsers::UpdateActions() {
  const bool any = !cdsUsers.IsEmpty();
  acUserDel->setEnabled(any && !IsMainSelected());
  acUserEdit->setEnabled(any);
  acEDocList->setEnabled(any);
}

qint64 TfrmUsers::TickedRights() const {
  qint64 set = 0;
  QTreeWidgetItemIterator it(ctvFuncRights);
  if (*it) ++it;  // past the root
  for (; *it; ++it) {
    const QVariant right = (*it)->data(0, kRightRole);
    if (right.isValid() && ctvFuncRights->IsChecked(*it)) set |= qint64(1) << right.toInt();
  }
  return set;
}

void TfrmUsers::acSaveExecute() {
  const qint64 rights = TickedRights();
  bool ok = false;
  int unp = edUNP->text().trimmed().toInt(&ok);
  if (!ok) unp = 0;
  if (((rights >> urOwnUnpOnly) & 1) && unp == 0) throw SaveRefused(QStringLiteral("Заполните УНП по умолчанию!"));
  const QString user = CurrentUserName();
  SetUserRights(user, rights, unp);
  DM->RefreshDataSet(&ibqUsers);
  if (AnsiUpperCase(user) == AnsiUpperCase(DM->CurrentUserName())) DM->LoadUserRights(user);
  acSave->setEnabled(false);
}

void TfrmUsers::acUserDelExecute() {
  if (cdsUsers.IsEmpty() || IsMainSelected()) return;
  const QString user = CurrentUserName();
  if (MsgBox(QStringLiteral("Вы действительно хотите удалить пользователя %1?").arg(user),
             QStringLiteral("Продтверждение"), mb::YESNO | mb::ICONQUESTION) == mb::IDNO)
    return;
  TfrmNewUser::DeleteServerUser(user);
  cdsUsers.Delete();
}

void TfrmUsers::acUserNewExecute() {
  TfrmNewUser::ShowUserDialog(QString());
  FillUsers();
}

void TfrmUsers::acUnpListExecute() {
  int unp = 0;
  if (!PickUserUnp(unp)) return;
  edUNP->setText(QString::number(unp));
  acSave->setEnabled(true);
}

void ShowUsersWindow() {
  TfrmUsers w;
  w.exec();
}
