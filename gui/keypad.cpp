// SPDX-License-Identifier: MIT
#include "gui/keypad.h"

#include "ui_keypad.h"

// Turns a click on any of the 24 form buttons into one buttonPressed signal that carries the
// button's enumerator. The keypad knows nothing of the input line: MainWindow receives the signal
// and looks up the effect in its own table. setupUi() must run before any click can arrive, since
// it makes both the buttons and their connections.
Keypad::Keypad(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Keypad>()) {
  // Builds the buttons and connects their clicked() to the slots below by name.
  ui->setupUi(this);
}

// Stands after ui_keypad.h, because deleting the form object needs its complete type.
Keypad::~Keypad() = default;

// The slot name must be on_, the button's object name, then _clicked, with case kept ("key0" but
// "KeyPlus"); after a rename on one side the button would do nothing.
void Keypad::on_key0_clicked() { emit buttonPressed(Button0); }
void Keypad::on_key1_clicked() { emit buttonPressed(Button1); }
void Keypad::on_key2_clicked() { emit buttonPressed(Button2); }
void Keypad::on_key3_clicked() { emit buttonPressed(Button3); }
void Keypad::on_key4_clicked() { emit buttonPressed(Button4); }
void Keypad::on_key5_clicked() { emit buttonPressed(Button5); }
void Keypad::on_key6_clicked() { emit buttonPressed(Button6); }
void Keypad::on_key7_clicked() { emit buttonPressed(Button7); }
void Keypad::on_key8_clicked() { emit buttonPressed(Button8); }
void Keypad::on_key9_clicked() { emit buttonPressed(Button9); }
void Keypad::on_KeyPlus_clicked() { emit buttonPressed(ButtonPlus); }
void Keypad::on_KeyMinus_clicked() { emit buttonPressed(ButtonMinus); }
void Keypad::on_KeyTimes_clicked() { emit buttonPressed(ButtonTimes); }
void Keypad::on_KeyDivide_clicked() { emit buttonPressed(ButtonDivide); }
void Keypad::on_KeySqrt_clicked() { emit buttonPressed(ButtonSqrt); }
void Keypad::on_KeyPower_clicked() { emit buttonPressed(ButtonPower); }
void Keypad::on_KeyDot_clicked() { emit buttonPressed(ButtonDot); }
// Inserts "=" in MainWindow's table; it does not evaluate.
void Keypad::on_KeyEquals_clicked() { emit buttonPressed(ButtonEquals); }
void Keypad::on_KeyLeftPar_clicked() { emit buttonPressed(ButtonLeftPar); }
void Keypad::on_KeyRightPar_clicked() { emit buttonPressed(ButtonRightPar); }
void Keypad::on_KeyBackspace_clicked() { emit buttonPressed(ButtonBackspace); }
void Keypad::on_KeyClear_clicked() { emit buttonPressed(ButtonClear); }
void Keypad::on_KeyPi_clicked() { emit buttonPressed(ButtonPi); }
void Keypad::on_KeyE_clicked() { emit buttonPressed(ButtonE); }
