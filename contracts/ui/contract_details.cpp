#include "contracts/ui/contract_details.h"

#include <QActionGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "contracts/contract_register_rules.h"
#include "contracts/dm_contracts_add_info.h"
#include "data/field.h"
#include "framework/ui/dm_mnu_grd_eh.h"

using namespace contract_register;

const char* const kContractFieldTag = "Tag";

namespace {

TDBEdit* Field(QWidget* parent, const char* name, data::DataSource* source, const char* field, int tag = 0) {
  auto* e = new TDBEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->SetDataSource(source);
  e->SetDataField(QLatin1String(field));
  e->SetReadOnly(true);
  e->setProperty(kContractFieldTag, tag);
  return e;
}

}  // namespace

FontMenu AddFontMenu(QMenu* view, std::array<int, 3> sizes, const std::function<void(int)>& apply) {
  QMenu* menu = view->addMenu(QStringLiteral("Шрифт"));
  auto* group = new QActionGroup(menu);
  const char* names[] = {"NFontSmall", "NFontMedium", "NFontLarge"};
  const QString texts[] = {QStringLiteral("Мелкий"), QStringLiteral("Средний"), QStringLiteral("Крупный")};
  QAction* made[3];
  for (int i = 0; i < 3; ++i) {
    QAction* a = menu->addAction(texts[i]);
    a->setObjectName(QLatin1String(names[i]));
    a->setCheckable(true);
    group->addAction(a);
    const int size = sizes[size_t(i)];
    QObject::connect(a, &QAction::triggered, menu, [apply, size] { apply(size); });
    made[i] = a;
  }
  return {made[0], made[1], made[2]};
}

void EnsureContractLayouts() {
  static bool loaded = false;
  if (loaded || !DMContractsAddInfo) return;
  loaded = true;
  if (TStringsItem* list = DMContractsAddInfo->ListCol.FindList(QStringLiteral("DefColumns1")))
    TDMMnuGrdEh::AddDefaultSections(list->List.join(QLatin1Char('\n')));
}

