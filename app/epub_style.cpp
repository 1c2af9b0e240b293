#include "app/epub_style.h"

namespace app {

namespace {

// Each page's text runs come as paragraphs of their own, so paragraphs have
// no space between them and read as running text; a picture or a page drawn
// whole fills the width.
constexpr std::string_view kMainCss = R"css(@charset "UTF-8";

body {
  margin: 0 8pt 0 0;
  padding: 0;
  font-family: serif;
  line-height: 1.3;
}

p {
  margin: 0;
  padding: 0;
  text-indent: 1.5em;
  text-align: justify;
}

.cover {
  width: 100%;
  padding: 0;
  margin: 0;
  border: none;
}

h1, h2, h3, h4, h5, h6 {
  margin: 1em 0 0.5em 0;
  text-align: left;
  font-weight: bold;
  page-break-after: avoid;
}

h1 { font-size: 1.6em; }
h2 { font-size: 1.4em; }
h3 { font-size: 1.2em; }
h4, h5, h6 { font-size: 1em; }

blockquote, .cite {
  margin: 0.5em 2em;
  font-style: italic;
}

.poem {
  margin: 1em 0 1em 2em;
}

.poem p {
  text-indent: 0;
  text-align: left;
}

.epigraph {
  margin: 1em 0 1em 40%;
  font-size: 0.9em;
  font-style: italic;
}

img {
  max-width: 100%;
  border: none;
}

div {
  margin: 0;
  padding: 0;
}

table {
  border-collapse: collapse;
  margin: 0.5em 0;
}

td, th {
  border: 1px solid #808080;
  padding: 0.2em 0.4em;
  vertical-align: top;
}
)css";

}  // namespace

std::string_view MainCss() { return kMainCss; }

}  // namespace app
