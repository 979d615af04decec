// The video encoder module on FFmpeg's libraries: FFV1 + FLAC in Matroska
// (the exact archive), VP9 lossless in RGB + Opus in WebM (exact, and plays
// in browsers), or H.264 (libx264) + AAC in MP4 (the upload copy). Frames are
// encoded as they come, on a thread of their own a few frames behind the
// program, so nothing but those frames and the encoders' own windows is held.
#include "capture/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "capture/encode_queue.h"

namespace {

// AAC and Opus take only the usual rates; FLAC keeps the capture's own.
constexpr int kLossyRate = 48000;
constexpr int kAacBitRate = 192000;
constexpr int kOpusBitRate = 160000;
// Chosen by measurement on the programs' own frames (bench/video_capture.sh,
// the README's table). FFV1 at 320x200: the range coder's files are a third
// smaller than Golomb-Rice's, still over 4x real time; the small context
// model is smaller and faster than the large one on these pictures.
constexpr const char* kFfv1Coder = "1";
constexpr const char* kFfv1Context = "0";
// FFV1 cuts the picture into slices in ways that depend on its size (none
// thinner than a pixel, none too large): four where they fit, else the
// first count that does, one for a picture a pixel high.
constexpr int kFfv1Slices[] = {4, 1, 6, 9, 12, 16, 20, 24, 30, 36, 42, 49, 56, 64};
constexpr int kFfv1Threads = 2;
// VP9 lossless at 320x200: the fastest real-time speed (slower settings
// gain a tenth in size at a third of the speed); no look-ahead, which only
// costs memory here; a key frame every two seconds.
constexpr const char* kVp9Deadline = "realtime";
constexpr const char* kVp9Speed = "8";
constexpr int kVp9KeySeconds = 2;
// x264 at 1600x1200: superfast's files are a third smaller at the same
// PSNR, but it runs at under half of ultrafast's speed, below 0.7x real
// time for the promo on a shared two-core machine.
constexpr const char* kX264Preset = "ultrafast";
// Room for one resampled block of the capture (up to 1024 frames) and the
// resampler's delay.
constexpr int kStagingSamples = 4096;
// Jobs waiting for the encoders' thread: enough to ride out a slow frame
// (a key frame), few enough to hold little.
constexpr size_t kQueuedJobs = 4;

struct Encoder {
  VideoEncoderSettings settings{};
  std::string path;
  int container = 0;  // VideoEncoderContainer
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* picture = nullptr;    // 0RGB, drawn by the caller
  AVFrame* converted = nullptr;  // YUV for H.264, planar RGB for VP9
  SwsContext* converter = nullptr;  // to YUV
  AVFrame* sound = nullptr;      // one encoder frame of audio, filled in turn
  SwrContext* resampler = nullptr;
  uint8_t* staging[2] = {};
  AVPacket* packet = nullptr;
  AVPacket* lastVideo = nullptr;  // FFV1: the last frame's packet, to repeat
  int64_t frames = 0;
  int64_t samples = 0;
  int soundFill = 0;
  std::unique_ptr<EncodeQueue> queue;  // runs the encoders and the container
  std::string failure;                 // why the queue's job failed
};

Encoder E;
int LastErrno = 0;

// The error of the call in progress: its text goes to the caller.
struct Failure {
  std::string text;
};

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(code, text, sizeof text);
  return text;
}

[[noreturn]] void Fail(const std::string& text) {
  LastErrno = 0;
  throw Failure{text};
}

[[noreturn]] void FailWrite(int code) {
  // FFmpeg gives a system error as its negated number.
  LastErrno = code < 0 && code > -4096 ? -code : 0;
  throw Failure{"cannot write " + E.path + ": " + ErrorText(code)};
}

void Report(const Failure& failure, char* error, int errorSize) {
  std::snprintf(error, static_cast<size_t>(errorSize), "%s", failure.text.c_str());
}

void Release() {
  // The encoders' thread ends first: it may be using what follows.
  E.queue.reset();
  if (E.format != nullptr) {
    if (E.format->pb != nullptr) avio_closep(&E.format->pb);
    avformat_free_context(E.format);
  }
  avcodec_free_context(&E.video);
  avcodec_free_context(&E.audio);
  av_frame_free(&E.picture);
  av_frame_free(&E.converted);
  av_frame_free(&E.sound);
  sws_freeContext(E.converter);
  swr_free(&E.resampler);
  av_freep(&E.staging[0]);
  av_packet_free(&E.packet);
  av_packet_free(&E.lastVideo);
  E = Encoder{};
}

