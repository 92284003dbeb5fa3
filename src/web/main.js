// The browser remote: reads the layout once, draws it, and wires the taps,
// the lists and the sliders to the host's paths.

import { getBytes } from './api.js';
import { fitCaptions, initCaptionFit } from './captionfit.js';
import { initChannels, showChannels } from './channels.js';
import { initConfirm } from './confirm.js';
import { showFiles } from './files.js';
import { drawLayout } from './grid.js';
import { POWER_ON, initKeys, markKeys, pressKey, sendKey } from './keys.js';
import { initListScreen, openList } from './listview.js';
import { initNotice } from './notice.js';
import { initNowPlaying } from './nowplaying.js';
import { initSliders } from './sliders.js';
import { initState, refreshState } from './state.js';
import { decodeLayout } from './stream.js';

function showList(list) {
  openList(list.title, refreshState);
  if (list.kind === 'files') showFiles();
  else showChannels(list.space);
}

function press(command, key) {
  pressKey(command, key, showList);
}

function showStatus(text, { error = null, retry = false } = {}) {
  const status = document.getElementById('status');
  status.hidden = text === '';
  status.classList.toggle('error', Boolean(error));
  document.getElementById('status-text').textContent = error ? `${text}${error.message}` : text;
  document.getElementById('status-detail').textContent = error?.detail ?? '';
  document.getElementById('status-more').hidden = !error?.detail;
  document.getElementById('status-retry').hidden = !retry;
}

async function loadRemote() {
  showStatus('読み込み中…');
  let layout;
  try {
    layout = decodeLayout(await getBytes('/GetRemoconData'));
  } catch (error) {
    showStatus('リモコンの配置を読めませんでした。', { error, retry: true });
    return;
  }
  drawLayout(layout, press);
  document.getElementById('remote').hidden = false;
  showStatus('');
  markKeys();
  fitCaptions();
}

initNotice();
initConfirm();
initListScreen();
initChannels();
initSliders();
initKeys();
initNowPlaying((button) => sendKey(POWER_ON, button));
initCaptionFit();
initState();
document.getElementById('status-retry').addEventListener('click', loadRemote);
loadRemote();
