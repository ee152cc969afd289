#pragma once
// The look the collection viewers give their HTML pages: window-coloured background,
// "Arial" 10 in the button-text colour unless the user chose a font of their own,
// "Courier New" for preformatted text and blue links.

class TZylObjectViewHTML;

void ZylApplyViewHtmlSettings(TZylObjectViewHTML* view);
