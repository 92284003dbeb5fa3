// The volume slider and the position slider. Both show what the state says
// (TVTest's volume, TvtPlay's position) unless a finger is on them. The
// volume is sent while it moves (a few times a second at most); letting go
// of the position slider seeks there, in thousandths of the duration.

import { showFailure } from './notice.js';
import { onState, sendToViewer } from './state.js';

const VOLUME_EVERY_MS = 150;
const SETTLE_MS = 1500; // the state shown after a change, before the slider follows it again

// Milliseconds as h:mm:ss, or m:ss under an hour.
export function formatTime(ms) {
  if (!Number.isFinite(ms) || ms < 0) return '--:--';
  const seconds = Math.floor(ms / 1000);
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = String(seconds % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

// Sends a slider's value; says so when TVTest did not take it.
async function sendChecked(path, params, what) {
  try {
    await sendToViewer(path, params);
  } catch (error) {
    showFailure(what, error);
  }
}

function initVolume() {
  const slider = document.getElementById('volume');
  let last = 0;
  let pending = 0;
  let touched = 0;
  const send = () => {
    pending = 0;
    last = Date.now();
    sendChecked('/SetVolume', { volume: slider.value }, '音量を変えられませんでした。');
  };
  slider.addEventListener('input', () => {
    touched = Date.now();
    if (!pending) pending = setTimeout(send, Math.max(0, last + VOLUME_EVERY_MS - Date.now()));
  });
  onState((state) => {
    const volume = state?.viewer ? state.volume : null;
    slider.disabled = !state || state.viewer === false; // until the first state, TVTest's volume is unknown
    const settled = !pending && Date.now() - touched > SETTLE_MS;
    if (Number.isFinite(volume) && settled) slider.value = String(volume);
  });
}

function initPosition() {
  const slider = document.getElementById('position');
  const time = document.getElementById('position-time');
  let duration = null;
  let dragging = false;
  let sought = 0;

  const show = (position) => {
    time.textContent = `${formatTime(position)} / ${formatTime(duration)}`;
  };

  // No viewer, or no file playing: the slider rests.
  onState((state) => {
    const playback = state?.viewer ? state.playback : null;
    const playing = Boolean(playback?.duration) && Number.isFinite(playback.position);
    duration = playing ? playback.duration : null;
    slider.disabled = !playing;
    if (dragging || Date.now() - sought < SETTLE_MS) return;
    slider.value = playing ? String(Math.round((playback.position * 1000) / duration)) : '0';
    show(playing ? playback.position : null);
  });

  slider.addEventListener('input', () => {
    dragging = true;
    show((Number(slider.value) * duration) / 1000);
  });
  slider.addEventListener('change', async () => {
    dragging = false;
    sought = Date.now();
    await sendChecked('/Seek', { position: slider.value }, '位置を変えられませんでした。');
  });
}

export function initSliders() {
  initVolume();
  initPosition();
}
