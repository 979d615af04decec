// The video capture on FFmpeg's libraries: one frame per 1/fps second of
// virtual time, drawn when the machine shows something new and encoded at
// once, so nothing but the encoders' own windows is held.
#include "video_capture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "audio_output.h"
#include "machine_state.h"
#include "program.h"
#include "video_picture.h"

namespace {

// With 1000 ticks a program frame, the program's clock runs at 70 frames a second.
constexpr int64_t kTicksPerSecond = 70000;
constexpr int64_t kTicksPerProgramFrame = 1000;
// As in the window: the VGA cursor blinks every 8 frames of its 70 Hz.
constexpr int64_t kCursorBlinkFrames = 8;
// AAC takes only the usual rates; FLAC keeps the chip's own.
constexpr int kAacRate = 48000;
// 192 kbit/s for the AAC stream.
constexpr int kAacBitRate = 192000;
// Room for one resampled block of the capture (1024 frames) and the
// resampler's delay.
constexpr int kStagingSamples = 4096;

// What the last drawn frame showed: a frame showing the same needs no
// drawing, and with FFV1 (every frame a key frame) no encoding either.
struct Shown {
  // Only the buffer of the mode in effect is compared, but all of them are stored.
  uint8_t screen[kScreenBytes];
  uint8_t palette[768];
  uint8_t textPage[sizeof Machine.textPage];
  uint8_t mode;
  // Cursor position and visibility count too, so a frame where only the blink changed is still
  // drawn.
  int cursorRow;
  int cursorColumn;
  bool cursorVisible;
};

struct Capture {
  VideoSettings settings;
  VideoContainer container = VideoContainer::kUnknown;
  VideoLayout layout{};
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* picture = nullptr;   // 0RGB, drawn by the window's scaler
  AVFrame* converted = nullptr; // YUV for H.264
  SwsContext* converter = nullptr;
  AVFrame* sound = nullptr;     // one encoder frame of audio, filled in turn
  SwrContext* resampler = nullptr;
  // Resampled planar-float output, one plane per channel; av_samples_alloc puts both planes in one
  // buffer owned by staging[0].
  uint8_t* staging[2] = {};
  AVPacket* packet = nullptr;
  AVPacket* lastVideo = nullptr;  // FFV1: the last frame's packet, to repeat
  bool shownValid = false;
  int64_t frames = 0;    // video frames written so far
  int64_t samples = 0;   // audio samples handed to the encoder
  // Samples already copied into `sound` that have not yet been sent to the encoder.
  int soundFill = 0;
  // Cleared by a write failure, so any further Advance or audio call returns at once.
  bool open = false;
  // Set only by FailDuringRun; FinishVideoCapture reads it to report the failure.
  bool failed = false;
  // A progress line ends with \r, so any later message must first move off it or clear it.
  bool progressShown = false;
  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point lastProgress;
};

// One capture per process; every function in this file works on these two globals.
Capture Video;
Shown LastShown;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(code, text, sizeof text);
  return text;
}

// Frees everything the capture holds in any state of set-up, then resets all fields, including
// open, failed and frames, to their defaults.
void Release() {
  Capture& c = Video;
  if (c.format != nullptr) {
    if (c.format->pb != nullptr) avio_closep(&c.format->pb);
    avformat_free_context(c.format);
  }
  avcodec_free_context(&c.video);
  avcodec_free_context(&c.audio);
  av_frame_free(&c.picture);
  av_frame_free(&c.converted);
  av_frame_free(&c.sound);
  sws_freeContext(c.converter);
  swr_free(&c.resampler);
  // A single free covers both planes because they share one allocation.
  av_freep(&c.staging[0]);
  av_packet_free(&c.packet);
  av_packet_free(&c.lastVideo);
  c = Capture{};
}

