// SPDX-License-Identifier: MIT
// The console: each input as it ran (">> 1+1"), and under it its result,
// its error in the console's red, or a note. Runs of blanks show as one,
// as the window shows them. The newest entries are on the page; a
// long session shows its last stretch, and earlier ones on request.
const shownAtOnce = 1000;
// A longer text shows its start and how long it is.
const longestShown = 4000;

export function shownText(text) {
  if (text.length <= longestShown) return text;
  return `${text.slice(0, longestShown)} \u2026 (${text.length.toLocaleString()} characters)`;
}

export class ConsoleView {
  constructor(element, engine) {
    this.element = element;
    this.engine = engine;
    this.first = 0;   // the first entry on the page
    this.count = 0;   // entries on the page end at this one
  }

  // Shows the entries the session has that are not shown yet.
  update() {
    this.progress('');
    const total = this.engine.entryCount();
    if (total < this.count) {
      this.clear();
    }
    if (total === this.count) return;
    const from = Math.max(this.count, total - shownAtOnce);
    if (from > this.count) {
      this.clear();
      this.first = from;
    }
    const { entries } = this.engine.entries(from);
    const atBottom = this.isAtBottom();
    const fragment = document.createDocumentFragment();
    for (const entry of entries) fragment.append(this.entryElement(entry));
    this.element.append(fragment);
    this.count = total;
    this.trim();
    this.showEarlierButton();
    if (atBottom || entries.length > 0) this.element.scrollTop = this.element.scrollHeight;
  }

  // A typed line's entry, the session's `total`th: shown as it came, or,
  // should the console lag behind, with what it lacks.
  added(entry, total) {
    if (total !== this.count + 1 || this.element.querySelector('.progress')) {
      this.update();
      return;
    }
    this.element.append(this.entryElement(entry));
    this.count = total;
    this.trim();
    this.element.scrollTop = this.element.scrollHeight;
  }

  // A line under the entries telling how far a long task is, or none.
  progress(text) {
    let line = this.element.querySelector('.progress');
    if (text === '') {
      line?.remove();
      return;
    }
    if (!line) {
      line = document.createElement('div');
      line.className = 'progress note';
      this.element.append(line);
    }
    line.textContent = text;
    this.element.scrollTop = this.element.scrollHeight;
  }

  clear() {
    this.element.replaceChildren();
    this.first = 0;
    this.count = 0;
  }

  // At most twice the stretch stays on the page: the oldest go.
  trim() {
    const entries = this.element.querySelectorAll('.entry');
    const extra = entries.length - 2 * shownAtOnce;
    if (extra <= 0) return;
    for (let i = 0; i < extra; ++i) entries[i].remove();
    this.first += extra;
  }

  showEarlierButton() {
    this.element.querySelector('.earlier')?.remove();
    if (this.first === 0) return;
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'earlier';
    button.textContent = `Show ${Math.min(shownAtOnce, this.first)} earlier entries (${this.first} not shown)`;
    button.addEventListener('click', () => this.showEarlier());
    this.element.prepend(button);
  }

  showEarlier() {
    const from = Math.max(0, this.first - shownAtOnce);
    const { entries } = this.engine.entries(from);
    const fragment = document.createDocumentFragment();
    for (const entry of entries.slice(0, this.first - from)) fragment.append(this.entryElement(entry));
    const height = this.element.scrollHeight;
    this.element.querySelector('.earlier')?.remove();
    this.element.prepend(fragment);
    this.first = from;
    this.showEarlierButton();
    this.element.scrollTop += this.element.scrollHeight - height;
  }

  isAtBottom() {
    return this.element.scrollHeight - this.element.scrollTop - this.element.clientHeight < 4;
  }

  entryElement(entry) {
    const block = document.createElement('div');
    block.className = 'entry';
    const echo = document.createElement('div');
    echo.className = 'echo';
    echo.textContent = `>> ${shownText(entry.input)}`;
    block.append(echo);
    if (!entry.skipped) {
      const result = document.createElement('div');
      result.className = entry.failed ? 'result error' : 'result';
      result.textContent = shownText(entry.output);
      block.append(result);
    }
    if (entry.note !== '') {
      const note = document.createElement('div');
      note.className = 'note';
      note.textContent = shownText(entry.note);
      block.append(note);
    }
    return block;
  }

  // The newest result that is not an error, or null.
  newestResult() {
    const results = this.element.querySelectorAll('.result:not(.error)');
    return results.length ? results[results.length - 1].textContent : null;
  }
}
