// The programme guide (番組表): the channels of a kind side by side, time
// running down from the present hour with a line at now, each programme a
// block as long as it lasts. Tapping the programme on air tunes its channel;
// tapping any programme shows its details. The page loads this module after
// its own (main.js), and the module hooks itself in.

import { showFailure, showNotice } from './notice.js';

const KINDS = [
  { kind: 0, label: '地デジ' },
  { kind: 1, label: 'BS' },
  { kind: 2, label: 'CS' },
];
const HOURS = 24;
const PX_PER_MINUTE = 3;
const MS_PER_MINUTE = 60000;
const MS_PER_HOUR = 3600000;
const TIMEOUT_MS = 20000;
const WEEKDAYS = '日月火水木金土';

let kind = 0;
let loading = 0;
// Where the shown guide's time axis starts, and the host's clock against ours
// when it was read, so the line at now follows the PC's clock.
let axisStart = 0;
let clockOffset = 0;
let nowTimer = 0;

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// The reply's JSON; a failure says in Japanese what went wrong, as the host
// put it in "error" when it answered.
async function getJson(path, params) {
  let reply;
  try {
    const options = { cache: 'no-store' };
    if (typeof AbortSignal.timeout === 'function') options.signal = AbortSignal.timeout(TIMEOUT_MS);
    reply = await fetch(`${path}?${new URLSearchParams(params)}`, options);
  } catch {
    throw new Error('PCにつながりません。');
  }
  const body = await reply.json().catch(() => null);
  if (!reply.ok || !body) {
    throw new Error(body?.error ? `${body.error}` : `PCがエラーを返しました（${reply.status}）。`);
  }
  return body;
}

// "21:05" of an ISO time with its offset, as the host wrote it (Japan time).
function clockText(iso) {
  return iso.slice(11, 16);
}

function dateText(iso) {
  const day = new Date(`${iso.slice(0, 10)}T00:00:00Z`).getUTCDay();
  return `${Number(iso.slice(5, 7))}/${Number(iso.slice(8, 10))}(${WEEKDAYS[day]})`;
}

function hostNow() {
  return Date.now() + clockOffset;
}

function minutesFromAxis(ms) {
  return (ms - axisStart) / MS_PER_MINUTE;
}

function placeNowLine() {
  const line = document.getElementById('guide-now');
  if (line) line.style.top = `${minutesFromAxis(hostNow()) * PX_PER_MINUTE}px`;
  for (const block of document.querySelectorAll('.guide-prog')) {
    const now = hostNow();
    block.classList.toggle('on-air', Number(block.dataset.start) <= now && now < Number(block.dataset.end));
    block.classList.toggle('ended', Number(block.dataset.end) <= now);
  }
}

function showMessage(text, { error = false } = {}) {
  const message = document.getElementById('guide-message');
  message.hidden = text === '';
  message.textContent = text;
  message.classList.toggle('error', error);
}

async function select(channel) {
  try {
    await getJson('/web/api/select', { kind, position: channel.position });
    showNotice(`${channel.name || 'チャンネル'} を選びました。`);
    return true;
  } catch (error) {
    showFailure('選局できませんでした。', error);
    return false;
  }
}

function showDetails(channel, event, onAir) {
  const dialog = document.getElementById('guide-detail');
  const end = clockText(event.end);
  dialog.querySelector('.detail-time').textContent =
    `${dateText(event.start)} ${clockText(event.start)}〜${end}　${channel.name}`;
  dialog.querySelector('.detail-title').textContent = event.title;
  dialog.querySelector('.detail-text').textContent = event.text;
  dialog.querySelector('.detail-extended').textContent = event.extended;
  dialog.querySelector('.detail-state').textContent = onAir ? '放送中の番組です。このチャンネルを選びました。' : '';
  if (!dialog.open) dialog.showModal();
  dialog.scrollTop = 0;
}

function programmeBlock(channel, event) {
  const start = Date.parse(event.start);
  const end = Date.parse(event.end);
  const top = Math.max(0, minutesFromAxis(start)) * PX_PER_MINUTE;
  const bottom = minutesFromAxis(end) * PX_PER_MINUTE;
  const block = element('button', 'guide-prog');
  block.type = 'button';
  block.dataset.start = String(start);
  block.dataset.end = String(end);
  block.style.top = `${top}px`;
  block.style.height = `${Math.max(bottom - top, 1)}px`;
  block.append(element('span', 'prog-time', clockText(event.start)), element('span', 'prog-title', event.title));
  block.addEventListener('click', async () => {
    const now = hostNow();
    const onAir = start <= now && now < end;
    if (onAir && !(await select(channel))) return;
    showDetails(channel, event, onAir);
  });
  return block;
}

