#include "reference/all_docs_filter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/winutils.h"
#include "core/dm.h"
#include "data/dataset_routines.h"
#include "data/query.h"
#include "framework/date_edit.h"
#include "reference/typed_keys.h"
#include "reference/ui/provider_find.h"

TfrmAllDocsFilter::TfrmAllDocsFilter(QWidget* owner) : TfrmSqlFilter(owner) {
  setObjectName(QStringLiteral("frmAllDocsFilter"));
  setWindowTitle(QStringLiteral("Отбор документов"));
  auto* root = new QVBoxLayout(pnlClient);
  auto* docs = new QGroupBox(QStringLiteral(" Документы: "), pnlClient);
  docs->setObjectName(QStringLiteral("gbDocuments"));
  auto* docForm = new QGridLayout(docs);
  int row = 0;
  auto place = [&](const char* label, QWidget* editor, QWidget* second = nullptr, const char* between = nullptr) {
    auto* l = new QLabel(QString::fromUtf8(label), docs);
    l->setBuddy(editor);
    docForm->addWidget(l, row, 0);
    docForm->addWidget(editor, row, 1);
    if (second) {
      docForm->addWidget(new QLabel(QString::fromUtf8(between), docs), row, 2);
      docForm->addWidget(second, row, 3);
    }
    ++row;
  };
  auto combo = [&](const char* name, int tag) {
    auto* box = new QComboBox(docs);
    box->setObjectName(QLatin1String(name));
    SetControlTag(box, tag);
    box->installEventFilter(this);
    return box;
  };
  auto edit = [&](QWidget* parent, const char* name, int tag, int length, bool digits) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    SetControlTag(e, tag);
    if (digits) TypedKeyFilter::Install(e, DigitsOnlyKeyPress);
    return e;
  };
  auto date = [&](const char* name, int tag) {
    auto* d = new TSDateEdit(docs);
    d->setObjectName(QLatin1String(name));
    SetControlTag(d, tag);
    return d;
  };
  cbDFinID = combo("cbDFinID", 100);
  place("Финорган:", cbDFinID);
  edDOrganization = edit(docs, "edDOrganization", 101, 10, true);
  place("Организация:", edDOrganization);
  edDDocNumber = edit(docs, "edDDocNumber", 102, 10, true);
  place("Номер:", edDDocNumber);
  cbDDocCode = combo("cbDDocCode", 103);
  place("Вид:", cbDDocCode);
  deDBDocDate = date("deDBDocDate", 104);
  deDEDocDate = date("deDEDocDate", 105);
  place("Дата док. с:", deDBDocDate, deDEDocDate, "по");
  deDBBankDate = date("deDBBankDate", 106);
  deDEBankDate = date("deDEBankDate", 107);
  place("Дата по банку с:", deDBBankDate, deDEBankDate, "по");
  edDUnpProvider = edit(docs, "edDUnpProvider", 108, 9, true);
  place("УНН получателя:", edDUnpProvider);
  edDBankCodeProvider = edit(docs, "edDBankCodeProvider", 1009, 11, false);
  // Upper case as typed; the text goes to its parameter as it stands.
  connect(edDBankCodeProvider, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text == text.toUpper()) return;
    const int at = edDBankCodeProvider->cursorPosition();
    edDBankCodeProvider->setText(text.toUpper());
    edDBankCodeProvider->setCursorPosition(at);
  });
  place("Банк получателя:", edDBankCodeProvider);
  edDAccountProvider = edit(docs, "edDAccountProvider", 1010, 28, true);
  btnProviders = new QPushButton(QStringLiteral("..."), docs);
  btnProviders->setObjectName(QStringLiteral("btnProviders"));
  place("Счет получателя:", edDAccountProvider);
  docForm->addWidget(btnProviders, row - 1, 2);
  cbDUsers = combo("cbDUsers", 111);
  place("Пользователь:", cbDUsers);
  cbDSource = combo("cbDSource", 112);
  place("Средства:", cbDSource);
  root->addWidget(docs);

  gbClassification = new QGroupBox(QStringLiteral(" Классификация: "), pnlClient);
  gbClassification->setObjectName(QStringLiteral("gbClassification"));
  const QList<QLineEdit*> classification = AddClassificationEditors(gbClassification, 113, &ClassLabels);
  QLineEdit** edits[] = {&edDChapter, &edDSection,    &edDSubSection, &edDDView,      &edDParagraph,
                         &edDProgram, &edDSubProgram, &edDArticle,    &edDSubArticle, &edDItem};
  for (int i = 0; i < 10; ++i) {
    *edits[i] = classification[i];
    classification[i]->setMaxLength(5);
    TypedKeyFilter::Install(classification[i], DigitsOnlyKeyPress);
  }
  root->addWidget(gbClassification);

  auto* assignment = new QGroupBox(QStringLiteral(" Назначение: "), pnlClient);
  assignment->setObjectName(QStringLiteral("gbAssignment"));
  auto* assignmentLayout = new QHBoxLayout(assignment);
  edDAssignment1 = edit(assignment, "edDAssignment1", 1023, 32767, false);
  assignmentLayout->addWidget(edDAssignment1);
  root->addWidget(assignment);

  funds_ = AddFundButtons(pnlClient, 0, 1, 2, 4);
  ChBAll = funds_.All;
  ChBBudget = funds_.Budget;
  ChBVBS_GO = funds_.VbsGo;
  ChBVBS_BO = funds_.VbsBo;
  root->addWidget(funds_.Box);

  connect(btnProviders, &QPushButton::clicked, this, [this] { btnProvidersClick(); });
}

