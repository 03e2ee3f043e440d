#pragma once
// The print server's notice window and the one routine through which every notice goes.
#include <QDialog>
#include <QStringList>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace brinly {

class TfrmAnswer : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAnswer(QWidget* parent = nullptr);

  // Replaces the memo's lines (an empty text is an empty line).
  void SetLines(const QStringList& lines);
  QStringList Lines() const;

  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  QPushButton* Button2;  // stays hidden and disabled

 public Q_SLOTS:
  void Button1Click();
  // Closing fades the window out over 500 ms where the platform can blend windows.
  void done(int result) override;

 private:
  bool fading_ = false;
};

// Shows the lines in TfrmAnswer modally, or hands them to the handler a test installed.
using NoticeHandler = std::function<void(const QStringList& lines)>;
NoticeHandler SetNoticeHandler(NoticeHandler handler);
void ShowNotice(const QStringList& lines);

}  // namespace brinly
