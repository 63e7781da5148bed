/*
 * Keeps the map's name between calls and turns it into a picture when painting. ForgetMap and
 * TakeCurrentServerMap change the name and ask for a repaint; paintEvent then joins it with the
 * current game's table entry and the program's folders in one request. The constructor hooks the
 * level shot index and the destructor unhooks it.
 */
#include "ui/MapPreviewView.h"

#include "core/GameTable.h"
#include "core/Paths.h"
#include "protocol/ServerDetails.h"
#include "storage/Settings.h"
#include "update/LevelShots.h"
#include "update/MapPreview.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPainter>

MapPreviewView::MapPreviewView(QWidget* parent) : QLabel(parent)
{
    setObjectName("mapPreview");
    ForgetMap();
    // A game folder's level shots become known in the background: paint again then.
    QPointer<MapPreviewView> self(this);
    // The repaint is queued to the application's thread, and `self` is tested there, where the
    // widget is destroyed, so a late call finds null.
    GameLevelShots().SetIndexReadyHandler([self] {
        QMetaObject::invokeMethod(
            qApp, [self] { if (self) self->update(); }, Qt::QueuedConnection);
    });
}

MapPreviewView::~MapPreviewView()
{
    GameLevelShots().SetIndexReadyHandler({});
}

void MapPreviewView::ForgetMap()
{
    m_mapName = kUnknownMapPicture;
    update();
}

void MapPreviewView::TakeCurrentServerMap()
{
    SERVER_INFO current{};
    // Without a current server the old name stays.
    if (GetCurrentServer(current))
        m_mapName = GetCurrentServerTexts().szMapName;
    update();
}

void MapPreviewView::paintEvent(QPaintEvent*)
{
    if (!AppSettings.MapPreviewShow)
        return;
    const int game = g_currentGame.load();
    SERVER_INFO current{};
    const bool silent = GetCurrentServer(current) && current.dwPing == 9999;
    const bool known = game >= 0 && game < MAX_GAMES;
    MapPreviewRequest request{&m_mapName,
                              silent,
                              known ? GameTable[game].MapPreview : "",
                              g_szCommonDataFolder,
                              g_szExeFolder,
                              known ? GameFolderOf(GameTable[game].Path) : "",
                              &GameLevelShots()};
    Picture24 picture;
    if (!LoadMapPreview(request, picture))
        return;
    // QImage borrows the pixels, so `picture` must outlive the drawing. The row length is given
    // because rows are packed: 5 pixels take 15 bytes, not 16.
    const QImage image(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
                       QImage::Format_RGB888);
    QPainter painter(this);
    painter.drawImage(rect(), image);
}