void TfrmAllDocsFilter::FormCreate() {
  TfrmSqlFilter::FormCreate();
  ParamNames.clear();
  for (const char* name : {"FinId", "Organization", "DocNumber", "DocCode", "BDocDate", "EDocDate", "BBankDate",
                           "EBankDate", "UnpProvider", "BankCodeProvider", "AccountProvider", "UserName", "Source",
                           "Chapter", "Section", "SubSection", "DView", "Paragraph", "Program", "SubProgram",
                           "Article", "SubArticle", "Item", "Assignment1"})
    ParamNames << QLatin1String(name);
  if (!DM) return;
  PrepareForBudget(cbDFinID, gbClassification, funds_);
  data::FillIdNameList(DM->ibqViewDocument, *cbDDocCode);
  cbDDocCode->setCurrentIndex(-1);
  data::Query users;
  users.Database = &DM->IBDB;
  users.Transaction = &DM->IBTransactRead;
  users.SetSQL(QStringLiteral("select USERCODE as Id, USERNAME as NAME from USERS order by USERNAME"));
  data::FillIdNameList(users, *cbDUsers);
  cbDUsers->setCurrentIndex(-1);
  data::FillIdNameList(DM->ibqSource, *cbDSource);
  cbDSource->setCurrentIndex(-1);
}

void TfrmAllDocsFilter::selectCurrentFinId() {
  cbDFinID->setCurrentIndex(DM ? cbDFinID->findText(QString::number(DM->FinId)) : -1);
}

int TfrmAllDocsFilter::GetFundMask() const { return funds_.Checked(); }

void TfrmAllDocsFilter::AssignParams(data::Params* params) {
  TfrmSqlFilter::AssignParams(params);
  if (!params) return;
  auto set = [params](const char* name, const QVariant& value) {
    if (data::Param* p = params->FindParam(QLatin1String(name))) p->SetValue(value);
  };
  if (cbDFinID->currentIndex() >= 0) set("FinId", cbDFinID->currentData().toInt());
  if (cbDDocCode->currentIndex() >= 0) set("DocCode", cbDDocCode->currentData().toInt());
  set("UserName", cbDUsers->currentIndex() >= 0 ? cbDUsers->currentText() : QString());
  auto textOrNone = [](const QLineEdit* e) {
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QStringLiteral("-1") : t;
  };
  set("AccountProvider", textOrNone(edDAccountProvider));
  set("BankCodeProvider", textOrNone(edDBankCodeProvider));
  set("UNN2", QStringLiteral("-1"));
  set("Source", cbDSource->currentIndex() >= 0 ? cbDSource->currentData().toInt() : -1);
  set("MASKFS", GetFundMask());
}

void TfrmAllDocsFilter::btnClearClick() {
  TfrmSqlFilter::btnClearClick();
  selectCurrentFinId();
}

void TfrmAllDocsFilter::btnProvidersClick() {
  auto find = CreateForm<TfrmProviderFind>(this);
  find->WriteOnOk = false;
  if (find->exec() != QDialog::Accepted) return;
  data::DataSet* list = find->dbgMain->DataSet();
  if (!list || !list->Active() || list->IsEmpty()) return;
  edDUnpProvider->setText(list->FieldByName(QStringLiteral("UNN")).AsString());
  edDBankCodeProvider->setText(list->FieldByName(QStringLiteral("BANKCODE")).AsString());
  edDAccountProvider->setText(list->FieldByName(QStringLiteral("ACCOUNT")).AsString());
}

bool TfrmAllDocsFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (auto* box = qobject_cast<QComboBox*>(watched);
        box && box != cbDFinID && (key == Qt::Key_Clear || key == Qt::Key_Delete)) {
      box->setCurrentIndex(-1);
      return true;
    }
  }
  return TfrmSqlFilter::eventFilter(watched, event);
}
