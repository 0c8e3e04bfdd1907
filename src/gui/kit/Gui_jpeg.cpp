#include "gui/kit/Gui_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <jerror.h>

#include <QFileInfo>

#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_read_file.h"

namespace fulmora {

namespace {

struct sJpegErrors {
    jpeg_error_mgr base;   // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf resume;
    char reason[JMSG_LENGTH_MAX];
};

[[noreturn]] void failDecoding(j_common_ptr info)
{
    auto* errors = reinterpret_cast<sJpegErrors*>(info->err);
    info->err->format_message(info, errors->reason);
    std::longjmp(errors->resume, 1);
}

// Warnings are ignored as usual, except a file cut short: libjpeg would fill the missing part
// with grey and call the picture good.
void onJpegMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) failDecoding(info);
}

bool isTooLarge(const jpeg_decompress_struct& info)
{
    return info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(kMaxJpegSide)
           || info.image_height > unsigned(kMaxJpegSide)
           || qint64(info.image_width) * info.image_height > kMaxJpegPixels;
}

// Kept free of objects with destructors: libjpeg leaves through longjmp, which runs none.
bool readJpeg(const QByteArray* data, QImage* image, char* reason)
{
    jpeg_decompress_struct info;
    sJpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = failDecoding;
    errors.base.emit_message = onJpegMessage;
    if (setjmp(errors.resume) != 0) {
        jpeg_destroy_decompress(&info);
        std::memcpy(reason, errors.reason, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data->constData()), static_cast<unsigned long>(data->size()));
    jpeg_read_header(&info, TRUE);
    if (isTooLarge(info)) {
        std::snprintf(reason, JMSG_LENGTH_MAX, "picture of %u x %u pixels is too large", info.image_width,
                      info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (image->isNull()) {
        std::snprintf(reason, JMSG_LENGTH_MAX, "not enough memory for the picture");
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

QImage decodeJpeg(const QByteArray& data)
{
    if (data.size() > kMaxJpegFileBytes) throw std::runtime_error("JPEG data too large");
    QImage image;
    char reason[JMSG_LENGTH_MAX] = {};
    if (!readJpeg(&data, &image, reason)) throw std::runtime_error(reason);
    return image;
}

QImage loadJpegFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const sFileBytes file = readWholeFile(path.toStdString(), std::size_t(kMaxJpegFileBytes));
    switch (file.refusal) {
    case eFileRefusal::kNone: break;
    case eFileRefusal::kMissing:
    case eFileRefusal::kUnreadable:
        // TRANSLATORS: %1 is the picture's file name, %2 the reason.
        throw std::runtime_error(translate("Cannot open the picture %1: %2")
                                     .arg(name, QString::fromStdString(file.error.message()))
                                     .toStdString());
    case eFileRefusal::kTooLarge:
        throw std::runtime_error(translate("Cannot read the picture %1: the file is too large").arg(name).toStdString());
    case eFileRefusal::kNotRegular:
        throw std::runtime_error(fileRefusalText(path, file.refusal, std::size_t(kMaxJpegFileBytes)).toStdString());
    }
    const QByteArray data = QByteArray::fromRawData(file.bytes.data(), qsizetype(file.bytes.size()));
    try {
        return decodeJpeg(data);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(
            translate("Cannot read the picture %1: %2").arg(name, QString::fromUtf8(e.what())).toStdString());
    }
}

}  // namespace fulmora
