// One line at the bottom of the screen that says what was done (with a ✓)
// or what went wrong, and goes away by itself. A failure carries the host's
// own words behind a 「詳細」 toggle; the line stays while they are open.

const SHOW_MS = 4000;
const FAILURE_MS = 8000;
let timer = 0;

function element(id) {
  return document.getElementById(id);
}

function hideLater(ms) {
  clearTimeout(timer);
  timer = setTimeout(() => {
    if (!element('notice-detail').hidden) return;
    element('notice').hidden = true;
  }, ms);
}

export function showNotice(text, { error = false, detail = '' } = {}) {
  const notice = element('notice');
  element('notice-text').textContent = text;
  notice.classList.toggle('error', error);
  notice.classList.toggle('done', !error);
  const toggle = element('notice-more');
  toggle.hidden = detail === '';
  toggle.setAttribute('aria-expanded', 'false');
  element('notice-detail').textContent = detail;
  element('notice-detail').hidden = true;
  notice.hidden = false;
  hideLater(error ? FAILURE_MS : SHOW_MS);
}

// "✓ <what was done>".
export function showDone(text) {
  showNotice(`✓ ${text}`);
}

// "<what failed><why>", the host's words behind 「詳細」.
export function showFailure(what, error) {
  showNotice(`${what}${error.message ?? ''}`, { error: true, detail: error.detail ?? '' });
}

export function initNotice() {
  element('notice-more').addEventListener('click', () => {
    const detail = element('notice-detail');
    detail.hidden = !detail.hidden;
    element('notice-more').setAttribute('aria-expanded', String(!detail.hidden));
    if (detail.hidden) hideLater(SHOW_MS);
  });
  element('notice-close').addEventListener('click', () => { element('notice').hidden = true; });
}
