// JPEG decoding through libjpeg with errors turned into exceptions, and the wiring-diagram
// viewer: a good, a cut-short and a missing picture, keys and dragging.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_jpeg.h"
#include "gui/shell/Gui_sch.h"
#include "platform/Pf_program_folder.h"

using namespace fulmora;

namespace {

// A picture whose left half is red and right half blue, encoded by libjpeg itself.
QByteArray encodeJpeg(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        const bool left = x < width / 2;
        row[std::size_t(x) * 3] = left ? 255 : 0;
        row[std::size_t(x) * 3 + 2] = left ? 0 : 255;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray data(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return data;
}

bool isNear(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

QString decodeError(const QByteArray& data)
{
    try {
        decodeJpeg(data);
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

}  // namespace

TEST(Jpeg, DecodesAGeneratedPicture)
{
    const QImage image = decodeJpeg(encodeJpeg(64, 48));
    ASSERT_EQ(image.size(), QSize(64, 48));
    EXPECT_TRUE(isNear(image.pixelColor(5, 5), Qt::red));
    EXPECT_TRUE(isNear(image.pixelColor(60, 40), Qt::blue));
}

TEST(Jpeg, CorruptCutShortAndMissingDataThrowInsteadOfEndingTheProgram)
{
    const QByteArray good = encodeJpeg(64, 48);
    EXPECT_FALSE(decodeError(good.left(good.size() - 40)).isEmpty()) << "cut inside the picture data";
    EXPECT_FALSE(decodeError(good.left(20)).isEmpty()) << "cut inside the headers";
    EXPECT_FALSE(decodeError("not a picture at all").isEmpty());
    EXPECT_FALSE(decodeError({}).isEmpty());
    EXPECT_THROW(loadJpegFile("/nonexistent/schKL790.jpg"), std::runtime_error);
}

TEST(Jpeg, OversizedHeaderIsRefusedBeforeDecoding)
{
    QByteArray big = encodeJpeg(16, 16);
    // The start-of-frame segment holds height and width as big-endian 16-bit numbers.
    const qsizetype sof = big.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    big[sof + 5] = char(0x9C);   // 40000 x 40000
    big[sof + 6] = char(0x40);
    big[sof + 7] = char(0x9C);
    big[sof + 8] = char(0x40);
    EXPECT_TRUE(decodeError(big).contains("too large")) << decodeError(big).toStdString();
}

class SchFormTest : public ::testing::Test {
protected:
    SchFormTest()
    {
        setProgramFolder(folder.path().toStdString());
        previousErrorBox = setErrorBoxHandler([this](const QString& text) { errorBoxes.append(text); });
    }
    ~SchFormTest() override
    {
        setErrorBoxHandler(previousErrorBox);
        setProgramFolder({});
    }
    void writePicture(const QByteArray& data)
    {
        QFile file(folder.filePath(TSchForm::kPictureName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    static void mouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), {});
        QCoreApplication::sendEvent(target, &event);
    }

    QTemporaryDir folder;
    QStringList errorBoxes;
    tErrorBoxHandler previousErrorBox;
};

TEST_F(SchFormTest, MissingPictureLeavesItEmptyAndSilent)
{
    TSchForm form;
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_TRUE(form.findChild<QLabel*>("SchIM")->pixmap().isNull());
}

TEST_F(SchFormTest, CutShortPictureEndsInTheErrorBoxAndTheWindowExists)
{
    const QByteArray good = encodeJpeg(200, 100);
    writePicture(good.left(good.size() / 2));
    TSchForm form;
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].contains(TSchForm::kPictureName));
    EXPECT_NE(form.findChild<QScrollArea*>("SchSB"), nullptr);
}

TEST_F(SchFormTest, KeysStepAFiftiethAndDragMovesOnlyAxesLargerThanTheWindow)
{
    writePicture(encodeJpeg(4000, 200));
    TSchForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(errorBoxes.isEmpty());
    auto* picture = form.findChild<QLabel*>("SchIM");
    auto* area = form.findChild<QScrollArea*>("SchSB");
    QScrollBar* h = area->horizontalScrollBar();
    QScrollBar* v = area->verticalScrollBar();
    EXPECT_EQ(picture->size(), QSize(4000, 200));

    QTest::keyClick(area, Qt::Key_Right);
    EXPECT_EQ(h->value(), 80);
    QTest::keyClick(area, Qt::Key_Right);
    QTest::keyClick(area, Qt::Key_Left);
    EXPECT_EQ(h->value(), 80);
    QTest::keyClick(area, Qt::Key_Left);
    QTest::keyClick(area, Qt::Key_Left);
    EXPECT_EQ(h->value(), 0) << "the bar keeps the position in range";
    QTest::keyClick(area, Qt::Key_PageDown);
    QTest::keyClick(area, Qt::Key_Down);
    EXPECT_EQ(v->value(), 0) << "a picture lower than the window does not scroll vertically";

    const QPoint start = picture->mapToGlobal(QPoint(300, 50));
    mouse(picture, QEvent::MouseButtonPress, start);
    mouse(picture, QEvent::MouseMove, start - QPoint(250, 40));
    EXPECT_EQ(h->value(), 250);
    EXPECT_EQ(v->value(), 0);
    mouse(picture, QEvent::MouseButtonRelease, start - QPoint(250, 40));
    mouse(picture, QEvent::MouseMove, start - QPoint(400, 0));
    EXPECT_EQ(h->value(), 250) << "moving after the release drags nothing";
    mouse(picture, QEvent::MouseButtonPress, start, Qt::RightButton);
    mouse(picture, QEvent::MouseMove, start - QPoint(100, 0));
    EXPECT_EQ(h->value(), 250) << "only the left button drags";

    QTest::keyClick(area, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), kMrCancel);
}
