/*
 * Carries out the updater's requests on the main window and owns the progress dialog, which exists
 * from OpenProgressWindow to CloseProgressWindow.
 */
#include "ui/UpdateWindowParts.h"

#include "ui/DownloadProgressDialog.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

UpdateWindowParts::UpdateWindowParts(MainWindow& window) : QObject(&window), m_window(window) {}

// Defined here because unique_ptr needs the complete dialog type to delete it.
UpdateWindowParts::~UpdateWindowParts() = default;

void UpdateWindowParts::OfferNewVersion()
{
    m_window.Command(IDC_NEW_VERSION)->setVisible(true);
}

// A second call replaces the dialog and destroys the earlier one, so a pointer from ProgressWindow
// must not be kept across it.
void UpdateWindowParts::OpenProgressWindow()
{
    // No owner: the main window stays usable while files come in.
    m_progress = std::make_unique<DownloadProgressDialog>();
    m_progress->Open();
}

void UpdateWindowParts::CloseProgressWindow()
{
    m_progress.reset();
}

void UpdateWindowParts::OpenWebPage(const std::string& address)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void UpdateWindowParts::CloseProgram()
{
    m_window.close();
}
