/*
 * Renders libmpv's picture into QImages on a worker thread that sleeps on a condition variable
 * until libmpv reports an update, a new size asks for a redraw, or the destructor asks it to stop.
 * The finished picture is stored under the mutex and announced through the frameReady callback.
 */
#include "platform/media/MpvRenderThread.h"

#include <mpv/render.h>

namespace platform {

MpvRenderThread::MpvRenderThread(mpv_render_context* context, std::function<void()> frameReady)
    : context_(context), frameReady_(std::move(frameReady)), target_(64, 48) {
  // libmpv calls this from its own threads; it only raises update_, leaving every render call to
  // Run.
  mpv_render_context_set_update_callback(
      context_, [](void* self) { static_cast<MpvRenderThread*>(self)->Wake(false); }, this);
  thread_ = std::thread([this] { Run(); });
}

MpvRenderThread::~MpvRenderThread() {
  // Cleared before stopping, so libmpv cannot call Wake on this object after it is gone.
  mpv_render_context_set_update_callback(context_, nullptr, nullptr);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void MpvRenderThread::SetTargetSize(QSize size) {
  {
    std::lock_guard lock(mutex_);
    target_ = size.isEmpty() ? QSize(64, 48) : size;
  }
  Wake(true);
}

QImage MpvRenderThread::Frame() const {
  std::lock_guard lock(mutex_);
  return frame_;
}

void MpvRenderThread::Clear() {
  std::lock_guard lock(mutex_);
  frame_ = QImage();
}

void MpvRenderThread::Wake(bool redraw) {
  {
    std::lock_guard lock(mutex_);
    (redraw ? redraw_ : update_) = true;
  }
  wake_.notify_one();
}

void MpvRenderThread::Run() {
  for (;;) {
    bool update = false;
    bool redraw = false;
    QSize size;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || update_ || redraw_; });
      if (stop_) return;
      // The swaps take the flags and reset them under the lock, so a wake arriving during a render
      // is kept for the next turn.
      std::swap(update, update_);
      std::swap(redraw, redraw_);
      size = target_;
    }
    const bool newFrame =
        update && (mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME) != 0;
    // A redraw alone renders the current frame again, for example at a new size.
    if (!newFrame && !redraw) continue;

    QImage image(size, QImage::Format_RGB32);
    int sizeParam[2] = {size.width(), size.height()};
    char format[] = "bgr0";
    // The image's own row length, padding included, so libmpv writes rows where the QImage expects
    // them.
    size_t stride = static_cast<size_t>(image.bytesPerLine());
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, sizeParam},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // On a failed render the previous frame stays.
    if (mpv_render_context_render(context_, params) < 0) continue;
    {
      std::lock_guard lock(mutex_);
      frame_ = std::move(image);
    }
    // Called after the lock is released, so the callback may call Frame without deadlocking.
    frameReady_();
  }
}

}  // namespace platform
