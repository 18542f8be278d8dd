// Every file or folder of the clone that a document names in a command block or a code span
// exists: node named-files.mjs ROOT FILE.md... prints each missing one as FILE:LINE: PATH and
// exits 1 if there is one.
//
// A word is taken as a path of the clone when its first segment is a top-level entry of the clone
// (scripts/run, tests/e2e/run, src/shell/backend.hpp, ./scripts/test); it is found from the
// clone's top or from the document's own folder (a project's README names its own files). Paths into build folders
// (build/...) are what a build makes, and words with a placeholder in them (BUILD, TARGET, *,
// <preset>, {16,24}, …) stand for many paths: neither is checked.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { remark } from 'remark';
import remarkGfm from 'remark-gfm';
import { visit } from 'unist-util-visit';

const [root, ...documents] = process.argv.slice(2);
if (!root || documents.length === 0) {
  console.error('usage: node named-files.mjs ROOT FILE.md...');
  process.exit(2);
}

const topLevel = new Set(readdirSync(root).filter((name) => name !== 'build' && !name.startsWith('.')));
const placeholder = /[*<>{}…%$]|(^|\/)[A-Z][A-Z0-9_]+(\/|\.|$)/;
const pathLike = /^(\.\/)?[\w.@-]+(\/[\w.@+-]+)*\/?$/;

// The words of a command or a span that name a path of the clone, cleaned of quotes and
// punctuation around them.
function namedPaths(text) {
  return text
    .split(/[\s=]+/)
    .map((word) => word.replace(/^["'`(]+|["'`),:;.]+$/g, ''))
    .filter((word) => word.includes('/') && pathLike.test(word) && !placeholder.test(word))
    .filter((word) => topLevel.has(word.replace(/^\.\//, '').split('/')[0]));
}

const parser = remark().use(remarkGfm);
let missing = 0;
for (const document of documents) {
  const tree = parser.parse(readFileSync(document, 'utf8'));
  visit(tree, ['code', 'inlineCode'], (node) => {
    const lines = node.value.split('\n');
    lines.forEach((line, index) => {
      // A comment in a command block is prose: what it names is checked as a span would be.
      for (const named of namedPaths(line)) {
        if (!existsSync(path.join(root, named)) && !existsSync(path.join(path.dirname(document), named))) {
          const at = node.position.start.line + (node.type === 'code' ? index + 1 : 0);
          console.log(`${document}:${at}: ${named} does not exist`);
          missing += 1;
        }
      }
    });
  });
}
process.exit(missing === 0 ? 0 : 1);
