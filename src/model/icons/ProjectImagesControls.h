#pragma once

#include <QImage>

// The pictures of the drawn controls, drawn in code like the program's other own pictures, each with
// its double-resolution twin ("2x", twice the pixel size). Drawn on first use, safely from any
// thread, and shared afterwards.
namespace ProjectImages {

// The help button's face and pressed face: 21 by 21.
const QImage& imgHelpButton();
const QImage& imgHelpButton2x();
const QImage& imgHelpButtonPressed();
const QImage& imgHelpButtonPressed2x();

// The alert glyph: 16 by 16.
const QImage& picModernAlert16px();
const QImage& picModernAlert16px2x();

// The up and down arrows of a pop-up button: 7 by 10.
const QImage& picPopupArrows();
const QImage& picPopupArrows2x();

// The grip of a divider: 9 by 9.
const QImage& picResizeWidget();
const QImage& picResizeWidget2x();

// The pieces of the search box, 22 high: the left end (11 wide; 23 wide with the magnifier and the
// drop arrow), one column of the upper and lower edge (1 wide), and the right end (11 wide; 19 wide
// with the cancel cross, plain or pressed).
const QImage& picRoundLeft();
const QImage& picRoundLeft2x();
const QImage& picRoundLeftWithArrow();
const QImage& picRoundLeftWithArrow2x();
const QImage& picRoundMiddle();
const QImage& picRoundMiddle2x();
const QImage& picRoundRight();
const QImage& picRoundRight2x();
const QImage& picRoundRightClose();
const QImage& picRoundRightClose2x();
const QImage& picRoundRightPressed();
const QImage& picRoundRightPressed2x();

// The check boxes of styled lists, 14 by 14: ticked and empty, on light backgrounds ("Flat") and
// on dark ones ("Dark").
const QImage& picFlatCheckboxOn();
const QImage& picFlatCheckboxOn2x();
const QImage& picFlatCheckboxOff();
const QImage& picFlatCheckboxOff2x();
const QImage& imgDarkCheckboxCheckedNormal();
const QImage& imgDarkCheckboxCheckedNormal2x();
const QImage& imgDarkCheckboxUnCheckedNormal();
const QImage& imgDarkCheckboxUnCheckedNormal2x();

// The link mark at the end of a list row whose item has a web address: 14 by 14.
const QImage& picQuickLink();
const QImage& picQuickLink2x();

} // namespace ProjectImages
