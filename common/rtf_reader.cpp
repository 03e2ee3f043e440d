#include "common/rtf_reader.h"

#include <QColor>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include "common/codec.h"

namespace {

enum class Destination { Text, Skip, ColourTable };

// What a group carries of its surroundings; a closing brace brings the outer state back.
struct GroupState {
  Destination destination = Destination::Text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 0;  // 0: the document's default size
  int foreground = -1;  // an index of the colour table, -1: the default colour
  int background = -1;
  int unicodeSkip = 1;  // \ucN: fallback characters after a \uN
  Qt::Alignment alignment = Qt::AlignLeft;
};

// Destinations whose text is not part of the body.
bool IsSkippedDestination(const QByteArray& word) {
  static const char* const kWords[] = {
      "fonttbl",   "stylesheet", "info",      "pict",        "object",     "header",       "headerl",
      "headerr",   "headerf",    "footer",    "footerl",     "footerr",    "footerf",      "footnote",
      "listtable", "listoverridetable",       "revtbl",      "rsidtbl",    "generator",    "themedata",
      "colorschememapping",      "latentstyles",             "datastore",  "xmlnstbl",     "filetbl",
      "pgdsctbl",  "fldinst",    "bkmkstart", "bkmkend",     "nonshppict", "shppict",      "shp",
      "mmathPr",   "userprops",  "docvar",    "template",    "annotation", "atnid",        "atnauthor",
      "comment",   "xe",         "tc",        "txe",         "author",     "operator",     "title",
      "subject",   "keywords",   "company",   "doccomm",     "creatim",    "revtim",       "printim",
      "buptim",    "listtext",   "pntext",    "pntxta",      "pntxtb",     "field0",       "wgrffmtfilter",
  };
  for (const char* w : kWords)
    if (word == w) return true;
  return false;
}

class RtfParser {
 public:
  RtfParser(QTextDocument& document, const QByteArray& rtf) : rtf_(rtf), cursor_(&document) {}

  void Run() {
    cursor_.beginEditBlock();
    const qsizetype n = rtf_.size();
    while (pos_ < n) {
      const char c = rtf_[pos_++];
      switch (c) {
        case '{':
          flush();
          stack_.append(state_);
          starred_ = false;
          break;
        case '}':
          flush();
          // A last entry without its closing semicolon still counts.
          if (state_.destination == Destination::ColourTable && colourSet_) endColour();
          if (!stack_.isEmpty()) state_ = stack_.takeLast();
          skipLeft_ = 0;
          starred_ = false;
          break;
        case '\\':
          control();
          break;
        case '\r':
        case '\n':
          break;
        default:
          character(win1251::toChar(static_cast<unsigned char>(c)));
          break;
      }
    }
    flush();
    cursor_.endEditBlock();
  }

 private:
  void control() {
    const qsizetype n = rtf_.size();
    if (pos_ >= n) return;
    const char c = rtf_[pos_];
    if (isLetter(c)) {
      QByteArray word;
      while (pos_ < n && isLetter(rtf_[pos_])) word += rtf_[pos_++];
      bool hasParam = false;
      int param = 0;
      bool negative = false;
      if (pos_ < n && rtf_[pos_] == '-') {
        negative = true;
        ++pos_;
      }
      qint64 value = 0;
      while (pos_ < n && rtf_[pos_] >= '0' && rtf_[pos_] <= '9') {
        hasParam = true;
        if (value < 1000000000) value = value * 10 + (rtf_[pos_] - '0');
        ++pos_;
      }
      param = int(negative ? -value : value);
      if (pos_ < n && rtf_[pos_] == ' ') ++pos_;
      word_(word, hasParam, param);
      return;
    }
    ++pos_;
    switch (c) {
      case '\'': {
        const QByteArray hex = rtf_.mid(pos_, 2);
        pos_ += hex.size();
        bool ok = hex.size() == 2;
        const int byte = ok ? hex.toInt(&ok, 16) : 0;
        if (ok) character(win1251::toChar(static_cast<unsigned char>(byte)));
        break;
      }
      case '\\':
      case '{':
      case '}':
        character(QChar::fromLatin1(c));
        break;
      case '~':
        character(QChar(0x00A0));
        break;
      case '_':
        character(QChar(0x2011));
        break;
      case '*':
        starred_ = true;
        break;
      case '\r':
      case '\n':
        word_("par", false, 0);
        break;
      default:  // \- (optional hyphen), \: and the like: nothing to show
        break;
    }
  }

