#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// The contents of a Windows icon file (.ico) with one entry for each image, in the order given.
// Images of up to 255 pixels each way are stored as 32-bit bitmaps with alpha and a mask
// (read by every Windows that shows alpha icons), larger ones as PNG (read since Windows
// Vista). Each image at most 256 x 256 pixels.
QByteArray EncodeIcoFile(const QList<QImage>& images);
