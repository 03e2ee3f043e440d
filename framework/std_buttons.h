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

// The style properties the three controls share; each shows a changed one in recreate().
class TStdStyled {
 public:
  virtual ~TStdStyled() = default;
  THorzAlignment HorzAlignment() const { return style_.horz; }
  void SetHorzAlignment(THorzAlignment v) { set(style_.horz, v); }
  bool Ctl3D() const { return style_.ctl3D; }
  void SetCtl3D(bool v) { set(style_.ctl3D, v); }
  unsigned Styles() const { return AddButtonStyles(style_); }

 protected:
  template <typename T>
  void set(T& field, T value) {
    if (field == value) return;
    field = value;
    recreate();
  }
  virtual void recreate() = 0;
  ButtonStyle style_;
};

// ... and those of the two controls with a text of their own.
class TStdTextStyled : public TStdStyled {
 public:
  TVertAlignment VertAlignment() const { return style_.vert; }
  void SetVertAlignment(TVertAlignment v) { set(style_.vert, v); }
  bool Multiline() const { return style_.multiline; }
  void SetMultiline(bool v) { set(style_.multiline, v); }
};

class TStdButton : public QPushButton, public TStdTextStyled {
  Q_OBJECT
 public:
  explicit TStdButton(QWidget* parent = nullptr);

 private:
  void recreate() override;
};

class TStdCheckBox : public QCheckBox, public TStdTextStyled {
  Q_OBJECT
 public:
  explicit TStdCheckBox(QWidget* parent = nullptr);
  bool ButtonLike() const { return style_.buttonLike; }
  void SetButtonLike(bool v) { set(style_.buttonLike, v); }

 private:
  void recreate() override;
};

class TStdGroupBox : public QGroupBox, public TStdStyled {
  Q_OBJECT
 public:
  explicit TStdGroupBox(QWidget* parent = nullptr);

 private:
  void recreate() override;
};
