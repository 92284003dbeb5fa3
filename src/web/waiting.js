// The waiting state: when a request has had no answer for a second, the
// page says that it waits for the PC, until every such request has ended.

const AFTER_MS = 1000;
let slow = 0;

function show() {
  document.documentElement.classList.toggle('waiting', slow > 0);
  const line = document.getElementById('waiting');
  if (line) line.hidden = slow === 0;
}

// Starts watching one request; call what it returns when the request ends.
export function watchWaiting() {
  let late = false;
  const timer = setTimeout(() => {
    late = true;
    slow += 1;
    show();
  }, AFTER_MS);
  return () => {
    clearTimeout(timer);
    if (!late) return;
    slow -= 1;
    show();
  };
}

// Marks an element (a key, a row) as waiting while its request runs longer than a second.
export function markWaiting(element) {
  const timer = setTimeout(() => element.classList.add('waiting'), AFTER_MS);
  return () => {
    clearTimeout(timer);
    element.classList.remove('waiting');
  };
}