void WritePacket(AVCodecContext* codec, AVStream* stream, AVPacket* packet) {
  av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
  packet->stream_index = stream->index;
  const int result = av_interleaved_write_frame(E.format, packet);
  if (result < 0) FailWrite(result);
}

// Sends a frame (or the end, with nullptr) and writes what comes out.
void Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  int result = avcodec_send_frame(codec, frame);
  if (result < 0) Fail("cannot encode: " + ErrorText(result));
  while ((result = avcodec_receive_packet(codec, E.packet)) >= 0) {
    if (codec == E.video && E.lastVideo != nullptr) {
      if (E.packet->duration == 0) E.packet->duration = 1;
      av_packet_unref(E.lastVideo);
      av_packet_ref(E.lastVideo, E.packet);
    }
    WritePacket(codec, stream, E.packet);
  }
  if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
    Fail("cannot encode: " + ErrorText(result));
}

void SendSound() {
  E.sound->nb_samples = E.soundFill;
  E.sound->pts = E.samples;
  E.samples += E.soundFill;
  Encode(E.audio, E.audioStream, E.sound);
  E.soundFill = 0;
  E.sound->nb_samples = E.audio->frame_size;
}

// Samples in the encoder's format, cut into its frames.
void FeedSound(uint8_t* const* data, int count) {
  int offset = 0;
  while (offset < count) {
    if (E.soundFill == 0 && av_frame_make_writable(E.sound) < 0) Fail("out of memory");
    const int room = E.audio->frame_size - E.soundFill;
    const int n = count - offset < room ? count - offset : room;
    av_samples_copy(E.sound->extended_data, data, E.soundFill, offset, n, 2, E.audio->sample_fmt);
    E.soundFill += n;
    offset += n;
    if (E.soundFill == E.audio->frame_size) SendSound();
  }
}

const char* VideoCodecName() {
  switch (E.container) {
    case kVideoEncoderMp4: return "libx264";
    case kVideoEncoderWebm: return "libvpx-vp9";
    default: return "ffv1";
  }
}

