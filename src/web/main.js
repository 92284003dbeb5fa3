// The browser remote: reads the layout once, draws it, and wires the taps,
// the lists and the sliders to the host's paths.

import { getBytes, getText } from './api.js';
import { listOfCommand } from './commands.js';
import { showChannels } from './channels.js';
import { showFiles } from './files.js';
import { drawLayout } from './grid.js';
import { initListScreen, openList } from './listview.js';
import { showFailure } from './notice.js';
import { initSliders } from './sliders.js';
import { decodeLayout } from './stream.js';

let refreshPosition = () => {};

function press(command) {
  if (navigator.vibrate) navigator.vibrate(15);
  getText('/ButtonDown', { button: command }).catch((error) => showFailure('ボタンを送れませんでした。', error));
  const list = listOfCommand(command);
  if (!list) return;
  openList(list.title, refreshPosition);
  if (list.kind === 'files') showFiles();
  else showChannels(list.space);
}

function showStatus(text, { error = false, retry = false } = {}) {
  const status = document.getElementById('status');
  status.hidden = text === '';
  status.classList.toggle('error', error);
  document.getElementById('status-text').textContent = text;
  document.getElementById('status-retry').hidden = !retry;
}

async function loadRemote() {
  showStatus('読み込み中…');
  let layout;
  try {
    layout = decodeLayout(await getBytes('/GetRemoconData'));
  } catch (error) {
    showStatus(`リモコンの配置を読めませんでした。${error.message}`, { error: true, retry: true });
    return;
  }
  drawLayout(layout, press);
  document.getElementById('remote').hidden = false;
  showStatus('');
  refreshPosition();
}

initListScreen();
refreshPosition = initSliders();
document.getElementById('status-retry').addEventListener('click', loadRemote);
loadRemote();
