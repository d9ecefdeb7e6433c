// How the page writes a number, a count of dates and a duration: one way
// each, for every part of the page. A duration's figures and units are held
// together by no-break spaces, so that a line never parts them.

const NBSP = "\u00a0";

// 1234567 as "1,234,567".
export const grouped = (n) => n.toLocaleString("en-US");

// A count and what it counts: "1 visit", "1,000 visits", "2 H's".
export const counted = (n, one, many = `${one}s`) => `${grouped(n)} ${n === 1 ? one : many}`;

// "1 date", "1,000 dates".
export const datesText = (n) => counted(n, "date");

// "3,070" while a double holds the count exactly, "about 1.2 × 10^18" past that.
export function countText(x) {
  if (Number.isSafeInteger(x)) {
    return grouped(x);
  }
  const [mantissa, exponent] = x.toExponential(3).split("e");
  return `about ${mantissa} × 10^${Number(exponent)}`;
}

// A real with this many digits after the point ("9.5000"), or this many
// significant ones ("0.1200").
export const decimals = (x, digits) => x.toFixed(digits);
export const significant = (x, digits) => x.toPrecision(digits);

// How often the slow height evaluates a date 2^doublings times: "once",
// "twice", "8 times", "2^60 times".
export function timesText(doublings) {
  if (doublings === 0) {
    return "once";
  }
  if (doublings === 1) {
    return "twice";
  }
  return doublings <= 52 ? `${grouped(2 ** doublings)} times` : `2^${doublings} times`;
}

const MINUTE = 60;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const YEAR = 365 * DAY;

// Two units, the larger first: "2 min 5 s", "3 h 0 min", "4 days 1 h".
function twoUnits(seconds, large, largeName, small, smallName) {
  const whole = Math.round(seconds / small);
  const per = large / small;
  const many = Math.floor(whole / per);
  const name = largeName === "day" ? (many === 1 ? " day" : " days") : ` ${largeName}`;
  return `${grouped(many)}${name.replace(" ", NBSP)} ${whole % per}${NBSP}${smallName}`;
}

// Three significant digits (two below a millisecond), then minutes, hours,
// days and years: "0.05 ms", "12.3 ms", "1.23 s", "2 min 5 s", "3 h 25 min",
// "4 days 3 h", "45 years". Each is rounded in its smaller unit before it is
// split, so 119.6 s reads "2 min 0 s".
export function durationText(ms) {
  const seconds = ms / 1000;
  if (ms < 1) {
    return `${+ms.toPrecision(2)}${NBSP}ms`;
  }
  if (ms < 1000) {
    return `${+ms.toPrecision(3)}${NBSP}ms`;
  }
  if (seconds < 59.95) {
    return `${+seconds.toPrecision(3)}${NBSP}s`;
  }
  if (seconds < HOUR - 0.5) {
    return twoUnits(seconds, MINUTE, "min", 1, "s");
  }
  if (seconds < DAY - MINUTE / 2) {
    return twoUnits(seconds, HOUR, "h", MINUTE, "min");
  }
  if (seconds < YEAR) {
    return twoUnits(seconds, DAY, "day", HOUR, "h");
  }
  return `${grouped(+(seconds / YEAR).toPrecision(3))}${NBSP}years`;
}
