// One line at the bottom of the screen that says what went wrong, or what
// was done, and goes away by itself.

const SHOW_MS = 4000;
let timer = 0;

export function showNotice(text, { error = false } = {}) {
  const notice = document.getElementById('notice');
  notice.textContent = text;
  notice.classList.toggle('error', error);
  notice.hidden = false;
  clearTimeout(timer);
  timer = setTimeout(() => { notice.hidden = true; }, SHOW_MS);
}

// "<what failed>: <why>", for a failure of an action.
export function showFailure(what, error) {
  showNotice(`${what}${error.message}`, { error: true });
}
