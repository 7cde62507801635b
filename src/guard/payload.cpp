#include "guard/payload.h"

#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace vorlane::guard {

namespace {

constexpr size_t kReadSize = 32768;
constexpr size_t kQueueRoom = 64;

// One read: a private copy of the bytes it returned, and whether it ended
// the input (end of input or any read error).
struct Chunk {
  std::string data;
  bool last = false;
};

// The queue between the reader thread and the caller. Both hold it, so a
// reader left behind after a timeout never touches freed memory.
struct ChunkQueue {
  std::mutex mu;
  std::condition_variable not_empty;
  std::condition_variable not_full;
  std::deque<Chunk> chunks;
};

void ReaderLoop(std::shared_ptr<ChunkQueue> q, int fd) {
  std::unique_ptr<char[]> buf(new char[kReadSize]);
  for (;;) {
    Chunk c;
    ssize_t n;
    do {
      n = ::read(fd, buf.get(), kReadSize);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      c.data.assign(buf.get(), static_cast<size_t>(n));
    } else {
      c.last = true;  // end of input, or an error, which ends it the same way
    }
    const bool last = c.last;
    {
      std::unique_lock<std::mutex> lock(q->mu);
      q->not_full.wait(lock, [&] { return q->chunks.size() < kQueueRoom; });
      q->chunks.push_back(std::move(c));
    }
    q->not_empty.notify_one();
    if (last) return;
  }
}

Error Undecodable(const std::string& detail) {
  Error base = MakeError(std::string(kCommandKeyUndecodable));
  return WrapError(std::string(kCommandKeyUndecodable) + ": " + detail, std::move(base));
}

}  // namespace

Drained DrainStdin(int fd, std::chrono::milliseconds idle) {
  Drained out;
  // A harness usually writes the whole payload and closes its end before the
  // guard gets here: what is already there is read without a thread, asking
  // poll first so that no read can block.
  bool arrived = false;
  {
    std::unique_ptr<char[]> buf(new char[kReadSize]);
    for (;;) {
      struct pollfd p = {fd, POLLIN, 0};
      int ready = ::poll(&p, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;  // nothing yet: the reader thread waits for it
      ssize_t n = ::read(fd, buf.get(), kReadSize);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return out;  // end of input, or an error, which ends it the same way
      out.payload.append(buf.get(), static_cast<size_t>(n));
      arrived = true;
    }
  }

  auto q = std::make_shared<ChunkQueue>();
  // The reader allocates its chunks from the main arena: a second malloc
  // arena costs a guard more at start-up than it could ever save.
  ::mallopt(M_ARENA_MAX, 1);
  try {
    std::thread(ReaderLoop, q, fd).detach();
  } catch (const std::system_error&) {
    // Nothing more can be read: the same answer as input that stops coming.
    out.timed_out = true;
    return out;
  }

  using Clock = std::chrono::steady_clock;
  // Takes one chunk; true when it ended the input.
  auto take = [&](Chunk& c, bool& received) {
    if (!c.data.empty()) {
      out.payload += c.data;
      received = true;
    }
    return c.last;
  };
  // Bytes read above arrived in the first window.
  bool received = arrived;
  for (;;) {
    const Clock::time_point deadline = Clock::now() + idle;
    std::unique_lock<std::mutex> lock(q->mu);
    for (;;) {
      if (q->not_empty.wait_until(lock, deadline, [&] { return !q->chunks.empty(); })) {
        Chunk c = std::move(q->chunks.front());
        q->chunks.pop_front();
        q->not_full.notify_one();
        if (take(c, received)) return out;
        if (Clock::now() < deadline) continue;
        // The window ended while this chunk was handled: close it as the
        // timer would, taking at most one more chunk that is already there.
      }
      if (!q->chunks.empty()) {
        Chunk c = std::move(q->chunks.front());
        q->chunks.pop_front();
        q->not_full.notify_one();
        if (take(c, received)) return out;
      }
      break;
    }
    if (!received) {
      out.timed_out = true;
      return out;
    }
    received = false;
  }
}

bool isCommandContainsNUL(const Error& e) {
  return e.cause == nullptr && e.message == kCommandContainsNUL;
}

bool isCommandKeyUndecodable(const Error& e) {
  for (const Error* c = &e; c != nullptr; c = c->cause.get())
    if (c->cause == nullptr && c->message == kCommandKeyUndecodable) return true;
  return false;
}

std::string_view dropBOM(std::string_view payload) {
  if (payload.substr(0, 3) == "\xEF\xBB\xBF") payload.remove_prefix(3);
  return payload;
}

bool looksLikeObject(std::string_view payload) {
  for (char c : payload) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '{';
  }
  return false;
}

Result<Nested> extractNested(const std::vector<jsonview::Member>& members,
                             std::string_view outer, std::string_view inner) {
  const std::string_view* o = jsonview::Find(members, outer);
  if (o == nullptr || jsonview::IsNull(*o)) return Nested{};
  Result<std::vector<jsonview::Member>> obj = jsonview::Object(*o);
  if (!obj.ok()) return Nested{};
  const std::string_view* v = jsonview::Find(*obj, inner);
  if (v == nullptr || jsonview::IsNull(*v) || jsonview::Kind(*v) != '"') return Nested{};
  Result<std::string> s = jsonview::String(*v);
  if (!s.ok())
    return Undecodable(std::string(outer) + "." + std::string(inner) + ": " + s.error().message);
  return Nested{std::move(s).value(), true};
}

Result<std::string> ExtractCommand(std::string_view payload) {
  payload = dropBOM(payload);
  if (!looksLikeObject(payload)) return std::string(payload);
  Result<std::vector<jsonview::Member>> members = jsonview::Object(payload);
  if (!members.ok()) return Wrap("payload JSON inválido", std::move(members).take_error());

  auto chosen = [](std::string s) -> Result<std::string> {
    if (s.find('\0') != std::string::npos) return MakeError(std::string(kCommandContainsNUL));
    return s;
  };
  Result<Nested> n = extractNested(*members, "tool_input", "command");
  if (!n.ok()) return std::move(n).take_error();
  if (n->found) return chosen(std::move(n->value));

  if (const std::string_view* top = jsonview::Find(*members, "command");
      top != nullptr && !jsonview::IsNull(*top) && jsonview::Kind(*top) == '"') {
    Result<std::string> s = jsonview::String(*top);
    if (!s.ok()) return Undecodable(s.error().message);
    return chosen(std::move(s).value());
  }

  for (auto [outer, inner] : {std::pair{"tool_info", "command_line"},
                              std::pair{"hook_input", "command"}}) {
    Result<Nested> m = extractNested(*members, outer, inner);
    if (!m.ok()) return std::move(m).take_error();
    if (m->found) return chosen(std::move(m->value));
  }
  return std::string();
}

}  // namespace vorlane::guard
