// The check and save of a payment document in the budget-funds register window, the server
// check of the shown document, and the silent check of a stored document. The off-budget
// windows run the same routine through the hooks of the model.
#include <QHash>

#include "common/encodable.h"
#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/wait_cursor.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/log_thread.h"
#include "data/dataset_routines.h"
#include "data/field.h"
#include "db/statement.h"
#include "framework/date_edit.h"
#include "framework/db_glue.h"
#include "paydocs/paydoc_beneficiary.h"
#include "paydocs/paydoc_checks.h"
#include "paydocs/paydoc_display.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/regdoc_save_rules.h"
#include "paydocs/regdoc_vbs0_model.h"
#include "paydocs/temp_query.h"

using data::DataSetState;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDuplicates = QStringLiteral("Имеются дубликаты строк.Сохранение невозможно.");
const QString kBadDate = QStringLiteral("Неверно указана дата.");
const QString kBadTerm = QStringLiteral("Неверно указана дата(\"Срок\").");
const QString kDeleted = QStringLiteral("Нельзя сохранить изменения, потому что документ был кем-то удален!");
const QString kStateChanged =
    QStringLiteral("Нельзя сохранить изменения, потому что состояние документа в БД изменилось.\r\n"
                   "Переоткройте документ и повторите корректировку.");
const QString kDataSet = QStringLiteral("Набор данных документа не соответствует выбранному.\r\n"
                                        "Выберите нужный набор и повторите операцию.");
const QString kTermQuestion =
    QStringLiteral("Не заполнено поле \"Срок\".\r\nСохранить документ как безошибочный?");
const QString kSumMismatch = QStringLiteral("Сумма документа не совпадает с суммой детальных строк. - ");
const QString kReRead =
    QStringLiteral("select Pd.StateDocCode, PD.dategoods from Paymentdoc pd where PD.ID = ");

void appendLine(QString& text, const QString& line) {
  if (!text.isEmpty()) text += kCrLf;
  text += line;
}

// A table's controls off while this lives.
class ControlsOff {
 public:
  explicit ControlsOff(data::DataSet& t) : t_(t) { t_.DisableControls(); }
  ~ControlsOff() { t_.EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

 private:
  data::DataSet& t_;
};

// The flag set while this lives, also when an exception passes.
class Flagged {
 public:
  explicit Flagged(bool& flag) : flag_(flag) { flag_ = true; }
  ~Flagged() { flag_ = false; }
  Flagged(const Flagged&) = delete;
  Flagged& operator=(const Flagged&) = delete;

 private:
  bool& flag_;
};

// While a save runs, a store that the database refuses ends the routine: its message goes to
// the run's text and, interactively, to the operator as the data list would show it.
class StoreErrors {
 public:
  StoreErrors(std::initializer_list<TSIBSQLItem*> items, RegDocVBS0Model::SaveRun& run, bool quiet) {
    for (TSIBSQLItem* item : items) {
      if (!item) continue;
      saved_.append({item, item->OnItemError});
      item->OnItemError = [&run, quiet](TSIBSQLItem& it, const QString& message) {
        run.StoreFailed = true;
        appendLine(run.ErrorText, message);
        if (!run.Interactive || quiet) return;
        const QString text = QStringLiteral("Ошибка записи данных (%1):\n%2").arg(it.DisplayName, message);
        LogError(text);
        MsgBox(text, QString(), mb::OK | mb::ICONERROR);
      };
    }
  }
  ~StoreErrors() {
    for (auto& [item, handler] : saved_) item->OnItemError = handler;
  }
  StoreErrors(const StoreErrors&) = delete;
  StoreErrors& operator=(const StoreErrors&) = delete;

