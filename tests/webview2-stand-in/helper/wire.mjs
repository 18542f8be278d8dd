// Line-delimited JSON over the DLL's TCP connection: one object per line, ended by '\n'.

const MAX_LINE_BYTES = 256 * 1024 * 1024; // a fulfilled body travels base64 inside one line

export class WireConnection {
  #socket;
  #onOp;
  #buffered = [];
  #bufferedBytes = 0;
  #skippingLongLine = false;

  // onOp(op) is called for each well-formed op, in arrival order; anything else is reported
  // on standard error and ignored.
  constructor(socket, onOp) {
    this.#socket = socket;
    this.#onOp = onOp;
    socket.on('data', (chunk) => this.#onData(chunk));
  }

  send(event) {
    if (this.#socket.destroyed || !this.#socket.writable) return;
    this.#socket.write(JSON.stringify(event) + '\n');
  }

  #onData(chunk) {
    let start = 0;
    for (let end = chunk.indexOf(10); end !== -1; end = chunk.indexOf(10, start)) {
      const piece = chunk.subarray(start, end);
      start = end + 1;
      if (this.#skippingLongLine) {
        this.#skippingLongLine = false;
        continue;
      }
      this.#buffered.push(piece);
      const line = Buffer.concat(this.#buffered).toString('utf8');
      this.#buffered = [];
      this.#bufferedBytes = 0;
      this.#handleLine(line);
    }
    if (start >= chunk.length || this.#skippingLongLine) return;
    this.#buffered.push(chunk.subarray(start));
    this.#bufferedBytes += chunk.length - start;
    if (this.#bufferedBytes > MAX_LINE_BYTES) {
      process.stderr.write(`wire: line longer than ${MAX_LINE_BYTES} bytes ignored\n`);
      this.#buffered = [];
      this.#bufferedBytes = 0;
      this.#skippingLongLine = true;
    }
  }

  #handleLine(line) {
    const text = line.endsWith('\r') ? line.slice(0, -1) : line;
    if (text.trim() === '') return;
    let op;
    try {
      op = JSON.parse(text);
    } catch (error) {
      process.stderr.write(`wire: malformed line ignored (${error.message}): ${text.slice(0, 200)}\n`);
      return;
    }
    if (op === null || typeof op !== 'object' || Array.isArray(op) || typeof op.op !== 'string') {
      process.stderr.write(`wire: line without an "op" ignored: ${text.slice(0, 200)}\n`);
      return;
    }
    this.#onOp(op);
  }
}
