// Runs every NAME.tflite in a folder through the reference runtime, compiled to WebAssembly, on
// the float32 input in NAME.input, and writes output 0 to NAME.output (raw float32) with its
// shape in NAME.shape, or the failure to NAME.error.
//
// The WebAssembly runtime expects a browser worker. This loader gives it one: a global `self`
// with a `location`, an `importScripts` that evaluates the glue script, a `fetch` that reads
// local files, and no MessageChannel, so that it picks the single-threaded SIMD build.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const wasmDir = path.join(path.dirname(require.resolve('@tensorflow/tfjs-tflite/package.json')), 'wasm') + '/';

function localPath(url) {
  const text = String(url);
  return text.startsWith('file://') ? text.slice('file://'.length) : path.join(wasmDir, path.basename(text));
}

globalThis.self = globalThis;
self.location = { href: 'file://' + wasmDir, origin: 'file://' };
globalThis.MessageChannel = class {
  constructor() {
    throw new Error('this loader offers no worker threads');
  }
};
self.importScripts = (...urls) => {
  for (const url of urls) {
    const file = localPath(url);
    vm.runInThisContext(fs.readFileSync(file, 'utf8'), { filename: file });
  }
};
globalThis.fetch = async (url) => {
  const file = localPath(url);
  const type = file.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
  return new Response(fs.readFileSync(file), { headers: { 'Content-Type': type } });
};

const tf = require('@tensorflow/tfjs-core');
require('@tensorflow/tfjs-backend-cpu');
const tflite = require('@tensorflow/tfjs-tflite');

async function runCase(dir, name) {
  const base = path.join(dir, name);
  try {
    const bytes = fs.readFileSync(base + '.tflite');
    const model = await tflite.loadTFLiteModel(
        bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), { numThreads: 1 });
    const raw = fs.readFileSync(base + '.input');
    const values = new Float32Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.byteLength));
    const input = tf.tensor(values, model.inputs[0].shape, 'float32');
    let output = model.predict(input);
    if (!(output instanceof tf.Tensor)) output = Array.isArray(output) ? output[0] : Object.values(output)[0];
    const data = output.dataSync();
    fs.writeFileSync(base + '.output', Buffer.from(new Float32Array(data).buffer));
    fs.writeFileSync(base + '.shape', output.shape.join(' ') + '\n');
    tf.dispose([input, output]);
  } catch (e) {
    fs.writeFileSync(base + '.error', String(e && e.stack || e) + '\n');
  }
}

async function main() {
  const dir = process.argv[2];
  if (!dir) {
    console.error('usage: node oracle.js CASES_DIR');
    process.exit(2);
  }
  await tf.setBackend('cpu');
  tflite.setWasmPath(wasmDir);
  const names = fs.readdirSync(dir).filter((f) => f.endsWith('.tflite')).map((f) => f.slice(0, -'.tflite'.length));
  for (const name of names.sort()) await runCase(dir, name);
  console.error(`oracle: ran ${names.length} cases`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
