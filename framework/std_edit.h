#pragma once
// An edit with alignment, text margins, digits-only input and a wavy underline.
#include <QColor>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QRect>
#include <functional>

class QPainter;

class TStdEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TStdEdit(QWidget* parent = nullptr);

  Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
  void SetAlignment(Qt::Alignment a);
  quint16 LeftIndent() const { return quint16(textMargins().left()); }
  void SetLeftIndent(quint16 v);
  quint16 RightIndent() const { return quint16(textMargins().right()); }
  void SetRightIndent(quint16 v);
  bool OnlyDigits() const { return onlyDigits_; }
  void SetOnlyDigits(bool on);
  bool Underlined() const { return underlined_; }
  void SetUnderlined(bool on);
  QColor UnderlineColor() const { return underlineColor_; }
  void SetUnderlineColor(const QColor& c);

  // Raised after each paint with a painter on the whole control and the text rectangle,
  // which the handler may change before the underline is drawn under it.
  std::function<void(TStdEdit* sender, QPainter& painter, QRect& rect)> OnPaint;

  virtual void PaintChanged();
  virtual void SetMouseInside(bool inside);
  virtual bool IsIntegerText() const;
  bool MouseInside() const { return mouseInside_; }

  // The underline's pixels under a text rectangle (right and bottom edges exclusive).
  static QList<QPoint> UnderlinePixels(const QRect& rect, int leftIndent, int rightIndent);
  // The text rectangle: the control less its frame, one pixel higher when there is none.
  QRect TextRect() const;

 Q_SIGNALS:
  void OnMouseEnter();
  void OnMouseLeave();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* e) override;
  void insertFromClipboard();

 private:
  void updateBackground();

  bool onlyDigits_ = false;
  bool underlined_ = false;
  QColor underlineColor_ = QColor(255, 0, 0);
  bool mouseInside_ = false;
};
