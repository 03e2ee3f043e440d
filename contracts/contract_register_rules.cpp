#include "contracts/contract_register_rules.h"

#include <algorithm>

#include "common/colour.h"
#include "common/winutils.h"
#include "core/fileutils.h"

namespace contract_register {

namespace {
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(160, 160, 164);
const QColor kNonResident(255, 255, 242);
}  // namespace

bool RegisterState(int state) { return state == 1 || state == 4 || state == 6 || state == 9; }
bool AgreementsAllowed(int state) { return state == 0 || state == 1 || state == 4 || state == 9; }
bool KindChangeAllowed(int state) { return state == 0 || state == -3 || state == -1; }

RegisterEnabling Enabling(const RegisterFacts& f) {
  const ListFacts& c = f.contracts;
  const ListFacts& a = f.agreements;
  RegisterEnabling e;
  e.edit = c.HasRows() && c.state <= 0;
  e.remove = e.edit && !a.HasRows();
  e.copy = c.HasRows();
  e.copyNextYear = f.nextYearAllowed && c.HasRows();
  e.createEDoc = c.HasRows() && c.state == 0;
  e.saveToXml = e.createEDoc;
  e.loadXml = c.open;
  e.showRegister = c.HasRows() && RegisterState(c.state) && f.recordHasRows;
  e.refresh = c.HasRows();
  e.search = c.HasRows();
  e.filter = c.HasRows() || c.filtered;
  e.saveAsAgreement = c.HasRows() && a.open && a.rows == 0 && KindChangeAllowed(c.state);
  e.newAgreement = c.HasRows() && AgreementsAllowed(c.state);
  e.editAgreement = a.HasRows() && a.state <= 0;
  e.removeAgreement = e.editAgreement;
  e.copyAgreement = a.HasRows();
  e.copyAgreementNextYear = f.nextYearAllowed && a.HasRows();
  e.createEDocAgreement = a.HasRows() && a.state == 0;
  e.saveAgreementToXml = e.createEDocAgreement;
  e.showRegisterAgreement = a.HasRows() && RegisterState(a.state);
  e.refreshAgreement = a.HasRows();
  e.searchAgreement = a.HasRows();
  e.filterAgreement = a.HasRows() || a.filtered;
  e.saveAsContract = a.HasRows() && c.open && KindChangeAllowed(a.state);
  e.gotoContract = c.open && c.rows == 0 && a.HasRows();
  return e;
}

QColor Tint(const QColor& color, int weight) {
  return ColorFromBGR(BlendColors(ColorToBGR(color), ColorToBGR(kWhite), weight));
}

Look ListRowLook(int state, bool nonResident) {
  // Every painted cell asks: the tints are mixed once.
  static const QColor grey = Tint(kGrey, 55), blue = Tint(kBlue, 25), red = Tint(kRed, 25), green = Tint(kGreen, 25);
  const QColor& plain = nonResident ? kNonResident : kWhite;
  switch (state) {
    case -3: return {grey, kBlack};
    case -1: return {plain, kRed};
    case 0: return {plain, kGreen};
    case 1: return {plain, kBlack};
    case 4: return {blue, kBlue};
    case 6: return {red, kRed};
    case 9: return {green, kGreen};
    default: return {};
  }
}

QColor SortedCellBackground(const QColor& rowBackground, const QColor& gridBase) {
  const QColor base = rowBackground.isValid() ? rowBackground : gridBase;
  return ColorFromBGR(OffsetColor(ColorToBGR(base), 15));
}

Look DetailsLook(int state) {
  switch (state) {
    case -3: return {Tint(kGrey, 55), kBlack};
    case -1: return {kWhite, kRed};
    case 0: return {kWhite, kGreen};
    case 4: return {Tint(kBlue, 25), kBlue};
    case 6: return {Tint(kRed, 25), kRed};
    case 9: return {Tint(kGreen, 25), kGreen};
    default: return {kWhite, kBlack};
  }
}

Look PickDetailsLook(int state) {
  switch (state) {
    case -1: return {kWhite, kRed};
    case 0: return {kWhite, kBlue};
    case 6: return {Tint(kRed, 25), kRed};
    case 9: return {Tint(kGreen, 25), kGreen};
    default: return {kWhite, kBlack};
  }
}

QColor SumFooterColor() { return QColor(255, 255, 235); }
QColor ContractListColor() { return QColor(253, 248, 236); }
QColor AgreementListColor() { return QColor(241, 247, 241); }

QString ProposedXmlFileName(const QString& folder, const QString& ownerUnp) {
  QString dir = folder;
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return UniqueFileName(dir + QStringLiteral("KI_") + ownerUnp + QStringLiteral("000.xml"));
}

LoadOutcome LoadResultOutcome(int result) {
  switch (result) {
    case 0: return {QStringLiteral(" - успешно."), 3, false};
    case -3: return {QStringLiteral("Файл не загружен.\n\rПредназначен для другой организации."), 1, true};
    case -2: return {QStringLiteral("Файл не загружен.\n\rНеверный формат загружаемого документа."), 1, true};
    default: return {QStringLiteral("Ошибка загрузки документа."), 1, true};
  }
}

QString LoadNoticeLine(const QString& path) {
  return QStringLiteral("Загрузка КИ из файла  -  ") + path + QLatin1Char(':');
}

QString EditorCaption(EditorMode mode) {
  QString tail;
  switch (mode) {
    case EditorMode::NewContract: tail = QStringLiteral("НОВЫЙ"); break;
    case EditorMode::EditContract: tail = QStringLiteral("РЕДАКТИРОВАНИЕ"); break;
    case EditorMode::CopyContract: tail = QStringLiteral("НОВЫЙ (Копия)"); break;
    case EditorMode::EditAgreement: tail = QStringLiteral("РЕДАКТИРОВАНИЕ (доп соглашение)"); break;
    case EditorMode::CopyAgreement: tail = QStringLiteral("НОВЫЙ (доп. соглашение копия)"); break;
    case EditorMode::NewAgreement: tail = QStringLiteral("НОВЫЙ (доп. соглашение)"); break;
  }
  return QStringLiteral("Краткая информация об условиях договора - ") + tail;
}

bool IsAgreementMode(EditorMode mode) {
  return mode == EditorMode::EditAgreement || mode == EditorMode::CopyAgreement || mode == EditorMode::NewAgreement;
}

QString KindLabel(EditorMode mode) {
  return IsAgreementMode(mode) ? QStringLiteral("ДОП. СОГЛАШЕНИЕ") : QStringLiteral("ДОГОВОР");
}

QColor KindColor(EditorMode mode) { return IsAgreementMode(mode) ? AgreementListColor() : ContractListColor(); }

PaneSplit InitialSplit(int clientHeight, bool detailsShown) {
  PaneSplit s;
  s.listPane = detailsShown ? clientHeight * 2 / 3 : clientHeight;
  s.contractList = s.listPane / 2;
  return s;
}

PaneSplit DetailsShownSplit(int windowHeight, int statusBarHeight) {
  PaneSplit s;
  s.listPane = (windowHeight - 2 * statusBarHeight) / 10 * 6;
  s.contractList = s.listPane / 2;
  return s;
}

PaneSplit ListPaneResized(int newListPane, int oldListPane, int oldContractList) {
  PaneSplit s;
  s.listPane = std::max(newListPane, 240);
  const double share = oldListPane > 0 ? double(oldContractList) / oldListPane : 0.5;
  s.contractList = std::max(int(s.listPane * share), 120);
  return s;
}

}  // namespace contract_register
