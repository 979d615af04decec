// The video capture end to end: the programs run headless with
// --video-out, and FFmpeg's own tools (ffprobe, ffmpeg) read the result
// back, frame by frame and sample by sample, against the run's shots and
// its WAV capture. (tests/web/video_page_test.py plays the .webm in
// Chromium.)
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/video_picture.h"
#include "picture/scaler.h"
#include "tests/music_wav.h"
#include "tests/run_util.h"

namespace {

constexpr int kMusicRate = 49716;
// H.264 at crf 18 in 4:2:0 against the exact picture: these frames of the
// promo are 34 to 36 dB at 1600x1200, where 320x200 gave about 27 dB.
constexpr double kMp4MinPsnr = 32;

RunResult Tool(const std::string& dir, const std::string& command) {
  return RunIn(dir, "sh", {"-c", command});
}

// `ffprobe` fields of one stream ("v:0", "a:0") or of the format, as
// key=value lines.
std::string Probe(const std::string& dir, const std::string& file, const std::string& what) {
  std::string select = what == "format" ? "-show_format" : "-select_streams " + what + " -show_streams";
  RunResult r = Tool(dir, "ffprobe -v error " + select + " " + file);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

std::string Value(const std::string& probe, const std::string& key) {
  size_t at = probe.find("\n" + key + "=");
  if (at == std::string::npos) at = probe.rfind(key + "=", 0) == 0 ? 0 : std::string::npos;
  else ++at;
  if (at == std::string::npos) return "";
  at += key.size() + 1;
  return probe.substr(at, probe.find('\n', at) - at);
}

// Every frame of the video's first video stream as B, G, R, 0 bytes, or
// only those an FFmpeg `select` expression picks.
std::vector<uint8_t> DecodeFrames(const std::string& dir, const std::string& file,
                                  const std::string& select = "") {
  const std::string filter = select.empty() ? "" : " -vf \"select='" + select + "'\"";
  RunResult r = Tool(dir, "ffmpeg -v error -i " + file + " -map 0:v:0" + filter +
                              " -vsync passthrough -f rawvideo -pix_fmt bgr0 -y frames.raw");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string raw = ReadFile(dir + "/frames.raw");
  return std::vector<uint8_t>(raw.begin(), raw.end());
}

// The audio track as interleaved 16-bit samples.
std::vector<int16_t> DecodeAudio(const std::string& dir, const std::string& file) {
  RunResult r = Tool(dir, "ffmpeg -v error -i " + file + " -map 0:a:0 -f s16le -acodec pcm_s16le -y audio.raw");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string raw = ReadFile(dir + "/audio.raw");
  std::vector<int16_t> samples(raw.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                      static_cast<uint8_t>(raw[2 * i + 1]) << 8);
  return samples;
}

// A shot as B, G, R, A bytes (the PNG's palette applied).
std::vector<uint8_t> ReadShot(const std::string& path, int* width = nullptr, int* height = nullptr) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  if (width != nullptr) *width = static_cast<int>(image.width);
  if (height != nullptr) *height = static_cast<int>(image.height);
  return pixels;
}

std::string ShotName(const char* program, long frame) {
  char name[64];
  std::snprintf(name, sizeof name, "%s-%06ld.png", program, frame);
  return name;
}

// Compares video frame `index` (width x height, a whole multiple of the
// shot's 320x200) with the shot, each of its pixels a block: colour bytes
// only.
::testing::AssertionResult FrameEqualsShot(const std::vector<uint8_t>& frames, size_t index,
                                           const std::string& shotPath, int width = 320,
                                           int height = 200) {
  const size_t frameBytes = static_cast<size_t>(width) * height * 4;
  if ((index + 1) * frameBytes > frames.size())
    return ::testing::AssertionFailure() << "no video frame " << index;
  std::vector<uint8_t> shot = ReadShot(shotPath);
  if (shot.size() != 320 * 200 * 4) return ::testing::AssertionFailure() << "cannot read " << shotPath;
  const int kx = width / 320;
  const int ky = height / 200;
  const uint8_t* frame = frames.data() + index * frameBytes;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* got = frame + (static_cast<size_t>(y) * width + x) * 4;
      const uint8_t* want = shot.data() + (static_cast<size_t>(y / ky) * 320 + x / kx) * 4;
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2])
        return ::testing::AssertionFailure() << "video frame " << index << " differs from " << shotPath
                                             << " at pixel (" << x << ", " << y << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// The peak signal-to-noise ratio of a decoded lossy frame against the
