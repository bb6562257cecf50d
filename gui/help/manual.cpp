// SPDX-License-Identifier: MIT
#include "gui/help/manual.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "frontend/builtins.h"

namespace {

// Builds the manual once, in the constructor: text() loads the Markdown resource and swaps the
// line holding this mark for generated entries, and the browser renders the result. showAt() then
// only searches that rendered document, so an entry can be found by name only if it became a level
// 3 heading. The mark is just the start of its line; whatever follows it there is replaced too.
const QString entriesMark = QStringLiteral("<!-- built-in names");

}  // namespace

Manual::Manual(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser) {
  setObjectName(QStringLiteral("manual"));
  setWindowTitle(tr("Brantel Calc Manual"));
  setAccessibleName(tr("Manual"));
  browser_->setObjectName(QStringLiteral("manualText"));
  browser_->setAccessibleName(tr("Manual"));
  browser_->setOpenExternalLinks(true);
  browser_->setMarkdown(text());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  const QFontMetrics metrics(browser_->font());
  resize(metrics.averageCharWidth() * 84, metrics.lineSpacing() * 36);
}

QString Manual::text() {
  QFile file(QStringLiteral(":/docs/manual.md"));
  QString manual = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  const qsizetype mark = manual.indexOf(entriesMark);
  if (mark >= 0) {
    const qsizetype lineEnd = manual.indexOf(QLatin1Char('\n'), mark);
    // The line feed goes with the mark: a mark at 10 and a feed at 40 replace 31 characters.
    // Without a feed, everything to the end is replaced.
    manual.replace(mark, (lineEnd < 0 ? manual.size() : lineEnd + 1) - mark,
                   QString::fromStdString(frontend::manualEntries()));
  }
  return manual;
}

// The cursor starts at the beginning of the document, so an empty or unknown name shows the top.
void Manual::showAt(const QString& name) {
  QTextCursor at(browser_->document());
  if (!name.isEmpty()) {
    for (QTextBlock block = browser_->document()->begin(); block.isValid(); block = block.next()) {
      if (block.blockFormat().headingLevel() == 3 && block.text() == name) {
        // The heading selected, so that it stands out where it is shown.
        at = QTextCursor(block);
        at.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        break;
      }
    }
  }
  // Shown before the entry's position is measured, since that depends on the width the text wraps
  // to.
  show();
  raise();
  activateWindow();
  // Setting the cursor scrolls by itself, just far enough to reveal it, so the scroll bar is set
  // afterwards.
  browser_->setTextCursor(at);
  // The entry at the top, not just somewhere in view.
  const int top = int(browser_->document()->documentLayout()->blockBoundingRect(at.block()).top());
  browser_->verticalScrollBar()->setValue(top);
  browser_->setFocus(Qt::OtherFocusReason);
}

// Escape closes it, as a help window does (the text passes Escape on).
void Manual::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
