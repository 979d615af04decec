#!/usr/bin/python3
"""A captured .webm in Debian's chromium, headless, driven through the
DevTools protocol: a page with a <video> element, served from 127.0.0.1,
plays the file with its sound to the end, and its frames drawn into a
canvas as they are presented equal the run's shots pixel for pixel.

usage: video_page_test.py PROMO_EXECUTABLE"""
import base64
import os
import subprocess
import sys
import tempfile

import cdp
from page_test import Server, read_png

FRAMES = 140
FPS = 70
# Frames to compare: the first, some in between, the last.
SOUGHT = (0, 1, 37, 70, 103, FRAMES - 1)

PAGE = """<!doctype html>
<meta charset="utf-8">
<video id="video" src="run.webm" preload="auto"></video>
<canvas id="canvas" width="320" height="200"></canvas>
<script>
const video = document.getElementById('video');
const canvas = document.getElementById('canvas');
const context = canvas.getContext('2d', {willReadFrequently: true});
// Plays the video from the start to its end, drawing the stored pixels of
// each presented frame one to one into the canvas (the video's own size is
// the shown 4:3 one, 320x240). Returns the time it ended at, the largest
// sound level heard, and the frames from the first at or after each of
// `wanted` (frame numbers), as [number, base64 RGBA].
async function playThrough(wanted, fps) {
  const audio = new AudioContext();
  const analyser = audio.createAnalyser();
  audio.createMediaElementSource(video).connect(analyser);
  analyser.connect(audio.destination);
  await audio.resume();
  const samples = new Float32Array(analyser.fftSize);
  let peak = 0;
  const frames = [];
  let next = 0;
  const onFrame = (now, meta) => {
    const number = Math.round(meta.mediaTime * fps);
    if (next < wanted.length && number >= wanted[next]) {
      context.drawImage(video, 0, 0, canvas.width, canvas.height);
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 8192)
        text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
      frames.push([number, btoa(text)]);
      while (next < wanted.length && wanted[next] <= number) ++next;
    }
    if (!video.ended) video.requestVideoFrameCallback(onFrame);
  };
  video.requestVideoFrameCallback(onFrame);
  // Slower than real time, so that a busy machine still presents most frames.
  video.playbackRate = 0.5;
  await video.play();
  while (!video.ended) {
    await new Promise(resolve => setTimeout(resolve, 20));
    analyser.getFloatTimeDomainData(samples);
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
  }
  return [video.currentTime, peak, frames];
}
</script>
"""


def main():
    promo = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="valdoriel-video-page-") as work:
        subprocess.run([promo, "--headless", "--max-frames", str(FRAMES), "--video-out", "run.webm",
                        "--shot", "all"], cwd=work, check=True, capture_output=True, timeout=300)
        with open(os.path.join(work, "index.html"), "w") as f:
            f.write(PAGE)
        server = Server(work)
        # The browser drops range requests it no longer needs.
        server.httpd.handle_error = lambda request, address: None
        failures = 0
        try:
            with cdp.Browser(["--autoplay-policy=no-user-gesture-required"]) as browser:
                browser.navigate(server.url + "index.html")
                browser.wait_for("video.readyState >= 2", "the video to load", 60)
                size = browser.evaluate("[video.videoWidth, video.videoHeight, video.duration]")
                assert size[:2] == [320, 240], size  # shown 4:3
                assert abs(size[2] - FRAMES / FPS) < 1 / FPS, size
                print(f"ok   loads: {size[0]}x{size[1]}, {size[2]:.3f} s")
                end, peak, frames = browser.evaluate(f"playThrough({list(SOUGHT)}, {FPS})")
                if abs(end - FRAMES / FPS) < 1 / FPS and peak > 0.01:
                    print(f"ok   plays to the end ({end:.3f} s), its music heard (peak {peak:.2f})")
                else:
                    failures += 1
                    print(f"FAIL playing: ended at {end:.3f} s, peak {peak:.3f}")
                # Frame k (from 0) shows program frame k + 1. The picture
                # drawn may already be the next frame: it must equal the shot
                # of one of the frames about then, every pixel.
                if len(frames) < len(SOUGHT) // 2:
                    failures += 1
                    print(f"FAIL only {len(frames)} of the frames wanted were presented")
                for k, shown in frames:
                    shown = base64.b64decode(shown)
                    near = [n for n in (k + 1, k + 2, k) if 1 <= n <= FRAMES]
                    fewest = None
                    for n in near:
                        expected = read_png(os.path.join(work, f"promo-{n:06d}.png"))[2]
                        differing = sum(1 for i in range(0, len(shown), 4) if shown[i:i + 3] != expected[i:i + 3])
                        if fewest is None or differing < fewest[0]:
                            fewest = (differing, n)
                    if fewest[0]:
                        failures += 1
                        print(f"FAIL the frame at {k}: {fewest[0]} pixels differ from promo-{fewest[1]:06d}.png")
                    else:
                        print(f"ok   the frame at {k} equals promo-{fewest[1]:06d}.png")
        finally:
            server.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