// shot scaled by blocks, over the colour bytes.
double PsnrAgainstShot(const std::vector<uint8_t>& frames, size_t index, const std::string& shotPath,
                       int width, int height) {
  std::vector<uint8_t> shot = ReadShot(shotPath);
  EXPECT_EQ(shot.size(), 320u * 200 * 4) << shotPath;
  const size_t frameBytes = static_cast<size_t>(width) * height * 4;
  EXPECT_LE((index + 1) * frameBytes, frames.size());
  if (shot.size() != 320u * 200 * 4 || (index + 1) * frameBytes > frames.size()) return 0;
  const uint8_t* frame = frames.data() + index * frameBytes;
  double squares = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* got = frame + (static_cast<size_t>(y) * width + x) * 4;
      const uint8_t* want = shot.data() + (static_cast<size_t>(y * 200 / height) * 320 + x * 320 / width) * 4;
      for (int c = 0; c < 3; ++c) squares += (got[c] - want[c]) * (got[c] - want[c]);
    }
  }
  const double mean = squares / (3.0 * width * height);
  return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

size_t CountGraphicsFrames(const std::string& tracePath) {
  size_t n = 0;
  for (const TraceLine& line : ReadTrace(tracePath))
    if (line.at("mode") == "13h") ++n;
  return n;
}

}  // namespace

