#include "framework/ui/form_sql_filter.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cstdlib>

#include "common/winutils.h"
#include "core/dm.h"
#include "data/dataset_routines.h"
#include "data/query.h"
#include "framework/date_edit.h"
#include "framework/ui/check_tree_view.h"

namespace {

bool isEditorTag(int tag) { return std::abs(tag) >= 100; }
int indexOfTag(int tag) { return std::abs(tag) % 100; }
bool isTextTag(int tag) { return std::abs(tag) >= 1000; }

// The text of a plain editor, and writing it.
QString controlText(const QWidget* c) {
  if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text();
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(c)) return s->text();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(c)) return p->toPlainText();
  if (auto* t = qobject_cast<const QTextEdit*>(c)) return t->toPlainText();
  if (auto* b = qobject_cast<const QComboBox*>(c)) return b->currentText();
  return GetTextProp(c);
}

void setControlText(QWidget* c, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(c)) {
    e->setText(text);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
    p->setPlainText(text);
  } else if (auto* t = qobject_cast<QTextEdit*>(c)) {
    t->setPlainText(text);
  } else {
    const QMetaProperty prop = FindPropInfo(c, QStringLiteral("Text"));
    if (prop.isValid() && prop.isWritable()) prop.write(c, text);
  }
}

// The dialog's controls in the order they were made, each before the controls it holds.
QList<QWidget*> controlsInOrder(const QWidget* dialog) { return dialog->findChildren<QWidget*>(); }

bool isEmptyValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

}  // namespace

TfrmSqlFilter::TfrmSqlFilter(QWidget* owner) : TOrvaneForm(owner) {
  setWindowTitle(QStringLiteral("Отбор"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  pnlClient = new QWidget(this);
  pnlClient->setObjectName(QStringLiteral("pnlClient"));
  btnClear = new QPushButton(QStringLiteral("Очистить"), this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  btnClear->setAutoDefault(false);
  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnClear);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnlClient, 1);
  layout->addLayout(buttons);
  // The dialog keeps the size its editors need.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
}

TfrmSqlFilter::~TfrmSqlFilter() = default;

void TfrmSqlFilter::FormCreate() {
  Editors.clear();
  for (QWidget* c : controlsInOrder(this)) {
    const int tag = ControlTag(c);
    if (!isEditorTag(tag)) continue;
    const int index = indexOfTag(tag);
    while (Editors.size() < index + 1) Editors.append(nullptr);
    Editors[index] = c;
  }
  ChangeStamp = 0;
}

void TfrmSqlFilter::FormShow() {
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this) && w->window() == this) {
      w->setFocus(Qt::TabFocusReason);
      break;
    }
  }
}

void TfrmSqlFilter::GetControlText(QWidget* control, QString& text) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) text = box->text();
  else if (auto* combo = qobject_cast<QComboBox*>(control)) text = combo->currentText();
  else if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
  else text.clear();
}

void TfrmSqlFilter::SetControlEnabled(QWidget* control, bool enabled) {
  if (!control) return;
  if (QLabel* label = FindFocusLabel(control)) label->setEnabled(enabled);
  const bool ownEnabled = !control->testAttribute(Qt::WA_ForceDisabled);
  if (ownEnabled == enabled) return;
  control->setEnabled(enabled);
  if (auto* tree = qobject_cast<TCheckTreeView*>(control))
    for (int i = 0; i < tree->topLevelItemCount(); ++i) tree->SetGrayed(tree->topLevelItem(i), !enabled);
}

void TfrmSqlFilter::EnableControls(bool enabled) {
  for (QWidget* c : controlsInOrder(this))
    if (isEditorTag(ControlTag(c))) SetControlEnabled(c, enabled);
}

void TfrmSqlFilter::PrepareForParams(data::Params* params) {
  for (int i = 0; i < ParamNames.size(); ++i)
    if (!params || !params->FindParam(ParamNames[i])) SetControlEnabled(Editors.value(i), false);
}

QString TfrmSqlFilter::CleanLabelCaption(const QString& caption) {
  QString text;
  text.reserve(caption.size());
  for (int i = 0; i < caption.size(); ++i) {
    // "&&" stands for one "&"; a single "&" marks the hot key.
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        text += u'&';
        ++i;
      }
      continue;
    }
    text += caption[i];
  }
  if (text.endsWith(u':')) text.chop(1);
  return text;
}

QDate TfrmSqlFilter::EmptyDate() { return QDate(1899, 12, 30); }

