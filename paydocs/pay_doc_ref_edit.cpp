#include "paydocs/pay_doc_ref_edit.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "framework/sib_sql_list.h"
#include "paydocs/form_select_spr.h"

namespace {

constexpr int kDateRangeDays = 3650;

// A date typed in full as "dd.mm.yyyy" that exists; the edit's half-typed or empty mask is none.
std::optional<QDate> typedDate(const QString& text) {
  if (text.size() != 10 || text[2] != u'.' || text[5] != u'.') return std::nullopt;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!text[i].isDigit()) return std::nullopt;
  const QDate d(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.mid(0, 2).toInt());
  if (!d.isValid()) return std::nullopt;
  return d;
}

// The accounting program's file joins kind, date and number with "*": a number never holds one.
class NoStarValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    const int before = int(input.left(pos).count(u'*'));
    if (before || input.contains(u'*')) {
      input.remove(u'*');
      pos -= before;
    }
    return Acceptable;
  }
};

bool editing(const data::DataSet* ds) {
  return ds && ds->Editing();
}

}  // namespace

bool RefRowComplete(const QString& typeText, const QString& dateText, const QString& numberText, const QDate& today) {
  const std::optional<QDate> date = typedDate(dateText);
  if (!date || *date > today || date->daysTo(today) > kDateRangeDays) return false;
  return !typeText.trimmed().isEmpty() && !numberText.trimmed().isEmpty();
}

TFormPayDocRefEdit::TFormPayDocRefEdit(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FormPayDocRefEdit"));
  setWindowTitle(QStringLiteral("Ссылочный документ"));
  setFixedHeight(210);
  setMinimumWidth(422);
  resize(422, 210);

  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  Label1 = label("Label1", QStringLiteral("Тип:"));
  Label2 = label("Label2", QStringLiteral("Дата:"));
  Label3 = label("Label3", QStringLiteral("Номер:"));

  EdDocType = new TDBEdit(this);
  EdDocType->setObjectName(QStringLiteral("EdDocType"));
  EdDocType->SetReadOnly(true);
  EdDocType->SetDataSource(&DS);
  EdDocType->SetDataField(QStringLiteral("TYPE_DOC_REF"));
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("..."));
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  LbNameRef = label("LbNameRef", QString());
  LbNameRef->setWordWrap(true);

  EdDocDate = new TSDBDateEdit(this);
  EdDocDate->setObjectName(QStringLiteral("EdDocDate"));
  EdDocDate->SetDataSource(&DS);
  EdDocDate->SetDataField(QStringLiteral("DATA_DOC_REF"));
  BtnCalendar = new QToolButton(this);
  BtnCalendar->setObjectName(QStringLiteral("BtnCalendar"));
  BtnCalendar->setText(QStringLiteral("..."));
  connect(BtnCalendar, &QToolButton::clicked, this, [this] { BtnCalendarClick(); });

  EdDocNumb = new TDBEdit(this);
  EdDocNumb->setObjectName(QStringLiteral("EdDocNumb"));
  EdDocNumb->setMaxLength(kNumberLength);
  EdDocNumb->setValidator(new NoStarValidator(EdDocNumb));
  EdDocNumb->SetDataSource(&DS);
  EdDocNumb->SetDataField(QStringLiteral("NUMBER_DOC_REF"));

  BtnOk = new QPushButton(QStringLiteral("Выбрать"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setEnabled(false);
  BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  auto* type = new QHBoxLayout;
  type->addWidget(EdDocType, 1);
  type->addWidget(SpeedButton1);
  grid->addLayout(type, 0, 1);
  grid->addWidget(LbNameRef, 1, 1);
  grid->addWidget(Label2, 2, 0);
  auto* date = new QHBoxLayout;
  date->addWidget(EdDocDate);
  date->addWidget(BtnCalendar);
  date->addStretch();
  grid->addLayout(date, 2, 1);
  grid->addWidget(Label3, 3, 0);
  grid->addWidget(EdDocNumb, 3, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);

  DS.OnDataChange = [this](data::DataSource&, data::Field*) { showNameRef(); };
  DS.OnStateChange = [this](data::DataSource&) { showNameRef(); };
  // The rule runs after every edit and on the timer, so that a row changed from elsewhere
  // (the kind picker) is seen too.
  for (QLineEdit* e : {static_cast<QLineEdit*>(EdDocType), static_cast<QLineEdit*>(EdDocDate), static_cast<QLineEdit*>(EdDocNumb)})
    connect(e, &QLineEdit::textChanged, this, [this] { TimerTimer(); });
  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(80);
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  Timer->start();

  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));
  FormServices::Instance().InitFormStorage(*FormStor);
}

