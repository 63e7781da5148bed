/*
 * Runs one child process and copies its output into a read-only text box. The constructor connects
 * the process's signals before it starts the program, and from then on the event loop drives
 * everything through Append. The end of the process, or a failed start, adds a line of its own.
 */
#include "ui/NetworkToolWindow.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QVBoxLayout>

NetworkToolWindow::NetworkToolWindow(const std::vector<std::string>& argv, QWidget* parent)
    : QDialog(parent), m_output(new QPlainTextEdit(this)), m_process(new QProcess(this))
{
    // Closing deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    QStringList arguments;
    for (size_t i = 1; i < argv.size(); ++i)
        arguments << QString::fromStdString(argv[i]);
    const QString program = QString::fromStdString(argv.empty() ? std::string() : argv[0]);
    setWindowTitle(program + " " + arguments.join(' '));
    resize(560, 320);
    auto* layout = new QVBoxLayout(this);
    m_output->setReadOnly(true);
    m_output->setFont(QFont("Monospace"));
    layout->addWidget(m_output);

    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyRead, this, [this] { Append(m_process->readAll()); });
    connect(m_process, &QProcess::finished, this, [this](int code) {
        // Takes what is still buffered, so it stands before the closing line.
        Append(m_process->readAll());
        m_output->appendPlainText(QString("[%1 ended with %2]").arg(m_process->program()).arg(code));
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            m_output->appendPlainText(QString("Could not start %1.").arg(m_process->program()));
    });
    m_process->start(program, arguments);
}

NetworkToolWindow::~NetworkToolWindow()
{
    if (m_process->state() != QProcess::NotRunning) {
        // Waits up to a second for the killed process to end.
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void NetworkToolWindow::Append(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // The user may have moved the cursor, and text is inserted at the cursor. Inserting, unlike
    // appending, starts no new paragraph, so a line that arrives in two pieces stays whole.
    m_output->moveCursor(QTextCursor::End);
    m_output->insertPlainText(QString::fromLocal8Bit(bytes));
    m_output->moveCursor(QTextCursor::End);
}
