// The concurrency of each workflow, evaluated with GitHub's own expression
// library for runs of each event it is triggered by. The service keeps at
// most one run waiting in a group and cancels the one that waited before
// it, so: no push may share a group with another run, or a burst of pushes
// would cancel the waiting ones, nor cancel in progress; two runs of one
// pull request share a group that cancels in progress, two pull requests
// do not. A job's own concurrency is refused, as this reads only the
// workflow's.
// usage: node .ci/workflow-concurrency.mjs PARSER_DIR FILE...
import "./parser-hook.mjs";
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import path from "node:path";

const [dir, ...files] = process.argv.slice(2);
const module = (name, file = "index.js") =>
  import(pathToFileURL(path.join(dir, "node_modules/@actions", name, "dist", file)).href);
const { parseWorkflow, convertWorkflowTemplate, NoOperationTraceWriter } = await module("workflow-parser");
const { Lexer, Parser, Evaluator, data } = await module("expressions");
const { truthy } = await module("expressions", "result.js");

// The github context of a run, with the fields a group may name.
function run(workflow, event, ref, id, headRef = "") {
  const fields = { workflow, event_name: event, ref, run_id: String(id), head_ref: headRef,
    ref_name: ref.replace(/^refs\/(heads|tags)\//, ""), repository: "owner/duplicates_simple" };
  const github = new data.Dictionary(...Object.entries(fields).map(([key, v]) => ({ key, value: new data.StringData(v) })));
  return { label: `${event} ${ref} (run ${id})`, context: new data.Dictionary({ key: "github", value: github }) };
}

// A setting's value for a run: a literal as it is, an expression
// evaluated in the run's context.
function evaluate(token, r) {
  if (!token.isExpression) return token.value;
  const expression = new Parser(new Lexer(token.expression).lex().tokens, ["github"], []).parse();
  return new Evaluator(expression, r.context).evaluate();
}

let failed = files.length === 0;
for (const file of files) {
  const { context, value } = parseWorkflow({ name: file, content: readFileSync(file, "utf8") }, new NoOperationTraceWriter());
  const template = await convertWorkflowTemplate(context, value);
  const errors = [];
  const name = ([...value.assertMapping("workflow")].find((p) => p.key.value === "name") || {}).value;
  const workflow = name ? name.value : file;
  for (const job of template.jobs.filter((j) => j.concurrency)) errors.push(`job ${job.id.value} has a concurrency of its own`);

  const settings = {};
  if (template.concurrency && template.concurrency.isString) settings.group = template.concurrency;
  else if (template.concurrency) for (const p of template.concurrency) settings[p.key.value] = p.value;
  if (settings.queue) errors.push("queue is set, which this does not read");
  // The service compares group names without regard to case.
  const group = (r) => {
    if (!settings.group) return null;
    const v = evaluate(settings.group, r);
    return (typeof v === "string" ? v : v.coerceString()).toLowerCase();
  };
  const cancels = (r) => {
    if (!settings["cancel-in-progress"]) return false;
    const v = evaluate(settings["cancel-in-progress"], r);
    return typeof v === "boolean" ? v : truthy(v);
  };

  const pushes = [];
  const push = template.events.push;
  if (push && (!push.tags || push.branches)) for (const branch of push.branches || ["main"]) pushes.push(run(workflow, "push", `refs/heads/${branch}`, 1001), run(workflow, "push", `refs/heads/${branch}`, 1002));
  if (push && push.tags) pushes.push(run(workflow, "push", "refs/tags/v1.0.0", 1003), run(workflow, "push", "refs/tags/v1.0.1", 1004));
  const pulls = template.events.pull_request
    ? [run(workflow, "pull_request", "refs/pull/7/merge", 2001, "topic"), run(workflow, "pull_request", "refs/pull/7/merge", 2002, "topic"),
       run(workflow, "pull_request", "refs/pull/8/merge", 2003, "topic")]
    : [];
  const said = [];
  for (const [i, a] of pushes.entries()) {
    for (const b of [...pushes.slice(i + 1), ...pulls]) {
      if (group(a) !== null && group(a) === group(b)) errors.push(`${a.label} and ${b.label} share group ${group(a)}: the newer cancels the older while it waits`);
    }
    if (cancels(a)) errors.push(`${a.label} cancels in progress, which only a pull request's run may`);
    said.push(`${a.label} ${group(a) === null ? "in no group" : `in group ${group(a)}`}`);
  }
  if (pulls.length > 0) {
    const [first, again, other] = pulls;
    if (group(first) === null || group(first) !== group(again)) errors.push(`${first.label} and ${again.label} are not in one group`);
    else if (!cancels(again)) errors.push(`${again.label} does not cancel ${first.label} in progress`);
    if (group(first) !== null && group(first) === group(other)) errors.push(`${first.label} and ${other.label} share group ${group(first)}`);
    for (const p of pulls) said.push(`${p.label} in group ${group(p)}${cancels(p) ? ", cancelling in progress" : ""}`);
  }
  for (const message of errors) console.log(`${file}: ${message}`);
  if (errors.length > 0) failed = true;
  else console.log(`${file}: ${said.join("; ")}`);
}
process.exit(failed ? 1 : 0);
