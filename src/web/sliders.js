// The volume slider and the position slider. The volume is sent while it
// moves (a few times a second at most); the position shows where playback
// stands, read every few seconds while the remote is on screen, and letting
// go of the slider seeks there, in thousandths of the duration.

import { getNumber, getText } from './api.js';
import { showFailure } from './notice.js';

const VOLUME_EVERY_MS = 150;
const POLL_MS = 5000;
const AFTER_SEEK_MS = 400;

// Milliseconds as h:mm:ss, or m:ss under an hour.
export function formatTime(ms) {
  if (!Number.isFinite(ms) || ms < 0) return '--:--';
  const seconds = Math.floor(ms / 1000);
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = String(seconds % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

function initVolume() {
  const slider = document.getElementById('volume');
  let last = 0;
  let pending = 0;
  const send = () => {
    pending = 0;
    last = Date.now();
    getText('/SetVolume', { volume: slider.value })
      .catch((error) => showFailure('音量を変えられませんでした。', error));
  };
  slider.addEventListener('input', () => {
    if (!pending) pending = setTimeout(send, Math.max(0, last + VOLUME_EVERY_MS - Date.now()));
  });
}

function initPosition() {
  const slider = document.getElementById('position');
  const time = document.getElementById('position-time');
  let duration = null;
  let dragging = false;
  let busy = false;
  let poll = 0;

  const show = (position) => {
    time.textContent = `${formatTime(position)} / ${formatTime(duration)}`;
  };

  // No viewer, or no file playing: "ERROR" or 0, and the slider rests.
  const refresh = async () => {
    if (busy) return;
    busy = true;
    clearTimeout(poll);
    try {
      duration = await getNumber('/GetDuration');
      const position = duration ? await getNumber('/GetPosition') : null;
      const playing = Boolean(duration) && position !== null;
      slider.disabled = !playing;
      if (!dragging) {
        slider.value = playing ? String(Math.round((position * 1000) / duration)) : '0';
        show(playing ? position : null);
      }
    } finally {
      busy = false;
    }
    if (!document.hidden && !document.getElementById('remote').hidden) poll = setTimeout(refresh, POLL_MS);
  };

  slider.addEventListener('input', () => {
    dragging = true;
    show((Number(slider.value) * duration) / 1000);
  });
  slider.addEventListener('change', async () => {
    dragging = false;
    try {
      await getText('/Seek', { position: slider.value });
    } catch (error) {
      showFailure('位置を変えられませんでした。', error);
    }
    setTimeout(refresh, AFTER_SEEK_MS);
  });
  document.addEventListener('visibilitychange', () => { if (!document.hidden) refresh(); });
  return refresh;
}

// Sets up both sliders; returns the position's refresh, for when the remote shows again.
export function initSliders() {
  initVolume();
  return initPosition();
}
