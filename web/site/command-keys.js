// The row of menu keys under the terminal: each letter, Backspace and
// Enter type as their keys would, and the number box sends its number as a
// line, so that the menu needs no system keyboard (a phone's hides).
const CODES = { enter: "\r", back: "\x7f" };

export function listenCommandKeys(row, type) {
  for (const button of row.querySelectorAll("button[data-type]")) {
    button.addEventListener("click", () => type(CODES[button.dataset.type] ?? button.dataset.type));
  }
  const form = row.querySelector("form");
  const box = form.querySelector("input");
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    type(`${box.value.trim()}\r`);
    box.value = "";
  });
}
