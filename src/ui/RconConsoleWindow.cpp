/*
 * Builds the remote console dialog and carries text between its widgets and a worker object that
 * lives on a second thread. Commands leave through queued calls made by Send, and answers return
 * as queued signals that end in AddPiece, so neither direction makes the window wait for the
 * network. Lines sent by the button or by Return also go into a history shared between consoles.
 * The thread has to end before the window does, so both done and the destructor lead to Shutdown,
 * whose second run does nothing.
 */
#include "ui/RconConsoleWindow.h"

#include "rcon/RconHistory.h"
#include "rcon/RconPacket.h"
#include "rcon/RconStart.h"
#include "ui/DialogPlacement.h"
#include "ui/RconConsoleWorker.h"
#include "ui/ShownText.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The most a command line may hold.
constexpr int kCommandMax = 126;

const char* const kHelpText = "cls - Clear Screen        config - Shows server configs\n"
                              "kick <player name>        status - Shows players\n"
                              "ref - Show referee commands";

QFont ConsoleFont()
{
    QFont font("Terminal", 8);
    font.setStyleHint(QFont::TypeWriter); // a fixed-pitch stand-in where Terminal is missing
    return font;
}

} // namespace

// A function-local static, built at first use and kept until the program ends, so entries outlive
// the window that stored them.
RconHistory& RconConsoleWindow::History()
{
    static RconHistory history;
    return history;
}

// Open and the first "status" are queued to the same thread and therefore run there in that order.
// The worker's signals are connected before the thread starts, so no early answer is lost.
RconConsoleWindow::RconConsoleWindow(const SERVER_INFO& server)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("RCON");
    BuildWidgets();

    m_thread = new QThread(this);
    m_thread->setObjectName("RCON console");
    // It gets no parent, because Qt does not move an object with a parent to another thread. The
    // thread's finished signal deletes it instead.
    m_worker = new RconConsoleWorker(server);
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &RconConsoleWorker::LinesCleared, m_lines, &QListWidget::clear);
    connect(m_worker, &RconConsoleWorker::PieceReceived, this, &RconConsoleWindow::AddPiece);
    m_thread->start();
    // The program may end with the console open; its thread ends first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QDialog::reject);

    History().StartBrowsing();
    resize(560, 420);
    CenterOnScreen(this);
    QMetaObject::invokeMethod(m_worker, &RconConsoleWorker::Open, Qt::QueuedConnection);
    m_commandBox->setFocus();
    Send("status");
}

RconConsoleWindow::~RconConsoleWindow()
{
    Shutdown();
}

void RconConsoleWindow::BuildWidgets()
{
    setFont(ConsoleFont());
    auto* layout = new QVBoxLayout(this);
    m_lines = new QListWidget(this);
    m_lines->setObjectName("1068");
    layout->addWidget(m_lines, 1);

    auto* commandRow = new QHBoxLayout;
    m_commandBox = new QLineEdit(this);
    m_commandBox->setObjectName("1066");
    m_commandBox->setMaxLength(kCommandMax);
    // The filter sees keys before the line edit does, which lets it take Return, Tab and the
    // arrows for itself.
    m_commandBox->installEventFilter(this);
    commandRow->addWidget(m_commandBox, 1);
    m_send = new QPushButton("Send", this);
    m_send->setDefault(true);
    commandRow->addWidget(m_send);
    layout->addLayout(commandRow);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(new QLabel(kHelpText, this), 1);
    m_colorFilter = new QCheckBox("Color filter", this);
    m_colorFilter->setObjectName("1000");
    bottomRow->addWidget(m_colorFilter);
    m_quit = new QPushButton("Quit", this);
    // Buttons in a dialog are auto-default unless told otherwise; this keeps Return from pressing
    // "Quit" when it has the focus.
    m_quit->setAutoDefault(false);
    bottomRow->addWidget(m_quit);
    layout->addLayout(bottomRow);

    connect(m_send, &QPushButton::clicked, this, &RconConsoleWindow::SendFromButton);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

// The command is copied into the queued call as Latin-1 bytes, so characters outside Latin-1 do
// not survive. Nothing is reported back here about whether it was sent.
void RconConsoleWindow::Send(const QString& command)
{
    if (!m_worker)
        return; // closing
    QMetaObject::invokeMethod(m_worker, "Send", Qt::QueuedConnection, Q_ARG(QByteArray, command.toLatin1()));
}

// StoreSent is called even when the box is empty, though only a non-empty text goes to the worker.
// SendFromReturn stores nothing for an empty box.
void RconConsoleWindow::SendFromButton()
{
    const QString text = m_commandBox->text();
    History().StoreSent(text.toLatin1().toStdString());
    m_commandBox->clear();
    if (!text.isEmpty())
        Send(text);
}

void RconConsoleWindow::SendFromReturn()
{
    const QString text = m_commandBox->text();
    m_commandBox->clear();
    if (text.isEmpty())
        return;
    History().StoreEntered(text.toLatin1().toStdString());
    Send(text);
}

void RconConsoleWindow::ShowEntry(const std::string& entry)
{
    m_commandBox->setText(QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size())));
    m_commandBox->end(false);
}

// Keys act on release, and their presses are swallowed so that neither the line edit nor the
// dialog reacts to them. F1 sends the text but, unlike Return, neither clears the box nor stores
// the line.
bool RconConsoleWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_commandBox || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (event->type() == QEvent::KeyPress) {
        // Return acts when released; its press must not also press "Send".
        return enter || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Tab;
    }
    // A held key gives releases marked as auto-repeat. Skipping them makes one long hold of Up
    // step the history once, at the real release.
    if (key->isAutoRepeat())
        return false;
    if (enter)
        SendFromReturn();
    else if (key->key() == Qt::Key_Up)
        ShowEntry(History().Older());
    else if (key->key() == Qt::Key_Down)
        ShowEntry(History().Newer());
    else if (key->key() == Qt::Key_F1)
        Send(m_commandBox->text());
    else
        return false;
    return true;
}

// A null pointer tells RconConsoleLine that the answer had no text. The colour filter is read as
// each piece arrives, so toggling it leaves lines already listed as they are.
void RconConsoleWindow::AddPiece(const QByteArray& piece, bool none)
{
    const std::string text = piece.toStdString();
    const std::string line = RconConsoleLine(none ? nullptr : &text, m_colorFilter->isChecked());
    m_lines->addItem(ShownText(line));
    m_lines->scrollToBottom();
}

// "Quit", Escape and the title bar's close button get here through reject. The network side ends
// before the base class closes the dialog and, by WA_DeleteOnClose, has it deleted.
void RconConsoleWindow::done(int result)
{
    Shutdown();
    QDialog::done(result);
}

void RconConsoleWindow::Shutdown()
{
    if (!m_thread)
        return;
    // The worker never waits for this thread, so waiting for it here cannot deadlock.
    QMetaObject::invokeMethod(m_worker, &RconConsoleWorker::Close, Qt::BlockingQueuedConnection);
    // The blocking Close has already returned, so the socket work is over. quit only asks the
    // event loop to end; wait holds on until the thread really has.
    m_thread->quit();
    m_thread->wait();
    // The null thread pointer turns a second Shutdown into a no-op, and the null worker pointer
    // makes Send drop later commands.
    m_thread = nullptr;
    m_worker = nullptr;
    ReleaseRconConsole();
}
