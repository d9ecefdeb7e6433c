// The exact law of the height H_n of a binary search tree built from n
// distinct keys inserted in random order, by the direct recurrence on
// F_h(n) = P(H_n <= h):
//
//   F_0(0) = 1, F_0(n) = 0 for n > 0, F_h(0) = 1,
//   n F_h(n) = sum_{k=0..n-1} F_{h-1}(k) F_{h-1}(n-1-k)
//
// (the root's rank k is uniform and both subtrees are again random). One
// level costs about n^2/4 multiply-adds, so n = 10,000 takes a second or two:
// the page runs this in a worker.

// The largest n the page computes the law for.
export const LAW_LIMIT = 10000;

// Past this the remaining tail, P(H_n > h), is below what float64 resolves
// next to 1, and the levels above it add nothing.
const TAIL = 1e-16;

// {n, probabilities, mean, sd}: probabilities[h] = P(H_n = h) for h = 0 up to
// the last height with any weight; mean = E[H_n] and sd its standard
// deviation.
export function heightLaw(n) {
  if (!Number.isInteger(n) || n < 0) {
    throw new RangeError(`n must be a whole number >= 0, not ${n}`);
  }
  let previous = new Float64Array(n + 1);
  previous[0] = 1;
  const cdf = [previous[n]];
  for (let h = 1; h <= n && 1 - cdf[h - 1] > TAIL; h++) {
    const next = new Float64Array(n + 1);
    next[0] = 1;
    // A tree of m keys has height at most m and holds at most 2^h - 1 keys
    // within height h, so only the sizes between need the sum.
    const top = h >= 31 ? n : Math.min(n, 2 ** h - 1);
    for (let m = 1; m <= top; m++) {
      if (m <= h) {
        next[m] = 1;
        continue;
      }
      // Symmetric in k and m-1-k: half the terms, twice.
      const last = m - 1;
      let sum = 0;
      let k = 0;
      for (let j = last; k < j; k++, j--) {
        sum += previous[k] * previous[j];
      }
      sum *= 2;
      if (k === last - k) {
        sum += previous[k] * previous[k];
      }
      next[m] = Math.min(1, sum / m);
    }
    previous = next;
    cdf.push(previous[n]);
  }
  const probabilities = new Float64Array(cdf.length);
  let mean = 0;
  for (let h = 0; h < cdf.length; h++) {
    probabilities[h] = Math.max(0, cdf[h] - (h > 0 ? cdf[h - 1] : 0));
    // E[H] = sum over h of P(H > h): no cancellation in the sum.
    mean += 1 - cdf[h];
  }
  let variance = 0;
  for (let h = 0; h < probabilities.length; h++) {
    variance += probabilities[h] * (h - mean) ** 2;
  }
  return { n, probabilities, mean, sd: Math.sqrt(variance) };
}
