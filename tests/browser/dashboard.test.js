// The dashboard page in a real browser: Debian's Chromium driven by
// playwright-core against `vorlane serve --port 0` on a fixture project. The
// CDN is either answered from the libraries' npm packages at the page's exact
// versions (the browser checks every integrity value) or out of reach
// altogether. Timers are stepped with Playwright's clock, never waited out.
//
// Environment: VORLANE_BINARY (the program), VORLANE_SOURCE_DIR (the source
// tree), VORLANE_BROWSER_DEPS (the folder whose node_modules holds
// playwright-core and the libraries), CHROMIUM (default /usr/bin/chromium).
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { createRequire } = require("node:module");

const BINARY = process.env.VORLANE_BINARY;
const SOURCE = process.env.VORLANE_SOURCE_DIR;
const DEPS = process.env.VORLANE_BROWSER_DEPS;
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const depsRequire = createRequire(path.join(DEPS, "package.json"));
const { chromium } = depsRequire("playwright-core");

const INDEX = fs.readFileSync(path.join(SOURCE, "static/index.html"), "utf8");
const CDN_PREFIX = "https://cdn.jsdelivr.net/npm/";
const POLL_MS = 8000;

let browser;
let server;
let projectDir;
let baseURL;
let tmpRoot;

// --- the libraries the page names --------------------------------------------

// Every outside script of the page: its address, the npm package, version and
// file it names, and its attributes.
function outsideScripts() {
  const scripts = [];
  for (const m of INDEX.matchAll(/<script\s([^>]*)>/g)) {
    const attrs = {};
    for (const a of m[1].matchAll(/([a-z-]+)="([^"]*)"/g)) attrs[a[1]] = a[2];
    if (!attrs.src || !attrs.src.startsWith("https://")) continue;
    assert.ok(attrs.src.startsWith(CDN_PREFIX), attrs.src);
    const spec = attrs.src.slice(CDN_PREFIX.length);
    const at = spec.indexOf("@", 1);
    const slash = spec.indexOf("/", at);
    scripts.push({
      url: attrs.src,
      pkg: spec.slice(0, at),
      version: spec.slice(at + 1, slash),
      file: spec.slice(slash + 1),
      attrs,
    });
  }
  return scripts;
}

function packageFile(script) {
  const dir = path.join(DEPS, "node_modules", script.pkg);
  const manifest = JSON.parse(fs.readFileSync(path.join(dir, "package.json"), "utf8"));
  assert.equal(manifest.version, script.version, script.pkg);
  return fs.readFileSync(path.join(dir, script.file));
}

const CDN_FILES = new Map(outsideScripts().map((s) => [s.url, packageFile(s)]));

// --- the fixture project and the server ----------------------------------------

function write(rel, text) {
  const file = path.join(projectDir, rel);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
}

function logLine(when, item, from, to) {
  return when + "  " + item.padEnd(50) + "  " + from + " → " + to + "  +0000\n";
}

const LONG_TITLE = "Uma decisão com um título bem mais longo que o rótulo";

