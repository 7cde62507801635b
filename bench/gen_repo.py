#!/usr/bin/env python3
"""Generates a large synthetic governed repository for the validate benchmark.

The repository follows the document formats that the project's own writers
produce: ADRs, REQs (each linked to an ADR and to its roadmap), roadmaps in
every lifecycle state (Wave 0 threat model, waves of MLs with status lines,
acceptance criteria and gate fences), the roadmap transition log, and a
knowledge vault with its index. Every link resolves, so the rules do their
full work instead of stopping at the first missing file.

  bench/gen_repo.py OUT_DIR [--reqs N] [--git]

N REQs give N roadmaps, about 2N/3 ADRs and N/10 notes (default N = 3000,
about 45 MB). With --git the tree is committed and `origin` is a local bare
repository holding the same commit, fetched, so the origin anchor is loaded
as in CI.
"""
import argparse
import datetime
import os
import random
import shutil
import subprocess

STATES = [  # (state, share of roadmaps)
    ("done", 0.55),
    ("backlog", 0.15),
    ("analyzing", 0.05),
    ("wip", 0.05),
    ("blocked", 0.05),
    ("abandoned", 0.15),
]

WORDS = (
    "account audit billing cache catalog checkout cluster config deploy export "
    "feature gateway identity import index invoice ledger login metrics migration "
    "notification onboarding payment pipeline policy profile quota report search "
    "session settings storage sync tenant token upload webhook workflow"
).split()

LOREM = (
    "The service keeps its state in the primary store and publishes changes to the "
    "event bus; consumers rebuild their read models from the stream and tolerate "
    "duplicates. Latency budgets are measured at the edge and alerts fire when the "
    "ninety-ninth percentile exceeds the agreed objective for five minutes."
)

STATUS_LEGEND = (
    "## Status Legend\n"
    "⬜ Pendente · 🔄 Em andamento · ✅ Concluído · ❌ Bloqueado\n\n"
)



def paragraph(rng, sentences):
    words = LOREM.split()
    out = []
    for _ in range(sentences):
        start = rng.randrange(0, len(words) - 12)
        out.append(" ".join(words[start:start + rng.randrange(8, 12)]).capitalize() + ".")
    return " ".join(out)


def slug(rng, i):
    return "-".join(rng.sample(WORDS, 3)) + "-" + str(i)


def day(base, offset):
    return (base + datetime.timedelta(days=offset)).isoformat()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def adr_text(rng, date, title):
    return (
        "---\nstatus: Accepted\ndate: %s\nauthor: \"\"\n---\n\n# ADR: %s\n\n"
        "> Date: %s | Status: Accepted\n\n"
        "## Context\n%s\n\n%s\n\n## Decision\n%s\n\n## Consequences\n%s\n\n%s\n\n"
        "## Alternatives Considered\n%s\n"
        % (date, title, date, paragraph(rng, 6), paragraph(rng, 5), paragraph(rng, 5),
           paragraph(rng, 4), paragraph(rng, 3), paragraph(rng, 4))
    )


def req_text(rng, date, title, status, adr_path, roadmap_path, criteria, done, trace):
    checked = "x" if done else " "
    crit = "\n".join("- [%s] %s" % (checked, c) for c in criteria)
    return (
        "---\nstatus: %s\ndate: %s\nauthor: \"\"\nadr: \"%s\"\nroadmap: \"%s\"\nreq_id: %s\n---\n\n"
        "# REQ: %s\n\n> Date: %s | Status: %s\n| Linear Issue: \n| Jira Issue: \n\n"
        "## Motivation\n%s\n\n%s\n\n## Acceptance Criteria\n%s\n\n"
        "## Linked ADR\n<!-- Reference the ADR that governs this requirement -->\nADR: %s\n\n"
        "## Blocked by ADRs\n<!-- none -->\n\n"
        "## Linked Roadmap\n<!-- Reference the roadmap that implements this requirement -->\n"
        "Roadmap: %s\n"
        % (status, date, adr_path, roadmap_path, trace, title, date, status,
           paragraph(rng, 5), paragraph(rng, 4), crit, adr_path, roadmap_path)
    )


