// The file browser over the PC's recording folders. The host keeps where
// the browsing is; a reply lists the allowed folders at the top level, or
// "/.." first, then "/name" for each sub-folder and the ".ts" files. A tap
// sends the row's number: into a folder, back up, or play the file.

import { getText } from './api.js';
import { showFailure, showNotice } from './notice.js';
import { markChosen, showListMessage, showRows, startLoading, stillWanted } from './listview.js';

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

async function play(index, name, button) {
  try {
    await getText('/SelectFile', { index });
    markChosen(button);
    showNotice(`${name} を再生します。`);
  } catch (error) {
    showFailure('再生できませんでした。', error);
  }
}

export async function showFiles(dir = RE_READ) {
  const load = startLoading();
  let text;
  try {
    text = await getText('/GetFileList', { dir });
  } catch (error) {
    if (stillWanted(load)) showListMessage(`ファイル一覧を読めませんでした。${error.message}`, { error: true });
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
