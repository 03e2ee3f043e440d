#include "framework/qr_report.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/dataset.h"
#include "framework/qr_printer.h"

namespace {
constexpr double kEpsilon = 1e-6;  // millimetres
// Room left beside an auto-sized text so that no device cuts its last character.
constexpr double kAutoSizeSlack = 0.3;
}  // namespace

TQRBand::TQRBand(TQuickRep* report, TQRBandType type, double height) : BandType(type), Height(height), report_(report) {}

TQRBand::~TQRBand() = default;

TQRGroup::TQRGroup(TQuickRep* report, const QString& expression, double height)
    : TQRBand(report, TQRBandType::rbGroupHeader, height), Expression(expression) {}

TQRSubDetail::TQRSubDetail(TQuickRep* report, data::DataSet* dataSet, double height)
    : TQRBand(report, TQRBandType::rbSubDetail, height), DataSet(dataSet) {}

TQRReportBase::~TQRReportBase() = default;

// One run of the layout of a report into a printer.
class TQRLayoutRun : public TQRLayout {
 public:
  TQRLayoutRun(TQuickRep& report, TQRPrinter& printer) : rep_(report), printer_(printer), out_(printer.Report()) {}

  void Run();

  TQuickRep& Report() override { return rep_; }
  int RecordNumber() const override { return recordNumber_; }
  int RecordCount() const override { return recordCount_; }
  QDateTime Started() const override { return started_; }
  void AddShape(TQRPageItem::Kind kind, const QRectF& box, const TQRPen& pen) override {
    TQRPageItem it;
    it.kind = kind;
    it.style = out_.PenIndex(pen);
    it.x = float(box.x());
    it.y = float(box.y());
    it.w = float(box.width());
    it.h = float(box.height());
    page().Items.push_back(std::move(it));
  }
  void AddPicture(const QByteArray& picture, const QRectF& box) override {
    TQRPageItem it;
    it.kind = TQRPageItem::Picture;
    it.style = out_.PictureIndex(picture);
    it.x = float(box.x());
    it.y = float(box.y());
    it.w = float(box.width());
    it.h = float(box.height());
    page().Items.push_back(std::move(it));
  }

 private:
  struct Prepared {
    TQRPrintable* element;
    QString text;
    QRectF box;  // within the band, before the band's place on the page is known
  };
  struct GroupKeys {
    TQRGroup* group;
    std::vector<data::Field*> fields;
  };

  TQRPage& page() { return out_.Pages.back(); }
  void collect();
  void newPage();
  void finishPage(bool last);
  bool printBand(TQRBand* band);
  void prepareElement(Prepared& p);
  double pushDown(size_t first);
  void emitText(const Prepared& p, double top);
  void emitSlices(TQRBand* band, size_t first, double height);
  double cutAt(size_t first, double from, double to);
  bool lineWithin(size_t first, double from, double to);
  void addFrame(const TQRFrame& frame, const QRectF& box);
  int firstChangedGroup(int rowA, int rowB) const;
  void printRecord();
  void progress();

  TQuickRep& rep_;
  TQRPrinter& printer_;
  TQRPreparedReport& out_;
  TQRTextMeasure measure_;

  TQRBand* title_ = nullptr;
  TQRBand* pageHeader_ = nullptr;
  TQRBand* columnHeader_ = nullptr;
  TQRBand* detail_ = nullptr;
  TQRBand* pageFooter_ = nullptr;
  TQRBand* summary_ = nullptr;
  std::vector<GroupKeys> groups_;
  std::vector<TQRSubDetail*> subDetails_;
  std::unordered_map<const TQRBand*, std::vector<TQRExpr*>> mastered_;
  std::vector<bool> groupOpen_;

  double y_ = 0;
  double bottom_ = 0;
  double footerHeight_ = 0;
  double bodyTop_ = 0;  // where the page's body begins, under its headers
  bool headerPhase_ = false;
  bool bodyPrinted_ = false;  // a band of the page's body has been printed on this page
  int recordNumber_ = 0;
  int recordCount_ = 0;
  int lastPercent_ = -1;
  QDateTime started_;
  std::vector<Prepared> scratch_;
};

