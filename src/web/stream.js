// Reads the layout stream of "/GetRemoconData": a 32-byte head, then one
// record per button, every number 32 bits wide with the most significant
// byte first, floats as IEEE single precision.
//
//   head:    columns, count, buttonHeight (float), hSpacing (float),
//            vSpacing (float), fixedRows, backColor, backColor2
//   caption: 0, n, n bytes of UTF-8, size, command
//   picture: 1, n, n bytes of PNG, command

export class StreamError extends Error {}

const HEAD_SIZE = 32;
const SMALLEST_RECORD = 12; // kind, length 0, command

class Reader {
  constructor(buffer) {
    this.view = new DataView(buffer);
    this.offset = 0;
  }

  need(bytes, what) {
    if (bytes > this.view.byteLength - this.offset) {
      throw new StreamError(`配置データが${what}の途中で終わっています（${this.offset}バイト目）。`);
    }
  }

  int(what) {
    this.need(4, what);
    const value = this.view.getInt32(this.offset, false);
    this.offset += 4;
    return value;
  }

  float(what) {
    this.need(4, what);
    const value = this.view.getFloat32(this.offset, false);
    this.offset += 4;
    return value;
  }

  bytes(what) {
    const length = this.int(`${what}の長さ`);
    if (length < 0) throw new StreamError(`${what}の長さが${length}です。`);
    this.need(length, what);
    const bytes = new Uint8Array(this.view.buffer, this.view.byteOffset + this.offset, length);
    this.offset += length;
    return bytes;
  }
}

const utf8 = new TextDecoder('utf-8');

function readButton(reader, index) {
  const what = `ボタン${index + 1}`;
  const kind = reader.int(what);
  if (kind === 0) {
    const text = utf8.decode(reader.bytes(`${what}の文字`));
    const size = reader.int(`${what}の大きさ`);
    return { kind: 'caption', text, size, command: reader.int(`${what}のコマンド`) };
  }
  if (kind === 1) {
    const png = reader.bytes(`${what}の画像`);
    return { kind: 'picture', png, command: reader.int(`${what}のコマンド`) };
  }
  throw new StreamError(`${what}の種類 ${kind} は知らない種類です。`);
}

// The layout as an object; throws StreamError for a stream that is cut
// short or malformed. Pictures stay views into the buffer.
export function decodeLayout(buffer) {
  const reader = new Reader(buffer);
  reader.need(HEAD_SIZE, '先頭');
  const layout = {
    columns: reader.int(),
    count: reader.int(),
    buttonHeight: reader.float(),
    hSpacing: reader.float(),
    vSpacing: reader.float(),
    fixedRows: reader.int(),
    backColor: reader.int(),
    backColor2: reader.int(),
    buttons: [],
  };
  // A count that the bytes cannot hold is refused before anything is read.
  if (layout.count < 0 || layout.count > (buffer.byteLength - HEAD_SIZE) / SMALLEST_RECORD) {
    throw new StreamError(`配置データ${buffer.byteLength}バイトにボタン${layout.count}個は入りません。`);
  }
  for (let i = 0; i < layout.count; i += 1) layout.buttons.push(readButton(reader, i));
  return layout;
}
