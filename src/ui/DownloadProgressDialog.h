#pragma once
// The small window that shows an update download: a line of text and a bar,
// no caption, centred on the screen. The update thread opens and closes it;
// the download's progress reaches it as queued calls.
#include <QDialog>

class QLabel;
class QProgressBar;

class DownloadProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit DownloadProgressDialog(QWidget* parent = nullptr);

    // "Connecting...", the bar at 1 of 0..50, shown centred.
    void Open();
    void SetRange(int low, int high);
    void Step();
    void SetPosition(int position);
    void SetText(const QString& text);

    QLabel* Text() const { return m_text; }
    QProgressBar* Bar() const { return m_bar; }

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
};
