// The base window of the simple registered documents over a small descendant of the test's
// own, on the demo database's correction requests: registration before the window shows,
// the currency rule, locking by state and signatures, the open check messages, closing with
// and without pending changes, a refused save and deleting.
#include <gtest/gtest.h>

#include "data/cached_updates.h"
#include "db/transaction.h"
#include "framework/db_edit.h"
#include "framework/info_label.h"
#include "paydocs/ui/form_reg_data.h"
#include "paydocs/ui/regdata_test_helpers.h"
#include "tools/testsupport/modal_answerer.h"

namespace {

using regdatatest::Boxes;

const QString kNoReason = QStringLiteral("Не заполнено основание!");

// A request's header with its reason and two editors that are always read-only or always
// editable by their own choice (tag 1), and the base's reason editor (tag 0).
class TTestRegDoc : public TfrmRegData {
 public:
  TTestRegDoc() {
    spRegNewDoc = QStringLiteral("SP_REGISTRNOTICE");
    sel.Database = &DM->IBDB;
    sel.Transaction = &DM->IBTransactRead;
    sel.SetSQL(QStringLiteral(
        "select N.ID, N.STATEDOCCODE, N.ASSIGNMENT, coalesce(E.SIGNCOUNT, -1) SIGNCOUNT, E.SIGNNAME, E.ID EDOCID "
        "from NOTICE N left join V_ECPDOCS E on E.DOCID = N.ID and E.DOCTYPE = 'RNOT' and E.EDOCCODE = :EDocCode "
        "where N.ID = :Id"));
    main.Provider = &sel;
    data::Field* state = main.AddField(QStringLiteral("STATEDOCCODENAME"), data::FieldType::String, 255, data::FieldKind::Lookup);
    state->LookupDataSet = &DM->ibqFStatesDoc;
    state->KeyFields = state->LookupKeyFields = QStringLiteral("STATEDOCCODE");
    state->LookupResultField = QStringLiteral("NAME");
    if (!DM->ibqFStatesDoc.Active()) DM->ibqFStatesDoc.Open();
    main.ModifySQL = QStringLiteral("update NOTICE set STATEDOCCODE = :STATEDOCCODE, ASSIGNMENT = :ASSIGNMENT where ID = :OLD_ID");
    main.DeleteSQL = QStringLiteral("delete from NOTICE where ID = :OLD_ID");
    dsMain.SetDataSet(&main);
    reason = new TDBMemo(this);
    reason->SetDataSource(&dsMain);
    reason->SetDataField(QStringLiteral("ASSIGNMENT"));
    number = new TDBEdit(this);
    number->SetDataSource(&dsMain);
    number->SetDataField(QStringLiteral("ID"));
    number->SetReadOnly(true);
    number->setProperty("tag", 1);
    free = new TDBEdit(this);
    free->setProperty("tag", 1);
    ErrorBeep = [this] { ++beeps; };
  }
  ~TTestRegDoc() override { dsMain.SetDataSet(nullptr); }

  bool ValidateDocument() override {
    ++validations;
    if (main.State() == data::DataSetState::Edit) main.Post();
    UpdateError(kNoReason, !main.FieldByName(QStringLiteral("ASSIGNMENT")).AsString().trimmed().isEmpty());
    return TfrmRegData::ValidateDocument();
  }
  void SaveEDocument(int id) override { saved << id; }
  void SetReason(const QString& text) {
    if (main.State() == data::DataSetState::Browse) main.Edit();
    main.FieldByName(QStringLiteral("ASSIGNMENT")).SetAsString(text);
  }
  QString Reason() const { return main.FieldByName(QStringLiteral("ASSIGNMENT")).AsString(); }

  data::Query sel;
  data::CachedDataSet main;
  TDBMemo* reason;
  TDBEdit* number;
  TDBEdit* free;
  int beeps = 0;
  int validations = 0;
  QList<int> saved;

