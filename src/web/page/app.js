// The lab's page: each view draws what the server's API says of a learner. Nothing here
// plays, learns or judges: the server does, with the terminal's own code.
"use strict";

const $ = (id) => document.getElementById(id);
const Views = ["play", "explain", "evaluate", "timeline", "watch", "studies", "study", "compare"];
// The views of the folder's studies, which need no learner.
const StudyViews = ["studies", "study", "compare"];
const LearnerNames = ["second", "blocks", "opponent", "attempts", "interval"];
const Defaults = { blocks: "10", opponent: "perfect", attempts: "8000", interval: "120" };
const Cells = ["a1", "b1", "c1", "a2", "b2", "c2", "a3", "b3", "c3"];
const BestRun = "1767225619";
const WorstRun = "1767225702";

let controller = null;  // the request in flight that Cancel stops

// ---- addresses: each view and its learner stand in the address ----

function currentView() {
  const name = location.pathname.replace(/^\//, "");
  return Views.includes(name) ? name : "play";
}

function learnerParams() {
  const form = $("learner");
  const params = new URLSearchParams();
  for (const name of LearnerNames) {
    const value = form.elements[name].value.trim();
    if (name === "second" || value !== Defaults[name]) params.set(name, value);
  }
  return params;
}

function fillForm() {
  const query = new URLSearchParams(location.search);
  const form = $("learner");
  for (const name of LearnerNames) {
    if (query.has(name)) form.elements[name].value = query.get(name);
    else if (name !== "second") form.elements[name].value = Defaults[name];
  }
  if (query.has("board")) $("position").value = query.get("board");
}

function go(view, extra = {}) {
  const params = learnerParams();
  for (const [name, value] of Object.entries(extra)) params.set(name, value);
  history.pushState(null, "", "/" + view + "?" + params.toString());
  show();
}

// ---- the API ----

function clearErrors() {
  for (const input of document.querySelectorAll("[aria-invalid]")) input.removeAttribute("aria-invalid");
  $("learner-error").textContent = "";
  $("board-error").textContent = "";
  $("failure").hidden = true;
}

function showError(error) {
  const field = error.field;
  const form = $("learner");
  if (field && form.elements[field]) {
    form.elements[field].setAttribute("aria-invalid", "true");
    $("learner-error").textContent = error.message;
  } else if (field === "board" || field === "cell") {
    $("board-error").textContent = error.message;
  } else {
    $("failure").textContent = error.message;
    $("failure").hidden = false;
  }
}

// A request whose answer is a stream of JSON lines: progress, then the result or an error.
async function streamed(url, options = {}) {
  if (controller) controller.abort();
  controller = new AbortController();
  const mine = controller;
  $("progress").hidden = false;
  $("progress-bar").removeAttribute("value");
  $("progress-text").textContent = "Training the learner…";
  try {
    const response = await fetch(url, { ...options, signal: mine.signal });
    if (!response.headers.get("Content-Type")?.includes("ndjson")) {
      const body = await response.json();
      throw body.error;
    }
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let text = "";
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      text += decoder.decode(value, { stream: true });
      let end;
      while ((end = text.indexOf("\n")) >= 0) {
        const line = JSON.parse(text.slice(0, end));
        text = text.slice(end + 1);
        if (line.progress) {
          const p = line.progress;
          $("progress-bar").max = Math.max(1, p.of);
          $("progress-bar").value = p.done;
          $("progress-text").textContent = `Training: ${p.done} of ${p.of} ${p.what}`;
        } else if (line.error) {
          throw line.error;
        } else if ("result" in line) {
          return line.result;
        }
      }
    }
    throw { message: "the server ended the answer early" };
  } finally {
    if (controller === mine) {
      controller = null;
      $("progress").hidden = true;
    }
  }
}

async function plain(url, options = {}) {
  const response = await fetch(url, options);
  const body = await response.json();
  if (!response.ok) throw body.error;
  return body;
}

function post(body) {
  return { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) };
}

async function attempt(work) {
  clearErrors();
  try {
    await work();
  } catch (error) {
    if (error && error.name === "AbortError") return;
    if (error && error.status === 404 && error.field === "session") {
      session = null;
      drawSession();
    }
    showError(error || { message: "the request failed" });
  }
}

// ---- boards ----

function glyphAt(board, cell) {
  const index = Cells.indexOf(cell);
  return board.replaceAll("/", "")[index];
}

