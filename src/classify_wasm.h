// The WebAssembly SIMD128 classifier, for the page's module where the
// build has SIMD128: sixteen bytes to a compare (classify_lanes.h). The
// line rule runs its plain form beside it.
#pragma once

#if defined(__wasm_simd128__)
#include "classify_lanes.h"

#include <wasm_simd128.h>

struct WasmVectors {
  using Vector = v128_t;
  static constexpr bool quiet_in_lanes = true;
  static Vector load(const unsigned char *from) { return wasm_v128_load(from); }
  static void store(unsigned char *to, Vector v) { wasm_v128_store(to, v); }
  static Vector same(Vector bytes, unsigned char c) {
    return wasm_i8x16_eq(bytes, wasm_i8x16_splat(static_cast<int8_t>(c)));
  }
  static Vector none() { return wasm_i64x2_const(0, 0); }
  static Vector both(Vector a, Vector b) { return wasm_v128_and(a, b); }
  static Vector either(Vector a, Vector b) { return wasm_v128_or(a, b); }
  static Vector but_not(Vector a, Vector b) { return wasm_v128_andnot(a, b); }
  static bool any(Vector v) { return wasm_v128_any_true(v); }
  static uint64_t bits(Vector a, Vector b, Vector c, Vector d) {
    const auto of = [](Vector v) { return uint64_t{wasm_i8x16_bitmask(v)}; };
    return of(a) | of(b) << 16 | of(c) << 32 | of(d) << 48;
  }
};

using WasmClassifier = LaneClassifier<WasmVectors, Isa::scalar>;
#endif