 protected:
  void FormCreate() override {
    TfrmRegData::FormCreate();
    DocCaption = QStringLiteral("Тестовый документ:");
    EDocCode = 3;
  }
};

class RegDataBase : public regdatatest::RegDataTest {
 protected:
  // The window over a request, shown without a modal loop.
  TFormPtr<TTestRegDoc> Open(int id) {
    auto w = CreateForm<TTestRegDoc>();
    w->LoadDocument(id);
    w->show();
    return w;
  }
  qint64 Requests() { return Scalar(QStringLiteral("select count(*) from NOTICE")).toLongLong(); }
};

TEST_F(RegDataBase, ANewDocumentIsRegisteredBeforeItsWindowShows) {
  const qint64 before = Requests();
  testsupport::ModalAnswerer modal;
  int shownId = 0;
  QString caption;
  modal.then([&](QWidget* w) {
    auto* doc = static_cast<TTestRegDoc*>(w);
    shownId = doc->GetDocId();
    caption = doc->windowTitle();
    doc->close();
  });
  Boxes boxes;
  EXPECT_TRUE(TfrmRegData::ShowDocument<TTestRegDoc>(-1));
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_EQ(Requests(), before + 1);
  EXPECT_EQ(Scalar(QStringLiteral("select max(ID) from NOTICE")).toInt(), shownId);
  EXPECT_EQ(Column(QStringLiteral("select STATEDOCCODE || ' ' || SETID || ' ' || FINID || ' ' || OWNERID from NOTICE "
                                  "where ID = %1").arg(shownId)),
            QStringLiteral("-1 2 90100 190000001"));
  EXPECT_EQ(caption, QStringLiteral("Тестовый документ:  Ошибочный_-1"));
  EXPECT_TRUE(boxes.asked.isEmpty()) << "a window without changes closes without asking";
}

TEST_F(RegDataBase, AnInactiveCurrencyRefusesTheRegistrationAndShowsNoWindow) {
  struct TCurrencyBound : TTestRegDoc {
    void FormCreate() override {
      TTestRegDoc::FormCreate();
      CheckCurrency = true;
    }
  };
  dm->CurrencyActive = false;
  dm->CurrencyCode = 974;
  const qint64 before = Requests();
  testsupport::ModalAnswerer modal;
  try {
    TfrmRegData::ShowDocument<TCurrencyBound>(-1);
    FAIL() << "registered with an inactive currency";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Регистрация документа с выбранным кодом валюты [974] - запрещена!"));
  }
  QApplication::processEvents();
  EXPECT_EQ(modal.answered() + modal.unexpected(), 0);
  EXPECT_EQ(Requests(), before);
  // Without the currency rule the same currency registers.
  EXPECT_GT(CreateForm<TTestRegDoc>()->RegisterNewDocument(), 1001);
}

TEST_F(RegDataBase, SignaturesAStateAboveZeroAndTheCurrencyLockTheEditorsButNotThoseWithATag) {
  Request(2001, 0, QStringLiteral("Основание"));
  Request(2002, 0, QStringLiteral("Основание"));
  EDocOf(2002, 1);
  Request(2003, 3, QStringLiteral("Основание"));
  const struct {
    const char* name;
    int id;
    bool currencyActive;
    bool editable;
  } cases[] = {
      {"state 0, no e-document", 2001, true, true},
      {"state 0, signed", 2002, true, false},
      {"state 3", 2003, true, false},
      {"state 0, currency inactive", 2001, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dm->CurrencyActive = c.currencyActive;
    auto w = CreateForm<TTestRegDoc>();
    w->CheckCurrency = true;
    w->LoadDocument(c.id);
    EXPECT_EQ(w->reason->isReadOnly(), !c.editable);
    EXPECT_TRUE(w->number->isReadOnly());
    EXPECT_FALSE(w->free->isReadOnly());
    EXPECT_EQ(w->stbPanels[2]->text(), c.id == 2002 ? QStringLiteral("иванов") : QString());
    EXPECT_EQ(w->stbPanels[0]->text(), QStringLiteral("Набор: 2"));
  }
  // Unlocking again leaves the tagged editors as they were.
  auto w = CreateForm<TTestRegDoc>();
  w->LoadDocument(2001);
  w->LockForm();
  w->UnlockForm();
  EXPECT_FALSE(w->reason->isReadOnly());
  EXPECT_TRUE(w->number->isReadOnly());
}

TEST_F(RegDataBase, AMessageReportedTwiceIsOneEntryWithOneBeepAndTheLabelShowsTheLast) {
  auto w = Open(1001);
  w->UpdateError(QStringLiteral("Первая"), false);
  w->UpdateError(QStringLiteral("Вторая"), false);
  w->UpdateError(QStringLiteral("Первая"), false);
  EXPECT_EQ(w->Errors(), (QStringList{QStringLiteral("Вторая"), QStringLiteral("Первая")}));
  EXPECT_EQ(w->beeps, 2);
  EXPECT_TRUE(w->ilblInfo->isVisible());
  EXPECT_EQ(w->ilblInfo->text(), QStringLiteral("Первая"));
  w->UpdateError(QStringLiteral("Первая"), true);
  EXPECT_EQ(w->ilblInfo->text(), QStringLiteral("Вторая"));
  w->UpdateError(QStringLiteral("Вторая"), true);
  EXPECT_TRUE(w->Errors().isEmpty());
  EXPECT_FALSE(w->ilblInfo->isVisible());
  EXPECT_FALSE(w->RemoveError(QStringLiteral("Вторая")));
}

TEST_F(RegDataBase, YesWithAFailingCheckKeepsTheWindowAndTheEditsAndNoClosesWithoutSaving) {
  auto w = Open(1001);
  Boxes boxes;
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(boxes.asked.isEmpty());

  w->show();
  w->SetReason(QStringLiteral("   "));
  boxes.answers = {mb::IDYES, mb::IDOK};
  w->close();
  EXPECT_TRUE(w->isVisible()) << "the typed changes were lost";
  EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("Сохранить изменения?"), kNoReason}));
  EXPECT_EQ(boxes.asked[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(boxes.asked[0].flags, mb::YESNOCANCEL | mb::ICONQUESTION);
  EXPECT_EQ(boxes.asked[1].flags, mb::OK | mb::ICONERROR);
  EXPECT_EQ(w->Reason(), QStringLiteral("   "));
  EXPECT_TRUE(w->acSave->isEnabled());
  EXPECT_TRUE(w->saved.isEmpty());

  boxes.asked.clear();
  boxes.answers = {mb::IDCANCEL};
  w->close();
  EXPECT_TRUE(w->isVisible());
  boxes.answers = {mb::IDNO};
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(boxes.asked.size(), 2);
  EXPECT_EQ(Column(QStringLiteral("select ASSIGNMENT from NOTICE where ID = 1001")),
            QStringLiteral("Уточнение классификации расходов по ПП № 1"));
}

TEST_F(RegDataBase, YesSavesAndClosesAndTheSavedDocumentIsReadAgain) {
  Request(2001, -1, QStringLiteral("Старое"));
  auto w = Open(2001);
  Boxes boxes;
  w->SetReason(QStringLiteral("Новое основание"));
  boxes.answers = {mb::IDYES};
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Column(QStringLiteral("select ASSIGNMENT from NOTICE where ID = 2001")), QStringLiteral("Новое основание"));
  EXPECT_EQ(w->saved, QList<int>{2001});
  EXPECT_FALSE(IsDataSetModified(w->GetMainDataSet()));
  EXPECT_EQ(boxes.asked.size(), 1);
}