TEST(VideoCapture, MatroskaHoldsEveryFrameAtItsTimeAndTheWavSamples) {
  std::string dir = MakeTempDir("video-mkv");
  // Scroll a little, then leave: the outro, text mode and the end screen's
  // fade on palette writes and waits alone. The default size: the
  // program's own frames, the text page fitted into them.
  WriteFile(dir + "/keys", "80 down Down\n+20 up Down\n+40 tap Escape\n");
  RunResult run = RunIn(dir, READER_EXECUTABLE,
                        {"--headless", "--keys", "keys", "--video-out", "run.mkv", "--audio-out",
                         "run.wav", "--shot", "all", "--trace", "trace"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("reader: wrote run.mkv: "), std::string::npos) << run.err;

  std::string video = Probe(dir, "run.mkv", "v:0");
  EXPECT_EQ(Value(video, "codec_name"), "ffv1");
  EXPECT_EQ(Value(video, "width"), "320");
  EXPECT_EQ(Value(video, "height"), "200");
  EXPECT_EQ(Value(video, "sample_aspect_ratio"), "5:6");
  EXPECT_EQ(Value(video, "display_aspect_ratio"), "4:3");
  EXPECT_EQ(Value(video, "r_frame_rate"), "70/1");
  std::string audio = Probe(dir, "run.mkv", "a:0");
  EXPECT_EQ(Value(audio, "codec_name"), "flac");
  EXPECT_EQ(Value(audio, "sample_rate"), std::to_string(kMusicRate));
  EXPECT_EQ(Value(audio, "channels"), "2");

  // The audio track is the WAV capture, sample for sample.
  WavFile wav = ReadWav(dir + "/run.wav");
  ASSERT_TRUE(wav.ok);
  ASSERT_GT(wav.samples.size(), 0u);
  std::vector<int16_t> track = DecodeAudio(dir, "run.mkv");
  ASSERT_EQ(track.size(), wav.samples.size());
  EXPECT_TRUE(track == wav.samples);

  // As long as the run's virtual time (which the WAV measures to the
  // sample), within one frame, and each frame 1/70 s after the last.
  std::vector<uint8_t> frames = DecodeFrames(dir, "run.mkv");
  ASSERT_EQ(frames.size() % (320 * 200 * 4), 0u);
  const size_t count = frames.size() / (320 * 200 * 4);
  const double seconds = static_cast<double>(wav.samples.size() / 2) / kMusicRate;
  EXPECT_LT(std::fabs(static_cast<double>(count) / 70 - seconds), 1.0 / 70) << count;
  RunResult times = Tool(dir, "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time "
                              "-of csv=p=0 run.mkv");
  ASSERT_EQ(times.status, 0) << times.err;
  std::vector<double> pts;
  for (size_t at = 0; at < times.out.size();) {
    size_t end = times.out.find('\n', at);
    if (end == std::string::npos) end = times.out.size();
    if (end > at) pts.push_back(std::stod(times.out.substr(at, end - at)));
    at = end + 1;
  }
  ASSERT_EQ(pts.size(), count);
  for (size_t k = 0; k < count; ++k)
    ASSERT_NEAR(pts[k], static_cast<double>(k) / 70, 0.0006) << "frame " << k;  // ms timestamps

  // Program frame n is shown from (n - 1) / 70 s: video frame n - 1 is its
  // shot, pixel for pixel.
  const size_t graphics = CountGraphicsFrames(dir + "/trace");
  ASSERT_GT(graphics, 100u);
  for (size_t n = 1; n <= graphics; ++n)
    ASSERT_TRUE(FrameEqualsShot(frames, n - 1, dir + "/" + ShotName("reader", static_cast<long>(n))));

  // The text-mode end screen fades in on palette writes and waits alone,
  // and takes its real time: 63 steps of 20 ms after the last frame.
  const size_t textFrames = count - graphics;
  EXPECT_GE(textFrames, static_cast<size_t>(63 * 20 * 70 / 1000));
  auto brightness = [&](size_t index) {
    long sum = 0;
    const uint8_t* frame = frames.data() + index * 320 * 200 * 4;
    for (size_t i = 0; i < 320 * 200 * 4; ++i)
      if (i % 4 != 3) sum += frame[i];
    return sum;
  };
  EXPECT_LT(brightness(graphics + 2), brightness(count / 2 + graphics / 2));
  EXPECT_LT(brightness(count / 2 + graphics / 2), brightness(count - 1));
}

TEST(VideoCapture, SixtyFramesASecondShowTheFrameOnScreenAtEachMoment) {
  std::string dir = MakeTempDir("video-60");
  RunResult run = RunIn(dir, PROMO_EXECUTABLE,
                        {"--headless", "--max-frames", "140", "--mute", "--video-out", "run.mkv",
                         "--video-fps", "60", "--shot", "all"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Value(Probe(dir, "run.mkv", "v:0"), "r_frame_rate"), "60/1");
  std::vector<uint8_t> frames = DecodeFrames(dir, "run.mkv");
  // 140 frames of 1/70 s are 2 s: 120 frames of 1/60 s. Frame k shows the
  // moment k / 60 s, when program frame floor(k * 70 / 60) + 1 is shown;
  // the promo's every frame differs, so no other frame would match.
  ASSERT_EQ(frames.size(), 120u * 320 * 200 * 4);
  for (long k = 0; k < 120; ++k) {
    const long shown = k * 70 / 60 + 1;
    ASSERT_TRUE(FrameEqualsShot(frames, static_cast<size_t>(k), dir + "/" + ShotName("promo", shown)));
    if (shown > 1) {
      EXPECT_FALSE(FrameEqualsShot(frames, static_cast<size_t>(k),
                                   dir + "/" + ShotName("promo", shown - 1)));
    }
  }
}

// The exact copies: every decoded frame is the program's frame, as its
// shot or, at a whole multiple, the shot with each pixel an exact block.
TEST(VideoCapture, ExactCopiesEqualTheShots) {
  struct Case {
    std::string file;
    std::vector<std::string> size;  // --video-size, or the container's default
    int frames, width, height;
    // WebM keeps the shown size in whole pixels (320x200 shown 267x200):
    // its pixel shape is only near 5:6, and not checked.
    std::string codec, pixFmt, sampleAspect, audio, audioRate;
  };
  const Case cases[] = {
      {"run.webm", {}, 140, 320, 200, "vp9", "gbrp", "", "opus", "48000"},
      {"run.mkv", {}, 140, 320, 200, "ffv1", "bgr0", "5:6", "flac", std::to_string(kMusicRate)},
      {"blocks.mkv", {"--video-size", "1600x1200"}, 6, 1600, 1200, "ffv1", "bgr0", "1:1", "flac",
       std::to_string(kMusicRate)},
      {"blocks.webm", {"--video-size", "640x400"}, 30, 640, 400, "vp9", "gbrp", "", "opus", "48000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string dir = MakeTempDir("video-exact");
    std::vector<std::string> args = {"--headless", "--max-frames", std::to_string(c.frames),
                                     "--video-out", c.file, "--shot", "all"};
    args.insert(args.end(), c.size.begin(), c.size.end());
    RunResult run = RunIn(dir, PROMO_EXECUTABLE, args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string video = Probe(dir, c.file, "v:0");
    EXPECT_EQ(Value(video, "codec_name"), c.codec);
    EXPECT_EQ(Value(video, "pix_fmt"), c.pixFmt);
    EXPECT_EQ(Value(video, "width"), std::to_string(c.width));
    EXPECT_EQ(Value(video, "height"), std::to_string(c.height));
    if (!c.sampleAspect.empty()) {
      EXPECT_EQ(Value(video, "sample_aspect_ratio"), c.sampleAspect);
    }
    const std::string shown = Value(video, "display_aspect_ratio");
    const size_t colon = shown.find(':');
    ASSERT_NE(colon, std::string::npos) << shown;
    EXPECT_NEAR(std::stod(shown.substr(0, colon)) / std::stod(shown.substr(colon + 1)), 4.0 / 3, 0.003)
        << shown;
    std::string audio = Probe(dir, c.file, "a:0");
    EXPECT_EQ(Value(audio, "codec_name"), c.audio);
    EXPECT_EQ(Value(audio, "sample_rate"), c.audioRate);
    const double seconds = c.frames / 70.0;
    EXPECT_NEAR(std::stod(Value(Probe(dir, c.file, "format"), "duration")), seconds, 1.0 / 70);
    RunResult decode = Tool(dir, "ffmpeg -v error -xerror -i " + c.file + " -f null -");
    EXPECT_EQ(decode.status, 0) << decode.err;
    EXPECT_EQ(decode.err, "");
    std::vector<uint8_t> frames = DecodeFrames(dir, c.file);
    ASSERT_EQ(frames.size(), static_cast<size_t>(c.frames) * c.width * c.height * 4);
    for (int k = 0; k < c.frames; ++k)
      ASSERT_TRUE(FrameEqualsShot(frames, static_cast<size_t>(k), dir + "/" + ShotName("promo", k + 1),
                                  c.width, c.height));
  }
}

TEST(VideoCapture, Mp4IsTheUploadCopyInCrispBlocks) {
  std::string dir = MakeTempDir("video-mp4");
  RunResult run = RunIn(dir, PROMO_EXECUTABLE,
                        {"--headless", "--max-frames", "140", "--video-out", "run.mp4", "--shot",
                         "1,70,140"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("promo: wrote run.mp4: 140 frames at 70 fps, 2.000 s, 1600x1200"),
            std::string::npos)
      << run.err;
  std::string video = Probe(dir, "run.mp4", "v:0");
  EXPECT_EQ(Value(video, "codec_name"), "h264");
  EXPECT_EQ(Value(video, "pix_fmt"), "yuv420p");
  EXPECT_EQ(Value(video, "width"), "1600");
  EXPECT_EQ(Value(video, "height"), "1200");
  EXPECT_EQ(Value(video, "sample_aspect_ratio"), "1:1");
  EXPECT_EQ(Value(video, "r_frame_rate"), "70/1");
  EXPECT_EQ(Value(video, "nb_frames"), "140");
  EXPECT_NEAR(std::stod(Value(video, "duration")), 2.0, 1.0 / 70);
  std::string audio = Probe(dir, "run.mp4", "a:0");
  EXPECT_EQ(Value(audio, "codec_name"), "aac");
  EXPECT_EQ(Value(audio, "channels"), "2");
  EXPECT_EQ(Value(audio, "start_time"), "0.000000");
  EXPECT_NEAR(std::stod(Value(audio, "duration")), 2.0, 1.0 / 70);
  EXPECT_NEAR(std::stod(Value(Probe(dir, "run.mp4", "format"), "duration")), 2.0, 1.0 / 70);
  // It decodes to the end without an error, each frame close to the shot
  // in blocks (the colour at half size costs a little at the blocks' edges).
  RunResult decode = Tool(dir, "ffmpeg -v error -xerror -i run.mp4 -f null -");
  EXPECT_EQ(decode.status, 0) << decode.err;
  EXPECT_EQ(decode.err, "");
  const long shown[] = {1, 70, 140};
  std::vector<uint8_t> frames = DecodeFrames(dir, "run.mp4", "eq(n,0)+eq(n,69)+eq(n,139)");
  ASSERT_EQ(frames.size(), 3u * 1600 * 1200 * 4);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_GT(PsnrAgainstShot(frames, i, dir + "/" + ShotName("promo", shown[i]), 1600, 1200), kMp4MinPsnr)
        << "frame " << shown[i];

  // Without a sound card there is no audio track.
  RunResult muted = RunIn(dir, PROMO_EXECUTABLE,
                          {"--headless", "--max-frames", "10", "--mute", "--video-out", "muted.mp4",
                           "--video-size", "1280x960"});
  ASSERT_EQ(muted.status, 0) << muted.err;
  EXPECT_EQ(Probe(dir, "muted.mp4", "a"), "");
  EXPECT_EQ(Value(Probe(dir, "muted.mp4", "v:0"), "width"), "1280");
}

TEST(VideoCapture, OtherSizesShowTheWindowsPictureWithBlackBars) {
  std::string dir = MakeTempDir("video-wide");
  RunResult run = RunIn(dir, PROMO_EXECUTABLE,
                        {"--headless", "--max-frames", "3", "--mute", "--video-out", "run.mkv",
                         "--video-size", "1000x600", "--shot", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string video = Probe(dir, "run.mkv", "v:0");
  EXPECT_EQ(Value(video, "sample_aspect_ratio"), "1:1");
  std::vector<uint8_t> frames = DecodeFrames(dir, "run.mkv");
  const size_t frameBytes = 1000 * 600 * 4;
  ASSERT_EQ(frames.size(), 3 * frameBytes);

  // The 4:3 picture is 800x600 in the middle, scaled by the window's rule
  // from the shot's pixels.
  std::vector<uint8_t> shot = ReadShot(dir + "/promo-000003.png");
  ASSERT_EQ(shot.size(), 320u * 200 * 4);
  std::vector<uint8_t> indices(320 * 200);
  std::vector<uint32_t> table;
  for (size_t p = 0; p < indices.size(); ++p) {
    uint32_t colour = static_cast<uint32_t>(shot[p * 4 + 2]) << 16 |
                      static_cast<uint32_t>(shot[p * 4 + 1]) << 8 | shot[p * 4];
    size_t i = 0;
    while (i < table.size() && table[i] != colour) ++i;
    if (i == table.size()) table.push_back(colour);
    ASSERT_LT(i, 256u);
    indices[p] = static_cast<uint8_t>(i);
  }
  table.resize(256);
  std::vector<uint32_t> expected(800 * 600);
  SoftScaler scaler;
  int band[2];
  SoftScale(&scaler, indices.data(), 320, 200, table.data(), nullptr, expected.data(), 800, 600, 800,
            band);
  const uint8_t* frame = frames.data() + 2 * frameBytes;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const uint8_t* got = frame + (static_cast<size_t>(y) * 1000 + x) * 4;
      uint32_t want = x < 100 || x >= 900 ? 0 : expected[static_cast<size_t>(y) * 800 + x - 100];
      uint32_t have = static_cast<uint32_t>(got[2]) << 16 | static_cast<uint32_t>(got[1]) << 8 | got[0];
      ASSERT_EQ(have, want) << "at (" << x << ", " << y << ")";
    }
  }
}

// Sizes whose pictures FFV1 cannot cut into its usual four slices (a pixel
// high, or slices too large) are encoded all the same, quietly.
TEST(VideoCapture, ArchivesOfEverySizeAreWritten) {
  for (const char* size : {"1x1", "2x1", "320x1", "4480x4480", "7680x4320"}) {
    SCOPED_TRACE(size);
    std::string dir = MakeTempDir("video-size");
    RunResult run = RunIn(dir, PROMO_EXECUTABLE,
                          {"--headless", "--max-frames", "2", "--mute", "--video-out", "run.mkv",
                           "--video-size", size});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    std::string video = Probe(dir, "run.mkv", "v:0");
    EXPECT_EQ(Value(video, "width") + "x" + Value(video, "height"), size);
    EXPECT_EQ(Value(Probe(dir, "run.mkv", "format"), "nb_streams"), "1");
  }
}

TEST(VideoCapture, ATerminalSeesTheProgressThenWhatWasWritten) {
  std::string dir = MakeTempDir("video-tty");
  // `script` gives the run a terminal for its standard error.
  RunResult run = Tool(dir, std::string("script -qec '") + PROMO_EXECUTABLE +
                                " --headless --mute --max-frames 35 --video-size 320x200"
                                " --video-out run.mkv' /dev/null");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string progress = "\rpromo: run.mkv: frame 1, 0.0 s, ";
  const std::string last =
      "\r\x1b[Kpromo: wrote run.mkv: 35 frames at 70 fps, 0.500 s, 320x200, ";
  const size_t at = run.out.find(progress);
  EXPECT_NE(at, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("x real time", at), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(last, at), std::string::npos) << run.out;
  // Without a terminal only the last line.
  RunResult plain = RunIn(dir, PROMO_EXECUTABLE,
                          {"--headless", "--mute", "--max-frames", "35", "--video-size", "320x200",
                           "--video-out", "plain.mkv"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err.rfind("promo: wrote plain.mkv: 35 frames at 70 fps, 0.500 s, 320x200, ", 0), 0u)
      << plain.err;
  EXPECT_EQ(std::count(plain.err.begin(), plain.err.end(), '\n'), 1) << plain.err;
  // A control character in the name shows escaped, as in every message.
  RunResult odd = RunIn(dir, PROMO_EXECUTABLE,
                        {"--headless", "--mute", "--max-frames", "2", "--video-size", "320x200",
                         "--video-out", "odd\x1b[2Jname.mkv"});
  ASSERT_EQ(odd.status, 0) << odd.err;
  EXPECT_EQ(odd.err.rfind("promo: wrote odd\\x1b[2Jname.mkv: 2 frames", 0), 0u) << odd.err;
}

// SIGTERM (what timeout, systemd and CI runners send) and SIGHUP end a
// capture as Ctrl+C does: the .mp4 finished and playable, then 128 + n.
TEST(VideoCapture, TerminationFinishesTheMp4) {
  struct Case {
    const char* signal;
    int status;
  };
  for (const Case& c : {Case{"TERM", 143}, Case{"HUP", 129}}) {
    std::string dir = MakeTempDir(std::string("video-signal-") + c.signal);
    // The signal comes once the trace has its first lines on disk.
    RunResult run = Tool(dir, std::string(PROMO_EXECUTABLE) +
                                  " --headless --max-frames 100000000 --video-size 1280x800 --video-out run.mp4"
                                  " --trace t.txt --dump d.json & pid=$!;"
                                  " while [ ! -s t.txt ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done;"
                                  " kill -s " + c.signal + " $pid; wait $pid");
    EXPECT_EQ(run.status, c.status) << c.signal << run.err;
    EXPECT_EQ(run.err.rfind("promo: wrote run.mp4: ", 0), 0u) << c.signal << run.err;
    const Dump dump = ReadDump(dir + "/d.json");
    EXPECT_EQ(dump.exitStatus, c.status) << c.signal;
    EXPECT_EQ(ReadTrace(dir + "/t.txt").size(), static_cast<size_t>(dump.frames)) << c.signal;
    RunResult decode = Tool(dir, "ffmpeg -v error -xerror -i run.mp4 -f null -");
    EXPECT_EQ(decode.status, 0) << c.signal << decode.err;
    // Every presented frame is in the video (waits add more).
    EXPECT_GE(std::stol(Value(Probe(dir, "run.mp4", "v:0"), "nb_frames")), dump.frames) << c.signal;
  }
}

TEST(VideoCapture, LayoutKeepsTheFourThreeShape) {
  struct Case {
    int width, height;
    bool square;
    int x, y, w, h, sarW, sarH;
  };
  const Case cases[] = {
      {320, 200, false, 0, 0, 320, 200, 5, 6},       // the raw frames, shown 4:3
      {640, 400, false, 0, 0, 640, 400, 5, 6},
      {480, 300, false, 0, 0, 480, 300, 5, 6},       // the screen's shape, scaled
      {1600, 1200, false, 0, 0, 1600, 1200, 1, 1},   // 5x6 blocks, square
      {640, 600, false, 0, 0, 640, 600, 5, 4},       // 2x3 blocks
      {1600, 1200, true, 0, 100, 1600, 1000, 1, 1},  // square pixels: 5x5 blocks, bars
      {1440, 1080, false, 0, 0, 1440, 1080, 1, 1},   // scaled, square pixels
      {1920, 1080, false, 240, 0, 1440, 1080, 1, 1}, // bars left and right
      {320, 200, true, 0, 0, 320, 200, 1, 1},        // square pixels: 16:10
      {1920, 1080, true, 96, 0, 1728, 1080, 1, 1},
  };
  for (const Case& c : cases) {
    VideoLayout layout = LayOutVideo(c.width, c.height, c.square);
    int rect[4];
    VideoPictureRect(layout, 320, 200, rect);
    EXPECT_EQ(rect[0], c.x) << c.width << "x" << c.height;
    EXPECT_EQ(rect[1], c.y) << c.width << "x" << c.height;
    EXPECT_EQ(rect[2], c.w) << c.width << "x" << c.height;
    EXPECT_EQ(rect[3], c.h) << c.width << "x" << c.height;
    EXPECT_EQ(layout.sampleAspect[0], c.sarW) << c.width << "x" << c.height;
    EXPECT_EQ(layout.sampleAspect[1], c.sarH) << c.width << "x" << c.height;
  }
}

TEST(VideoCapture, BadRequestsEndBeforeAnythingRuns) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string setup = "";  // a shell command run first in the directory
  };
  const Case cases[] = {
      {{"--headless", "--video-out", "run.avi"}, "unknown extension"},
      {{"--headless", "--video-out", "run"}, "unknown extension"},
      {{"--video-out", "run.mkv"}, "--video-out needs --headless"},
      {{"--headless", "--video-out", "missing/run.mkv"}, "cannot write missing/run.mkv"},
      {{"--headless", "--video-out", "run.mkv", "--video-size", "0x200"}, "--video-size takes WxH"},
      {{"--headless", "--video-out", "run.mkv", "--video-size", "7681x100"}, "--video-size takes WxH"},
      {{"--headless", "--video-out", "run.mkv", "--video-size", "-320x200"}, "--video-size takes WxH"},
      {{"--headless", "--video-out", "run.mkv", "--video-size", "320"}, "--video-size takes WxH"},
      {{"--headless", "--video-out", "run.mp4", "--video-size", "640x480"},
       "blurs a picture under 1280 wide; record 640x480 as .mkv or .webm"},
      {{"--headless", "--video-out", "run.mp4", "--video-size", "1281x960"}, "even width and height"},
      {{"--headless", "--video-out", "run.mkv", "--video-fps", "0"}, "--video-fps takes 1 to 1000"},
      // The video opens, then the WAV cannot: the begun video goes too.
      {{"--headless", "--video-out", "run.mkv", "--audio-out", "missing/run.wav"},
       "cannot write missing/run.wav"},
      {{"--headless", "--video-out", "run.webm", "--audio-out", "missing/run.wav"},
       "cannot write missing/run.wav"},
      // A named pipe: refused at once when nobody reads it (no hang), and
      // for .mp4 always, which must seek back to its start.
      {{"--headless", "--video-out", "pipe.mkv"}, "a named pipe that nobody reads", "mkfifo pipe.mkv"},
      {{"--headless", "--video-out", "pipe.mp4"}, "must be seekable", "mkfifo pipe.mp4"},
  };
  for (const Case& c : cases) {
    std::string dir = MakeTempDir("video-bad");
    if (!c.setup.empty()) {
      ASSERT_EQ(Tool(dir, c.setup).status, 0) << c.setup;
    }
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--max-frames", "5"});
    RunResult run = RunIn(dir, PROMO_EXECUTABLE, args);
    std::string line = c.args.back();
    EXPECT_EQ(run.status, 2) << line;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << line << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "") << line;
    EXPECT_FALSE(std::filesystem::exists(dir + "/run.mkv")) << line;
    EXPECT_FALSE(std::filesystem::exists(dir + "/run.mp4")) << line;
    EXPECT_FALSE(std::filesystem::exists(dir + "/run.webm")) << line;
  }
}

TEST(VideoCapture, ExactCopiesStreamIntoANamedPipeThatIsRead) {
  for (const std::string extension : {"mkv", "webm"}) {
    std::string dir = MakeTempDir("video-pipe");
    const std::string pipe = "pipe." + extension;
    RunResult run = Tool(dir, "mkfifo " + pipe + " && { cat " + pipe + " > got." + extension + " & } && " +
                                  PROMO_EXECUTABLE + " --headless --max-frames 35 --video-out " + pipe +
                                  "; status=$?; wait; exit $status");
    EXPECT_EQ(run.status, 0) << run.err;
    // The last line names no size: a pipe has none.
    EXPECT_NE(run.err.find("promo: wrote " + pipe + ": 35 frames at 70 fps, 0.500 s, 320x200\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(DecodeFrames(dir, "got." + extension).size(), 35u * 320 * 200 * 4) << extension;
  }
}

TEST(VideoCapture, WriteErrorEndsTheRunAndLeavesAPlayableMatroska) {
  // A full disk from the start.
  std::string dir = MakeTempDir("video-full");
  RunResult devFull = Tool(dir, std::string("ln -s /dev/full full.mkv && ") + PROMO_EXECUTABLE +
                                    " --headless --max-frames 700 --video-size 320x200 --video-out full.mkv");
  EXPECT_EQ(devFull.status, 74);
  EXPECT_NE(devFull.err.find("promo: cannot write --video-out full.mkv: No space left on device; the run ends with status 74"),
            std::string::npos)
      << devFull.err;
  EXPECT_EQ(std::count(devFull.err.begin(), devFull.err.end(), '\n'), 1) << devFull.err;

  // The file may grow to 3 MB: the run stops there, and what is in the
  // file plays, each frame the program's own.
  RunResult cut = RunIn(dir, "prlimit",
                        {"--fsize=3000000", PROMO_EXECUTABLE, "--headless", "--max-frames", "2100",
                         "--video-size", "320x200", "--video-out", "cut.mkv", "--shot", "1-300",
                         "--trace", "trace"});
  EXPECT_EQ(cut.status, 74);
  EXPECT_NE(cut.err.find("promo: cannot write --video-out cut.mkv: File too large; the run ends with status 74"),
            std::string::npos)
      << cut.err;
  EXPECT_EQ(std::count(cut.err.begin(), cut.err.end(), '\n'), 1) << cut.err;
  EXPECT_LT(ReadTrace(dir + "/trace").size(), 2100u);
  std::vector<uint8_t> frames = DecodeFrames(dir, "cut.mkv");
  const size_t count = frames.size() / (320 * 200 * 4);
  ASSERT_GT(count, 10u);
  for (size_t k = 0; k < count && k < 300; ++k)
    ASSERT_TRUE(FrameEqualsShot(frames, k, dir + "/" + ShotName("promo", static_cast<long>(k + 1))));
}
