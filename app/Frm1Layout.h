// The main window's layout in twips (1440 to an inch, 15 to a pixel at 96
// dots per inch), shared by every front so that they cannot drift apart.

#ifndef ZENTROVA_APP_FRM1LAYOUT_H_
#define ZENTROVA_APP_FRM1LAYOUT_H_

namespace layout {

// A rectangle in twips from the client area's top left corner.
struct TwipsRect {
  int Left;
  int Top;
  int Width;
  int Height;
};

inline constexpr int kTwipsPerInch = 1440;

inline constexpr int kClientWidth = 8145;
inline constexpr int kClientHeight = 4215;
inline constexpr TwipsRect kTxtFile{120, 120, 6855, 285};
inline constexpr TwipsRect kCmdBrowse{7080, 120, 975, 255};
inline constexpr TwipsRect kCmdcheck{120, 480, 7935, 255};
inline constexpr TwipsRect kTxtIhfo{120, 840, 7935, 3255};

// A length in twips as pixels at dpi dots per inch, rounded to the nearest.
constexpr int TwipsToPixels(int twips, int dpi) { return (twips * dpi + kTwipsPerInch / 2) / kTwipsPerInch; }

}  // namespace layout

#endif  // ZENTROVA_APP_FRM1LAYOUT_H_