// A write error during the run: one line, the file closed as far as it
// got (a Matroska file plays up to there), and the run ends.
[[noreturn]] void FailDuringRun(int code) {
  // The leading newline keeps the error off the unfinished progress line.
  std::fprintf(stderr, "%s%s: --video-out: cannot write %s: %s\n", Video.progressShown ? "\n" : "",
               Video.settings.programName, Video.settings.path.c_str(), ErrorText(code).c_str());
  Video.failed = true;
  // Closing here makes later calls to Advance and CaptureVideoAudio do nothing while the program
  // unwinds.
  Video.open = false;
  // EndProgram throws, so this function never returns; FinishVideoCapture's catch-all relies on
  // that.
  EndProgram(kVideoWriteFailed);
}

void WritePacket(AVCodecContext* codec, AVStream* stream, AVPacket* packet) {
  // Packets carry codec time-base stamps, and the muxer may pick another stream time base; with
  // fps 30 and a stream base of 1/1000, pts 3 becomes 100.
  av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
  packet->stream_index = stream->index;
  const int result = av_interleaved_write_frame(Video.format, packet);
  if (result < 0) FailDuringRun(result);
}

// Sends a frame (or the end, with nullptr) and writes what comes out.
void Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  int result = avcodec_send_frame(codec, frame);
  if (result < 0) FailDuringRun(result);
  // Drains every packet that is ready. EAGAIN means the encoder wants more input; EOF appears only
  // after the flush with nullptr.
  while ((result = avcodec_receive_packet(codec, Video.packet)) >= 0) {
    // lastVideo exists only for FFV1. Each video packet is kept as a reference so that an
    // unchanged frame can be written again without encoding.
    if (codec == Video.video && Video.lastVideo != nullptr) {
      // A zero duration would give the repeated packets no length in the file, so it is set to one
      // frame.
      if (Video.packet->duration == 0) Video.packet->duration = 1;
      av_packet_unref(Video.lastVideo);
      av_packet_ref(Video.lastVideo, Video.packet);
    }
    WritePacket(codec, stream, Video.packet);
  }
  if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) FailDuringRun(result);
}

// Any change to mode, cursor or palette makes the frame differ; otherwise only the buffer of the
// current mode is compared.
bool SameAsShown(bool cursorVisible) {
  const Shown& s = LastShown;
  return Video.shownValid && s.mode == Machine.mode && s.cursorVisible == cursorVisible &&
         s.cursorRow == Machine.cursorRow && s.cursorColumn == Machine.cursorColumn &&
         std::memcmp(s.palette, Machine.palette, sizeof s.palette) == 0 &&
         (Machine.mode == kTextMode
              ? std::memcmp(s.textPage, Machine.textPage, sizeof s.textPage) == 0
              : std::memcmp(s.screen, ScreenMemory, sizeof s.screen) == 0);
}

void RememberShown(bool cursorVisible) {
  Shown& s = LastShown;
  std::memcpy(s.screen, ScreenMemory, sizeof s.screen);
  std::memcpy(s.palette, Machine.palette, sizeof s.palette);
  std::memcpy(s.textPage, Machine.textPage, sizeof s.textPage);
  s.mode = Machine.mode;
  s.cursorRow = Machine.cursorRow;
  s.cursorColumn = Machine.cursorColumn;
  s.cursorVisible = cursorVisible;
  Video.shownValid = true;
}

// Frame count to seconds of video at the capture rate.
double Seconds(int64_t frames) {
  return static_cast<double>(frames) / Video.settings.fps;
}

void ShowProgress() {
  const auto now = std::chrono::steady_clock::now();
  // Limits the progress line to at most one update every half second of wall time.
  if (now - Video.lastProgress < std::chrono::milliseconds(500)) return;
  Video.lastProgress = now;
  const double wall = std::chrono::duration<double>(now - Video.started).count();
  // The \r overwrites the previous progress line in place; the speed is video seconds per wall
  // second.
  std::fprintf(stderr, "\r%s: %s: frame %lld, %.1f s, %.1fx real time ",
               Video.settings.programName, Video.settings.path.c_str(),
               static_cast<long long>(Video.frames), Seconds(Video.frames),
               wall > 0 ? Seconds(Video.frames) / wall : 0.0);
  Video.progressShown = true;
}

