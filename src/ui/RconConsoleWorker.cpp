/*
 * Runs one console session on the network thread, driven by that thread's event loop. Open
 * connects and puts a notifier on the socket, the notifier's signal leads to Receive, and the
 * session reports through ClearLines and AddLine, which pass the output on as signals. Close has
 * to run on the same thread, since it deletes the notifier.
 */
#include "ui/RconConsoleWorker.h"

#include "core/Text.h"
#include "storage/Settings.h"

#include <QSocketNotifier>

RconConsoleWorker::RconConsoleWorker(const SERVER_INFO& server) : m_server(server), m_session(*this)
{
    // The copy's list heads belong to the collection's record, not to us.
    m_server.pPlayers = nullptr;
    m_server.pServerRules = nullptr;
}

RconConsoleWorker::~RconConsoleWorker()
{
    StopWatching();
}

void RconConsoleWorker::Open()
{
    if (m_session.Connect(&m_server) != RCON_OK)
        return;
    m_notifier = new QSocketNotifier(m_session.Socket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RconConsoleWorker::Receive);
}

void RconConsoleWorker::Send(const QByteArray& command)
{
    const std::string_view text(command.constData(), static_cast<size_t>(command.size()));
    m_session.SendCommand(FieldText(m_server.szRconPassword), text);
    // A failed send closed the socket; its notifier goes with it.
    if (m_session.Socket() < 0)
        StopWatching();
}

void RconConsoleWorker::Close()
{
    StopWatching();
    m_session.Disconnect();
}

void RconConsoleWorker::StopWatching()
{
    // Deleting null does nothing, so this may run before Open, after a failed Open, or twice.
    delete m_notifier;
    m_notifier = nullptr;
}

void RconConsoleWorker::Receive()
{
    m_session.Receive(CurrentSocketTimeoutMs());
}

void RconConsoleWorker::ClearLines()
{
    emit LinesCleared();
}

void RconConsoleWorker::AddLine(const std::string* piece)
{
    // The null pointer becomes a flag, which keeps an answer without text distinct from an empty
    // piece.
    if (!piece) {
        emit PieceReceived({}, true);
        return;
    }
    emit PieceReceived(QByteArray(piece->data(), static_cast<qsizetype>(piece->size())), false);
}
