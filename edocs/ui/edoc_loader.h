#pragma once
// The loading of one XML e-document file into the database, without its wizard: the file is
// read and prepared (an exchange contract, kind 72, gets its card rebuilt for the owner and
// the treasury office and keeps its received signatures), its signatures may be checked, and
// it is stored and handed to the contracts module.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TDM;

class TEDocLoader {
 public:
  explicit TEDocLoader(TDM& dm) : dm_(dm) {}

  // The file's envelope, prepared. Raises "Неизвестный формат файла: <path>" for a file that is
  // not XML holding a TEDoc element, and what PrepareEDoc raises.
  QByteArray LoadEDocFile(const QString& path);
  // Rebuilds the card of a kind-72 envelope with its received signatures; other kinds stay as
  // they are. Raises for a source UNP other than the owner's, for no signatures and for a data
  // part the library cannot read.
  void PrepareEDoc(QByteArray& envelope);
  // Reads and prepares the file again, checks its signatures when asked (the library's error
  // goes on, and nothing is stored), stores it and hands its id to the contracts module. The
  // result lines: "Результат загрузки ЭД:", an empty line, and once stored the file and the id.
  int LoadEDocWork(const QString& path, bool checkSignatures, QStringList& result);

  static const QString kFileFilter;

 private:
  TDM& dm_;
};
