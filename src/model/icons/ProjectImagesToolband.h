#pragma once

#include <QImage>

// The pictures of the library view's tool-band buttons, 24 points square, drawn in code on first
// use and kept: a plus (Create), a pencil (Edit), a clipboard with ticks (Inventory), a waste
// basket (Delete) and a globe under a magnifier (the online lookup).
namespace ProjectImages {

const QImage& picToolbandAdd();
const QImage& picToolbandAdd2x();
const QImage& picToolbandPencil();
const QImage& picToolbandPencil2x();
const QImage& picToolbandInventory();
const QImage& picToolbandInventory2x();
const QImage& picToolbandTrash();
const QImage& picToolbandTrash2x();
const QImage& picToolbandWebFinder();
const QImage& picToolbandWebFinder2x();

} // namespace ProjectImages
