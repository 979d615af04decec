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
    log: [],
  });

  if (typeof WebAssembly !== 'object') {
    $('stage').replaceWith(Object.assign(document.createElement('p'), {
      id: 'no-wasm', textContent: 'This page needs WebAssembly, which this browser does not provide.' }));
    return;
  }

  const canvas = $('screen');
  const view = canvas.getContext('2d');
  const source = document.createElement('canvas');
  source.width = 320;
  source.height = 200;
  const sourceContext = source.getContext('2d', { willReadFrequently: true });
  state.source = source;
  let image = null;
  let module = null;
  $('pick-' + state.program).classList.add('current');

  // The picture fills the stage in the 4:3 shape; the canvas holds it at
  // the whole multiple that covers that size, drawn with hard pixel edges.
  function layout() {
    const stage = $('stage');
    const ratio = window.devicePixelRatio || 1;
    let width = stage.clientWidth;
    let height = Math.floor(width * 3 / 4);
    if (height > stage.clientHeight) {
      height = stage.clientHeight;
      width = Math.floor(height * 4 / 3);
    }
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    const kx = Math.max(1, Math.min(8, Math.ceil(width * ratio / source.width)));
    const ky = Math.max(1, Math.min(8, Math.ceil(height * ratio / source.height)));
    if (canvas.width !== source.width * kx || canvas.height !== source.height * ky) {
      canvas.width = source.width * kx;
      canvas.height = source.height * ky;
    }
    view.imageSmoothingEnabled = false;
    view.drawImage(source, 0, 0, canvas.width, canvas.height);
  }
  new ResizeObserver(layout).observe($('stage'));
  document.addEventListener('fullscreenchange', layout);
  layout();

  function draw(pixels, width, height, frame) {
    if (source.width !== width || source.height !== height) {
      source.width = width;
      source.height = height;
      image = null;
      layout();
    }
    if (image === null) image = sourceContext.createImageData(width, height);
    image.data.set(pixels);
    sourceContext.putImageData(image, 0, 0);
    view.imageSmoothingEnabled = false;
    view.drawImage(source, 0, 0, canvas.width, canvas.height);
    if (state.firstFrameAt === undefined) state.firstFrameAt = performance.now();
    if (frame !== state.frame) {
      state.frame = frame;
      state.presents.push(performance.now());
      if (state.presents.length > 2000) state.presents.splice(0, 1000);
    }
  }

  // --- Sound -------------------------------------------------------------

  // An audio context at the chip's own rate where the browser allows it;
  // null when the browser keeps sound blocked.
  async function openAudio() {
    let context;
    try {
      context = new AudioContext({ sampleRate: 49716 });
    } catch (e) {
      try { context = new AudioContext(); } catch (e2) { return null; }
    }
    const resumed = context.resume().catch(() => {});
    await Promise.race([resumed, new Promise((r) => setTimeout(r, 1000))]);
    if (context.state !== 'running') {
      context.close();
      return null;
    }
    const analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    analyser.connect(context.destination);
    return { context, analyser, node: null };
  }

  // The program's player fills each block the audio graph asks for.
  function connectAudio(render) {
    const audio = state.audio;
    const node = audio.context.createScriptProcessor(2048, 0, 2);
    node.onaudioprocess = (event) => {
      const left = event.outputBuffer.getChannelData(0);
      const right = event.outputBuffer.getChannelData(1);
      const samples = render(left.length);
      for (let i = 0; i < left.length; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
    };
    node.connect(audio.analyser);
    audio.node = node;
  }

  function disconnectAudio() {
    if (state.audio && state.audio.node) {
      state.audio.node.onaudioprocess = null;
      state.audio.node.disconnect();
      state.audio.node = null;
    }
  }

  // The loudest sample the graph puts out now, for the tests.
  state.audioPeak = function () {
    if (!state.audio) return 0;
    const samples = new Float32Array(state.audio.analyser.fftSize);
    state.audio.analyser.getFloatTimeDomainData(samples);
    return samples.reduce((peak, s) => Math.max(peak, Math.abs(s)), 0);
  };

  // --- The application file ------------------------------------------------

  // The form writes HANDLE.APL in the current directory; in the page that
  // is the program's memory file system, so it is offered as a download.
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
    link.click();
  }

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

  function note(text) {
    $('note').textContent = text;
    $('note').hidden = false;
  }

  function run() {
    const name = state.program;
    const factory = window['create' + name[0].toUpperCase() + name.slice(1)];
    // A key script plays in real time too, as a demo recording does in the
    // window; `frames` ends the run after that frame.
    const args = [];
    if (params.has('keys')) args.push('--keys', '/keys.txt');
    if (params.get('frames')) args.push('--max-frames', params.get('frames'));
    if (!state.testMode && !state.audio) args.push('--mute');
    state.running = true;
    state.ended = false;
    state.status = null;
    $('after').hidden = true;
    $('download').hidden = true;
    module = null;
    factory({
      arguments: args,
      print: (line) => {
        state.log.push(line);
        console.log(line);
        if (module !== null && !state.testMode) module.ccall('WebConsoleLine', null, ['string'], [line]);
      },
      printErr: (line) => { state.log.push(line); console.warn(line); },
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
        draw,
        audioRate: () => (state.audio ? state.audio.context.sampleRate : 0),
        connectAudio,
        disconnectAudio,
        ended(status) {
          state.running = false;
          state.ended = true;
          state.status = status;
          $('after').hidden = false;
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
    }
    try {
      await loadScript(state.program + '.js');
    } catch (error) {
      note(String(error));
      return;
    }
    run();
    canvas.focus();
  }

  // --- Keys -------------------------------------------------------------------

  // The key goes to the program, and the browser does not scroll or go back.
  // F11 and F12 stay the browser's.
  function keyDown(event) {
    if (!state.started) {
      event.preventDefault();
      start();
      return;
    }
    if (!state.running || state.testMode || module === null || event.code === 'F11' || event.code === 'F12') return;
    const typed = event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey;
    const character = typed ? event.key.charCodeAt(0) : 0;
    if (module.ccall('WebKeyDown', 'number', ['string', 'number'], [event.code, character]))
      event.preventDefault();
  }

  function keyUp(event) {
    if (!state.running || state.testMode || module === null) return;
    module.ccall('WebKeyUp', null, ['string'], [event.code]);
    event.preventDefault();
  }

  function releaseKeys() {
    if (state.running && module !== null) module.ccall('WebReleaseKeys', null, [], []);
  }

  document.addEventListener('keydown', keyDown);
  document.addEventListener('keyup', keyUp);
  window.addEventListener('blur', releaseKeys);
  document.addEventListener('visibilitychange', () => { if (document.hidden) releaseKeys(); });
  $('overlay').addEventListener('click', start);
  $('again').addEventListener('click', () => { if (state.ended) run(); canvas.focus(); });
  $('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('stage').requestFullscreen().catch(() => {});
  });

  if (state.testMode) start();
})();