function writeFixture() {
  write(
    "vorlane.yaml",
    "roadmap_namespacing: by_agent\nagents:\n  - alpha\n  - beta\n",
  );
  write("docs/adr/ADR-001-acao.md", "---\nstatus: Accepted\n---\n# Decisão de ação\n");
  write("docs/adr/ADR-002-cache.md", "---\nstatus: Proposed\n---\n# Cache\n");
  write("docs/adr/ADR-003-long.md", "# " + LONG_TITLE + "\n");
  write(
    "docs/req/REQ-001-login.md",
    [
      "---",
      'status: "Open"',
      "owner: 'Ana'",
      "---",
      "# REQ-001 Login",
      "",
      "ADR: docs/adr/ADR-001-acao.md",
      "Roadmap: docs/roadmaps/alpha/wip/ROADMAP-a1.md",
      "",
      "<script>window.__pwned = 1</script>",
      '<img src="x" onerror="window.__pwned = 2">',
      '<p onclick="window.__pwned = 3" id="para">Clique</p>',
      "",
      "[perigo](javascript:window.__pwned=4) e [roadmap](../roadmaps/alpha/wip/ROADMAP-a1.md#wave-1)",
      "",
      "- [x] feito",
      "- [ ] a fazer",
      "",
    ].join("\n"),
  );
  write(
    "docs/req/REQ-002-dangling.md",
    "# REQ-002\nRoadmap: docs/roadmaps/backlog/nope.md\n",
  );
  write(
    "docs/roadmaps/alpha/wip/ROADMAP-a0.md",
    "# A0 parado\n## Wave 1 — Base\n### ML-1A — Um\n**Status:** ⬜ Pendente\n",
  );
  write(
    "docs/roadmaps/alpha/wip/ROADMAP-a1.md",
    [
      "# A1 ativo",
      "REQ: docs/req/REQ-001-login.md",
      "",
      "Veja [o REQ](../../../req/REQ-001-login.md) e [fora](../../../../README.md).",
      "",
      "## Wave 1 — Base",
      "### ML-1A — Esquema",
      "**Status:** ✅ Concluído",
      "### ML-1B — API",
      "**Status:** 🔄 Em andamento",
      "",
    ].join("\n"),
  );
  write(
    "docs/roadmaps/alpha/blocked/ROADMAP-x.md",
    '# <img src=x onerror="window.__pwned=5"> & <b>negrito</b>\n',
  );
  write(
    "docs/roadmaps/beta/wip/ROADMAP-b1.md",
    [
      "# B1 quebrado",
      "## Wave X — inválida",
      "## Wave 1 — Base",
      "### ML-1A",
      "**Status:** ✅",
      "### ML-1B",
      "**Status:** ✅",
      "### ML-1C",
      "### ML-1D",
      "### ML-1E",
      "```",
      "sem fim",
    ].join("\n"),
  );
  write(
    "docs/roadmaps/beta/done/ROADMAP-b2.md",
    "# B2 pronto\n## Wave 1 — W\n### ML-1\n**Status:** ✅\n### ML-2\n**Status:** ✅\n" +
      "### ML-3\n**Status:** done\n",
  );
  write("README.md", "# fora dos diretórios\n");
  write(
    "docs/roadmaps/.vorlane-log",
    logLine("2026-01-05 10:00", "ROADMAP-b2.md", "new", "backlog") +
      logLine("2026-01-07 10:00", "ROADMAP-b2.md", "backlog", "wip") +
      logLine("2026-01-09 22:00", "ROADMAP-b2.md", "wip", "done") +
      logLine("2026-01-06 10:00", "ROADMAP-old.md", "backlog", "abandoned"),
  );
}

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(BINARY, ["serve", "--port", "0"], {
      cwd: projectDir,
      env: {
        PATH: process.env.PATH,
        HOME: path.join(tmpRoot, "home"),
        TZ: "UTC",
        ASAN_OPTIONS: "detect_leaks=0",
      },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let out = "";
    let err = "";
    const timer = setTimeout(() => reject(new Error("no start-up lines: " + out + err)), 30000);
    child.stderr.on("data", (d) => (err += d));
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/listening on http:\/\/localhost:(\d+)\nPress Ctrl\+C to stop\.\n/);
      if (m) {
        clearTimeout(timer);
        resolve({ child, port: Number(m[1]) });
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error("server ended with " + code + ": " + out + err));
    });
  });
}

before(async () => {
  tmpRoot = fs.mkdtempSync(path.join(os.tmpdir(), "vorlane-browser-"));
  fs.mkdirSync(path.join(tmpRoot, "home"));
  projectDir = path.join(tmpRoot, "work");
  fs.mkdirSync(projectDir);
  writeFixture();
  server = await startServer();
  baseURL = "http://127.0.0.1:" + server.port + "/";
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-dev-shm-usage",
      "--no-first-run",
    ],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.child.kill("SIGKILL");
  fs.rmSync(tmpRoot, { recursive: true, force: true });
});

// --- pages -----------------------------------------------------------------------

