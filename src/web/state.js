// What TVTest and the PC are doing, read from /web/api/state every few
// seconds while the page is on screen and right after each tap. Every part
// of the page that shows the state listens with onState().

import { HostError, getJson, getText } from './api.js';

const POLL_MS = 2500;
const TIMEOUT_MS = 4000; // a PC that does not answer within this is shown as not answering

let current = null; // the last state read, or null before the first
let failure = null; // the HostError of the last reading, or null when it worked
let timer = 0;
let reading = null;
const listeners = [];

export function currentState() {
  return current;
}

// True when the last reading failed: what currentState() says may be out of date.
export function stateIsStale() {
  return failure !== null;
}

// listener(state, failure): state is the last one read (null before any),
// failure the error of the last reading or null.
export function onState(listener) {
  listeners.push(listener);
  listener(current, failure);
}

function tell() {
  for (const listener of listeners) listener(current, failure);
}

function schedule() {
  clearTimeout(timer);
  if (!document.hidden) timer = setTimeout(refreshState, POLL_MS);
}

async function read() {
  try {
    current = await getJson('/web/api/state', null, { timeout: TIMEOUT_MS, quiet: true });
    failure = null;
  } catch (error) {
    failure = error;
  }
  tell();
  schedule();
  return current;
}

// Reads the state now (joining a reading under way); resolves to the state.
export function refreshState() {
  if (!reading) reading = read().finally(() => { reading = null; });
  return reading;
}

// Reads the state again once a reading started after this call has ended, so
// that it shows what a tap just did.
// A PC that just failed to answer is not asked again at once.
export async function freshState() {
  if (reading) {
    await reading;
    if (failure) return current;
  }
  return refreshState();
}

// Sends an app path that answers "OK" whatever happened, then reads the
// state to see that TVTest was there to take it; throws a HostError when not.
export async function sendToViewer(path, params) {
  await getText(path, params);
  const state = await freshState();
  if (state && !state.viewer) throw new HostError('TVTestが起動していません。');
  return state;
}

export function initState() {
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) clearTimeout(timer);
    else refreshState();
  });
  refreshState();
}
