// SPDX-License-Identifier: MIT
#include "gui/keypad/keypad.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPushButton>
#include <array>

#include "ui_keypad.h"

namespace {

// What each button is called for a screen reader, which would otherwise read
// its glyph ("÷", "√") or nothing; and, where the name does not say it all,
// what the button does. The captions stay as they are.
struct Spoken {
  const char* button;
  const char* name;
  const char* description;
};

constexpr std::array<Spoken, 24> spoken{{
    {"key0", "0", nullptr},
    {"key1", "1", nullptr},
    {"key2", "2", nullptr},
    {"key3", "3", nullptr},
    {"key4", "4", nullptr},
    {"key5", "5", nullptr},
    {"key6", "6", nullptr},
    {"key7", "7", nullptr},
    {"key8", "8", nullptr},
    {"key9", "9", nullptr},
    {"KeyPlus", QT_TRANSLATE_NOOP("Keypad", "Plus"), nullptr},
    {"KeyMinus", QT_TRANSLATE_NOOP("Keypad", "Minus"), nullptr},
    {"KeyTimes", QT_TRANSLATE_NOOP("Keypad", "Multiply"), nullptr},
    {"KeyDivide", QT_TRANSLATE_NOOP("Keypad", "Divide"), nullptr},
    {"KeySqrt", QT_TRANSLATE_NOOP("Keypad", "Square root"),
     QT_TRANSLATE_NOOP("Keypad", "Inserts sqrt() with the cursor between the parentheses")},
    {"KeyPower", QT_TRANSLATE_NOOP("Keypad", "Power"), nullptr},
    {"KeyDot", QT_TRANSLATE_NOOP("Keypad", "Decimal point"), nullptr},
    {"KeyEquals", QT_TRANSLATE_NOOP("Keypad", "Assign"),
     QT_TRANSLATE_NOOP("Keypad", "Inserts the assignment sign; it does not evaluate")},
    {"KeyLeftPar", QT_TRANSLATE_NOOP("Keypad", "Open parenthesis"),
     QT_TRANSLATE_NOOP("Keypad", "Inserts a pair of parentheses with the cursor between them")},
    {"KeyRightPar", QT_TRANSLATE_NOOP("Keypad", "Close parenthesis"), nullptr},
    {"KeyBackspace", QT_TRANSLATE_NOOP("Keypad", "Delete left"),
     QT_TRANSLATE_NOOP("Keypad", "Deletes the selection, or the character left of the cursor")},
    {"KeyClear", QT_TRANSLATE_NOOP("Keypad", "Clear input"), nullptr},
    {"KeyPi", QT_TRANSLATE_NOOP("Keypad", "Pi"), nullptr},
    {"KeyE", QT_TRANSLATE_NOOP("Keypad", "Euler's number e"), nullptr},
}};

}  // namespace

Keypad::Keypad(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Keypad>()) {
  // Builds the buttons and connects their clicked() to the slots below by name.
  ui->setupUi(this);
  for (const Spoken& key : spoken) {
    auto* button = findChild<QPushButton*>(QLatin1String(key.button));
    button->setAccessibleName(QCoreApplication::translate("Keypad", key.name));
    if (key.description != nullptr) button->setAccessibleDescription(QCoreApplication::translate("Keypad", key.description));
  }
  setAccessibleName(tr("Keypad"));
  // A screen reader reads the buttons in the order of the keypad's children,
  // which the form makes column by column; row by row reads as the keypad
  // looks. (Raising a widget moves it to the end of that order; the buttons
  // do not overlap, so nothing else changes.)
  const QLayout* columns[] = {ui->verticalLayout, ui->verticalLayout_2, ui->verticalLayout_3, ui->verticalLayout_4};
  for (int row = 0; row < columns[0]->count(); ++row) {
    for (const QLayout* column : columns) column->itemAt(row)->widget()->raise();
  }
}

Keypad::~Keypad() = default;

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
void Keypad::on_KeyEquals_clicked() { emit buttonPressed(ButtonEquals); }
void Keypad::on_KeyLeftPar_clicked() { emit buttonPressed(ButtonLeftPar); }
void Keypad::on_KeyRightPar_clicked() { emit buttonPressed(ButtonRightPar); }
void Keypad::on_KeyBackspace_clicked() { emit buttonPressed(ButtonBackspace); }
void Keypad::on_KeyClear_clicked() { emit buttonPressed(ButtonClear); }
void Keypad::on_KeyPi_clicked() { emit buttonPressed(ButtonPi); }
void Keypad::on_KeyE_clicked() { emit buttonPressed(ButtonE); }
