// The page around the programs: picks the program, starts it after a click
// or key (browsers allow sound only after one), draws its picture into the
// canvas, passes keys on, plays its music through Web Audio, offers the
// application file for download and shows the end with a button to run
// again. window.valdoriel shows its state to the browser tests.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const state = (window.valdoriel = {
    program: params.get('program') === 'promo' ? 'promo' : 'reader',
    // Test mode: the virtual clock of the headless host with a key script,
    // drawing every frame, as the native --headless run.
    testMode: params.has('test'),
    started: false,
    running: false,
    ended: false,
    status: null,
    frame: 0,
    presents: [],   // performance.now() of recent presents
    audio: null,
    downloads: [],
    files: {},
    log: [],
  });

  // A page that cannot run the programs shows one line where the picture
  // would be.
  function refuse(id, text) {
    $('stage').replaceWith(Object.assign(document.createElement('p'), { id, textContent: text }));
  }
  // The picture's scaler uses WebAssembly's SIMD: a module whose one
  // function returns a v128 made by i8x16.splat validates only where the
  // browser has it.
  const SIMD_PROBE = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // header
                                     0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,  // type: () -> v128
                                     0x03, 0x02, 0x01, 0x00,  // one function of that type
                                     0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b]);  // i32.const 0, i8x16.splat
  // Browsers load no WebAssembly into a page opened as a file.
  if (location.protocol === 'file:') {
    refuse('not-served', 'This page must be served, not opened as a file: ' +
      'python3 -m http.server -d build-web, then open http://localhost:8000/');
    return;
  }
  if (typeof WebAssembly !== 'object') {
    refuse('no-wasm', 'This page needs WebAssembly, which this browser does not provide.');
    return;
  }
  if (!WebAssembly.validate(SIMD_PROBE)) {
    refuse('no-wasm', 'This page needs WebAssembly with SIMD, which this browser does not provide ' +
      '(Chrome and Edge have it from 91, Firefox from 89, Safari from 16.4).');
    return;
  }

  const canvas = $('screen');
  // The program draws the picture at the canvas's size in device pixels
  // (scaled by whole pixels, then linearly down, as in the window); the
  // canvas is placed on whole device pixels, so the browser shows it as it
  // is, with no scaling or filtering of its own. Drawn through an
  // OffscreenCanvas where there is one, its frames go to the display
  // without the page's own compositing step.
  const target = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const view = target.getContext('2d', { alpha: false });
  state.offscreen = target !== canvas;
  let module = null;
  let image = null;
  $('pick-' + state.program).classList.add('current');

  // The program scales at most this many pixels; on a larger screen the
  // browser enlarges the canvas the rest of the way, smoothly.
  const MAX_CANVAS_PIXELS = 1600 * 1200;

  // The picture fills the stage in the 4:3 shape.
  function layout() {
    const stage = $('stage');
    const box = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    let width = Math.floor(box.width * ratio);
    let height = Math.floor(width * 3 / 4);
    if (height > Math.floor(box.height * ratio)) {
      height = Math.floor(box.height * ratio);
      width = Math.floor(height * 4 / 3);
    }
    const left = Math.round(box.left * ratio + (box.width * ratio - width) / 2);
    const top = Math.round(box.top * ratio + (box.height * ratio - height) / 2);
    canvas.style.left = (left / ratio - box.left) + 'px';
    canvas.style.top = (top / ratio - box.top) + 'px';
    canvas.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
    const shrink = Math.min(1, Math.sqrt(MAX_CANVAS_PIXELS / Math.max(1, width * height)));
    width = Math.floor(width * shrink);
    height = Math.floor(height * shrink);
    if (target.width !== width || target.height !== height) {
      target.width = width;
      target.height = height;
      image = null;
      // the held end screen too, after the program has returned
      if (module !== null) module._WebRedraw();
    }
  }
  new ResizeObserver(layout).observe($('stage'));
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  // The rows from `top` to `bottom` changed; `pixels` is the whole canvas.
  function show(pixels, width, height, top, bottom, frame) {
    if (width === target.width && height === target.height && bottom > top) {
      if (image === null || image.data.buffer !== pixels.buffer || image.data.byteOffset !== pixels.byteOffset)
        image = new ImageData(pixels, width, height);
      view.putImageData(image, 0, 0, 0, top, width, bottom - top);
    }
    if (state.firstFrameAt === undefined) state.firstFrameAt = performance.now();
    feedAudio();
    if (frame !== state.frame) {
      state.frame = frame;
      state.presents.push(performance.now());
      if (state.presents.length > 2000) state.presents.splice(0, 1000);
    }
  }

  // What the canvas holds, for the tests.
  state.shown = () => ({ width: target.width, height: target.height,
                         data: view.getImageData(0, 0, target.width, target.height).data });

  // The picture as the program last drew it, at its own size, for the tests.
  state.picture = function () {
    if (module === null) return null;
    const at = module._WebPicture() >> 2;
    const width = module.HEAPU32[at], height = module.HEAPU32[at + 1];
    return { width, height, data: module.HEAPU8.slice(4 * (at + 2), 4 * (at + 2 + width * height)) };
  };

  // --- Sound -------------------------------------------------------------

  // The audio thread plays from a ring of samples that the page tops up
  // from the program's player as it shows frames. It sends nothing back:
  // the context's clock says how much it has played. Underruns play silence.
  const WORKLET = `
    class Ring extends AudioWorkletProcessor {
      constructor() {
        super();
        this.ring = new Float32Array(2 * 32768);
        this.read = 0;
        this.filled = 0;
        // quanta played, and played short, since the first samples came
        this.started = false;
        this.quanta = 0;
        this.gaps = 0;
        this.port.onmessage = (event) => {
          const block = event.data;
          if (!(block instanceof Float32Array)) {
            this.port.postMessage({ quanta: this.quanta, gaps: this.gaps, filled: this.filled });
            return;
          }
          this.started = true;
          const size = this.ring.length;
          let at = (this.read + 2 * this.filled) % size;
          for (let i = 0; i < block.length && this.filled < size / 2; i += 2) {
            this.ring[at] = block[i];
            this.ring[at + 1] = block[i + 1];
            at = (at + 2) % size;
            ++this.filled;
          }
        };
      }
      process(inputs, outputs) {
        const left = outputs[0][0], right = outputs[0][1];
        if (this.started) {
          ++this.quanta;
          if (this.filled < left.length) ++this.gaps;
        }
        for (let i = 0; i < left.length; ++i) {
          if (this.filled > 0) {
            left[i] = this.ring[this.read];
            right[i] = this.ring[this.read + 1];
            this.read = (this.read + 2) % this.ring.length;
            --this.filled;
          } else {
            left[i] = right[i] = 0;
          }
        }
        return true;
      }
    }
    registerProcessor('valdoriel-ring', Ring);`;
  const BLOCK_FRAMES = 2048;
  // The audio device takes its samples in bursts this long: the browser's
  // audio threads wake far less often than for its shortest bursts (a fifth
  // of their CPU in Chromium), and background music needs no quicker answer.
  const LATENCY_SECONDS = 0.1;

  // An audio context at the chip's own rate where the browser allows it,
  // made on the user's gesture; null when the browser gives no Web Audio.
  // A context the browser holds suspended (the gesture was Escape, which
  // does not count as one) is kept and resumed on the next gesture.
  async function openAudio() {
    // A browser that refuses the rate or the bursts gets what it offers.
    let context = null;
    for (const options of [{ sampleRate: 49716, latencyHint: LATENCY_SECONDS }, { latencyHint: LATENCY_SECONDS }, {}]) {
      try {
        context = new AudioContext(options);
        break;
      } catch (e) {
        // the next, plainer request
      }
    }
    if (context === null) return null;
    if (!context.audioWorklet) {
      context.close();
      return null;
    }
    try {
      const url = URL.createObjectURL(new Blob([WORKLET], { type: 'text/javascript' }));
      await context.audioWorklet.addModule(url);
      URL.revokeObjectURL(url);
    } catch (e) {
      context.close();
      return null;
    }
    const resumed = context.resume().catch(() => {});
    await Promise.race([resumed, new Promise((r) => setTimeout(r, 1000))]);
    return { context, node: null, render: null, timer: 0, start: 0, sent: 0, tap: null };
  }

  // Keeps the ring ahead of the audio thread by a burst and a twentieth of
  // a second, so that a stall of the page's thread under a tenth of a
  // second is not heard. The frames the context has rendered since the ring
  // was connected are the ones played (or, after an underrun, skipped).
  function feedAudio() {
    const audio = state.audio;
    if (!audio || !audio.node || !audio.render) return;
    const rate = audio.context.sampleRate;
    const burst = Math.max(audio.context.baseLatency || 0, LATENCY_SECONDS);
    const target = Math.ceil(rate * (burst + 0.05));
    const played = Math.floor((audio.context.currentTime - audio.start) * rate);
    if (audio.sent < played) audio.sent = played;
    while (audio.sent - played < target) {
      const samples = audio.render(BLOCK_FRAMES);
      const block = new Float32Array(2 * BLOCK_FRAMES);
      for (let i = 0; i < block.length; ++i) block[i] = samples[i] / 32768;
      audio.node.port.postMessage(block, [block.buffer]);
      audio.sent += BLOCK_FRAMES;
    }
  }

  function connectAudio(render) {
    const audio = state.audio;
    const node = new AudioWorkletNode(audio.context, 'valdoriel-ring',
                                      { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
    node.connect(audio.context.destination);
    if (audio.tap) node.connect(audio.tap);
    audio.node = node;
    audio.render = render;
    audio.start = audio.context.currentTime;
    audio.sent = 0;
    feedAudio();
    // Frames shown top the ring up; this covers the waits between them.
    audio.timer = setInterval(feedAudio, 40);
  }

  function disconnectAudio() {
    const audio = state.audio;
    if (audio && audio.node) {
      clearInterval(audio.timer);
      audio.node.disconnect();
      audio.node = null;
      audio.render = null;
    }
  }

  // Sound runs only while a program runs in a tab that shows.
  function settleAudio() {
    const audio = state.audio;
    if (!audio) return;
    const wanted = state.running && !document.hidden;
    if (wanted && audio.context.state === 'suspended') audio.context.resume().catch(() => {});
    if (!wanted && audio.context.state === 'running') audio.context.suspend().catch(() => {});
  }

  // A gesture after the first: the browser may let sound start only now.
  function gesture() {
    if (state.audio && state.running && !document.hidden && state.audio.context.state !== 'running') {
      state.audio.context.resume().then(() => {
        if (state.audio.context.state === 'running') $('note').hidden = true;
      }, () => {});
    }
  }
  document.addEventListener('visibilitychange', settleAudio);
  for (const kind of ['pointerup', 'click', 'touchend'])
    document.addEventListener(kind, gesture, true);
  document.addEventListener('keydown', (event) => { if (event.key !== 'Escape') gesture(); }, true);

  // The loudest sample the program's sound puts out now, for the tests: an
  // analyser beside the speakers, made when first asked for.
  state.audioPeak = function () {
    const audio = state.audio;
    if (!audio) return 0;
    if (!audio.tap) {
      audio.tap = audio.context.createAnalyser();
      audio.tap.fftSize = 2048;
      if (audio.node) audio.node.connect(audio.tap);
    }
    const samples = new Float32Array(audio.tap.fftSize);
    audio.tap.getFloatTimeDomainData(samples);
    return samples.reduce((peak, s) => Math.max(peak, Math.abs(s)), 0);
  };

  // For the tests, a promise of how many quanta the audio thread has
  // played since the program's sound began, how many found the ring short,
  // and how many frames the ring holds now.
  state.audioGaps = function () {
    const node = state.audio && state.audio.node;
    if (!node) return Promise.resolve(null);
    return new Promise((resolve) => {
      node.port.onmessage = (event) => resolve(event.data);
      node.port.postMessage('gaps');
    });
  };

  // --- The application file ------------------------------------------------

  // The form writes HANDLE.APL in the current directory; in the page that
  // is the program's memory file system, so it is offered as a download. In
  // the test mode, with no one at the keys, the file stays in the page
  // (valdoriel.files) and downloads only from a click on its link.
  function offerDownload(fs, path) {
    const name = path.split('/').pop();
    const bytes = fs.readFile(path);
    const link = $('download');
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    link.textContent = 'download ' + name;
    link.hidden = false;
    $('after').hidden = false;
    state.downloads.push({ name, size: bytes.length });
    state.files[name] = bytes.slice();
    if (!state.testMode) link.click();
  }

  // A file the page holds, in base64, for the tests.
  state.fileBase64 = (name) => {
    const bytes = state.files[name];
    if (!bytes) return null;
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  };

  // --- Running --------------------------------------------------------------

  function loadScript(name) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = name;
      script.onload = resolve;
      script.onerror = () => reject(new Error('cannot load ' + name));
      document.head.appendChild(script);
    });
  }

  function progress(text) {
    $('progress').textContent = text;
  }

  // The program's .wasm, fetched and compiled while the page waits for the
  // click, with its progress shown.
  async function fetchProgram(name) {
    const response = await fetch(name + '.wasm');
    if (!response.ok) throw new Error('cannot load ' + name + '.wasm');
    const size = Number(response.headers.get('Content-Length')) || 0;
    const parts = [];
    let loaded = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      loaded += value.length;
      progress(size ? `loading the ${name}: ${Math.round(loaded / 1024)} of ${Math.round(size / 1024)} kB`
                    : `loading the ${name}: ${Math.round(loaded / 1024)} kB`);
    }
    const bytes = new Uint8Array(loaded);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    progress(`compiling the ${name}`);
    const compiled = await WebAssembly.compile(bytes);
    await loadScript(name + '.js');
    progress(`the ${name} is ready`);
    return compiled;
  }
  const loading = fetchProgram(state.program);
  loading.catch((error) => progress(String(error)));

  // The page works offline after a first visit. The worker's own download
  // of the page's files waits until the program is loaded, so that on a slow
  // link it does not hold the program up.
  if ('serviceWorker' in navigator) {
    loading.catch(() => {}).then(() => navigator.serviceWorker.register('sw.js')).catch(() => {});
  }

  function note(text) {
    $('note').textContent = text;
    $('note').hidden = false;
  }

  function run(compiled) {
    const name = state.program;
    const factory = window['create' + name[0].toUpperCase() + name.slice(1)];
    // A key script plays in real time too, as a demo recording does in the
    // window; `frames` ends the run after that frame.
    const args = [];
    if (params.has('keys')) args.push('--keys', 'keys.txt');
    if (params.get('frames')) args.push('--max-frames', params.get('frames'));
    if (!state.testMode && !state.audio) args.push('--mute');
    state.running = true;
    state.ended = false;
    state.status = null;
    $('after').hidden = true;
    $('download').hidden = true;
    module = null;
    let lastError = '';
    factory({
      arguments: args,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled),
                                                         (error) => note('The program failed to start: ' + error));
        return {};
      },
      // A program that ends before its host opens (a bad keys= or frames=)
      // says why in one line, as on the command line.
      onExit(status) {
        if (state.ended) return;
        state.running = false;
        state.ended = true;
        state.status = status;
        note(lastError || `The ${name} ended with status ${status}.`);
        $('after').hidden = false;
        settleAudio();
      },
      print: (line) => {
        state.log.push(line);
        console.log(line);
        if (module !== null && !state.testMode) module.ccall('WebConsoleLine', null, ['string'], [line]);
      },
      printErr: (line) => {
        state.log.push(line);
        lastError = line;
        console.warn(line);
      },
      preRun: [(m) => {
        if (params.has('keys')) m.FS.writeFile('/keys.txt', params.get('keys'));
        const close = m.FS.close;
        m.FS.close = function (stream) {
          // The file's name now: the form writes under a temporary name and
          // renames the file before closing it.
          const path = stream.node ? m.FS.getPath(stream.node) : stream.path;
          const writing = (stream.flags & 3) !== 0;
          close.apply(this, arguments);
          if (writing && /\.APL$/i.test(path)) offerDownload(m.FS, path);
        };
      }],
      web: {
        virtualClock: state.testMode,
        canvasSize: () => [target.width, target.height],
        show,
        audioRate: () => (state.audio ? state.audio.context.sampleRate : 0),
        connectAudio,
        disconnectAudio,
        ended(status) {
          state.running = false;
          state.ended = true;
          state.status = status;
          $('after').hidden = false;
          settleAudio();
        },
      },
    }).then((m) => { module = m; }, (error) => note('The program failed to start: ' + error));
  }

  async function start() {
    if (state.started) return;
    state.started = true;
    state.startedAt = performance.now();
    $('overlay').hidden = true;
    if (!state.testMode) {
      state.audio = await openAudio();
      if (!state.audio) note('Sound is blocked in this browser: the program runs silently.');
      else if (state.audio.context.state !== 'running') note('Sound starts with the next tap or key.');
    }
    try {
      state.compiled = await loading;
    } catch (error) {
      note(String(error));
      return;
    }
    progress('');
    run(state.compiled);
    canvas.focus();
  }

  // --- Keys -------------------------------------------------------------------

  // What the browser keeps: its own shortcuts (Ctrl and Meta combinations,
  // reload, history, fullscreen, developer tools).
  function browsersKey(event) {
    if (/^(Control|Meta|OS)/.test(event.code)) return false;
    if (event.ctrlKey || event.metaKey) return true;
    if (event.altKey && (event.code === 'ArrowLeft' || event.code === 'ArrowRight')) return true;
    return event.code === 'F5' || event.code === 'F11' || event.code === 'F12';
  }

  function programTakesKeys() {
    return state.running && !state.testMode && module !== null;
  }

  function pressKey(code, character) {
    if (!programTakesKeys()) return false;
    return module.ccall('WebKeyDown', 'number', ['string', 'number'], [code, character || 0]) !== 0;
  }

  function releaseKey(code) {
    if (programTakesKeys()) module.ccall('WebKeyUp', null, ['string'], [code]);
  }

  // The key goes to the program, and the browser does not scroll or go back.
  function keyDown(event) {
    if (!state.started) {
      if (browsersKey(event)) return;
      event.preventDefault();
      start();
      return;
    }
    if (!programTakesKeys() || browsersKey(event)) return;
    // Characters typed into the typing field arrive through its input events.
    if (event.target === typing && !typingKey(event)) return;
    const typed = event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey;
    if (pressKey(codeOf(event), typed ? event.key.charCodeAt(0) : 0)) event.preventDefault();
  }

  // Phones' keyboards leave `code` empty; their named keys are known by name.
  const NAMED_KEYS = /^(Enter|Backspace|Tab|Escape|Arrow(Up|Down|Left|Right)|Home|End|Page(Up|Down)|Delete|Insert)$/;
  function codeOf(event) {
    return event.code || (NAMED_KEYS.test(event.key) ? event.key : '');
  }

  function keyUp(event) {
    if (!programTakesKeys()) return;
    releaseKey(codeOf(event));
    if (!browsersKey(event)) event.preventDefault();
  }

  function releaseKeys() {
    if (state.running && module !== null) module.ccall('WebReleaseKeys', null, [], []);
  }

  // Taps from the touch keys, the gestures and the typing field, one after
  // the other: each key down for a moment, as a finger on a key would be.
  const taps = [];
  let tapping = false;
  function tapKey(code, character) {
    taps.push([code, character || 0]);
    if (!tapping) nextTap();
  }
  function nextTap() {
    const next = taps.shift();
    if (!next) {
      tapping = false;
      return;
    }
    tapping = true;
    pressKey(next[0], next[1]);
    setTimeout(() => {
      releaseKey(next[0]);
      setTimeout(nextTap, 15);
    }, 30);
  }
  state.tapsPending = () => taps.length + (tapping ? 1 : 0);

  // --- Typing from a phone's keyboard ------------------------------------------

  // The PC key each printable character is on (US layout); the character
  // itself goes along, as the BIOS gives it.
  const CHARACTER_CODES = {};
  for (let c = 0; c < 26; ++c) {
    const letter = String.fromCharCode(65 + c);
    CHARACTER_CODES[letter] = CHARACTER_CODES[letter.toLowerCase()] = 'Key' + letter;
  }
  for (let d = 0; d < 10; ++d) CHARACTER_CODES[String(d)] = 'Digit' + d;
  [[' ', 'Space'], ['-_', 'Minus'], ['=+', 'Equal'], ['[{', 'BracketLeft'], [']}', 'BracketRight'],
   ['\\|', 'Backslash'], [';:', 'Semicolon'], ['\'"', 'Quote'], ['`~', 'Backquote'], [',<', 'Comma'],
   ['.>', 'Period'], ['/?', 'Slash'], ['!', 'Digit1'], ['@', 'Digit2'], ['#', 'Digit3'], ['$', 'Digit4'],
   ['%', 'Digit5'], ['^', 'Digit6'], ['&', 'Digit7'], ['*', 'Digit8'], ['(', 'Digit9'], [')', 'Digit0']]
    .forEach(([characters, code]) => { for (const c of characters) CHARACTER_CODES[c] = code; });

  // The field's text as the program has it: what a keyboard's input changes
  // (a character, a word its prediction completes or corrects) reaches the
  // program as Backspaces and typed characters.
  const typing = $('typing');
  let typed = '';
  typing.addEventListener('input', () => {
    const text = typing.value;
    let same = 0;
    while (same < typed.length && same < text.length && typed[same] === text[same]) ++same;
    for (let i = same; i < typed.length; ++i) tapKey('Backspace');
    for (const c of text.slice(same)) {
      if (CHARACTER_CODES[c]) tapKey(CHARACTER_CODES[c], c.charCodeAt(0));
    }
    typed = text;
  });

  // Keys the typing field passes to the program: Enter ends the line (and
  // the field starts afresh), Backspace in an empty field still deletes.
  function typingKey(event) {
    if (event.key === 'Enter') {
      typing.value = typed = '';
      return true;
    }
    if (event.key === 'Backspace') return typing.value === '';
    return event.key.length > 1 && event.key !== 'Unidentified' && event.key !== 'Process' &&
      event.key !== 'Dead';
  }

  // --- Touch ---------------------------------------------------------------------

  const coarse = window.matchMedia('(pointer: coarse)');

  // A touch button acts as the finger lifts (a user gesture, so the phone's
  // keyboard and fullscreen may follow); the click after it is the same tap.
  function onTap(element, action) {
    let tappedAt = -Infinity;
    element.addEventListener('pointerdown', (event) => { if (event.pointerType !== 'mouse') event.preventDefault(); });
    element.addEventListener('pointerup', (event) => {
      if (event.pointerType === 'mouse') return;
      tappedAt = event.timeStamp;
      action();
    });
    element.addEventListener('click', (event) => {
      if (event.timeStamp - tappedAt > 700) action();
    });
  }

  // The touch keys: a tap is the key's tap.
  for (const button of document.querySelectorAll('#touch button[data-code]')) {
    onTap(button, () => {
      const code = button.dataset.code;
      if (code === 'Enter' || code === 'Escape') typing.value = typed = '';
      tapKey(code, Number(button.dataset.char || 0));
      // The form opens: the phone's keyboard comes up for it.
      if (code === 'KeyA' && coarse.matches) typing.focus({ preventScroll: true });
    });
  }
  onTap($('keyboard'), () => typing.focus({ preventScroll: true }));

  // Gestures on the picture. The reader: a vertical swipe holds Up or Down
  // while the finger moves and then for a time set by its speed, so the
  // text glides as with the arrow keys; a tap near the top or bottom edge
  // pages. The promo: a tap leaves, as a key does.
  const SWIPE_START = 10;        // px of movement before a touch is a swipe
  const GLIDE_PER_SPEED = 500;   // ms of glide per px/ms of the finger's speed
  const MAX_GLIDE = 1500;
  let touch = null;
  let held = null;               // the arrow key the gesture holds
  let glide = 0;

  function holdArrow(code) {
    if (held === code) return;
    if (held) releaseKey(held);
    held = code;
    if (code) pressKey(code, 0);
  }

  function touchStart(event) {
    if (event.pointerType === 'mouse' || !state.started) return;
    clearTimeout(glide);
    holdArrow(null);
    touch = { id: event.pointerId, y0: event.clientY, moved: false, track: [[event.timeStamp, event.clientY]] };
  }

  function touchMove(event) {
    if (!touch || event.pointerId !== touch.id) return;
    const y = event.clientY;
    touch.track.push([event.timeStamp, y]);
    while (touch.track.length > 2 && event.timeStamp - touch.track[0][0] > 100) touch.track.shift();
    if (Math.abs(y - touch.y0) > SWIPE_START) touch.moved = true;
    if (!touch.moved || state.program !== 'reader') return;
    const [t0, y0] = touch.track[0];
    if (y !== y0) holdArrow(y < y0 ? 'ArrowDown' : 'ArrowUp');
  }

  function touchEnd(event) {
    if (!touch || event.pointerId !== touch.id) return;
    const gesture = touch;
    touch = null;
    if (event.type === 'pointercancel') {
      holdArrow(null);
      return;
    }
    if (state.program === 'promo') {
      if (!gesture.moved) tapKey('Escape');
      return;
    }
    if (!gesture.moved) {
      const box = canvas.getBoundingClientRect();
      const where = (event.clientY - box.top) / box.height;
      if (where < 0.25) tapKey('PageUp');
      else if (where > 0.75) tapKey('PageDown');
      return;
    }
    const [t0, y0] = gesture.track[0];
    const speed = Math.abs(event.clientY - y0) / Math.max(1, event.timeStamp - t0);
    const time = Math.min(MAX_GLIDE, speed * GLIDE_PER_SPEED);
    if (time < 30) {
      holdArrow(null);
      return;
    }
    glide = setTimeout(() => holdArrow(null), time);
  }

  const stage = $('stage');
  stage.addEventListener('pointerdown', touchStart);
  stage.addEventListener('pointermove', touchMove);
  stage.addEventListener('pointerup', touchEnd);
  stage.addEventListener('pointercancel', touchEnd);
  document.body.classList.add(state.program);

  document.addEventListener('keydown', keyDown);
  document.addEventListener('keyup', keyUp);
  window.addEventListener('blur', releaseKeys);
  document.addEventListener('visibilitychange', () => { if (document.hidden) releaseKeys(); });
  $('overlay').addEventListener('click', start);
  $('overlay').addEventListener('pointerup', start);
  $('show-text').addEventListener('click', () => {
    const shown = $('info-text').classList.toggle('unseen') === false;
    $('show-text').setAttribute('aria-expanded', String(shown));
    if (shown) $('info-text').scrollIntoView({ block: 'nearest' });
  });
  $('again').addEventListener('click', () => {
    if (state.ended) {
      $('note').hidden = true;
      run(state.compiled);
    }
    settleAudio();
    canvas.focus();
  });
  // In fullscreen Escape goes to the program where the browser lets the page
  // have it (holding it still leaves, as browsers do).
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    // On a touch screen the touch keys go along.
    else (coarse.matches ? document.body : $('stage')).requestFullscreen().catch(() => {});
  }
  $('fullscreen').addEventListener('click', toggleFullscreen);
  onTap($('fullscreen-touch'), toggleFullscreen);
  document.addEventListener('fullscreenchange', () => {
    state.keyboardLocked = false;
    if (!navigator.keyboard || !navigator.keyboard.lock) return;
    if (document.fullscreenElement) {
      navigator.keyboard.lock(['Escape']).then(() => { state.keyboardLocked = !!document.fullscreenElement; },
                                               () => {});
    } else {
      navigator.keyboard.unlock();
    }
  });

  if (state.testMode) start();
})();