 private:
  QList<QPair<TSIBSQLItem*, std::function<void(TSIBSQLItem&, const QString&)>>> saved_;
};

// The stored state of the document through the query (the main data module's read
// transaction); none when the document is gone.
struct StoredRow {
  int state;
  qint64 stamp;
};

std::optional<StoredRow> storedRow(data::Query& q, int docId) {
  q.Close();
  q.ParamByName(QStringLiteral("DocId")).SetAsInteger(docId);
  struct Closed {
    data::Query& q;
    ~Closed() { q.Close(); }
  } closed{q};
  data::ReopenQuery(q);
  if (q.IsEmpty()) return std::nullopt;
  return StoredRow{q.FieldByName(QStringLiteral("STATEDOCCODE")).AsInteger(),
                   q.FieldByName(QStringLiteral("CHANGESTAMP")).AsLargeInt()};
}

std::optional<int> storedState(data::Query& q, int docId) {
  const std::optional<StoredRow> row = storedRow(q, docId);
  if (!row) return std::nullopt;
  return row->state;
}

bool emptyDateText(const QString& text) { return text.isEmpty() || text == QLatin1String(DateEditBase::kEmptyMask); }

}  // namespace

// ---- the helpers of the rules

bool RegDocVBS0Model::SaveCode(SaveRun& run, int code, const QString& editor) {
  return SaveCodeText(run, code, QString(), QString(), editor);
}

bool RegDocVBS0Model::SaveCodeText(SaveRun& run, int code, const QString& before, const QString& after,
                                   const QString& editor) {
  if (!AddErrorCodeText(code, run.Interactive, run.ErrorText, before, after, editor)) run.StoreFailed = true;
  return !run.Interactive && !run.StoreFailed;
}

void RegDocVBS0Model::SaveStop(SaveRun& run, const QString& text, const QString& editor) {
  ReportFieldError(editor, text, run.ErrorText, run.Interactive);
}

bool RegDocVBS0Model::CheckDateEditor(const QString& editor, bool ask) {
  if (view_)
    if (std::optional<bool> checked = view_->CheckDate(editor, ask)) return *checked;
  QDate date;
  return CheckDateText(EditorText(editor), date) == ErrNone;
}

void RegDocVBS0Model::ColourGroupColumn() {
  Controls.GroupColumnCream = !dm_.IsSocialFundBudget();
  notify(RegDocLook::Rows);
}

void RegDocVBS0Model::LogSumMismatch(int id) {
  const QString line = kSumMismatch + QString::number(id);
  if (MainLog) MainLog->AddNotice(line);
  else LogLine(line);
}

// ---- the routine

