// The one diff helper of the web tests: where two byte strings first differ,
// with a little of both around it.
export function firstDifference(actual, expected, context = 60) {
  let at = 0;
  while (at < actual.length && at < expected.length && actual[at] === expected[at]) {
    at++;
  }
  const around = (b) => JSON.stringify(Buffer.from(b).subarray(Math.max(0, at - context), at + context)
    .toString("latin1"));
  return `first difference at byte ${at} (lengths ${actual.length} and ${expected.length}):\n` +
         `  got      ${around(actual)}\n  expected ${around(expected)}`;
}

// The scripted sessions file: [{program, name, input, output}], bytes in base64.
export function readSessions(text) {
  const sessions = JSON.parse(text).map((s) => ({
    ...s, input: Buffer.from(s.input, "base64"), output: Buffer.from(s.output, "base64"),
  }));
  if (sessions.length === 0) {
    throw new Error("the sessions file holds no sessions");
  }
  return sessions;
}