void TQRLayoutRun::collect() {
  for (const auto& b : rep_.Bands()) {
    TQRBand* band = b.get();
    switch (band->BandType) {
      case TQRBandType::rbTitle:
        if (!title_) title_ = band;
        break;
      case TQRBandType::rbPageHeader:
        if (!pageHeader_) pageHeader_ = band;
        break;
      case TQRBandType::rbColumnHeader:
        if (!columnHeader_) columnHeader_ = band;
        break;
      case TQRBandType::rbDetail:
        if (!detail_) detail_ = band;
        break;
      case TQRBandType::rbPageFooter:
        if (!pageFooter_) pageFooter_ = band;
        break;
      case TQRBandType::rbSummary:
        if (!summary_) summary_ = band;
        break;
      case TQRBandType::rbGroupHeader:
        if (auto* g = dynamic_cast<TQRGroup*>(band)) {
          GroupKeys keys{g, {}};
          if (!rep_.DataSet) throw TQRError(QStringLiteral("Группа отчета \"%1\" требует набора данных").arg(g->Expression));
          for (const QString& name : g->Expression.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            data::Field* f = rep_.DataSet->FindField(name.trimmed());
            if (!f) throw TQRError(QStringLiteral("Поле \"%1\" группы отчета не найдено").arg(name.trimmed()));
            keys.fields.push_back(f);
          }
          groups_.push_back(std::move(keys));
        }
        break;
      case TQRBandType::rbSubDetail:
        if (auto* s = dynamic_cast<TQRSubDetail*>(band)) subDetails_.push_back(s);
        break;
      case TQRBandType::rbGroupFooter:
      case TQRBandType::rbChild: break;
    }
  }
  groupOpen_.assign(groups_.size(), false);
  for (const auto& b : rep_.Bands())
    for (const auto& e : b->Elements()) {
      e->BeginLayout(rep_);
      if (auto* expr = dynamic_cast<TQRExpr*>(e.get())) {
        const TQRBand* master = expr->Master ? expr->Master : detail_;
        if (master) mastered_[master].push_back(expr);
      }
    }
  footerHeight_ = pageFooter_ && pageFooter_->Enabled ? pageFooter_->Height : 0;
}

void TQRLayoutRun::newPage() {
  if (!out_.Pages.empty() && rep_.pageNumber_ > 0) finishPage(false);
  TQRPage p;
  p.Width = float(rep_.Page.Width());
  p.Height = float(rep_.Page.Height());
  p.Orientation = rep_.Page.Orientation;
  out_.Pages.push_back(std::move(p));
  ++rep_.pageNumber_;
  printer_.PageAdded();
  y_ = rep_.Page.TopMargin;
  bottom_ = rep_.Page.Height() - rep_.Page.BottomMargin - footerHeight_;
  bodyPrinted_ = false;
  headerPhase_ = true;
  if (pageHeader_ && (rep_.pageNumber_ > 1 || rep_.Options.FirstPageHeader)) printBand(pageHeader_);
  if (rep_.pageNumber_ == 1) printBand(title_);
  printBand(columnHeader_);
  if (rep_.pageNumber_ > 1)
    for (size_t i = 0; i < groups_.size(); ++i)
      if (groupOpen_[i] && groups_[i].group->ReprintOnNewPage) printBand(groups_[i].group);
  headerPhase_ = false;
  bodyTop_ = y_;
}

void TQRLayoutRun::finishPage(bool last) {
  if (!pageFooter_ || (last && !rep_.Options.LastPageFooter)) return;
  y_ = rep_.Page.Height() - rep_.Page.BottomMargin - footerHeight_;
  headerPhase_ = true;
  printBand(pageFooter_);
  headerPhase_ = false;
}

