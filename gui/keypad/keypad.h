// SPDX-License-Identifier: MIT
// The on-screen keypad: 24 buttons, each click one buttonPressed signal.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
// Declares a widget that reports clicks as enumerators, leaving their meaning to the receiver. The
// form class is only named here, so files that include this header do not need the generated
// ui_keypad.h.
class Keypad;
}

class Keypad : public QWidget {
  Q_OBJECT

 public:
  // The order is a contract: the values run from 0 to 23 and index the keyEffects table, so
  // ButtonSqrt, 14, finds "sqrt()" there. An enumerator added in the middle shifts all later ones
  // and needs its table row at the same place.
  enum Button {
    Button0,
    Button1,
    Button2,
    Button3,
    Button4,
    Button5,
    Button6,
    Button7,
    Button8,
    Button9,
    ButtonPlus,
    ButtonMinus,
    ButtonTimes,
    ButtonDivide,
    ButtonSqrt,
    ButtonPower,
    ButtonDot,
    ButtonEquals,
    ButtonLeftPar,
    ButtonRightPar,
    ButtonBackspace,
    ButtonClear,
    ButtonPi,
    ButtonE,
  };
  Q_ENUM(Button)

  explicit Keypad(QWidget* parent = nullptr);
  // Defined in the source file, where Ui::Keypad is complete, as unique_ptr requires for deletion.
  ~Keypad() override;

 signals:
  void buttonPressed(Keypad::Button button);

 private slots:
  // These must stay declared as slots, since setupUi() finds them by name through the meta-object.
  void on_key0_clicked();
  void on_key1_clicked();
  void on_key2_clicked();
  void on_key3_clicked();
  void on_key4_clicked();
  void on_key5_clicked();
  void on_key6_clicked();
  void on_key7_clicked();
  void on_key8_clicked();
  void on_key9_clicked();
  void on_KeyPlus_clicked();
  void on_KeyMinus_clicked();
  void on_KeyTimes_clicked();
  void on_KeyDivide_clicked();
  void on_KeySqrt_clicked();
  void on_KeyPower_clicked();
  void on_KeyDot_clicked();
  void on_KeyEquals_clicked();
  void on_KeyLeftPar_clicked();
  void on_KeyRightPar_clicked();
  void on_KeyBackspace_clicked();
  void on_KeyClear_clicked();
  void on_KeyPi_clicked();
  void on_KeyE_clicked();

 private:
  // Owns the form object, which holds pointers to the buttons; the buttons themselves belong to
  // this widget as Qt children.
  std::unique_ptr<Ui::Keypad> ui;
};
