#pragma once
// The throw-away copy a dry run works on: a private directory that holds
// copies of the paths the selected targets own, removed whatever way the
// run ends.
#include <string>
#include <vector>

#include "base/error.h"

namespace vorlane::update {

/// A new directory "vorlane-update-XXXXXX" in the system's temporary
/// directory ($TMPDIR, else /tmp), made by mkdtemp (mode 0700, a name no
/// other process holds), removed with everything in it when the value is
/// destroyed.
class Sandbox {
 public:
  /// Errors: "preparing dry-run sandbox: <cause>".
  static Result<Sandbox> Create();
  Sandbox(Sandbox&& other) noexcept : dir_(std::move(other.dir_)) { other.dir_.clear(); }
  Sandbox& operator=(Sandbox&&) = delete;
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox();

  /// The absolute path of the directory.
  const std::string& dir() const { return dir_; }

 private:
  explicit Sandbox(std::string dir) : dir_(std::move(dir)) {}
  std::string dir_;
};

/// Copies `src` to `dst` by content: absent → nothing; a symbolic link →
/// the regular file it points to (a dangling link is passed over); a
/// directory → its entries in name order, recursively; a regular file → its
/// bytes. Files get mode 0644 and directories 0755. Anything that is not a
/// regular file (a named pipe, a device) is refused, never read.
Status copyPath(const std::string& src, const std::string& dst);

/// copyPath of each of `rels` from `project` to the same place under
/// `sandbox`, in order; the first failure: "sandbox: copying <rel>: <cause>".
Status copyProjectTree(const std::string& project, const std::string& sandbox,
                       const std::vector<std::string>& rels);

/// Removes `p` and, for a directory, everything below it; links are removed,
/// never followed. An absent `p` is no error.
Status removeAll(const std::string& p);

}  // namespace vorlane::update
