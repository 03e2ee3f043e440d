// The referred documents of a payment document: the frame of the register windows, its
// editor and the picker of the kinds, over the budget window's document model.
#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/form_services.h"
#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/form_select_spr.h"
#include "paydocs/pay_doc_ref_edit.h"
#include "paydocs/pay_doc_ref_frame.h"
#include "paydocs/regdoc_test_helpers.h"
#include "tools/testsupport/modal_answerer.h"

namespace {

using testsupport::ModalAnswerer;

TFormPayDocRefEdit* Editor(QWidget* w) { return qobject_cast<TFormPayDocRefEdit*>(w); }
TFormSelectSpr* Picker(QWidget* w) { return qobject_cast<TFormSelectSpr*>(w); }

class PayDocRefTest : public paytest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    frame = new TFramePayDocRef(&host);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(frame);
    frame->SqlList = model->SqlList();
    frame->SetItemName(QStringLiteral("DocRef"));
    frame->SetEditable(true);
    SharedPayDocRefEdit().clock = &clock;
    savedFormsIni = FormsIniPath;
    FormsIniPath = dir.file(QStringLiteral("orvane_forms.ini"));
  }
  void TearDown() override {
    // The editor outlives the test; its clock must not.
    SharedPayDocRefEdit().clock = &SystemClock::instance();
    FormsIniPath = savedFormsIni;
    ModelTest::TearDown();
  }
  void Load(int id) {
    Read(id);
    frame->ActionList1Update();
  }
  qint64 StoredRefs(int doc) {
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM PAYMENTDOC_REF WHERE MASTER_ID = %1").arg(doc)).toLongLong();
  }
  QSet<int> RowIds() {
    QSet<int> ids;
    data::MemTable& t = model->MTRef;
    for (t.First(); !t.Eof(); t.Next()) ids.insert(t.FieldByName(QStringLiteral("ID")).AsInteger());
    return ids;
  }
  // The editor's fields as a user types them.
  static void Type(TFormPayDocRefEdit* e, const QString& date, const QString& number) {
    e->EdDocNumb->selectAll();
    QTest::keyClicks(e->EdDocNumb, number);
    e->EdDocDate->setText(date);
    e->TimerTimer();
  }
  QString Today(int daysBack) const { return clock.now().date().addDays(-daysBack).toString(QStringLiteral("dd.MM.yyyy")); }

  QString savedFormsIni;
  QWidget host;
  TFramePayDocRef* frame = nullptr;
  TDMMnuGrdEh grd;
};

TEST_F(PayDocRefTest, FiveRowsDisableAddAndADeleteLeavesTheDatabaseAtOnce) {
  for (int i = 0; i < 4; ++i)
    Exec(QStringLiteral("INSERT INTO PAYMENTDOC_REF (MASTER_ID, TYPE_DOC_REF, DATA_DOC_REF, NUMBER_DOC_REF) "
                        "VALUES (1001, 2, CURRENT_DATE, 'Д-%1')")
             .arg(i));
  Load(1001);
  ASSERT_EQ(model->MTRef.RecordCount(), 5);
  EXPECT_FALSE(frame->ActAddRefDoc->isEnabled());
  EXPECT_TRUE(frame->ActDeleteRefDoc->isEnabled());
  EXPECT_TRUE(frame->ActEditRefDoc->isEnabled());

  {
    testsupport::MessageBoxAnswerer answer(mb::IDCANCEL);
    frame->ActDeleteRefDoc->trigger();
    ASSERT_EQ(answer.asked().size(), 1);
    EXPECT_EQ(answer.asked()[0].text, "Удалить?  ");
    EXPECT_EQ(answer.asked()[0].flags, mb::OKCANCEL | mb::ICONINFORMATION);
  }
  EXPECT_EQ(StoredRefs(1001), 5);
  EXPECT_FALSE(frame->Modified);

  testsupport::MessageBoxAnswerer answer(mb::IDOK);
  frame->ActDeleteRefDoc->trigger();
  EXPECT_EQ(model->MTRef.RecordCount(), 4);
  EXPECT_TRUE(frame->Modified);
  EXPECT_TRUE(frame->ActAddRefDoc->isEnabled());
  // Gone for every other user too, although the document itself was never saved.
  if (model->IBTransactRegDoc.active()) model->IBTransactRegDoc.rollback();
  EXPECT_EQ(StoredRefs(1001), 4);
}