// Draws `board` (".../.C./...") into `element`: a button per cell, named by its cell.
function drawBoard(element, board, options = {}) {
  element.replaceChildren();
  for (const cell of Cells) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "cell";
    button.dataset.cell = cell;
    const glyph = glyphAt(board, cell);
    const mark = glyph === "." ? "" : glyph;
    const note = options.notes?.[cell];
    // Its accessible name is its cell's; what stands in it is its description.
    button.setAttribute("aria-label", cell);
    button.setAttribute("aria-description", (mark ? mark : "empty") + (note ? ", " + note.label : ""));
    const main = document.createElement("span");
    main.textContent = mark;
    button.append(main);
    if (note) {
      if (note.fill) {
        button.style.background = note.fill;
        button.style.color = note.light ? "#fff" : "#1a1a1a";
      }
      for (const line of note.lines) {
        const span = document.createElement("span");
        span.className = line.className;
        span.textContent = line.text;
        button.append(span);
      }
      if (note.className) button.classList.add(note.className);
    }
    if (options.line?.includes(cell)) {
      // The winning line is marked in words too, not by its colour alone.
      button.classList.add("in-line");
      const span = document.createElement("span");
      span.className = "note";
      span.textContent = "line";
      button.append(span);
      button.setAttribute("aria-description", button.getAttribute("aria-description") + ", in the winning line");
    }
    if (options.onClick) button.addEventListener("click", () => options.onClick(cell));
    else button.tabIndex = -1;
    element.append(button);
  }
}

// Arrow keys move among the cells of a board; 1 to 9 take a cell, row by row.
function boardKeys(element, onCell) {
  element.addEventListener("keydown", (event) => {
    const cell = event.target.dataset?.cell;
    if (/^[1-9]$/.test(event.key)) {
      event.preventDefault();
      onCell(Cells[Number(event.key) - 1]);
      return;
    }
    if (!cell) return;
    const index = Cells.indexOf(cell);
    const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -3, ArrowDown: 3 };
    if (event.key in moves) {
      event.preventDefault();
      const next = index + moves[event.key];
      if (next >= 0 && next < 9) element.children[next].focus();
    }
  });
}

// The scores of explain on a board: each empty cell's score and outcome, shaded.
function scoreNotes(explained) {
  const notes = {};
  for (const view of explained.cells) {
    const taken = view.cell === explained.taken;
    const runnerUp = view.cell === explained.runnerUp;
    const word = taken ? "taken" : runnerUp ? "runner-up" : "";
    notes[view.cell] = {
      fill: view.fill,
      light: view.lightText,
      className: taken ? "taken" : runnerUp ? "runner-up" : "",
      label: `score ${view.scoreText}, ${view.outcome}${word ? ", " + word : ""}`,
      lines: [
        { className: "score", text: view.scoreText },
        { className: "note", text: view.outcome + (word ? " · " + word : "") },
      ],
    };
  }
  return notes;
}

// ---- play ----

let session = null;  // the server's state of the session

function sessionUrl(command) {
  return "/api/sessions/" + session.session + (command ? "/" + command : "");
}

function drawSession() {
  const playing = session !== null;
  for (const id of ["hint", "why", "undo", "new-game"]) $(id).disabled = !playing;
  if (!playing) {
    drawBoard($("board"), ".../.../...");
    $("turn").textContent = "Start a session to play.";
    $("tally").textContent = "";
    $("download").hidden = true;
    return;
  }
  $("heading").textContent = session.heading;
  const game = session.game;
  drawBoard($("board"), game.board, {
    onClick: (cell) => play(cell),
    line: game.line,
  });
  $("turn").textContent = session.full ? "The record is full: the session is over."
    : `Game ${session.number}: your move, C.`;
  $("tally").textContent = session.tally.text;
  $("download").hidden = false;
  $("download").href = sessionUrl("record");
  if (session.lastFinished) {
    drawBoard($("last-game"), session.lastFinished.board, { line: session.lastFinished.line });
    $("last-end").textContent = session.lastFinished.end;
  } else {
    $("last-game").replaceChildren();
    $("last-end").textContent = "";
  }
}

function addMessages(reply) {
  const lines = [];
  for (const event of reply.events) {
    if (event.message) lines.push(event.message.trimEnd());
    if (event.type === "ended") {
      lines.push(event.game.end);
      if (event.thrown) lines.push(event.thrown.trimEnd());
    }
  }
  if (lines.length === 0) return;
  const messages = $("messages");
  messages.textContent = (messages.textContent + "\n" + lines.join("\n")).trim();
  messages.scrollTop = messages.scrollHeight;
}

async function thoughts() {
  const panel = $("thoughts");
  if (!$("show-thoughts").checked || !session) {
    panel.hidden = true;
    return;
  }
  panel.hidden = false;
  // What it makes of the position it now faces, or of the last it faced.
  const moves = session.game.moves.length;
  const board = session.game.board;
  const learnersTurn = !session.personToMove;
  if (moves === 0 && !learnersTurn && !lastFaced) {
    panel.textContent = "It has not moved in this game yet.";
    return;
  }
  const position = lastFaced || board;
  try {
    const explained = await plain(sessionUrl("explain") + "?board=" + encodeURIComponent(position));
    shownThoughts = explained;
    panel.replaceChildren();
    const title = document.createElement("p");
    title.textContent = `Its view of ${position}, the position it last faced:`;
    const grid = document.createElement("div");
    grid.className = "board small";
    grid.style.width = "min(100%, 300px)";
    drawBoard(grid, position, { notes: scoreNotes(explained) });
    const decision = document.createElement("p");
    decision.textContent = explained.decision;
    panel.append(title, grid, decision);
  } catch (error) {
    panel.textContent = error.message;
  }
}