void TQRLayoutRun::prepareElement(Prepared& p) {
  TQRPrintable& e = *p.element;
  p.box = QRectF(e.Left, e.Top, e.Width, e.Height);
  if (!e.HasText()) return;
  p.text = e.Value(*this);
  if (e.OnPrint) e.OnPrint(e, p.text);
  if (e.WordWrap && !e.AutoSize) {
    const QStringList lines = measure_.Wrap(e.Font, p.text, e.Width);
    p.text = lines.join(QLatin1Char('\n'));
    if (e.AutoStretch) p.box.setHeight(std::max(e.Height, lines.size() * measure_.LineHeight(e.Font)));
  } else if (e.AutoStretch) {
    const int lines = int(p.text.count(QLatin1Char('\n'))) + 1;
    p.box.setHeight(std::max(e.Height, lines * measure_.LineHeight(e.Font)));
  }
  if (e.AutoSize) {
    const double w = measure_.Width(e.Font, p.text) + kAutoSizeSlack;
    switch (e.Alignment) {
      case TQRAlignment::taLeftJustify: p.box.setWidth(w); break;
      case TQRAlignment::taRightJustify: p.box.setLeft(p.box.right() - w); break;
      case TQRAlignment::taCenter: p.box = QRectF(p.box.center().x() - w / 2, p.box.top(), w, p.box.height()); break;
    }
  }
}

void TQRLayoutRun::addFrame(const TQRFrame& f, const QRectF& b) {
  if (!f.Any()) return;
  const TQRPen pen{f.Color, f.Width, f.Style, QColor()};
  if (f.DrawTop) AddShape(TQRPageItem::Line, QRectF(b.left(), b.top(), b.width(), 0), pen);
  if (f.DrawBottom) AddShape(TQRPageItem::Line, QRectF(b.left(), b.bottom(), b.width(), 0), pen);
  if (f.DrawLeft) AddShape(TQRPageItem::Line, QRectF(b.left(), b.top(), 0, b.height()), pen);
  if (f.DrawRight) AddShape(TQRPageItem::Line, QRectF(b.right(), b.top(), 0, b.height()), pen);
}

// Each element's box goes down by the growth of every stretched element that ends above it, taken
// in the order of their tops, so growths of stacked elements add up; the band's own growth is
// the largest push.
double TQRLayoutRun::pushDown(size_t first) {
  std::vector<size_t> order;
  for (size_t i = first; i < scratch_.size(); ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [this](size_t a, size_t b) { return scratch_[a].element->Top < scratch_[b].element->Top; });
  struct Grown {
    double bottom;  // as laid out
    double push;    // what lies below it moves down by
  };
  std::vector<Grown> grown;
  double most = 0;
  for (size_t i : order) {
    Prepared& p = scratch_[i];
    const TQRPrintable& e = *p.element;
    double pushed = 0;
    for (const Grown& g : grown)
      if (g.bottom <= e.Top + kEpsilon) pushed = std::max(pushed, g.push);
    most = std::max(most, pushed);
    const double growth = p.box.height() - e.Height;
    if (e.AutoStretch && growth > kEpsilon) {
      grown.push_back(Grown{e.Top + e.Height, pushed + growth});
      most = std::max(most, pushed + growth);
    }
    p.box.translate(0, pushed);
  }
  return most;
}

void TQRLayoutRun::emitText(const Prepared& p, double top) {
  TQRPrintable& e = *p.element;
  const QRectF box = p.box.translated(rep_.Page.LeftMargin, top);
  if (e.Color.isValid()) AddShape(TQRPageItem::Rectangle, box, TQRPen{QColor(), 0, Qt::NoPen, e.Color});
  if (e.HasText()) {
    if (!p.text.isEmpty()) {
      TQRPageItem it;
      it.kind = TQRPageItem::Text;
      it.alignment = e.Alignment;
      it.flags = quint8((e.PageMacros() ? TQRPageItem::kPageMacros : 0) |
                        (e.MultiPageOnly ? TQRPageItem::kMultiPageOnly : 0));
      it.style = out_.FontIndex(e.Font);
      it.x = float(box.x());
      it.y = float(box.y());
      it.w = float(box.width());
      it.h = float(box.height());
      it.text = p.text;
      page().Items.push_back(std::move(it));
    }
  } else {
    e.PrintShape(*this, box);
  }
  addFrame(e.Frame, box);
}