TEST_F(PayDocRefTest, TheGridShowsRussianCaptionsAndNoKeys) {
  Exec(QStringLiteral("INSERT INTO PAYMENTDOC_REF (MASTER_ID, TYPE_DOC_REF, DATA_DOC_REF, NUMBER_DOC_REF) "
                      "VALUES (1001, 2, CURRENT_DATE, 'Д-1')"));
  Load(1001);
  host.show();
  QStringList shown;
  const QAbstractItemModel* m = frame->Grd->view()->model();
  for (int c = 0; c < m->columnCount(); ++c)
    if (!frame->Grd->view()->isColumnHidden(c)) shown << m->headerData(c, Qt::Horizontal).toString();
  for (const char* key : {"ID", "MASTER_ID", "TYPE_DOC_REF", "NAME_REF"})
    EXPECT_FALSE(shown.contains(QLatin1String(key))) << shown.join(u'|').toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Дата"))) << shown.join(u'|').toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Номер"))) << shown.join(u'|').toStdString();
}

TEST_F(PayDocRefTest, ReadOnlyOrUnboundFramesOfferNoCommand) {
  Load(1008);
  QPalette look = host.palette();
  look.setColor(QPalette::Window, QColor(201, 211, 221));
  host.setPalette(look);
  EXPECT_TRUE(frame->ActAddRefDoc->isEnabled());
  frame->SetEditable(false);
  for (QAction* a : {frame->ActAddRefDoc, frame->ActDeleteRefDoc, frame->ActEditRefDoc}) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_EQ(frame->ParentForm(), &host);
  EXPECT_EQ(frame->Grd->palette().color(QPalette::Base), QColor(201, 211, 221));
  EXPECT_TRUE(frame->Grd->ReadOnly());
  EXPECT_FALSE(frame->Grd->Options() & dgEditing);
  EXPECT_EQ(frame->Label1->text(), "   Ссылочные документы");
  EXPECT_EQ(frame->Label1->palette().color(QPalette::Window), QColor(0xDF, 0xFD, 0xEF));

  frame->SetEditable(true);
  frame->SetItemName(QStringLiteral("NoSuchItem"));
  for (QAction* a : {frame->ActAddRefDoc, frame->ActDeleteRefDoc, frame->ActEditRefDoc}) EXPECT_FALSE(a->isEnabled());
  TFramePayDocRef unbound;
  unbound.SetItemName(QStringLiteral("DocRef"));
  unbound.SetEditable(true);
  EXPECT_EQ(unbound.GetItem(), nullptr);
  EXPECT_FALSE(unbound.ActAddRefDoc->isEnabled());
}

TEST_F(PayDocRefTest, AddThenCancelLeavesExactlyTheRowsThereWere) {
  Load(1008);
  const QSet<int> before = RowIds();
  ASSERT_EQ(before.size(), 2);
  ModalAnswerer modal;
  modal.then([&](QWidget* w) {
    TFormPayDocRefEdit* e = Editor(w);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), "Ссылочный документ");
    EXPECT_EQ(e->height(), 210);
    EXPECT_EQ(e->minimumWidth(), 422);
    EXPECT_EQ(e->EdDocNumb->text(), "");  // the new row, not one of the others
    Type(e, Today(1), QStringLiteral("99"));
    e->BtnCancel->click();
  });
  frame->ActAddRefDoc->trigger();
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_EQ(RowIds(), before);
  EXPECT_FALSE(frame->Modified);

  // A change typed and then cancelled stays in the row.
  model->MTRef.First();
  const int changed = model->MTRef.FieldByName(QStringLiteral("ID")).AsInteger();
  modal.then([&](QWidget* w) {
    TFormPayDocRefEdit* e = Editor(w);
    ASSERT_TRUE(e);
    e->EdDocNumb->selectAll();
    e->EdDocNumb->insert(QStringLiteral("Н-1"));
    e->BtnCancel->click();
  });
  frame->ActEditRefDoc->trigger();
  ASSERT_TRUE(model->MTRef.Locate(QStringLiteral("ID"), changed));
  EXPECT_EQ(model->MTRef.FieldByName(QStringLiteral("NUMBER_DOC_REF")).AsString(), "Н-1");
  EXPECT_EQ(model->MTRef.State(), data::DataSetState::Browse);
  EXPECT_FALSE(frame->Modified);
}

