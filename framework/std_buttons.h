#pragma once
// A push button, a check box and a group box with the system's alignment, multi-line and
// flat styles. AddButtonStyles gives the style bits the original windows carried; Qt takes
// what it can show of them: alignment, flatness, push-like check boxes and word wrap.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

enum THorzAlignment { haDefault, haLeft, haRight, haCenter };
enum TVertAlignment { vaDefault, vaTop, vaBottom, vaCenter };

struct ButtonStyle {
  bool ctl3D = true;
  THorzAlignment horz = haDefault;
  TVertAlignment vert = vaDefault;
  bool buttonLike = false;
  bool multiline = false;
};

// Flat 0x8000; left 0x100, right 0x200, centre 0x300; top 0x400, bottom 0x800, centre 0xC00;
// push-like 0x1000; multi-line 0x2000.
unsigned AddButtonStyles(const ButtonStyle& s);

class TStdButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TStdButton(QWidget* parent = nullptr);
  THorzAlignment HorzAlignment() const { return style_.horz; }
  void SetHorzAlignment(THorzAlignment v);
  TVertAlignment VertAlignment() const { return style_.vert; }
  void SetVertAlignment(TVertAlignment v);
  bool Multiline() const { return style_.multiline; }
  void SetMultiline(bool v);
  bool Ctl3D() const { return style_.ctl3D; }
  void SetCtl3D(bool v);
  unsigned Styles() const { return AddButtonStyles(style_); }

 private:
  void recreate();
  ButtonStyle style_;
};

class TStdCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TStdCheckBox(QWidget* parent = nullptr);
  THorzAlignment HorzAlignment() const { return style_.horz; }
  void SetHorzAlignment(THorzAlignment v);
  TVertAlignment VertAlignment() const { return style_.vert; }
  void SetVertAlignment(TVertAlignment v);
  bool Multiline() const { return style_.multiline; }
  void SetMultiline(bool v);
  bool ButtonLike() const { return style_.buttonLike; }
  void SetButtonLike(bool v);
  bool Ctl3D() const { return style_.ctl3D; }
  void SetCtl3D(bool v);
  unsigned Styles() const { return AddButtonStyles(style_); }

 private:
  void recreate();
  ButtonStyle style_;
};

class TStdGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit TStdGroupBox(QWidget* parent = nullptr);
  THorzAlignment HorzAlignment() const { return style_.horz; }
  void SetHorzAlignment(THorzAlignment v);
  bool Ctl3D() const { return style_.ctl3D; }
  void SetCtl3D(bool v);
  unsigned Styles() const { return AddButtonStyles(style_); }

 private:
  void recreate();
  ButtonStyle style_;
};
