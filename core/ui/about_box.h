#pragma once
// "О программе": the product, its copyright, the program file's version, date and size, the
// maker's web page and whether the program runs with administrator rights.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "core/ui/version_info.h"

class TGradient;

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAbout(QWidget* parent = nullptr);

  TGradient* Gradient;
  QLabel* imgIcon;
  QLabel* lblProductName;
  QLabel* lblCopyright;
  QLabel* lblFileVersionCap;
  QLabel* lblFileVersion;
  QLabel* lblFileDateCap;
  QLabel* lblFileDate;
  QLabel* lbSizeFileDescr;
  QLabel* LbFileSize;
  QLabel* Label3;
  QLabel* Label2;
  QLabel* lblLink;
  QPushButton* btnOk;
  TVersionInfo* VerInfo;

  // The labels from the version facts.
  void FillLabels();
  // The size in groups of three digits separated by blanks.
  static QString GroupedSize(qint64 size);
  // The maker's web page: key "MakerSite" of the deployment file's section "Deployment".
  static QString MakerWebAddress();
  // Opens the maker's page in the web browser.
  void OpenLink();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool faded_ = false;
};

// The one about box while it is open.
extern TfrmAbout* frmAbout;
void ShowAboutBox();
