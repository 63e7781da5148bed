#pragma once
// The network side of the remote console, on a thread of its own with its
// own event loop: the console session, and a socket notifier that reads each
// answer datagram as it arrives. The window talks to it through queued calls
// and hears from it through queued signals, so a slow or silent server never
// stalls the window.
#include "core/ServerInfo.h"
#include "rcon/RconSession.h"

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

class RconConsoleWorker : public QObject, private RconOutput {
    Q_OBJECT
public:
    // Keeps its own copy of the server record (address, game, password).
    explicit RconConsoleWorker(const SERVER_INFO& server);
    ~RconConsoleWorker() override;

public slots:
    // Opens the socket and starts watching it.
    void Open();
    // Sends one command with the record's password ("cls" clears the list).
    void Send(const QByteArray& command);
    // Stops watching and closes the socket.
    void Close();

signals:
    void LinesCleared();
    // One piece of an answer; `none` for an answer without text.
    void PieceReceived(const QByteArray& piece, bool none);

private:
    void ClearLines() override;
    void AddLine(const std::string* piece) override;
    void Receive();
    // The notifier goes before the socket it watches closes.
    void StopWatching();

    SERVER_INFO m_server;
    RconSession m_session;
    QSocketNotifier* m_notifier = nullptr;
};
