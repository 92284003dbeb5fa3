// Requests to the PC, on the same paths the phone app uses. Every failure
// becomes a HostError whose message a user can read.

export class HostError extends Error {}

const TIMEOUT_MS = 20000; // a channel switch takes a second or two
const LONGEST_DETAIL = 160;
const UNREACHABLE = 'PCにつながりません。';

function urlOf(path, params) {
  const query = params ? `?${new URLSearchParams(params)}` : '';
  return path + query;
}

async function request(path, params) {
  let reply;
  try {
    const options = { cache: 'no-store' };
    if (typeof AbortSignal.timeout === 'function') options.signal = AbortSignal.timeout(TIMEOUT_MS);
    reply = await fetch(urlOf(path, params), options);
  } catch {
    throw new HostError(UNREACHABLE);
  }
  if (!reply.ok) {
    let detail = (await reply.text().catch(() => '')).trim();
    if (detail.length > LONGEST_DETAIL) detail = `${detail.slice(0, LONGEST_DETAIL)}…`;
    throw new HostError(`PCがエラーを返しました（${reply.status}${detail ? `: ${detail}` : ''}）。`);
  }
  return reply;
}

// The reply text; the host's "ERROR" is a failure too.
export async function getText(path, params) {
  const reply = await request(path, params);
  const text = await reply.text().catch(() => { throw new HostError(UNREACHABLE); });
  if (text === 'ERROR') throw new HostError('PCの答えは「ERROR」でした。');
  return text;
}

export async function getBytes(path) {
  const reply = await request(path);
  return reply.arrayBuffer().catch(() => { throw new HostError(UNREACHABLE); });
}

// A number the host answers, or null when it answers "ERROR" (no viewer).
export async function getNumber(path) {
  try {
    const value = Number.parseInt(await getText(path), 10);
    return Number.isFinite(value) ? value : null;
  } catch (error) {
    if (error instanceof HostError) return null;
    throw error;
  }
}