void EmitFrame() {
  Capture& c = Video;
  // The moment of this frame on the program's clock decides the cursor.
  const int64_t programFrame = c.frames * kTicksPerSecond / c.settings.fps / kTicksPerProgramFrame;
  // Only text mode has a cursor.
  const bool cursor = Machine.mode == kTextMode && (programFrame / kCursorBlinkFrames) % 2 == 0;
  const bool same = SameAsShown(cursor);
  // FFV1 path: an unchanged frame repeats the stored packet with new stamps. data is null until
  // the first packet has come out.
  if (same && c.lastVideo != nullptr && c.lastVideo->data != nullptr) {
    av_packet_ref(c.packet, c.lastVideo);
    c.packet->pts = c.packet->dts = c.frames;
    WritePacket(c.video, c.videoStream, c.packet);
  } else {
    if (!same) {
      // The encoder may still hold a reference to the buffer; making it writable keeps that
      // earlier frame intact.
      if (av_frame_make_writable(c.picture) < 0) FailDuringRun(AVERROR(ENOMEM));
      DrawVideoPicture(c.layout, cursor, reinterpret_cast<uint32_t*>(c.picture->data[0]),
                       c.picture->linesize[0] / 4);
      // Only MP4 has a converter; FFV1 takes the 0RGB picture directly.
      if (c.converter != nullptr) {
        if (av_frame_make_writable(c.converted) < 0) FailDuringRun(AVERROR(ENOMEM));
        sws_scale(c.converter, c.picture->data, c.picture->linesize, 0, c.settings.height,
                  c.converted->data, c.converted->linesize);
      }
      RememberShown(cursor);
    }
    AVFrame* frame = c.converter != nullptr ? c.converted : c.picture;
    // In the codec time base of 1/fps, the frame index is the pts.
    frame->pts = c.frames;
    Encode(c.video, c.videoStream, frame);
  }
  ++c.frames;
  // Progress goes only to a terminal, so redirected stderr gets no \r lines.
  if (isatty(STDERR_FILENO)) ShowProgress();
}

void SendSound() {
  Capture& c = Video;
  // The final frame may be partial, so its sample count is set to the fill; it is restored to
  // frame_size afterwards for the next frame.
  c.sound->nb_samples = c.soundFill;
  // The audio time base is one sample, so the running sample count is the pts.
  c.sound->pts = c.samples;
  c.samples += c.soundFill;
  Encode(c.audio, c.audioStream, c.sound);
  c.soundFill = 0;
  c.sound->nb_samples = c.audio->frame_size;
}

// Samples in the encoder's format, cut into its frames.
void FeedSound(uint8_t* const* data, int count) {
  Capture& c = Video;
  int offset = 0;
  while (offset < count) {
    // Writability is checked once per new frame because the encoder may still reference the
    // previous contents.
    if (c.soundFill == 0 && av_frame_make_writable(c.sound) < 0) FailDuringRun(AVERROR(ENOMEM));
    const int room = c.audio->frame_size - c.soundFill;
    const int n = count - offset < room ? count - offset : room;
    av_samples_copy(c.sound->extended_data, data, c.soundFill, offset, n, 2, c.audio->sample_fmt);
    c.soundFill += n;
    offset += n;
    if (c.soundFill == c.audio->frame_size) SendSound();
  }
}

// Every set-up failure comes through here, so a failed start leaves nothing open or allocated.
bool Fail(std::string& error, const std::string& what) {
  error = "--video-out: " + what;
  Release();
  return false;
}