// A fresh browser context and page. mode "cdn" answers the CDN from the
// packages (`blocked` lists addresses left unanswered); "offline" aborts every
// request that leaves 127.0.0.1. `clock` installs Playwright's clock first.
async function openPage({ mode = "cdn", clock = false, blocked = [], setup } = {}) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const errors = [];
  const requests = [];
  await context.route("**/*", (route) => {
    const url = new URL(route.request().url());
    if (url.hostname === "127.0.0.1") return route.continue();
    const body = CDN_FILES.get(route.request().url());
    if (mode === "cdn" && body && !blocked.includes(route.request().url())) {
      return route.fulfill({
        status: 200,
        contentType: "text/javascript; charset=utf-8",
        headers: { "access-control-allow-origin": "*" },
        body,
      });
    }
    return route.abort();
  });
  const page = await context.newPage();
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("request", (r) => requests.push(new URL(r.url()).pathname));
  if (clock) await page.clock.install();
  if (setup) await setup(page);
  await page.goto(baseURL);
  await until(page, () => {
    const status = document.getElementById("board-status");
    return document.querySelectorAll("#board .column").length === 6 ||
      (!status.hidden && !status.textContent.startsWith("Carregando"));
  });
  return { context, page, errors, requests };
}

// Waits (in real time, briefly) for a condition that an answered request
// makes true.
async function until(page, fn, arg) {
  const deadline = Date.now() + 10000;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > deadline) throw new Error("condition never held: " + fn.toString());
    await new Promise((r) => setTimeout(r, 20));
  }
}

// The same for a condition on the test's side (requests seen).
async function untilNode(fn) {
  const deadline = Date.now() + 10000;
  while (!fn()) {
    if (Date.now() > deadline) throw new Error("condition never held: " + fn.toString());
    await new Promise((r) => setTimeout(r, 20));
  }
}

const text = (page, selector) => page.locator(selector).first().innerText();
const cardSelector = (file) => `#board .card[data-file="${file}"]`;

// --- tests -------------------------------------------------------------------------

test("every outside script names its package file's SHA-384, anonymous, without referrer", () => {
  const scripts = outsideScripts();
  assert.deepEqual(
    scripts.map((s) => s.pkg + "@" + s.version),
    ["@tailwindcss/browser@4.3.5", "marked@12.0.0", "chart.js@4.4.4", "d3@7.9.0", "dompurify@3.4.12"],
  );
  for (const s of scripts) {
    const digest = crypto.createHash("sha384").update(CDN_FILES.get(s.url)).digest("base64");
    assert.equal(s.attrs.integrity, "sha384-" + digest, s.url);
    assert.equal(s.attrs.crossorigin, "anonymous", s.url);
    assert.equal(s.attrs.referrerpolicy, "no-referrer", s.url);
  }
  assert.match(INDEX, /<meta name="referrer" content="no-referrer">/);
});

test("the libraries run from the CDN; a file that does not match its hash is refused", async () => {
  const { context, page, errors } = await openPage();
  assert.deepEqual(
    await page.evaluate(() => [typeof marked, typeof Chart, typeof d3, typeof DOMPurify]),
    ["object", "function", "object", "function"],
  );
  assert.deepEqual(errors, []);
  await context.close();

  const d3url = outsideScripts().find((s) => s.pkg === "d3").url;
  const tampered = Buffer.concat([CDN_FILES.get(d3url), Buffer.from("\n;")]);
  const other = await browser.newContext();
  await other.route("**/*", (route) => {
    const url = route.request().url();
    if (new URL(url).hostname === "127.0.0.1") return route.continue();
    if (!CDN_FILES.has(url)) return route.abort();
    return route.fulfill({
      status: 200,
      contentType: "text/javascript",
      headers: { "access-control-allow-origin": "*" },
      body: url === d3url ? tampered : CDN_FILES.get(url),
    });
  });
  const p2 = await other.newPage();
  await p2.goto(baseURL);
  assert.equal(await p2.evaluate(() => typeof d3), "undefined");
  assert.equal(await p2.evaluate(() => typeof marked), "object");
  await other.close();
});

