#include "contracts/contracts_filter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/winutils.h"
#include "core/dm.h"
#include "data/query.h"

namespace {

const char* const kLabelNames[] = {"lbChapter", "lbSection", "lbSubSection", "lbDView",      "lbParagraph",
                                   "lbProgram", "lbSubProgram", "lbArticle", "lbSubArticle", "lbItem"};

}  // namespace

TfrmContractsFilter::TfrmContractsFilter(QWidget* owner) : TfrmSqlFilter(owner) {
  setWindowTitle(QStringLiteral("Отбор договоров"));
  auto* root = new QVBoxLayout(pnlClient);
  gbParams = new QGroupBox(QStringLiteral("Параметры:"), pnlClient);
  gbParams->setObjectName(QStringLiteral("gbParams"));
  root->addWidget(gbParams);
  auto* grid = new QGridLayout(gbParams);
  const auto label = [&](const char* name, const QString& text, int row) {
    auto* l = new QLabel(text, gbParams);
    l->setObjectName(QLatin1String(name));
    grid->addWidget(l, row, 0);
    return l;
  };
  cbDFinID = new QComboBox(gbParams);
  cbDFinID->setObjectName(QStringLiteral("cbDFinID"));
  SetControlTag(cbDFinID, 100);
  lbFinId = label("lbFinId", QStringLiteral("Финорган:"), 0);
  lbFinId->setBuddy(cbDFinID);
  grid->addWidget(cbDFinID, 0, 1);

  QLineEdit** edits[] = {&edDOrganization, &edDChapter,    &edDSection, &edDSubSection, &edDDView,     &edDParagraph,
                         &edDProgram,      &edDSubProgram, &edDArticle, &edDSubArticle, &edDItem};
  const char* names[] = {"edDOrganization", "edDChapter",    "edDSection", "edDSubSection", "edDDView",     "edDParagraph",
                         "edDProgram",      "edDSubProgram", "edDArticle", "edDSubArticle", "edDItem"};
  const QStringList captions = ClassCaptions();
  for (int i = 0; i < 11; ++i) {
    auto* e = new QLineEdit(gbParams);
    e->setObjectName(QLatin1String(names[i]));
    e->setMaxLength(i == 0 ? 9 : 5);
    e->installEventFilter(this);
    SetControlTag(e, 101 + i);
    *edits[i] = e;
    QLabel* l = i == 0 ? (lbOrganization = label("lbOrganization", QStringLiteral("Организация:"), 1))
                       : label(kLabelNames[i - 1], captions[i - 1], i + 1);
    l->setBuddy(e);
    grid->addWidget(e, i + 1, 1);
  }
}

void TfrmContractsFilter::FormCreate() {
  TfrmSqlFilter::FormCreate();
  ParamNames = {QStringLiteral("FinId"),     QStringLiteral("Organization"), QStringLiteral("Chapter"),
                QStringLiteral("Section"),   QStringLiteral("SubSection"),   QStringLiteral("DView"),
                QStringLiteral("Paragraph"), QStringLiteral("Program"),      QStringLiteral("SubProgram"),
                QStringLiteral("Article"),   QStringLiteral("SubArticle"),   QStringLiteral("Item")};
  cbDFinID->clear();
  if (DM) {
    data::Query& q = DM->ibqFinIdToBudget;
    q.Close();
    q.ParamByName(QStringLiteral("Budget")).SetAsInteger(DM->Budget);
    struct Back {
      data::Query& q;
      ~Back() {
        q.Close();
        q.ParamByName(QStringLiteral("Budget")).SetAsInteger(-1);
      }
    } back{q};
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      const int code = q.FieldByName(QStringLiteral("FINID")).AsInteger();
      cbDFinID->addItem(QString::number(code), code);
    }
    cbDFinID->model()->sort(0);
    cbDFinID->setCurrentIndex(cbDFinID->findData(DM->FinId));
    if (DM->IsSocialFundBudget()) SetLabelCaptions(gbParams, SocialFundClassCaptions());
  }
}

void TfrmContractsFilter::AssignParams(data::Params* params) {
  TfrmSqlFilter::AssignParams(params);
  if (!params) return;
  if (data::Param* p = params->FindParam(QStringLiteral("FinId")))
    p->SetAsInteger(cbDFinID->currentIndex() < 0 ? -1 : cbDFinID->currentData().toInt());
  if (!DM) return;
  if (data::Param* p = params->FindParam(QStringLiteral("SetId"))) p->SetAsInteger(DM->SetId);
  if (data::Param* p = params->FindParam(QStringLiteral("OwnerId"))) p->SetAsInteger(DM->GetOwnerId());
}

bool TfrmContractsFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return false;
    const QString text = key->text();
    const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
    // Moving and selecting keys carry no text; every other key with one is dropped.
    if (!digit && !text.isEmpty()) return true;
  }
  return TfrmSqlFilter::eventFilter(watched, event);
}
