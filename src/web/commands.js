// The 40 commands a layout button can carry, as the layout editor names them.

export const FIRST_LIST_COMMAND = 36;

const PC_COMMANDS = ['電源ON(WOL有り)', '電源ON', '電源OFF', 'タイマー'];
const LIST_COMMANDS = ['地デジ', 'BS', 'CS', 'ファイル'];

export function commandName(command) {
  if (command >= 0 && command < 32) return `ボタン${command + 1}`;
  return [...PC_COMMANDS, ...LIST_COMMANDS][command - 32] ?? `コマンド${command}`;
}

// Which list a command opens: { kind: 'channels', space } or { kind: 'files' }; null for none.
export function listOfCommand(command) {
  const n = command - FIRST_LIST_COMMAND;
  if (n >= 0 && n < 3) return { kind: 'channels', space: n, title: LIST_COMMANDS[n] };
  if (n === 3) return { kind: 'files', title: LIST_COMMANDS[3] };
  return null;
}