test("board: columns, agent filter, active cards first, progress and the malformed badge", async () => {
  const { context, page, errors } = await openPage();
  assert.equal(await page.title(), "vorlane — dashboard");
  assert.equal(await page.getAttribute('.tab[data-tab="board"]', "aria-pressed"), "true");
  assert.deepEqual(
    await page.$$eval("#board .column-title", (n) => n.map((x) => x.textContent)),
    ["Backlog", "Analisando", "WIP", "Blocked", "Done", "Abandoned"],
  );
  assert.equal(await text(page, '#board .column[data-state="backlog"] .empty'), "Nenhum item");

  // Two agents: the filter, and only the chosen agent's cards.
  assert.ok(await page.isVisible("#agent-filter"));
  assert.deepEqual(
    await page.$$eval("#agent-select option", (n) => n.map((x) => x.textContent)),
    ["Todos", "alpha", "beta"],
  );
  // The reply lists a0 before a1; the active card comes first.
  const wipFiles = () =>
    page.$$eval('#board .column[data-state="wip"] .card', (n) => n.map((x) => x.dataset.file));
  assert.deepEqual(await wipFiles(), ["ROADMAP-a1.md", "ROADMAP-a0.md", "ROADMAP-b1.md"]);
  await page.selectOption("#agent-select", "beta");
  assert.deepEqual(await wipFiles(), ["ROADMAP-b1.md"]);
  await page.selectOption("#agent-select", "");

  const active = page.locator(cardSelector("ROADMAP-a1.md"));
  assert.match(await active.innerText(), /A1 ativo[\s\S]*alpha[\s\S]*WIP[\s\S]*ATIVO[\s\S]*MLs\s*1\/2[\s\S]*▶ Wave 1 — Base · ML-1B — API/);
  assert.ok(await active.evaluate((n) => n.classList.contains("card-active")));
  assert.ok(await active.locator(".card-dot").isVisible());
  const idle = page.locator(cardSelector("ROADMAP-a0.md"));
  assert.match(await idle.innerText(), /→ Wave 1 — Base · ML-1A — Um/);
  assert.ok(!(await idle.locator(".card-dot").isVisible()));

  const broken = page.locator(cardSelector("ROADMAP-b1.md"));
  assert.equal(await broken.locator(".ml-count").innerText(), "2/?");
  assert.equal(
    await broken.locator(".chip-malformed").getAttribute("title"),
    "cerca de código aberta na linha 11; 1 cabeçalho(s) de wave inválido(s)",
  );
  assert.equal(await broken.locator(".chip-malformed").innerText(), "⚠ roadmap malformado");
  assert.equal(
    await broken.locator(".ml-unknown").getAttribute("title"),
    "total de MLs não confiável — roadmap malformado",
  );
  const bar = broken.locator(".progress-bar");
  assert.equal(await bar.evaluate((n) => n.style.width), "40%");
  assert.match(await bar.evaluate((n) => getComputedStyle(n).backgroundImage), /repeating-linear-gradient/);

  const finished = page.locator(cardSelector("ROADMAP-b2.md"));
  assert.equal(await finished.locator(".ml-count").innerText(), "3/3");
  assert.equal(await finished.locator(".progress-bar").evaluate((n) => n.style.width), "100%");
  assert.equal(
    await finished.locator(".progress-bar").evaluate((n) => getComputedStyle(n).backgroundColor),
    "rgb(34, 197, 94)",
  );
  // Texts of the reply are text, never markup.
  const hostile = page.locator(cardSelector("ROADMAP-x.md"));
  assert.equal(
    await hostile.locator(".card-title").innerText(),
    '<img src=x onerror="window.__pwned=5"> & <b>negrito</b>',
  );
  assert.equal(await hostile.locator("img, b").count(), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(errors, []);
  await context.close();

  // One agent (or none): no filter.
  const single = await openPage({
    setup: (p) =>
      p.route("**/api/board", (r) =>
        r.fulfill({
          contentType: "application/json",
          body: JSON.stringify({ columns: { wip: [] }, agents: ["alpha"] }),
        }),
      ),
  });
  assert.ok(!(await single.page.isVisible("#agent-filter")));
  await single.context.close();
});

test("board: a failed reply shows its status", async () => {
  const { context, page } = await openPage({
    setup: (p) => p.route("**/api/board", (r) => r.fulfill({ status: 500, body: "x" })),
  });
  assert.equal(await text(page, "#board-status"), "Erro ao carregar board: HTTP 500");
  await context.close();
});

test("board refresh: interval and pause are stored, the timer reloads, ↻ reloads at once", async () => {
  const { context, page, requests } = await openPage({ clock: true });
  const boardRequests = () => requests.filter((p) => p === "/api/board").length;
  assert.equal(await page.inputValue("#refresh-interval"), "60");
  assert.equal(boardRequests(), 1);

  await page.selectOption("#refresh-interval", "15");
  assert.equal(await page.evaluate(() => localStorage.getItem("vorlane_refresh_interval")), "15");
  await page.clock.runFor(15000);
  await untilNode(() => boardRequests() === 2);

  await page.click("#refresh-pause");
  assert.equal(await text(page, "#refresh-pause"), "▶ Retomar");
  assert.equal(await page.evaluate(() => localStorage.getItem("vorlane_refresh_paused")), "true");
  await page.clock.runFor(60000);
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(boardRequests(), 2);

  // Both choices survive a reload.
  await page.reload();
  await until(page, () => document.querySelectorAll("#board .card").length > 0);
  assert.equal(await page.inputValue("#refresh-interval"), "15");
  assert.equal(await text(page, "#refresh-pause"), "▶ Retomar");
  const afterReload = boardRequests();
  await page.click("#refresh-now");
  await untilNode(() => boardRequests() === afterReload + 1);

  await page.click("#refresh-pause");
  assert.equal(await text(page, "#refresh-pause"), "⏸ Pausar");
  assert.equal(await page.evaluate(() => localStorage.getItem("vorlane_refresh_paused")), "false");
  await page.clock.runFor(15000);
  await untilNode(() => boardRequests() === afterReload + 2);
  await context.close();
});

test("attention banner: show, dismiss, a new timestamp, info, removal, reload, no timestamp", async () => {
  const signalFile = path.join(projectDir, "docs/roadmaps/.vorlane-attention.json");
  const signal = (obj) => fs.writeFileSync(signalFile, JSON.stringify(obj) + "\n");
  const { context, page, errors } = await openPage({ clock: true });
  const banner = "#attention-banner";
  const visible = () => page.isVisible(banner);
  const poll = async (wantVisible) => {
    await page.clock.runFor(POLL_MS);
    await until(page, (want) => !document.getElementById("attention-banner").hidden === want, wantVisible);
  };
  try {
    assert.ok(!(await visible()));
    signal({
      roadmap: "ROADMAP-a1.md",
      ml: "ML-1B",
      message: "Precisa de <b>aprovação</b>",
      level: "action_required",
      timestamp: "2026-01-05T10:00:00Z",
    });
    await poll(true);
    assert.equal(await text(page, "#attention-icon"), "⚠️");
    assert.equal(await text(page, "#attention-label"), "Ação necessária");
    assert.equal(await text(page, "#attention-where"), "ROADMAP-a1.md · ML-1B");
    assert.equal(await text(page, "#attention-message"), "Precisa de <b>aprovação</b>");
    assert.ok(await page.locator(cardSelector("ROADMAP-a1.md")).evaluate((n) => n.classList.contains("card-attention")));
    assert.ok(!(await page.locator(cardSelector("ROADMAP-a0.md")).evaluate((n) => n.classList.contains("card-attention"))));

    await page.click("#attention-dismiss");
    assert.ok(!(await visible()));
    assert.equal(await page.locator("#board .card-attention").count(), 0);
    assert.equal(
      await page.evaluate(() => localStorage.getItem("vorlane_attention_dismissed")),
      "2026-01-05T10:00:00Z",
    );
    await page.clock.runFor(POLL_MS);
    await new Promise((r) => setTimeout(r, 200));
    assert.ok(!(await visible()));
    // Still dismissed after a reload.
    await page.reload();
    await until(page, () => document.querySelectorAll("#board .card").length > 0);
    await new Promise((r) => setTimeout(r, 200));
    assert.ok(!(await visible()));

    signal({ message: "Revisar", level: "info", timestamp: "2026-01-05T11:00:00Z" });
    await poll(true);
    assert.equal(await text(page, "#attention-icon"), "ℹ️");
    assert.equal(await text(page, "#attention-label"), "Aviso");
    assert.ok(await page.locator(banner).evaluate((n) => n.classList.contains("banner-info")));

    fs.unlinkSync(signalFile);
    await poll(false);

    // Without a timestamp a dismissal lasts until the next poll.
    signal({ message: "Sem data" });
    await poll(true);
    await page.click("#attention-dismiss");
    assert.ok(!(await visible()));
    await poll(true);
    assert.deepEqual(errors, []);
  } finally {
    fs.rmSync(signalFile, { force: true });
    await context.close();
  }
});

test("chain: circles, arrows only between nodes, cut labels, a click opens the drawer", async () => {
  const { context, page, errors } = await openPage({ clock: true });
  await page.click('.tab[data-tab="chain"]');
  assert.equal(await page.getAttribute('.tab[data-tab="chain"]', "aria-pressed"), "true");
  assert.equal(await page.getAttribute('.tab[data-tab="board"]', "aria-pressed"), "false");
  assert.ok(!(await page.isVisible("#tab-board")));
  await until(page, () => document.querySelectorAll("#graph circle").length > 0);
  const chain = await (await page.request.get(baseURL + "api/chain")).json();
  const ids = new Set(chain.nodes.map((n) => n.id));
  const kept = chain.edges.filter((e) => ids.has(e.from) && ids.has(e.to));
  assert.ok(kept.length < chain.edges.length, "the fixture holds a dangling edge");
  assert.equal(await page.locator("#graph circle").count(), chain.nodes.length);
  assert.equal(await page.locator("#graph line.link").count(), kept.length);
  const node = page.locator('#graph g.node[data-id="docs/adr/ADR-003-long.md"]');
  assert.equal(await node.locator(".node-label").textContent(), Array.from(LONG_TITLE).slice(0, 27).join("") + "…");
  assert.equal(await node.locator(".node-kind").textContent(), "ADR");
  assert.equal(await node.locator("title").textContent(), "ADR: " + LONG_TITLE + "\nEstado: unknown");
  assert.equal(
    await page.locator('#graph g.node[data-id="docs/roadmaps/beta/done/ROADMAP-b2.md"] circle').getAttribute("fill"),
    "#22c55e",
  );
  await node.dispatchEvent("click");
  await until(page, () => document.querySelector("#drawer-content .markdown") !== null);
  assert.equal(await text(page, "#drawer-title"), "ADR-003-long.md");
  assert.deepEqual(errors, []);
  await context.close();
});

test("ADR and REQ lists: counts, accent-free search, status filter, empty texts", async () => {
  const { context, page } = await openPage();
  await page.click('.tab[data-tab="adrs"]');
  const panel = "#tab-adrs";
  await until(page, () => document.querySelectorAll("#tab-adrs .row").length > 0);
  assert.equal(await text(page, panel + " .list-count"), "3 de 3 ADRs");
  assert.deepEqual(
    await page.$$eval(panel + " .status-filter option", (n) => n.map((x) => x.textContent)),
    ["Todos", "Accepted", "Proposed", "unknown"],
  );
  assert.deepEqual(
    await page.$$eval(panel + " .row-name", (n) => n.map((x) => x.textContent)),
    ["ADR-001-acao.md", "ADR-002-cache.md", "ADR-003-long.md"],
  );
  await page.fill(panel + " .search", "ACAO");
  assert.equal(await text(page, panel + " .list-count"), "1 de 3 ADRs");
  assert.equal(await text(page, panel + " .row-title"), "Decisão de ação");
  await page.fill(panel + " .search", "");
  await page.selectOption(panel + " .status-filter", "Proposed");
  assert.equal(await text(page, panel + " .list-count"), "1 de 3 ADRs");
  await page.fill(panel + " .search", "nada disso");
  assert.equal(await text(page, panel + " .empty"), "Nenhum item corresponde à busca/filtro atual.");
  await page.fill(panel + " .search", "");
  await page.selectOption(panel + " .status-filter", "");
  await page.locator(panel + ' .row[data-id="docs/adr/ADR-002-cache.md"]').press("Enter");
  await until(page, () => document.getElementById("drawer-title").textContent === "ADR-002-cache.md");
  await page.keyboard.press("Escape");
  assert.ok(!(await page.isVisible("#drawer")));

  await page.click('.tab[data-tab="reqs"]');
  await until(page, () => document.querySelectorAll("#tab-reqs .row").length > 0);
  assert.equal(await text(page, "#tab-reqs .list-count"), "2 de 2 REQs");
  await context.close();

  // No REQ at all, and a failed reply.
  const bare = await openPage({
    setup: (p) =>
      p.route("**/api/chain", (r) =>
        r.fulfill({ contentType: "application/json", body: '{"nodes":[],"edges":[]}' }),
      ),
  });
  await bare.page.click('.tab[data-tab="reqs"]');
  await until(bare.page, () => document.querySelector("#tab-reqs .empty") !== null);
  assert.equal(await text(bare.page, "#tab-reqs .empty"), "Nenhum REQ encontrado.");
  await bare.context.close();
  const failing = await openPage({
    setup: (p) => p.route("**/api/chain", (r) => r.fulfill({ status: 502, body: "" })),
  });
  await failing.page.click('.tab[data-tab="adrs"]');
  await until(failing.page, () => !document.querySelector("#tab-adrs .status-line").hidden &&
    document.querySelector("#tab-adrs .status-line").textContent.startsWith("Erro"));
  assert.equal(await text(failing.page, "#tab-adrs .status-line"), "Erro ao carregar ADRs: HTTP 502");
  await failing.context.close();
});

test("drawer: front matter, sanitised Markdown, links resolved, the 403 notice, closing", async () => {
  const { context, page, errors } = await openPage();
  await page.click('.tab[data-tab="reqs"]');
  await until(page, () => document.querySelectorAll("#tab-reqs .row").length > 0);
  await page.click('#tab-reqs .row[data-id="docs/req/REQ-001-login.md"]');
  await until(page, () => document.querySelector("#drawer-content .markdown") !== null);
  assert.equal(await text(page, "#drawer-title"), "REQ-001-login.md");
  assert.equal(await text(page, "#drawer-content .meta caption"), "Metadados");
  assert.deepEqual(
    await page.$$eval("#drawer-content .meta tr", (rows) =>
      rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent]),
    ),
    [["status", "Open"], ["owner", "Ana"]],
  );
  const body = page.locator("#drawer-content .markdown");
  assert.equal(await body.locator("h1").innerText(), "REQ-001 Login");
  // Scripts, event handlers, images and javascript: addresses do not survive.
  assert.equal(await body.locator("script, img, [onerror], [onclick]").count(), 0);
  assert.equal(await body.locator('a[href^="javascript"]').count(), 0);
  assert.equal(await body.locator('input[type="checkbox"]').count(), 2);
  await body.locator("text=perigo").click();
  assert.equal(await page.evaluate(() => window.__pwned), undefined);

  // A relative .md link opens in the drawer, its "#" part dropped.
  await body.locator("a", { hasText: "roadmap" }).click();
  await until(page, () => document.getElementById("drawer-title").textContent === "ROADMAP-a1.md");
  await until(page, () => document.querySelector("#drawer-content .markdown") !== null);
  // ../../../req from docs/roadmaps/alpha/wip reaches docs/req.
  await page.locator("#drawer-content .markdown a", { hasText: "o REQ" }).click();
  await until(page, () => document.getElementById("drawer-title").textContent === "REQ-001-login.md");
  await page.click("#drawer-overlay", { position: { x: 10, y: 10 } });
  assert.ok(!(await page.isVisible("#drawer")));

  // Climbing never leaves the repository root: README.md, outside the
  // document directories.
  await page.click('.tab[data-tab="board"]');
  await page.click(cardSelector("ROADMAP-a1.md"));
  await until(page, () => document.querySelector("#drawer-content .markdown") !== null);
  await page.locator("#drawer-content .markdown a", { hasText: "fora" }).click();
  await until(page, () => document.getElementById("drawer-title").textContent === "README.md");
  await until(page, () => document.querySelector("#drawer-content .notice") !== null);
  assert.equal(
    await text(page, "#drawer-content .notice"),
    "Arquivo fora dos diretórios permitidos: README.md",
  );
  await page.click("#drawer-close");
  assert.ok(!(await page.isVisible("#drawer")));
  assert.ok(!(await page.isVisible("#drawer-overlay")));
  assert.deepEqual(errors, []);
  await context.close();
});

