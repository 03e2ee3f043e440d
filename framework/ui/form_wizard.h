#pragma once
// The step-by-step window the program's wizards stand on. Two page layouts: a "big" one with
// a picture strip on the left (welcome, stop and result pages, in pcBig) and a "small" one
// with a white header (the working pages, in pcSmall). A table of steps says for each page
// which page Back and Next go to and which caption and explanation it shows; a page without
// a next page finishes the wizard. The progress page runs a long work procedure while the
// window stays responsive and can be cancelled, with a counter and the time left.
//
//   class TfrmWizardClearDB : public TfrmWizard {
//     // constructor: its own pages, e.g. tsChoose on pcSmall
//     void FormCreate() override {
//       TfrmWizard::FormCreate();
//       AddStep(nullptr, tsBigPage1, tsChoose, "Очистка БД", "...");
//       AddStep(tsBigPage1, tsChoose, tsSmallProgress, "", "");
//       AddStep(nullptr, tsSmallProgress, tsBigInfoPage, "", "");
//       AddStep(nullptr, tsBigInfoPage, nullptr, "", "");
//       GoToPage(tsBigPage1);
//     }
//     void PageChanged(QWidget* old, QWidget* now) override {
//       TfrmWizard::PageChanged(old, now);
//       if (now == tsSmallProgress && RunProgress([this](QObject*) { ClearData(); })) GoToPage(tsBigInfoPage);
//     }
//   };
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>
#include <vector>

#include "core/clock.h"
#include "framework/ui/orvane_form.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TStdDialogResizeBar;
class TStdPanel;

// "\Software\Pellidor\%s\<product name>\Forms\": the first placeholder is the caller's, the
// product name is filled in on first use.
QString FormsRegistryPrefix();

// The text of the time left at a percentage of a progress bar after some time: empty at 0 %,
// "N мин." from a minute on, "N сек." in steps of five seconds, "менее 5 сек." under four.
QString WizardTimeLeftText(int percent, int barMaximum, qint64 elapsedMs);

// One step of the step table.
struct TStep {
  QWidget* Prev = nullptr;  // the page Back goes to; none: Back disabled
  QWidget* Page = nullptr;  // the page the step describes
  QWidget* Next = nullptr;  // the page Next goes to; none: Next reads "&Готово" and finishes
  QString Caption;          // shown in the captions when not empty
  QString Info;             // shown in the explanations when not empty
};

class TSteps {
 public:
  int Count() const { return int(items_.size()); }
  TStep& operator[](int i) { return items_[size_t(i)]; }
  const TStep& operator[](int i) const { return items_[size_t(i)]; }
  int Add(const TStep& step);
  // The first step of the page, -1 for none.
  int IndexOfPage(const QWidget* page) const;
  void Clear() { items_.clear(); }

 private:
  std::vector<TStep> items_;
};

class TfrmWizard : public TOrvaneForm {
  Q_OBJECT
 public:
  enum { mrNone = 0, mrOk = 1, mrCancel = 2 };
  using TWork = std::function<void(QObject* sender)>;

  explicit TfrmWizard(QWidget* owner = nullptr);
  ~TfrmWizard() override;

  // Components, named as the wizards know them.
  TStdDialogResizeBar* pnlResizeBar;
  QPushButton* btnPrev;
  QPushButton* btnNext;
  QPushButton* btnCancel;
  TStdPanel* pnlBackground;
  QStackedWidget* pcWizard;
  QWidget* tsBig;
  TStdPanel* imgBig;
  QWidget* pnlBig1;
  QWidget* pnlBig2;
  QLabel* lblBigCaption;
  QLabel* lblBigInfo;
  QWidget* pnlBig;
  QStackedWidget* pcBig;
  QWidget* tsBigPage1;
  QWidget* tsBigStopPage;
  QLabel* imgStop;
  QPlainTextEdit* memStop;
  QWidget* tsBigInfoPage;
  QPlainTextEdit* memBigInfo;
  QWidget* pnlBig3;
  QLabel* lblBigHint;
  QWidget* tsMedium;
  QWidget* tsSmall;
  QWidget* shSmall;
  TStdPanel* pbSmall;
  QLabel* imgSmall;
  QLabel* lblSmallCaption;
  QLabel* lblSmallInfo;
  QWidget* pnlSmall;
  QStackedWidget* pcSmall;
  QWidget* tsSmallPage1;
  QWidget* tsSmallProgress;
  QLabel* lblProgressStep;
  QLabel* lblProgressComment;
  QLabel* lblProgressTime;
  QProgressBar* pbProgressTotal;
  QTableWidget* sgOtherInfo;
  QAction* acPrev;
  QAction* acNext;
  QAction* acCancel;
  QAction* acSelectAll;
  QAction* acUnselectAll;
  QMenu* pmSelect;
  QAction* miSelectAll;
  QAction* miUnselectAll;