void TfrmSqlFilter::GetFilterText(QString& text) {
  text.clear();
  for (int i = 0; i < Editors.size(); ++i) {
    QWidget* editor = Editors[i];
    if (!editor) continue;
    auto* dateEdit = qobject_cast<DateEditBase*>(editor);
    bool taken = false;
    if (dateEdit) {
      taken = dateEdit->Date().isValid() && dateEdit->Date() != EmptyDate();
    } else {
      const QVariant v = GetEditorValue(i);
      if (v.typeId() == QMetaType::Int) taken = v.toInt() != -1;
      else if (v.typeId() == QMetaType::QString) taken = !v.toString().isEmpty();
    }
    if (!taken) continue;
    text += dateEdit ? QStringLiteral(" ") : QStringLiteral(", ");
    if (QLabel* label = FindFocusLabel(editor)) text += CleanLabelCaption(label->text());
    text += ControlTag(editor) >= 0 ? QStringLiteral(" = ") : QStringLiteral(" ");
    QString shown;
    GetControlText(editor, shown);
    text += shown;
  }
  text.remove(0, 1);
  if (!text.isEmpty()) text.prepend(QStringLiteral("Отбор: "));
}

bool TfrmSqlFilter::Execute(data::Params* params) {
  Create();
  PrepareForParams(params);
  const int result = exec();
  EnableControls(true);
  if (result != QDialog::Accepted) return false;
  ChangeStamp = QRandomGenerator::global()->bounded(1, 100);
  return true;
}

namespace {

const char* const kClassLabelNames[] = {"lbChapter", "lbSection", "lbSubSection", "lbDView",     "lbParagraph",
                                        "lbProgram", "lbSubProgram", "lbArticle", "lbSubArticle", "lbItem"};
const char* const kClassEditNames[] = {"edDChapter", "edDSection",    "edDSubSection", "edDDView",      "edDParagraph",
                                       "edDProgram", "edDSubProgram", "edDArticle",    "edDSubArticle", "edDItem"};

}  // namespace

void TfrmSqlFilter::SetLabelCaptions(QWidget* container, const QStringList& captions) {
  if (!container) return;
  for (QLabel* label : container->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    for (int i = 0; i < 10; ++i) {
      if (label->objectName().compare(QLatin1String(kClassLabelNames[i]), Qt::CaseInsensitive) != 0) continue;
      if (i < captions.size()) label->setText(captions[i]);
      break;
    }
  }
}

QStringList TfrmSqlFilter::ClassCaptions() {
  return {QStringLiteral("Глава:"),     QStringLiteral("Раздел:"),       QStringLiteral("Подраздел:"),
          QStringLiteral("Вид:"),       QStringLiteral("Параграф:"),     QStringLiteral("Программа:"),
          QStringLiteral("Подпрограмма:"), QStringLiteral("Статья:"),    QStringLiteral("Подстатья:"),
          QStringLiteral("Элемент:")};
}

QStringList TfrmSqlFilter::SocialFundClassCaptions() {
  return {QStringLiteral("Глава:"),     QStringLiteral("Раздел:"), QStringLiteral("Подраздел:"),
          QStringLiteral("Цель:"),      QStringLiteral("Вид:"),    QStringLiteral("Программа:"),
          QStringLiteral("Группа:"),    QStringLiteral("Подгруппа:"), QStringLiteral("Статья:"),
          QStringLiteral("Подст.+Элем:")};
}

QList<QLineEdit*> TfrmSqlFilter::AddClassificationEditors(QWidget* container, int firstTag, QList<QLabel*>* labels) {
  auto* grid = new QGridLayout(container);
  const QStringList captions = ClassCaptions();
  QList<QLineEdit*> edits;
  for (int i = 0; i < 10; ++i) {
    auto* edit = new QLineEdit(container);
    edit->setObjectName(QLatin1String(kClassEditNames[i]));
    SetControlTag(edit, firstTag + i);
    auto* label = new QLabel(captions[i], container);
    label->setObjectName(QLatin1String(kClassLabelNames[i]));
    label->setBuddy(edit);
    grid->addWidget(label, i % 5, (i / 5) * 2);
    grid->addWidget(edit, i % 5, (i / 5) * 2 + 1);
    edits << edit;
    if (labels) *labels << label;
  }
  return edits;
}

int TfrmSqlFilter::FundButtons::Checked() const {
  for (QRadioButton* r : {Budget, VbsGo, VbsBo})
    if (r && r->isChecked()) return r->property("Tag").toInt();
  return -1;
}

TfrmSqlFilter::FundButtons TfrmSqlFilter::AddFundButtons(QWidget* parent, int allTag, int budgetTag, int vbsGoTag,
                                                         int vbsBoTag) {
  FundButtons funds;
  funds.Box = new QGroupBox(QStringLiteral("Признак средств: "), parent);
  funds.Box->setObjectName(QStringLiteral("rgFunds"));
  auto* row = new QHBoxLayout(funds.Box);
  const auto radio = [&](const char* name, const QString& caption, int tag) {
    auto* r = new QRadioButton(caption, funds.Box);
    r->setObjectName(QLatin1String(name));
    r->setProperty("Tag", tag);
    row->addWidget(r);
    return r;
  };
  funds.All = radio("ChBAll", QStringLiteral("Все"), allTag);
  funds.Budget = radio("ChBBudget", QStringLiteral("Бюджет"), budgetTag);
  funds.VbsGo = radio("ChBVBS_GO", QStringLiteral("ВБС ГО"), vbsGoTag);
  funds.VbsBo = radio("ChBVBS_BO", QStringLiteral("ВБС БО"), vbsBoTag);
  funds.All->setChecked(true);
  return funds;
}

