#include "printserver/sheet_form.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "common/foreground.h"

namespace brinly {

namespace {

// The design's client width (its height, 242, follows from the rest), the list's height in
// it, and the room of the texts above and below the list (one line each in the design).
constexpr int kWidth = 310, kListHeight = 129;
constexpr int kTextsLeft = 8, kTextsWidth = 294, kTextHeight = 18;
constexpr int kFirstTextTop = 28, kGapAboveList = 4, kGapBelowList = 4, kGapAboveButtons = 7, kGapBelowButtons = 9;
constexpr int kButtonHeight = 25;
// The last version of the spreadsheet program that cannot export all reports at once.
constexpr int kLastVersionWithoutExport = 11;
// Room on either side of a text inside its yellow box.
constexpr int kTextPadding = 3;

QLabel* staticText(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(kTextPadding, 0, kTextPadding, 0);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x80));  // light yellow
  label->setPalette(palette);
  return label;
}

// A yellow text takes its words' width, centred over the list, and one line's height; words
// wider than the window allows wrap within the design's width onto further lines. Its top
// left corner goes to top; the height it takes is returned.
int fitText(QLabel* label, int top) {
  const QFontMetrics metrics(label->font());
  const int oneLine = std::max(kTextHeight, metrics.height() + 2);
  // A pixel to spare, for the rounding of the text's advance.
  const int width = metrics.horizontalAdvance(label->text()) + 2 * kTextPadding + 2;
  if (width <= kTextsWidth) {
    label->setWordWrap(false);
    label->setGeometry(kTextsLeft + (kTextsWidth - width) / 2, top, width, oneLine);
    return oneLine;
  }
  label->setWordWrap(true);
  const int height = std::max(oneLine, label->heightForWidth(kTextsWidth) + 2);
  label->setGeometry(kTextsLeft, top, kTextsWidth, height);
  return height;
}

}  // namespace

Tfrm_Sheet::Tfrm_Sheet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frm_Sheet"));
  setWindowTitle(QStringLiteral("Выбор отчетов для просмотра"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Light));
  setPalette(palette);

  Label2 = new QLabel(QStringLiteral("Электронный документ содержит несколько отчетов."), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(8, 8, 294, 16);
  StaticText1 = staticText(this, "StaticText1", QStringLiteral(" Выберите требуемый отчет или <Все отчеты>."));
  ListBox_Sheet = new QListWidget(this);
  ListBox_Sheet->setObjectName(QStringLiteral("ListBox_Sheet"));
  StaticText2 = staticText(this, "StaticText2", QStringLiteral(" Выбор этого  пункта доступен в Office2007 и выше"));
  Button1 = new QPushButton(QStringLiteral("Показать"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("Отмена"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  layOut(0);

  connect(ListBox_Sheet, &QListWidget::currentRowChanged, this, &Tfrm_Sheet::ListBox_SheetClick);
  connect(ListBox_Sheet, &QListWidget::itemDoubleClicked, this, &Tfrm_Sheet::ListBox_SheetDblClick);
  connect(Button1, &QPushButton::clicked, this, &Tfrm_Sheet::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &Tfrm_Sheet::Button2Click);
}

std::optional<int> Tfrm_Sheet::Choose(const QStringList& entries, const QString& reportSetMode, int excelVersion) {
  entries_ = entries;
  reportSetMode_ = reportSetMode;
  excelVersion_ = excelVersion;
  answer_.reset();
  exec();
  return answer_;
}

void Tfrm_Sheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow(entries_, reportSetMode_, excelVersion_);
}

void Tfrm_Sheet::FormShow(const QStringList& entries, const QString& reportSetMode, int excelVersion) {
  entries_ = entries;
  reportSetMode_ = reportSetMode;
  excelVersion_ = excelVersion;
  answer_.reset();

  ListBox_Sheet->clear();
  ListBox_Sheet->addItems(entries);
  const int n = int(entries.size());
  if (n != 1) {
    const int shown = n - int(entries.count(kAllReportsEntry));
    Label2->setText(QStringLiteral("Электронный документ содержит ") + QString::number(shown) +
                    (shown >= 5 ? QStringLiteral(" отчетов.") : QStringLiteral(" отчета.")));
  }
  if (n > 0) ListBox_Sheet->setCurrentRow(0);

  if (reportSet()) {
    StaticText1->setText(QStringLiteral(" Выберите требуемый отчет."));
    StaticText2->hide();
  } else {
    StaticText1->setText(QStringLiteral(" Выберите требуемый отчет или <Все отчеты>."));
    const bool exports = excelVersion_ > kLastVersionWithoutExport;
    Button1->setEnabled(exports);
    StaticText2->setVisible(!exports);
  }

  const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
  const int grow = n > 9 ? std::min(13 * n - 117, screen.height() - 370) : 0;
  layOut(grow);
  const QSize outer = frameGeometry().size();
  move(screen.left() + (screen.width() - outer.width()) / 2, screen.top() + (screen.height() - outer.height()) / 2);

  ForceForegroundWindow(this);
}

void Tfrm_Sheet::layOut(int grow) {
  const int listTop = kFirstTextTop + fitText(StaticText1, kFirstTextTop) + kGapAboveList;
  ListBox_Sheet->setGeometry(kTextsLeft, listTop, kTextsWidth, kListHeight + grow);
  const int secondTop = listTop + kListHeight + grow + kGapBelowList;
  // The second text shows and hides as the entries are picked: its room stays, in the design's
  // height where it never shows (a report set, a spreadsheet program that exports every entry).
  const int secondHeight = fitText(StaticText2, secondTop);
  const bool secondMayShow = !reportSet() && excelVersion_ <= kLastVersionWithoutExport;
  const int buttonsTop = secondTop + (secondMayShow ? secondHeight : kTextHeight) + kGapAboveButtons;
  Button1->setGeometry(56, buttonsTop, 90, kButtonHeight);
  Button2->setGeometry(164, buttonsTop, 90, kButtonHeight);
  setFixedSize(kWidth, buttonsTop + kButtonHeight + kGapBelowButtons);
}

void Tfrm_Sheet::ListBox_SheetClick() {
  if (reportSet()) return;
  const bool exports = excelVersion_ > kLastVersionWithoutExport || ListBox_Sheet->currentRow() != 0;
  Button1->setEnabled(exports);
  StaticText2->setVisible(!exports);
}

void Tfrm_Sheet::ListBox_SheetDblClick() { Button1Click(); }

void Tfrm_Sheet::Button1Click() {
  const int row = ListBox_Sheet->currentRow();
  if (row >= 0) answer_ = row;
  accept();
}

void Tfrm_Sheet::Button2Click() {
  answer_.reset();
  reject();
}

}  // namespace brinly