ContractDetails BuildContractDetails(QTabWidget* pages, data::DataSource* record, data::DataSource* stateSource,
                                     TDBGridEh* scores, TDBGridEh* pay, int numberGap) {
  ContractDetails d;
  d.panel = new QWidget(pages);
  d.panel->setObjectName(QStringLiteral("PanelMain"));
  QWidget* p = d.panel;
  auto field = [p, record](const char* name, const char* fieldName, int tag = 0) {
    return Field(p, name, record, fieldName, tag);
  };
  auto* form = new QFormLayout(p);
  form->addRow(QStringLiteral("Предмет договора:"), field("EdCONTRACT_TITLE", "CONTRACT_TITLE"));
  auto* numberRow = new QHBoxLayout;
  numberRow->addWidget(field("EdCONTRACT_NUM", "CONTRACT_NUM"), 1);
  numberRow->addSpacing(numberGap);
  auto* dateLabel = new QLabel(QStringLiteral("Дата заключения договора:"), p);
  dateLabel->setObjectName(QStringLiteral("LbContractDate"));
  numberRow->addWidget(dateLabel);
  numberRow->addWidget(field("EdCONTRACT_DATE", "CONTRACT_DATE"));
  form->addRow(QStringLiteral("Номер договора:"), numberRow);
  form->addRow(QStringLiteral("Срок исполнения договора (дата):"),
               field("EdCONTRACT_EXECUTIONTERM", "CONTRACT_EXECUTIONTERM", 1));
  auto* daysRow = new QHBoxLayout;
  daysRow->addWidget(field("EdDays", "CONTRACT_EXECUTIONTERMDAYS"));
  daysRow->addWidget(new QLabel(QStringLiteral("кол-во:"), p));
  daysRow->addWidget(field("EdTypeDays", "TYPE_DAYS_TEXT"));
  form->addRow(QStringLiteral("Дней:"), daysRow);
  form->addRow(QStringLiteral("Сумма (руб.):"), field("EdCONTRACT_PRICE", "CONTRACT_PRICE", 1));
  form->addRow(QStringLiteral("Порядок расчетов:"), field("EdPAYMENT_PROC", "PAYMENT_PROC"));
  auto* providerRow = new QHBoxLayout;
  providerRow->addWidget(new QLabel(QStringLiteral("Резидент:"), p));
  providerRow->addWidget(field("EdRESIDENT", "RESIDENT_TEXT"));
  providerRow->addWidget(new QLabel(QStringLiteral("УНП:"), p));
  providerRow->addWidget(field("EdPROVIDER_UNP", "PROVIDER_UNP", 1), 1);
  form->addRow(QStringLiteral("Поставщик:"), providerRow);
  form->addRow(QStringLiteral("Наименование:"), field("EdPROVIDER_TITLE", "PROVIDER_TITLE"));
  auto* bankRow = new QHBoxLayout;
  bankRow->addWidget(field("EdPROVIDER_BANKCODE", "PROVIDER_BANKCODE"));
  bankRow->addWidget(field("EdPROVIDER_BANKNAME", "PROVIDER_BANKNAME", 1), 1);
  form->addRow(QStringLiteral("Банк поставщика:"), bankRow);
  form->addRow(QStringLiteral("Счёт поставщика:"), field("EdPROVIDER_ACCOUNT", "PROVIDER_ACCOUNT", 1));
  d.state = Field(p, "EdState", stateSource, "DOC_STATE_TEXT");
  d.stateLabel = new QLabel(QStringLiteral("Состояние:"), p);
  d.stateLabel->setObjectName(QStringLiteral("LbState"));
  form->addRow(d.stateLabel, d.state);
  // The whole text of a field as its hint.
  for (TDBEdit* e : p->findChildren<TDBEdit*>())
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& text) { e->setToolTip(text); });
  // The fields keep their heights in a low pane: the tab scrolls.
  auto* scroll = new QScrollArea(pages);
  scroll->setObjectName(QStringLiteral("ScrollMain"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(p);
  pages->addTab(scroll, QStringLiteral("Основная информация"));
  pages->addTab(scores, QStringLiteral("Роспись по классификации"));
  pages->addTab(pay, QStringLiteral("График платежей"));
  d.reasonTab = new QWidget(pages);
  d.reasonTab->setObjectName(QStringLiteral("TabReason"));
  d.reason = new TDBMemo(d.reasonTab);
  d.reason->setObjectName(QStringLiteral("MemoReason"));
  d.reason->SetDataSource(record);
  d.reason->SetDataField(QStringLiteral("REASONOFREFUSAL"));
  d.reason->SetReadOnly(true);
  (new QVBoxLayout(d.reasonTab))->addWidget(d.reason);
  pages->addTab(d.reasonTab, QStringLiteral("Причина отказа"));
  return d;
}

namespace {

// The positions of a list's state and residency fields, found once per structure of the data:
// the painting asks for them in every cell.
struct RowFields {
  const data::DataSet* ds = nullptr;
  int count = -1, state = -1, resident = -1;
  const data::Field* field(const data::DataSet& set, int index) const {
    return index >= 0 && index < set.FieldCount() ? set.GetField(index) : nullptr;
  }
  void find(const data::DataSet& set) {
    const bool same = ds == &set && count == set.FieldCount() && state >= 0 &&
                      field(set, state)->FieldName() == QLatin1String("STATECODE");
    if (same) return;
    ds = &set;
    count = set.FieldCount();
    state = resident = -1;
    for (int i = 0; i < count; ++i) {
      const QString name = set.GetField(i)->FieldName();
      if (name.compare(QLatin1String("STATECODE"), Qt::CaseInsensitive) == 0) state = i;
      else if (name.compare(QLatin1String("RESIDENT"), Qt::CaseInsensitive) == 0) resident = i;
    }
  }
};

}  // namespace

void HookContractRowColours(TDBGridEh* grid, bool rows) {
  auto fields = std::make_shared<RowFields>();
  for (const auto& c : grid->Columns) {
    if (c->Footer.ValueType == fvtSum) c->Footer.Color = SumFooterColor();
    c->Title.TitleButton = rows;
    if (!rows || c->OnGetCellParams) continue;
    // A colour is a function of the row's own values.
    c->OnGetCellParams = [fields](TColumnEh& column, bool, TColCellParamsEh& params) {
      const data::DataSet* ds = column.Grid()->DataSet();
      if (!ds || !ds->Active() || params.Row < 0) return;
      fields->find(*ds);
      const data::Field* state = fields->field(*ds, fields->state);
      if (!state) return;
      const data::Field* resident = fields->field(*ds, fields->resident);
      const QVariant code = ds->ViewValue(params.Row, *state);
      const bool nonResident = resident && ds->ViewValue(params.Row, *resident).toString() == QStringLiteral("НЕТ");
      const Look look = code.isNull() ? Look{} : ListRowLook(code.toInt(), nonResident);
      if (look.background.isValid()) params.Background = look.background;
      if (look.font.isValid()) params.Foreground = look.font;
      if (column.Title.SortMarker != smNoneEh)
        params.Background = SortedCellBackground(params.Background, column.Grid()->palette().color(QPalette::Base));
    };
  }
}

