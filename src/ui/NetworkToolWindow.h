#pragma once
// A small window that runs ping or trace route and shows its output as it
// arrives. It stops the tool when closed and deletes itself.
#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;
class QProcess;

class NetworkToolWindow : public QDialog {
    Q_OBJECT
public:
    // `argv` is the program and its arguments, started without a shell.
    NetworkToolWindow(const std::vector<std::string>& argv, QWidget* parent);
    ~NetworkToolWindow() override;

    QPlainTextEdit* Output() const { return m_output; }
    QProcess* Process() const { return m_process; }

private:
    void Append(const QByteArray& bytes);

    QPlainTextEdit* m_output;
    QProcess* m_process;
};
