#include "edocs/archive_actions.h"

#include "edocs/edoc_kinds.h"

namespace {

int intOf(const data::DataSet& list, const char* name) {
  const data::Field* f = list.FindField(QLatin1String(name));
  return f ? f->AsInteger() : 0;
}

// Controls are told nothing while the walk moves; they hear everything once at its end, also
// after an error.
struct ControlsSuspended {
  data::DataSet& list;
  explicit ControlsSuspended(data::DataSet& l) : list(l) { list.DisableControls(); }
  ~ControlsSuspended() { list.EnableControls(); }
};

}  // namespace

EDocRowSnapshot SnapshotOfRow(const data::DataSet& list) {
  EDocRowSnapshot row;
  if (!list.Active() || list.IsEmpty()) return row;
  row.present = true;
  row.groupingLevel = intOf(list, "GROUPINGLEVEL");
  row.stateDocCode = intOf(list, "STATEDOCCODE");
  row.signCount = intOf(list, "SIGNCOUNT");
  row.domenFrom = intOf(list, "DOMENFROM");
  row.docId = intOf(list, "DOCID");
  if (const data::Field* code = list.FindField(QStringLiteral("EDOCCODE"))) row.eDocCode = code->AsString().trimmed();
  return row;
}

EDocActionStates EDocActionRules(const EDocActionFacts& f) {
  EDocActionStates s;
  const EDocRowSnapshot& m = f.main;
  const EDocRowSnapshot& l = f.linked;
  s.delEDoc = m.present && m.stateDocCode <= 0 && m.groupingLevel == 0;
  s.copyEDoc = m.present && m.groupingLevel == 0 && f.printServer;
  s.saveToFile = s.copyEDoc;
  s.saveDataToFile = s.copyEDoc;
  const bool mayMain = f.mayRegister && f.cryptBudget && m.present;
  s.sign = mayMain && (m.domenFrom == 0 || m.domenFrom == kDomainOrganisation || m.domenFrom == kDomainOtherParties) &&
           m.signCount <= 0;
  s.unEcp = mayMain && m.stateDocCode == 0 && (m.signCount == 1 || m.groupingLevel == 1);
  s.checkEcp = f.mayRegister && m.present && m.signCount > 0;
  s.addTTNAct = m.present && m.eDocCode == QLatin1String("235");
  const int kind = m.present ? EDocKindOf(m.eDocCode.toInt()) : 0;
  s.openDoc = kind == 4 || kind == 10 || kind == 11;
  s.itemCopyEDoc = l.present && f.printServer;
  s.itemSign = f.mayRegister && f.cryptBudget && l.present &&
               (l.domenFrom == kDomainOrganisation || l.domenFrom == kDomainOtherParties) && l.signCount <= 0;
  s.addTTNActFromLink = l.present && l.eDocCode == QLatin1String("235");
  return s;
}

int EDocSignWalk::value(const char* field) const { return intOf(list_, field); }

void EDocSignWalk::SignOrUnsignRows(bool sign, const QList<data::Bookmark>& marked) {
  const ControlsSuspended suspended(list_);
  if (marked.isEmpty()) {
    if (list_.Active() && !list_.IsEmpty()) ProcessGroupRow(sign);
    return;
  }
  for (const data::Bookmark row : marked) {
    if (!list_.BookmarkValid(row)) continue;
    list_.GotoBookmark(row);
    ProcessGroupRow(sign);
  }
}

void EDocSignWalk::ProcessGroupRow(bool sign) {
  const int level = value("GROUPINGLEVEL");
  if (level == 0) {
    SignOrUnsignOne(sign);
    StepSameKind();
    return;
  }
  StepSameKind();
  for (;;) {
    if (list_.Eof() || value("GROUPINGLEVEL") == level) break;
    if (value("GROUPINGLEVEL") == 0) SignOrUnsignOne(sign);
    if (!StepSameKind()) break;
  }
}

void EDocSignWalk::SignOrUnsignOne(bool sign) {
  if (!services_.IsCryptDocBudget(value("BUDGET"))) return;
  const int signs = value("SIGNCOUNT");
  int most = value("MAXSIGNCOUNT");
  if (most == 0) most = 1;
  const QString code = list_.FieldByName(QStringLiteral("EDOCCODE")).AsString().trimmed();
  if (sign) {
    if (signs >= most) return;
    if (services_.SignEDoc(value("ID")) && code == QLatin1String("1")) services_.UpdateDocCRC(value("DOCID"));
    return;
  }
  if (signs == 0) return;
  const int kind = EDocKindOf(code.toInt());
  if (kind != 0 && kind != 10 && kind != 11) services_.CreateDocEDoc(value("DOCID"), code.toInt());
  else services_.RemoveEDocSigns(value("ID"));
}

bool EDocSignWalk::StepSameKind() {
  const QString code = list_.FieldByName(QStringLiteral("EDOCCODE")).AsString();
  list_.Next();
  if (list_.FieldByName(QStringLiteral("EDOCCODE")).AsString() == code) return true;
  list_.Prior();
  return false;
}
