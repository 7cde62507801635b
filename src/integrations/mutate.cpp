// The installer's transaction: screen every plan, snapshot what it will
// touch, write the manifests and then the files, and put everything back
// when a step fails.
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "integrations/frontmatter.h"
#include "integrations/installer.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"

namespace vorlane::integrations {

namespace {

// Replaces a file: missing parent directories are created with mode 0700,
// then the bytes go to a temporary file renamed over the target.
Status atomicWrite(const std::string& target, std::string_view data, mode_t mode) {
  // The parent directory chain must exist before pathguard::AtomicWrite runs; MkdirAll creates any
  // missing level with mode 0700.
  if (Status s = fs::MkdirAll(path::Dir(target), 0700); !s.ok()) return s;
  return pathguard::AtomicWrite(target, data, mode);
}

std::string Q(std::string_view s) { return text::Quote(s); }

void PrintErr(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// The message names the destination and spells out the install command that would adopt the file,
// filled in from the plan's claim fields.
Error UnmanagedArtifact(const resolvedPlan& p) {
  const Claim& c = p.plan.Claim;
  return MakeError(fmt::format(
      "unmanaged artifact {} does not match a vorlane template — vorlane did not write these "
      "bytes.\nAdopt it with: vorlane {} install --force --items {} --targets {} --scope {}",
      Q(p.destination), c.Kind, c.Item, c.Target, c.Scope));
}

// True only when the manifest has an entry at this destination and that entry holds this plan's
// own claim; a different claim on the same path does not count.
bool Claimed(const Manifest& m, const resolvedPlan& p) {
  auto it = m.Artifacts.find(p.destination);
  return it != m.Artifacts.end() && holdsClaim(it->second, p.plan.Claim);
}

// `exists == false` records that the path was absent, so rollback deletes it; `mode` keeps only
// the permission bits to restore.
struct fileSnapshot {
  bool exists = false;
  std::string data;
  mode_t mode = 0;
};

// The state of `p` before the operation; never follows a final link.
Result<fileSnapshot> TakeSnapshot(const std::string& p) {
  // Lstat, not stat: a symlink at the path is seen as itself and then refused by the regular-file
  // check below.
  Result<fs::FileInfo> info = fs::Lstat(p);
  if (!info.ok()) {
    // An absent path is a valid snapshot whose restore means removal.
    if (info.error().kind == ErrorKind::kNotExist) return fileSnapshot{};
    return std::move(info).take_error();
  }
  if (!info->is_regular()) return MakeError(fmt::format("refusing non-regular file {}", Q(p)));
  Result<std::string> data = fs::ReadRegularFileNamed(p);
  if (!data.ok()) return std::move(data).take_error();
  // `& 0777` drops the file-type, setuid, setgid and sticky bits, leaving the permissions
  // atomicWrite re-applies.
  return fileSnapshot{true, std::move(data).value(), static_cast<mode_t>(info->mode & 0777)};
}

// Puts every snapshotted path back. A path that cannot be put back is named
// on standard error: the caller reports the failure that caused the
// rollback, and the user must learn which files did not return to their
// earlier state.
void Restore(const std::map<std::string, fileSnapshot>& snapshots) {
  // Failures are reported and the loop goes on, so one unrestorable path does not stop the others
  // from being put back.
  for (const auto& [p, snap] : snapshots) {
    Status s;
    if (snap.exists) {
      s = atomicWrite(p, snap.data, snap.mode);
    } else if (::unlink(p.c_str()) != 0 && errno != ENOENT) {
      s = fs::ErrnoError("remove", p, errno);
    }
    if (!s.ok())
      PrintErr(fmt::format("vorlane: rollback could not restore {}: {}\n", p, s.error().message));
  }
}

// Stops at the first failing manifest. The ones already written are put back by the caller's
// rollback, because every manifest was snapshotted.
Status persistManifests(const std::map<std::string, Manifest>& manifests) {
  // std::map iterates its paths in byte order.
  for (const auto& [p, m] : manifests)
    if (Status s = writeManifest(p, m); !s.ok()) return s;
  return Status::Ok();
}

}  // namespace

// Decided from the error text, case-insensitively, by looking for "not empty".
bool isDirectoryNotEmpty(const Error& e) {
  return text::ToLower(e.message).find("not empty") != std::string::npos;
}

// Climbs from `start` towards `root`, removing each empty directory; `root` itself is never
// removed. For start "r/a/b" and root "r", it tries "r/a/b", then "r/a", then stops at "r".
// Missing levels are passed over, and a non-directory ends the climb without error.
Status removeEmptyAncestors(const std::string& start, const std::string& root) {
  std::string dir = start;
  while (dir != root && pathguard::Beneath(root, dir)) {
    Result<fs::FileInfo> info = fs::Lstat(dir);
    if (!info.ok()) {
      if (info.error().kind != ErrorKind::kNotExist) return std::move(info).take_error();
    } else {
      // A symlinked directory is refused rather than passed to rmdir.
      if (info->is_symlink())
        return MakeError(fmt::format("refusing symlink directory {}", Q(dir)));
      if (!info->is_dir()) return Status::Ok();
      if (::rmdir(dir.c_str()) != 0) {
        Error e = fs::ErrnoError("remove", dir, errno);
        // A non-empty directory ends the climb successfully, since every ancestor above it
        // contains it and cannot be empty either.
        if (isDirectoryNotEmpty(e)) return Status::Ok();
        return e;
      }
    }
    dir = path::Dir(dir);
  }
  return Status::Ok();
}

// Only agent files ending in ".md" are checked. The frontmatter name of the planned content is
// compared with that of every other ".md" file in the destination directory. A missing directory
// means nothing can collide, and unreadable siblings are ignored.
Status detectNameCollision(bool force, const resolvedPlan& p) {
  if (p.plan.Claim.Kind != kAgents) return Status::Ok();
  if (path::Ext(p.destination) != ".md") return Status::Ok();
  std::optional<std::string> name = frontmatterName(p.plan.Content);
  if (!name) return Status::Ok();
  const std::string dir = path::Dir(p.destination);
  Result<std::vector<fs::FileInfo>> entries = fs::ReadDir(dir);
  if (!entries.ok()) {
    if (entries.error().kind == ErrorKind::kNotExist) return Status::Ok();
    Error cause = std::move(entries).take_error();
    return Wrap(fmt::format("scan {} for name collisions", Q(dir)), std::move(cause));
  }
  for (const fs::FileInfo& e : *entries) {
    if (e.is_dir() || path::Ext(e.name) != ".md") continue;
    const std::string other = path::Join(dir, e.name);
    // The file this plan replaces is not a collision with itself.
    if (other == p.destination) continue;
    Result<std::string> text = fs::ReadRegularFile(other);
    if (!text.ok()) continue;
    std::optional<std::string> other_name = frontmatterName(*text);
    if (!other_name || *other_name != *name) continue;
    if (!force)
      return MakeError(
          fmt::format("artifact {} declares name {} which collides with existing file {}",
                      Q(p.destination), Q(*name), Q(other)));
    // With force, each collision is only reported on standard error, and the scan goes on so every
    // colliding file gets named.
    PrintErr(fmt::format("aviso: {} declara o mesmo name {} que {}; prosseguindo por --force\n",
                         Q(other), Q(*name), Q(p.destination)));
  }
  return Status::Ok();
}

// Returns true to skip this plan, false to keep it, and an error to stop the whole operation. Name
// collisions are not checked on uninstall, which writes no content.
Result<bool> preflight(const Manifest& manifest, bool force, MutationOp op, const resolvedPlan& p) {
  if (op != MutationOp::kUninstall)
    if (Status s = detectNameCollision(force, p); !s.ok()) return std::move(s).take_error();
  Result<Inspection> in = inspectResolved(p.destination, manifest, p.plan);
  if (!in.ok()) return std::move(in).take_error();
  const std::string& state = in->State;
  const bool claimed = Claimed(manifest, p);
  const std::string dest = Q(p.destination);
  switch (op) {
    case MutationOp::kInstall:
      if (state == kModified && !force)
        return MakeError(fmt::format("artifact {} is modified; use force to replace it", dest));
      // Install without force leaves a claimed but outdated file as it is; the caller reports it
      // as skipped instead of replacing it.
      if (state == kOutdated && claimed && !force) return true;
      break;
    case MutationOp::kUpdate:
      // Checked before force: updating a modified file this claim does not hold is refused even
      // with force.
      if (state == kModified && !claimed) return UnmanagedArtifact(p);
      if (state == kModified && !force)
        return MakeError(fmt::format("artifact {} is modified; use force to update it", dest));
      break;
    case MutationOp::kUninstall:
      // Only a claimed file is protected here; for an unclaimed one applyUninstall does nothing
      // anyway.
      if (state == kModified && claimed && !force)
        return MakeError(fmt::format("artifact {} is modified; use force to remove it", dest));
      break;
  }
  return false;
}

// Decides whether the file is written and records the claim in the in-memory manifest. A missing
// or claimed file is written when absent or different. An unclaimed file that differs, matches no
// legacy digest and lacks force is an error. Under update or force it is written when different.
// Otherwise it is adopted unchanged.
Result<std::optional<pendingWrite>> planArtifactWrite(Manifest& manifest, bool force, MutationOp op,
                                                      const resolvedPlan& p) {
  const bool claimed = Claimed(manifest, p);
  const std::string planned = contentHash(p.plan.Content);
  Result<std::string> bytes = fs::ReadRegularFileNamed(p.destination);
  bool missing = false;
  if (!bytes.ok()) {
    if (bytes.error().kind != ErrorKind::kNotExist) return std::move(bytes).take_error();
    missing = true;
  }
  // A missing file is hashed as empty content; the value does not matter, since a missing file is
  // always written.
  const std::string current = contentHash(missing ? std::string_view() : std::string_view(*bytes));
  // A file matching a digest that earlier releases wrote counts as known even though its bytes
  // differ from the plan.
  const bool legacy = matchesLegacyHash(p.plan, current);

  bool write;
  if (missing || claimed) {
    write = missing || current != planned;
  } else if (current != planned && !legacy && !force) {
    return UnmanagedArtifact(p);
  } else if (op == MutationOp::kUpdate || force) {
    write = current != planned;
  } else {
    write = false;
  }

  // try_emplace creates the entry only once, so several plans for one destination share it, and
  // the claim below is added only if it is not there yet.
  auto [it, inserted] = manifest.Artifacts.try_emplace(p.destination);
  ManifestArtifact& entry = it->second;
  if (inserted) entry.Destination = p.destination;
  if (!holdsClaim(entry, p.plan.Claim)) entry.Claims.push_back(p.plan.Claim);
  if (write) {
    entry.SHA256 = planned;
    entry.CatalogVersion = p.plan.CatalogVersion;
    // Every artifact is written with mode 0644.
    return std::optional<pendingWrite>(pendingWrite{p.destination, p.plan.Content, 0644});
  }
  // Adopted as it stands; a later update refreshes a file that differs.
  entry.SHA256 = current;
  // An adopted file whose bytes differ from the plan is recorded with version "legacy" and its
  // current digest, so the manifest describes what is on disk.
  entry.CatalogVersion = current == planned ? p.plan.CatalogVersion : "legacy";
  return std::optional<pendingWrite>();
}

// Removes only this plan's claim. The file is deleted once no claim remains, so a destination
// shared by several claims survives until its last claimant leaves. An entry that does not hold
// the claim is left alone.
Status applyUninstall(Manifest& manifest, const resolvedPlan& p) {
  auto it = manifest.Artifacts.find(p.destination);
  if (it == manifest.Artifacts.end() || !holdsClaim(it->second, p.plan.Claim)) return Status::Ok();
  std::vector<Claim>& claims = it->second.Claims;
  claims.erase(std::remove(claims.begin(), claims.end(), p.plan.Claim), claims.end());
  if (!claims.empty()) return Status::Ok();
  if (::unlink(p.destination.c_str()) != 0 && errno != ENOENT) {
    Error cause = fs::ErrnoError("remove", p.destination, errno);
    return Wrap(fmt::format("remove managed artifact {}", Q(p.destination)), std::move(cause));
  }
  // The scope root is two directory levels above the manifest path: a manifest at "root/d/m" gives
  // "root", the limit for removing empty directories.
  const std::string scope_root = path::Dir(path::Dir(p.manifest));
  if (Status s = removeEmptyAncestors(path::Dir(p.destination), scope_root); !s.ok()) {
    Error cause = std::move(s).take_error();
    return Wrap("clean managed artifact directories", std::move(cause));
  }
  // The entry is dropped only after the file and its empty directories are gone. On failure the
  // caller rolls back before persisting, so the on-disk manifest still lists the file.
  manifest.Artifacts.erase(it);
  return Status::Ok();
}

// The steps must run in order. Every error before step 4 returns with nothing changed on disk.
// After it, each failure restores the snapshots before the error is returned.
Result<MutationResult> Manager::mutate(const std::vector<PlannedArtifact>& plans, bool force,
                                       MutationOp op) const {
  // 1. Resolve every destination and load each manifest once.
  std::vector<resolvedPlan> resolved;
  std::map<std::string, Manifest> manifests;
  for (const PlannedArtifact& plan : plans) {
    Result<ResolvedDestination> r = resolve(plan);
    if (!r.ok()) return std::move(r).take_error();
    // loadManifestOnce keeps one Manifest per manifest path, so plans sharing a scope change the
    // same object and each manifest is persisted once.
    if (Result<Manifest*> m = loadManifestOnce(manifests, r->manifest); !m.ok())
      return std::move(m).take_error();
    resolved.push_back(resolvedPlan{plan, r->destination, r->manifest});
  }

  // 2. Screen against the manifests as loaded.
  MutationResult result;
  std::map<std::string, std::string> planned_content;
  std::set<std::string> warned;
  std::vector<const resolvedPlan*> kept;
  for (const resolvedPlan& p : resolved) {
    const std::string digest = contentHash(p.plan.Content);
    auto seen = planned_content.find(p.destination);
    // Two plans for one destination must carry the same content digest; identical duplicates pass.
    // Uninstall is exempt because it writes no content.
    if (seen != planned_content.end() && seen->second != digest && op != MutationOp::kUninstall)
      return MakeError(fmt::format("conflicting content planned for {}", Q(p.destination)));
    planned_content[p.destination] = digest;
    // Every plan is screened against the manifests as loaded, before any plan has changed them.
    Result<bool> skip = preflight(manifests.at(p.manifest), force, op, p);
    if (!skip.ok()) return std::move(skip).take_error();
    if (!*skip) {
      kept.push_back(&p);
      continue;
    }
    // A destination skipped by several plans is reported and warned about once.
    if (!warned.insert(p.destination).second) continue;
    result.Skipped.push_back(p.destination);
    if (Warn) {
      const std::string display = tildeAbbrev(p.destination);
      const char* refresh =
          p.plan.Claim.Scope == "global" ? "vorlane update harness" : "vorlane update";
      Warn(display, fmt::format("warning: skipping outdated artifact {}; run '{}' to refresh it",
                                display, refresh));
    }
  }

  // 3. Snapshot what the operation may touch.
  std::map<std::string, fileSnapshot> snapshots;
  auto snapshot = [&](const std::string& p) -> Status {
    // The first snapshot of a path wins, and all of them are taken before anything is changed.
    if (snapshots.count(p)) return Status::Ok();
    Result<fileSnapshot> s = TakeSnapshot(p);
    if (!s.ok()) return std::move(s).take_error();
    snapshots.emplace(p, std::move(s).value());
    return Status::Ok();
  };
  for (const resolvedPlan* p : kept)
    if (Status s = snapshot(p->destination); !s.ok()) return std::move(s).take_error();
  // Manifests are snapshotted too, so a manifest that did not exist before is deleted again on
  // rollback.
  for (const auto& [p, m] : manifests)
    if (Status s = snapshot(p); !s.ok()) return std::move(s).take_error();

  // 4. From here on a failure puts every snapshot back.
  auto rollback = [&](Error e) -> Error {
    Restore(snapshots);
    return e;
  };

  // 5. Apply.
  if (op == MutationOp::kUninstall) {
    for (const resolvedPlan* p : kept)
      if (Status s = applyUninstall(manifests.at(p->manifest), *p); !s.ok())
        return rollback(std::move(s).take_error());
    // Uninstall persists manifests only after every file removal has succeeded.
    if (Status s = persistManifests(manifests); !s.ok()) return rollback(std::move(s).take_error());
    return result;
  }
  std::vector<pendingWrite> writes;
  for (const resolvedPlan* p : kept) {
    Result<std::optional<pendingWrite>> w =
        planArtifactWrite(manifests.at(p->manifest), force, op, *p);
    if (!w.ok()) return rollback(std::move(w).take_error());
    // A plan that adopts its file as it stands adds no write.
    if (*w) writes.push_back(std::move(**w));
  }
  // Manifests are written before any artifact. If a later artifact write fails, rollback restores
  // the manifests and every file already written from their snapshots.
  if (Status s = persistManifests(manifests); !s.ok()) return rollback(std::move(s).take_error());
  for (const pendingWrite& w : writes) {
    if (Status s = atomicWrite(w.destination, w.content, w.mode); !s.ok()) {
      Error cause = std::move(s).take_error();
      return rollback(
          Wrap(fmt::format("write managed artifact {}", Q(w.destination)), std::move(cause)));
    }
  }
  // 6. Committed.
  return result;
}

// Install, UpdateArtifacts and Uninstall differ only in the MutationOp passed to mutate, which
// decides the preflight rules and the apply step.
Result<MutationResult> Manager::Install(const std::vector<PlannedArtifact>& plans,
                                        bool force) const {
  return mutate(plans, force, MutationOp::kInstall);
}

Result<MutationResult> Manager::UpdateArtifacts(const std::vector<PlannedArtifact>& plans,
                                                bool force) const {
  return mutate(plans, force, MutationOp::kUpdate);
}

Result<MutationResult> Manager::Uninstall(const std::vector<PlannedArtifact>& plans,
                                          bool force) const {
  return mutate(plans, force, MutationOp::kUninstall);
}

}  // namespace vorlane::integrations
