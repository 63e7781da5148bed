#pragma once
// The remote console window ("RCON"): the answers' list, the command box with
// its history keys, "Send", "Quit" and "Color filter". Its network side runs
// on a thread of its own (RconConsoleWorker). One console exists at a time;
// the window releases that claim when it closes.
#include "core/ServerInfo.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QThread;
class RconConsoleWorker;
class RconHistory;

class RconConsoleWindow : public QDialog {
    Q_OBJECT
public:
    // Opens on `server` (copied) and sends "status" at once.
    explicit RconConsoleWindow(const SERVER_INFO& server);
    ~RconConsoleWindow() override;

    QListWidget* Lines() const { return m_lines; }
    QLineEdit* CommandBox() const { return m_commandBox; }
    QPushButton* SendButton() const { return m_send; }
    QPushButton* QuitButton() const { return m_quit; }
    QCheckBox* ColorFilter() const { return m_colorFilter; }

    // The history every console of this run shares.
    static RconHistory& History();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void SendFromButton();
    void SendFromReturn();
    void ShowEntry(const std::string& entry);
    void Send(const QString& command);
    void AddPiece(const QByteArray& piece, bool none);
    // Disconnects, ends the network thread and releases the one-console claim.
    void Shutdown();

    QListWidget* m_lines = nullptr;
    QLineEdit* m_commandBox = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_quit = nullptr;
    QCheckBox* m_colorFilter = nullptr;
    QThread* m_thread = nullptr;
    RconConsoleWorker* m_worker = nullptr;
};
