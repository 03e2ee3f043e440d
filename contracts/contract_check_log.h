#pragma once
// Where the checks of a contract-terms record write their report: a line with its colour,
// point size and weight. The rich-text log of the check window, a recording log for tests,
// or none at all (the checks then run silently).
#include <QColor>
#include <QString>
#include <vector>

class QTextEdit;

class IContractCheckLog {
 public:
  virtual ~IContractCheckLog() = default;
  virtual void WriteLine(const QString& text, int size, bool bold, const QColor& color) = 0;
};

// Appends one line to a rich-text control: its colour, size and weight, a first-line indent of
// 10 pixels, the control's previous format kept for what follows, scrolled to the end.
void WriteLogLine(QTextEdit* logEdit, const QString& text, int size, bool bold, const QColor& color);

class TTextEditCheckLog : public IContractCheckLog {
 public:
  explicit TTextEditCheckLog(QTextEdit* edit) : edit_(edit) {}
  void WriteLine(const QString& text, int size, bool bold, const QColor& color) override {
    WriteLogLine(edit_, text, size, bold, color);
  }

 private:
  QTextEdit* edit_;
};

class TRecordingCheckLog : public IContractCheckLog {
 public:
  struct Line {
    QString text;
    int size = 0;
    bool bold = false;
    QColor color;
  };
  std::vector<Line> Lines;
  void WriteLine(const QString& text, int size, bool bold, const QColor& color) override {
    Lines.push_back({text, size, bold, color});
  }
  QStringList Texts() const {
    QStringList out;
    for (const Line& l : Lines) out << l.text;
    return out;
  }
};
