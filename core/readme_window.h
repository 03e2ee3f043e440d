#pragma once
// The note that comes with a loaded program update; its user loads the note into RxRichEdit
// and shows the window modally.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "core/form_storage.h"

class TFormShowReadme : public QDialog {
  Q_OBJECT
 public:
  explicit TFormShowReadme(QWidget* parent = nullptr);

  QLabel* LbReadmeFile;
  QTextEdit* RxRichEdit;
  QPushButton* Button1;  // "Закрыть"
  QPushButton* Button2;  // "Прекратить установку", hidden
  FormStorage* FormStor;
};
