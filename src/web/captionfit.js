// Captions that are too wide for their key shrink before they are cut: a
// caption is drawn at its size (percent of the key's height); when that is
// wider than the key less a 2-pixel margin on each side, it is drawn at the
// size that fits, but never below half its size; what is still too wide then
// ends in "…". The layout editor's preview follows the same rule
// (FittedCaptionSize), so both agree on which captions fit.

export const CAPTION_MARGIN = 2;
export const SMALLEST_FRACTION = 0.5;

// The font size at which a caption `width` pixels wide at `size` fits a key
// `boxWidth` wide less the margins: whole pixels rounded down, so that the
// text does fit, and never below half of size (rounded up).
export function fittedCaptionSize(size, width, boxWidth) {
  const room = Math.max(boxWidth - 2 * CAPTION_MARGIN, 0);
  if (!(width > room) || !(size > 0)) return size;
  return Math.max(Math.floor((size * room) / width), smallest(size));
}

function smallest(size) {
  return Math.ceil(size * SMALLEST_FRACTION);
}

function fit(caption) {
  caption.style.fontSize = '';
  const key = caption.parentElement;
  const size = parseFloat(getComputedStyle(caption).fontSize);
  const width = () => caption.scrollWidth - 2 * CAPTION_MARGIN; // the caption's padding is the margin
  // Text does not widen exactly in proportion to its size: a step or two more settles it.
  let current = size;
  for (let step = 0; step < 3; step += 1) {
    const next = Math.max(fittedCaptionSize(current, width(), key.clientWidth), smallest(size));
    if (next >= current) break;
    current = next;
    caption.style.fontSize = `${current}px`;
  }
  caption.classList.toggle('shrunk', current < size);
}

export function fitCaptions(root = document) {
  for (const caption of root.querySelectorAll('.key .caption')) fit(caption);
}

// Fits the captions now, again when the keys change size and when the fonts have loaded.
export function initCaptionFit() {
  let frame = 0;
  const later = () => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(() => fitCaptions());
  };
  new ResizeObserver(later).observe(document.getElementById('remote'));
  document.fonts?.ready.then(later);
}
