// Making the page's elements, HTML and SVG: one helper each.

const SVG_NS = "http://www.w3.org/2000/svg";

// <name class="className">text</name>; className and text may be left out.
export function element(name, className, text) {
  const e = document.createElement(name);
  if (className) {
    e.className = className;
  }
  if (text !== undefined) {
    e.textContent = text;
  }
  return e;
}

// <name class="className">...content</name>: text and elements in turn.
export function composed(name, className, ...content) {
  const e = element(name, className);
  e.append(...content);
  return e;
}

// An entry of a key to colours: <span><i class="swatchClass"></i>...content</span>,
// the swatch coloured by the style and left out of what is read aloud.
export function keyEntry(swatchClass, ...content) {
  const swatch = element("i", swatchClass);
  swatch.setAttribute("aria-hidden", "true");
  return composed("span", "", swatch, ...content);
}

// An SVG element with its attributes and, if given, its text.
export function svg(name, attributes = {}, text) {
  const e = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) {
    e.setAttribute(key, value);
  }
  if (text !== undefined) {
    e.textContent = text;
  }
  return e;
}