bool TQRLayoutRun::printBand(TQRBand* band) {
  if (!band || !band->Enabled) return false;
  bool print = true;
  if (band->BeforePrint) band->BeforePrint(*band, print);
  if (!print) {
    if (band->AfterPrint) band->AfterPrint(*band, false);
    return false;
  }
  // The scratch list is shared by nested calls (a band may start a page, which prints the
  // page's bands), so this band's part of it is kept by position.
  const size_t first = scratch_.size();
  for (const auto& e : band->Elements())
    if (e->Enabled) scratch_.push_back(Prepared{e.get(), {}, {}});
  double height = band->Height;
  for (size_t i = first; i < scratch_.size(); ++i) prepareElement(scratch_[i]);
  if (band->StretchPushesDown) height += pushDown(first);
  for (size_t i = first; i < scratch_.size(); ++i)
    if (scratch_[i].element->AutoStretch) height = std::max(height, scratch_[i].box.bottom());
  // A band taller than a whole page's body is split across pages; any other band that does
  // not fit goes whole to the next page.
  const bool tall = !headerPhase_ && height > bottom_ - bodyTop_ + kEpsilon;
  if (!headerPhase_ && bodyPrinted_ && (band->ForceNewPage || (!tall && y_ + height > bottom_ + kEpsilon))) newPage();
  // Running values take this record before they are printed, on the page it lands on.
  auto mastered = mastered_.find(band);
  if (mastered != mastered_.end()) {
    for (TQRExpr* expr : mastered->second) expr->Accumulate();
    for (size_t i = first; i < scratch_.size(); ++i)
      if (auto* expr = dynamic_cast<TQRExpr*>(scratch_[i].element)) {
        for (TQRExpr* m : mastered->second)
          if (m == expr) {
            prepareElement(scratch_[i]);
            break;
          }
      }
  }
  if (!headerPhase_ && y_ + height > bottom_ + kEpsilon) {
    emitSlices(band, first, height);
  } else {
    const QRectF bandBox(rep_.Page.LeftMargin, y_, rep_.ContentWidth(), height);
    if (band->Color.isValid()) AddShape(TQRPageItem::Rectangle, bandBox, TQRPen{QColor(), 0, Qt::NoPen, band->Color});
    for (size_t i = first; i < scratch_.size(); ++i) emitText(scratch_[i], y_);
    addFrame(band->Frame, bandBox);
    y_ += height;
  }
  for (size_t i = first; i < scratch_.size(); ++i)
    if (auto* expr = dynamic_cast<TQRExpr*>(scratch_[i].element)) expr->Printed();
  scratch_.resize(first);
  if (!headerPhase_) bodyPrinted_ = true;
  if (band->AfterPrint) band->AfterPrint(*band, true);
  if (band->ChildBand) printBand(band->ChildBand);
  return true;
}

// The lowest place at or above `to` (within the band) where no text line of the band's
// elements is cut; `from` when none is.
double TQRLayoutRun::cutAt(size_t first, double from, double to) {
  double cut = to;
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t i = first; i < scratch_.size(); ++i) {
      const Prepared& p = scratch_[i];
      if (!p.element->HasText() || p.text.isEmpty()) continue;
      const double line = measure_.LineHeight(p.element->Font);
      if (line <= 0) continue;
      const double k = std::floor((cut - p.box.top()) / line);
      if (k < 0) continue;
      const double start = p.box.top() + k * line;
      if (k >= double(p.text.count(QLatin1Char('\n')) + 1) || start > cut - kEpsilon) continue;
      if (start + line > cut + kEpsilon) {
        cut = std::max(from, start);
        moved = cut > from;
      }
    }
  }
  return cut;
}

