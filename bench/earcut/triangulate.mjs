// Reads a ring of points (one "x y" pair a line) from the file named on
// the command line, triangulates it with earcut and prints the number of
// triangles, the sum of their areas and the triangulation time in
// milliseconds (without the reading), one to a line.
import { readFileSync } from 'node:fs';
import earcut from 'earcut';

const text = readFileSync(process.argv[2], 'utf8');
const values = text.split(/\s+/).filter((s) => s.length > 0).map(Number);
const coordinates = Float64Array.from(values);
const start = process.hrtime.bigint();
const triangles = earcut(coordinates);
const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
let area = 0;
for (let i = 0; i < triangles.length; i += 3) {
  const a = 2 * triangles[i], b = 2 * triangles[i + 1], c = 2 * triangles[i + 2];
  area += Math.abs((coordinates[b] - coordinates[a]) * (coordinates[c + 1] - coordinates[a + 1]) -
                   (coordinates[b + 1] - coordinates[a + 1]) * (coordinates[c] - coordinates[a])) / 2;
}
console.log(triangles.length / 3);
console.log(area.toPrecision(17));
console.log(elapsed.toFixed(3));
