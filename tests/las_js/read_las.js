// Reads a LAS 2.0 file with las-js and prints what the LAS reader tests
// compare: the well name, each curve's mnemonic and unit, every data row.
// Lines: "WELL\t<name>", "CURVE\t<mnemonic>\t<unit>", "ROW\t<v>\t<v>...".
const fs = require('fs');
const { Las } = require('las-js');

(async () => {
  const las = new Las(fs.readFileSync(process.argv[2], 'utf8'), { loadFile: false });
  const well = await las.wellParams();
  const out = [];
  for (const key of ['WELL', 'UWI', 'API']) {
    if (well[key] && well[key].value && well[key].value !== 'none') { out.push('WELL\t' + well[key].value); break; }
  }
  const curves = await las.curveParams();
  for (const name of await las.header()) {
    const unit = curves[name] && curves[name].unit !== 'none' ? curves[name].unit : '';
    out.push('CURVE\t' + name + '\t' + unit);
  }
  for (const row of await las.data()) out.push('ROW\t' + row.join('\t'));
  process.stdout.write(out.join('\n') + '\n');
})().catch((e) => { process.stderr.write(String(e) + '\n'); process.exit(2); });
