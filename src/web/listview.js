// The list screen that replaces the remote while a channel or file list is
// open: a title bar with a way back, and rows to tap. The phone's own back
// gesture leaves it too.

import { markWaiting } from './waiting.js';

let onLeave = null;
let loading = 0;

function screen(listOpen) {
  document.getElementById('remote').hidden = listOpen;
  document.getElementById('list-screen').hidden = !listOpen;
}

export function closeList() {
  if (document.getElementById('list-screen').hidden) return;
  loading += 1;
  screen(false);
  if (onLeave) onLeave();
}

// Shows the list screen with this title; leave() runs when it closes.
export function openList(title, leave) {
  document.getElementById('list-title').textContent = title;
  onLeave = leave;
  if (document.getElementById('list-screen').hidden) history.pushState({ list: true }, '');
  screen(true);
  window.scrollTo(0, 0);
}

// The rows: each { label, lines, kind, key, action }. kind names a style
// ('channel', 'folder', 'up', 'file'); key, when given, is what markCurrent
// asks about.
export function showRows(rows) {
  const list = document.getElementById('list');
  list.replaceChildren(...rows.map((row) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = `row ${row.kind}`;
    if (row.key !== undefined) button.dataset.key = String(row.key);
    const label = document.createElement('span');
    label.className = 'label';
    label.textContent = row.label;
    button.append(label);
    for (const line of row.lines ?? []) {
      const text = document.createElement('span');
      text.className = 'line';
      text.textContent = line;
      button.append(text);
    }
    button.addEventListener('click', () => {
      if (!button.disabled) row.action(button);
    });
    item.append(button);
    return item;
  }));
}

// Starts a loading of the rows: "loading" shows in their place (so no row is
// tapped twice), and the number returned tells whether the reply is still
// wanted when it comes.
export function startLoading() {
  loading += 1;
  showListMessage('読み込み中…');
  return loading;
}

// False for the reply of a loading that another one, or leaving the list, replaced.
export function stillWanted(load) {
  return load === loading && !document.getElementById('list-screen').hidden;
}

// A message in place of the rows (why there are none). With an error, its
// details open under 「詳細」; with retry, a key reads the list again.
export function showListMessage(text, { error = null, retry = null } = {}) {
  const item = document.createElement('li');
  item.className = error ? 'message error' : 'message';
  const line = document.createElement('p');
  line.textContent = error ? `${text}${error.message ?? ''}` : text;
  item.append(line);
  if (error?.detail) {
    const more = document.createElement('details');
    const summary = document.createElement('summary');
    summary.textContent = '詳細';
    const detail = document.createElement('p');
    detail.className = 'detail';
    detail.textContent = error.detail;
    more.append(summary, detail);
    item.append(more);
  }
  if (retry) {
    const again = document.createElement('button');
    again.type = 'button';
    again.className = 'retry';
    again.textContent = 'もう一度読む';
    again.addEventListener('click', retry);
    item.append(again);
  }
  document.getElementById('list').replaceChildren(item);
}

// While a row's choice is pending every row is disabled, so that more taps
// make no second choice; the chosen row shows that it waits. Returns the release.
export function holdRows(button) {
  const rows = [...document.querySelectorAll('#list .row')];
  for (const row of rows) row.disabled = true;
  button.classList.add('pending');
  const waited = markWaiting(button);
  return () => {
    waited();
    button.classList.remove('pending');
    for (const row of rows) row.disabled = false;
  };
}

// The row that was chosen last is marked.
export function markChosen(button) {
  for (const other of document.querySelectorAll('#list .row[aria-current]')) other.removeAttribute('aria-current');
  button.setAttribute('aria-current', 'true');
}

// Marks the row whose key isCurrent(key) accepts as what is on now, and with
// scroll brings it into view.
export function markCurrent(isCurrent, { scroll = false } = {}) {
  for (const row of document.querySelectorAll('#list .row[data-key]')) {
    const now = isCurrent(Number(row.dataset.key));
    if (now) row.setAttribute('aria-current', 'true');
    else row.removeAttribute('aria-current');
    if (now && scroll) row.scrollIntoView({ block: 'center' });
  }
}

export function initListScreen() {
  document.getElementById('list-back').addEventListener('click', () => history.back());
  window.addEventListener('popstate', closeList);
}
