// The text-extraction settings a document carries for its page-text service, copied into a text
// funnel before every extraction.
#pragma once

namespace pdf {

struct RADOExtractionOptions {
  double WordGap = 0.7;
  bool IgnoreFont = false;
  bool IgnoreColor = false;
  bool IgnoreBlocks = false;
  bool SortBlocks = false;
  bool HasArea = false;
  // The area in points, page space with y upwards: Top is its upper edge.
  double AreaLeft = 0.0;
  double AreaTop = 0.0;
  double AreaWidth = 0.0;
  double AreaHeight = 0.0;
  bool OutputCMYK = false;
  bool IgnoreDescenders = false;
  bool IgnoreOverlaps = false;
  bool IgnoreDuplicates = false;
  // Page units per column and per row of the character layout.
  double HorzScaleFactor = 5.0;
  double VertScaleFactor = 8.0;
};

}  // namespace pdf
