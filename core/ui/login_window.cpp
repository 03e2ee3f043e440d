#include "core/ui/login_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <stdexcept>

#include "common/logsink.h"
#include "common/msgbox.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/ui/unp_list.h"
#include "db/database.h"
#include "db/error.h"

namespace {

const QString kListBases = QStringLiteral("ListBases");
const QString kListBasesIndex = QStringLiteral("ListBasesIndex");
constexpr int kMinWidth = 357;
constexpr int kMinHeight = 272;
constexpr int kDefaultHeight = 271;
constexpr int kCorner = 20;

class LoginError : public std::runtime_error {
 public:
  explicit LoginError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  QString text_;
};

bool IsNumber(const QString& text, int* value = nullptr) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (ok && value) *value = v;
  return ok;
}

// Every open dataset of the main data module, before its connection closes.
void CloseModuleDataSets() {
  for (data::Query* q : DM->SharedQueries()) q->Close();
  DM->ibqMailPath.Close();
  DM->cdsOptions.Close();
  DM->cdsMailPath.Close();
}

}  // namespace

TfrmLogin::TfrmLogin(db::Database* database, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), database_(database) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("Вход в программу"));
  auto label = [&](const char* name, const QString& text, const QRect& r) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(r);
    return l;
  };
  auto edit = [&](const char* name, const QRect& r) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(r);
    return e;
  };
  imgAppIcon = label("imgAppIcon", QString(), QRect(16, 14, 32, 32));
  lblAppName = label("lblAppName", QString(), QRect(58, 14, 285, 32));
  lbUser = label("lbUser", QStringLiteral("Пользователь:"), QRect(16, 66, 100, 22));
  edUser = edit("edUser", QRect(120, 66, 221, 22));
  lbPass = label("lbPass", QStringLiteral("Пароль:"), QRect(16, 96, 100, 22));
  edPass = edit("edPass", QRect(120, 96, 221, 22));
  edPass->setEchoMode(QLineEdit::Password);
  Label2 = label("Label2", QStringLiteral("База:"), QRect(16, 126, 100, 22));
  EdComboBases = new QComboBox(this);
  EdComboBases->setObjectName(QStringLiteral("EdComboBases"));
  EdComboBases->setGeometry(120, 126, 221, 22);
  Bevel2 = new QFrame(this);
  Bevel2->setObjectName(QStringLiteral("Bevel2"));
  Bevel2->setFrameShape(QFrame::HLine);
  Bevel2->setFrameShadow(QFrame::Sunken);
  Bevel2->setGeometry(16, 158, 325, 4);
  Label1 = label("Label1", QStringLiteral("УНП:"), QRect(16, 170, 100, 22));
  edUNP = edit("edUNP", QRect(120, 170, 193, 22));
  edUNP->setReadOnly(true);
  spbUNP = new QToolButton(this);
  spbUNP->setObjectName(QStringLiteral("spbUNP"));
  spbUNP->setGeometry(316, 170, 25, 22);
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setGeometry(160, 210, 86, 26);
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setGeometry(255, 210, 86, 26);

  acOK = new QAction(QStringLiteral("OK"), this);
  acOK->setObjectName(QStringLiteral("acOK"));
  acUNP = new QAction(QStringLiteral("..."), this);
  acUNP->setObjectName(QStringLiteral("acUNP"));
  // A button takes its action's icon text, which drops a trailing "...": the button would
  // show nothing.
  acUNP->setIconText(acUNP->text());
  spbUNP->setDefaultAction(acUNP);
  spbUNP->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(btOK, &QPushButton::clicked, acOK, &QAction::trigger);
  connect(acOK, &QAction::triggered, this, [this] {
    try {
      acOKExecute();
    } catch (const LoginError& e) {
      MsgBox(e.text_, QString(), mb::ICONERROR);
    } catch (const std::exception& e) {
      MsgBox(QString::fromUtf8(e.what()), QString(), mb::ICONERROR);
    }
  });
  connect(acUNP, &QAction::triggered, this, [this] { acUNPExecute(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(edUser, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text == text.toUpper()) return;
    const int pos = edUser->cursorPosition();
    edUser->setText(text.toUpper());
    edUser->setCursorPosition(pos);
  });
  connect(edUser, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  connect(edPass, &QLineEdit::textChanged, this, [this] { UpdateActions(); });

  FS = new FormStorage(this);
  FormServices::Instance().InitFormStorage(*FS);
  connect(FS, &FormStorage::saving, this, [this] {
    FS->WriteInteger(QStringLiteral("FormW"), width());
    FS->WriteInteger(QStringLiteral("FormH"), height());
  });

  QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
  setWindowIcon(icon);
  imgAppIcon->setPixmap(icon.pixmap(32, 32));
  const QString title = AppTitle.isEmpty() ? QGuiApplication::applicationDisplayName() : AppTitle;
  lblAppName->setText(title + u' ' + (DM ? DM->VersionInfo.Text : QString()));
  QFont f = lblAppName->font();
  f.setPointSize(f.pointSize() + 2);
  f.setBold(true);
  lblAppName->setFont(f);

  ini_ = std::make_unique<IniFile>(AppIni ? AppIni->fileName() : AppIniPath);
  resize(kMinWidth, kDefaultHeight);
  LoadDatabaseList();
  connect(EdComboBases, &QComboBox::currentIndexChanged, this, [this](int i) { DatabaseChosen(i); });
  UpdateActions();
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TfrmLogin::~TfrmLogin() = default;

QString TfrmLogin::ComposeDatabaseName(const QString& text) {
  if (text.contains(u':') || text.startsWith(u'/')) return text;
  return QStringLiteral("LOCALHOST:") + text;
}

QString TfrmLogin::ConnectionParam(const db::Database& database, const QString& name) {
  for (const QString& p : database.params()) {
    const qsizetype eq = p.indexOf(u'=');
    if (eq > 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return p.mid(eq + 1);
  }
  return {};
}

void TfrmLogin::LoadDatabaseList() {
  EdComboBases->clear();
  if (ini_->SectionExists(kListBases)) {
    for (const QString& key : ini_->ReadSection(kListBases))
      if (!key.trimmed().isEmpty()) EdComboBases->addItem(key);
  }
  if (EdComboBases->count() > 0) {
    const int index = ini_->ReadInteger(kListBasesIndex, QStringLiteral("Index"), 0);
    EdComboBases->setCurrentIndex(index >= 0 && index < EdComboBases->count() ? index : -1);
    int unp = 0;
    const QString value = EdComboBases->currentIndex() < 0
                              ? QString()
                              : ini_->ReadString(kListBases, EdComboBases->currentText(), QString());
    if (EdComboBases->currentIndex() >= 0 && IsNumber(value, &unp)) {
      edUNP->setText(value);
      DM->DefaultUnp = unp;
    } else {
      DM->DefaultUnp = 0;
      edUNP->clear();
    }
    DM->SetShowMnuReconnect(true);
    return;
  }
  // One database only: the list is hidden and the lower part moves up.
  single_ = true;
  EdComboBases->addItem(
      ini_->ReadString(QStringLiteral("DB Settings"), QStringLiteral("database"), QStringLiteral("Ostrel")));
  EdComboBases->setCurrentIndex(0);
  DM->SetShowMnuReconnect(false);
  Label2->hide();
  EdComboBases->hide();
  for (QWidget* w : {static_cast<QWidget*>(Bevel2), static_cast<QWidget*>(Label1), static_cast<QWidget*>(edUNP),
                     static_cast<QWidget*>(spbUNP), static_cast<QWidget*>(btOK), static_cast<QWidget*>(btCancel)})
    w->move(w->x(), w->y() - 25);
  resize(width(), height() - 25);
  edUNP->setPlaceholderText(QStringLiteral("<по умолчанию>"));
}

void TfrmLogin::DatabaseChosen(int index) {
  if (single_ || index < 0) return;
  edUNP->setText(ini_->ReadString(kListBases, EdComboBases->itemText(index), QString()));
}

void TfrmLogin::UpdateActions() {
  const bool ready = !edUser->text().isEmpty() && !edPass->text().isEmpty();
  acOK->setEnabled(ready);
  acUNP->setEnabled(ready);
  btOK->setEnabled(ready);
}

void TfrmLogin::LoadIniLogin() {
  const QString path = DM->IBDbINI.ResolvedIniPath();
  if (!path.isEmpty() && QFileInfo::exists(path)) DM->IBDbINI.ApplyToDatabase(database_);
}

void TfrmLogin::ApplySwitches() {
  QString value;
  if (ParamValue(QStringLiteral("-D"), value)) database_->setDatabaseName(value);
  if (ParamValue(QStringLiteral("-U"), value)) DM->IBDbINI.SetParam(QStringLiteral("user_name"), value);
  if (ParamValue(QStringLiteral("-P"), value)) {
    DM->IBDbINI.SetParam(QStringLiteral("password"), value);
    // Read once; other local users see the process list.
    HideArgumentValue(QStringLiteral("-P"));
  }
  for (const QString& arg : ProgramArguments())
    if (arg.contains(QStringLiteral("/?"))) {
      MsgBox(QStringLiteral("Параметры командной строки:\r-DБД -UПользователь -PПароль"), QString(),
             mb::OK | mb::ICONINFORMATION);
      break;
    }
}

bool TfrmLogin::TrySilentLogin() {
  if (database_->connected()) database_->close();
  LoadIniLogin();
  ApplySwitches();
  if (ConnectionParam(*database_, QStringLiteral("password")).isEmpty()) return false;
  try {
    database_->open();
    return true;
  } catch (const db::Error&) {
    return false;
  }
}

void TfrmLogin::SetLogin() {
  DM->IBDbINI.SetParam(QStringLiteral("user_name"), edUser->text());
  DM->IBDbINI.SetParam(QStringLiteral("password"), edPass->text());
  database_->setDatabaseName(ComposeDatabaseName(EdComboBases->currentText()));
}

void TfrmLogin::acOKExecute() {
  if (!acOK->isEnabled()) return;
  if (database_->connected()) {
    CloseModuleDataSets();
    database_->close();
  }
  SetLogin();
  try {
    database_->open();
    if (DM->GetOwnerId() == 0) {
      data::Query& owners = DM->ibqUnpList;
      owners.Open();
      struct Close {
        data::Query& q;
        ~Close() { q.Close(); }
      } close{owners};
      if (!owners.IsEmpty() && IsNumber(edUNP->text())) {
        if (owners.Locate(QStringLiteral("UNN"), edUNP->text().trimmed(), data::LocateOptions{true, false})) {
          DM->OwnerUnp = edUNP->text();
        } else {
          DM->OwnerUnp = QStringLiteral("0");
          try {
            ini_->WriteString(QStringLiteral("DOP"), QStringLiteral("DefUnp"), QString());
          } catch (const IniFileError& e) {
            LogError(e.message());
          }
        }
      }
    }
    try {
      if (ini_->SectionExists(kListBases)) {
        ini_->WriteInteger(kListBasesIndex, QStringLiteral("Index"), EdComboBases->currentIndex());
        ini_->WriteString(kListBases, EdComboBases->currentText(), edUNP->text());
        ini_->WriteString(QStringLiteral("DB Settings"), QStringLiteral("database"), database_->databaseName());
      }
    } catch (const IniFileError& e) {
      // The login holds; only the choice is not remembered.
      LogError(QStringLiteral("Выбор базы данных не сохранён в настройках. ") + e.message());
    }
  } catch (const db::Error& e) {
    throw LoginError(QStringLiteral("Ошибка соединения с БД!\r") + e.text());
  }
  accept();
}

void TfrmLogin::acUNPExecute() {
  if (!acUNP->isEnabled()) return;
  try {
    if (database_->connected()) database_->close();
    SetLogin();
    database_->open();
    int unp = 0, defUnp = 0;
    QString name;
    const bool chosen = SelectOwnerUnp(unp, defUnp, name);
    if (chosen) {
      edUNP->setFocus();
      edUNP->setText(QString::number(unp));
    }
    repaint();
    DM->OwnerUnp = chosen ? QString::number(unp) : QStringLiteral("0");
    DM->OwnerName = chosen ? name : QString();
    database_->close();
  } catch (...) {
    // The owner stays as it was typed; the user may still log in.
  }
}

void TfrmLogin::showEvent(QShowEvent* event) {
  edUser->setText(DM->IBDbINI.Username());
  edPass->setText(DM->IBDbINI.Password());
  if (DM->DefaultUnp != 0) edUNP->setText(QString::number(DM->DefaultUnp));
  (edUser->text().trimmed().isEmpty() ? edUser : edPass)->setFocus();
  QDialog::showEvent(event);
  QTimer::singleShot(0, this, [this] { ShapeWindow(); });
}

void TfrmLogin::ShapeWindow() {
  resize(FS->ReadInteger(QStringLiteral("FormW"), kMinWidth), FS->ReadInteger(QStringLiteral("FormH"), kDefaultHeight));
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, width(), height() - 15), kCorner / 2.0, kCorner / 2.0);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TfrmLogin::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 16), kCorner / 2.0, kCorner / 2.0);
}

