// Validates workflow files with GitHub's own workflow parser, the one its
// language server uses: the schema of every key, expressions, and jobs
// converted as the service converts them (needs, matrices, concurrency).
// usage: node .ci/workflow-parser.mjs PARSER_DIR FILE...
import "./parser-hook.mjs";
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import path from "node:path";

const [dir, ...files] = process.argv.slice(2);
const entry = path.join(dir, "node_modules/@actions/workflow-parser/dist/index.js");
const { parseWorkflow, convertWorkflowTemplate, NoOperationTraceWriter } = await import(pathToFileURL(entry).href);

let failed = files.length === 0;
for (const file of files) {
  const { context, value } = parseWorkflow({ name: file, content: readFileSync(file, "utf8") }, new NoOperationTraceWriter());
  let errors = context.errors.getErrors().map((e) => e.message);
  if (errors.length === 0 && value) {
    const converted = await convertWorkflowTemplate(context, value);
    errors = (converted.errors || []).map((e) => e.Message);
  } else if (!value) {
    errors.push("not read as a workflow");
  }
  for (const message of errors) console.log(`${file}: ${message}`);
  if (errors.length > 0) failed = true;
  else console.log(`${file}: valid`);
}
process.exit(failed ? 1 : 0);
