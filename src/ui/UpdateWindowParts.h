#pragma once
// What the update threads show in the window: the new-version button, the
// download progress window, the maker's web site, and the close once an
// installer has started. Everything here runs on the GUI thread.
#include <QObject>

#include <memory>
#include <string>

class DownloadProgressDialog;
class MainWindow;

class UpdateWindowParts : public QObject {
    Q_OBJECT
public:
    explicit UpdateWindowParts(MainWindow& window);
    ~UpdateWindowParts() override;

    void OfferNewVersion();
    // The progress window; opened by the first Open, gone after Close.
    DownloadProgressDialog* ProgressWindow() const { return m_progress.get(); }
    void OpenProgressWindow();
    void CloseProgressWindow();
    void OpenWebPage(const std::string& address);
    void CloseProgram();

private:
    MainWindow& m_window;
    std::unique_ptr<DownloadProgressDialog> m_progress;
};
