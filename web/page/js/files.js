// SPDX-License-Identifier: MIT
// Files in and out of the page: a session saved as a .calc download and
// opened from a picker or a drop, and the console exported as a web page,
// Markdown or plain text. The engine writes and reads every format.
import { ExportFormat } from './engine.js';

const exports = {
  html: { format: ExportFormat.html, extension: 'html', type: 'text/html' },
  markdown: { format: ExportFormat.markdown, extension: 'md', type: 'text/markdown' },
  text: { format: ExportFormat.text, extension: 'txt', type: 'text/plain' },
};

// A file name for today: "session 2026-12-18.calc".
function todaysName(extension) {
  const now = new Date();
  const day = [now.getFullYear(), now.getMonth() + 1, now.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
  return `session ${day}.${extension}`;
}

export function download(text, name, type) {
  const url = URL.createObjectURL(new Blob([text], { type: `${type};charset=utf-8` }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

export function saveSession(engine) {
  download(engine.fileText(), todaysName('calc'), 'text/plain');
}

export function exportSession(engine, kind) {
  const { format, extension, type } = exports[kind];
  download(engine.exported(format), todaysName(extension), type);
}
