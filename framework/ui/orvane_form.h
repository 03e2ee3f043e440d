#pragma once
// What the program's own base windows share: handlers of creation, showing, closing and
// destruction that descendants override (calling the inherited handler first, then adding
// their own steps), the periodic update of their actions, and the creation that runs the
// creation handler once the whole window exists.
//
//   auto w = CreateForm<TfrmProviders>();   // constructs, then runs FormCreate
//   w->exec();                              // FormShow when shown, FormClose when closed
//                                           // FormDestroy when w lets go of the window
// Descendants declare Q_OBJECT, so that their class name (the window's name, its settings
// sections) is their own.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

class QAbstractButton;
class QAction;

class TOrvaneForm : public QDialog {
  Q_OBJECT
 public:
  explicit TOrvaneForm(QWidget* owner = nullptr);
  ~TOrvaneForm() override;

  // Runs FormCreate once. A window shown before it ran runs it at its first show. A window
  // without a name takes its class's name without the leading "T" (TfrmPlan: frmPlan).
  void Create();
  bool IsCreated() const { return created_; }
  // Runs FormDestroy once and deletes the window.
  static void Free(TOrvaneForm* form);

  // The update handlers of the window's actions; run while the window is shown (as the
  // platform runs them when it is idle), after every action it executes, and by tests.
  virtual void UpdateActions() {}

 protected:
  virtual void FormCreate() {}
  virtual void FormShow() {}
  virtual void FormClose() {}
  virtual void FormDestroy() {}

  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // Escape closes the window as its close button does, so that what is kept on closing (the
  // placement, stored values) is kept then too.
  void keyPressEvent(QKeyEvent* event) override;

  // Connects the action's handler so that the actions are updated after it ran; an error it
  // raises is reported (HandleFormException).
  void OnExecute(QAction* action, std::function<void()> handler);

 private:
  bool created_ = false;
  bool destroyed_ = false;
  QTimer updateTimer_;
};

// Frees a window through TOrvaneForm::Free.
struct TFormDeleter {
  void operator()(TOrvaneForm* form) const { TOrvaneForm::Free(form); }
};
template <class T>
using TFormPtr = std::unique_ptr<T, TFormDeleter>;

// Makes a window of the class and runs its creation handler.
template <class T, class... Args>
TFormPtr<T> CreateForm(Args&&... args) {
  static_assert(std::is_base_of_v<TOrvaneForm, T>);
  TFormPtr<T> form(new T(std::forward<Args>(args)...));
  form->Create();
  return form;
}

// An exception that reached a window's handler: the application's exception handler when
// the program installed one, otherwise a message box with its text; EAbort says nothing.
void HandleFormException(QObject* sender, const std::exception& e);

// A click on the dialog's OK button runs the work and accepts the dialog; a failure of the work
// goes to HandleFormException and the dialog stays open.
void AcceptAfter(QDialog* dialog, QAbstractButton* ok, std::function<void()> work);

// A push button that stands for an action: its caption, hint, enabled state and visibility
// follow the action, and a click executes it.
void BindButtonToAction(QAbstractButton* button, QAction* action);
