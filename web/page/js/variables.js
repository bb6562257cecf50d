// SPDX-License-Identifier: MIT
// The Variables panel: every global binding with its kind and the text
// print gives for it, the user's names first and the built-in ones in a
// group of their own; objects open into their members, read from the
// engine only when opened. A filter shows the names that contain its text,
// members at any depth too, shown open under the names that hold them.
// Up and Down move, Right opens, Left closes, Enter puts the name in the
// input line.
const mostRows = 500;

export class VariablesPanel {
  constructor({ panel, tree, filter, engine, insert }) {
    Object.assign(this, { panel, tree, filter, engine, insert });
    this.open = new Set();    // chains shown open
    this.shut = new Set();    // what the filter shows open, closed by hand
    this.current = '';        // the chain of the row with the focus
    filter.addEventListener('input', () => {
      this.shut.clear();
      this.refresh();
    });
    tree.addEventListener('keydown', (event) => this.keyDown(event));
    tree.addEventListener('click', (event) => {
      const item = event.target.closest('[role="treeitem"]');
      if (!item) return;
      this.focusRow(item);
      if (item.getAttribute('aria-expanded') !== null) this.toggle(item);
    });
    tree.addEventListener('dblclick', (event) => {
      const item = event.target.closest('[role="treeitem"]');
      if (item?.dataset.chain) this.insert(item.dataset.chain);
    });
  }

  get shown() {
    return !this.panel.hidden;
  }

  get filtering() {
    return this.filter.value !== '';
  }

  // While filtering, the built-in group and the names that lead to
  // members found are open unless closed by hand.
  isOpen(key, leads = false) {
    if (this.filtering && (leads || key === '#built-in')) return !this.shut.has(key);
    return this.open.has(key);
  }

  // Reads the bindings again, keeping what was open.
  refresh() {
    if (!this.shown) return;
    const rows = this.filtering ? nested(this.engine.filteredRows(this.filter.value)) : this.engine.rows('');
    const own = rows.filter((row) => !row.builtIn);
    const builtIn = rows.filter((row) => row.builtIn);
    const items = [this.header()];
    for (const row of own.slice(0, mostRows)) items.push(this.item(row, '', 1));
    if (own.length > mostRows) items.push(this.more(own.length - mostRows));
    if (builtIn.length > 0) {
      const group = this.groupItem('Built-in');
      if (this.isOpen('#built-in')) {
        const children = document.createElement('div');
        children.role = 'group';
        children.append(...builtIn.map((row) => this.item(row, '', 2)));
        group.append(children);
      }
      items.push(group);
    }
    this.tree.replaceChildren(...items);
    const current = [...this.tree.querySelectorAll('[role="treeitem"]')].find((item) => item.dataset.chain === this.current);
    this.focusRow(current ?? this.tree.querySelector('[role="treeitem"]'), false);
  }

  header() {
    const header = document.createElement('div');
    header.className = 'row header';
    header.setAttribute('aria-hidden', 'true');
    for (const text of ['Name', 'Kind', 'Value']) {
      const cell = document.createElement('span');
      cell.textContent = text;
      header.append(cell);
    }
    return header;
  }

  more(count) {
    const line = document.createElement('div');
    line.className = 'row';
    line.textContent = `${count} more: the filter finds them`;
    return line;
  }