AVCodecContext* OpenVideoEncoder(std::string& error) {
  Capture& c = Video;
  // MP4 gets H.264 through libx264; MKV gets lossless FFV1.
  const bool h264 = c.container == VideoContainer::kMp4;
  const AVCodec* codec =
      h264 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_FFV1);
  if (codec == nullptr) {
    error = h264 ? "this FFmpeg has no libx264 encoder" : "this FFmpeg has no FFV1 encoder";
    return nullptr;
  }
  AVCodecContext* v = avcodec_alloc_context3(codec);
  v->width = c.settings.width;
  v->height = c.settings.height;
  v->time_base = AVRational{1, c.settings.fps};
  v->framerate = AVRational{c.settings.fps, 1};
  v->sample_aspect_ratio = AVRational{c.layout.sampleAspect[0], c.layout.sampleAspect[1]};
  if (h264) {
    // 4:2:0 YUV in BT.709 limited range, which matches the converter's output settings in
    // StartVideoCapture.
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->colorspace = AVCOL_SPC_BT709;
    v->color_primaries = AVCOL_PRI_BT709;
    v->color_trc = AVCOL_TRC_BT709;
    v->color_range = AVCOL_RANGE_MPEG;
    av_opt_set(v->priv_data, "preset", "veryfast", 0);
    av_opt_set(v->priv_data, "crf", "18", 0);
  } else {
    // Lossless RGB; every frame a key frame, so that a cut file plays to
    // its last whole frame and a repeated frame is a repeated packet.
    v->pix_fmt = AV_PIX_FMT_0RGB32;
    v->gop_size = 1;
    v->level = 3;
    v->slices = 4;
    v->thread_count = 2;
    v->thread_type = FF_THREAD_SLICE;
  }
  // Containers that need codec headers up front get them through this flag.
  if (c.format->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int result = avcodec_open2(v, codec, nullptr);
  if (result < 0) {
    error = std::string("cannot open the video encoder: ") + ErrorText(result);
    // Only the encoder's own context is freed here; the caller's Fail releases the rest.
    avcodec_free_context(&v);
    return nullptr;
  }
  return v;
}

AVCodecContext* OpenAudioEncoder(std::string& error) {
  Capture& c = Video;
  const bool aac = c.container == VideoContainer::kMp4;
  const AVCodec* codec = avcodec_find_encoder(aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_FLAC);
  if (codec == nullptr) {
    error = aac ? "this FFmpeg has no AAC encoder" : "this FFmpeg has no FLAC encoder";
    return nullptr;
  }
  AVCodecContext* a = avcodec_alloc_context3(codec);
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  av_channel_layout_copy(&a->ch_layout, &stereo);
  // AAC runs at 48 kHz in planar float, which the resampler produces; FLAC takes the chip's rate
  // and interleaved 16-bit samples unchanged.
  a->sample_rate = aac ? kAacRate : kMusicRate;
  a->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
  a->time_base = AVRational{1, a->sample_rate};
  if (aac) a->bit_rate = kAacBitRate;
  if (c.format->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int result = avcodec_open2(a, codec, nullptr);
  if (result < 0) {
    error = std::string("cannot open the audio encoder: ") + ErrorText(result);
    avcodec_free_context(&a);
    return nullptr;
  }
  return a;
}

AVFrame* PictureFrame(AVPixelFormat format) {
  AVFrame* frame = av_frame_alloc();
  frame->format = format;
  frame->width = Video.settings.width;
  frame->height = Video.settings.height;
  // Returns nullptr when the buffer cannot be allocated, because av_frame_free nulls the pointer.
  if (av_frame_get_buffer(frame, 0) < 0) av_frame_free(&frame);
  return frame;
}

}  // namespace

// Only a dot after the last slash starts an extension, compared without case: "clip.MKV" gives
// kMkv and "a.d/clip" gives kUnknown.
VideoContainer VideoContainerOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return VideoContainer::kUnknown;
  const char* extension = path.c_str() + dot;
  if (strcasecmp(extension, ".mp4") == 0) return VideoContainer::kMp4;
  if (strcasecmp(extension, ".mkv") == 0) return VideoContainer::kMkv;
  return VideoContainer::kUnknown;
}