TFormPayDocRefEdit::~TFormPayDocRefEdit() {
  // The edits let go of the data source before it goes.
  EdDocType->SetDataSource(nullptr);
  EdDocNumb->SetDataSource(nullptr);
  EdDocDate->SetDataSource(nullptr);
}

void TFormPayDocRefEdit::SetItemName(const QString& name) {
  if (!SqlList) return;
  item_ = SqlList->ItemByName(name);
  // Never left on another window's rows: an unknown name binds the editor to nothing.
  DS.SetDataSet(item_ ? item_->MemTable() : nullptr);
  itemName_ = item_ ? name : QString();
  showNameRef();
  TimerTimer();
}

void TFormPayDocRefEdit::showNameRef() {
  const data::DataSet* ds = DS.GetDataSet();
  const data::Field* f = ds && ds->Active() ? ds->FindField(QStringLiteral("NAME_REF")) : nullptr;
  LbNameRef->setText(f && !ds->IsEmpty() ? f->AsString() : QString());
}

void TFormPayDocRefEdit::TimerTimer() {
  BtnOk->setEnabled(RefRowComplete(EdDocType->text(), EdDocDate->displayText(), EdDocNumb->text(), clock->now().date()));
}

void TFormPayDocRefEdit::CommitDate() {
  data::DataSet* ds = DS.GetDataSet();
  const data::Field* f = EdDocDate->Field();
  const std::optional<QDate> date = typedDate(EdDocDate->displayText());
  if (!ds || !f || !date || f->ReadOnly() || ds->IsEmpty()) return;
  if (!f->IsNull() && f->AsDateTime().date() == *date) return;
  if (ds->State() == data::DataSetState::Browse) ds->Edit();
  ds->FieldByName(f->FieldName()).SetAsDateTime(QDateTime(*date, QTime(0, 0)));
}

void TFormPayDocRefEdit::done(int result) {
  if (result == QDialog::Accepted) CommitDate();
  // Closed by its buttons, the editor gets no close event: its place is kept here.
  try {
    FormStor->SaveFormPlacement();
  } catch (const IniFileError&) {
    // A place that cannot be kept is no reason to keep the editor open.
  }
  QDialog::done(result);
}

void TFormPayDocRefEdit::BtnCalendarClick() {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("FormCalendar"));
  dialog.setWindowTitle(QStringLiteral("Выбор даты"));
  auto* calendar = new QCalendarWidget(&dialog);
  calendar->setObjectName(QStringLiteral("Calendar"));
  const std::optional<QDate> shown = typedDate(EdDocDate->displayText());
  calendar->setSelectedDate(shown ? *shown : clock->now().date());
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(calendar);
  layout->addWidget(box);
  if (dialog.exec() != QDialog::Accepted) return;
  EdDocDate->SetDate(calendar->selectedDate());
  CommitDate();
}

void TFormPayDocRefEdit::SpeedButton1Click() {
  // The button takes no focus, so a date just typed has not reached the row yet.
  CommitDate();
  TFormSelectSpr& picker = SharedSelectSpr();
  picker.OpenList(QStringLiteral("ref_spr"));
  data::DataSet* ds = DS.GetDataSet();
  const bool hasRow = item_ && item_->IsOpen(true) && ds;
  if (hasRow) {
    const data::Field* type = ds->FindField(QStringLiteral("TYPE_DOC_REF"));
    if (type && !type->IsNull()) picker.MemT.Locate(QStringLiteral("ID"), type->Value());
  }
  if (picker.exec() != QDialog::Accepted) return;
  // The kind of a row comes from a row of the list: an empty list writes nothing.
  if (!hasRow || !picker.MemT.Active() || picker.MemT.IsEmpty()) return;
  if (!editing(ds)) ds->Edit();
  ds->FieldByName(QStringLiteral("TYPE_DOC_REF")).SetAsString(picker.MemT.FieldByName(QStringLiteral("ID")).AsString());
  ds->FieldByName(QStringLiteral("NAME_REF")).SetAsString(picker.MemT.FieldByName(QStringLiteral("NAME")).AsString());
}

namespace {
QPointer<TFormPayDocRefEdit> sharedEditor;
}

TFormPayDocRefEdit& SharedPayDocRefEdit() {
  if (!sharedEditor) {
    sharedEditor = new TFormPayDocRefEdit(nullptr);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { delete sharedEditor.data(); });
  }
  // The one editor outlives the windows that use it: each use takes the forms file as it is.
  FormServices::Instance().InitFormStorage(*sharedEditor->FormStor);
  return *sharedEditor;
}
