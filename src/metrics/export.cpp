#include "metrics/export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/fs.h"
#include "base/path.h"
#include "pathguard/guard.h"

namespace vorlane::metrics {

namespace {

// Records go through a buffer of this size, so a failing write surfaces at
// the record that fills it, or at the final flush.
constexpr size_t kBufferSize = 4096;

class CSVWriter {
 public:
  CSVWriter(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  Status Record(std::initializer_list<std::string_view> fields) {
    std::string rec;
    bool first = true;
    for (std::string_view f : fields) {
      if (!first) rec += ',';
      first = false;
      rec += csvField(f);
    }
    rec += '\n';
    return Write(rec);
  }

  /// Writes out what the buffer holds.
  Status Flush() {
    if (failed_) return *failed_;
    if (buf_.empty()) return Status::Ok();
    if (int err = fs::WriteAll(fd_, buf_); err != 0) {
      failed_ = fs::ErrnoError("write", path_, err);
      return *failed_;
    }
    buf_.clear();
    return Status::Ok();
  }

 private:
  Status Write(std::string_view data) {
    if (failed_) return *failed_;
    while (!data.empty()) {
      if (buf_.size() == kBufferSize) {
        if (Status s = Flush(); !s.ok()) return s;
      }
      const size_t n = std::min(kBufferSize - buf_.size(), data.size());
      buf_.append(data.substr(0, n));
      data.remove_prefix(n);
    }
    return Status::Ok();
  }

  int fd_;
  std::string path_;
  std::string buf_;
  std::optional<Error> failed_;
};

Status wrapped(const char* what, Status s) {
  if (s.ok()) return s;
  return Wrap(what, std::move(s).take_error());
}

// The nanoseconds of `ns` in hours, whole hours and the rest apart so that
// large values keep their precision.
double hoursOf(int64_t ns) {
  constexpr int64_t kHour = 3600LL * 1000000000LL;
  return static_cast<double>(ns / kHour) + static_cast<double>(ns % kHour) / 3.6e12;
}

}  // namespace

std::string csvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string twoDecimals(double v) {
  // printf rounds the exact binary value, so an exact tie goes to the even
  // digit (0.125 → 0.12) and everything else to the nearest hundredth.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

Status ExportCSV(const Metrics& m, const std::vector<Transition>& transitions,
                 const std::string& path) {
  Result<std::string> wd = metricsGetwd();
  if (!wd.ok()) return pathguard::RefuseUnverifiableRoot(path, wd.error());
  Result<std::string> resolved = path::EvalSymlinks(*wd);
  const std::string root = resolved.ok() ? *resolved : *wd;
  // The checked path is the one opened: a typed path such as "link/../x"
  // would otherwise be checked as "x" and written through the link.
  const std::string target = path::IsAbs(path) ? path::Clean(path) : path::Join(root, path);
  const bool inside = pathguard::Beneath(root, target);
  if (inside) {
    if (Status s = pathguard::RejectAndReport(root, target); !s.ok()) return s;
  }
  // Outside the working directory the path as typed is the user's consent;
  // inside, the final component is not followed (the check above and the
  // open see the same entry) and a pipe without a reader is not waited on.
  const std::string& opened = inside ? target : path;
  const int flags =
      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (inside ? O_NOFOLLOW | O_NONBLOCK : 0);
  int fd;
  do {
    fd = ::open(opened.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Wrap("metrics: criar CSV", fs::ErrnoError("open", path, errno));
  if (inside) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }

  CSVWriter w(fd, path);
  Status st = [&]() -> Status {
    if (Status s = wrapped("metrics: escrever header CSV",
                           w.Record({"basename", "from", "to", "timestamp"}));
        !s.ok())
      return s;
    for (const Transition& t : transitions) {
      const std::string ts = formatTimestamp(t.Timestamp, Zone::kLocal);
      if (Status s =
              wrapped("metrics: escrever linha CSV", w.Record({t.Basename, t.From, t.To, ts}));
          !s.ok())
        return s;
    }
    if (Status s = wrapped("metrics: escrever separador CSV", w.Record({""})); !s.ok()) return s;
    if (Status s = wrapped("metrics: escrever header métricas CSV", w.Record({"metric", "value"}));
        !s.ok())
      return s;
    if (Status s =
            wrapped("metrics: escrever cycle_time",
                    w.Record({"cycle_time_mean_hours", twoDecimals(hoursOf(m.CycleTimeMean))}));
        !s.ok())
      return s;
    if (Status s = wrapped("metrics: escrever throughput",
                           w.Record({"throughput_per_week", twoDecimals(m.Throughput)}));
        !s.ok())
      return s;
    if (Status s = wrapped("metrics: escrever wip_count",
                           w.Record({"wip_count", std::to_string(m.WIP.size())}));
        !s.ok())
      return s;
    return w.Flush();
  }();
  ::close(fd);
  return st;
}

}  // namespace vorlane::metrics
