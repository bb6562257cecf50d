// SPDX-License-Identifier: MIT
// The Plot panel: a variable, a range (each end anything that gives a
// number, "-2*pi") and curves, each an expression in the variable with its
// colour. The engine works out the picture (web/engine/plotfigure.h); the
// canvas draws it. The plot belongs to the session: it is saved with it.
const defaultPlot = () => ({ variable: 'x', from: '-10', to: '10', curves: [{ expression: 'sin(x)', color: '' }] });

export class PlotPanel {
  // `initial`: the plot to show first (read from a file), else the default.
  constructor({ panel, variable, from, to, curves, addCurve, canvas, status, engine, edited, initial = null }) {
    Object.assign(this, { panel, variable, from, to, curvesElement: curves, canvas, status, engine, edited });
    this.timer = 0;
    for (const field of [variable, from, to]) field.addEventListener('input', () => this.changed());
    addCurve.addEventListener('click', () => {
      this.addRow({ expression: '', color: '' }).querySelector('input[type="text"]').focus();
      this.changed();
    });
    this.setPlot(initial ?? defaultPlot(), false);
    new ResizeObserver(() => this.draw()).observe(canvas);
  }

  get shown() {
    return !this.panel.hidden;
  }

  // The plot as the fields hold it.
  plot() {
    const curves = [...this.curvesElement.querySelectorAll('.curve')].map((row) => ({
      expression: row.querySelector('input[type="text"]').value,
      color: row.querySelector('input[type="color"]').value,
    }));
    return { variable: this.variable.value, from: this.from.value, to: this.to.value, curves };
  }

  // Shows a plot (from a file, or a fresh session's).
  setPlot(plot, tell = true) {
    this.variable.value = plot.variable;
    this.from.value = plot.from;
    this.to.value = plot.to;
    this.curvesElement.replaceChildren();
    this.nextColor = 0;
    for (const curve of plot.curves) this.addRow(curve);
    if (tell) this.engine.setPlot(this.plot());
    this.draw();
  }

  reset() {
    this.setPlot(defaultPlot(), false);
  }

  addRow(curve) {
    const index = this.curvesElement.children.length + 1;
    const row = document.createElement('div');
    row.className = 'curve';
    const expression = document.createElement('input');
    expression.type = 'text';
    expression.spellcheck = false;
    expression.value = curve.expression;
    expression.setAttribute('aria-label', `Curve ${index}`);
    const color = document.createElement('input');
    color.type = 'color';
    // Each new curve takes the next colour in turn, unless it has its own.
    const free = this.engine.curveColor(this.nextColor++);
    color.value = /^#[0-9a-fA-F]{6}$/.test(curve.color) ? curve.color.toLowerCase() : free;
    color.setAttribute('aria-label', `Colour of curve ${index}`);
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = '×';
    remove.setAttribute('aria-label', `Remove curve ${index}`);
    const error = document.createElement('span');
    error.className = 'curveerror';
    expression.addEventListener('input', () => this.changed());
    color.addEventListener('input', () => this.changed());
    remove.addEventListener('click', () => {
      row.remove();
      this.changed();
    });
    row.append(expression, color, remove, error);
    this.curvesElement.append(row);
    return row;
  }

  // A field changed: the plot is the session's, and it is drawn again soon.
  changed() {
    this.engine.setPlot(this.plot());
    this.edited();
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.draw(), 120);
  }

  // Draws the plot as the session now gives it.
  draw() {
    if (!this.shown) return;
    const canvas = this.canvas;
    const scale = window.devicePixelRatio || 1;
    const width = Math.max(200, Math.round(canvas.clientWidth || 480));
    const height = Math.max(150, Math.round(canvas.clientHeight || 320));
    canvas.width = width * scale;
    canvas.height = height * scale;
    const context = canvas.getContext('2d');
    context.setTransform(scale, 0, 0, scale, 0, 0);
    context.font = '12px "DejaVu Sans", sans-serif';
    const charWidth = context.measureText('-0.00000').width / 8;
    this.engine.setPlot(this.plot());
    const figure = this.engine.figure(width, height, charWidth, 14);
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    const rows = [...this.curvesElement.querySelectorAll('.curve')];
    if (!figure || figure.error) {
      this.status.textContent = figure?.error ?? '';
      canvas.setAttribute('aria-label', 'Plot: nothing drawn');
      for (const row of rows) row.querySelector('.curveerror').textContent = '';
      return;
    }
    const { area } = figure;
    context.strokeStyle = 'rgba(0, 0, 0, 0.14)';
    context.lineWidth = 1;
    context.beginPath();
    for (const tick of figure.x) {
      context.moveTo(tick.at, area.top);
      context.lineTo(tick.at, area.top + area.height);
    }
    for (const tick of figure.y) {
      context.moveTo(area.left, tick.at);
      context.lineTo(area.left + area.width, tick.at);
    }
    context.stroke();
    context.strokeStyle = 'rgba(0, 0, 0, 0.6)';
    context.strokeRect(area.left, area.top, area.width, area.height);
    context.fillStyle = '#000000';
    context.textBaseline = 'top';
    for (const tick of figure.x) {
      const w = context.measureText(tick.label).width;
      context.fillText(tick.label, tick.at - w / 2, area.top + area.height + 4 + tick.row * 16);
    }
    context.textBaseline = 'middle';
    for (const tick of figure.y) {
      const w = context.measureText(tick.label).width;
      context.fillText(tick.label, area.left - w - 5, tick.at);
    }
    context.save();
    context.beginPath();
    context.rect(area.left, area.top, area.width, area.height);
    context.clip();
    context.lineWidth = 2;
    figure.curves.forEach((curve, index) => {
      context.strokeStyle = curve.color;
      context.beginPath();
      for (const run of curve.runs) {
        for (let i = 0; i < run.length; i += 2) {
          if (i === 0) context.moveTo(run[i], run[i + 1]);
          else context.lineTo(run[i], run[i + 1]);
        }
        if (run.length === 2) context.lineTo(run[0] + 0.5, run[1]);
      }
      context.stroke();
      const row = rows[index];
      if (row) row.querySelector('.curveerror').textContent = curve.error;
    });
    context.restore();
    if (figure.curves.length > 0) {
      const { legend } = figure;
      context.fillStyle = 'rgba(255, 255, 255, 0.86)';
      context.fillRect(legend.left, legend.top, legend.width, legend.height);
      figure.curves.forEach((curve, index) => {
        const y = legend.top + 3 + 16 * index + 8;
        context.strokeStyle = curve.color;
        context.beginPath();
        context.moveTo(legend.left + 5, y);
        context.lineTo(legend.left + 23, y);
        context.stroke();
        context.fillStyle = '#000000';
        context.fillText(curve.label, legend.left + 28, y);
      });
    }
    this.status.textContent = '';
    canvas.setAttribute('aria-label', `Plot. ${figure.description}`);
  }
}
