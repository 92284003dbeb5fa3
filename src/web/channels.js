// The terrestrial, BS and CS channel lists: one row per channel with the
// programme on air and the next one, as the host sends them; a tap tunes the
// channel of that row.

import { getText } from './api.js';
import { showFailure, showNotice } from './notice.js';
import { markChosen, showListMessage, showRows, startLoading, stillWanted } from './listview.js';

const SELECT_PATHS = ['/SelectUHF', '/SelectBS', '/SelectCS'];

// A row of the reply: the name, then up to two programmes, "<br>" between
// them ("name<br>21:00 title<br>21:54 title"). The texts are shown as text.
export function parseChannelRow(row) {
  const [name, ...programmes] = row.split('<br>');
  return { name, programmes: programmes.filter((p) => p !== '') };
}

async function select(space, index, name, button) {
  try {
    await getText(SELECT_PATHS[space], { channel: index });
    markChosen(button);
    showNotice(`${name || 'チャンネル'} を選びました。`);
  } catch (error) {
    showFailure('選局できませんでした。', error);
  }
}

export async function showChannels(space) {
  const load = startLoading();
  let text;
  try {
    text = await getText('/GetChannelList', { space });
  } catch (error) {
    if (stillWanted(load)) showListMessage(`チャンネル一覧を読めませんでした。${error.message}`, { error: true });
    return;
  }
  if (!stillWanted(load)) return;
  // Row numbers are positions in the reply: the host maps them back.
  showRows(text.split('\f').map((row, index) => {
    const { name, programmes } = parseChannelRow(row);
    return {
      kind: 'channel',
      label: name,
      lines: programmes,
      action: (button) => select(space, index, name, button),
    };
  }));
}
