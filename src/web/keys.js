// What a tap on a key of the remote does: it looks pressed at once, asks
// first when the power key would shut the PC down, sends the key through
// /web/api/button, then shows a brief ✓ on the key or says what failed.
// Keys that need TVTest look unavailable while it is not running.

import { getJson } from './api.js';
import { commandName, listOfCommand } from './commands.js';
import { confirmAction } from './confirm.js';
import { showFailure } from './notice.js';
import { currentState, freshState, onState, stateIsStale } from './state.js';
import { markWaiting } from './waiting.js';

export const POWER_ON = 33;
const POWER_OFF = 34;
const FLASH_MS = 900;

// The power key's questions, by the action the host says it would take.
const POWER_QUESTIONS = {
  shutdown: ['PCをシャットダウンします。よろしいですか？', 'シャットダウン'],
  hibernate: ['PCを休止状態にします。よろしいですか？', '休止状態にする'],
  sleep: ['PCをスリープ状態にします。よろしいですか？', 'スリープ'],
};
const UNKNOWN_POWER = ['PCの状態がわかりません。電源キーはPCをシャットダウンすることがあります。送りますか？', '送る'];

function needsViewer(command, state) {
  if (command >= 0 && command < 32) return true;
  return command === POWER_OFF && state.powerAction === 'closeViewer';
}

function unavailable(command, state) {
  if (!state) return false;
  if (command === POWER_OFF && state.powerAction === 'none') return true;
  return state.viewer === false && needsViewer(command, state);
}

function flash(element, name) {
  element.classList.add(name);
  setTimeout(() => element.classList.remove(name), FLASH_MS);
}

// The question to ask before the power key is sent, or null for none. What
// the key does changes when TVTest closes, so the state is read afresh; when
// it cannot be, the key asks.
async function powerQuestion() {
  const state = await freshState();
  if (!state || stateIsStale()) return UNKNOWN_POWER;
  return POWER_QUESTIONS[state.powerAction] ?? null;
}

// Sends one key; element shows how it went.
export async function sendKey(command, element) {
  element.classList.add('sending');
  const done = markWaiting(element);
  try {
    await getJson('/web/api/button', { id: command });
    flash(element, 'ok');
  } catch (error) {
    flash(element, 'failed');
    showFailure(`${commandName(command)}：`, error);
  } finally {
    done();
    element.classList.remove('sending');
  }
  freshState();
}

// A tap on a key of the layout; openList(list) opens the list of a list key.
export async function pressKey(command, element, openList) {
  if (navigator.vibrate) navigator.vibrate(15);
  const list = listOfCommand(command);
  if (list) {
    openList(list);
    return;
  }
  if (command === POWER_OFF) {
    element.classList.add('sending');
    const waited = markWaiting(element);
    const question = await powerQuestion();
    waited();
    element.classList.remove('sending');
    if (question && !(await confirmAction(...question))) return;
  }
  await sendKey(command, element);
}

// Marks the keys that cannot work in the state the PC is in (again after the keys are drawn).
export function markKeys(state = currentState()) {
  for (const key of document.querySelectorAll('#remote .key')) {
    const off = unavailable(Number(key.dataset.command), state);
    key.classList.toggle('unavailable', off);
    if (off) key.setAttribute('aria-disabled', 'true');
    else key.removeAttribute('aria-disabled');
  }
}

export function initKeys() {
  onState((state) => markKeys(state));
}
