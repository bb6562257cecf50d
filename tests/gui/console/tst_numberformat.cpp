// SPDX-License-Identifier: MIT
// The engine writes numbers without Qt; they must read exactly as
// QString::number(x, 'g', 15) writes them.
#include <QRandomGenerator>
#include <QTest>
#include <bit>
#include <cmath>
#include <functional>

#include "script/runtime/format.h"

using Sampler = std::function<double(QRandomGenerator&)>;
// Test tables store their cells by metatype, so this lets a sampler be a column of its own.
Q_DECLARE_METATYPE(Sampler)

class TestNumberFormat : public QObject {
  Q_OBJECT

 private slots:
  void matchesQt_data() {
    QTest::addColumn<Sampler>("sample");
    QTest::addColumn<int>("count");
    // Raw bit patterns also reach NaNs, infinities and subnormal numbers, which arithmetic on
    // ordinary values rarely gives.
    QTest::newRow("random bit patterns")
        << Sampler([](QRandomGenerator& random) { return std::bit_cast<double>(random.generate64()); }) << 300000;
    QTest::newRow("random magnitudes") << Sampler([](QRandomGenerator& random) {
      return (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-30, 30));
    }) << 200000;
    // Values with at most 17 significant digits, many of them exact ties at the 15th.
    QTest::newRow("short decimals") << Sampler([](QRandomGenerator& random) {
      // For example 100000 * 1e10 + 5 is 1000000000000005, whose 16th digit is a lone 5: a tie
      // when cut to 15 digits.
      const double mantissa = double(random.bounded(1, 1000000)) * 1e10 + double(random.bounded(0, 100000000)) +
                              (random.bounded(2) != 0 ? 0.5 : 0.0);
      return mantissa * std::pow(10.0, random.bounded(-25, 10));
    }) << 200000;
    QTest::newRow("integers") << Sampler([](QRandomGenerator& random) {
      // The shift of 0 to 62 bits varies the magnitude. Unshifted values can have the top bit set
      // and so turn negative; a shift of 62 leaves 0 to 3.
      return double(qint64(random.generate64() >> random.bounded(0, 63)));
    }) << 100000;
    QTest::newRow("powers of ten and neighbours") << Sampler([](QRandomGenerator& random) {
      // The exponent runs from -320, a subnormal, to 308, the last power of ten a double can hold.
      const double power = std::pow(10.0, random.bounded(-320, 309));
      switch (random.bounded(4)) {
        case 0: return power;
        case 1: return std::nextafter(power, 0.0);
        case 2: return std::nextafter(power, HUGE_VAL);
        default: return -power;
      }
    }) << 20000;
  }

  void matchesQt() {
    QFETCH(Sampler, sample);
    QFETCH(int, count);
    QRandomGenerator random(20261215);
    int mismatches = 0;
    for (int i = 0; i < count; ++i) {
      const double x = sample(random);
      const QString expected = QString::number(x, 'g', 15);
      const QString actual = QString::fromStdString(script::formatNumber(x));
      // The counter is raised only when the texts differ. Five mismatches are printed, but all are
      // counted for the check after the loop.
      if (actual != expected && ++mismatches <= 5) {
        qWarning("%.17g (0x%llx): engine %s, Qt %s", x, std::bit_cast<unsigned long long>(x), qPrintable(actual),
                 qPrintable(expected));
      }
    }
    QCOMPARE(mismatches, 0);
  }

  void specialValues() {
    // These sit at the changes of notation: 1e-4 is written out while 1e-5 takes an exponent, and
    // 999999999999999.5 rounds up to 1e+15.
    for (const double x : {0.0, -0.0, HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan(""), 1e15, 1e-5, 1e-4,
                           999999999999999.5, 1000000000000005.0, 100000000000000.5, 0.1 + 0.2}) {
      QCOMPARE(QString::fromStdString(script::formatNumber(x)), QString::number(x, 'g', 15));
    }
  }
};

QTEST_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
