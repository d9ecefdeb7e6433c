// Computes the exact law of the height off the page's main thread: n = 10,000
// takes a second or so. Answers {id, n} with {id, law} or {id, error}.
import { heightLaw } from "./law.js";

self.onmessage = (event) => {
  const { id, n } = event.data;
  try {
    const law = heightLaw(n);
    self.postMessage({ id, law }, [law.probabilities.buffer]);
  } catch (error) {
    self.postMessage({ id, error: String(error.message || error) });
  }
};
