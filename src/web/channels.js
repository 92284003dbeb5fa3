// The terrestrial, BS and CS channel lists: one row per channel of the
// catalogue with the programme on air and the next one. The channel TVTest
// shows is marked and scrolled into view; a tap selects the row's channel by
// its catalogue position, and the rows wait until TVTest has taken it.

import { getJson } from './api.js';
import { showDone, showFailure } from './notice.js';
import { currentState, freshState, onState } from './state.js';
import { holdRows, markChosen, markCurrent, showListMessage, showRows, startLoading, stillWanted } from './listview.js';

let shownKind = null; // the kind whose list is on screen, or null

// "21:00 title" for a programme of the reply; null for none.
export function programmeLine(programme) {
  if (!programme || typeof programme.title !== 'string') return null;
  return programme.start ? `${programme.start} ${programme.title}` : programme.title;
}

function isShown(state, kind, position) {
  return Boolean(state?.viewer) && state.channel?.kind === kind && state.channel?.position === position;
}

async function select(kind, channel, button) {
  const release = holdRows(button);
  try {
    await getJson('/web/api/select', { kind, position: channel.position });
    markChosen(button);
    showDone(`${channel.name || 'チャンネル'} を選びました。`);
  } catch (error) {
    showFailure('選局できませんでした。', error);
  } finally {
    release();
  }
  freshState();
}

export async function showChannels(kind) {
  const load = startLoading();
  shownKind = null;
  let reply;
  try {
    reply = await getJson('/web/api/channels', { kind });
  } catch (error) {
    if (stillWanted(load)) {
      showListMessage('チャンネル一覧を読めませんでした。', { error, retry: () => showChannels(kind) });
    }
    return;
  }
  if (!stillWanted(load)) return;
  const channels = Array.isArray(reply.channels) ? reply.channels : [];
  if (channels.length === 0) {
    showListMessage('このチャンネル一覧は空です。', { retry: () => showChannels(kind) });
    return;
  }
  shownKind = kind;
  showRows(channels.map((channel) => ({
    kind: 'channel',
    key: channel.position,
    label: channel.name,
    lines: [programmeLine(channel.programme), programmeLine(channel.next)].filter(Boolean),
    action: (button) => select(kind, channel, button),
  })));
  const state = currentState();
  markCurrent((position) => isShown(state, kind, position), { scroll: true });
  freshState(); // the listener below marks the channel again should it have changed
}

export function initChannels() {
  onState((state) => {
    if (shownKind === null || document.getElementById('list-screen').hidden) return;
    markCurrent((position) => isShown(state, shownKind, position));
  });
}