  TSteps Steps;
  // Set by Cancel while the progress page is shown; work procedures test it between units.
  bool Cancelled = false;
  QDateTime StartTime;
  int ProgressPosition = 0;
  int ProgressTotal = 0;  // set by the work procedure before it starts counting
  int ProgressPercent = 0;
  QDateTime LastTextTime;

  // The time source of the progress run; tests give a clock they move by hand.
  void SetClock(const Clock* clock) { clock_ = clock ? clock : &SystemClock::instance(); }
  QDateTime Now() const { return clock_->now(); }

  // mrOk when the wizard finished, mrCancel when it was cancelled, mrNone while it runs.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result);

  // Before every page change; may replace the target (none: finish).
  virtual void PageChanging(QWidget* currentPage, QWidget*& newPage);
  // After every page change.
  virtual void PageChanged(QWidget* oldPage, QWidget* newPage);
  // FormsRegistryPrefix followed by the window's class name and "\".
  virtual QString GetRegistryPath();
  virtual void SaveSettings() {}
  virtual void LoadSettings() {}
  // Ticks or clears every item; ticking a list where none is selected selects the first.
  virtual void CheckAll(QTreeWidget* listView, bool value);
  // Ticks or clears the visible, enabled check boxes whose parent is the control.
  virtual void CheckChildBoxes(QWidget* parent, bool value);
  virtual void SetStartTime(const QDateTime& time);
  // Shows the progress page and runs the work; true when it ran to its end uncancelled.
  virtual bool RunProgress(const TWork& work);
  virtual void StepProgress();
  virtual void ShowProgressText();
  virtual void UpdateProgressText();
  // Shows the page and waits until the user leaves it or a modal result is set; then the
  // wizard goes back to the page it came from. The result is the modal result (0 when the
  // page was left otherwise).
  virtual int ShowPageModal(QWidget* page);
  virtual int AddStep(QWidget* prev, QWidget* page, QWidget* next, const QString& caption, const QString& info);

  // The shown page of the innermost page control under pcWizard's active page; none on the
  // empty tsMedium.
  QWidget* GetCurrentPage() const;
  void GoToPage(QWidget* page);
  QWidget* GetNextPage() const;
  QWidget* GetPrevPage() const;
  void SetProgress(int position);
  // Which items of a list are ticked, by their data values, in the forms settings file:
  // section the window's name, key the list's name and "_Data".
  void LoadListViewChecks(QTreeWidget* listView);
  void SaveListViewChecks(QTreeWidget* listView);

  // Handlers.
  virtual void acPrevClick();
  virtual void acPrevUpdate();
  virtual void acNextClick();
  virtual void acNextUpdate();
  virtual void acCancelExecute();
  virtual void acCancelUpdate();
  // Sorts a list by the clicked column (kept in the list's Tag), always ascending.
  void ListViewColumnClick(QTreeWidget* listView, int column);
  // Integers by their difference, other texts without regard to letter case.
  static int ListViewCompare(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column);

  void UpdateActions() override;

  // The pictures of the side strip and the header, drawn by the program.
  static QPixmap Picture(const QString& name);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  void FormDestroy() override;
  void FormPaint();
  void pbSmallPaint();
  void imgBigPaint();

  void done(int result) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildBigLayout();
  void buildSmallLayout();
  static void processMessages();

  const Clock* clock_ = &SystemClock::instance();
  int modalResult_ = mrNone;
  int pageModalDepth_ = 0;
};
