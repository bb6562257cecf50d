// SPDX-License-Identifier: MIT
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "gui/window/welcome.h"

// Checks the Welcome dialog from the outside: its text with the formatting, and the result left by
// each way of closing it. Each test builds its own dialog and finds the children by object name,
// so renaming textEdit or buttonBox makes the lookup return null and the test fail there. Qt Test
// calls init before each test function, so the rule about warnings holds for both.
class TestWelcome : public QObject {
  Q_OBJECT

 private slots:
  // QMetaObject::connectSlotsByName merely warns when a slot named for a signal finds no partner.
  // Turning that warning into a failure keeps a renamed widget from leaving a dead slot behind.
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("No matching signal"))); }

  void helpPage() {
    Welcome welcome;
    QCOMPARE(welcome.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(welcome.size(), QSize(210, 300));
    auto* text = welcome.findChild<QTextEdit*>(QStringLiteral("textEdit"));
    QVERIFY(text != nullptr);
    QVERIFY(text->isReadOnly());
    QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);

    const QStringList expected = {
        "Brantel Calc", "", "Math Constants:", "pi, e", "", "Elementary Math:", "+, -, *, /, ^", "",
        "Trigonometric functions:", "sin, sinh, asin, cos, cosh, acos, tan, tanh, atan", "",
        "Exponential functions:", "exp, ln, lg, sqrt", "", "System functions:", "exit, quit, print", "",
        "Brantel Softwares:", ""};
    QStringList paragraphs;
    const QTextDocument* document = text->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      paragraphs << block.text();
      QCOMPARE(block.blockFormat().topMargin(), 0.0);
      QCOMPARE(block.blockFormat().bottomMargin(), 0.0);
      QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
               block.blockNumber() == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    QCOMPARE(paragraphs, expected);

    const QTextBlock title = document->begin();
    QCOMPARE(title.begin().fragment().charFormat().fontPointSize(), 12.0);
    QCOMPARE(title.begin().fragment().charFormat().fontWeight(), 600);
    // Block numbers start at 0, so 17 is the "Brantel Softwares:" entry of the list above; a
    // paragraph added before it shifts the number.
    const QTextBlock maker = document->findBlockByNumber(17);
    QStringList pieces;
    // Iterating a block yields one fragment per run of equal character format, so the line falls
    // into four pieces, the grey space among them.
    for (auto it = maker.begin(); !it.atEnd(); ++it) {
      const QTextFragment piece = it.fragment();
      pieces << QStringLiteral("%1/%2/%3")
                    .arg(piece.text())
                    .arg(piece.charFormat().fontWeight())
                    .arg(piece.charFormat().foreground().color().name());
    }
    QCOMPARE(pieces, QStringList({"Brantel/600/#000000", " /600/#c0c0c0", "Softwares/600/#000000", ":/400/#000000"}));
  }

  void okAcceptsAndEscapeRejects() {
    Welcome welcome;
    welcome.show();
    auto* box = welcome.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(box != nullptr);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok);
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(welcome.result(), int(QDialog::Accepted));
    QVERIFY(!welcome.isVisible());

    // The same dialog is shown again, so Rejected has to replace the Accepted left by the first
    // closing.
    welcome.show();
    QTest::keyClick(&welcome, Qt::Key_Escape);
    QCOMPARE(welcome.result(), int(QDialog::Rejected));
    QVERIFY(!welcome.isVisible());
  }
};

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
