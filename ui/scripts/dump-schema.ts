// Prints the page's current schema as one SQL text (CR LF line ends, ending with the version
// pragma); with a path argument, writes it to that file instead. The host build compiles it in.

import { writeFileSync } from "node:fs";
import { finalSchemaSql } from "../src/core/schema";

const [out] = process.argv.slice(2);
if (out) writeFileSync(out, finalSchemaSql());
else process.stdout.write(finalSchemaSql());