bool RegDocVBS0Model::CheckAndSave(bool interactive, QString& errorText) {
  errorText.clear();
  SaveRun run{interactive, errorText};
  // What this save wrote itself (the server check, the state, the e-document) is no one
  // else's change: the stamp is read again once it stored anything.
  struct Restamp {
    RegDocVBS0Model& m;
    const SaveRun& run;
    ~Restamp() {
      if (!run.Stored) return;
      try {
        m.RememberStamp();
      } catch (const std::exception& e) {
        LogError(QString::fromUtf8(e.what()));
      }
    }
  } restamp{*this, run};
  if (!headerHasRow()) return false;
  StoreErrors storeErrors({FDocItem, FRowsItem, FRefItem}, run, Hidden);

  // 1. The position, and the edited editor's value into the header.
  FDocItem->SaveKeyPosition();
  if (interactive && view_) view_->FocusToolBar();
  // 2.
  editHeader();
  // 3. The purpose in two parts of 255 characters, line breaks counted before they go.
  const QString memo = EditorText(QStringLiteral("memAssign"));
  setHeaderText("ASSIGNMENT1", CleanPurposeText(memo.mid(0, 255).trimmed()));
  setHeaderText("ASSIGNMENT2", CleanPurposeText(memo.mid(255, 255).trimmed()));
  // 4. The beneficiary's bank name.
  if (headerText("NAMEBANKPROVIDER").trimmed().isEmpty()) {
    RefreshBankName(FDocItem, StateDocCode());
    postAndEditHeader();
  }
  setHeaderText("NAMEBANKPROVIDER", CleanPurposeText(headerText("NAMEBANKPROVIDER").trimmed()));
  // 5 to 7.
  if (!SavePrepareRows(run)) return false;
  // 8. Dates.
  if (!CheckDateEditor(QStringLiteral("dbdeDocDate"), interactive)) {
    SaveStop(run, kBadDate, QStringLiteral("dbdeDocDate"));
    return false;
  }
  if (!emptyDateText(EditorText(QStringLiteral("dbdeDateCommidity"))) &&
      !CheckDateEditor(QStringLiteral("dbdeDateCommidity"), interactive)) {
    SaveStop(run, kBadTerm, QStringLiteral("dbdeDateCommidity"));
    return false;
  }
  // What the database and the e-document would get as "?" is named before anything is stored.
  if (!saveTextsEncodable(run)) return false;
  // Nothing is stored over a change that another party made since the document was read.
  if (!saveStoredStateUnchanged(run)) return false;
  if (SaveBudgetRecompute() == BudgetRecompute::BeforeStore) {
    editHeader();
    TDM::SetBudgetOfFinId(MtDoc.FieldByName(QStringLiteral("FINID")), MtDoc.FieldByName(QStringLiteral("BUDGET")));
  }
  // 9. Stored as erroneous with an empty list.
  editHeader();
  MtDoc.FieldByName(QStringLiteral("DATEGOODS")).SetAsString(QString());
  MtDoc.FieldByName(QStringLiteral("STATEDOCCODE")).SetAsInteger(-1);
  Controls.Caption = CaptionPrefix() + QStringLiteral("Ошибочный_-1");
  notify(RegDocLook::Caption);
  MtDoc.Post();
  if (!applyHeader(run)) return false;
  run.Stored = true;
  // 10. A collecting agency becomes the actual beneficiary.
  if (!interactive && MovesAgencyWhenSilent() && SetAgencyActualBeneficiary(FDocItem)) {
    Controls.FBenefStatusIndex = 1;
    SetFBenefStatus(FDocItem, 1);
    notify(RegDocLook::ActualBeneficiary);
  }
  // 11. The stored state is the one just stored.
  if (!saveStateCheck(run, MtDoc.FieldByName(QStringLiteral("STATEDOCCODE")).AsInteger())) return true;
  if (SaveBudgetRecompute() == BudgetRecompute::AfterStateCheck) {
    postAndEditHeader();
    TDM::SetBudgetOfFinId(MtDoc.FieldByName(QStringLiteral("FINID")), MtDoc.FieldByName(QStringLiteral("BUDGET")));
  }
  // 12 to 22.
  if (!saveHeaderRules(run)) return true;
  // 23. Stored again with what the rules found.
  if (!applyHeader(run)) return true;
  if (IBTransactRegDoc.active()) IBTransactRegDoc.commit();
  // 24 to 30.
  saveFinish(run);
  return true;
}

bool RegDocVBS0Model::SavePrepareRows(SaveRun& run) {
  // 5. The rows' funds; two equal rows cannot be stored.
  if (MtScores.Active() && MtScores.Editing()) MtScores.Post();
  SetRowsFS(FundMask(), MtScores);
  if (MtScores.Active() && HasDuplicateRows(MtScores, MtTemp)) {
    SaveStop(run, kDuplicates, QStringLiteral("dbgScores"));
    return false;
  }
  // 6.
  QString ignored;
  FillEmptyClassification(MtScores, ignored);
  // 7. The rows' remainders and the total.
  if (FRowsItem->IsOpen(true)) {
    Flagged filling(FFillingRows);
    MtScores.Edit();
    CalcAllRowRests();
    CheckDocSumWithRows(true, true);
  }
  data::Field& total = MtDoc.FieldByName(QStringLiteral("ALLSUMM"));
  if (total.IsNull()) {
    editHeader();
    total.SetAsCurrency(0);
  }
  return true;
}

// The header item stores the header, the rows and the referred documents with the rows'
// controls off; false when the database refused a store.
bool RegDocVBS0Model::applyHeader(SaveRun& run) {
  bool ok = false;
  {
    ControlsOff off(MtScores);
    ok = FDocItem->ApplyUpdates();
  }
  FDocItem->RestoreKeyPosition();
  return ok && !run.StoreFailed;
}

