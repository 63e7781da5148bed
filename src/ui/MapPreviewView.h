#pragma once
// The square with the current server's map picture. The picture is looked up
// and decoded on every paint (nothing decoded is kept); with the preview
// switched off nothing is drawn. Without a picture file the game's own level
// shot (from its pk3 archives) is shown.
#include <QLabel>

#include <string>

class MapPreviewView : public QLabel {
    Q_OBJECT
public:
    explicit MapPreviewView(QWidget* parent);
    ~MapPreviewView() override;

    // The window was initialised: no map yet.
    void ForgetMap();
    // A server became current: its map is the one shown from now on.
    void TakeCurrentServerMap();
    const std::string& MapName() const { return m_mapName; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_mapName;
};
