// The file browser over the PC's recording folders. The host keeps where
// the browsing is; a reply lists the allowed folders at the top level, or
// "/.." first, then "/name" for each sub-folder and the ".ts" files. A tap
// sends the row's number: into a folder, back up, or play the file.

import { getText } from './api.js';
import { showDone, showFailure } from './notice.js';
import { sendToViewer } from './state.js';
import { holdRows, markChosen, showListMessage, showRows, startLoading, stillWanted } from './listview.js';

const RE_READ = -1;

// What a row of the reply is, and how it reads.
export function parseFileEntry(entry) {
  if (entry === '/..') return { kind: 'up', label: '上のフォルダへ' };
  if (entry.startsWith('/')) return { kind: 'folder', label: entry.slice(1) };
  // An allowed folder: "D:\TS", or a network folder sent as "\:nas\rec".
  if (entry.startsWith('\\:')) return { kind: 'folder', label: `\\\\${entry.slice(2)}` };
  if (entry.charAt(1) === ':') return { kind: 'folder', label: entry };
  return { kind: 'file', label: entry };
}

// The app's path answers "OK" whether or not TVTest took the file; the state tells.
async function play(index, name, button) {
  const release = holdRows(button);
  try {
    await sendToViewer('/SelectFile', { index });
    markChosen(button);
    showDone(`${name} を再生します。`);
  } catch (error) {
    showFailure('再生できませんでした。', error);
  } finally {
    release();
  }
}

export async function showFiles(dir = RE_READ) {
  const load = startLoading();
  let text;
  try {
    text = await getText('/GetFileList', { dir });
  } catch (error) {
    if (stillWanted(load)) showListMessage('ファイル一覧を読めませんでした。', { error, retry: () => showFiles(RE_READ) });
    return;
  }
  if (!stillWanted(load)) return;
  showRows(text.split('\f').map((entry, index) => {
    const row = parseFileEntry(entry);
    row.action = row.kind === 'file'
      ? (button) => play(index, row.label, button)
      : () => showFiles(index);
    return row;
  }));
}
