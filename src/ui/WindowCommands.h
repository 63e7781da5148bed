#pragma once
// The window's own commands that open something: the About box, the options
// and add-server dialogs, the search bar's add-to-favourites, the
// documentation page.
#include <QObject>

class MainWindow;

class WindowCommands : public QObject {
    Q_OBJECT
public:
    explicit WindowCommands(MainWindow& window);

    void ShowAbout();
    // The options dialog; whatever the button, the games shown follow it.
    void OpenOptionsDialog();
    void OpenAddServerDialog();
    // Adds the address typed into the search field to the favourites (the
    // add-server dialog when the field is empty).
    void AddFavoriteFromSearch();
    void OpenDocumentation();

private:
    MainWindow& m_window;
};