let lastFaced = null;  // the position of the learner's last move in this game

function noteReply(reply) {
  for (const event of reply.events) {
    if (event.type === "begun") lastFaced = null;
    if (event.type === "why" && event.board) lastFaced = event.board;
  }
}

let shownThoughts = null;  // the last explanation shown beside the board

async function command(name, body = {}) {
  await attempt(async () => {
    const before = shownThoughts;
    const state = await plain(sessionUrl(name), post(body));
    session = state;
    noteReply(state.reply);
    addMessages(state.reply);
    drawSession();
    if (session.learning && before && state.reply.events.some((e) => e.type === "ended")) {
      await showLearned(before);
    }
    await refreshFaced();
  });
}

// What a finished game taught it: on the position it faced last, the cells whose scores
// moved, and its answer now.
async function showLearned(before) {
  const after = await plain(sessionUrl("explain") + "?board=" + encodeURIComponent(before.board));
  const moved = [];
  for (const cell of after.cells) {
    const was = before.cells.find((c) => c.cell === cell.cell);
    if (was && was.scoreText !== cell.scoreText) moved.push(`${cell.cell} ${was.scoreText} to ${cell.scoreText}`);
  }
  const answer = after.taken === before.taken ? `it still takes ${after.taken}` : `it now takes ${after.taken}, not ${before.taken}`;
  const text = `Learned from the game: on ${before.board}, ` +
    (moved.length ? `the scores moved: ${moved.join(", ")}; ` : "no score moved; ") + answer + ".";
  $("learned").textContent = text;
  const messages = $("messages");
  messages.textContent = (messages.textContent + "\n" + text).trim();
}

// The position the learner last moved from, which why tells of.
async function refreshFaced() {
  const answer = await plain(sessionUrl("why"), post({}));
  lastFaced = null;
  noteReply(answer.reply);
  await thoughts();
}

async function startSession(body) {
  await attempt(async () => {
    const state = await streamed("/api/sessions", post(body));
    session = state;
    shownThoughts = null;
    $("learned").textContent = "";
    $("messages").textContent = "";
    addMessages(state.reply);
    drawSession();
    await refreshFaced();
  });
}

function play(cell) {
  if (session && !session.full) command("move", { cell });
}

// ---- explain ----

async function showExplain() {
  const position = $("position").value.trim();
  await attempt(async () => {
    const params = learnerParams();
    params.set("board", position);
    const explained = await streamed("/api/explain?" + params);
    drawBoard($("explain-board"), explained.board, {
      notes: scoreNotes(explained),
      onClick: (cell) => cellEvidence(position, cell),
    });
    $("decision").textContent = explained.decision;
    const evidence = $("evidence");
    evidence.replaceChildren();
    const head = document.createElement("h2");
    head.textContent = "The evidence that decides";
    evidence.append(head);
    for (const piece of explained.deciding) evidence.append(evidenceItem(piece));
    const more = document.createElement("p");
    more.textContent = "Click a cell for all of its evidence, and a feature for what it means.";
    evidence.append(more);
  });
}

