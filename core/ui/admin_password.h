#pragma once
// The prompt for the database server administrator's password, which start-up shows when the
// stored one does not open the server's security services.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

class TFormGetPassAdm : public QDialog {
  Q_OBJECT
 public:
  explicit TFormGetPassAdm(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* EdPass;          // twelve "*" until the user types
  QToolButton* SpeedButton1;  // shows or hides the typed characters
  QPushButton* Button1;       // "Ок"

  // The twelve characters the edit starts with (a password confirmed unchanged).
  static QString Placeholder() { return QString(12, u'*'); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// True with the typed text when the prompt closed with OK; false with an empty text otherwise.
bool AskAdminPassword(QString& password);