  item(row, parentChain, level) {
    const chain = parentChain === '' ? row.name : `${parentChain}.${row.name}`;
    const item = document.createElement('div');
    item.role = 'treeitem';
    item.id = `variable-${encodeURIComponent(chain).replace(/%/g, '_')}`;
    item.dataset.chain = chain;
    item.setAttribute('aria-level', String(level));
    const line = document.createElement('div');
    line.className = 'row';
    const name = document.createElement('span');
    const twisty = document.createElement('span');
    twisty.className = 'twisty';
    twisty.setAttribute('aria-hidden', 'true');
    const open = this.isOpen(chain, row.leads);
    if (row.leads) item.dataset.leads = 'true';
    twisty.textContent = row.members ? (open ? '▾' : '▸') : '';
    name.append(twisty, row.name);
    const kind = document.createElement('span');
    kind.textContent = row.kind;
    const text = document.createElement('span');
    text.textContent = row.text;
    line.append(name, kind, text);
    item.append(line);
    if (row.members) {
      item.setAttribute('aria-expanded', String(open));
      if (open) {
        const children = document.createElement('div');
        children.role = 'group';
        // A name that leads to members found shows only those.
        const members = row.leads ? row.found : this.engine.rows(chain);
        children.append(...members.slice(0, mostRows).map((member) => this.item(member, chain, level + 1)));
        if (members.length > mostRows) children.append(this.more(members.length - mostRows));
        item.append(children);
      }
    }
    return item;
  }

  groupItem(title) {
    const item = document.createElement('div');
    item.role = 'treeitem';
    item.id = 'variable-group-built-in';
    item.className = 'group';
    item.dataset.group = '#built-in';
    item.setAttribute('aria-level', '1');
    item.setAttribute('aria-expanded', String(this.isOpen('#built-in')));
    const line = document.createElement('div');
    line.className = 'row';
    const twisty = document.createElement('span');
    twisty.className = 'twisty';
    twisty.setAttribute('aria-hidden', 'true');
    twisty.textContent = this.isOpen('#built-in') ? '▾' : '▸';
    const name = document.createElement('span');
    name.append(twisty, title);
    line.append(name);
    item.append(line);
    return item;
  }

  keyOf(item) {
    return item.dataset.chain ?? item.dataset.group;
  }

  toggle(item, open) {
    const key = this.keyOf(item);
    const leads = item.dataset.leads === 'true';
    const opening = open ?? !this.isOpen(key, leads);
    if (this.filtering && (leads || key === '#built-in')) {
      if (opening) this.shut.delete(key);
      else this.shut.add(key);
    } else if (opening) {
      this.open.add(key);
    } else {
      this.open.delete(key);
    }
    this.refresh();
  }

  focusRow(item, scroll = true) {
    if (!item) return;
    this.current = item.dataset.chain ?? '';
    this.tree.setAttribute('aria-activedescendant', item.id);
    for (const other of this.tree.querySelectorAll('[role="treeitem"].current')) other.classList.remove('current');
    item.classList.add('current');
    if (scroll) item.firstElementChild.scrollIntoView({ block: 'nearest' });
  }

  keyDown(event) {
    const items = [...this.tree.querySelectorAll('[role="treeitem"]')];
    const at = items.findIndex((item) => item.classList.contains('current'));
    const item = items[at];
    if (!item) return;
    switch (event.key) {
      case 'ArrowDown': this.focusRow(items[Math.min(at + 1, items.length - 1)]); break;
      case 'ArrowUp': this.focusRow(items[Math.max(at - 1, 0)]); break;
      case 'Home': this.focusRow(items[0]); break;
      case 'End': this.focusRow(items[items.length - 1]); break;
      case 'ArrowRight':
        if (item.getAttribute('aria-expanded') === 'false') this.toggle(item, true);
        break;
      case 'ArrowLeft':
        if (item.getAttribute('aria-expanded') === 'true') {
          this.toggle(item, false);
        } else {
          const parent = item.parentElement.closest('[role="treeitem"]');
          if (parent) this.focusRow(parent);
        }
        break;
      case 'Enter':
        if (item.dataset.chain) this.insert(item.dataset.chain);
        break;
      default:
        return;
    }
    event.preventDefault();
  }
}

// The filter's rows, in depth-first order with their depths, as a tree:
// each row that leads to members found holds them in `found`.
function nested(rows) {
  const top = [];
  const holders = [];
  for (const row of rows) {
    const depth = row.depth ?? 0;
    holders.length = depth;
    if (depth === 0) top.push(row);
    else (holders[depth - 1].found ??= []).push(row);
    holders.push(row);
  }
  return top;
}