void TfrmSqlFilter::PrepareForBudget(QComboBox* finIds, QWidget* classification, const FundButtons& funds) {
  if (!DM) return;
  DM->ibqFinIdToBudget.Close();
  DM->ibqFinIdToBudget.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  DM->ibqFinIdToBudget.ParamByName(QStringLiteral("Budget")).SetAsInteger(DM->Budget);
  data::FillIdNameList(DM->ibqFinIdToBudget, *finIds);
  finIds->setCurrentIndex(finIds->findText(QString::number(DM->FinId)));
  if (DM->IsSocialFundBudget()) SetLabelCaptions(classification, SocialFundClassCaptions());
  const int budget = DM->Budget;
  funds.VbsGo->setEnabled(budget == 7);
  funds.VbsBo->setEnabled(budget == 2 || budget == 3 || budget == 4 || budget == 7);
  funds.Budget->setEnabled(budget != 7);
}

void TfrmSqlFilter::ClearEditors() {
  for (QWidget* editor : Editors) {
    if (auto* box = qobject_cast<QCheckBox*>(editor)) box->setCheckState(Qt::Unchecked);
    else if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setCurrentIndex(-1);
    else if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->clear();
  }
}

void TfrmSqlFilter::AssignParams(data::Params* params) {
  if (!params) return;
  for (int i = 0; i < ParamNames.size(); ++i)
    if (data::Param* p = params->FindParam(ParamNames[i])) p->SetValue(GetEditorValue(i));
}

QVariant TfrmSqlFilter::GetEditorValue(int index) const {
  QWidget* editor = Editors.value(index);
  if (!editor) return {};
  if (auto* dateEdit = qobject_cast<DateEditBase*>(editor)) {
    const QDate d = dateEdit->Date();
    return d.isValid() ? d : EmptyDate();
  }
  if (auto* box = qobject_cast<QCheckBox*>(editor)) return box->checkState() == Qt::Checked ? 0 : -1;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentIndex();
  return GetTextEditorValue(index);
}

QVariant TfrmSqlFilter::GetTextEditorValue(int index) const {
  QWidget* editor = Editors.value(index);
  if (!editor) return {};
  const QString text = controlText(editor).trimmed();
  if (isTextTag(ControlTag(editor))) return text;
  bool ok = false;
  const int number = text.toInt(&ok);
  return ok ? number : -1;
}

void TfrmSqlFilter::SetEditorValue(int index, const QVariant& value) {
  QWidget* editor = Editors.value(index);
  if (!editor) return;
  if (auto* dateEdit = qobject_cast<DateEditBase*>(editor)) {
    const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    dateEdit->SetDate(d == EmptyDate() ? QDate() : d);
  } else if (auto* box = qobject_cast<QCheckBox*>(editor)) {
    box->setCheckState(value.toInt() == -1 ? Qt::Unchecked : Qt::Checked);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    combo->setCurrentIndex(value.toInt());
  } else {
    SetTextEditorValue(index, value);
  }
  if (qobject_cast<QLineEdit*>(editor)) {
    const int tag = ControlTag(editor);
    for (QRadioButton* radio : findChildren<QRadioButton*>())
      if (ControlTag(radio) == tag) radio->setChecked(true);
  }
}

void TfrmSqlFilter::SetTextEditorValue(int index, const QVariant& value) {
  QWidget* editor = Editors.value(index);
  if (!editor) return;
  setControlText(editor, QString());
  if (isEmptyValue(value)) return;
  if (isTextTag(ControlTag(editor))) {
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) return;
  } else {
    bool isNumber = false;
    const qlonglong number = value.toLongLong(&isNumber);
    if (isNumber && number == -1) return;
  }
  setControlText(editor, value.toString());
}

void TfrmSqlFilter::LoadFromDataSet(data::DataSet* dataSet) {
  if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return;
  for (int i = 0; i < ParamNames.size(); ++i) {
    const data::Field* f = dataSet->FindField(ParamNames[i]);
    if (!f || f->IsNull()) continue;
    // Exact numbers go as the text the user would type; other values as they are.
    SetEditorValue(i, data::IsExactNumberType(f->DataType()) ? QVariant(f->Text()) : f->Value());
  }
}

void TfrmSqlFilter::btnClearClick() { ClearEditors(); }