TEST_F(PayDocRefTest, AnAddedRowTakesItsKindFromAListReadAfreshAndIsStoredWithTheDocument) {
  Load(1001);
  ModalAnswerer modal;
  // First use: the picker lists the kinds there are; it is cancelled, and the number typed
  // before stays in the editor.
  modal.then([&](QWidget* w) {
    TFormPayDocRefEdit* e = Editor(w);
    ASSERT_TRUE(e);
    Type(e, Today(10), QStringLiteral("15/2"));
    // The picker comes up from the editor's own event loop, where the answerer sees it.
    QTimer::singleShot(0, e, [&, e] {
      e->SpeedButton1->click();
      EXPECT_EQ(e->EdDocNumb->text(), "15/2");
      EXPECT_EQ(e->EdDocType->text(), "");
      EXPECT_FALSE(e->BtnOk->isEnabled());
      Exec(QStringLiteral("INSERT INTO BOOK_REF (ID, NAME) VALUES (70, 'Платежная ведомость')"));
      e->SpeedButton1->click();
      EXPECT_EQ(e->EdDocType->text(), "70");
      EXPECT_EQ(e->LbNameRef->text(), "Платежная ведомость");
      e->TimerTimer();
      EXPECT_TRUE(e->BtnOk->isEnabled());
      if (e->BtnOk->isEnabled()) e->BtnOk->click();
      else e->reject();
    });
  });
  modal.then([&](QWidget* w) {
    TFormSelectSpr* p = Picker(w);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->windowTitle(), "Выбор из справочника");
    EXPECT_FALSE(p->MemT.Locate(QStringLiteral("NAME"), QStringLiteral("Платежная ведомость")));
    p->BtnCancel->click();
  });
  modal.then([&](QWidget* w) {
    TFormSelectSpr* p = Picker(w);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->MemT.Locate(QStringLiteral("NAME"), QStringLiteral("Платежная ведомость")));
    p->BtnOk->click();
  });
  frame->ActAddRefDoc->trigger();
  EXPECT_EQ(modal.answered(), 3);
  EXPECT_TRUE(frame->Modified);
  ASSERT_EQ(model->MTRef.RecordCount(), 2);
  ASSERT_TRUE(model->MTRef.Locate(QStringLiteral("NUMBER_DOC_REF"), QStringLiteral("15/2")));
  EXPECT_EQ(model->MTRef.FieldByName(QStringLiteral("TYPE_DOC_REF")).AsInteger(), 70);
  EXPECT_EQ(model->MTRef.FieldByName(QStringLiteral("NAME_REF")).AsString(), "Платежная ведомость");
  EXPECT_EQ(model->MTRef.FieldByName(QStringLiteral("DATA_DOC_REF")).AsDateTime().date(), clock.now().date().addDays(-10));

  // The document's save stores the row (the kind's name is no column of the table).
  testsupport::MessageBoxAnswerer errors;
  EXPECT_TRUE(model->FRefItem->ApplyUpdates());
  EXPECT_TRUE(errors.asked().isEmpty()) << (errors.asked().isEmpty() ? std::string() : errors.asked()[0].text.toStdString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PAYMENTDOC_REF WHERE MASTER_ID = 1001 AND TYPE_DOC_REF = 70 "
                                  "AND NUMBER_DOC_REF = '15/2'"))
                .toInt(),
            1);
}

