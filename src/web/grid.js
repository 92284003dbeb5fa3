// Draws the layout as the phone app arranges it: buttons fill a grid row by
// row; the first fixedRows rows sit above the volume and position sliders on
// backColor, the other rows below them on backColor2. Heights and gaps are
// percentages of the width, which the style sheet turns into lengths.

import { commandName } from './commands.js';

// 0x00BBGGRR, red in the low byte.
export function cssColor(value) {
  const r = value & 0xff;
  const g = (value >>> 8) & 0xff;
  const b = (value >>> 16) & 0xff;
  return `rgb(${r}, ${g}, ${b})`;
}

// Black or white, whichever reads better on the colour.
function inkFor(value) {
  const r = value & 0xff;
  const g = (value >>> 8) & 0xff;
  const b = (value >>> 16) & 0xff;
  return 0.299 * r + 0.587 * g + 0.114 * b > 150 ? '#111' : '#f4f4f4';
}

// A percentage from the layout, or the fallback when it is not a usable one.
function percent(value, fallback) {
  return Number.isFinite(value) && value > 0 && value <= 100 ? value : fallback;
}

function keyFor(button, onPress) {
  const key = document.createElement('button');
  key.type = 'button';
  key.className = 'key';
  key.dataset.command = String(button.command);
  if (button.kind === 'picture') {
    const picture = document.createElement('img');
    picture.src = URL.createObjectURL(new Blob([button.png], { type: 'image/png' }));
    picture.alt = '';
    picture.draggable = false;
    key.append(picture);
    key.setAttribute('aria-label', commandName(button.command));
  } else {
    const caption = document.createElement('span');
    caption.className = 'caption';
    caption.textContent = button.text;
    caption.style.setProperty('--size', String(percent(button.size, 40)));
    key.append(caption);
  }
  key.addEventListener('click', () => onPress(button.command, key));
  return key;
}

function paintPanel(panel, color) {
  panel.style.setProperty('--back', cssColor(color));
  panel.style.setProperty('--ink', inkFor(color));
}

// Fills the remote screen; onPress(command, element) runs for each tap.
export function drawLayout(layout, onPress) {
  const remote = document.getElementById('remote');
  const columns = Math.min(Math.max(layout.columns, 1), 99);
  remote.style.setProperty('--cols', String(columns));
  remote.style.setProperty('--bh', String(percent(layout.buttonHeight, 12.5)));
  remote.style.setProperty('--hs', String(percent(layout.hSpacing, 1)));
  remote.style.setProperty('--vs', String(percent(layout.vSpacing, 1)));
  paintPanel(document.getElementById('panel-fixed'), layout.backColor);
  paintPanel(document.getElementById('panel-rest'), layout.backColor2);
  document.documentElement.style.setProperty('--page-back', cssColor(layout.backColor2));

  const fixedCount = Math.max(layout.fixedRows, 0) * columns;
  const fixed = document.getElementById('grid-fixed');
  const rest = document.getElementById('grid-rest');
  for (const old of remote.querySelectorAll('.key img')) URL.revokeObjectURL(old.src);
  fixed.replaceChildren();
  rest.replaceChildren();
  layout.buttons.forEach((button, i) => {
    (i < fixedCount ? fixed : rest).append(keyFor(button, onPress));
  });
  document.getElementById('panel-rest').hidden = rest.childElementCount === 0;
  // Landscape sizes the left panel so that its rows and both sliders fit the height.
  remote.style.setProperty('--fixed-rows', String(Math.ceil(fixed.childElementCount / columns)));
}
