#pragma once
// The key password dialog that signing and decryption show when no password is remembered.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TPasswDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPasswDlg(QWidget* parent = nullptr);

  QLabel* lbEnterPassword;
  QLineEdit* edPassword;
  QCheckBox* chbSave;
  QPushButton* btOK;
  QPushButton* btCancel;
};

// Shows the dialog modally: true on OK with the typed password (an empty one included) and
// the state of "запомнить пароль"; false on Cancel, leaving both untouched. Without a
// QApplication in the calling process, or off its thread, no window can be shown and the
// entry counts as cancelled.
bool AskKeyPassword(QString& Password, bool& Remember);
