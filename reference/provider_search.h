#pragma once
// "Поиск поставщика" of the providers register: account rows of providers and of collection
// bodies found by account, bank code and name, each matched as contained, as a beginning or as
// an ending. A provider's row opens in the search's own provider editor, kept with the window
// until the program ends.
#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "data/query.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/orvane_form.h"

class FormStorage;
class TfrmProvider;

enum class SearchMatch { Contains, StartsWith, EndsWith };

// The search conditions: the text as the log and the tests read it, the text that is executed
// with a bound value for each condition, and those values, in the order account, bank, name.
struct ProviderSearchConditions {
  QString text;
  QString boundText;
  QStringList values;
  bool empty() const { return values.isEmpty(); }
};
ProviderSearchConditions BuildProviderSearch(const QString& name, SearchMatch nameMatch, const QString& bank, SearchMatch bankMatch,
                                             const QString& account, SearchMatch accountMatch);
// The statement with every "2=2" replaced by the conditions.
QString ProviderSearchStatement(const QString& statement, const QString& conditions);

class TFrmSearchProvider : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TFrmSearchProvider(QWidget* owner = nullptr);
  ~TFrmSearchProvider() override;

  // The window's named statement texts; "sql" is the search.
  QHash<QString, QString> SQLs;

  QLineEdit* edName;
  QLineEdit* edBank;
  QLineEdit* edAccount;
  QRadioButton* rbName[3];
  QRadioButton* rbBank[3];
  QRadioButton* rbAccount[3];
  QPushButton* btnFind;
  QPushButton* btnClear;
  QPushButton* btnOpen;
  QAction* acFind;
  QAction* acClear;
  QAction* acOpen;
  QAction* acClose;
  QAction* acFontSmall;
  QAction* acFontMedium;
  QAction* acFontLarge;
  data::Query ibqSearch;
  data::DataSource dsSearch{&ibqSearch};
  TDBGridEh* dbgSearch;
  FormStorage* FS;

  ProviderSearchConditions Conditions() const;
  void acFindExecute();
  void acClearExecute();
  void acOpenExecute();
  // The editor that "Открыть" shows modally; tests answer it.
  std::function<void(TfrmProvider& editor)> RunEditor;
  TfrmProvider* Editor() const { return editor_.get(); }

  void UpdateActions() override;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;

 private:
  void setupColumns();
  void cellParams(TColCellParamsEh& params);
  void applyFont(int size);
  void savePlacement();
  void restorePlacement();
  std::unique_ptr<TfrmProvider, TFormDeleter> editor_;
  int fontSize_ = 8;
};

// The register's kept search window, made on first use; freed at the program's end before the
// database closes.
TFrmSearchProvider* ProviderSearchWindow();
void ReleaseProviderSearchWindow();
