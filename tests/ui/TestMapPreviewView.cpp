// The map preview square as painted: the fallback picture from the program's
// folder, nothing with the preview switched off, the status icon either way.
#include "WindowTestBase.h"

#include "ui/ClientArea.h"
#include "ui/ControlIds.h"
#include "ui/MapPreviewView.h"

#include <FreeImage.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MapPreviewViewTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A plain green unknownmap.png, so the test knows what was drawn.
        FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 24);
        RGBQUAD green{};
        green.rgbGreen = 200;
        FreeImage_FillBackground(bitmap, &green);
        FreeImage_Save(FIF_PNG, bitmap, (m_sandbox.ExeDir() + "/unknownmap.png").c_str(), 0);
        FreeImage_Unload(bitmap);
    }
    static QColor Centre(QWidget* widget)
    {
        const QImage image = widget->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
};

} // namespace

TEST_F(MapPreviewViewTest, FallbackPictureAndStatusIconWithPreviewOnAndOff)
{
    MainWindow& window = Open();
    MapPreviewView* preview = window.MapPreview();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(Centre(preview), QColor(0, 200, 0));
    // The starting name is reduced like any map name by the paint.
    EXPECT_EQ(preview->MapName(), "unknownmap");
    EXPECT_FALSE(window.StatusIcon()->pixmap().isNull());

    window.OnCommand(IDM_VIEW_MAP_PREVIEW); // off
    QApplication::processEvents();
    EXPECT_EQ(AppSettings.MapPreviewShow, 0);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_NE(Centre(preview), QColor(0, 200, 0)) << "nothing drawn with the preview off";
    EXPECT_TRUE(window.StatusIcon()->isVisible());
    EXPECT_FALSE(window.StatusIcon()->pixmap().isNull());
}