bool RegDocVBS0Model::saveTextsEncodable(SaveRun& run) {
  struct Text {
    const char* column;
    const char* caption;
    const char* editor;
  };
  static const Text kTexts[] = {
      {"PERSONALNUMBER", "Внеш. номер", "dbePersonalNumber"},
      {"NAMEPROVIDER", "Наименование бенефициара", "dbeProviderName"},
      {"NAMEBANKPROVIDER", "Банк бенефициара", "dbeProviderBankName"},
      {"ACCOUNTPROVIDER", "Счет", "dbeAccountProvider"},
      {"BANKCODEPROVIDER", "Банк", "dbeBankCodeProvider"},
      {"UNPPROVIDER", "УНП бенефициара", "dbeProviderUNN"},
      {"UNN2", "УНП фактического плательщика", "dbeUNP3"},
      {"ASSIGNMENTSYMBOL", "Код платежа", "dbeAssignmentSymbol"},
      {"FBENEF_UNN", "УНП фактического бенефициара", "EdFBENEF_UNN"},
      {"FBENEF_NAME", "Наименование фактического бенефициара", "EdFBENEF_NAME"},
      {"FBENEF_IDENTIF", "Идентификатор фактического бенефициара", "EdFBENEF_IDENTIF"},
  };
  const auto refuse = [&](const QString& message, const QString& editor) {
    SaveStop(run, message, editor);
    return false;
  };
  QString message = win1251::unencodableMessage(QStringLiteral("Назначение платежа"), EditorText(QStringLiteral("memAssign")));
  if (!message.isEmpty()) return refuse(message, QStringLiteral("memAssign"));
  for (const Text& t : kTexts) {
    const data::Field* f = MtDoc.FindField(QLatin1String(t.column));
    if (!f || f->IsNull()) continue;
    message = win1251::unencodableMessage(QString::fromUtf8(t.caption), f->AsString());
    if (!message.isEmpty()) return refuse(message, QLatin1String(t.editor));
  }
  if (MTRef.Active())
    for (int r = 0; r < MTRef.ViewRowCount(); ++r)
      for (int i = 0; i < MTRef.FieldCount(); ++i) {
        const data::Field* f = MTRef.GetField(i);
        if (f->Kind() != data::FieldKind::Data || f->DataType() != data::FieldType::String) continue;
        message = win1251::unencodableMessage(QStringLiteral("Ссылочные документы"), MTRef.ViewValue(r, *f).toString());
        if (!message.isEmpty()) return refuse(message, QStringLiteral("FramePayDocRef"));
      }
  return true;
}

void RegDocVBS0Model::RememberStamp() {
  const std::optional<StoredRow> row = headerHasRow() ? storedRow(ibqGetDocState, FDocId) : std::nullopt;
  stored_.Stamp = row ? row->stamp : -1;
}

bool RegDocVBS0Model::saveStoredStateUnchanged(SaveRun& run) {
  if (!stored_.Valid || !stored_.Header.contains(QStringLiteral("STATEDOCCODE"))) return true;
  if (!saveStateCheck(run, stored_.Header.value(QStringLiteral("STATEDOCCODE")).toInt())) return false;
  // The same state is not enough: another workstation may have changed the document and left
  // it in the state it had.
  if (stored_.Stamp < 0) return true;
  const std::optional<StoredRow> row = storedRow(ibqGetDocState, FDocId);
  if (!row || row->stamp == stored_.Stamp) return true;
  appendLine(run.ErrorText, kStateChanged);
  if (run.Interactive && !Hidden) MsgBox(kStateChanged, QStringLiteral("Внимание"), mb::OK | mb::ICONERROR);
  return false;
}

bool RegDocVBS0Model::saveStateCheck(SaveRun& run, const QVariant& expected) {
  const std::optional<int> state = storedState(ibqGetDocState, FDocId);
  if (!state) {
    appendLine(run.ErrorText, kDeleted);
    if (run.Interactive && !Hidden) MsgBox(kDeleted, QStringLiteral("Ошибка"), mb::OK | mb::ICONERROR);
    return false;
  }
  if (*state != expected.toInt()) {
    appendLine(run.ErrorText, kStateChanged);
    if (run.Interactive && !Hidden) MsgBox(kStateChanged, QStringLiteral("Внимание"), mb::OK | mb::ICONERROR);
    return false;
  }
  return true;
}

