/*
 * Merges posted requests into one set of pending bits under a lock and starts a short-lived worker
 * thread that takes them. Initialising comes first, since posting and shutting down do nothing
 * without its state; shutdown frees that state only after joining the worker.
 */
#include "render/frame/background_requests.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/window.h"

namespace {

struct RequestState {
  std::mutex lock;
  std::unique_ptr<std::thread> worker;
  std::atomic<bool> worker_ended{false};
  uint32_t pending = 0;
  int32_t a = 0, b = 0, value = 0;
};

std::unique_ptr<RequestState> g_requests;

// The worker takes the pending requests (it has nothing to do with them) and
// reports its end, so that a shutdown can wait for it.
void Worker(RequestState* state) {
  {
    std::lock_guard<std::mutex> guard(state->lock);
    state->pending = 0;
  }
  state->worker_ended = true;
}

// The caller holds the lock. Joining under it cannot deadlock, because the worker sets its end
// flag after releasing the lock.
void ReapEndedWorker(RequestState& s) {
  if (s.worker && s.worker_ended) {
    s.worker->join();
    s.worker.reset();
    s.worker_ended = false;
  }
}

}  // namespace

void InitBackgroundRequests() {
  if (!g_requests) g_requests = std::make_unique<RequestState>();
}

bool BackgroundRequestsInitialised() { return g_requests != nullptr; }

uint32_t PendingBackgroundRequests() {
  if (!g_requests) return 0;
  std::lock_guard<std::mutex> guard(g_requests->lock);
  return g_requests->pending;
}

void PostBackgroundRequest(int32_t a, int32_t b, uint32_t bits, int32_t value) {
  if (!g_requests) return;
  int quit = 0;
  pf::DrainMessages(quit);
  RequestState& s = *g_requests;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    ReapEndedWorker(s);
    if (bits & 3) {
      s.a = a;
      s.b = b;
    }
    s.pending |= bits;
    if (bits & 0xF80) {
      if (bits & 0x200) s.value = value;
      // These bits cancel the low two: posting 0x201 leaves only 0x200 of it pending.
      s.pending &= ~3u;
    }
    if (!s.worker) s.worker = std::make_unique<std::thread>(Worker, &s);
  }
}

void ShutdownBackgroundRequests() {
  if (!g_requests) return;
  PostBackgroundRequest(0, 0, 0x8000, 0);
  RequestState& s = *g_requests;
  // The lock is released before each yield so the worker can take it, and before the reset
  // destroys it.
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (!s.worker || s.worker_ended) {
        ReapEndedWorker(s);
        break;
      }
    }
    std::this_thread::yield();
  }
  g_requests.reset();
}
