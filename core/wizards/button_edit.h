#pragma once
// An edit with a small "..." button inside its right edge, for a file or folder name that is
// typed or chosen in a dialog: the button only raises ButtonClick, the owner opens the dialog.
#include <QLineEdit>

class QToolButton;

class TButtonEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TButtonEdit(QWidget* parent = nullptr);

  QToolButton* Button() const { return button_; }

 Q_SIGNALS:
  void ButtonClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* button_;
};
