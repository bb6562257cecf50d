// SPDX-License-Identifier: MIT
// The input line: one line typed or pasted (line breaks become blanks), the
// live preview of what it would give, names and members completed from
// the engine, and the history walked with Up and Down. The half-typed line
// is kept in this tab's storage, so that a reload keeps it.
import { shownText } from './console.js';

// As long as an input may be, as in the window.
export const maxInputLength = 1_000_000;
const draftKey = 'brantel.draft';

function sessionStore() {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

// Line breaks as blanks, trailing ones dropped.
export function singleLine(text) {
  return text.replace(/[\r\n\u2028\u2029]+$/u, '').replace(/\r\n|[\r\n\u2028\u2029]/gu, ' ');
}

export class InputLine {
  // `evaluate(text)` runs a line, false when it cannot now; `trouble(text)`
  // tells the user something went wrong without stopping them.
  constructor({ input, form, preview, list, engine, history, evaluate, trouble }) {
    Object.assign(this, { input, form, preview, list, engine, history, evaluate, trouble });
    this.offers = [];
    this.selected = -1;
    this.ownDescription = input.getAttribute('aria-description');
    const draft = sessionStore()?.getItem(draftKey);
    if (draft) input.value = draft;

    form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.submit();
    });
    input.addEventListener('input', () => this.changed(true));
    input.addEventListener('keydown', (event) => this.keyDown(event));
    input.addEventListener('paste', (event) => {
      event.preventDefault();
      this.insert(singleLine(event.clipboardData.getData('text/plain')));
    });
    input.addEventListener('drop', (event) => {
      const text = event.dataTransfer.getData('text/plain');
      if (event.dataTransfer.files.length > 0 || text === '') return;
      event.preventDefault();
      this.insert(singleLine(text));
    });
    // The list goes a moment after the line loses the focus, unless the
    // focus is back by then (a list opened since is not closed).
    input.addEventListener('blur', () => setTimeout(() => {
      if (document.activeElement !== input) this.closeList();
    }, 150));
    list.addEventListener('mousedown', (event) => event.preventDefault());
    list.addEventListener('click', (event) => {
      const item = event.target.closest('[role="option"]');
      if (item) this.accept(Number(item.dataset.index));
    });
    this.changed(false);
  }

  // Runs the line, unless the page is busy (a file replaying): the line
  // then stays as typed.
  submit() {
    const text = this.input.value;
    if (!this.evaluate(text)) return;
    this.closeList();
    this.input.value = '';
    this.changed(false);
  }

  // Inserts text at the cursor, over the selection, unless the line would
  // grow past its limit.
  insert(text, cursorBack = 0) {
    const { selectionStart: start, selectionEnd: end, value } = this.input;
    if (value.length - (end - start) + text.length > maxInputLength) {
      this.trouble(`Not inserted: an input holds at most ${maxInputLength.toLocaleString()} characters.`);
      return;
    }
    this.input.setRangeText(text, start, end, 'end');
    const cursor = this.input.selectionEnd - cursorBack;
    this.input.setSelectionRange(cursor, cursor);
    this.changed(true);
  }

  backspace() {
    const { selectionStart: start, selectionEnd: end } = this.input;
    if (start !== end) {
      this.input.setRangeText('', start, end, 'end');
    } else if (start > 0) {
      this.input.setRangeText('', start - 1, start, 'end');
    }
    this.changed(true);
  }

  clear() {
    this.input.value = '';
    this.changed(false);
  }

  set value(text) {
    this.input.value = text;
    this.input.setSelectionRange(text.length, text.length);
    this.changed(false);
  }

  get value() {
    return this.input.value;
  }

  // The line changed: a new preview, the draft kept, and (when typed) the
  // names that complete the word at the cursor.
  changed(typed) {
    this.showPreview();
    const store = sessionStore();
    try {
      if (this.input.value === '') store?.removeItem(draftKey);
      else if (this.input.value.length <= 10_000) store?.setItem(draftKey, this.input.value);
    } catch {
      // A draft too large for the storage is kept in the line only.
    }
    if (typed) this.offer(false);
    else this.closeList();
  }

  showPreview() {
    const shown = this.input.value === '' ? null : this.engine.preview(this.input.value);
    this.preview.textContent = shown ? `= ${shownText(shown.shown)}` : '';
    this.preview.classList.toggle('failed', Boolean(shown?.failed));
  }

  keyDown(event) {
    const open = !this.list.hidden;
    switch (event.key) {
      case 'ArrowUp':
      case 'ArrowDown': {
        if (event.altKey || event.ctrlKey || event.metaKey) return;
        event.preventDefault();
        if (open) {
          const step = event.key === 'ArrowDown' ? 1 : -1;
          // Around the names and "none chosen" past either end.
          const states = this.offers.length + 1;
          this.select(((this.selected + 1 + step + states) % states) - 1);
          return;
        }
        const walked = event.key === 'ArrowUp' ? this.history.older(this.input.value) : this.history.newer(this.input.value);
        this.value = walked;
        return;
      }
      case 'Tab':
        if (event.shiftKey || event.altKey || event.ctrlKey) return;
        if (open && this.selected >= 0) {
          event.preventDefault();
          this.accept(this.selected);
        } else if (this.offer(true)) {
          event.preventDefault();
        }
        return;
      case 'Enter':
        if (open && this.selected >= 0) {
          event.preventDefault();
          this.accept(this.selected);
        }
        return;
      case 'Escape':
        event.preventDefault();
        if (open) this.closeList();
        else this.clear();
        return;
      default:
    }
  }

  // Offers the names that complete the word before the cursor, none of
  // them chosen (Enter still runs the line as typed); on Tab a single name
  // is taken at once. Returns whether anything was offered.
  offer(onTab) {
    const { selectionStart: cursor, selectionEnd: end, value } = this.input;
    if (cursor !== end || cursor > 10_000 || (!onTab && value.length > 10_000)) {
      this.closeList();
      return false;
    }
    const { prefix, offers } = this.engine.complete(value.slice(0, cursor));
    const useful = offers.filter((offer) => offer.name !== prefix || onTab);
    if (useful.length === 0 || (!onTab && prefix === '' && !value.slice(0, cursor).endsWith('.'))) {
      this.closeList();
      return false;
    }
    this.offers = useful;
    this.prefix = prefix;
    if (onTab && useful.length === 1) {
      this.accept(0);
      return true;
    }
    this.showList();
    return true;
  }

  showList() {
    this.list.replaceChildren(...this.offers.map((offer, index) => {
      const item = document.createElement('li');
      item.role = 'option';
      item.id = `offer-${index}`;
      item.dataset.index = index;
      item.setAttribute('aria-selected', 'false');
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = offer.name;
      const description = document.createElement('span');
      description.className = 'description';
      description.textContent = offer.description;
      item.append(name, description);
      return item;
    }));
    this.list.hidden = false;
    this.input.setAttribute('aria-expanded', 'true');
    this.select(-1);
  }

  // Highlights offer `index` (-1: none), and says which name is offered.
  select(index) {
    if (index >= this.offers.length) index = -1;
    this.selected = index;
    for (const item of this.list.children) {
      item.setAttribute('aria-selected', String(Number(item.dataset.index) === index));
    }
    if (index >= 0) {
      this.input.setAttribute('aria-activedescendant', `offer-${index}`);
      this.list.children[index].scrollIntoView({ block: 'nearest' });
    } else {
      this.input.removeAttribute('aria-activedescendant');
    }
    const offered = this.offers[Math.max(index, 0)];
    this.input.setAttribute('aria-description',
      `${this.offers.length} names offered: ${offered.name}, ${offered.description}`);
  }

  closeList() {
    if (this.list.hidden) return;
    this.list.hidden = true;
    this.list.replaceChildren();
    this.offers = [];
    this.selected = -1;
    this.input.setAttribute('aria-expanded', 'false');
    this.input.removeAttribute('aria-activedescendant');
    this.input.setAttribute('aria-description', this.ownDescription);
  }

  // Puts the offered name in place of the word it completes.
  accept(index) {
    const offer = this.offers[index];
    if (!offer) return;
    const cursor = this.input.selectionStart;
    this.input.setRangeText(offer.name, cursor - this.prefix.length, cursor, 'end');
    this.closeList();
    this.changed(false);
  }
}
