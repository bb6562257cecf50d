// SPDX-License-Identifier: MIT
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/keypad/keypad.h"

// Builds a fresh Keypad in each test and checks it through what Qt exposes: object names,
// captions, layouts, the buttonPressed signal and the accessible texts. A table with one row per
// button drives the main test, which finds the button by name, checks its place in the column
// layouts, then clicks it and reads the value the signal carried. The other tests look at the form
// as a whole and at what a screen reader is told. Object names tie all of this together, so
// renaming a button or layout in the form breaks the lookups here.
class TestKeypad : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs init before every test function and every data row, and drops the pattern again
  // afterwards. Qt logs this warning when it connects slots by name and finds no signal for one,
  // so a renamed button whose slot no longer fits fails the test.
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("No matching signal"))); }

  void buttons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<Keypad::Button>("value");
    // The name serves twice, as the tag of the data row and as the object name the test looks up.
    const auto row = [](const char* name, const QString& caption, int column, int line, Keypad::Button value) {
      QTest::newRow(name) << QString::fromLatin1(name) << caption << column << line << value;
    };
    row("KeyBackspace", "<", 0, 0, Keypad::ButtonBackspace);
    row("KeyClear", "C", 1, 0, Keypad::ButtonClear);
    row("KeyPi", QString(QChar(0x03C0)), 2, 0, Keypad::ButtonPi);
    row("KeySqrt", QString(QChar(0x221A)), 3, 0, Keypad::ButtonSqrt);
    row("KeyLeftPar", "(", 0, 1, Keypad::ButtonLeftPar);
    row("KeyRightPar", ")", 1, 1, Keypad::ButtonRightPar);
    row("KeyE", "e", 2, 1, Keypad::ButtonE);
    row("KeyPower", "^", 3, 1, Keypad::ButtonPower);
    row("key7", "7", 0, 2, Keypad::Button7);
    row("key8", "8", 1, 2, Keypad::Button8);
    row("key9", "9", 2, 2, Keypad::Button9);
    row("KeyDivide", QString(QChar(0x00F7)), 3, 2, Keypad::ButtonDivide);
    row("key4", "4", 0, 3, Keypad::Button4);
    row("key5", "5", 1, 3, Keypad::Button5);
    row("key6", "6", 2, 3, Keypad::Button6);
    row("KeyTimes", "*", 3, 3, Keypad::ButtonTimes);
    row("key1", "1", 0, 4, Keypad::Button1);
    row("key2", "2", 1, 4, Keypad::Button2);
    row("key3", "3", 2, 4, Keypad::Button3);
    row("KeyMinus", "-", 3, 4, Keypad::ButtonMinus);
    row("key0", "0", 0, 5, Keypad::Button0);
    row("KeyDot", ".", 1, 5, Keypad::ButtonDot);
    row("KeyEquals", "=", 2, 5, Keypad::ButtonEquals);
    row("KeyPlus", "+", 3, 5, Keypad::ButtonPlus);
  }

  void buttons() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(Keypad::Button, value);

    Keypad keypad;
    auto* button = keypad.findChild<QPushButton*>(name);
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->shortcut().isEmpty());

    // The first column has no number and the others count from 2: column 3 is "verticalLayout_4".
    const QString columnName =
        column == 0 ? QStringLiteral("verticalLayout") : QStringLiteral("verticalLayout_%1").arg(column + 1);
    auto* layout = keypad.findChild<QVBoxLayout*>(columnName);
    QVERIFY(layout != nullptr);
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(layout->count(), 6);
    // indexOf gives -1 for a widget the layout does not hold, so this checks the column as well as
    // the row.
    QCOMPARE(layout->indexOf(button), row);

    QSignalSpy spy(&keypad, &Keypad::buttonPressed);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<Keypad::Button>(), value);
  }

  void form() {
    Keypad keypad;
    QCOMPARE(keypad.objectName(), QStringLiteral("Keypad"));
    QCOMPARE(keypad.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(keypad.size(), QSize(403, 172));
    // Four columns of six buttons.
    QCOMPARE(keypad.findChildren<QPushButton*>().size(), 24);
  }

  // A screen reader says each button's meaning, not its glyph: the digits
  // as digits, every other button in words.
  void buttonsAreNamedInWords() {
    Keypad keypad;
    for (const QPushButton* button : keypad.findChildren<QPushButton*>()) {
      const QString name = button->accessibleName();
      // An empty name must not pass as digits, which the loop below would otherwise leave true;
      // with no letters either, it fails the check.
      bool digits = !name.isEmpty();
      qsizetype longestWord = 0;
      qsizetype word = 0;
      for (const QChar c : name) {
        digits = digits && c.isDigit();
        // Anything but a letter starts the count again, so a lone letter such as "e" reaches only
        // 1 and fails, while "Divide" reaches 6.
        word = c.isLetter() ? word + 1 : 0;
        longestWord = std::max(longestWord, word);
      }
      QVERIFY2(digits ? name == button->text() : longestWord >= 2, qPrintable(button->objectName() + ": " + name));
    }
    QCOMPARE(keypad.findChild<QPushButton*>(QStringLiteral("KeyDivide"))->accessibleName(), QStringLiteral("Divide"));
    QVERIFY(!keypad.findChild<QPushButton*>(QStringLiteral("KeySqrt"))->accessibleDescription().isEmpty());
  }
};

QTEST_MAIN(TestKeypad)
#include "tst_keypad.moc"
