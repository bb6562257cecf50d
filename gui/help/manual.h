// SPDX-License-Identifier: MIT
// The manual inside the application: docs/manual.md, with an entry for
// each built-in name, in a window of its own beside the calculator.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

class Manual : public QWidget {
  Q_OBJECT

 public:
  explicit Manual(QWidget* parent = nullptr);

  // The manual's text, Markdown, built-in entries included.
  static QString text();

  // Shows the manual from the top, or at the entry of the built-in `name`
  // when it has one; the keyboard goes to the text.
  void showAt(const QString& name = QString());
  QTextBrowser* browser() const { return browser_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTextBrowser* browser_;
};
