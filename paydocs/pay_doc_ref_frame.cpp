#include "paydocs/pay_doc_ref_frame.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/colour.h"
#include "common/msgbox.h"
#include "framework/sib_sql_list.h"
#include "framework/ui/dbgrid_eh.h"
#include "paydocs/pay_doc_ref_edit.h"

namespace {

constexpr std::uint32_t kCaptionColour = 0x00EFFDDF;

void postPending(data::DataSet* ds) {
  if (ds && ds->Editing()) ds->Post();
}

}  // namespace

TFramePayDocRef::TFramePayDocRef(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FramePayDocRef"));
  Label1 = new QLabel(QStringLiteral("   Ссылочные документы"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAutoFillBackground(true);
  QPalette strip = Label1->palette();
  strip.setColor(QPalette::Window, ColorFromBGR(kCaptionColour));
  Label1->setPalette(strip);

  auto action = [this](const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    addAction(a);
    return a;
  };
  ActAddRefDoc = action("ActAddRefDoc", QStringLiteral("Добавить"));
  ActDeleteRefDoc = action("ActDeleteRefDoc", QStringLiteral("Удалить"));
  ActEditRefDoc = action("ActEditRefDoc", QStringLiteral("Изменить"));
  connect(ActAddRefDoc, &QAction::triggered, this, [this] { ActAddRefDocExecute(); });
  connect(ActDeleteRefDoc, &QAction::triggered, this, [this] { ActDeleteRefDocExecute(); });
  connect(ActEditRefDoc, &QAction::triggered, this, [this] { ActEditRefDocExecute(); });
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolBar1->addActions({ActAddRefDoc, ActDeleteRefDoc, ActEditRefDoc});

  Grd = new TDBGridEh(this);
  Grd->setObjectName(QStringLiteral("Grd"));
  Grd->SetReadOnly(true);
  Grd->SetFooterRowCount(1);
  Grd->SetOptionsEh(Grd->OptionsEh() | dghShowRecNo);
  Grd->SetDataSource(&DS);
  connect(Grd->view(), &QTableView::doubleClicked, this, [this] { GrdDblClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Label1);
  layout->addWidget(ToolBar1);
  layout->addWidget(Grd, 1);

  // The commands follow the rows: an added, deleted or reread row is seen at once.
  DS.OnDataChange = [this](data::DataSource&, data::Field* field) {
    if (!field) ActionList1Update();
  };
  DS.OnStateChange = [this](data::DataSource&) { ActionList1Update(); };
  ActionList1Update();
}

TFramePayDocRef::~TFramePayDocRef() { Grd->SetDataSource(nullptr); }

void TFramePayDocRef::SetItemName(const QString& name) {
  itemName_ = name;
  item_ = SqlList ? SqlList->ItemByName(name) : nullptr;
  DS.SetDataSet(item_ ? item_->MemTable() : nullptr);
  ActionList1Update();
}

QWidget* TFramePayDocRef::ParentForm() const {
  for (QWidget* w = Grd->parentWidget(); w; w = w->parentWidget())
    if (w->isWindow()) return w;
  return nullptr;
}

void TFramePayDocRef::SetEditable(bool value) {
  editable_ = value;
  const QWidget* form = ParentForm();
  const QColor formColour = (form ? form->palette() : palette()).color(QPalette::Window);
  QPalette p = Grd->palette();
  p.setColor(QPalette::Button, formColour);
  // Editable rows sit on the window-background colour; read-only ones take the window's own.
  p.setColor(QPalette::Base, value ? QPalette().color(QPalette::Base) : formColour);
  Grd->setPalette(p);
  Grd->SetReadOnly(true);
  if (!value) Grd->SetOptions(Grd->Options() & ~dgEditing);
  ActionList1Update();
}

bool TFramePayDocRef::hasRows() const { return item_ && item_->IsOpen(true); }

void TFramePayDocRef::ActionList1Update() {
  const bool open = item_ && item_->IsOpen(false);
  ActAddRefDoc->setEnabled(editable_ && open && item_->MemTable()->RecordCount() < kMaxRows);
  ActDeleteRefDoc->setEnabled(editable_ && hasRows());
  ActEditRefDoc->setEnabled(editable_ && hasRows());
}

void TFramePayDocRef::ActAddRefDocExecute() {
  ActionList1Update();
  if (!ActAddRefDoc->isEnabled()) return;
  TFormPayDocRefEdit& editor = SharedPayDocRefEdit();
  data::MemTable* rows = item_->MemTable();
  item_->Append();
  postPending(rows);
  const data::Bookmark added = rows->IsEmpty() ? 0 : rows->GetBookmark();
  editor.SqlList = SqlList;
  editor.SetItemName(itemName_);
  const int result = editor.exec();
  postPending(rows);
  if (result == QDialog::Accepted) {
    Modified = true;
  } else if (added && rows->Active() && rows->BookmarkValid(added)) {
    // Only the row this command added goes; the rows that were there stay.
    rows->GotoBookmark(added);
    rows->Delete();
  }
  ActionList1Update();
}

void TFramePayDocRef::ActEditRefDocExecute() {
  if (!editable_ || !hasRows()) return;
  TFormPayDocRefEdit& editor = SharedPayDocRefEdit();
  editor.SqlList = SqlList;
  editor.SetItemName(itemName_);
  const int result = editor.exec();
  // A change typed into the editor stays in the row also when it is cancelled.
  postPending(item_->MemTable());
  if (result == QDialog::Accepted) Modified = true;
  ActionList1Update();
}

void TFramePayDocRef::ActDeleteRefDocExecute() {
  if (!editable_ || !hasRows()) return;
  if (MsgBox(QStringLiteral("Удалить?"), QString(), mb::OKCANCEL | mb::ICONINFORMATION) != mb::IDOK) return;
  data::MemTable* rows = item_->MemTable();
  const int before = rows->RecordCount();
  item_->DeleteRecord();
  if (rows->RecordCount() < before) Modified = true;
  ActionList1Update();
}

void TFramePayDocRef::GrdDblClick() {
  ActionList1Update();
  if (ActEditRefDoc->isEnabled()) ActEditRefDocExecute();
}
