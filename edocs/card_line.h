#pragma once
// The card line: one line of name and value pairs that the database keeps with every
// e-document (EDocCode, DomenFrom, DomenTo, DocDate, DocNum, CRC32, SignCount, FileName and
// UID, each as "name:value", joined by ";", at most 255 characters when the file name can
// be shortened enough), the signature count it holds, and the contract hook through which a
// received contract-terms e-document reaches the contracts data while mail is read.
#include <QIODevice>
#include <QString>

#include "common/vossel.h"

// True only while the mail listener processes one incoming packet file.
extern bool MailFileProcessing;

// The contracts data module's side; it registers itself when it exists.
class IContractsHook {
 public:
  virtual ~IContractsHook() = default;
  // Applies a received contract-terms e-document (kind 228) to the contract-terms records.
  virtual void ApplyContractAnswer(QIODevice& stream) = 0;
  // The key of the contract last saved or loaded (empty when none): after an answer was
  // applied, the contract it belongs to.
  virtual QString LastContractId() const { return {}; }
  // Loads a contract-terms XML file into the contracts data module: true when it was read,
  // which a kind-228 file must be before it is registered.
  virtual bool LoadContractXml(const QString& /*path*/) { return false; }
  // Takes a stored kind-228 e-document into the contract-terms records.
  virtual void ImportContractEDoc(int /*eDocId*/) {}
};
// Returns the previous hook; nullptr removes it.
IContractsHook* SetContractsHook(IContractsHook* hook);
IContractsHook* ContractsHook();

// The number of signatures of an e-document as the library lists them (the signature list
// read into signlist::TSignInfo); the stream is left at position 0.
int CountEDocSigns(QIODevice& stream, const Vossel& library = AdapterLibrary());

// The card line of an e-document stream; empty when the stream holds no card. A UID that is
// not empty stands for the envelope's Id. The stream is left at position 0.
void MakeEDocCardLine(QIODevice& stream, const QString& uid, QString& line, const Vossel& library = AdapterLibrary());

// Whether the card line of any e-document numbered so stays within its 255 characters: the
// other pairs at their longest (ten-digit kind and domains, a three-digit signature count, a
// braced GUID) and the file name shortened to its extension.
bool CardLineHoldsDocNum(const QString& docNum);
