// The slow height's time per evaluation, fitted on the H's whose time its
// evaluations explain, and what a chain of a given height would take. Every
// command takes the page a while of its own (the message, the terminal, the
// next prompt drawn: about 10 ms), under which a short H's work hides; a
// long H's time is its work, the page's share of it a millisecond or so.
// Only H's well above the page's own cost say what an evaluation costs, and
// one alone says nothing of how far to trust it.
//
//   pageCost(entries)    the page's own cost of a command, the median time of
//                        those that leave the program almost nothing to do; or null
//   fitCost(entries)     {perEvaluation, overhead, spread, used, floor} or
//                        null: too few H's long enough
//   forecast(fit, h)     {ms, low, high} for the slow H of a chain of h
//                        dates, never below the page's own cost
//
// An entry is the stopwatch's: {letter, heightRecomputes, size, evaluations, ms}.

const LIGHT_WORK = 1e5;         // nodes or evaluations that take the program well under a millisecond
const ABOVE_PAGE_COST = 4;      // an H used in the fit takes at least this many times the page's cost
const LONG_WITHOUT_PAGE_COST = 200;  // ms, the same where the page's cost was never seen
const MIN_SPREAD = 1.1;         // the narrowest range a forecast is given, × and ÷

// Whether the program did next to nothing in this command: the page's time is its own.
function light({ letter, heightRecomputes, size, evaluations }) {
  switch (letter) {
    case "I": case "R": case "S":
      return true;
    case "H":
      return (heightRecomputes ? evaluations : size) <= LIGHT_WORK;
    case "D": case "C":
      return size <= 100;
    default:
      return false;
  }
}

const median = (xs) => {
  const sorted = [...xs].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

export function pageCost(entries) {
  const times = entries.filter(light).map((e) => e.ms);
  return times.length > 0 ? median(times) : null;
}

// The slow evaluations of a chain of h dates: 3 · 2^(h-1) - 1.
export const chainEvaluations = (h) => (h < 1 ? 0 : 3 * 2 ** (h - 1) - 1);

export function fitCost(entries) {
  const overhead = pageCost(entries);
  const floor = overhead === null ? LONG_WITHOUT_PAGE_COST : ABOVE_PAGE_COST * overhead;
  const used = entries.filter((e) => e.letter === "H" && e.heightRecomputes && e.evaluations > 0 && e.ms >= floor);
  if (used.length < 2) {
    return null;
  }
  // Each H's own time per evaluation, on a log scale: their spread is how
  // far one more H may stray.
  const logs = used.map((e) => Math.log(e.ms / e.evaluations));
  const mean = logs.reduce((sum, x) => sum + x, 0) / logs.length;
  const sd = Math.sqrt(logs.reduce((sum, x) => sum + (x - mean) ** 2, 0) / (logs.length - 1));
  const spread = Math.max(MIN_SPREAD, Math.exp(2 * sd * Math.sqrt(1 + 1 / logs.length)));
  return { perEvaluation: Math.exp(mean), overhead: overhead ?? 0, spread, used: used.length, floor };
}

export function forecast(fit, h) {
  const work = fit.perEvaluation * chainEvaluations(h);
  const atLeast = (ms) => Math.max(fit.overhead, ms);
  return { ms: atLeast(work), low: atLeast(work / fit.spread), high: atLeast(work * fit.spread) };
}
