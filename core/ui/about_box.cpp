#include "core/ui/about_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "common/colour.h"
#include "common/process.h"
#include "common/strutils.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/ini_file.h"
#include "framework/gradient.h"

TfrmAbout* frmAbout = nullptr;

namespace {
constexpr std::uint32_t kGradientEnd = 0x00EFFDDF;
const char kDefaultMakerSite[] = "https://halmorn.example/orvane";
}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("О программе"));
  // Fully transparent until the fade-in.
  setWindowOpacity(0.0);
  Gradient = new TGradient(this);
  Gradient->setObjectName(QStringLiteral("Gradient1"));
  Gradient->SetColorEnd(ColorFromBGR(kGradientEnd));
  Gradient->SetStyle(gsLinearV);
  auto label = [&](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  imgIcon = label("imgIcon", QString());
  imgIcon->setCursor(Qt::PointingHandCursor);
  imgIcon->installEventFilter(this);
  lblProductName = label("lblProductName", QString());
  lblProductName->setAlignment(Qt::AlignCenter);
  lblProductName->setWordWrap(true);
  QFont big = lblProductName->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  lblProductName->setFont(big);
  lblCopyright = label("lblCopyright", QString());
  lblFileVersionCap = label("lblFileVersionCap", QStringLiteral("Версия файла:"));
  lblFileVersion = label("lblFileVersion", QString());
  lblFileDateCap = label("lblFileDateCap", QStringLiteral("Дата файла:"));
  lblFileDate = label("lblFileDate", QString());
  lbSizeFileDescr = label("lbSizeFileDescr", QStringLiteral("Размер:"));
  LbFileSize = label("LbFileSize", QString());
  Label3 = label("Label3", QStringLiteral("байт"));
  Label2 = label("Label2", QStringLiteral("Сайт:"));
  lblLink = label("lblLink", MakerWebAddress());
  lblLink->setCursor(Qt::PointingHandCursor);
  QPalette linkColours = lblLink->palette();
  linkColours.setColor(QPalette::WindowText, Qt::blue);
  lblLink->setPalette(linkColours);
  lblLink->installEventFilter(this);
  btnOk = new QPushButton(QStringLiteral("OК"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  VerInfo = new TVersionInfo(this);
  VerInfo->setObjectName(QStringLiteral("VerInfo"));

  auto* facts = new QGridLayout;
  facts->addWidget(lblFileVersionCap, 0, 0);
  facts->addWidget(lblFileVersion, 0, 1, 1, 2);
  facts->addWidget(lblFileDateCap, 1, 0);
  facts->addWidget(lblFileDate, 1, 1, 1, 2);
  facts->addWidget(lbSizeFileDescr, 2, 0);
  facts->addWidget(LbFileSize, 2, 1);
  facts->addWidget(Label3, 2, 2);
  facts->addWidget(Label2, 3, 0);
  facts->addWidget(lblLink, 3, 1, 1, 2);
  facts->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(imgIcon, 0, Qt::AlignHCenter);
  layout->addWidget(lblProductName);
  layout->addWidget(lblCopyright, 0, Qt::AlignHCenter);
  layout->addLayout(facts);
  layout->addWidget(btnOk, 0, Qt::AlignHCenter);
  resize(360, 300);
}

QString TfrmAbout::MakerWebAddress() {
  const QString site =
      IniFile(DeploymentFilePath()).ReadString(QStringLiteral("Deployment"), QStringLiteral("MakerSite"), QString());
  return site.isEmpty() ? QString::fromLatin1(kDefaultMakerSite) : site;
}

QString TfrmAbout::GroupedSize(qint64 size) { return GroupFromRight(QString::number(size), u' ', 3); }

void TfrmAbout::FillLabels() {
  lblProductName->setText(VerInfo->ProductName());
  lblCopyright->setText(VerInfo->LegalCopyright());
  lblFileVersion->setText(VerInfo->FileVersion());
  lblFileDate->setText(VerInfo->VerFileDate());
  LbFileSize->setText(GroupedSize(VerInfo->FileSize()));
  const bool admin = DM ? DM->IsAdminMode() : IsUserAdmin();
  lblProductName->setToolTip(admin ? QStringLiteral("Работа с правами администратора")
                                   : QStringLiteral("Работа без прав администратора"));
}

void TfrmAbout::showEvent(QShowEvent* event) {
  FillLabels();
  Gradient->setGeometry(rect());
  Gradient->lower();
  QDialog::showEvent(event);
  if (!faded_) {
    faded_ = true;
    QTimer::singleShot(0, this, [this] { FadeInForm(this, 8); });
  }
}

void TfrmAbout::done(int result) {
  if (isVisible()) FadeOutForm(this, 8);
  QDialog::done(result);
}

void TfrmAbout::OpenLink() { Processes().openWithDefault(lblLink->text()); }

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblLink) {
    QFont f = lblLink->font();
    switch (event->type()) {
      case QEvent::Enter:
        f.setUnderline(true);
        f.setBold(true);
        lblLink->setFont(f);
        break;
      case QEvent::MouseMove:
        f.setUnderline(true);
        lblLink->setFont(f);
        break;
      case QEvent::Leave:
        f.setUnderline(false);
        f.setBold(false);
        lblLink->setFont(f);
        break;
      case QEvent::MouseButtonRelease:
        OpenLink();
        return true;
      default:
        break;
    }
  } else if (watched == imgIcon && event->type() == QEvent::MouseButtonRelease) {
    Processes().showInFileManager(VerInfo->FileName());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowAboutBox() {
  struct Clear {
    ~Clear() {
      delete frmAbout;
      frmAbout = nullptr;
    }
  } clear;
  frmAbout = new TfrmAbout(nullptr);
  QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) icon = frmAbout->style()->standardIcon(QStyle::SP_ComputerIcon);
  frmAbout->imgIcon->setPixmap(icon.pixmap(48, 48));
  frmAbout->VerInfo->SetFileName(QCoreApplication::applicationFilePath());
  frmAbout->exec();
}