function evidenceItem(piece) {
  const item = document.createElement("p");
  item.className = "evidence";
  const label = document.createElement("strong");
  label.textContent = `${piece.cell}'s ${piece.best ? "best" : "worst"} evidence: `;
  const link = document.createElement("button");
  link.type = "button";
  link.className = "link";
  link.textContent = `feature #${piece.subject}`;
  link.addEventListener("click", () => showSubject(piece.subject));
  const text = document.createElement("span");
  text.textContent = " " + piece.text.replace(/^feature #\d+ /, "") +
    `. The feature holds on ${piece.holdsOn} of the ${piece.facedPositions} positions it can face.`;
  item.append(label, link, text);
  return item;
}

async function cellEvidence(position, cell) {
  await attempt(async () => {
    const params = learnerParams();
    params.set("board", position);
    params.set("cell", cell);
    const explained = await streamed("/api/explain?" + params);
    const evidence = $("evidence");
    evidence.replaceChildren();
    const head = document.createElement("h2");
    head.textContent = `${cell}: its best and its worst evidence`;
    evidence.append(head);
    for (const piece of explained.cell.best.concat(explained.cell.worst)) evidence.append(evidenceItem(piece));
  });
}

async function showSubject(subject) {
  await attempt(async () => {
    const params = learnerParams();
    params.set("subject", subject);
    const found = await streamed("/api/subject?" + params);
    const panel = $("subject");
    panel.replaceChildren();
    const head = document.createElement("h2");
    head.textContent = `Feature #${found.subject}`;
    const text = document.createElement("pre");
    text.textContent = found.text.split("\n\nIts records")[0].split("\n").slice(3).join("\n").trim();
    const where = document.createElement("p");
    where.textContent = "Some positions where it holds:";
    panel.append(head, text, where);
    for (const board of found.examples) {
      const grid = document.createElement("div");
      grid.className = "board tiny";
      grid.setAttribute("aria-label", board);
      drawBoard(grid, board);
      panel.append(grid);
    }
  });
}

// ---- evaluate ----

let beating = null;  // the beating game on the board, and how far it stands

async function showEvaluate() {
  await attempt(async () => {
    const judged = await streamed("/api/evaluate?" + learnerParams());
    $("evaluation-text").textContent = judged.text;
    const beatings = $("beatings");
    beatings.replaceChildren();
    for (const [key, learnerOpens] of [["beatenWhenOpening", true], ["beatenWhenOpponentOpens", false]]) {
      const beaten = judged[key];
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = beaten
        ? `${learnerOpens ? "When it opens" : "When C opens"}: beaten in ${beaten.opponentMoves}`
        : `${learnerOpens ? "When it opens" : "When C opens"}: never beaten`;
      button.disabled = !beaten;
      button.addEventListener("click", () => {
        beating = { moves: beaten.moves, learnerOpens, shown: 0 };
        drawBeating();
      });
      beatings.append(button);
    }
    const mistakes = $("mistakes");
    mistakes.replaceChildren();
    for (const [key, word] of [["missedWins", "misses a win"], ["thrownDraws", "throws a draw away"]]) {
      const head = document.createElement("p");
      head.textContent = `It ${word} on ${judged[key].length} positions; the first of them:`;
      mistakes.append(head);
      for (const mistake of judged[key].slice(0, 12)) {
        const link = document.createElement("button");
        link.type = "button";
        link.className = "link mistake";
        link.textContent = `${mistake.board}: takes ${mistake.taken}, where ${mistake.better.join(" or ")} would do better`;
        link.addEventListener("click", () => {
          $("position").value = mistake.board;
          go("explain", { board: mistake.board });
        });
        const line = document.createElement("div");
        line.append(link);
        mistakes.append(line);
      }
    }
    beating = null;
    drawBeating();
  });
}

function drawBeating() {
  const rows = [".", ".", ".", ".", ".", ".", ".", ".", "."];
  if (beating) {
    let learner = beating.learnerOpens;
    for (const cell of beating.moves.slice(0, beating.shown)) {
      rows[Cells.indexOf(cell)] = learner ? "A" : "C";
      learner = !learner;
    }
  }
  const board = rows.slice(0, 3).join("") + "/" + rows.slice(3, 6).join("") + "/" + rows.slice(6).join("");
  drawBoard($("beating-board"), board);
  $("beating-step").disabled = !beating || beating.shown >= beating.moves.length;
  $("beating-back").disabled = !beating || beating.shown === 0;
}

// ---- charts ----

// A chart of curves over blocks, each an array of numbers from 0 to `top`.
function chart(element, curves, count, top, options = {}) {
  const width = 640, height = 270, left = 44, right = 12, upper = 26, lower = 40;
  const x = (i) => left + (count <= 1 ? 0 : (i * (width - left - right)) / (count - 1));
  const y = (v) => upper + (1 - v / top) * (height - upper - lower);
  let svg = `<svg viewBox="0 0 ${width} ${height}" role="img" aria-label="${options.label || "chart"}">`;
  for (let v = 0; v <= top; v += top / 4) {
    svg += `<line x1="${left}" x2="${width - right}" y1="${y(v)}" y2="${y(v)}" stroke="#ddd"/>`;
    svg += `<text x="${left - 6}" y="${y(v) + 4}" text-anchor="end" font-size="11">${Math.round(v)}</text>`;
  }
  const step = Math.max(1, Math.ceil(count / 10));
  for (let i = step - 1; i < count; i += step) {
    svg += `<text x="${x(i)}" y="${height - lower + 14}" text-anchor="middle" font-size="11">${i + 1}</text>`;
  }
  svg += `<text x="${(left + width) / 2}" y="${height - 4}" text-anchor="middle" font-size="12">test blocks</text>`;
  for (const curve of curves) {
    const points = curve.values.map((v, i) => `${x(i).toFixed(1)},${y(v).toFixed(1)}`).join(" ");
    svg += `<polyline fill="none" stroke="${curve.colour}" stroke-width="2" ${curve.dash ? `stroke-dasharray="${curve.dash}"` : ""} points="${points}"/>`;
  }
  if (options.marker !== undefined) {
    svg += `<line x1="${x(options.marker)}" x2="${x(options.marker)}" y1="${upper}" y2="${height - lower}" stroke="#333" stroke-dasharray="3 3"/>`;
  }
  let key = left;
  for (const curve of curves) {
    svg += `<line x1="${key}" x2="${key + 18}" y1="${upper - 4}" y2="${upper - 4}" stroke="${curve.colour}" stroke-width="2" ${curve.dash ? `stroke-dasharray="${curve.dash}"` : ""}/>`;
    svg += `<text x="${key + 22}" y="${upper}" font-size="11">${curve.name}</text>`;
    key += 26 + curve.name.length * 6.2;
  }
  element.innerHTML = svg + "</svg>";
}

// ---- timeline ----

let timeline = null;

async function showTimeline() {
  await attempt(async () => {
    timeline = await streamed("/api/timeline?" + learnerParams());
    const slider = $("timeline-slider");
    slider.max = timeline.rows.length;
    slider.value = timeline.rows.length;
    drawTimeline();
  });
}

function drawTimeline() {
  if (!timeline) return;
  const block = Number($("timeline-slider").value);
  const rows = timeline.rows;
  chart($("timeline-chart"), [
    { name: "test games not lost, all blocks so far (%)", colour: "#08519c", values: rows.map((r) => r.percentNotLost) },
    { name: "games that a random opponent wins (%)", colour: "#d94801", dash: "6 4", values: rows.map((r) => r.randomWin) },
  ], rows.length, 100, { marker: block - 1, label: "How the learner got there" });
  const row = rows[block - 1];
  $("timeline-row").textContent =
    `At block ${block}: ${row.percentNotLost} % of its test games not lost, ${row.blockLosses} lost in the block; ` +
    `a random opponent wins ${row.randomWin.toFixed(1)} %; ` +
    (row.beatenIn ? `some opponent beats it in ${row.beatenIn} of the opponent's moves; ` : "no opponent beats it; ") +
    `it misses ${row.missedWins} wins and throws ${row.thrownDraws} draws away; ` +
    `it answers b2 with ${row.answer} and opens with ${row.opening}.`;
}

// ---- watch ----

let watching = null;  // the run's events, how far they are shown, and the timer

async function showWatch() {
  stopWatch();
  await attempt(async () => {
    // A run watched is the program's own run, of its ten test blocks.
    const params = learnerParams();
    params.delete("blocks");
    const run = await streamed("/api/watch?" + params);
    watching = { events: run.events, at: 0, paused: false, dots: 0, subjects: null, reports: [], percents: [] };
    $("watch-reports").textContent = "";
    $("watch-pool").textContent = "";
    drawBoard($("watch-board"), ".../.../...");
    $("watch-play").textContent = "Pause";
    tick();
  });
}

function stopWatch() {
  if (watching && watching.timer) clearTimeout(watching.timer);
  watching = null;
}

// Shows events up to the next board drawn or score report.
function stepWatch() {
  const w = watching;
  while (w.at < w.events.length) {
    const event = w.events[w.at++];
    if (event.type === "thousand") {
      w.dots += 1;
      $("watch-pool").textContent = "Generating new subjects" + ".".repeat(w.dots);
    } else if (event.type === "pool") {
      $("watch-pool").textContent = "Generating new subjects" + ".".repeat(w.dots) + "Done!\nNumber of subjects " + event.subjects;
    } else if (event.type === "cycle") {
      $("watch-cycle").textContent = "Cycle : " + event.cycle;
    } else if (event.type === "board") {
      drawBoard($("watch-board"), event.board);
      return true;
    } else if (event.type === "block") {
      w.reports.push(`Absolute scores 10 games: 0 -- ${event.blockLosses}\nScore in ${event.totalGames} games: ${event.percentNotLost} %`);
      w.percents.push(event.percentNotLost);
      $("watch-reports").textContent = w.reports.join("\n\n");
      chart($("watch-chart"), [{ name: "test games not lost (%)", colour: "#08519c", values: w.percents }], 10, 100,
        { label: "The running score" });
      return true;
    } else if (event.type === "finished") {
      $("watch-play").textContent = "Again";
    }
  }
  return false;
}

function tick() {
  const w = watching;
  if (!w || w.paused) return;
  if (!stepWatch()) return;
  const speed = Number($("watch-speed").value);
  w.timer = setTimeout(tick, Math.round(1000 / speed));
}

// ---- studies ----

let events = null;       // the stream of the folder's changes and of the study running
let listing = null;      // the folder's list, as the server last told it
let studyState = null;   // the study started from the page, running or last run
let shownStudy = null;   // the files and the answer of the study view

const count = (n) => Number(n).toLocaleString("en-US");

function cellOf(row, text, className) {
  const td = document.createElement("td");
  td.textContent = text;
  if (className) td.className = className;
  row.append(td);
  return td;
}

function studyLink(files, extra = {}) {
  const params = new URLSearchParams();
  for (const file of files) params.append("file", file);
  for (const [name, value] of Object.entries(extra)) params.set(name, value);
  return params.toString();
}

// The learner of one run of a study, as the other views take it in their address.
function learnerLink(view, second, blocks, settings) {
  const params = new URLSearchParams({ second: String(second) });
  if (String(blocks) !== Defaults.blocks) params.set("blocks", String(blocks));
  for (const name of ["opponent", "attempts", "interval"]) {
    if (String(settings[name]) !== Defaults[name]) params.set(name, String(settings[name]));
  }
  return "/" + view + "?" + params;
}

function watchStudies() {
  if (events) return;
  events = new EventSource("/api/studies/events");
  events.addEventListener("studies", (event) => {
    listing = JSON.parse(event.data);
    drawStudies();
  });
  events.addEventListener("study", (event) => {
    const before = studyState;
    studyState = JSON.parse(event.data);
    drawRunning();
    // A study that ends on its own page is shown from its file; one that runs, as it grows.
    if (currentView() !== "study" || !shownStudy) return;
    const ours = shownStudy.files.length === 1 && shownStudy.files[0] === studyState.file;
    if ((before?.running && !studyState.running && shownStudy.live) || (ours && studyState.running && !shownStudy.live)) showStudy();
  });
  events.onerror = () => {
    $("studies-status").textContent = "The server is not answering; trying again…";
  };
}

function unwatchStudies() {
  if (events) events.close();
  events = null;
}

function drawStudies() {
  if (!listing) return;
  const body = $("studies-table").tBodies[0];
  const ticked = new Set([...body.querySelectorAll("input:checked")].map((box) => box.value));
  body.replaceChildren();
  for (const file of listing.files) {
    const row = document.createElement("tr");
    const tick = document.createElement("td");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.value = file.name;
    box.checked = ticked.has(file.name);
    box.setAttribute("aria-label", "compare " + file.name);
    box.disabled = Boolean(file.error);
    tick.append(box);
    row.append(tick);
    const name = document.createElement("td");
    if (file.error) {
      name.textContent = file.name;
      row.append(name);
      const problem = cellOf(row, file.error, "problem");
      problem.colSpan = 5;
    } else {
      const link = document.createElement("a");
      link.href = "/study?" + studyLink([file.name], file.shard !== undefined ? { partial: "true" } : {});
      link.textContent = file.name;
      name.append(link);
      row.append(name);
      const study = file.studies[0];
      const part = file.shard !== undefined
        ? ` (shard ${file.shard} of ${study.shards})`
        : study && study.read < study.runs ? ` of ${count(study.runs)}` : "";
      cellOf(row, count(file.runs) + part, "number");
      cellOf(row, String(file.blocks), "number");
      cellOf(row, file.first === file.last ? String(file.first) : `${file.first} to ${file.last}` +
        (file.ranges > 1 ? ` in ${file.ranges} ranges` : ""), "seconds");
      cellOf(row, file.settingsText || "the program's");
      cellOf(row, file.quality ? "yes" : "no");
    }
    row.dataset.file = file.name;
    body.append(row);
  }
  const sharded = $("sharded");
  sharded.replaceChildren();
  for (const study of listing.sharded) {
    const p = document.createElement("p");
    p.className = "sharded";
    p.dataset.first = study.first;
    p.append(`The study of ${count(study.runs)} runs from ${study.first}` +
      (study.settingsText ? ` (${study.settingsText})` : "") + ` in ${count(study.shards)} shards: ${study.text}. `);
    const link = document.createElement("a");
    link.href = "/study?" + studyLink(study.files, study.whole ? {} : { partial: "true" });
    link.textContent = study.whole ? "Its summary" : "The summary of the runs there are";
    p.append(link);
    sharded.append(p);
  }
  const files = listing.files.length;
  $("studies-status").textContent = files === 0 ? "The folder holds no study's CSV file yet: start one here, or write one with study --csv."
    : `${count(files)} CSV ${files === 1 ? "file" : "files"}` + (listing.more ? `, and ${count(listing.more)} more not listed` : "") +
      "; the list follows the folder.";
}

function progressWords(state) {
  const left = state.left === undefined ? "" : `, about ${Math.ceil(state.left)} s left`;
  return `${state.file}: ${count(state.done)} of ${count(state.runs)} runs` +
    (state.running ? (state.stopping ? ", stopping after the runs in flight" : left) : ", ended");
}

function drawRunning() {
  const state = studyState;
  const running = Boolean(state && state.file);
  $("running").hidden = !running;
  if (!running) return;
  for (const [text, bar] of [["running-text", "running-bar"], ["study-live-text", "study-live-bar"]]) {
    $(text).textContent = progressWords(state) + (state.error ? ": " + state.error : "");
    $(bar).max = Math.max(1, state.runs);
    $(bar).value = state.done;
  }
  $("running-link").href = "/study?" + studyLink([state.file]);
  for (const button of document.querySelectorAll(".stop-study")) button.disabled = !state.running || state.stopping;
  if (state.svg) {
    $("running-curve").src = svgSource(state.svg);
    $("running-curve").hidden = false;
  }
  // The page of the study running shows its curve as it grows.
  if (currentView() === "study" && shownStudy?.live && state.file === shownStudy.files[0]) {
    $("study-live").hidden = !state.running;
    if (state.svg) {
      $("study-curve").src = svgSource(state.svg);
      $("study-curve").hidden = false;
    }
    if (state.text) $("study-text").textContent = state.text;
  }
}

function svgSource(svg) {
  return "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
}

function showProblem(element, button, error) {
  $(element).textContent = error.message;
  $(element).hidden = false;
  $(button).hidden = error.field !== "partial";
}

async function showStudy() {
  const query = new URLSearchParams(location.search);
  const files = query.getAll("file");
  const live = files.length === 1 && studyState?.running && studyState.file === files[0];
  shownStudy = { files, live };
  $("study-title").textContent = files.length === 0 ? "No study chosen" : files.join(", ");
  $("study-problem").hidden = true;
  $("study-partial").hidden = true;
  $("study-live").hidden = !live;
  $("study-curve").hidden = true;
  $("study-text").textContent = "";
  $("study-runs").replaceChildren();
  $("study-settings").replaceChildren();
  if (files.length === 0) return;
  if (live) {
    drawRunning();
    return;
  }
  try {
    const summary = await plain("/api/study?" + query);
    if (shownStudy.files !== files) return;
    $("study-curve").src = svgSource(summary.svg);
    $("study-curve").hidden = false;
    $("study-text").textContent = summary.text;
    const runs = $("study-runs");
    for (const [name, mark] of [["The worst run", summary.worst], ["The best run", summary.best]]) {
      const p = document.createElement("p");
      p.append(`${name}: ${mark.second}, ${mark.percent} % not lost. `);
      for (const [view, words] of [["play", "Play it"], ["explain", "What it thinks"], ["evaluate", "Judged"]]) {
        const link = document.createElement("a");
        link.href = learnerLink(view, mark.second, summary.blocks, summary.settings);
        link.textContent = words;
        p.append(link, " ");
      }
      runs.append(p);
    }
    for (const note of summary.notes) {
      const p = document.createElement("p");
      p.textContent = "Note: " + note;
      runs.append(p);
    }
    const table = $("study-settings");
    const rows = [["Runs", count(summary.runs)], ["Test blocks", summary.blocks],
      ["Start seconds", `${summary.first} to ${summary.last}` + (summary.ranges > 1 ? ` in ${summary.ranges} ranges` : "")],
      ["Opponent", summary.settings.opponent], ["Attempts", summary.settings.attempts],
      ["Interval", summary.settings.interval], ["Judged every block", summary.quality ? "yes" : "no"]];
    for (const [name, value] of rows) {
      const row = table.insertRow();
      const th = document.createElement("th");
      th.scope = "row";
      th.textContent = name;
      row.append(th);
      cellOf(row, String(value));
    }
  } catch (error) {
    showProblem("study-problem", "study-partial", error || { message: "the request failed" });
  }
}

async function showCompare() {
  const query = new URLSearchParams(location.search);
  const files = query.getAll("file");
  $("compare-title").textContent = "Compared: " + files.join(", ") + (query.get("by") ? ", by " + query.get("by") : "");
  $("compare-problem").hidden = true;
  $("compare-partial").hidden = true;
  $("compare-curve").hidden = true;
  $("compare-text").textContent = "";
  $("compare-differences").replaceChildren();
  try {
    const compared = await plain("/api/compare?" + query);
    $("compare-curve").src = svgSource(compared.svg);
    $("compare-curve").hidden = false;
    $("compare-text").textContent = compared.text;
    for (const difference of compared.differences) {
      const item = document.createElement("li");
      item.textContent = difference.words;
      $("compare-differences").append(item);
    }
  } catch (error) {
    showProblem("compare-problem", "compare-partial", error || { message: "the request failed" });
  }
}

function clearStudyError() {
  for (const input of $("study-form").querySelectorAll("[aria-invalid]")) input.removeAttribute("aria-invalid");
  $("study-error").textContent = "";
}

async function startStudy() {
  clearStudyError();
  const form = $("study-form");
  const body = {};
  for (const name of ["runs", "first", "blocks", "opponent", "attempts", "interval", "file"]) {
    const value = form.elements[name].value.trim();
    if (value !== "") body[name] = value;
  }
  body.quality = form.elements.quality.checked ? "true" : "false";
  body.replace = form.elements.replace.checked ? "true" : "false";
  try {
    studyState = await plain("/api/studies/start", post(body));
    drawRunning();
  } catch (error) {
    const field = error?.field;
    if (field && form.elements[field]) form.elements[field].setAttribute("aria-invalid", "true");
    $("study-error").textContent = error?.message || "the request failed";
  }
}

async function stopStudy() {
  try {
    studyState = await plain("/api/studies/stop", post({}));
    drawRunning();
  } catch (error) {
    showError(error || { message: "the request failed" });
  }
}

function compareTicked() {
  const ticked = [...$("studies-table").querySelectorAll("tbody input:checked")].map((box) => box.value);
  const by = $("compare-by").value;
  $("compare-error").textContent = "";
  if (ticked.length < (by ? 1 : 2)) {
    $("compare-error").textContent = by ? "Tick one file or more to compare its runs by " + by + "."
      : "Tick two files or more to compare them, or one of several settings and group it by a setting.";
    return;
  }
  history.pushState(null, "", "/compare?" + studyLink(ticked, by ? { by } : {}));
  show();
}

// ---- views ----

function show() {
  const view = currentView();
  fillForm();
  clearErrors();
  const ofStudies = StudyViews.includes(view);
  $("learner").hidden = ofStudies;
  if (ofStudies) watchStudies();
  else unwatchStudies();
  for (const name of Views) $("view-" + name).hidden = name !== view;
  for (const link of document.querySelectorAll("nav a")) {
    if (link.dataset.view === view) link.setAttribute("aria-current", "page");
    else link.removeAttribute("aria-current");
    link.href = StudyViews.includes(link.dataset.view) ? "/" + link.dataset.view
      : "/" + link.dataset.view + "?" + learnerParams();
  }
  if (view !== "watch") stopWatch();
  if (view === "play") drawSession();
  else if (view === "explain") showExplain();
  else if (view === "evaluate") showEvaluate();
  else if (view === "timeline") showTimeline();
  else if (view === "watch") showWatch();
  else if (view === "study") showStudy();
  else if (view === "compare") showCompare();
}

function setup() {
  $("learner").addEventListener("submit", (event) => {
    event.preventDefault();
    go(currentView());
  });
  const pick = (second) => {
    $("learner").elements.second.value = second;
    go(currentView());
  };
  $("random-second").addEventListener("click", () => pick(String(1767225600 + Math.floor(Math.random() * 86400))));
  $("best-run").addEventListener("click", () => pick(BestRun));
  $("worst-run").addEventListener("click", () => pick(WorstRun));
  $("cancel").addEventListener("click", () => controller && controller.abort());
  for (const link of document.querySelectorAll("nav a")) {
    link.addEventListener("click", (event) => {
      event.preventDefault();
      if (StudyViews.includes(link.dataset.view)) {
        history.pushState(null, "", "/" + link.dataset.view);
        show();
      } else {
        go(link.dataset.view);
      }
    });
  }
  window.addEventListener("popstate", show);

  $("start").addEventListener("click", () => {
    const body = Object.fromEntries(learnerParams());
    body.first = $("first").value;
    body.learn = $("learn").checked ? "true" : "false";
    history.pushState(null, "", "/play?" + learnerParams());
    startSession(body);
  });
  $("upload").addEventListener("change", async () => {
    const file = $("upload").files[0];
    if (file) startSession({ record: await file.text() });
    $("upload").value = "";
  });
  $("hint").addEventListener("click", () => command("hint"));
  $("why").addEventListener("click", () => command("why"));
  $("undo").addEventListener("click", () => command("undo"));
  $("new-game").addEventListener("click", () => command("new"));
  $("show-thoughts").addEventListener("change", thoughts);
  boardKeys($("board"), play);

  $("position-form").addEventListener("submit", (event) => {
    event.preventDefault();
    go("explain", { board: $("position").value.trim() });
  });
  $("beating-step").addEventListener("click", () => { beating.shown += 1; drawBeating(); });
  $("beating-back").addEventListener("click", () => { beating.shown -= 1; drawBeating(); });
  $("timeline-slider").addEventListener("input", drawTimeline);
  $("watch-play").addEventListener("click", () => {
    if (!watching) return;
    if (watching.at >= watching.events.length) { showWatch(); return; }
    watching.paused = !watching.paused;
    $("watch-play").textContent = watching.paused ? "Play" : "Pause";
    if (!watching.paused) tick();
  });
  $("watch-step").addEventListener("click", () => {
    if (!watching) return;
    watching.paused = true;
    $("watch-play").textContent = "Play";
    stepWatch();
  });
  $("study-form").addEventListener("submit", (event) => {
    event.preventDefault();
    startStudy();
  });
  for (const button of document.querySelectorAll(".stop-study")) button.addEventListener("click", stopStudy);
  $("compare-chosen").addEventListener("click", compareTicked);
  for (const [button, view] of [["study-partial", "study"], ["compare-partial", "compare"]]) {
    $(button).addEventListener("click", () => {
      const query = new URLSearchParams(location.search);
      query.set("partial", "true");
      history.pushState(null, "", "/" + view + "?" + query);
      show();
    });
  }
  $("legend").textContent = "A score is a cell's best plus its worst evidence, each how its moves there ended in past games with some feature of the board as now: -1 all lost, +1 none lost. Blue is the board's lowest score, orange its highest; the cell taken has a solid frame, the runner-up a dashed one.";
  show();
}

setup();
