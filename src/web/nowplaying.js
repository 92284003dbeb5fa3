// The now-playing strip above the keys: channel, programme with a bar from
// its start to its end, volume, sleep timer and playback position; and the
// banner that says TVTest is not running, with a key to start it.

import { onState } from './state.js';
import { formatTime } from './sliders.js';

const DAY_MINUTES = 24 * 60;

function element(id) {
  return document.getElementById(id);
}

function minutesOf(hhmm) {
  const match = /^(\d{1,2}):(\d{2})$/.exec(hhmm ?? '');
  return match ? Number(match[1]) * 60 + Number(match[2]) : null;
}

// How far the programme has run at `now` (a Date), 0 to 1; null when its times are unknown.
export function programmeProgress(programme, now) {
  const start = minutesOf(programme?.start);
  const end = minutesOf(programme?.end);
  if (start === null || end === null) return null;
  const length = (end - start + DAY_MINUTES) % DAY_MINUTES || DAY_MINUTES;
  const minutes = now.getHours() * 60 + now.getMinutes() + now.getSeconds() / 60;
  const run = (minutes - start + DAY_MINUTES) % DAY_MINUTES;
  if (run <= length) return run / length;
  // Not on air: about to start (0) or over (1), whichever is nearer.
  return DAY_MINUTES - run < run - length ? 0 : 1;
}

function showProgramme(programme) {
  element('now-title').textContent = programme ? programme.title : '';
  element('now-times').textContent = programme ? `${programme.start}–${programme.end}` : '';
  const progress = programme ? programmeProgress(programme, new Date()) : null;
  element('now-progress').hidden = progress === null;
  if (progress === null) return;
  const percent = Math.round(progress * 100);
  element('now-progress').setAttribute('aria-valuenow', String(percent));
  element('now-progress-bar').style.width = `${percent}%`;
}

function chip(id, text) {
  element(id).textContent = text;
  element(id).hidden = text === '';
}

function showPlaying(state) {
  const viewer = Boolean(state?.viewer);
  element('now-channel').textContent = viewer ? (state.channel?.name || 'チャンネル不明') : 'TVTest 停止中';
  showProgramme(viewer ? state.programme : null);
  let volume = '';
  if (viewer && state.muted) volume = '消音';
  else if (viewer && Number.isFinite(state.volume)) volume = `音量 ${state.volume}`;
  chip('now-volume', volume);
  chip('now-timer', Number.isFinite(state?.timerMinutes) ? `タイマー あと${state.timerMinutes}分` : '');
  const playback = viewer ? state.playback : null;
  chip('now-position', playback?.duration ? `▶ ${formatTime(playback.position)} / ${formatTime(playback.duration)}` : '');
}

function showReach(failure) {
  const line = element('now-problem');
  line.hidden = !failure;
  if (failure) line.textContent = `${failure.message}いまの状態はわかりません。`;
  element('now').classList.toggle('stale', Boolean(failure));
}

export function initNowPlaying(powerOn) {
  element('banner-power').addEventListener('click', () => powerOn(element('banner-power')));
  onState((state, failure) => {
    element('banner').hidden = !state || state.viewer !== false;
    if (state) showPlaying(state);
    else if (failure) element('now-channel').textContent = '—';
    showReach(failure);
  });
}
