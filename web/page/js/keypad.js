// SPDX-License-Identifier: MIT
// The on-screen keypad, laid out as the window's: each button types into
// the input line at the cursor and leaves the focus there.
const keys = [
  // Column by column, as the window shows them.
  [['<', 'Backspace', { backspace: true }], ['(', 'Open parenthesis', { text: '()', back: 1 }],
    ['7'], ['4'], ['1'], ['0']],
  [['C', 'Clear', { clear: true }], [')', 'Close parenthesis'], ['8'], ['5'], ['2'], ['.', 'Point']],
  [['π', 'Pi', { text: 'pi' }], ['e', 'e'], ['9'], ['6'], ['3'], ['=', 'Equals']],
  [['√', 'Square root', { text: 'sqrt()', back: 1 }], ['^', 'Power'], ['÷', 'Divide', { text: '/' }],
    ['*', 'Times'], ['-', 'Minus'], ['+', 'Plus']],
];

export function buildKeypad(element, inputLine) {
  const rows = keys[0].length;
  for (let row = 0; row < rows; ++row) {
    for (const column of keys) {
      const [label, name, effect = {}] = column[row];
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      if (name) button.setAttribute('aria-label', name);
      // Typing stays in the input line: the buttons take no focus from it.
      button.tabIndex = -1;
      button.addEventListener('mousedown', (event) => event.preventDefault());
      button.addEventListener('click', () => {
        if (effect.backspace) inputLine.backspace();
        else if (effect.clear) inputLine.clear();
        else inputLine.insert(effect.text ?? label, effect.back ?? 0);
        inputLine.input.focus();
      });
      element.append(button);
    }
  }
}
