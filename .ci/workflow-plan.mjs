// The workflows against the plan that their plan job wrote (its
// GITHUB_OUTPUT file), from the hosted homes that CMakePresets.json declares.
// usage: node .ci/workflow-plan.mjs PARSER_DIR OUTPUTS check RELEASE CI
//   fails where they part: a hosted home that no job builds from the plan,
//   on its runner, a job of the release that builds what is not declared or
//   has a matrix of its own, or a job whose REQUIRED_TESTS are its own list,
//   not the plan's;
// usage: node .ci/workflow-plan.mjs PARSER_DIR OUTPUTS tests FILE JOB
//   prints the job's REQUIRED_TESTS, one line for each that its matrix gives.
// Only the expressions that read the plan and the matrix are evaluated.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

const [dir, outputsFile, mode, ...args] = process.argv.slice(2);
const { parse } = createRequire(import.meta.url)(path.join(dir, "node_modules/yaml"));
const outputs = {};
for (const line of readFileSync(outputsFile, "utf8").split("\n")) {
  const at = line.indexOf("=");
  if (at > 0) outputs[line.slice(0, at)] = line.slice(at + 1);
}
const read = (file) => parse(readFileSync(file, "utf8"));

class Unread extends Error {}
// The value of one expression, for the matrix entry.
function value(expression, entry, where) {
  let m = /^matrix\.([\w-]+)$/.exec(expression);
  if (m) {
    if (!(m[1] in entry)) throw new Unread(`${where}: its matrix has no ${m[1]}`);
    return entry[m[1]];
  }
  m = /^fromJSON\(needs\.plan\.outputs\.(\w+)\)((?:\.[\w-]+|\['[\w-]+'\])*)$/.exec(expression);
  if (m) {
    if (!(m[1] in outputs)) throw new Unread(`${where}: the plan has no output ${m[1]}`);
    let v = JSON.parse(outputs[m[1]]);
    for (const [, dot, bracket] of m[2].matchAll(/\.([\w-]+)|\['([\w-]+)'\]/g)) {
      v = v == null ? undefined : v[dot || bracket];
    }
    if (v === undefined) throw new Unread(`${where}: the plan has no ${m[1]}${m[2]}`);
    return v;
  }
  throw new Unread(`${where}: \${{ ${expression} }} reads neither the plan nor the matrix`);
}
// A text with expressions in it, for the matrix entry; one expression alone
// keeps its value's type.
function evaluate(text, entry, where) {
  if (typeof text !== "string") return text;
  const whole = /^\$\{\{\s*(.*?)\s*\}\}$/.exec(text);
  if (whole) return value(whole[1], entry, where);
  return text.replace(/\$\{\{\s*(.*?)\s*\}\}/g, (_, e) => String(value(e, entry, where)));
}
const needsPlan = (job) => [].concat(job.needs || []).includes("plan");
// The matrix entries of a job: those of include, or one empty one.
function entries(file, name, job) {
  const where = `${file}, ${name}`;
  const raw = (job.strategy || {}).matrix;
  if (raw === undefined) return [{}];
  if (typeof raw === "string" && !needsPlan(job)) throw new Unread(`${where}: its matrix reads the plan, and it needs no plan`);
  const matrix = evaluate(raw, {}, where);
  const keys = Object.keys(matrix || {});
  if (keys.length !== 1 || keys[0] !== "include" || !Array.isArray(matrix.include)) {
    throw new Unread(`${where}: its matrix is not a list of include entries`);
  }
  return matrix.include;
}
// Each matrix entry's env value VARIABLE, and runs-on, of a job.
function each(file, name, job, variable) {
  const where = `${file}, ${name}`;
  const text = (job.env || {})[variable];
  if (typeof text === "string" && text.includes("needs.plan") && !needsPlan(job)) {
    throw new Unread(`${where}: its ${variable} reads the plan, and it needs no plan`);
  }
  return entries(file, name, job).map((entry) => ({
    value: text === undefined ? undefined : evaluate(text, entry, where),
    runner: evaluate(job["runs-on"], entry, where),
  }));
}

const problems = [];
if (mode === "tests") {
  const [file, name] = args;
  const job = (read(file).jobs || {})[name];
  if (!job) throw new Error(`${file}: no job ${name}`);
  const lists = [...new Set(each(file, name, job, "REQUIRED_TESTS").map((e) => e.value))];
  if (lists.some((list) => !list)) {
    console.log(`${file}, ${name}: no REQUIRED_TESTS`);
    process.exit(1);
  }
  process.stdout.write(lists.join("\n") + "\n");
  process.exit(0);
} else if (mode !== "check") {
  throw new Error(`no mode ${mode}: check or tests`);
}

const [releaseFile, ...others] = args;
const hosted = JSON.parse(outputs.hosted || "{}");
for (const file of [releaseFile, ...others]) {
  for (const [name, job] of Object.entries(read(file).jobs || {})) {
    const text = (job.env || {}).REQUIRED_TESTS;
    if (text === undefined) continue;
    if (!String(text).includes("${{")) {
      problems.push(`${file}, ${name}: its REQUIRED_TESTS are a list of its own, not the plan's`);
      continue;
    }
    try {
      each(file, name, job, "REQUIRED_TESTS");
    } catch (e) {
      if (!(e instanceof Unread)) throw e;
      problems.push(e.message);
    }
  }
}
// The release's jobs that build: each PACKAGES a hosted home declared for
// that job, on its runner, and each declared home built.
const release = read(releaseFile).jobs || {};
const built = new Set();
for (const [name, job] of Object.entries(release)) {
  if ((job.env || {}).PACKAGES === undefined) continue;
  if (typeof (job.strategy || {}).matrix !== "string") {
    problems.push(`${releaseFile}, ${name}: its matrix is its own, not the plan's`);
    continue;
  }
  let builds;
  try {
    builds = each(releaseFile, name, job, "PACKAGES");
  } catch (e) {
    if (!(e instanceof Unread)) throw e;
    problems.push(e.message);
    continue;
  }
  const declared = ((hosted[name] || {}).include || []);
  for (const { value: home, runner } of builds) {
    const entry = declared.find((h) => h.home === home);
    if (!entry) {
      problems.push(`${releaseFile}, ${name}: it builds ${home}, which CMakePresets.json does not declare as a hosted home of this job`);
    } else if (runner !== entry.runner) {
      problems.push(`${releaseFile}, ${name}: it builds ${home} on ${runner}, not on its declared runner ${entry.runner}`);
    } else {
      built.add(`${name} ${home}`);
    }
  }
}
for (const [name, matrix] of Object.entries(hosted)) {
  for (const { home } of matrix.include) {
    if (!built.has(`${name} ${home}`)) {
      problems.push(`${releaseFile}: the hosted home ${home} is declared for the job ${name}, which does not build it`);
    }
  }
}
for (const problem of new Set(problems)) console.log(problem);
if (problems.length > 0) process.exit(1);
console.log(`${releaseFile}: builds the hosted homes as declared, ${[...built].map((b) => b.split(" ")[1]).join(", ")}`);
console.log(`${[releaseFile, ...others].join(", ")}: every REQUIRED_TESTS from the plan`);