  void word_(const QByteArray& word, bool hasParam, int param) {
    const bool on = !hasParam || param != 0;
    if (starred_) {
      starred_ = false;
      // A destination marked \* that a reader does not know is to be passed over whole.
      flush();
      state_.destination = Destination::Skip;
      return;
    }
    if (word == "bin") {
      // Binary data of that many bytes, which may hold braces of its own.
      pos_ += qMax(0, param);
      return;
    }
    if (IsSkippedDestination(word)) {
      flush();
      state_.destination = Destination::Skip;
      return;
    }
    if (word == "colortbl") {
      flush();
      state_.destination = Destination::ColourTable;
      colours_.clear();
      colourSet_ = false;
      red_ = green_ = blue_ = 0;
      return;
    }
    if (state_.destination == Destination::ColourTable) {
      int* component = word == "red" ? &red_ : word == "green" ? &green_ : word == "blue" ? &blue_ : nullptr;
      if (component) {
        *component = param;
        colourSet_ = true;
      }
      return;
    }
    if (state_.destination == Destination::Skip) return;

    if (skipLeft_ > 0 && word != "u") {
      // A control word stands for one character of a \uN fallback.
      --skipLeft_;
      return;
    }
    if (word == "u") {
      const int code = param < 0 ? param + 65536 : param;
      skipLeft_ = 0;
      character(QChar(char16_t(code)));
      skipLeft_ = state_.unicodeSkip;
      return;
    }
    if (word == "uc") {
      state_.unicodeSkip = qMax(0, param);
      return;
    }
    if (word == "par" || word == "row") {
      flush();
      cursor_.insertBlock(blockFormat());
      return;
    }
    if (word == "pard") {
      flush();
      state_.alignment = Qt::AlignLeft;
      cursor_.setBlockFormat(blockFormat());
      return;
    }
    if (word == "ql" || word == "qr" || word == "qc" || word == "qj") {
      flush();
      state_.alignment = word == "qr"   ? Qt::AlignRight
                         : word == "qc" ? Qt::AlignHCenter
                         : word == "qj" ? Qt::AlignJustify
                                        : Qt::AlignLeft;
      cursor_.setBlockFormat(blockFormat());
      return;
    }
    const struct {
      const char* word;
      char16_t ch;
    } kSymbols[] = {{"line", QChar::LineSeparator}, {"tab", u'\t'},      {"cell", u'\t'},   {"emdash", 0x2014},
                    {"endash", 0x2013},             {"bullet", 0x2022},  {"lquote", 0x2018}, {"rquote", 0x2019},
                    {"ldblquote", 0x201C},          {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
    for (const auto& s : kSymbols) {
      if (word == s.word) {
        character(QChar(s.ch));
        return;
      }
    }
    // Character formatting: a change ends the run before it.
    GroupState next = state_;
    if (word == "b") next.bold = on;
    else if (word == "i") next.italic = on;
    else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" || word == "ulwave")
      next.underline = on;
    else if (word == "ulnone") next.underline = false;
    else if (word == "fs") next.halfPoints = hasParam ? qMax(0, param) : 0;
    else if (word == "cf") next.foreground = param;
    else if (word == "cb" || word == "highlight" || word == "chcbpat") next.background = param;
    else if (word == "plain") {
      next.bold = next.italic = next.underline = false;
      next.halfPoints = 0;
      next.foreground = next.background = -1;
    } else {
      return;  // a word this reader does not know
    }
    flush();
    state_ = next;
  }

  void character(QChar c) {
    switch (state_.destination) {
      case Destination::Skip:
        return;
      case Destination::ColourTable:
        if (c == u';') endColour();
        return;
      case Destination::Text:
        break;
    }
    if (skipLeft_ > 0) {
      --skipLeft_;
      return;
    }
    run_ += c;
  }

  void endColour() {
    colours_.append(colourSet_ ? QColor(qBound(0, red_, 255), qBound(0, green_, 255), qBound(0, blue_, 255)) : QColor());
    colourSet_ = false;
    red_ = green_ = blue_ = 0;
  }

  QColor colour(int index) const { return index >= 0 && index < colours_.size() ? colours_[index] : QColor(); }

  QTextBlockFormat blockFormat() const {
    QTextBlockFormat f;
    f.setAlignment(state_.alignment);
    return f;
  }

  void flush() {
    if (run_.isEmpty()) return;
    QTextCharFormat f;
    f.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(state_.italic);
    f.setFontUnderline(state_.underline);
    if (state_.halfPoints > 0) f.setFontPointSize(state_.halfPoints / 2.0);
    const QColor fg = colour(state_.foreground);
    if (fg.isValid()) f.setForeground(fg);
    const QColor bg = colour(state_.background);
    if (bg.isValid()) f.setBackground(bg);
    cursor_.insertText(run_, f);
    run_.clear();
  }

  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  const QByteArray& rtf_;
  qsizetype pos_ = 0;
  QTextCursor cursor_;
  GroupState state_;
  QList<GroupState> stack_;
  QString run_;
  bool starred_ = false;
  int skipLeft_ = 0;
  QList<QColor> colours_;
  bool colourSet_ = false;
  int red_ = 0, green_ = 0, blue_ = 0;
};

}  // namespace

bool LoadRtf(QTextDocument& document, const QByteArray& rtf) {
  document.clear();
  if (!rtf.trimmed().startsWith("{\\rtf")) return false;
  RtfParser(document, rtf).Run();
  return true;
}
