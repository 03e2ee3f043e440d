#pragma once
// "Выбор классификации из справочников": the off-budget register windows pick the codes of
// one group, or of all ten, from the four classification directories. One window is made on
// first use and kept; the directories it shows are the program's (paydocs/classif_directories.h),
// which the save routines check rows against.
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "core/form_storage.h"
#include "data/memtable.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/orvane_form.h"
#include "paydocs/classif_directories.h"

class TFormSelectClassif : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TFormSelectClassif(QWidget* owner = nullptr);
  ~TFormSelectClassif() override;

  // The directories shown: the chapters, the functional, programme and economic groups.
  TClassifDirectories& Dirs() const;
  data::MemTable& MTChapter() const { return Dirs().MTChapter; }
  data::MemTable& MTSect() const { return Dirs().MTSect; }
  data::MemTable& MTProg() const { return Dirs().MTProg; }
  data::MemTable& MTArticle() const { return Dirs().MTArticle; }
  // The selection row: the ten codes as small integers.
  data::MemTable MTClassif;

  data::DataSource DsChapter, DsSect, DsProg, DsArticle, DsClassif;
  QTabWidget* PageC;
  QWidget* TsChapter;
  QWidget* TsSect;
  QWidget* TsProg;
  QWidget* TsArticle;
  TDBGridEh* GrdChapter;
  TDBGridEh* GrdSect;
  TDBGridEh* GrdProg;
  TDBGridEh* GrdArticle;
  TDBGridEh* GrdClassif;
  QWidget* PnlSelect;
  QPushButton* SpeedButton1;  // "Выбрать"
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QSlider* TrBrFont;
  FormStorage* FS;
  TDBGridEhList* GridList = nullptr;

  // 0 to 3: the page of that group alone, without the selection; 4: every page with the
  // selection grid and its panel.
  void SetMode(int mode);
  // The codes of the active page's group, from its directory's current row, into the
  // selection row.
  void SpeedButton1Click();
  void PageCChange();
  // A "0" in red; the columns of the active page's group on light yellow, the others white.
  void GrdClassifGetCellParams(const TColumnEh& column, TColCellParamsEh& params) const;
  void TrBrFontChange();

  // The checks of the save routines, over the directories.
  bool LocateGroup(data::DataSet* row, int group) { return Dirs().LocateGroup(row, group); }
  bool RowClassifKnown(data::DataSet* row, QString& text, QString& codes) { return Dirs().RowClassifKnown(row, text, codes); }
  bool RowChapterKnown(data::DataSet* row, QString& text, QString& codes) { return Dirs().RowChapterKnown(row, text, codes); }
  bool RowsClassifKnown(data::DataSet* rows, QString& text, QString& codes) { return Dirs().RowsClassifKnown(rows, text, codes); }
  bool RowsChapterKnown(data::DataSet* rows, QString& text, QString& codes) { return Dirs().RowsChapterKnown(rows, text, codes); }
  static bool RowCodesEmpty(data::DataSet* row, bool withChapter) { return TClassifDirectories::RowCodesEmpty(row, withChapter); }

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  void FormDestroy() override;
  void hideEvent(QHideEvent* event) override;

 private:
  QList<TDBGridEh*> directoryGrids() const { return {GrdChapter, GrdSect, GrdProg, GrdArticle}; }
  void bindDirectories();
  void saveGrids();
};

// The one window, made on first use (its directories read then) and kept.
TFormSelectClassif& SelectClassifForm();
// Frees it (tests; a new connection).
void FreeSelectClassifForm();
extern TFormSelectClassif* FormSelectClassif;
