#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace fulmora {

// Pictures larger than this are refused before any pixel memory is taken.
constexpr int kMaxJpegSide = 32767;
constexpr qint64 kMaxJpegPixels = 50'000'000;
constexpr qint64 kMaxJpegFileBytes = 256 * 1024 * 1024;

// Decodes a JPEG picture with libjpeg. Corrupt data, a file cut short, an unsupported colour
// space or an oversized picture throw std::runtime_error with libjpeg's reason; libjpeg's own
// reaction to corrupt data would be to end the whole program.
QImage decodeJpeg(const QByteArray& data);
// The same for a file; a file that is missing, unreadable or no regular file throws too.
QImage loadJpegFile(const QString& path);

}  // namespace fulmora