bool RegDocVBS0Model::saveHeaderRules(SaveRun& run) {
  // 12. Financial help is never correct in this window: the code goes in at once, unreported.
  if (NalogFlag3RecordsCode() && headerText("NALOGFLAG").trimmed() == QLatin1String("3") &&
      !AddErrorCode(-162, true, run.ErrorText, QString())) {
    run.StoreFailed = true;
    return false;
  }
  if (!SaveCheckRemainder(run) || !SaveCheckGroup(run)) return false;
  // 13. The beneficiary's UNP.
  const QString unp = EditorText(QStringLiteral("dbeProviderUNN")).trimmed();
  if (!unp.isEmpty() && !IsUnpValid(unp) && !SaveCode(run, -10, QStringLiteral("dbeProviderUNN"))) return false;
  // 14. Warnings only.
  if (AccountWarningsApply() && CheckOwnAccount(false)) CheckAccountNotClosed(false);
  // 15. The data set.
  if (MtDoc.FieldByName(QStringLiteral("SETID")).AsInteger() != dm_.SetId) {
    appendLine(run.ErrorText, kDataSet);
    if (run.Interactive && !Hidden) MsgBox(kDataSet, QString(), mb::OK | mb::ICONERROR);
    return false;
  }
  // 16. The external number.
  const data::Field& number = MtDoc.FieldByName(QStringLiteral("PERSONALNUMBER"));
  if ((number.IsNull() || number.AsInteger() < 1) && !SaveCode(run, -1, QStringLiteral("dbePersonalNumber"))) return false;
  // 17. The document date.
  const data::Field& docDate = MtDoc.FieldByName(QStringLiteral("DOCDATE"));
  if (docDate.IsNull()) {
    if (!SaveCode(run, -138, QStringLiteral("dbdeDocDate"))) return false;
  } else if (CheckDateEditor(QStringLiteral("dbdeDocDate"), false) && docDate.AsDate() > dm_.ServerDate() &&
             !SaveCode(run, -131, QStringLiteral("dbdeDocDate"))) {
    return false;
  }
  // 18. The beneficiary's status.
  editHeader();
  Controls.BenefStatusRed = !SetBeneficiaryStatus(FDocItem, Controls.BenefStatusIndex);
  notify(RegDocLook::BeneficiaryStatus);
  if (EditorText(QStringLiteral("EdComboBENEFICIARYSTATUS")).isEmpty() &&
      !SaveCode(run, -132, QStringLiteral("EdComboBENEFICIARYSTATUS")))
    return false;
  // 19. The payment code.
  const QString symbol = EditorText(QStringLiteral("dbeAssignmentSymbol")).trimmed();
  if (!symbol.isEmpty() && symbol.size() != 5 && !SaveCode(run, -133, QStringLiteral("dbeAssignmentSymbol"))) return false;
  // 20. The purpose codes.
  if (EditorText(QStringLiteral("EdComboEpurpose")).isEmpty() && !SaveCode(run, -134, QStringLiteral("EdComboEpurpose")))
    return false;
  const QString knp = EditorText(QStringLiteral("EdComboSTATPURP"));
  if (knp.isEmpty()) {
    if (!SaveCode(run, -135, QStringLiteral("EdComboSTATPURP"))) return false;
  } else if (TDMContractsAddInfo* module = contracts(); module && module->ItemStatPurp) {
    TSIBSQLItem* item = module->ItemStatPurp;
    if (!item->IsOpen(false)) item->Open();
    data::MemTable& codes = *item->MemTable();
    codes.SetFiltered(false);
    if (!codes.Locate(QStringLiteral("KODKNP"), knp, data::LocateOptions{true, false}) &&
        !SaveCode(run, -136, QStringLiteral("EdComboSTATPURP")))
      return false;
  }
  if (!SaveCheckClassification(run)) return false;
  // 21. The beneficiaries' list.
  if (dm_.VBenefItem && !dm_.VBenefItem->IsOpen(true)) {
    WaitCursor hourglass;
    dm_.VBenefItem->Open();
  }
  // 22.
  RegDocSaveRules rules(*this, dm_, Variant());
  return rules.Run(run);
}

int RegDocVBS0Model::CheckAndUpdate() {
  const QString sql = CheckAndUpdateSQL();
  IBSQL.Close();
  IBSQL.SetSQL(sql);
  if (IBSqlListVBS0.UseDebug())
    IBSqlListVBS0.WriteLog(QString(sql).replace(QStringLiteral(":DocId"), QString::number(FDocId)));
  TrStart(&IBTransactRegDoc);
  int result = 0;
  {
    db::Statement s(IBTransactRegDoc, sql);
    s.param(QStringLiteral("DocId")).setInt(FDocId);
    s.execute();
    const db::Field& f = s.field(QStringLiteral("RESULT"));
    result = f.isNull() ? 0 : f.asInt();
  }
  if (IBTransactRegDoc.active()) IBTransactRegDoc.commit();
  return result;
}

