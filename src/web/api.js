// Requests to the PC: the app's own paths (plain text replies) and the
// page's JSON paths under /web/api/. Every failure becomes a HostError with a
// short Japanese text for the user and, apart, the details (the host's own
// words, without the PC's folder paths) for whoever wants them.

import { watchWaiting } from './waiting.js';

export class HostError extends Error {
  constructor(message, detail = '', status = 0) {
    super(message);
    this.detail = withoutPaths(detail);
    this.status = status;
  }
}

const TIMEOUT_MS = 20000; // a channel switch takes a second or two
const LONGEST_DETAIL = 160;
const UNREACHABLE = 'PCにつながりません。';
const NO_ANSWER = 'PCが応答しません。';

// "C:\Users\…" and "\\nas\share\…" become "…": a detail names no folder of the PC.
export function withoutPaths(text) {
  const shortened = String(text ?? '')
    .replace(/(?:[A-Za-z]:[\\/]|\\\\)[^\s"'「」（）()]*/g, '…')
    .trim();
  return shortened.length > LONGEST_DETAIL ? `${shortened.slice(0, LONGEST_DETAIL)}…` : shortened;
}

function urlOf(path, params) {
  const query = params ? `?${new URLSearchParams(params)}` : '';
  return path + query;
}

async function request(path, params, { timeout = TIMEOUT_MS, quiet = false } = {}) {
  const options = { cache: 'no-store' };
  if (typeof AbortSignal.timeout === 'function') options.signal = AbortSignal.timeout(timeout);
  const waited = quiet ? () => {} : watchWaiting();
  try {
    return await fetch(urlOf(path, params), options);
  } catch (error) {
    if (error?.name === 'TimeoutError') throw new HostError(NO_ANSWER, `${Math.round(timeout / 1000)}秒待っても答えがありませんでした`);
    throw new HostError(UNREACHABLE, error?.message ?? '');
  } finally {
    waited();
  }
}

async function bodyText(reply) {
  return reply.text().catch(() => { throw new HostError(UNREACHABLE, '答えが途中で切れました'); });
}

async function plainReply(path, params, options) {
  const reply = await request(path, params, options);
  const text = await bodyText(reply);
  if (!reply.ok) throw new HostError('PCがエラーを返しました。', `${reply.status} ${text}`, reply.status);
  return text;
}

// The reply text of an app path; the host's "ERROR" is a failure too.
export async function getText(path, params) {
  const text = await plainReply(path, params);
  if (text === 'ERROR') throw new HostError('PCが処理できませんでした。', 'ERROR');
  return text;
}

export async function getBytes(path) {
  const reply = await request(path);
  if (!reply.ok) throw new HostError('PCがエラーを返しました。', `${reply.status} ${await bodyText(reply)}`, reply.status);
  return reply.arrayBuffer().catch(() => { throw new HostError(UNREACHABLE, '答えが途中で切れました'); });
}

// The JSON of a /web/api/ path. An error reply's {error, detail} becomes the
// HostError's text and details.
export async function getJson(path, params, options) {
  const reply = await request(path, params, options);
  const text = await bodyText(reply);
  let body = null;
  try {
    body = JSON.parse(text);
  } catch {
    // A reply that is no JSON is reported below with its status.
  }
  if (!reply.ok) {
    const message = typeof body?.error === 'string' && body.error ? body.error : 'PCがエラーを返しました。';
    const detail = typeof body?.detail === 'string' ? body.detail : text;
    throw new HostError(message, `${reply.status} ${detail}`, reply.status);
  }
  if (body === null || typeof body !== 'object') throw new HostError('PCの答えを読めませんでした。', text);
  return body;
}