// Whether a whole text line of the band's elements lies between the two places (the last
// line of a text may end below the band).
bool TQRLayoutRun::lineWithin(size_t first, double from, double to) {
  for (size_t i = first; i < scratch_.size(); ++i) {
    const Prepared& p = scratch_[i];
    if (!p.element->HasText() || p.text.isEmpty()) continue;
    const double line = measure_.LineHeight(p.element->Font);
    const qsizetype lines = p.text.count(QLatin1Char('\n')) + 1;
    for (qsizetype k = 0; k < lines; ++k) {
      const double top = p.box.top() + double(k) * line;
      if (top >= from - kEpsilon && (top + line <= to + kEpsilon || to >= p.box.bottom())) return true;
      if (top > to) break;
    }
  }
  return false;
}

// Prints a band that does not fit above the page's footer part by part: each page takes what
// fits, cut between two lines of its texts, and the rest continues on the next page under
// that page's headers. Frames and backgrounds are cut with it; a line or a circle goes whole
// to the page that holds its middle.
void TQRLayoutRun::emitSlices(TQRBand* band, size_t first, double height) {
  double from = 0;
  while (from < height - kEpsilon) {
    const double room = bottom_ - y_;
    double to = from + room >= height - kEpsilon ? height : cutAt(first, from, from + room);
    if (to <= from + kEpsilon || (to < height && lineWithin(first, from, height) && !lineWithin(first, from, to))) {
      if (bodyPrinted_) {
        newPage();
        continue;
      }
      // Not even one line fits on an empty page: cut where the page ends.
      to = room > kEpsilon ? from + room : height;
    }
    const double top = y_ - from;  // the page's place of the band's top
    auto slice = [&](const QRectF& b) {
      const double t = std::max(b.top(), from), bottom = std::min(b.bottom(), to);
      return QRectF(b.left(), t, b.width(), bottom - t);
    };
    const QRectF bandBox = slice(QRectF(0, 0, rep_.ContentWidth(), height)).translated(rep_.Page.LeftMargin, top);
    if (band->Color.isValid()) AddShape(TQRPageItem::Rectangle, bandBox, TQRPen{QColor(), 0, Qt::NoPen, band->Color});
    for (size_t i = first; i < scratch_.size(); ++i) {
      const Prepared& p = scratch_[i];
      Prepared part = p;
      if (p.element->HasText()) {
        // The lines whose tops lie in this part.
        const double line = measure_.LineHeight(p.element->Font);
        const QStringList lines = p.text.split(QLatin1Char('\n'));
        QStringList here;
        double firstTop = -1;
        for (qsizetype k = 0; k < lines.size(); ++k) {
          const double lineTop = p.box.top() + double(k) * line;
          if (lineTop < from - kEpsilon || lineTop >= to - kEpsilon) continue;
          if (firstTop < 0) firstTop = lineTop;
          here << lines[k];
        }
        const bool boxHere = p.box.bottom() > from + kEpsilon && p.box.top() < to - kEpsilon;
        if (here.isEmpty() && !boxHere) continue;
        part.text = here.join(QLatin1Char('\n'));
        part.box = slice(p.box);
        if (firstTop >= 0 && firstTop > part.box.top()) part.box.setTop(firstTop);
      } else {
        const auto* shape = dynamic_cast<const TQRShape*>(p.element);
        const bool whole = shape && (shape->Shape == TQRShapeType::qrsHorLine || shape->Shape == TQRShapeType::qrsCircle);
        if (whole) {
          const double middle = p.box.center().y();
          if (middle < from - kEpsilon || middle >= to - kEpsilon) continue;
        } else {
          if (p.box.bottom() <= from + kEpsilon || p.box.top() >= to - kEpsilon) continue;
          part.box = slice(p.box);
        }
      }
      emitText(part, top);
    }
    addFrame(band->Frame, bandBox);
    y_ += to - from;
    from = to;
    if (!headerPhase_) bodyPrinted_ = true;
    if (from < height - kEpsilon) newPage();
  }
}

int TQRLayoutRun::firstChangedGroup(int rowA, int rowB) const {
  for (size_t i = 0; i < groups_.size(); ++i)
    for (data::Field* f : groups_[i].fields)
      if (f->ValueAt(rowA) != f->ValueAt(rowB)) return int(i);
  return int(groups_.size());
}