void TfrmLogin::ResizeBy(int dx, int dy) {
  resize(width() + dx, height() + dy);
  FS->WriteInteger(QStringLiteral("FormW"), width());
  FS->WriteInteger(QStringLiteral("FormH"), height());
  ShapeWindow();
}

bool TfrmLogin::ResizeKey(const QKeyEvent* event) {
  if (event->modifiers() != Qt::ShiftModifier || inKeyHandler_) return false;
  const int key = event->key();
  if (key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down) return false;
  inKeyHandler_ = true;
  struct Reset {
    bool& f;
    ~Reset() { f = false; }
  } reset{inKeyHandler_};
  const QSize screen = this->screen() ? this->screen()->size() : QSize(1024, 768);
  if (key == Qt::Key_Left && width() > kMinWidth) ResizeBy(-5, 0);
  if (key == Qt::Key_Up && height() >= kMinHeight) ResizeBy(0, -5);
  if (key == Qt::Key_Right && width() < screen.width() / 3) ResizeBy(5, 0);
  if (key == Qt::Key_Down && height() < screen.height() / 3) ResizeBy(0, 5);
  return true;
}

void TfrmLogin::keyPressEvent(QKeyEvent* event) {
  if (ResizeKey(event)) return;
  QDialog::keyPressEvent(event);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
  // The window sees the keys before its controls do.
  if (event->type() == QEvent::KeyPress && ResizeKey(static_cast<QKeyEvent*>(event))) return true;
  if (watched == edUNP && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
      acUNP->trigger();
      return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      edUNP->clear();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmLogin::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragStart_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  QDialog::mousePressEvent(event);
}

void TfrmLogin::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragStart_);
  QDialog::mouseMoveEvent(event);
}

bool ShowLoginWindow(db::Database* database) {
  if (!database) return false;
  TfrmLogin w(database);
  if (w.TrySilentLogin()) return true;
  return w.exec() == QDialog::Accepted;
}

bool ReconnectLogin(db::Database* database) {
  if (!database) return false;
  DM->ibqUser.Close();
  DM->ibqDataSet.Close();
  const QString owner = DM->OwnerUnp;
  DM->OwnerUnp = QStringLiteral("0");
  TfrmLogin w(database);
  if (w.exec() == QDialog::Accepted) return true;
  DM->OwnerUnp = owner;
  return false;
}