def ml_block(rng, label, title, status):
    files = "\n".join("- `src/%s/%s.go`" % (rng.choice(WORDS), rng.choice(WORDS))
                      for _ in range(rng.randrange(2, 5)))
    actions = "\n".join("%d. %s" % (n + 1, paragraph(rng, 1)) for n in range(rng.randrange(2, 5)))
    mark = "x" if status.startswith("✅") else " "
    return (
        "### ML-%s — %s\n**Status:** %s\n**Files affected:**\n%s\n**Actions:**\n%s\n"
        "**Acceptance criteria:**\n- [%s] build passes\n- [%s] tests green\n"
        "- [%s] validate passes\n\n" % (label, title, status, files, actions, mark, mark, mark)
    )


def roadmap_text(rng, date, title, state, req_path, criteria, trace):
    done = state == "done"
    checked = "x" if done else " "
    out = [
        "---\nstatus: %s\ndate: %s\nreq: \"%s\"\nsquad: \"\"\nreq_id: %s\n---\n\n"
        "# Roadmap: %s\n\n> Created: %s | Status: %s\n\n"
        "## Context\n<!-- What problem does this roadmap solve? Link the REQ. -->\nREQ: %s\n\n%s\n\n"
        "## Acceptance Criteria\n%s\n\n"
        % (state, date, req_path, trace, title, date, state, req_path, paragraph(rng, 4),
           "\n".join("- [%s] %s" % (checked, c) for c in criteria)),
        STATUS_LEGEND,
        "## Wave 0 — Threat Model\n> Dependencies: none. Blocks all implementation.\n\n",
    ]
    wave0_status = "✅ Concluído" if state in ("done", "wip", "blocked") else "⬜ Pendente"
    out.append(
        "### ML-0A — Threat model for this roadmap\n**Status:** %s\n**Files affected:**\n"
        "**Actions:**\n1. Enumeration completeness — %s\n2. Threat model — %s\n"
        "3. Falsification targets in both directions — %s\n4. Declared residual — %s\n"
        "**Acceptance criteria:**\n- [%s] The four sections above answered with evidence, not a "
        "one-line assertion\n- [%s] No implementation line written for this ML\n\n"
        "**Gates da wave:**\n```bash\ngo vet ./...\ntest -f docs/threat-model/%s.md\n```\n\n"
        % (wave0_status, paragraph(rng, 2), paragraph(rng, 2), paragraph(rng, 2),
           paragraph(rng, 1), "x" if wave0_status.startswith("✅") else " ",
           "x" if wave0_status.startswith("✅") else " ", trace.lower()))
    waves = rng.randrange(2, 5)
    for w in range(1, waves + 1):
        out.append("## Wave %d — %s (parallel MLs)\n> Dependencies: %s\n\n"
                   % (w, rng.choice(WORDS).capitalize(), "none" if w == 1 else "Wave %d" % (w - 1)))
        for m in range(rng.randrange(2, 5)):
            if done:
                status = "✅ Concluído"
            elif state == "abandoned":
                status = "❌ Cancelado"
            elif state in ("wip", "blocked") and w == 1:
                status = "✅ Concluído" if m == 0 else "🔄 Em andamento"
            else:
                status = "⬜ Pendente"
            out.append(ml_block(rng, "%d%s" % (w, "ABCDEFGH"[m]),
                                rng.choice(WORDS).capitalize() + " " + rng.choice(WORDS), status))
        out.append("**Gates da wave:**\n```bash\ngo build ./...\ngo test ./internal/%s/...\n```\n\n"
                   % rng.choice(WORDS))
    return "".join(out)


def log_line(when, item, frm, to):
    return "%s  %-50s  %s → %s  +0000  (dev@example.com)\n" % (when, item, frm, to)


