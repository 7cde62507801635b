/*
 * Reads the transition log line by line through one growing buffer. NextLine searches the buffer
 * for an LF and calls Fill, which drops consumed bytes and reads up to 64 KiB more. Fail keeps the
 * error that stopped reading, for error() to report. ParseLog drives the loop and keeps only the
 * lines that parseTransitionLine accepts.
 */
#include "metrics/logfile.h"

#include <unistd.h>

#include <cerrno>

#include "base/fs.h"
#include "base/text.h"

namespace vorlane::metrics {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

std::string LogPath(const config::ProjectConfig& cfg) { return cfg.RoadmapDir + "/.vorlane-log"; }

Result<LogFile> LogFile::Open(const std::string& path) {
  Result<fs::OpenFile> file = fs::OpenRegularFile(path);
  if (!file.ok()) {
    // The reader's own refusal names no path; the listing's error should.
    if (file.error().kind == ErrorKind::kNotRegular)
      return MakeError("open " + path + ": not a regular file", ErrorKind::kNotRegular);
    return std::move(file).take_error();
  }
  LogFile log;
  log.file_ = std::move(file).value();
  log.path_ = path;
  return log;
}

void LogFile::Fail(Error e) {
  failed_ = true;
  error_ = std::move(e);
}

bool LogFile::Fill() {
  // Dropping consumed bytes first keeps the buffer near one line plus one chunk, and pos_ starts
  // again at 0.
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  const size_t old = buf_.size();
  buf_.resize(old + kReadChunk);
  for (;;) {
    const ssize_t n = ::read(file_.fd(), buf_.data() + old, kReadChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      buf_.resize(old);
      Fail(fs::ErrnoError("read", path_, err));
      return false;
    }
    buf_.resize(old + static_cast<size_t>(n));
    if (n == 0) eof_ = true;
    return true;
  }
}

bool LogFile::NextLine(std::string* line) {
  if (failed_ || file_.fd() < 0) return false;
  size_t scanned = pos_;  // bytes before this offset hold no LF
  for (;;) {
    const size_t nl = buf_.find('\n', scanned);
    const size_t end = nl == std::string::npos ? buf_.size() : nl;
    // This is checked before any LF is found, so a 65536-byte line fails as soon as that many
    // bytes are buffered, rather than growing the buffer without end.
    if (end - pos_ > kMaxLogLineBytes) {
      Fail(MakeError("line longer than " + std::to_string(kMaxLogLineBytes) + " bytes"));
      return false;
    }
    if (nl != std::string::npos || (eof_ && end > pos_)) {
      size_t len = end - pos_;
      if (len > 0 && buf_[pos_ + len - 1] == '\r') --len;
      line->assign(buf_, pos_, len);
      pos_ = nl == std::string::npos ? end : nl + 1;
      return true;
    }
    if (eof_) return false;
    // Fill shifts the buffer left by pos_, so the end already searched becomes size minus pos_.
    scanned = buf_.size() - pos_;
    if (!Fill()) return false;
  }
}

Result<std::vector<Transition>> ParseLog(const std::string& path) {
  Result<LogFile> file = LogFile::Open(path);
  if (!file.ok()) {
    if (file.error().kind == ErrorKind::kNotExist) return std::vector<Transition>{};
    return Wrap("metrics: abrir log", std::move(file).take_error());
  }
  std::vector<Transition> out;
  std::string line;
  while (file->NextLine(&line)) {
    if (text::TrimSpaceView(line).empty()) continue;
    if (auto t = parseTransitionLine(line, Zone::kLocal)) out.push_back(std::move(*t));
  }
  // On a read error or an over-long line, the transitions gathered so far are dropped.
  if (const Error* e = file->error()) return Wrap("metrics: ler log", *e);
  return out;
}

}  // namespace vorlane::metrics