test("metrics: figures, both charts, an empty burndown", async () => {
  const { context, page, errors } = await openPage();
  await page.click('.tab[data-tab="metrics"]');
  await until(page, () => document.getElementById("metric-lead").textContent !== "");
  assert.equal(await text(page, "#metric-lead"), "4.5 dias");
  assert.equal(await text(page, "#metric-cycle"), "2.5 dias");
  assert.equal(await text(page, "#metric-abandon"), "50.0%");
  assert.deepEqual(
    await page.evaluate(() => Chart.getChart("chart-states").data.labels),
    ["ABANDONED", "BACKLOG", "BLOCKED", "DONE", "WIP"],
  );
  assert.deepEqual(
    await page.evaluate(() => Chart.getChart("chart-states").data.datasets[0].data),
    [0, 0, 1, 1, 3],
  );
  assert.deepEqual(
    await page.evaluate(() => {
      const c = Chart.getChart("chart-burndown");
      return [c.data.labels, c.data.datasets.map((d) => d.label)];
    }),
    [["2026-01-05"], ["Abertos", "Fechados"]],
  );
  assert.ok(!(await page.isVisible("#burndown-empty")));
  assert.deepEqual(errors, []);
  await context.close();

  const empty = await openPage({
    setup: (p) =>
      p.route("**/api/metrics", (r) =>
        r.fulfill({
          contentType: "application/json",
          body: JSON.stringify({
            lead_time_avg_days: 0,
            cycle_time_avg_days: 0,
            abandonment_rate: 0,
            state_distribution: { abandoned: 0, backlog: 0, blocked: 0, done: 0, wip: 0 },
            burndown: [],
          }),
        }),
      ),
  });
  await empty.page.click('.tab[data-tab="metrics"]');
  await until(empty.page, () => !document.getElementById("burndown-empty").hidden);
  assert.equal(await text(empty.page, "#burndown-empty"), "Sem dados suficientes no .vorlane-log");
  assert.ok(!(await empty.page.isVisible("#chart-burndown")));
  assert.equal(await empty.page.evaluate(() => Chart.getChart("chart-burndown")), undefined);
  await empty.context.close();
});

