#pragma once
// The registration of e-documents from files, without its dialog: the kinds the user may
// create in the organisation's domain with the current one, the receiver (the treasury office
// of the current budget and finance body), the organisation codes of the owner, and the
// registration of a received XML e-document file. The mail listener keeps one hidden
// registrar for the program's life; the registration dialog keeps one of its own and
// registers what the user chose through it.
#include <QDate>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/query.h"

class TDM;
class TEDocInfo;

// One file as the registration dialog hands it over.
struct TEDocEntry {
  QString Number;
  QDate Date;
  int Kind = 0;
  QString KindName;  // as the kind list shows it
  // The file; for a consignment note (235) the shipper's file, and the consignee's in Path2.
  QString Path, Path2;
};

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
  // The file filter of a kind without a file mask.
  static const QString kDefaultFileFilter;

  // The domains a receiver may be in (code and name), and the receiver: its domain (22000
  // unless a kind says otherwise; 0 when the kind names none of the list) and the treasury
  // office.
  struct Domain {
    int Code = 0;
    QString Name;
  };
  QList<Domain> Domains;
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

  // Positions the kinds list on the kind; false, keeping the current row, when it lacks it.
  bool LocateKind(int kind);
  // Makes the domain of that code the receiver's; false, leaving no receiver domain, when the
  // list lacks it.
  bool SetReceiverDomain(int code);
  // The file dialog's filter for the kind: "файлы (<mask>)|<mask>" with the file mask of its
  // newest details, "файлы (*.pdf)|*.pdf" when it has none.
  QString FileFilterOfKind(int kind);
  // Registers a file the user chose (the dialog's "Сохранить"): the kind's own checks, the
  // card, the duplicate-number question, the envelope stored under EDocGuid, an act linked to
  // ParentUid, a contract handed to the contracts module. The stored id, or -1 when nothing was
  // stored (every refusal is told in a box).
  int RegisterEDoc(const TEDocEntry& entry);

  TDM& DataModule() const { return dm_; }

  // Where a received file's content is kept: the program's folder in the user's data folder.
  static QString ContentFolder();

 private:
  void ReadReceiver();
  void ReadOrganizationCodes();
  void FillCard(TEDocInfo& card) const;
  QString PrepareFile(const TEDocEntry& entry, QString& madeFile);
  int StoreFile(const QString& path, TEDocInfo& card);
  void LinkConsignmentNote(const QString& docKey);
  void LinkAct(int storedId);

  TDM& dm_;
};
