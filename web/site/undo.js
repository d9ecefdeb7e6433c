// Undo, by the session typed again without its last command: where each
// command's input ends is what the program itself reported (the bytes of
// input it had taken when the command was done), so nothing of its reading
// is guessed here. An example typed at one click is undone whole. A session
// whose T or E drew random dates from the clock cannot be had again: its
// replay is only "the session without the last command", typed anew.
//
//   withoutLast(session) → {bytes, letters, exact} or null, where session is
//   {typed (the bytes sent), commands ([{letter, end}]), groups ([{start,
//   end}]), quit (ended after Q), live}; letters: what is left out

const CLOCKED = new Set(["T", "E"]);

export function withoutLast({ typed, commands, groups, quit, live }) {
  const ends = commands.map((c) => c.end);
  let first = commands.length;  // the first command left out
  let cut;
  let letters;
  if (quit) {
    // Q ends the run before it is reported: it is everything after the last one.
    cut = ends.length > 0 ? ends[ends.length - 1] : 0;
    letters = ["Q"];
  } else {
    if (commands.length === 0) {
      return null;
    }
    first = commands.length - 1;
    const group = groups.find((g) => g.start < ends[first] && ends[first] <= g.end);
    while (group && first > 0 && ends[first - 1] > group.start) {
      first--;
    }
    cut = first > 0 ? ends[first - 1] : 0;
    letters = commands.slice(first).map((c) => c.letter);
  }
  const rest = live && !quit ? typed.subarray(ends[ends.length - 1]) : new Uint8Array(0);
  const bytes = new Uint8Array(cut + rest.length);
  bytes.set(typed.subarray(0, cut));
  bytes.set(rest, cut);
  const exact = !commands.slice(0, first).some((c) => CLOCKED.has(c.letter));
  return { bytes, letters, exact };
}
