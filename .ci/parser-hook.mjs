// Imported first by the scripts that load GitHub's workflow parser: it
// imports its JSON schemas without import attributes, which Node 20
// requires, so a load hook hands them over as JavaScript modules.
import { register } from "node:module";

const hook = `
export async function load(url, context, next) {
  if (url.endsWith(".json")) {
    const { source } = await next(url, { ...context, format: "json", importAttributes: { type: "json" } });
    return { format: "module", source: "export default " + source, shortCircuit: true };
  }
  return next(url, context);
}`;
register("data:text/javascript," + encodeURIComponent(hook));
