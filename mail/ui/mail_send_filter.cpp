#include "mail/ui/mail_send_filter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/winutils.h"
#include "core/dm.h"
#include "data/query.h"

namespace {

const char* const kLabelNames[] = {"lbChapter", "lbSection", "lbSubSection", "lbDView",      "lbParagraph",
                                   "lbProgram", "lbSubProgram", "lbArticle", "lbSubArticle", "lbItem"};

void fill(QComboBox* box, data::Query& q) {
  box->clear();
  if (!q.Active()) q.Open();
  for (q.First(); !q.Eof(); q.Next())
    box->addItem(q.FieldByName(QStringLiteral("NAME")).AsString(), q.FieldByName(QStringLiteral("ID")).AsInteger());
  q.Close();
  box->model()->sort(0);
  box->setCurrentIndex(-1);
}

}  // namespace

TfrmMailSendFilter::TfrmMailSendFilter(QWidget* owner) : TfrmSqlFilter(owner) {
  setObjectName(QStringLiteral("frmMailSendFilter"));
  auto* root = new QVBoxLayout(pnlClient);
  auto* doc = new QGroupBox(QStringLiteral("Документ:"), pnlClient);
  auto* docForm = new QFormLayout(doc);
  auto combo = [&](const char* name, const char* label, int tag) {
    auto* box = new QComboBox(doc);
    box->setObjectName(QLatin1String(name));
    SetControlTag(box, tag);
    box->installEventFilter(this);
    docForm->addRow(QString::fromUtf8(label), box);
    return box;
  };
  cbFinId = combo("cbFinId", "Финорган:", 100);
  cbEDocCode = combo("cbEDocCode", "Вид ЭД:", 101);
  cbEDocType = combo("cbEDocType", "Тип ЭД:", 102);
  root->addWidget(doc);
  auto* cls = new QGroupBox(QStringLiteral("Классификация:"), pnlClient);
  auto* clsForm = new QFormLayout(cls);
  QLineEdit** edits[] = {&edDChapter, &edDSection,    &edDSubSection, &edDDView,      &edDParagraph,
                         &edDProgram, &edDSubProgram, &edDArticle,    &edDSubArticle, &edDItem};
  const char* names[] = {"edDChapter", "edDSection",    "edDSubSection", "edDDView",      "edDParagraph",
                         "edDProgram", "edDSubProgram", "edDArticle",    "edDSubArticle", "edDItem"};
  for (int i = 0; i < 10; ++i) {
    auto* e = new QLineEdit(cls);
    e->setObjectName(QLatin1String(names[i]));
    e->setMaxLength(3);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), e));
    SetControlTag(e, 103 + i);
    *edits[i] = e;
    auto* label = new QLabel(ClassCaptions()[i], cls);
    label->setObjectName(QLatin1String(kLabelNames[i]));
    label->setBuddy(e);
    ClassLabels << label;
    clsForm->addRow(label, e);
  }
  root->addWidget(cls);
  connect(cbEDocType, &QComboBox::activated, this, [this] { cbEDocTypeChange(); });
}

void TfrmMailSendFilter::FormCreate() {
  TfrmSqlFilter::FormCreate();
  ParamNames = {QStringLiteral("FinId"),   QStringLiteral("EDocCode"),   QStringLiteral("EDocType"),
                QStringLiteral("Chapter"), QStringLiteral("Section"),    QStringLiteral("SubSection"),
                QStringLiteral("DView"),   QStringLiteral("Paragraph"),  QStringLiteral("Program"),
                QStringLiteral("SubProgram"), QStringLiteral("Article"), QStringLiteral("SubArticle"),
                QStringLiteral("Item")};
  DM->ibqFinIdToBudget.Close();
  DM->ibqFinIdToBudget.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  DM->ibqFinIdToBudget.ParamByName(QStringLiteral("Budget")).SetAsInteger(-1);
  fill(cbFinId, DM->ibqFinIdToBudget);
  fillKinds();
  cbEDocType->clear();
  cbEDocType->addItem(QStringLiteral("Расходы"), 1);
  cbEDocType->addItem(QStringLiteral("Доходы"), 0);
  cbEDocType->model()->sort(0);
  cbEDocType->setCurrentIndex(-1);
  if (DM->IsSocialFundBudget()) SetLabelCaptions(ClassLabels.first()->parentWidget(), SocialFundClassCaptions());
}

void TfrmMailSendFilter::fillKinds() {
  DM->ibqEDocTypeFilter.Close();
  fill(cbEDocCode, DM->ibqEDocTypeFilter);
}

void TfrmMailSendFilter::cbEDocTypeChange() {
  const QVariant type = cbEDocType->currentIndex() < 0 ? QVariant(-1) : cbEDocType->currentData();
  DM->ibqEDocTypeFilter.ParamByName(QStringLiteral("EDocType")).SetAsInteger(type.toInt());
  fillKinds();
  DM->ibqEDocTypeFilter.ParamByName(QStringLiteral("EDocType")).SetAsInteger(-1);
  cbEDocCode->setCurrentIndex(-1);
}

void TfrmMailSendFilter::AssignParams(data::Params* params) {
  TfrmSqlFilter::AssignParams(params);
  if (!params) return;
  const std::pair<const char*, QComboBox*> objects[] = {
      {"FinId", cbFinId}, {"EDocCode", cbEDocCode}, {"EDocType", cbEDocType}};
  for (const auto& [name, box] : objects)
    if (data::Param* p = params->FindParam(QLatin1String(name)))
      p->SetAsInteger(box->currentIndex() < 0 ? -1 : box->currentData().toInt());
}

bool TfrmMailSendFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (auto* box = qobject_cast<QComboBox*>(watched); box && (key == Qt::Key_Clear || key == Qt::Key_Delete)) {
      box->setCurrentIndex(-1);
      return true;
    }
  }
  return TfrmSqlFilter::eventFilter(watched, event);
}