TEST_F(PayDocRefTest, ThePickerOpensOnTheRowsKindAndKeepsItsFontSize) {
  Load(1008);
  model->MTRef.First();
  const int kind = model->MTRef.FieldByName(QStringLiteral("TYPE_DOC_REF")).AsInteger();
  TFormPayDocRefEdit& editor = SharedPayDocRefEdit();
  editor.SqlList = model->SqlList();
  editor.SetItemName(QStringLiteral("DocRef"));
  ModalAnswerer modal;
  modal.then([&](QWidget* w) {
    TFormSelectSpr* p = Picker(w);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->MemT.FieldByName(QStringLiteral("ID")).AsInteger(), kind);
    p->NFont12->trigger();
    EXPECT_EQ(p->font().pointSize(), 12);
    p->BtnCancel->click();
  });
  modal.then([&](QWidget* w) {
    TFormSelectSpr* p = Picker(w);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->NFont12->isChecked());
    EXPECT_FALSE(p->NFont8->isChecked());
    EXPECT_EQ(p->font().pointSize(), 12);
    p->BtnCancel->click();
  });
  editor.SpeedButton1Click();
  // Set back to another size in between: showing again takes the stored one.
  FormServices::Instance().SetFontSize(&SharedSelectSpr(), 8, true);
  editor.SpeedButton1Click();
  EXPECT_EQ(modal.answered(), 2);
  EXPECT_EQ(SharedSelectSpr().FormStor->ReadInteger(QStringLiteral("FormSelectSprFontSize")), 12);
  // Cancelled: the row keeps its kind.
  EXPECT_EQ(model->MTRef.FieldByName(QStringLiteral("TYPE_DOC_REF")).AsInteger(), kind);
}

TEST_F(PayDocRefTest, TheNumberNeverHoldsAStarAndKeepsToItsLength) {
  Load(1001);
  TFormPayDocRefEdit& e = SharedPayDocRefEdit();
  e.SqlList = model->SqlList();
  e.SetItemName(QStringLiteral("DocRef"));
  e.EdDocNumb->clear();
  QTest::keyClicks(e.EdDocNumb, QStringLiteral("1*2*"));
  EXPECT_EQ(e.EdDocNumb->text(), "12");
  EXPECT_EQ(model->MTRef.FieldByName(QStringLiteral("NUMBER_DOC_REF")).AsString(), "12");
  e.EdDocNumb->selectAll();
  QTest::keyClicks(e.EdDocNumb, QString(40, u'7'));
  EXPECT_EQ(e.EdDocNumb->text().size(), 35);
  model->MTRef.Cancel();
}

TEST(RefRowComplete, TheDateRangeAndTheTwoTexts) {
  const QDate today(2024, 3, 1);
  auto back = [&](int days) { return today.addDays(-days).toString(QStringLiteral("dd.MM.yyyy")); };
  const struct {
    const char* name;
    QString type, date, number;
    bool complete;
  } cases[] = {
      {"today", "1", back(0), "15", true},
      {"3650 days back", "1", back(3650), "15", true},
      {"3651 days back", "1", back(3651), "15", false},
      {"tomorrow", "1", back(-1), "15", false},
      {"no such day", "1", "30.02.2024", "15", false},
      {"half typed", "1", "01.02.20  ", "15", false},
      {"empty mask", "1", "  .  .    ", "15", false},
      {"blank kind", "  ", back(1), "15", false},
      {"blank number", "1", back(1), " ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RefRowComplete(c.type, c.date, c.number, today), c.complete) << c.name;
}

TEST_F(PayDocRefTest, ChooseFollowsTheRuleWithTodayFixed) {
  clock.set(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
  Load(1001);
  TFormPayDocRefEdit& e = SharedPayDocRefEdit();
  e.SqlList = model->SqlList();
  e.SetItemName(QStringLiteral("DocRef"));
  ASSERT_FALSE(e.EdDocType->text().isEmpty());
  Type(&e, QDate(2024, 3, 1).addDays(-3650).toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("15"));
  EXPECT_TRUE(e.BtnOk->isEnabled());
  Type(&e, QDate(2024, 3, 1).addDays(-3651).toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("15"));
  EXPECT_FALSE(e.BtnOk->isEnabled());
  Type(&e, QStringLiteral("02.03.2024"), QStringLiteral("15"));
  EXPECT_FALSE(e.BtnOk->isEnabled());

  // The calendar starts at today when the row has no date.
  e.EdDocDate->clear();
  ModalAnswerer modal;
  modal.then([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Выбор даты");
    auto* calendar = w->findChild<QCalendarWidget*>(QStringLiteral("Calendar"));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 1));
    static_cast<QDialog*>(w)->reject();
  });
  e.BtnCalendarClick();
  EXPECT_EQ(modal.answered(), 1);
  model->MTRef.Cancel();
}

}  // namespace