test("without the CDN: no page error; tabs, board, banner and drawer work", async () => {
  const { context, page, errors } = await openPage({ mode: "offline" });
  assert.equal(await page.evaluate(() => typeof d3 + typeof marked + typeof DOMPurify), "undefinedundefinedundefined");
  // Hidden parts stay hidden without the utility classes.
  assert.ok(!(await page.isVisible("#drawer")));
  assert.ok(!(await page.isVisible("#drawer-overlay")));
  assert.ok(!(await page.isVisible("#attention-banner")));
  assert.ok(!(await page.isVisible("#tab-chain")));
  assert.equal(await page.locator("#board .card").count(), 5);

  await page.click(cardSelector("ROADMAP-x.md"));
  await until(page, () => document.querySelector("#drawer-content .plain") !== null);
  assert.equal(
    await text(page, "#drawer-content .notice"),
    "Aviso: sanitizador de HTML indisponível — conteúdo exibido como texto puro.",
  );
  assert.equal(
    await text(page, "#drawer-content .plain"),
    '# <img src=x onerror="window.__pwned=5"> & <b>negrito</b>\n',
  );
  await page.keyboard.press("Escape");

  for (const tab of ["chain", "metrics", "adrs", "reqs", "board"]) {
    await page.click(`.tab[data-tab="${tab}"]`);
    assert.ok(await page.isVisible("#tab-" + tab), tab);
  }
  await page.click('.tab[data-tab="metrics"]');
  await until(page, () => document.getElementById("metric-lead").textContent !== "");
  assert.equal(await text(page, "#metric-lead"), "4.5 dias");

  const signalFile = path.join(projectDir, "docs/roadmaps/.vorlane-attention.json");
  fs.writeFileSync(signalFile, '{"message":"offline","timestamp":"t-offline"}');
  try {
    await page.reload();
    await until(page, () => !document.getElementById("attention-banner").hidden);
    assert.equal(await text(page, "#attention-message"), "offline");
  } finally {
    fs.rmSync(signalFile, { force: true });
  }
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(errors, []);
  await context.close();

  // marked missing while DOMPurify is there: still no HTML.
  const markedURL = outsideScripts().find((s) => s.pkg === "marked").url;
  const half = await openPage({ blocked: [markedURL] });
  assert.equal(await half.page.evaluate(() => typeof DOMPurify + typeof marked), "functionundefined");
  await half.page.click(cardSelector("ROADMAP-a1.md"));
  await until(half.page, () => document.querySelector("#drawer-content .plain") !== null);
  assert.equal(
    await text(half.page, "#drawer-content .notice"),
    "Aviso: sanitizador de HTML indisponível — conteúdo exibido como texto puro.",
  );
  assert.equal(await half.page.locator("#drawer-content .markdown").count(), 0);
  assert.deepEqual(half.errors, []);
  await half.context.close();
});
