#pragma once
// What a payment register window's model tells its window, and the one thing it asks of it.
// Editors are named by their object names ("dbeProviderUNN", "dbgScores",
// "FramePayDocRef.Grd" ...). Without a window (the silent check, tests) the model runs alone:
// an editor's text is then the display text of the header field it is bound to.
#include <QString>
#include <optional>

// Which part of the window's look follows a change of the model.
enum class RegDocLook {
  Access,              // read-only or editable look, the access mode, the info panel's colour
  Kind,                // the kind shaping of the actual-beneficiary editors
  ActualBeneficiary,   // the colours of the actual beneficiary's editors, its status combo
  BeneficiaryStatus,   // the beneficiary status combo and its text
  Identification,      // the identification mode and its editors
  PurposeCodes,        // the two purpose-code combos, their items and hints
  Purpose,             // the purpose memo's text and caret
  Source,              // the source-of-funds panels, their combo and the remainder editor
  StatusBar,           // the texts of the status panels
  Caption,             // the window caption
  Rows,                // the rows grid's footer and its group column
};

class RegDocView {
 public:
  virtual ~RegDocView() = default;
  // The text the operator sees in the editor; none: the bound field's display text.
  virtual std::optional<QString> EditorText(const QString& editor) {
    (void)editor;
    return std::nullopt;
  }
  // A failed check at its editor: scrolled into view, the balloon "Ошибка !!!" with the
  // text, and the focus when the editor can take it.
  virtual void ReportAt(const QString& editor, const QString& text) {
    (void)editor;
    (void)text;
  }
  // The focus to an editor after a failed field check that asks for it.
  virtual void FocusEditor(const QString& editor) { (void)editor; }
  // The info label over the editors: the last error text, shown while there is one.
  virtual void ShowInfo(const QString& text, bool visible) {
    (void)text;
    (void)visible;
  }
  virtual void LooksChanged(RegDocLook what) { (void)what; }
  // The rows grid's in-place editing through the grid services of the contracts module
  // (TDMContractsAddInfo::BeginGridEdit and EndGridEdit); the grid ("dbgScores") is the window's.
  virtual void BeginGridEdit(const QString& grid) { (void)grid; }
  virtual void EndGridEdit(const QString& grid) { (void)grid; }
};