def generate(out, reqs, seed=7):
    rng = random.Random(seed)
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    write(os.path.join(out, "vorlane.yaml"),
          "adr_dirs:\n  - docs/adr\nreq_dir: docs/req\nroadmap_dir: docs/roadmaps\n"
          "wip_limit: 100000\nstale_wip_days: 100000\ntrace_id_field: req_id\n")
    base = datetime.date(2026, 10, 5)  # after every grandfathering cut-off
    adrs = []
    for i in range(max(1, reqs * 2 // 3)):
        date = day(base, i % 60)
        name = "ADR-%s-%s.md" % (date, slug(rng, i))
        write(os.path.join(out, "docs/adr", name), adr_text(rng, date, name[15:-3]))
        adrs.append("docs/adr/" + name)

    weights = [w for _, w in STATES]
    log = []
    notes = []
    for i in range(reqs):
        state = rng.choices([s for s, _ in STATES], weights)[0]
        date = day(base, i % 60)
        s = slug(rng, i)
        req_name = "REQ-%s-%s.md" % (date, s)
        roadmap_name = "ROADMAP-%s-%s.md" % (date, s)
        req_path = "docs/req/" + req_name
        roadmap_path = "docs/roadmaps/%s/%s" % (state, roadmap_name)
        adr = adrs[i % len(adrs)]
        criteria = [paragraph(rng, 1) for _ in range(rng.randrange(3, 7))]
        trace = "REQ-%05d" % i
        status = {"done": "Done", "abandoned": "Abandoned"}.get(state, "Open")
        write(os.path.join(out, req_path),
              req_text(rng, date, s.replace("-", " "), status, adr, roadmap_path, criteria,
                       state == "done", trace))
        write(os.path.join(out, roadmap_path),
              roadmap_text(rng, date, s.replace("-", " "), state, req_path, criteria, trace))
        path = []
        if state != "backlog":
            path = {"analyzing": ["analyzing"], "wip": ["wip"], "blocked": ["wip", "blocked"],
                    "done": ["wip", "done"], "abandoned": ["abandoned"]}[state]
        frm = "backlog"
        for n, to in enumerate(path):
            log.append(log_line("%s %02d:%02d" % (day(base, i % 60 + n + 1), 9 + n, i % 60),
                                roadmap_name, frm, to))
            frm = to
        if i % 10 == 0:
            note = "%s-%s.md" % (s, date)
            write(os.path.join(out, "vault/notes", note),
                  "---\ntitle: \"%s\"\ntags: [%s]\ndate: %s\nrelated: [\"%s\"]\n---\n\n# %s\n\n%s\n"
                  % (s, rng.choice(WORDS), date, req_name, s, paragraph(rng, 6)))
            notes.append(note)
    write(os.path.join(out, "docs/roadmaps/.vorlane-log"), "".join(log))
    write(os.path.join(out, "vault/notes/index.md"),
          "# Notes\n\n" + "".join("- [%s](%s)\n" % (n[:-3], n) for n in notes))


def git(cwd, *args):
    env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
    env.update(GIT_AUTHOR_NAME="bench", GIT_AUTHOR_EMAIL="bench@example.com",
               GIT_COMMITTER_NAME="bench", GIT_COMMITTER_EMAIL="bench@example.com")
    subprocess.run(["git", "-C", cwd] + list(args), check=True, env=env,
                   stdout=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--reqs", type=int, default=3000)
    ap.add_argument("--git", action="store_true")
    a = ap.parse_args()
    generate(a.out, a.reqs)
    if a.git:
        out = os.path.abspath(a.out)
        bare = out + ".origin.git"
        shutil.rmtree(bare, ignore_errors=True)
        git(out, "init", "-q", "-b", "main")
        git(out, "add", "-A")
        git(out, "commit", "-q", "-m", "synthetic repository")
        git(out, "init", "-q", "--bare", bare)
        git(out, "remote", "add", "origin", bare)
        git(out, "push", "-q", "origin", "main")
        git(out, "fetch", "-q", "origin")


if __name__ == "__main__":
    main()