// Set-up order: container, file, video encoder and stream, optional audio, picture frames, then
// the header. A failure at any step releases everything done before it.
bool StartVideoCapture(const VideoSettings& settings, std::string& error) {
  // Clears any earlier capture so this start begins from default fields.
  Release();
  Capture& c = Video;
  c.settings = settings;
  c.container = VideoContainerOf(settings.path);
  if (c.container == VideoContainer::kUnknown)
    return Fail(error, "unknown extension of \"" + settings.path + "\" (use .mp4 or .mkv)");
  c.layout = LayOutVideo(settings.width, settings.height, settings.squareAspect);
  // Keeps FFmpeg's own messages to errors only, so the progress line is not broken up.
  av_log_set_level(AV_LOG_ERROR);
  const char* muxer = c.container == VideoContainer::kMp4 ? "mp4" : "matroska";
  if (avformat_alloc_output_context2(&c.format, nullptr, muxer, settings.path.c_str()) < 0)
    return Fail(error, "cannot set up the container");
  // Over a file size limit a write should fail, not kill the run.
  std::signal(SIGXFSZ, SIG_IGN);
  int result = avio_open(&c.format->pb, settings.path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return Fail(error, "cannot write " + settings.path + ": " + ErrorText(result));

  std::string what;
  c.video = OpenVideoEncoder(what);
  if (c.video == nullptr) return Fail(error, what);
  c.videoStream = avformat_new_stream(c.format, nullptr);
  // Stream parameters are copied only after avcodec_open2, once the encoder has filled in its
  // headers.
  avcodec_parameters_from_context(c.videoStream->codecpar, c.video);
  c.videoStream->time_base = c.video->time_base;
  c.videoStream->avg_frame_rate = c.video->framerate;
  c.videoStream->r_frame_rate = c.video->framerate;
  c.videoStream->sample_aspect_ratio = c.video->sample_aspect_ratio;
  if (settings.withAudio) {
    c.audio = OpenAudioEncoder(what);
    if (c.audio == nullptr) return Fail(error, what);
    c.audioStream = avformat_new_stream(c.format, nullptr);
    avcodec_parameters_from_context(c.audioStream->codecpar, c.audio);
    c.audioStream->time_base = c.audio->time_base;
    c.sound = av_frame_alloc();
    c.sound->format = c.audio->sample_fmt;
    c.sound->nb_samples = c.audio->frame_size;
    c.sound->sample_rate = c.audio->sample_rate;
    av_channel_layout_copy(&c.sound->ch_layout, &c.audio->ch_layout);
    if (av_frame_get_buffer(c.sound, 0) < 0) return Fail(error, "out of memory");
    // Only AAC needs resampling; FLAC gets the samples as they come.
    if (c.container == VideoContainer::kMp4) {
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&c.resampler, &stereo, AV_SAMPLE_FMT_FLTP, kAacRate, &stereo,
                              AV_SAMPLE_FMT_S16, kMusicRate, 0, nullptr) < 0 ||
          swr_init(c.resampler) < 0 ||
          av_samples_alloc(c.staging, nullptr, 2, kStagingSamples, AV_SAMPLE_FMT_FLTP, 0) < 0)
        return Fail(error, "cannot set up the audio resampler");
    }
  }

  c.picture = PictureFrame(AV_PIX_FMT_0RGB32);
  if (c.picture == nullptr) return Fail(error, "out of memory");
  // The bars around the picture stay black.
  for (int y = 0; y < settings.height; ++y)
    std::memset(c.picture->data[0] + static_cast<ptrdiff_t>(y) * c.picture->linesize[0], 0,
                static_cast<size_t>(settings.width) * 4);
  if (c.container == VideoContainer::kMp4) {
    c.converted = PictureFrame(AV_PIX_FMT_YUV420P);
    c.converter = sws_getContext(settings.width, settings.height, AV_PIX_FMT_0RGB32, settings.width,
                                 settings.height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr,
                                 nullptr);
    if (c.converted == nullptr || c.converter == nullptr)
      return Fail(error, "cannot set up the colour conversion");
    // BT.709 matrix from full-range RGB (1) to limited-range YUV (0), with neutral brightness,
    // contrast and saturation.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(c.converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  } else {
    // Having this packet is what turns on packet repetition in EmitFrame and Encode.
    c.lastVideo = av_packet_alloc();
  }
  c.packet = av_packet_alloc();

  AVDictionary* options = nullptr;
  // faststart moves the MP4 index to the front of the file when the trailer is written.
  if (c.container == VideoContainer::kMp4) av_dict_set(&options, "movflags", "+faststart", 0);
  result = avformat_write_header(c.format, &options);
  av_dict_free(&options);
  if (result < 0) return Fail(error, "cannot write " + settings.path + ": " + ErrorText(result));
  // No frame has been drawn yet, so the first EmitFrame always draws.
  c.shownValid = false;
  c.started = c.lastProgress = std::chrono::steady_clock::now();
  c.open = true;
  return true;
}