int RegDocVBS0Model::JudgeServerResult(int result, QString& text, QString& editor) {
  dm_.ErrMessage(result, text);
  editor.clear();
  if (result == 1) return 3;
  if (result == 0) {
    dm_.ErrMessage(2, text);
    return 0;
  }
  static const QHash<int, QString> editors = [] {
    QHash<int, QString> e;
    auto put = [&e](std::initializer_list<int> codes, const char* name) {
      for (int c : codes) e.insert(c, QLatin1String(name));
    };
    put({-1}, "dbePersonalNumber");
    put({-2}, "dbeOrganization");
    put({-3}, "dbdeDocDate");
    put({-6, -7, -51}, "dbeAccountProvider");
    put({-8, -13, -50}, "dbeBankCodeProvider");
    put({-12, -121, -122, -123, -124}, "dbeAssignmentSymbol");
    put({-15, -16, -18, -19, -30, -31, -151}, "dbgScores");
    put({-20, -21}, "dbdeDateCommidity");
    put({-24}, "EdFBENEF_UNN");
    put({-32}, "dbeUNP3");
    put({-60, -173}, "memAssign");
    put({-10, -172}, "dbeProviderUNN");
    put({-83}, "dbeAssignmentSymbol");
    put({-170}, "dbeAllSum");
    return e;
  }();
  if (result == -17)
    editor = TypePayDoc() == TTypePayDoc::tpdVsys ? QStringLiteral("dbeAllSum") : QStringLiteral("dbgScores");
  else
    editor = editors.value(result);
  return result;
}

bool RegDocVBS0Model::ReportServerResult(SaveRun& run, int result, const QString& text, const QString& editor) {
  if (Budget() == 7 && result == -124) {
    ReportFieldError(QStringLiteral("dbeAllSum"), text, run.ErrorText, run.Interactive);
  } else if (!editor.isEmpty()) {
    ReportFieldError(editor, text, run.ErrorText, run.Interactive);
  } else if (!text.isEmpty()) {
    appendLine(run.ErrorText, text);
    if (run.Interactive && !Hidden) MsgBox(text, QString(), mb::OK | mb::ICONERROR);
  }
  return true;
}

void RegDocVBS0Model::saveFinish(SaveRun& run) {
  // 24. The server check.
  QString codes = headerText("DATEGOODS");
  int result = CheckAndUpdate();
  if (IBTransactRegDoc.active()) IBTransactRegDoc.commit();
  result = AfterServerCheck(run, result, codes);
  QString text, editor;
  result = JudgeServerResult(result, text, editor);
  // 25. The final state: the window's codes, or ready when the server found it correct.
  if (!codes.isEmpty()) {
    SetDocumentErroneous(IBSqlListVBS0, codes);
  } else if (result == 3) {
    TrStart(&IBTransactRegDoc);
    ibqSetState0.Close();
    ibqSetState0.ParamByName(QStringLiteral("Id")).SetAsInteger(FDocId);
    ibqSetState0.ExecSQL();
  }
  if (IBTransactRegDoc.active()) IBTransactRegDoc.commit();
  // 26.
  if (!ReportServerResult(run, result, text, editor)) return;
  // 27. What the database holds now.
  {
    paydocs_detail::TempQuery tq(IBSqlListVBS0);
    if (tq) {
      const qint64 id = MtDoc.FieldByName(QStringLiteral("ID")).AsLargeInt();
      data::Query& q = tq.prepare(kReRead + QString::number(id), kReRead + QStringLiteral(":ID"), {{"ID", id}});
      q.Open();
      if (!q.IsEmpty())
        setHeaderValues(q.FieldByName(QStringLiteral("STATEDOCCODE")).AsInteger(),
                        q.FieldByName(QStringLiteral("DATEGOODS")).AsString());
    }
  }
  // 28. A ready document without a term, when the operator wants it so.
  if (run.Interactive && !Hidden && StateDocCode() == 0) {
    const data::Field& term = MtDoc.FieldByName(QStringLiteral("DATECOMMIDITY"));
    const bool noTerm = term.IsNull() || !term.AsDate().isValid() || term.AsDate() == QDate(1899, 12, 30);
    if (noTerm && MsgBox(kTermQuestion, QStringLiteral("Внимание"), mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2) == mb::IDNO) {
      ChangeState(-1);
      ControlsOff header(MtDoc), rows(MtScores);
      FDocItem->CommitAndReopen();
    }
  }
  // 29. The finish; a ready document gets its unsigned e-document.
  SaveFinishLooks();
  ClearErrors();
  Controls.PurposeModified = false;
  if (StateDocCode() == 0) {
    dm_.CreateDocEDoc(FDocId, 1);
    ControlsOff header(MtDoc), rows(MtScores);
    FDocItem->CommitAndReopen();
  }
  // 30.
  if (IBTransactRegDoc.active()) IBTransactRegDoc.commit();
  FDocItem->RestoreKeyPosition();
}

