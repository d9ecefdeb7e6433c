// The examples a click types into the program as ordinary input: a chain
// of 25 dates, a random tree of 100 and a balanced tree of 31, each date an
// I command, after a C where the tree holds dates already.

const CHAIN = 25;
const RANDOM = 100;
const BALANCED = 31;

// The k-th day of 2001 that every month has (the 1st to the 28th).
const day = (k) => [1 + Math.floor(k / 28), 1 + (k % 28), 2001];

// Distinct dates of this century, drawn from random() in [0, 1).
function randomDates(count, random) {
  const seen = new Set();
  const dates = [];
  while (dates.length < count) {
    const date = [1 + Math.floor(random() * 12), 1 + Math.floor(random() * 28), 2000 + Math.floor(random() * 100)];
    if (!seen.has(date.join("/"))) {
      seen.add(date.join("/"));
      dates.push(date);
    }
  }
  return dates;
}

// Ranks 0 … count-1 in the order that builds a balanced tree: the middle
// one, then the middles of each half, level by level.
function middlesFirst(count) {
  const order = [];
  const halves = [[0, count - 1]];
  for (let at = 0; at < halves.length; at++) {
    const [low, high] = halves[at];
    if (low <= high) {
      const middle = Math.floor((low + high) / 2);
      order.push(middle);
      halves.push([low, middle - 1], [middle + 1, high]);
    }
  }
  return order;
}

const ranks = (count) => Array.from({ length: count }, (_, k) => k);

// The dates of example `name`, in the order they are typed.
export function exampleDates(name, random = Math.random) {
  switch (name) {
    case "chain": return ranks(CHAIN).map(day);
    case "random": return randomDates(RANDOM, random);
    case "balanced": return middlesFirst(BALANCED).map(day);
    default: throw new RangeError(`no example ${name}`);
  }
}

// The input that types example `name` into a program whose tree holds
// `size` dates: {text, inserts}, inserts the count of its I commands.
export function exampleInput(name, size, random = Math.random) {
  const dates = exampleDates(name, random);
  const inserts = dates.map(([m, d, y]) => `i\n${m}\n${d}\n${y}\n`).join("");
  return { text: (size > 0 ? "c\n" : "") + inserts, inserts: dates.length };
}

// Each button [data-example] of the group asks for its example.
export function listenExamples(group, chosen) {
  for (const button of group.querySelectorAll("button[data-example]")) {
    button.addEventListener("click", () => chosen(button.dataset.example));
  }
}
