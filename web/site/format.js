// How the page writes a number, a count of dates and a duration: one way
// each, for every part of the page.

// 1234567 as "1,234,567".
export const grouped = (n) => n.toLocaleString("en-US");

// "1 date", "1,000 dates".
export const datesText = (n) => `${grouped(n)} ${n === 1 ? "date" : "dates"}`;

// Three significant digits (two below a millisecond), then minutes:
// "0.05 ms", "12.3 ms", "1.23 s", "2 min 5 s".
export function durationText(ms) {
  if (ms < 1) {
    return `${+ms.toPrecision(2)} ms`;
  }
  if (ms < 1000) {
    return `${+ms.toPrecision(3)} ms`;
  }
  if (ms < 60000) {
    return `${+(ms / 1000).toPrecision(3)} s`;
  }
  // Rounded to the second before it is split, so 119.6 s reads "2 min 0 s".
  const seconds = Math.round(ms / 1000);
  return `${grouped(Math.floor(seconds / 60))} min ${seconds % 60} s`;
}
