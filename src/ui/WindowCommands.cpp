/*
 * Runs the window's commands that open dialogs, add favorites or lead to a web page. The dialogs
 * are modal and live on the stack, yet exec() keeps handling events, so the program may begin to
 * end under them. The options and add-server commands therefore ask Exiting() before they touch
 * the lists again.
 */
#include "ui/WindowCommands.h"

#include "browse/FilterTree.h"
#include "browse/ServerSearch.h"
#include "browse/VisibleList.h"
#include "commands/AddFavorite.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Version.h"
#include "storage/Settings.h"
#include "ui/AddServerDialog.h"
#include "ui/ClientArea.h"
#include "ui/IconList.h"
#include "ui/MainWindow.h"
#include "ui/OpenInBrowser.h"
#include "ui/OptionsDialog.h"
#include "ui/ServerListModel.h"
#include "ui/TextTableModel.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kAboutIconSize = 32;

} // namespace

WindowCommands::WindowCommands(MainWindow& window) : QObject(&window), m_window(window) {}

void WindowCommands::ShowAbout()
{
    // The labels, layout and buttons are children of the dialog and go with it when the function
    // returns.
    QDialog about(&m_window);
    about.setWindowTitle("About");
    about.setWindowIcon(ProgramIcon());
    auto* layout = new QVBoxLayout(&about);
    auto* icon = new QLabel(&about);
    icon->setObjectName("programIcon");
    icon->setPixmap(ProgramIcon().pixmap(kAboutIconSize, kAboutIconSize));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* text = new QLabel(QString("<b>Valtorin</b> %1<br>A browser for the game servers of nine "
                                    "Quake III-family and idTech 4 shooters.<br><br>"
                                    "IP Geolocation by DB-IP (CC BY 4.0)<br>"
                                    "Silk icons by famfamfam (CC BY 3.0)")
                                .arg(VLTR_VERSION),
                            &about);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* link = new QLabel(QString("<a href=\"idHomePage\">Visit website for latest updates!</a>"), &about);
    link->setAlignment(Qt::AlignCenter);
    // The link carries an id instead of an address; the address is read from the settings at the
    // click.
    connect(link, &QLabel::linkActivated, &about, [](const QString& id) {
        if (id == "idHomePage")
            OpenInBrowser(QUrl(QString::fromUtf8(AppSettings.HomePageAddress)));
    });
    layout->addWidget(link);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
}

void WindowCommands::OpenOptionsDialog()
{
    // Copied before the dialog can change the setting, so that the column width is applied again
    // only on a real change.
    const auto shortCountryNames = AppSettings.ShortCountryNameEnable;
    OptionsDialog dialog(&m_window);
    dialog.exec();
    if (m_window.Exiting())
        return; // ended under the dialog: everything is saved and emptied already
    if (AppSettings.ShortCountryNameEnable != shortCountryNames)
        m_window.ApplyCountryColumnWidth();
    // Whatever the button: games may have been switched on or off.
    m_window.Client()->LayoutMainWindow();
    ReloadFilterTree();
    m_window.SetTransparency(AppSettings.Transparancy);
    // The current game may have been switched off in the dialog, or there may be none. Only an
    // active game within the table is selected again.
    const int current = g_currentGame;
    if (current >= 0 && current < MAX_GAMES && GameTable[current].Active) {
        m_window.SelectGame(current); // the reloaded tree highlights it again
        return;
    }
    // The old game's servers and players are taken away before the question, so they are not on
    // show while the user chooses another game.
    m_window.ServerModel()->Clear();
    m_window.PlayerModel()->Clear();
    m_window.SelectGame(m_window.AskForActiveGame());
}

void WindowCommands::OpenAddServerDialog()
{
    AddServerDialog dialog(&m_window);
    dialog.exec();
    if (m_window.Exiting())
        return; // no rebuild of lists the end has emptied
    if (dialog.Added())
        SetStatus(8, "Added server to Favorites!");
    // The rebuild starts whether or not a server was added; only the status text depends on that.
    InitilizeRedrawServerListThread();
}

void WindowCommands::AddFavoriteFromSearch()
{
    // The field's text is cut to the limit before use. An empty field opens the dialog instead,
    // and a negative index from the add ends the command with the list untouched.
    const QString text = m_window.SearchField()->currentText().left(static_cast<int>(SEARCH_TEXT_MAX));
    if (text.isEmpty()) {
        OpenAddServerDialog();
        return;
    }
    const int32_t index = AddFavoriteAddress(text.toStdString(), SEARCH_TEXT_MAX);
    if (index < 0)
        return;
    // The new server is refreshed by the index the add returned, then the list is redrawn to take
    // it in.
    RefreshAddedServer(index);
    m_window.RedrawServerList();
}

void WindowCommands::OpenDocumentation()
{
    // The address is read from the settings at each call, so a changed one takes effect without a
    // restart.
    OpenInBrowser(QUrl(QString::fromUtf8(AppSettings.DocumentationAddress)));
}