bool VideoCaptureOpen() { return Video.open; }

// Example: fps 30 and ticks 7000 (0.1 s) emit frames 0, 1 and 2, because 3*70000 equals 7000*30
// and is not less than it.
void AdvanceVideoCapture(uint64_t ticks) {
  if (!Video.open) return;
  // Frame k shows the moment k / fps seconds: every frame before `ticks`.
  while (Video.frames * kTicksPerSecond < static_cast<int64_t>(ticks) * Video.settings.fps)
    EmitFrame();
}

// The input is interleaved stereo 16-bit with `frames` sample pairs. FLAC takes it as one plane as
// it is; AAC goes through the resampler first.
void CaptureVideoAudio(const int16_t* samples, int frames) {
  Capture& c = Video;
  if (!c.open || c.audio == nullptr) return;
  uint8_t* input[1] = {reinterpret_cast<uint8_t*>(const_cast<int16_t*>(samples))};
  if (c.resampler == nullptr) {
    FeedSound(input, frames);
    return;
  }
  const int n = swr_convert(c.resampler, c.staging, kStagingSamples,
                            const_cast<const uint8_t**>(input), frames);
  // The resampler may keep input back in its delay and return 0; those samples come out in the
  // flush in FinishVideoCapture.
  if (n > 0) FeedSound(c.staging, n);
}

bool FinishVideoCapture(uint64_t ticks) {
  // Failed is checked before open, because a failure also cleared open.
  if (Video.failed) {
    Release();
    return false;
  }
  // No capture was started, so there is nothing to finish.
  if (!Video.open) return true;
  try {
    // Emits the frames still due up to the run's last tick before flushing.
    AdvanceVideoCapture(ticks);
    Capture& c = Video;
    if (c.audio != nullptr) {
      if (c.resampler != nullptr) {
        // A null input drains the samples the resampler still holds.
        const int n = swr_convert(c.resampler, c.staging, kStagingSamples, nullptr, 0);
        if (n > 0) FeedSound(c.staging, n);
      }
      if (c.soundFill > 0) SendSound();
      // The nullptr flush makes each encoder hand out its buffered packets.
      Encode(c.audio, c.audioStream, nullptr);
    }
    Encode(c.video, c.videoStream, nullptr);
    int result = av_write_trailer(c.format);
    if (result >= 0) result = avio_closep(&c.format->pb);
    // A trailer or close error goes through FailDuringRun, whose throw lands in the catch below.
    if (result < 0) FailDuringRun(result);
  } catch (...) {
    // FailDuringRun has said why; the run's status is decided by the caller.
    Release();
    return false;
  }
  Capture& c = Video;
  const int64_t bytes = [&] {
    std::FILE* file = std::fopen(c.settings.path.c_str(), "rb");
    // A size of -1 is reported when the file cannot be reopened.
    if (file == nullptr) return int64_t{-1};
    std::fseek(file, 0, SEEK_END);
    const int64_t size = std::ftell(file);
    std::fclose(file);
    return size;
  }();
  // When a progress line was shown, \r with ESC [K goes back to the start of the line and clears
  // it before the summary.
  std::fprintf(stderr, "%s%s: wrote %s: %lld frames at %d fps, %.3f s, %dx%d, %lld bytes\n",
               c.progressShown ? "\r\x1b[K" : "", c.settings.programName, c.settings.path.c_str(),
               static_cast<long long>(c.frames), c.settings.fps, Seconds(c.frames), c.settings.width,
               c.settings.height, static_cast<long long>(bytes));
  Release();
  return true;
}