TEST_F(RegDataBase, ARefusedSaveRollsBackAndKeepsTheChanges) {
  Exec(QStringLiteral("create exception E_TEST_REFUSED 'Изменение запрещено'"));
  Exec(QStringLiteral("create trigger T_TEST_REFUSED for NOTICE before update as begin exception E_TEST_REFUSED; end"));
  auto w = Open(1001);
  Boxes boxes;
  w->SetReason(QStringLiteral("Новое основание"));
  w->acSave->trigger();
  ASSERT_EQ(boxes.asked.size(), 1);
  EXPECT_TRUE(boxes.asked[0].text.contains(QStringLiteral("Изменение запрещено"))) << boxes.asked[0].text.toStdString();
  EXPECT_FALSE(w->ibTransactMain->active());
  EXPECT_EQ(w->Reason(), QStringLiteral("Новое основание"));
  EXPECT_TRUE(w->main.UpdatesPending());
  EXPECT_TRUE(w->saved.isEmpty());
  EXPECT_EQ(Column(QStringLiteral("select ASSIGNMENT from NOTICE where ID = 1001")),
            QStringLiteral("Уточнение классификации расходов по ПП № 1"));
  // Closing with Yes tries again and stays open with the changes.
  boxes.asked.clear();
  boxes.answers = {mb::IDYES, mb::IDOK};
  w->close();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(boxes.asked.size(), 2);
  EXPECT_EQ(w->Reason(), QStringLiteral("Новое основание"));
}

TEST_F(RegDataBase, DeleteAsksFirstAndClosesTheWindowOfTheDeletedDocument) {
  Request(2001, 0, QStringLiteral("Основание"), {QStringLiteral("10 9 1 1 1 0 0 1 10 3:100")});
  auto w = Open(2001);
  EXPECT_TRUE(w->acDel->isEnabled());
  Boxes boxes;
  boxes.answers = {mb::IDNO};
  w->acDel->trigger();
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(boxes.asked.size(), 1);
  EXPECT_EQ(boxes.asked[0].text.trimmed(), QStringLiteral("Вы действительно желаете полностью удалить документ?"));
  EXPECT_EQ(boxes.asked[0].caption, QStringLiteral("Удаление"));
  EXPECT_EQ(boxes.asked[0].flags, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
  boxes.answers = {mb::IDYES};
  w->acDel->trigger();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from NOTICE where ID = 2001")).toInt(), 0);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from NOTICEITEM where MASTERID = 2001")).toInt(), 0);
  EXPECT_EQ(boxes.asked.size(), 2) << "the closing asked again";

  Request(2002, 2, QStringLiteral("Основание"));
  EXPECT_FALSE(Open(2002)->acDel->isEnabled());
}

}  // namespace