function drawGuide(guide) {
  const from = Date.parse(guide.from);
  clockOffset = from - Date.now();
  axisStart = Math.floor(from / MS_PER_HOUR) * MS_PER_HOUR;
  const to = Date.parse(guide.to);
  const height = minutesFromAxis(to) * PX_PER_MINUTE;
  const table = document.getElementById('guide-table');
  table.style.setProperty('--channels', guide.channels.length);
  table.style.setProperty('--body-h', `${height}px`);

  const heads = element('div', 'guide-heads');
  const body = element('div', 'guide-body');
  guide.channels.forEach((channel, column) => {
    heads.append(element('div', 'guide-head', channel.name));
    const lane = element('div', 'guide-lane');
    lane.style.setProperty('--column', column);
    for (const event of channel.events) lane.append(programmeBlock(channel, event));
    body.append(lane);
  });
  const nowLine = element('div', 'guide-now');
  nowLine.id = 'guide-now';
  body.append(nowLine);

  const times = element('div', 'guide-times');
  for (let t = axisStart; t < to; t += MS_PER_HOUR) {
    const label = element('div', 'guide-hour', `${new Date(t + 9 * MS_PER_HOUR).getUTCHours()}時`);
    label.style.top = `${minutesFromAxis(t) * PX_PER_MINUTE}px`;
    times.append(label);
  }
  table.replaceChildren(element('div', 'guide-corner'), heads, times, body);
  placeNowLine();
  showMessage(guide.channels.length ? '' : 'この種類のチャンネルはありません。');
}

// Opens the guide at now: the line at now near the top.
function scrollToNow() {
  const scroller = document.getElementById('guide-scroll');
  scroller.scrollTop = Math.max(0, minutesFromAxis(hostNow()) * PX_PER_MINUTE - 2 * PX_PER_MINUTE * 10);
  scroller.scrollLeft = 0;
}

async function loadGuide() {
  loading += 1;
  const load = loading;
  for (const tab of document.querySelectorAll('.guide-kind')) {
    tab.setAttribute('aria-selected', String(Number(tab.dataset.kind) === kind));
  }
  showMessage('読み込み中…');
  let guide;
  try {
    guide = await getJson('/web/api/guide', { kind, hours: HOURS });
  } catch (error) {
    if (load === loading) showMessage(`番組表を読めませんでした。${error.message}`, { error: true });
    return;
  }
  if (load !== loading || document.getElementById('guide-screen').hidden) return;
  drawGuide(guide);
  scrollToNow();
}

function openGuide() {
  if (document.getElementById('guide-screen').hidden) history.pushState({ guide: true }, '');
  document.getElementById('remote').hidden = true;
  document.getElementById('guide-screen').hidden = false;
  document.body.classList.add('guide-shown');
  clearInterval(nowTimer);
  nowTimer = setInterval(placeNowLine, 30000);
  loadGuide();
}

function closeGuide() {
  const screen = document.getElementById('guide-screen');
  if (screen.hidden) return;
  loading += 1;
  clearInterval(nowTimer);
  screen.hidden = true;
  document.body.classList.remove('guide-shown');
  document.getElementById('guide-detail').close();
  document.getElementById('remote').hidden = false;
}

function buildScreen() {
  const screen = element('section', 'guide-screen');
  screen.id = 'guide-screen';
  screen.hidden = true;
  const bar = element('header', 'guide-bar');
  const back = element('button', 'back', '戻る');
  back.type = 'button';
  back.addEventListener('click', () => history.back());
  const tabs = element('div', 'guide-kinds');
  tabs.setAttribute('role', 'tablist');
  for (const { kind: k, label } of KINDS) {
    const tab = element('button', 'guide-kind', label);
    tab.type = 'button';
    tab.dataset.kind = String(k);
    tab.setAttribute('role', 'tab');
    tab.addEventListener('click', () => {
      kind = k;
      loadGuide();
    });
    tabs.append(tab);
  }
  bar.append(back, element('h1', '', '番組表'), tabs);
  const scroller = element('div', 'guide-scroll');
  scroller.id = 'guide-scroll';
  const table = element('div', 'guide-table');
  table.id = 'guide-table';
  scroller.append(table);
  const message = element('p', 'guide-message');
  message.id = 'guide-message';
  screen.append(bar, message, scroller);

  const dialog = element('dialog', 'guide-detail');
  dialog.id = 'guide-detail';
  const close = element('button', 'detail-close', '閉じる');
  close.type = 'button';
  close.addEventListener('click', () => dialog.close());
  dialog.append(element('p', 'detail-time'), element('h2', 'detail-title'), element('p', 'detail-state'),
    element('p', 'detail-text'), element('p', 'detail-extended'), close);
  dialog.addEventListener('click', (event) => { if (event.target === dialog) dialog.close(); });
  document.body.append(screen, dialog);
}

// The 番組表 button above the remote, and the guide's screen.
function initGuide() {
  buildScreen();
  const entry = element('div', 'guide-entry');
  const open = element('button', 'guide-open', '番組表');
  open.id = 'guide-open';
  open.type = 'button';
  open.addEventListener('click', openGuide);
  entry.append(open);
  document.getElementById('remote').prepend(entry);
  window.addEventListener('popstate', closeGuide);
}

initGuide();
