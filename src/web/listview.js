// The list screen that replaces the remote while a channel or file list is
// open: a title bar with a way back, and rows to tap. The phone's own back
// gesture leaves it too.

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

// The rows: each { label, lines, kind, action }. kind names a style
// ('channel', 'folder', 'up', 'file').
export function showRows(rows) {
  const list = document.getElementById('list');
  list.replaceChildren(...rows.map((row) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = `row ${row.kind}`;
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
    button.addEventListener('click', () => row.action(button));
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

// A message in place of the rows (why there are none).
export function showListMessage(text, { error = false } = {}) {
  const item = document.createElement('li');
  item.className = error ? 'message error' : 'message';
  item.textContent = text;
  document.getElementById('list').replaceChildren(item);
}

// The row that was chosen last is marked.
export function markChosen(button) {
  for (const other of document.querySelectorAll('#list .row[aria-current]')) other.removeAttribute('aria-current');
  button.setAttribute('aria-current', 'true');
}

export function initListScreen() {
  document.getElementById('list-back').addEventListener('click', () => history.back());
  window.addEventListener('popstate', closeList);
}