void TQRLayoutRun::printRecord() {
  printBand(detail_);
  for (TQRSubDetail* sub : subDetails_) {
    if (!sub->Enabled) continue;
    data::DataSet* ds = sub->DataSet;
    if (!ds) {
      printBand(sub->HeaderBand);
      printBand(sub);
      printBand(sub->FooterBand);
      continue;
    }
    if (!ds->Active()) continue;
    ds->First();
    if (ds->Eof() && !sub->PrintIfEmpty) continue;
    printBand(sub->HeaderBand);
    while (!ds->Eof()) {
      printBand(sub);
      ds->Next();
    }
    printBand(sub->FooterBand);
  }
}

void TQRLayoutRun::progress() {
  if (recordCount_ <= 0) return;
  const int percent = int(qint64(recordNumber_) * 100 / recordCount_);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  if (rep_.OnProgress) rep_.OnProgress(percent);
  if (printer_.OnProgress) printer_.OnProgress(percent);
}

void TQRLayoutRun::Run() {
  data::DataSet* ds = rep_.DataSet;
  if (ds && !ds->Active()) throw TQRError(QStringLiteral("Набор данных отчета \"%1\" не открыт").arg(ds->Name));
  bool go = true;
  if (rep_.BeforePrint) rep_.BeforePrint(rep_, go);
  if (!go) return;

  collect();
  // The cursor walks the records so that band events see the current one, and goes back
  // where it was. The data sets' controls are told nothing meanwhile, unless sub-detail
  // bands follow the report's data set: a detail data set follows its master through them.
  struct CursorGuard {
    data::DataSet* ds;
    bool disabled;
    data::Bookmark mark = 0;
    std::vector<data::DataSet*> details;
    CursorGuard(data::DataSet* d, bool disable) : ds(d), disabled(disable && d) {
      if (!ds) return;
      mark = ds->GetBookmark();
      if (disabled) ds->DisableControls();
    }
    ~CursorGuard() {
      for (data::DataSet* d : details) d->EnableControls();
      if (!ds) return;
      try {
        if (mark && ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
      } catch (...) {
      }
      if (disabled) ds->EnableControls();
    }
  } guard(ds, subDetails_.empty());
  for (TQRSubDetail* sub : subDetails_)
    if (sub->DataSet && sub->DataSet != ds) {
      sub->DataSet->DisableControls();
      guard.details.push_back(sub->DataSet);
    }
  if (ds) {
    recordCount_ = ds->RecordCount();
    ds->First();
    if (ds->Eof() && !rep_.PrintIfEmpty) return;
  }
  started_ = QDateTime::currentDateTime();
  rep_.pageNumber_ = 0;
  newPage();

  if (ds) {
    const int rows = ds->ViewRowCount();
    while (!ds->Eof()) {
      const int row = ds->RecNo() - 1;
      ++recordNumber_;
      const int opened = row == 0 ? 0 : firstChangedGroup(row - 1, row);
      for (size_t i = size_t(opened); i < groups_.size(); ++i) {
        groupOpen_[i] = true;
        printBand(groups_[i].group);
      }
      printRecord();
      const int closed = row + 1 >= rows ? 0 : firstChangedGroup(row, row + 1);
      for (size_t i = groups_.size(); i-- > size_t(closed);) {
        printBand(groups_[i].group->FooterBand);
        groupOpen_[i] = false;
      }
      progress();
      ds->Next();
    }
  } else if (rep_.OnNeedData) {
    for (;;) {
      bool more = false;
      rep_.OnNeedData(rep_, more);
      if (!more) break;
      ++recordNumber_;
      printRecord();
    }
  } else {
    recordNumber_ = recordCount_ = 1;
    printRecord();
  }
  printBand(summary_);
  finishPage(true);
  if (rep_.AfterPrint) rep_.AfterPrint(rep_);
}

TQuickRep::TQuickRep() = default;

TQuickRep::~TQuickRep() = default;

TQRBand* TQuickRep::AddBand(TQRBandType type, double height) {
  bands_.push_back(std::make_unique<TQRBand>(this, type, height));
  return bands_.back().get();
}

TQRGroup* TQuickRep::AddGroup(const QString& expression, double height) {
  auto g = std::make_unique<TQRGroup>(this, expression, height);
  TQRGroup* raw = g.get();
  bands_.push_back(std::move(g));
  return raw;
}

TQRSubDetail* TQuickRep::AddSubDetail(data::DataSet* dataSet, double height) {
  auto s = std::make_unique<TQRSubDetail>(this, dataSet, height);
  TQRSubDetail* raw = s.get();
  bands_.push_back(std::move(s));
  return raw;
}

TQRBand* TQuickRep::AddChild(TQRBand* parent, double height) {
  if (!parent || parent->Report() != this || parent->ChildBand)
    throw TQRError(QStringLiteral("Дочерняя полоса отчета требует полосы без дочерней"));
  bands_.push_back(std::make_unique<TQRBand>(this, TQRBandType::rbChild, height));
  TQRBand* child = bands_.back().get();
  child->ParentBand = parent;
  parent->ChildBand = child;
  return child;
}

TQRBand* TQuickRep::Band(TQRBandType type) const {
  for (const auto& b : bands_)
    if (b->BandType == type) return b.get();
  return nullptr;
}

void TQuickRep::CreatePages(TQRPrinter& printer) {
  if (laying_) throw TQRError(QStringLiteral("Отчет \"%1\" уже формируется").arg(ReportTitle));
  laying_ = true;
  struct Reset {
    TQuickRep& r;
    ~Reset() {
      r.laying_ = false;
      r.pageNumber_ = 0;
    }
  } reset{*this};
  TQRLayoutRun(*this, printer).Run();
}

void TQuickRep::Prepare() {
  if (!printer_) printer_ = std::make_unique<TQRPrinter>(this);
  printer_->Title = ReportTitle;
  printer_->Duplex = PrinterSettings.Duplex;
  printer_->Copies = PrinterSettings.Copies;
  printer_->Orientation = Page.Orientation;
  printer_->Generate();
}

void TQuickRep::Preview(const QString& section, const QString& iniFile, TPrinterOrientation orientation) {
  if (laying_) return;
  const auto printer = std::make_unique<TQRPrinter>(this);
  printer->Title = ReportTitle;
  printer->OnPreview = OnPreview;
  printer->Copies = PrinterSettings.Copies;
  printer->Duplex = PrinterSettings.Duplex;
  printer->Orientation = orientation;
  printer->Preview(section, iniFile);
}

TQRCompositeReport::TQRCompositeReport() = default;

TQRCompositeReport::~TQRCompositeReport() = default;

void TQRCompositeReport::CreatePages(TQRPrinter& printer) {
  if (OnAddReports) {
    Reports.clear();
    OnAddReports(*this);
  }
  for (TQuickRep* r : Reports)
    if (r) r->CreatePages(printer);
}

TPrinterOrientation TQRCompositeReport::PageOrientation() const {
  for (TQuickRep* r : Reports)
    if (r) return r->Page.Orientation;
  return TPrinterOrientation::poPortrait;
}

void TQRCompositeReport::Prepare() {
  if (!printer_) printer_ = std::make_unique<TQRPrinter>(this);
  printer_->Title = ReportTitle;
  printer_->Duplex = PrinterSettings.Duplex;
  printer_->Copies = PrinterSettings.Copies;
  printer_->Orientation = PageOrientation();
  printer_->Generate();
}

void TQRCompositeReport::Preview(const QString& section, const QString& iniFile) {
  printer_ = std::make_unique<TQRPrinter>(this);
  printer_->Title = ReportTitle;
  printer_->OnPreview = OnPreview;
  printer_->Copies = PrinterSettings.Copies;
  printer_->Duplex = PrinterSettings.Duplex;
  printer_->Orientation = PageOrientation();
  printer_->Preview(section, iniFile);
}
