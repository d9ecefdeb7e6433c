// Scrolls an element into view only when part of it is off screen: what the
// reader already sees stays where it is.
export function bringIntoView(element) {
  const box = element.getBoundingClientRect();
  if (box.top < 0 || box.bottom > window.innerHeight) {
    element.scrollIntoView({ block: "nearest" });
  }
}