// The state and the code list as the database holds them, without counting as an edit.
void RegDocVBS0Model::setHeaderValues(int state, const QString& codes) {
  if (!headerHasRow()) return;
  data::Field* action = MtDoc.FindField(QStringLiteral("ACTION"));
  const QVariant letter = action ? action->Value() : QVariant();
  const bool began = MtDoc.State() == DataSetState::Browse;
  editHeader();
  MtDoc.FieldByName(QStringLiteral("DATEGOODS")).SetAsString(codes);
  if (action) action->SetValue(letter);
  if (began) MtDoc.Post();
  stored_.Header.insert(QStringLiteral("DATEGOODS"), codes);
  setHeaderState(state);
}

// ---- the silent check of a stored document

int RegDocVBS0Model::CheckDocument(int id, QString& errorText) {
  // A document that another workstation holds for editing is neither corrected nor checked.
  if (dm_.IsDocLockedByOther(id, 1)) {
    errorText = lockWarning(id);
    return storedState(ibqGetDocState, id).value_or(-5);
  }
  const bool lockedBefore = dm_.IsDocLockedByMe(id, 1);
  // This attachment holds one lock of the kind: the check takes it from the operator's open
  // document while it writes the checked one, and gives it back when done.
  const int operatorDoc = lockedBefore ? id : dm_.DocLockedByMe(1);
  struct Release {
    RegDocVBS0Model& m;
    int id;
    bool keep;
    int giveBack;
    ~Release() {
      // The lock this check took goes; one that this program held before stays.
      if (keep) return;
      try {
        m.dm_.UnlockDoc(id, 1);
        if (giveBack >= 0 && !m.dm_.LockDoc(giveBack, 1))
          LogError(QStringLiteral("Блокировка документа %1 перешла к другому пользователю во время проверки документа %2")
                       .arg(giveBack)
                       .arg(id));
      } catch (const std::exception& e) {
        LogError(QString::fromUtf8(e.what()));
      }
      if (m.heldLock_ == id) m.heldLock_ = -1;
    }
  } release{*this, id, lockedBefore, operatorDoc};

  // 2. and 3.
  CheckNalogFlag(IBSqlListVBS0, id, true);
  if (!CheckDocSum(IBSqlListVBS0, id)) LogSumMismatch(id);
  // 4.
  SetTypePayDoc(TTypePayDoc::tpdUnknown);
  FDocItem->Close(false);
  LocateById(id);
  LoadDocument();
  if (!headerHasRow()) return storedState(ibqGetDocState, id).value_or(-5);
  if (FAccessMode == 2) {
    // Another workstation took the document while it was read.
    errorText = lockWarning_;
    const int state = StateDocCode();
    FDocItem->Close(false);
    return state;
  }
  // 5.
  switch (StateDocCode()) {
    case -2:
      editHeader();
      MtDoc.FieldByName(QStringLiteral("STATEDOCCODE")).SetAsInteger(-1);
      MtDoc.Post();
      CheckAndSave(false, errorText);
      break;
    case -1:
      CheckAndSave(false, errorText);
      break;
    case 0:
      if (FDocItem->IsOpen(true) && SignCount() == 0) CheckAndSave(false, errorText);
      break;
    default:
      break;
  }
  // 6.
  const int state = StateDocCode();
  FDocItem->Close(false);
  return state;
}
