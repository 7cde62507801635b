// The vorlane dashboard: board, chain graph, metrics, ADR and REQ lists,
// the document drawer and the attention banner, over the JSON routes of
// `vorlane serve`. Every text that comes from a reply is escaped or set as
// text; the libraries from the CDN are optional, so the page keeps working
// without them.
(function () {
  "use strict";

  const STORAGE = {
    interval: "vorlane_refresh_interval",
    paused: "vorlane_refresh_paused",
    dismissed: "vorlane_attention_dismissed",
  };
  const ATTENTION_POLL_MS = 8000;
  const COLUMNS = [
    ["backlog", "Backlog"],
    ["analyzing", "Analisando"],
    ["wip", "WIP"],
    ["blocked", "Blocked"],
    ["done", "Done"],
    ["abandoned", "Abandoned"],
  ];
  const STATE_LABELS = {
    wip: "WIP",
    backlog: "BACKLOG",
    analyzing: "Analisando",
    blocked: "BLOCKED",
    done: "DONE",
    abandoned: "ABANDONED",
  };
  const STATE_COLORS = {
    wip: "#3b82f6",
    backlog: "#6b7280",
    analyzing: "#f59e0b",
    blocked: "#ef4444",
    done: "#22c55e",
    abandoned: "#78716c",
  };
  const NODE_COLORS = { adr: "#3b82f6", req: "#f97316" };
  const NODE_TEXT = { adr: "ADR", req: "REQ", roadmap: "RM" };
  const LIST_STATUS_CLASSES = ["accepted", "proposed", "done", "closed", "unknown"];
  const SANITIZE = {
    ALLOWED_TAGS: [
      "h1", "h2", "h3", "h4", "h5", "h6", "p", "br", "hr", "ul", "ol", "li", "blockquote",
      "pre", "code", "strong", "em", "b", "i", "del", "s", "u", "a", "table", "thead",
      "tbody", "tfoot", "tr", "th", "td", "input",
    ],
    ALLOWED_ATTR: ["href", "title", "class", "id", "align", "type", "checked", "disabled"],
    ALLOW_DATA_ATTR: false,
  };
  const NO_SANITIZER =
    "Aviso: sanitizador de HTML indisponível — conteúdo exibido como texto puro.";

  const state = {
    tab: "board",
    board: null,
    chain: null,
    charts: { states: null, burndown: null },
    simulation: null,
    drawerPath: null,
    agent: "",
    attention: null, // the signal the banner shows
    refreshTimer: null,
    lists: {
      adrs: { type: "adr", plural: "ADRs", singular: "ADR", search: "", status: "" },
      reqs: { type: "req", plural: "REQs", singular: "REQ", search: "", status: "" },
    },
  };

  const $ = (id) => document.getElementById(id);

  function esc(value) {
    return String(value)
      .replace(/&/g, "&amp;")
      .replace(/</g, "&lt;")
      .replace(/>/g, "&gt;")
      .replace(/"/g, "&quot;")
      .replace(/'/g, "&#39;");
  }

  function el(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function storageGet(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }

  function storageSet(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (e) {
      // Storage refused (private mode): the choice lasts for this page only.
    }
  }

  async function fetchJSON(url) {
    const reply = await fetch(url, { cache: "no-store" });
    if (!reply.ok) throw new Error("HTTP " + reply.status);
    return reply.json();
  }

  function showStatus(id, text) {
    const node = $(id);
    node.textContent = text || "";
    node.hidden = !text;
  }

  function stateLabel(s) {
    return STATE_LABELS[s] || String(s || "").toUpperCase();
  }

  function activate(node, action) {
    node.tabIndex = 0;
    node.setAttribute("role", "button");
    node.addEventListener("click", action);
    node.addEventListener("keydown", (event) => {
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        action();
      }
    });
  }

  // --- tabs -------------------------------------------------------------------

  function openTab(name) {
    state.tab = name;
    for (const button of document.querySelectorAll(".tab")) {
      button.setAttribute("aria-pressed", button.dataset.tab === name ? "true" : "false");
    }
    for (const panel of document.querySelectorAll(".tab-panel")) {
      panel.hidden = panel.id !== "tab-" + name;
    }
    if (name === "board" && !state.board) loadBoard();
    if (name === "chain") state.chain ? renderGraph() : loadChain();
    if (name === "metrics") loadMetrics();
    if (name === "adrs" || name === "reqs") state.chain ? renderList(name) : loadChain();
  }

  // --- board ------------------------------------------------------------------

  async function loadBoard() {
    showStatus("board-status", "Carregando board...");
    try {
      state.board = await fetchJSON("/api/board");
      showStatus("board-status", "");
      renderBoard();
    } catch (e) {
      showStatus("board-status", "Erro ao carregar board: " + e.message);
    }
  }

  function renderAgentFilter(agents) {
    const wrap = $("agent-filter");
    const select = $("agent-select");
    if (agents.length <= 1) {
      wrap.hidden = true;
      state.agent = "";
      return;
    }
    if (!agents.includes(state.agent)) state.agent = "";
    select.textContent = "";
    const all = el("option", null, "Todos");
    all.value = "";
    select.appendChild(all);
    for (const agent of agents) {
      const option = el("option", null, agent);
      option.value = agent;
      select.appendChild(option);
    }
    select.value = state.agent;
    wrap.hidden = false;
  }

  function isActive(card) {
    return card.state === "wip" && !!card.active_ml;
  }

  function isMalformed(card) {
    return (card.unterminated_fence_line || 0) > 0 || (card.malformed_waves || 0) > 0;
  }

  function cardHTML(card) {
    const active = isActive(card);
    const malformed = isMalformed(card);
    const total = card.ml_total || 0;
    const done = card.ml_done || 0;
    let html = '<div class="card-head">';
    html += '<span class="card-dot" aria-hidden="true"></span>';
    html += '<span class="card-title">' + esc(card.title || card.file) + "</span></div>";
    html += '<div class="card-chips">';
    if (card.agent) html += '<span class="chip chip-agent">' + esc(card.agent) + "</span>";
    html +=
      '<span class="chip chip-state" style="background:' +
      esc(STATE_COLORS[card.state] || "#9ca3af") +
      '">' +
      esc(stateLabel(card.state)) +
      "</span>";
    if (active) html += '<span class="chip chip-active">ATIVO</span>';
    if (malformed) {
      const reasons = [];
      if (card.unterminated_fence_line > 0)
        reasons.push("cerca de código aberta na linha " + card.unterminated_fence_line);
      if (card.malformed_waves > 0)
        reasons.push(card.malformed_waves + " cabeçalho(s) de wave inválido(s)");
      html +=
        '<span class="chip chip-malformed" title="' +
        esc(reasons.join("; ")) +
        '">⚠ roadmap malformado</span>';
    }
    html += "</div>";
    if (total > 0) {
      const percent = Math.round((done / total) * 100);
      let bar = "bar-blue";
      if (malformed) bar = "bar-striped";
      else if (card.state === "blocked") bar = "bar-red";
      else if (done === total) bar = "bar-green";
      const shownTotal = malformed
        ? '<span class="ml-unknown" title="total de MLs não confiável — roadmap malformado">?</span>'
        : esc(total);
      html += '<div class="progress">';
      html +=
        '<div class="progress-text"><span>MLs</span><span class="ml-count">' +
        esc(done) +
        "/" +
        shownTotal +
        "</span></div>";
      html +=
        '<div class="progress-track"><div class="progress-bar ' +
        bar +
        '" style="width:' +
        percent +
        '%"></div></div>';
      if (card.active_ml) html += '<div class="ml-line">▶ ' + esc(card.active_ml) + "</div>";
      else if (card.next_ml) html += '<div class="ml-line">→ ' + esc(card.next_ml) + "</div>";
      html += "</div>";
    }
    return html;
  }

  function renderBoard() {
    const data = state.board;
    if (!data) return;
    const agents = Array.isArray(data.agents) ? data.agents : [];
    renderAgentFilter(agents);
    const board = $("board");
    board.textContent = "";
    for (const [key, heading] of COLUMNS) {
      let cards = (data.columns && data.columns[key]) || [];
      if (state.agent) cards = cards.filter((c) => c.agent === state.agent);
      if (key === "wip") cards = cards.filter(isActive).concat(cards.filter((c) => !isActive(c)));
      const column = el("div", "column");
      column.dataset.state = key;
      const head = el("div", "column-head");
      head.appendChild(el("span", "column-title", heading));
      head.appendChild(el("span", "column-count", String(cards.length)));
      column.appendChild(head);
      if (cards.length === 0) column.appendChild(el("p", "empty", "Nenhum item"));
      for (const card of cards) {
        const node = el("div", "card");
        node.dataset.file = card.file || "";
        if (isActive(card)) node.classList.add("card-active");
        node.innerHTML = cardHTML(card);
        activate(node, () => openDrawer(card.path));
        column.appendChild(node);
      }
      board.appendChild(column);
    }
    markAttentionCards();
  }

  // --- board refresh ------------------------------------------------------------

  function refreshInterval() {
    const stored = storageGet(STORAGE.interval);
    return stored === null ? 60 : Number(stored);
  }

  function refreshPaused() {
    return storageGet(STORAGE.paused) === "true";
  }

  function armRefresh() {
    if (state.refreshTimer !== null) clearTimeout(state.refreshTimer);
    state.refreshTimer = null;
    const seconds = refreshInterval();
    if (refreshPaused() || !(seconds > 0)) return;
    state.refreshTimer = setTimeout(() => {
      state.refreshTimer = null;
      if (state.tab === "board") {
        state.board = null;
        loadBoard();
      }
      armRefresh();
    }, seconds * 1000);
  }

  function initRefreshControls() {
    const select = $("refresh-interval");
    select.value = String(refreshInterval());
    select.addEventListener("change", () => {
      storageSet(STORAGE.interval, select.value);
      armRefresh();
    });
    const pause = $("refresh-pause");
    const label = () => {
      pause.textContent = refreshPaused() ? "▶ Retomar" : "⏸ Pausar";
    };
    label();
    pause.addEventListener("click", () => {
      storageSet(STORAGE.paused, refreshPaused() ? "false" : "true");
      label();
      armRefresh();
    });
    $("refresh-now").addEventListener("click", () => {
      state.board = null;
      loadBoard();
      armRefresh();
    });
  }

  // --- attention banner -----------------------------------------------------------

  async function pollAttention() {
    let signal;
    try {
      signal = await fetchJSON("/api/attention");
    } catch (e) {
      return; // a failed poll changes nothing
    }
    if (!signal || typeof signal !== "object") return;
    if (signal.active === true) {
      if (signal.timestamp !== storageGet(STORAGE.dismissed)) showBanner(signal);
    } else if (signal.active === false) {
      hideBanner();
    }
  }

  function showBanner(signal) {
    state.attention = signal;
    const info = signal.level === "info";
    const banner = $("attention-banner");
    banner.classList.toggle("banner-info", info);
    banner.classList.toggle("banner-action", !info);
    $("attention-icon").textContent = info ? "ℹ️" : "⚠️";
    $("attention-label").textContent = info ? "Aviso" : "Ação necessária";
    $("attention-where").textContent = [signal.roadmap, signal.ml].filter(Boolean).join(" · ");
    $("attention-message").textContent = signal.message || "";
    banner.hidden = false;
    markAttentionCards();
  }

  function hideBanner() {
    state.attention = null;
    $("attention-banner").hidden = true;
    markAttentionCards();
  }

  function markAttentionCards() {
    const file = state.attention && state.attention.roadmap;
    for (const card of document.querySelectorAll("#board .card")) {
      card.classList.toggle("card-attention", !!file && card.dataset.file === file);
    }
  }

  function initBanner() {
    $("attention-dismiss").addEventListener("click", () => {
      const signal = state.attention;
      // A signal without a timestamp cannot be told apart from the next one.
      if (signal && typeof signal.timestamp === "string")
        storageSet(STORAGE.dismissed, signal.timestamp);
      hideBanner();
    });
  }

  // --- chain graph ------------------------------------------------------------------

  async function loadChain() {
    const list = state.tab === "adrs" || state.tab === "reqs" ? state.lists[state.tab] : null;
    if (list) showListStatus(state.tab, "Carregando " + list.plural + "...");
    else showStatus("chain-status", "Carregando cadeia...");
    const tab = state.tab;
    try {
      state.chain = await fetchJSON("/api/chain");
    } catch (e) {
      if (list) showListStatus(tab, "Erro ao carregar " + list.plural + ": " + e.message);
      else showStatus("chain-status", "Erro ao carregar cadeia: " + e.message);
      return;
    }
    if (list) showListStatus(tab, "");
    else showStatus("chain-status", "");
    if (state.tab === "chain") renderGraph();
    if (state.tab === "adrs" || state.tab === "reqs") renderList(state.tab);
  }

  function cutLabel(text) {
    const chars = Array.from(text);
    return chars.length > 28 ? chars.slice(0, 27).join("") + "…" : text;
  }

  function renderGraph() {
    const svgNode = $("graph");
    if (state.simulation) {
      state.simulation.stop();
      state.simulation = null;
    }
    svgNode.textContent = "";
    if (typeof window.d3 === "undefined") {
      showStatus("chain-status", "Gráfico indisponível: a biblioteca D3 não carregou.");
      return;
    }
    const d3 = window.d3;
    const chain = state.chain || {};
    const nodes = (chain.nodes || []).map((n) => Object.assign({}, n));
    const ids = new Set(nodes.map((n) => n.id));
    const links = (chain.edges || [])
      .filter((e) => ids.has(e.from) && ids.has(e.to))
      .map((e) => ({ source: e.from, target: e.to }));
    const width = svgNode.clientWidth || 800;
    const height = svgNode.clientHeight || 600;
    const svg = d3.select(svgNode).attr("viewBox", [0, 0, width, height]);
    const defs = svg.append("defs");
    defs
      .append("marker")
      .attr("id", "arrow")
      .attr("viewBox", "0 -5 10 10")
      .attr("refX", 28)
      .attr("markerWidth", 6)
      .attr("markerHeight", 6)
      .attr("orient", "auto")
      .append("path")
      .attr("d", "M0,-5L10,0L0,5")
      .attr("fill", "#94a3b8");
    const view = svg.append("g");
    svg.call(
      d3
        .zoom()
        .scaleExtent([0.2, 4])
        .on("zoom", (event) => view.attr("transform", event.transform)),
    );
    const link = view
      .append("g")
      .attr("class", "links")
      .selectAll("line")
      .data(links)
      .join("line")
      .attr("class", "link")
      .attr("marker-end", "url(#arrow)");
    const node = view
      .append("g")
      .attr("class", "nodes")
      .selectAll("g")
      .data(nodes)
      .join("g")
      .attr("class", "node")
      .attr("data-id", (d) => d.id);
    node
      .append("circle")
      .attr("r", 18)
      .attr("fill", (d) =>
        d.type === "roadmap" ? STATE_COLORS[d.state] || "#6b7280" : NODE_COLORS[d.type] || "#6b7280",
      );
    node
      .append("text")
      .attr("class", "node-kind")
      .attr("text-anchor", "middle")
      .attr("dy", "0.35em")
      .text((d) => NODE_TEXT[d.type] || "");
    node
      .append("text")
      .attr("class", "node-label")
      .attr("text-anchor", "middle")
      .attr("dy", 32)
      .text((d) => cutLabel(d.title || d.id));
    node
      .append("title")
      .text(
        (d) =>
          String(d.type || "").toUpperCase() +
          ": " +
          (d.title || d.id) +
          "\nEstado: " +
          (d.state || "—"),
      );
    node.on("click", (event, d) => openDrawer(d.id));
    const simulation = d3
      .forceSimulation(nodes)
      .force("link", d3.forceLink(links).id((d) => d.id).distance(120).strength(0.6))
      .force("charge", d3.forceManyBody().strength(-280))
      .force("center", d3.forceCenter(width / 2, height / 2))
      .force("collide", d3.forceCollide(35));
    node.call(
      d3
        .drag()
        .on("start", (event, d) => {
          if (!event.active) simulation.alphaTarget(0.3).restart();
          d.fx = d.x;
          d.fy = d.y;
        })
        .on("drag", (event, d) => {
          d.fx = event.x;
          d.fy = event.y;
        })
        .on("end", (event, d) => {
          if (!event.active) simulation.alphaTarget(0);
          d.fx = null;
          d.fy = null;
        }),
    );
    const place = () => {
      link
        .attr("x1", (d) => d.source.x)
        .attr("y1", (d) => d.source.y)
        .attr("x2", (d) => d.target.x)
        .attr("y2", (d) => d.target.y);
      node.attr("transform", (d) => "translate(" + d.x + "," + d.y + ")");
    };
    simulation.on("tick", place);
    place();
    state.simulation = simulation;
  }

  // --- ADR and REQ lists --------------------------------------------------------------

  function fold(text) {
    return String(text).normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
  }

  function buildListPanel(name) {
    const list = state.lists[name];
    const panel = $("tab-" + name);
    panel.innerHTML =
      '<div class="toolbar">' +
      '<input type="search" class="search" placeholder="Buscar ' +
      esc(list.plural) +
      '" aria-label="Buscar ' +
      esc(list.plural) +
      '">' +
      '<select class="status-filter" aria-label="Estado"></select>' +
      '<span class="list-count"></span></div>' +
      '<p class="status-line" hidden></p><div class="list"></div>';
    panel.querySelector(".search").addEventListener("input", (event) => {
      list.search = event.target.value;
      renderList(name);
    });
    panel.querySelector(".status-filter").addEventListener("change", (event) => {
      list.status = event.target.value;
      renderList(name);
    });
  }

  function showListStatus(name, text) {
    const node = $("tab-" + name).querySelector(".status-line");
    node.textContent = text || "";
    node.hidden = !text;
  }

  function renderList(name) {
    const list = state.lists[name];
    const panel = $("tab-" + name);
    const all = ((state.chain && state.chain.nodes) || []).filter((n) => n.type === list.type);
    const statusOf = (n) => n.state || "unknown";
    const states = Array.from(new Set(all.map(statusOf))).sort((a, b) => a.localeCompare(b));
    if (list.status && !states.includes(list.status)) list.status = "";
    const select = panel.querySelector(".status-filter");
    select.textContent = "";
    const any = el("option", null, "Todos");
    any.value = "";
    select.appendChild(any);
    for (const s of states) {
      const option = el("option", null, s);
      option.value = s;
      select.appendChild(option);
    }
    select.value = list.status;
    const needle = fold(list.search.trim());
    const shown = all
      .filter((n) => !list.status || statusOf(n) === list.status)
      .filter((n) => !needle || fold((n.title || "") + " " + n.id).includes(needle))
      .sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
    panel.querySelector(".list-count").textContent =
      shown.length + " de " + all.length + " " + list.plural;
    const box = panel.querySelector(".list");
    box.textContent = "";
    if (all.length === 0) {
      box.appendChild(el("p", "empty", "Nenhum " + list.singular + " encontrado."));
      return;
    }
    if (shown.length === 0) {
      box.appendChild(el("p", "empty", "Nenhum item corresponde à busca/filtro atual."));
      return;
    }
    for (const n of shown) {
      const base = n.id.split("/").pop();
      const row = el("div", "row");
      row.dataset.id = n.id;
      row.appendChild(el("span", "row-name", base));
      row.appendChild(el("span", "row-title", n.title || base));
      const status = statusOf(n);
      const known = LIST_STATUS_CLASSES.includes(status.toLowerCase());
      row.appendChild(
        el("span", "chip status-chip " + (known ? "status-" + status.toLowerCase() : "status-other"), status),
      );
      activate(row, () => openDrawer(n.id));
      box.appendChild(row);
    }
  }

  // --- metrics ------------------------------------------------------------------------

  async function loadMetrics() {
    showStatus("metrics-status", "Carregando métricas...");
    let data;
    try {
      data = await fetchJSON("/api/metrics");
    } catch (e) {
      showStatus("metrics-status", "Erro ao carregar métricas: " + e.message);
      return;
    }
    showStatus("metrics-status", "");
    renderMetrics(data);
  }

  function number(value) {
    const n = Number(value);
    return Number.isFinite(n) ? n : 0;
  }

  function renderMetrics(data) {
    $("metrics-body").hidden = false;
    $("metric-lead").textContent = number(data.lead_time_avg_days).toFixed(1) + " dias";
    $("metric-cycle").textContent = number(data.cycle_time_avg_days).toFixed(1) + " dias";
    $("metric-abandon").textContent = (number(data.abandonment_rate) * 100).toFixed(1) + "%";
    for (const key of ["states", "burndown"]) {
      if (state.charts[key]) state.charts[key].destroy();
      state.charts[key] = null;
    }
    const burndown = Array.isArray(data.burndown) ? data.burndown : [];
    $("burndown-area").hidden = burndown.length === 0;
    $("burndown-empty").hidden = burndown.length !== 0;
    if (typeof window.Chart === "undefined") return;
    const distribution = data.state_distribution || {};
    const keys = Object.keys(distribution);
    state.charts.states = new window.Chart($("chart-states"), {
      type: "doughnut",
      data: {
        labels: keys.map(stateLabel),
        datasets: [
          {
            data: keys.map((k) => number(distribution[k])),
            backgroundColor: keys.map((k) => STATE_COLORS[k] || "#9ca3af"),
          },
        ],
      },
      options: { maintainAspectRatio: false, plugins: { legend: { position: "bottom" } } },
    });
    if (burndown.length === 0) return;
    state.charts.burndown = new window.Chart($("chart-burndown"), {
      type: "line",
      data: {
        labels: burndown.map((p) => p.date),
        datasets: [
          {
            label: "Abertos",
            data: burndown.map((p) => number(p.open)),
            borderColor: "#ef4444",
            backgroundColor: "rgba(239, 68, 68, 0.2)",
            fill: true,
          },
          {
            label: "Fechados",
            data: burndown.map((p) => number(p.closed)),
            borderColor: "#22c55e",
            backgroundColor: "rgba(34, 197, 94, 0.2)",
            fill: true,
          },
        ],
      },
      options: {
        maintainAspectRatio: false,
        scales: { y: { beginAtZero: true, ticks: { stepSize: 1, precision: 0 } } },
      },
    });
  }

  // --- drawer ---------------------------------------------------------------------------

  function splitFrontmatter(text) {
    const lines = text.replace(/^\s+/, "").split("\n");
    if (!text.replace(/^\s+/, "").startsWith("---")) return { meta: [], body: text };
    let end = -1;
    for (let i = 1; i < lines.length; i++) {
      if (lines[i].trim() === "---") {
        end = i;
        break;
      }
    }
    if (end < 0) return { meta: [], body: text };
    const meta = [];
    for (const line of lines.slice(1, end)) {
      const colon = line.indexOf(":");
      if (colon < 0) continue;
      const key = line.slice(0, colon).trim();
      if (!key) continue;
      let value = line.slice(colon + 1).trim();
      if (/^["']/.test(value)) value = value.slice(1);
      if (/["']$/.test(value)) value = value.slice(0, -1);
      meta.push([key, value]);
    }
    return { meta, body: lines.slice(end + 1).join("\n") };
  }

  // `href` taken relative to the folder of `from`, resolved with a stack that
  // never climbs above the repository root.
  function resolveLink(from, href) {
    const parts = from.split("/").slice(0, -1);
    const stack = [];
    for (const part of parts.concat(href.split("/"))) {
      let name = part;
      try {
        name = decodeURIComponent(part);
      } catch (e) {
        // a stray "%" stays as written
      }
      if (name === "" || name === ".") continue;
      if (name === "..") {
        stack.pop();
        continue;
      }
      stack.push(name);
    }
    return stack.join("/");
  }

  function isDocumentLink(href) {
    if (!href || /^https?:/i.test(href)) return false;
    return href.split("#")[0].endsWith(".md");
  }

  function renderDocument(content, path, text) {
    const { meta, body } = splitFrontmatter(text);
    if (meta.length > 0) {
      const table = el("table", "meta");
      const caption = el("caption", null, "Metadados");
      table.appendChild(caption);
      const tbody = el("tbody");
      for (const [key, value] of meta) {
        const row = el("tr");
        row.appendChild(el("th", null, key));
        row.appendChild(el("td", null, value));
        tbody.appendChild(row);
      }
      table.appendChild(tbody);
      content.appendChild(table);
    }
    const marked = window.marked;
    const purify = window.DOMPurify;
    const canRender =
      marked && typeof marked.parse === "function" && purify && typeof purify.sanitize === "function";
    if (!canRender) {
      content.appendChild(el("p", "notice", NO_SANITIZER));
      content.appendChild(el("pre", "plain", body));
      return;
    }
    const article = el("article", "markdown");
    article.innerHTML = purify.sanitize(marked.parse(body), SANITIZE);
    article.addEventListener("click", (event) => {
      const anchor = event.target.closest("a");
      if (!anchor || !article.contains(anchor)) return;
      const href = anchor.getAttribute("href");
      if (!isDocumentLink(href)) return;
      event.preventDefault();
      openDrawer(resolveLink(path, href.split("#")[0]));
    });
    content.appendChild(article);
  }

  async function openDrawer(path) {
    if (!path) return;
    state.drawerPath = path;
    $("drawer-title").textContent = path.split("/").pop();
    const content = $("drawer-content");
    content.textContent = "";
    content.appendChild(el("p", "status-line", "Carregando arquivo..."));
    $("drawer-overlay").hidden = false;
    $("drawer").hidden = false;
    let text;
    try {
      const reply = await fetch("/api/file?path=" + encodeURIComponent(path), { cache: "no-store" });
      if (state.drawerPath !== path) return;
      if (reply.status === 403) {
        content.textContent = "";
        content.appendChild(
          el("p", "notice", "Arquivo fora dos diretórios permitidos: " + path),
        );
        return;
      }
      if (!reply.ok) throw new Error("HTTP " + reply.status);
      text = await reply.text();
    } catch (e) {
      if (state.drawerPath !== path) return;
      content.textContent = "";
      content.appendChild(el("p", "notice", "Erro ao carregar arquivo: " + e.message));
      return;
    }
    if (state.drawerPath !== path) return;
    content.textContent = "";
    renderDocument(content, path, text);
    content.scrollTop = 0;
  }

  function closeDrawer() {
    state.drawerPath = null;
    $("drawer").hidden = true;
    $("drawer-overlay").hidden = true;
  }

  function initDrawer() {
    $("drawer-close").addEventListener("click", closeDrawer);
    $("drawer-overlay").addEventListener("click", closeDrawer);
    document.addEventListener("keydown", (event) => {
      if (event.key === "Escape" && !$("drawer").hidden) closeDrawer();
    });
  }

  // --- start ------------------------------------------------------------------------------

  function start() {
    for (const button of document.querySelectorAll(".tab")) {
      button.addEventListener("click", () => openTab(button.dataset.tab));
    }
    $("agent-select").addEventListener("change", (event) => {
      state.agent = event.target.value;
      renderBoard();
    });
    buildListPanel("adrs");
    buildListPanel("reqs");
    initRefreshControls();
    initBanner();
    initDrawer();
    openTab("board");
    armRefresh();
    pollAttention();
    setInterval(pollAttention, ATTENTION_POLL_MS);
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
