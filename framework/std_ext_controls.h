#pragma once
// The size-grip bar at the bottom of dialogs and a panel that paints only through its event.
#include <QStatusBar>
#include <QWidget>
#include <functional>

class TStdDialogResizeBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit TStdDialogResizeBar(QWidget* parent = nullptr);
};

class TStdPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TStdPanel(QWidget* parent = nullptr) : QWidget(parent) {}
  std::function<void(TStdPanel* sender)> OnPaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (OnPaint) OnPaint(this);
  }
};
