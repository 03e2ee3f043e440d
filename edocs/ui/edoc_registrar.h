#pragma once
// The registration of e-documents from files, without its dialog: the kinds the user may
// create in the organisation's domain with the current one, the receiver (the treasury office
// of the current budget and finance body), the organisation codes of the owner, and the
// registration of a received XML e-document file. The mail listener keeps one hidden
// registrar for the program's life; the registration dialog keeps one of its own.
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "data/query.h"

class TDM;
class TEDocInfo;

class TEDocRegistrar {
 public:
  // Reads the kinds, the receiver and the organisation codes once. dialogShown: the duplicate
  // number question is asked in a box (else it is a line of the main log and a refusal).
  explicit TEDocRegistrar(TDM& dm, bool dialogShown = false);

  // The mail listener's registrar over DM, created on first use and kept.
  static TEDocRegistrar& Hidden();
  // Forgets the hidden registrar (the end of the program, or a test with a new DM).
  static void ForgetHidden();

  // The kinds list: the kinds of the organisation's domain the database user may create,
  // except the program's own, ordered by name (RECID, EDOCCODE, DATEBEGIN, DOMENCODEFROM,
  // DOMENCODETO, VIEWCODE, COUNTSIGN, ISEXPENSE, FILEMASK, DATEEND, ID, NAME). Its current row
  // gives a card its signature count and view code.
  data::Query ibqEDocDetail;
  static const QString kKindsSQL;

  // The receiver: its domain (22000 unless a kind says otherwise) and the treasury office.
  int ReceiverDomainCode = 22000;
  QString ReceiverDomainName;
  QString ReceiverTreasuryCode, ReceiverUnn, ReceiverOrgName, ReceiverOrganization, ReceiverFinId;
  // The organisation codes of the owner in the budget, and the selected one (-1: none).
  QStringList OrganizationCodes;
  int SelectedOrganization = -1;

  bool ImportAfterStore = true;
  QString EDocGuid;
  QString DeliveryNoteId;
  QString ParentUid;
  QIODevice* ConsignmentXml = nullptr;  // not owned
  int StoredEDocId = -1;
  bool DialogShown = false;

  // The duplicate-number check of a card's kind and number in the owner's finance body: true
  // when it may be stored.
  bool ConfirmEDocNumber(const TEDocInfo& card);
  // Registers a received XML e-document file; the stored id, 0 when nothing was stored. Every
  // outcome is a line of the main log.
  int RegisterEDocFile(const QString& fileName);

  // Where a received file's content is kept: the program's folder in the user's data folder.
  static QString ContentFolder();

 private:
  void ReadReceiver();
  void ReadOrganizationCodes();
  void FillCard(TEDocInfo& card) const;
  void LinkConsignmentNote(const QString& docKey);
  void LinkAct(int storedId);

  TDM& dm_;
};
