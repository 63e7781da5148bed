#pragma once
// The windows a join needs: the private-password dialog over the main window,
// and the main window hiding to the tray once the game runs. A join from a
// game link has no main window: the dialog stands alone and nothing hides.
#include "launch/JoinUi.h"

class MainWindow;

class GuiJoinUi : public JoinUi {
public:
    explicit GuiJoinUi(MainWindow* window);
    ~GuiJoinUi() override;

    bool AskPrivatePassword(SERVER_INFO& record) override;
    void HideToTray() override;

private:
    MainWindow* m_window;
};