// Sets up the encoder's context; `slices` for FFV1.
void ConfigureVideo(AVCodecContext* v, AVDictionary** options, int slices) {
  v->width = E.settings.width;
  v->height = E.settings.height;
  v->time_base = AVRational{1, E.settings.fps};
  v->framerate = AVRational{E.settings.fps, 1};
  v->sample_aspect_ratio = AVRational{E.settings.sampleAspect[0], E.settings.sampleAspect[1]};
  if (E.container == kVideoEncoderMp4) {
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->colorspace = AVCOL_SPC_BT709;
    v->color_primaries = AVCOL_PRI_BT709;
    v->color_trc = AVCOL_TRC_BT709;
    v->color_range = AVCOL_RANGE_MPEG;
    av_dict_set(options, "preset", kX264Preset, 0);
    av_dict_set(options, "crf", "18", 0);
  } else if (E.container == kVideoEncoderWebm) {
    // Lossless VP9 on planar RGB (profile 1): no colour conversion to lose
    // anything, and browsers decode it.
    v->pix_fmt = AV_PIX_FMT_GBRP;
    v->colorspace = AVCOL_SPC_RGB;
    v->gop_size = kVp9KeySeconds * E.settings.fps;
    v->thread_count = 2;
    av_dict_set(options, "lossless", "1", 0);
    av_dict_set(options, "deadline", kVp9Deadline, 0);
    av_dict_set(options, "cpu-used", kVp9Speed, 0);
    av_dict_set(options, "row-mt", "1", 0);
    av_dict_set(options, "lag-in-frames", "0", 0);
  } else {
    // Lossless RGB; every frame a key frame, so that a cut file plays to
    // its last whole frame and a repeated frame is a repeated packet.
    v->pix_fmt = AV_PIX_FMT_0RGB32;
    v->gop_size = 1;
    v->level = 3;
    v->slices = slices;
    v->thread_count = kFfv1Threads;
    v->thread_type = FF_THREAD_SLICE;
    av_dict_set(options, "coder", kFfv1Coder, 0);
    av_dict_set(options, "context", kFfv1Context, 0);
  }
  if (E.format->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
}

void OpenVideoEncoder() {
  const AVCodec* codec = avcodec_find_encoder_by_name(VideoCodecName());
  if (codec == nullptr) Fail(std::string("FFmpeg has no ") + VideoCodecName() + " encoder");
  const bool ffv1 = E.container != kVideoEncoderMp4 && E.container != kVideoEncoderWebm;
  const size_t tries = ffv1 ? std::size(kFfv1Slices) : 1;
  const int logLevel = av_log_get_level();
  int result = 0;
  std::string untakenName;
  for (size_t attempt = 0; attempt < tries; ++attempt) {
    if (E.video != nullptr) avcodec_free_context(&E.video);
    E.video = avcodec_alloc_context3(codec);
    AVDictionary* options = nullptr;
    ConfigureVideo(E.video, &options, kFfv1Slices[attempt]);
    // FFmpeg's own complaint about a slice count that does not fit is not
    // the user's business while another count may.
    if (attempt + 1 < tries) av_log_set_level(AV_LOG_QUIET);
    result = avcodec_open2(E.video, codec, &options);
    av_log_set_level(logLevel);
    // What the encoder leaves in the dictionary it did not take: a setting
    // this FFmpeg's encoder lacks would otherwise pass unnoticed.
    const AVDictionaryEntry* untaken = av_dict_get(options, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    untakenName = untaken != nullptr ? untaken->key : "";
    av_dict_free(&options);
    if (result >= 0) break;
  }
  AVCodecContext* v = E.video;
  if (result < 0) Fail("cannot open the video encoder: " + ErrorText(result));
  if (!untakenName.empty()) Fail(std::string(VideoCodecName()) + " has no option " + untakenName);
  E.videoStream = avformat_new_stream(E.format, nullptr);
  avcodec_parameters_from_context(E.videoStream->codecpar, v);
  E.videoStream->time_base = v->time_base;
  E.videoStream->avg_frame_rate = v->framerate;
  E.videoStream->r_frame_rate = v->framerate;
  E.videoStream->sample_aspect_ratio = v->sample_aspect_ratio;
}

void OpenAudioEncoder() {
  const char* name = E.container == kVideoEncoderMp4    ? "aac"
                     : E.container == kVideoEncoderWebm ? "libopus"
                                                        : "flac";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) Fail(std::string("FFmpeg has no ") + name + " encoder");
  AVCodecContext* a = E.audio = avcodec_alloc_context3(codec);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  av_channel_layout_copy(&a->ch_layout, &stereo);
  const bool lossless = E.container == kVideoEncoderMkv;
  a->sample_rate = lossless ? E.settings.audioRate : kLossyRate;
  a->sample_fmt = E.container == kVideoEncoderMp4 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
  a->time_base = AVRational{1, a->sample_rate};
  if (E.container == kVideoEncoderMp4) {
    a->bit_rate = kAacBitRate;
    // A quarter of the default coder's time, for a song of FM voices.
    av_opt_set(a->priv_data, "aac_coder", "fast", 0);
  } else if (E.container == kVideoEncoderWebm) {
    a->bit_rate = kOpusBitRate;
  }
  if (E.format->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int result = avcodec_open2(a, codec, nullptr);
  if (result < 0) Fail("cannot open the audio encoder: " + ErrorText(result));
  E.audioStream = avformat_new_stream(E.format, nullptr);
  avcodec_parameters_from_context(E.audioStream->codecpar, a);
  E.audioStream->time_base = a->time_base;
  E.sound = av_frame_alloc();
  E.sound->format = a->sample_fmt;
  E.sound->nb_samples = a->frame_size;
  E.sound->sample_rate = a->sample_rate;
  av_channel_layout_copy(&E.sound->ch_layout, &a->ch_layout);
  if (av_frame_get_buffer(E.sound, 0) < 0) Fail("out of memory");
  if (!lossless &&
      (swr_alloc_set_opts2(&E.resampler, &stereo, a->sample_fmt, kLossyRate, &stereo,
                           AV_SAMPLE_FMT_S16, E.settings.audioRate, 0, nullptr) < 0 ||
       swr_init(E.resampler) < 0 ||
       av_samples_alloc(E.staging, nullptr, 2, kStagingSamples, a->sample_fmt, 0) < 0))
    Fail("cannot set up the audio resampler");
}

AVFrame* PictureFrame(AVPixelFormat format) {
  AVFrame* frame = av_frame_alloc();
  frame->format = format;
  frame->width = E.settings.width;
  frame->height = E.settings.height;
  if (av_frame_get_buffer(frame, 0) < 0) {
    av_frame_free(&frame);
    Fail("out of memory");
  }
  return frame;
}

void OpenPictures() {
  E.picture = PictureFrame(AV_PIX_FMT_0RGB32);
  for (int y = 0; y < E.settings.height; ++y)
    std::memset(E.picture->data[0] + static_cast<ptrdiff_t>(y) * E.picture->linesize[0], 0,
                static_cast<size_t>(E.settings.width) * 4);
  if (E.container == kVideoEncoderMp4) {
    E.converted = PictureFrame(AV_PIX_FMT_YUV420P);
    E.converter = sws_getContext(E.settings.width, E.settings.height, AV_PIX_FMT_0RGB32,
                                 E.settings.width, E.settings.height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                 nullptr, nullptr, nullptr);
    if (E.converter == nullptr) Fail("cannot set up the colour conversion");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(E.converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  } else if (E.container == kVideoEncoderWebm) {
    E.converted = PictureFrame(AV_PIX_FMT_GBRP);
  } else {
    E.lastVideo = av_packet_alloc();
  }
  E.packet = av_packet_alloc();
}

int Open(const VideoEncoderSettings* settings, char* error, int errorSize) {
  Release();
  try {
    E.settings = *settings;
    E.path = settings->path;
    E.container = settings->container;
    av_log_set_level(AV_LOG_ERROR);
    const char* format = E.container == kVideoEncoderMp4 ? "mp4" : settings->container == kVideoEncoderWebm ? "webm" : "matroska";
    if (avformat_alloc_output_context2(&E.format, nullptr, format, settings->path) < 0)
      Fail("cannot set up the container");
    // Over a file size limit a write should fail, not kill the run.
    std::signal(SIGXFSZ, SIG_IGN);
    OpenVideoEncoder();
    if (settings->withAudio) OpenAudioEncoder();
    OpenPictures();
    // The file last: an encoder that refuses its settings leaves it as it was.
    const int opened = avio_open(&E.format->pb, settings->path, AVIO_FLAG_WRITE);
    if (opened < 0) FailWrite(opened);
    AVDictionary* options = nullptr;
    if (E.container == kVideoEncoderMp4) {
      av_dict_set(&options, "movflags", "+faststart", 0);
    } else {
      // Matroska (and WebM, its subset) writes a cluster when it closes:
      // short clusters keep a file cut by a write error playable to within
      // a second of its end.
      av_dict_set(&options, "cluster_time_limit", "1000", 0);
      av_dict_set(&options, "cluster_size_limit", "1048576", 0);
    }
    const int written = avformat_write_header(E.format, &options);
    av_dict_free(&options);
    if (written < 0) FailWrite(written);
    E.queue = std::make_unique<EncodeQueue>(kQueuedJobs);
    return 1;
  } catch (const Failure& failure) {
    Report(failure, error, errorSize);
    Release();
    return 0;
  }
}

uint32_t* Picture(int* pitchPixels) {
  // The encoder may still hold the last frame; then it gets a copy.
  if (av_frame_make_writable(E.picture) < 0) return nullptr;
  *pitchPixels = E.picture->linesize[0] / 4;
  return reinterpret_cast<uint32_t*>(E.picture->data[0]);
}

// A frame the encoders' thread may still be reading gets a buffer of its
// own (its old pixels are not needed: all of them are drawn anew).
void FreshBuffer(AVFrame* frame) {
  if (av_frame_is_writable(frame)) return;
  const int format = frame->format;
  av_frame_unref(frame);
  frame->format = format;
  frame->width = E.settings.width;
  frame->height = E.settings.height;
  if (av_frame_get_buffer(frame, 0) < 0) Fail("out of memory");
}

// The drawn picture in the encoder's own pixel format.
void Convert() {
  FreshBuffer(E.converted);
  if (E.converter != nullptr) {
    sws_scale(E.converter, E.picture->data, E.picture->linesize, 0, E.settings.height,
              E.converted->data, E.converted->linesize);
    return;
  }
  // 0RGB to the planes G, B, R: the bytes as they are.
  for (int y = 0; y < E.settings.height; ++y) {
    const uint32_t* in = reinterpret_cast<const uint32_t*>(
        E.picture->data[0] + static_cast<ptrdiff_t>(y) * E.picture->linesize[0]);
    uint8_t* g = E.converted->data[0] + static_cast<ptrdiff_t>(y) * E.converted->linesize[0];
    uint8_t* b = E.converted->data[1] + static_cast<ptrdiff_t>(y) * E.converted->linesize[1];
    uint8_t* r = E.converted->data[2] + static_cast<ptrdiff_t>(y) * E.converted->linesize[2];
    for (int x = 0; x < E.settings.width; ++x) {
      const uint32_t pixel = in[x];
      r[x] = static_cast<uint8_t>(pixel >> 16);
      g[x] = static_cast<uint8_t>(pixel >> 8);
      b[x] = static_cast<uint8_t>(pixel);
    }
  }
}

// A frame handed to the encoders' thread, freed with the job that holds it,
// whether the job ran or was dropped after a failure.
using SharedFrame = std::shared_ptr<AVFrame>;

SharedFrame ShareFrame(AVFrame* frame) {
  return SharedFrame(frame, [](AVFrame* f) { av_frame_free(&f); });
}

// Runs on the encoders' thread: one frame, a new one or the last again.
bool EncodeFrame(bool repeat, AVFrame* frame) {
  try {
    if (repeat && E.lastVideo != nullptr && E.lastVideo->data != nullptr) {
      av_packet_ref(E.packet, E.lastVideo);
      E.packet->pts = E.packet->dts = E.frames;
      WritePacket(E.video, E.videoStream, E.packet);
    } else {
      frame->pts = E.frames;
      Encode(E.video, E.videoStream, frame);
    }
    ++E.frames;
    return true;
  } catch (const Failure& failure) {
    E.failure = failure.text;
    return false;
  }
}

// Runs on the encoders' thread: the music's samples, in order.
bool EncodeAudio(const std::vector<int16_t>& block) {
  try {
    const int frames = static_cast<int>(block.size() / 2);
    uint8_t* input[1] = {reinterpret_cast<uint8_t*>(const_cast<int16_t*>(block.data()))};
    if (E.resampler == nullptr) {
      FeedSound(input, frames);
    } else {
      const int n = swr_convert(E.resampler, E.staging, kStagingSamples,
                                const_cast<const uint8_t**>(input), frames);
      if (n > 0) FeedSound(E.staging, n);
    }
    return true;
  } catch (const Failure& failure) {
    E.failure = failure.text;
    return false;
  }
}

// Hands a job to the encoders' thread; after a failed job, its reason.
int Queue(EncodeQueue::Job job, char* error, int errorSize) {
  if (E.queue->Add(std::move(job))) return 1;
  Report(Failure{E.failure}, error, errorSize);
  return 0;
}

int WriteFrame(int repeat, char* error, int errorSize) {
  SharedFrame frame;
  try {
    // FFV1 repeats its last packet; the others encode the frame again.
    if (!repeat || E.lastVideo == nullptr) {
      if (!repeat && E.converted != nullptr) Convert();
      frame = ShareFrame(av_frame_clone(E.converted != nullptr ? E.converted : E.picture));
      if (frame == nullptr) Fail("out of memory");
    }
  } catch (const Failure& failure) {
    Report(failure, error, errorSize);
    return 0;
  }
  const bool again = repeat != 0;
  return Queue([again, frame] { return EncodeFrame(again, frame.get()); }, error, errorSize);
}

int WriteAudio(const int16_t* samples, int frames, char* error, int errorSize) {
  if (E.audio == nullptr) return 1;
  std::vector<int16_t> block(samples, samples + static_cast<ptrdiff_t>(frames) * 2);
  return Queue([block = std::move(block)] { return EncodeAudio(block); }, error, errorSize);
}

int Finish(char* error, int errorSize) {
  try {
    // A job that failed kept its reason and its system error.
    if (!E.queue->Drain()) throw Failure{E.failure};
    if (E.audio != nullptr) {
      if (E.resampler != nullptr) {
        const int n = swr_convert(E.resampler, E.staging, kStagingSamples, nullptr, 0);
        if (n > 0) FeedSound(E.staging, n);
      }
      if (E.soundFill > 0) SendSound();
      Encode(E.audio, E.audioStream, nullptr);
    }
    Encode(E.video, E.videoStream, nullptr);
    int result = av_write_trailer(E.format);
    if (result >= 0) result = avio_closep(&E.format->pb);
    if (result < 0) FailWrite(result);
    Release();
    return 1;
  } catch (const Failure& failure) {
    Report(failure, error, errorSize);
    Release();
    return 0;
  }
}

void Abandon() { Release(); }

int ReadLastErrno() { return LastErrno; }

constexpr VideoEncoder kEncoder = {Open,   Picture, WriteFrame,  WriteAudio,
                                   Finish, Abandon, ReadLastErrno};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VideoEncoder* ValdorielVideoEncoder() {
  return &kEncoder;
}
